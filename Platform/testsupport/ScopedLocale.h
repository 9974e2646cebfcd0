#pragma once
// For tests: the program-wide C++ locale set to a named locale for a scope (the C library's
// LC_NUMERIC kept at "C", as the program keeps it), both restored when the object ends. A locale
// that the system does not have leaves everything as it was and Ok() false, so the test can skip
// with a message.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace Vyk::Test {

class CScopedGlobalLocale {
 public:
  explicit CScopedGlobalLocale(const std::string& name) : m_name(name) {
    m_savedC = std::setlocale(LC_ALL, nullptr);
    try {
      m_saved = std::locale::global(std::locale(name));
      m_ok = true;
    } catch (const std::runtime_error&) {
      return;
    }
    // Setting a named global locale also sets every category of the C library's locale.
    std::setlocale(LC_NUMERIC, "C");
  }
  CScopedGlobalLocale(const CScopedGlobalLocale&) = delete;
  CScopedGlobalLocale& operator=(const CScopedGlobalLocale&) = delete;
  ~CScopedGlobalLocale() {
    if (!m_ok) return;
    std::locale::global(m_saved);
    std::setlocale(LC_ALL, m_savedC.c_str());
  }

  bool Ok() const { return m_ok; }
  // Why the locale could not be set, for the skip message.
  std::string Missing() const {
    return "the locale " + m_name + " is not on this system (scripts/install-deps.sh generates it)";
  }

 private:
  std::string m_name;
  std::string m_savedC;
  std::locale m_saved;
  bool m_ok = false;
};

}  // namespace Vyk::Test
