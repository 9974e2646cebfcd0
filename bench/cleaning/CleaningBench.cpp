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
//   first ratio        the same for the first run on a fresh copy of the survey, which writes
//                      the verdicts (about 10 % of the soundings change) into the file
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSurvey.h"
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

using Survey = Bench::Survey;

Survey& TheSurvey() {
  static Survey survey("cleaning", 10000000);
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
  // One plain pass and one run, timed beside each other.
  auto once = [&](double& plainSeconds, double& runSeconds) {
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
    plainSeconds = Seconds(t0, t1);
    runSeconds = Seconds(t1, t2);
    return reader.GetHandedOutCount();
  };
  // The first run on a fresh copy of the survey writes its verdicts into the file; later runs
  // find them in place. It is timed on its own ("first ratio").
  std::filesystem::copy_file(survey.path, survey.path + ".run", std::filesystem::copy_options::overwrite_existing);
  model.Close();
  if (!model.Open(survey.path + ".run", false)) std::abort();
  double firstPlain = 0, firstRun = 0;
  once(firstPlain, firstRun);
  for (auto _ : state) {
    double plainSeconds = 0, runSeconds = 0;
    handedOut += once(plainSeconds, runSeconds);
    visited += survey.count;
    plainTime += plainSeconds;
    runTime += runSeconds;
    state.SetIterationTime(runSeconds);
  }
  model.Close();
  std::filesystem::remove(survey.path + ".run");
  state.counters["first ratio"] = firstPlain / firstRun;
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
