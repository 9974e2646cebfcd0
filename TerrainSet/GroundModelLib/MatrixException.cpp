/*
 * Carries the place, reason and codes of a failure and renders them on demand into a buffer inside
 * the object, so a returned text lasts only until the next getter call or Delete.
 */
#include "MatrixException.h"

#include <cstdint>
#include <cstdio>

// A null or empty location or reason gets a placeholder text, because building a std::string from
// a null pointer is undefined.
CMatrixException::CMatrixException(const char* location, int line, const char* reason, int errorCode,
                                   const void* userPar1, unsigned long userPar2)
    : m_location(location && *location ? location : "Unknown Location"),
      m_line(line),
      m_reason(reason && *reason ? reason : "Unknown Reason"),
      m_errorCode(errorCode),
      m_userPar1(userPar1),
      m_userPar2(userPar2) {}

CMatrixException::~CMatrixException() {
  m_location.clear();
  m_reason.clear();
  m_text.clear();
}

namespace {
std::string Format(const char* format, const std::string& location, int line, const std::string& reason,
                   int code, const void* par1, unsigned long par2) {
  // Only integers and texts: nothing here depends on the locale.
  const auto p1 = static_cast<unsigned>(reinterpret_cast<uintptr_t>(par1));
  // The first pass has no buffer and just measures; a negative result from a failed format is
  // turned into length 0 below.
  const int n = std::snprintf(nullptr, 0, format, location.c_str(), line, reason.c_str(), code, p1,
                              static_cast<int>(par2));
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  // The size plus one covers the terminating zero, which std::string keeps room for behind its
  // last character.
  std::snprintf(out.data(), out.size() + 1, format, location.c_str(), line, reason.c_str(), code, p1,
                static_cast<int>(par2));
  return out;
}
}  // namespace

char* CMatrixException::GetNLTxt() {
  m_text = Format("Matrix Error : Location: %s\nLine: %d\nReason: %s\nError Code: %d\nUserPar1(hex): %08X\nUserPar2: %d",
                  m_location, m_line, m_reason, m_errorCode, m_userPar1, m_userPar2);
  return m_text.data();
}

char* CMatrixException::GetTxt() {
  m_text = Format("Matrix Error. Loc: %s, Line: %d, Rsn: %s, EC: %d, UP1(hex) : %08X, UP2: %d", m_location,
                  m_line, m_reason, m_errorCode, m_userPar1, m_userPar2);
  return m_text.data();
}

void CMatrixException::Delete() { delete this; }
