#pragma once
// The defined dynamic symbols of a shared library as nm lists them, for the tests that check a
// library exports only what it should. Empty when nm cannot be run.

#include <cstdio>
#include <set>
#include <string>

namespace Vyk::Test {

inline std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string s(line);
    names.insert(s.substr(0, s.find(' ')));
  }
  pclose(pipe);
  return names;
}

}  // namespace Vyk::Test
