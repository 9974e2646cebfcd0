#pragma once
// Failures of the DNC readers that keep the exception class their callers catch (Boost's
// conversion error) while naming the file and what did not convert.

#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>

namespace Vyk {

class DncConversionError : public boost::bad_lexical_cast {
 public:
  DncConversionError(std::string fileName, const std::string& detail)
      : m_fileName(std::move(fileName)), m_message(m_fileName + ": cannot convert " + detail) {}
  const char* what() const noexcept override { return m_message.c_str(); }
  const std::string& fileName() const noexcept { return m_fileName; }

 private:
  std::string m_fileName;
  std::string m_message;
};

// A failure of a GeoSym table's contents that keeps the exception's own class and text (a
// missing column, a condition that cannot be built) but records which file it came from.
class DncTableError : public std::runtime_error {
 public:
  DncTableError(std::string fileName, const std::string& message)
      : std::runtime_error(message), m_fileName(std::move(fileName)) {}
  const std::string& fileName() const noexcept { return m_fileName; }

 private:
  std::string m_fileName;
};

}  // namespace Vyk
