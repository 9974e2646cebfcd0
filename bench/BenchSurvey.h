#pragma once
// A survey for the benchmarks: lines of 250 beams over a 100 m swath, pings 2 m apart, lines
// 100 m apart, heights -10 to -11; written to /tmp and deleted with the object.
// MELVO_BENCH_SOUNDINGS overrides the number of soundings.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RealPolygon.h"
#include "ZLD.h"

namespace Bench {

inline int64_t SurveySize(int64_t defaultSize) {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : defaultSize;
}

struct Survey {
  std::string path;
  int64_t count = 0;
  double maxX = 0, maxY = 0;
  Survey(const std::string& name, int64_t defaultSize)
      : path((std::filesystem::temp_directory_path() /
              ("melvo-bench-" + std::to_string(getpid()) + "-" + name + ".zld"))
                 .string()) {
    VYK::ZLD2::CZLD model;
    if (!model.Create(path)) std::abort();
    unsigned seed = 7;
    const int64_t wanted = SurveySize(defaultSize);
    for (int line = 0; count < wanted; ++line) {
      for (int p = 0; p < 2000 && count < wanted; ++p) {
        for (int b = 0; b < 250 && count < wanted; ++b, ++count) {
          seed = seed * 1664525u + 1013904223u;
          const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
          const double x = 1.0 + p * 2.0 + jitter, y = 1.0 + line * 100.0 + b * 0.4;
          model.AddSounding(x, y, -10.0 - jitter, nullptr, p, b, 0, 0);
          maxX = std::max(maxX, x + 1);
          maxY = std::max(maxY, y + 1);
        }
      }
    }
    if (!model.Close()) std::abort();
  }
  ~Survey() { std::filesystem::remove(path); }
  Survey(const Survey&) = delete;
  Survey& operator=(const Survey&) = delete;
  CRealPolygon Area() const {
    CRealPolygon area;
    area.SetRect(0, 0, maxX, maxY);
    return area;
  }
};

}  // namespace Bench
