#pragma once
// For tests: runs PROJ's `cct` on a list of points and reads back its results, as the outside
// oracle of the geodetic conversions. Points are written to a temporary file and the output is
// parsed without the process locale. Available() is false when the tool is not installed: tests
// then skip (GTEST_SKIP) with that reason; CI installs it.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace Vyk::Test {

class CCct {
 public:
  using Point = std::array<double, 4>;

  static bool Available() { return std::system("command -v cct >/dev/null 2>&1") == 0; }
  static constexpr const char* kMissing = "PROJ's cct is not installed (apt-get install proj-bin)";

  // Runs `cct -d 10 [-I] <pipeline>` on the points (four coordinates each, as cct reads them:
  // degrees for geographic input). Returns the results in order; nullopt when the tool failed or
  // gave a different number of lines. A point cct cannot convert comes back as HUGE_VAL values.
  static std::optional<std::vector<Point>> Run(const std::string& pipeline, const std::vector<Point>& points,
                                               bool inverse = false) {
    CTempFolder folder("melvo-cct");
    const std::string in = folder.File("in.txt");
    {
      std::string text;
      char buffer[64];
      for (const Point& p : points) {
        for (double v : p) {
          auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
          text.append(buffer, r.ptr);
          text += ' ';
        }
        text += '\n';
      }
      WriteText(in, text);
    }
    const std::string command = "cct -d 10 " + std::string(inverse ? "-I " : "") + pipeline + " '" + in + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    std::vector<Point> results;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      Point p{};
      const char* s = line.data();
      const char* end = s + line.size();
      for (double& v : p) {
        while (s < end && (*s == ' ' || *s == '\t')) ++s;
        if (s < end && *s == '#') return std::nullopt;
        auto r = std::from_chars(s, end, v);
        if (r.ec != std::errc()) {
          // cct writes "inf" for points it cannot convert.
          v = HUGE_VAL;
          while (s < end && *s != ' ' && *s != '\t') ++s;
        } else {
          s = r.ptr;
        }
      }
      results.push_back(p);
    }
    if (results.size() != points.size()) return std::nullopt;
    return results;
  }
};

}  // namespace Vyk::Test
