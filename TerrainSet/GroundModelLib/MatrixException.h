#pragma once
// The one exception type of the terrain grid library: thrown as a pointer to a new object, caught
// as CMatrixException* and released with Delete().

#include <string>

#include "GroundModelApi.h"

class GROUNDMODEL_API CMatrixException {
 public:
  CMatrixException(const char* location, int line, const char* reason, int errorCode,
                   const void* userPar1 = nullptr, unsigned long userPar2 = 0);
  CMatrixException(const CMatrixException&) = default;
  CMatrixException& operator=(const CMatrixException&) = default;
  ~CMatrixException();

  // "Matrix Error : Location: ...\nLine: ...\nReason: ...\nError Code: ...\nUserPar1(hex): ...\nUserPar2: ..."
  char* GetNLTxt();
  // The same on one line.
  char* GetTxt();
  // Destroys and frees the exception (this must come from new).
  void Delete();

  const std::string& Location() const { return m_location; }
  int Line() const { return m_line; }
  const std::string& Reason() const { return m_reason; }
  int ErrorCode() const { return m_errorCode; }

 private:
  std::string m_location;
  int m_line;
  std::string m_reason;
  int m_errorCode;
  const void* m_userPar1;
  unsigned long m_userPar2;
  std::string m_text;
};
