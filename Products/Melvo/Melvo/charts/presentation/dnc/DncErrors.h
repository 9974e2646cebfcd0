#pragma once
// Failures of the DNC readers that keep the exception class their callers catch (Boost's
// conversion error) while naming the file and what did not convert.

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

}  // namespace Vyk
