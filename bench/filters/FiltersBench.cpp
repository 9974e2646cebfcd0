// Advanced cleaning filter benchmarks on a synthetic survey (file in /tmp, deleted at the end),
// 10^6 soundings unless MELVO_BENCH_SOUNDINGS says otherwise (10^7 for the large runs). Each
// benchmark runs once per process on a fresh copy of the survey, since the filters change it.
// - Decimation: the whole run (rectangles from a count grid, reading, greedy triangulation on
//   the worker, rejections written) against CGAL's Delaunay_triangulation_2 built from the same
//   soundings' x, y (held in memory); "ratio" = decimation / CGAL.
// - Cube filter: the CUBE driver with the cube filter's writer (bands and flagging) against the
//   same driver with a writer that keeps nothing; "ratio" = the flagging cost factor.
// - Spot generation: phase 1 over all soundings and phase 2 over its marks (rectangles from a
//   temporary count grid, as for a document whose count grid has no count field), each against
//   a plain pass of the iterator over the survey ("phase 1 ratio", "phase 2 ratio"), and the
//   qualification of every mark ("us per spot", "qualify ratio" against the same plain pass).
// - Area repair at r = 1, 10, 30 m and accuracy 0, 4 over an area of about a tenth of the
//   survey, against two plain passes of the iterator (the grown rectangle, the area);
//   "ratio" = repair / the two passes; "cell file MB" the temporary cell file's size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AreaRepair.h"
#include "FilterSUCT.h"
#include "FilterSoundings.h"
#include "SpotSoundingGeneration.h"
#include "TinDecimation.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "VykCube.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 1000000;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Lines of 250 beams over a 100 m swath, pings 2 m apart, lines 100 m apart; a rolling seabed
// around -20 m with 0.1 m noise and TPE 0.3 / 0.25 m.
struct Survey {
  std::string folder = (std::filesystem::temp_directory_path() / ("melvo-filters-bench-" + std::to_string(getpid()))).string();
  std::string master = folder + "/master.zld";
  std::string work = folder + "/survey.zld";
  int64_t count = 0;
  double maxX = 0, maxY = 0;
  Survey() {
    std::filesystem::create_directories(folder);
    CZLD model;
    if (!model.Create(master)) std::abort();
    unsigned seed = 7;
    const int64_t wanted = SurveySize();
    const uint8_t quality[4] = {30, 0, 25, 0};
    for (int line = 0; count < wanted; ++line) {
      for (int p = 0; p < 2000 && count < wanted; ++p) {
        for (int b = 0; b < 250 && count < wanted; ++b, ++count) {
          seed = seed * 1664525u + 1013904223u;
          const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
          const double x = 1.0 + p * 2.0 + jitter, y = 1.0 + line * 100.0 + b * 0.4;
          const double z = -20.0 + 2.0 * std::sin(x / 50.0) * std::cos(y / 40.0) + 0.1 * (jitter - 0.5);
          model.AddSounding(x, y, z, quality, p, b, 0, 0);
          maxX = std::max(maxX, x + 1);
          maxY = std::max(maxY, y + 1);
        }
      }
    }
    if (!model.Close()) std::abort();
  }
  ~Survey() { std::filesystem::remove_all(folder); }
  // A fresh copy of the survey to change.
  void Fresh(CZLD& model) const {
    std::filesystem::copy_file(master, work, std::filesystem::copy_options::overwrite_existing);
    if (!model.Open(work, false)) std::abort();
  }
};

Survey& TheSurvey() {
  static Survey survey;
  return survey;
}

// --- decimation ---------------------------------------------------------------------------------

void BM_DecimationVsCgal(benchmark::State& state) {
  const Survey& survey = TheSurvey();
  for (auto _ : state) {
    CZLD model;
    survey.Fresh(model);
    // The count grid, as the document keeps it (not timed).
    CVYKGrid counts;
    if (!counts.Create(survey.folder + "/survey.zlc", 4.0, 0) || !counts.AddLayer("COUNTDATA", {0, 1})) std::abort();
    std::vector<std::pair<double, double>> xy;
    {
      CVYKGridLevelWriter w(counts, 0);
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s)) {
        w.Add(s.x, s.y, {0.0, 0, 0});
        xy.emplace_back(s.x, s.y);
      }
      w.Finish();
    }
    std::vector<CRealRectPosUp> rectangles;
    const auto t0 = std::chrono::steady_clock::now();
    CZLDDecimationHelper::Rectangles(counts, 500000, rectangles);  // ViewMaxPointCount 2000000 / 4
    CZLDDecimationHelper helper(model, sDecimationSettings{});
    if (!helper.Run(rectangles)) std::abort();
    const auto t1 = std::chrono::steady_clock::now();
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_2> points;
    points.reserve(xy.size());
    for (const auto& [x, y] : xy) points.emplace_back(x, y);
    const auto t2 = std::chrono::steady_clock::now();
    CGAL::Delaunay_triangulation_2<K> dt(points.begin(), points.end());
    const auto t3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(dt.number_of_faces());
    state.SetIterationTime(Seconds(t0, t1));
    const double n = static_cast<double>(xy.size());
    state.counters["soundings"] = n;
    state.counters["rectangles"] = static_cast<double>(rectangles.size());
    state.counters["accepted %"] = 100.0 * static_cast<double>(helper.GetAccepted()) / n;
    state.counters["soundings/s"] = n / Seconds(t0, t1);
    state.counters["CGAL points/s"] = n / Seconds(t2, t3);
    state.counters["ratio"] = Seconds(t0, t1) / Seconds(t2, t3);
    counts.Close();
  }
}
BENCHMARK(BM_DecimationVsCgal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// --- cube filter --------------------------------------------------------------------------------

struct NullWriter : CVykCubePointWriter {
  bool Begin(const CRealRectPosUp&, bool) override { return true; }
  bool End() override { return true; }
  bool WriteNode(double, double, double, double, double, int) override { return true; }
  bool WriteHypotheses(int, int, const double*, const double*, const int*) override { return true; }
};

void BM_CubeFilterVsDriver(benchmark::State& state) {
  const Survey& survey = TheSurvey();
  for (auto _ : state) {
    CZLD model;
    survey.Fresh(model);
    VykCube cube;
    cube.SetCellSize(2.0);
    NullWriter null;
    const auto t0 = std::chrono::steady_clock::now();
    if (!cube.Run(model, nullptr, null, nullptr)) std::abort();
    const auto t1 = std::chrono::steady_clock::now();
    Melvo::Filters::CSUCTPointWriter writer(model, 2.0, 4.0, 2.0);
    if (!cube.Run(model, nullptr, writer, nullptr)) std::abort();
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1, t2));
    const double n = static_cast<double>(model.GetSoundingCount());
    state.counters["soundings/s"] = n / Seconds(t1, t2);
    state.counters["driver soundings/s"] = n / Seconds(t0, t1);
    state.counters["ratio"] = Seconds(t1, t2) / Seconds(t0, t1);
    state.counters["rejected"] = static_cast<double>(writer.GetRejected());
  }
}
BENCHMARK(BM_CubeFilterVsDriver)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// --- spot generation ----------------------------------------------------------------------------

void BM_SpotGeneration(benchmark::State& state) {
  const Survey& survey = TheSurvey();
  for (auto _ : state) {
    CZLD model;
    survey.Fresh(model);
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    {
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s)) sum += s.height;
    }
    benchmark::DoNotOptimize(sum);
    const auto t1 = std::chrono::steady_clock::now();
    sSpotSettings settings;
    settings.maxPoints = 1000000;  // ViewMaxPointCount 2000000 / 2
    const spacing_map p1 = SpacingTable(0.2), p2 = SpacingTable(1.0);
    std::vector<CRealRectPosUp> rectangles;
    CZLDDecimationHelper::PassRectangles(model, nullptr, settings.maxPoints / 2, false, rectangles);
    CZLDSoundingDecimationHelper phase1(model, p1, settings);
    phase1.Run(rectangles, 1);
    const auto t2 = std::chrono::steady_clock::now();
    CZLDDecimationHelper::PassRectangles(model, nullptr, settings.maxPoints / 2, true, rectangles);
    CZLDSoundingDecimationHelper phase2(model, p2, settings);
    phase2.Run(rectangles, 2);
    const auto t3 = std::chrono::steady_clock::now();
    std::vector<SZLDSounding> spots;
    {
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s))
        if (s.flags & 0x0200) spots.push_back(s);
    }
    const auto t4 = std::chrono::steady_clock::now();
    for (const SZLDSounding& s : spots)
      benchmark::DoNotOptimize(Melvo::Filters::QualifySpotSounding(model, s.x, s.y, s.height, s.flags, p2, -50.0));
    const auto t5 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1, t3));
    const double plain = Seconds(t0, t1);
    state.counters["phase 1 marks"] = static_cast<double>(phase1.GetAccepted());
    state.counters["spots"] = static_cast<double>(spots.size());
    state.counters["phase 1 ratio"] = Seconds(t1, t2) / plain;
    state.counters["phase 2 ratio"] = Seconds(t2, t3) / plain;
    state.counters["us per spot"] = spots.empty() ? 0.0 : 1e6 * Seconds(t4, t5) / static_cast<double>(spots.size());
    state.counters["qualify ratio"] = Seconds(t4, t5) / plain;
  }
}
BENCHMARK(BM_SpotGeneration)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// --- area repair --------------------------------------------------------------------------------

void BM_AreaRepair(benchmark::State& state) {
  const Survey& survey = TheSurvey();
  const double radius = static_cast<double>(state.range(0));
  const int accuracy = static_cast<int>(state.range(1));
  for (auto _ : state) {
    CZLD model;
    survey.Fresh(model);
    // About a tenth of the survey: a band across the lines.
    CRealPolygon area;
    area.SetRect(100.0, 0.0, 100.0 + (survey.maxX - 100.0) / 10.0, survey.maxY);
    const auto t0 = std::chrono::steady_clock::now();
    int64_t plain = 0;
    double sum = 0;
    for (int pass = 0; pass < 2; ++pass) {
      CZLDIterator it(model);
      if (pass == 0) {
        double minX, minY, maxX, maxY;
        area.GetExtents(minX, minY, maxX, maxY);
        it.SetRectangle(CRealRectPosUp(minX - radius, maxY + radius, maxX + radius, minY - radius), false);
      } else {
        it.SetPolygon(area, false);
      }
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s)) {
        sum += s.height;
        plain += pass;
      }
    }
    benchmark::DoNotOptimize(sum);
    const auto t1 = std::chrono::steady_clock::now();
    CAreaRepair repair(model);
    repair.Setup(radius, 0, accuracy, false);
    repair.SetArea(area);
    if (!repair.Run()) std::abort();
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1, t2));
    state.counters["soundings"] = static_cast<double>(plain);
    state.counters["soundings/s"] = static_cast<double>(plain) / Seconds(t1, t2);
    state.counters["ratio"] = Seconds(t1, t2) / Seconds(t0, t1);
    state.counters["cell file MB"] = static_cast<double>(repair.GetCellFileSize()) / 1e6;
    state.counters["cells per sounding"] = std::pow(2.0 * repair.GetHalfWindow() + 1.0, 2.0);
  }
}
BENCHMARK(BM_AreaRepair)
    ->Args({1, 0})
    ->Args({1, 4})
    ->Args({10, 0})
    ->Args({10, 4})
    ->Args({30, 0})
    ->Args({30, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
