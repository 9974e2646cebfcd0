// Cleaning profile runs on a survey of 10^7 soundings (file in /tmp, deleted at the end).
//
// The profile is clip above (-10.05) and clip below (-10.95), one pass, run through
// CleaningProfile::ExecuteProfile with the area reader over the whole pipeline: reading,
// acceptance, both filters, write-back of every point and the commit. Area kinds: 2 (entire
// survey), 3 (inside a polygon) and 4 (outside it), with a 4-vertex and a 1000-vertex polygon
// over the middle of the survey. Beside each run, in the same iteration, a plain pass of the
// model's iterator over the whole survey that reads every value of every sounding is timed:
//   soundings/s        model soundings / run time
//   plain soundings/s  model soundings / plain pass time
//   ratio              plain pass time / run time (1: the run costs no more than reading)
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CleaningProfile.h"
#include "FilterFactory.h"
#include "MelvoPointBuffer.h"
#include "SmartReader.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using namespace VYK::ZLD2;

namespace {

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

// Lines of 250 beams over a 100 m swath, pings 2 m apart, lines 100 m apart; heights -10 to -11.
struct Survey {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("melvo-bench-" + std::to_string(getpid()) + "-cleaning.zld")).string();
  int64_t count = 0;
  double maxX = 0, maxY = 0;
  Survey() {
    CZLD model;
    if (!model.Create(path)) std::abort();
    unsigned seed = 7;
    const int64_t wanted = SurveySize();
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
};

Survey& TheSurvey() {
  static Survey survey;
  return survey;
}

// A polygon of n vertices around the survey's middle, reaching 40 % of its size out: a
// quadrilateral for 4, a wavy ring otherwise.
CRealPolygon Polygon(int n) {
  const Survey& s = TheSurvey();
  CRealPolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    const double r = n == 4 ? 0.4 : 0.35 + 0.05 * std::sin(17.0 * a);
    p.AddPoint(s.maxX / 2 + r * s.maxX * std::cos(a), s.maxY / 2 + r * s.maxY * std::sin(a));
  }
  return p;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_ClipProfileVsPlainPass(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int vertices = static_cast<int>(state.range(1));
  Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(16);
  CZLD& model = buffer.Data().Model();
  if (!model.Open(survey.path, false)) std::abort();
  CleaningProfile profile;
  profile.SetCloseDelay(0);
  profile.AddEntry({FilterClasses()[kFilterClipAbove].id, {ParameterValue::Double(0xFFFF, -10.05)}});
  profile.AddEntry({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -10.95)}});
  CRealRectPosUp extent;
  model.GetExtents(extent);
  CRealPolygon whole;
  whole.SetRect(extent.x1, extent.y1, extent.x2, extent.y2);

  double runTime = 0, plainTime = 0, checksum = 0;
  int64_t handedOut = 0, visited = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    CZLDIterator it(model);
    SZLDSounding s;
    double sum = 0;
    // Every value of the sounding is used, as a reader of soundings uses them (summing only the
    // height would let the compiler skip decoding the rest).
    for (bool more = it.First(s); more; more = it.Next(s))
      sum += s.x + s.y + s.storedHeight + s.height + s.tpeH + s.tpeV + s.ping + s.beam + s.attribute + s.flags +
             s.sectionId + s.index;
    checksum += sum;
    auto t1 = std::chrono::steady_clock::now();
    SmartReader reader(&buffer);
    reader.SetAreaKind(kind);
    if (kind == kAreaEntireSurvey) {
      reader.SetArea(whole);
    } else if (kind == kAreaOutsidePolygon) {
      reader.SetArea(whole);
      reader.AddHole(Polygon(vertices));
    } else {
      reader.SetArea(Polygon(vertices));
    }
    if (!profile.ExecuteProfile(reader, false)) state.SkipWithError("the run failed");
    auto t2 = std::chrono::steady_clock::now();
    handedOut += reader.GetHandedOutCount();
    visited += survey.count;
    plainTime += Seconds(t0, t1);
    runTime += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t1, t2));
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["soundings/s"] = static_cast<double>(visited) / runTime;
  state.counters["plain soundings/s"] = static_cast<double>(visited) / plainTime;
  state.counters["cleaned soundings/s"] = static_cast<double>(handedOut) / runTime;
  state.counters["ratio"] = plainTime / runTime;
}
BENCHMARK(BM_ClipProfileVsPlainPass)
    ->ArgNames({"kind", "vertices"})
    ->Args({2, 0})
    ->Args({3, 4})
    ->Args({3, 1000})
    ->Args({4, 4})
    ->Args({4, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
