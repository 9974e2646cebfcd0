#pragma once
// The exception family of the file readers and writers. Each carries the file's name and a
// fixed message (with a detail for model and format errors), so a caller can tell the user
// which file failed and why.

#include <exception>
#include <string>
#include <utility>

namespace Vyk::File {

class Exception : public std::exception {
 public:
  Exception(std::string fileName, std::string message)
      : m_fileName(std::move(fileName)), m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }
  virtual const std::string& fileName() const noexcept { return m_fileName; }

 private:
  std::string m_fileName;
  std::string m_message;
};

class OpenReadError : public Exception {
 public:
  explicit OpenReadError(std::string fileName) : Exception(std::move(fileName), "cannot open file for reading") {}
};

class OpenWriteError : public Exception {
 public:
  explicit OpenWriteError(std::string fileName) : Exception(std::move(fileName), "cannot open file for writing") {}
};

class UnexpectedEOF : public Exception {
 public:
  explicit UnexpectedEOF(std::string fileName) : Exception(std::move(fileName), "unexpected end of file") {}
};

class ModelError : public Exception {
 public:
  ModelError(std::string fileName, const std::string& detail)
      : Exception(std::move(fileName), "error in data model: " + detail) {}
};

class FormatError : public Exception {
 public:
  FormatError(std::string fileName, const std::string& detail)
      : Exception(std::move(fileName), "error in file format: " + detail) {}
};

}  // namespace Vyk::File
