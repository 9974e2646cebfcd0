#pragma once
// For tests: sets environment variables for a scope and restores each to what it was (set or
// not) when the object ends, in reverse order.

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vyk::Test {

class CScopedEnvironment {
 public:
  CScopedEnvironment() = default;
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
  ~CScopedEnvironment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

  // A null value removes the variable.
  void Set(const std::string& name, const char* value) {
    const char* old = ::getenv(name.c_str());
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace Vyk::Test
