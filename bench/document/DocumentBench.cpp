// Point buffer benchmarks on a survey of 10^6 soundings (file in /tmp, deleted at the end):
// - a kind-0 load of the point-load worker over the whole survey (request to the end of the
//   job), timed beside a plain pass of the model's iterator over the same soundings that only
//   sums their heights; "ratio" = load time / plain pass time (1: the load costs no more than
//   reading the soundings);
// - Triangulate of the loaded points, timed beside CGAL's own bulk insertion of the same x, y
//   (Delaunay_triangulation_2 built from the range, with the point indices as vertex
//   information); "ratio" = ours / CGAL.
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BenchSurvey.h"
#include "MainWindowMessages.h"
#include "MelvoPointBuffer.h"
#include "PointLoadWorker.h"
#include "UpdateHints.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

// Lines of 250 beams over a 100 m swath, pings 2 m apart, lines 100 m apart.
using Survey = Bench::Survey;

Survey& TheSurvey() {
  static Survey survey("points", 1000000);
  return survey;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

class CQuietMessages : public IMainWindowMessages {
 public:
  void Post(uint32_t, int64_t, int64_t) override {}
  void PostMessageBox(const std::string&) override {}
};

void BM_PointLoadVsPlainPass(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(static_cast<int32_t>(survey.count));
  if (!buffer.Data().Model().Open(survey.path, true)) std::abort();
  CQuietMessages messages;
  CRecordingUpdateHints hints;
  CPointLoadWorker worker(buffer, messages, hints);
  const CRealPolygon area = survey.Area();
  double loadTime = 0, plainTime = 0, checksum = 0;
  int64_t loaded = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    CZLDIterator it(buffer.Data().Model());
    it.SetPolygon(area, false);
    SZLDSounding s;
    double sum = 0;
    for (bool more = it.First(s); more; more = it.Next(s)) sum += s.height;
    checksum += sum;
    auto t1 = std::chrono::steady_clock::now();
    worker.RequestPointLoad(area, CPointLoadWorker::kModel, static_cast<int32_t>(survey.count), 0);
    worker.WaitUntilIdle();
    auto t2 = std::chrono::steady_clock::now();
    loaded += buffer.PointCount();
    plainTime += Seconds(t0, t1);
    loadTime += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t1, t2));
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["soundings/s"] = static_cast<double>(loaded) / loadTime;
  state.counters["plain soundings/s"] = static_cast<double>(loaded) / plainTime;
  state.counters["ratio"] = loadTime / plainTime;
}
BENCHMARK(BM_PointLoadVsPlainPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vertex = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, CGAL::Triangulation_data_structure_2<Vertex>>;

void BM_TriangulateVsCgal(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(static_cast<int32_t>(survey.count));
  if (!buffer.Data().Model().Open(survey.path, true)) std::abort();
  CQuietMessages messages;
  CRecordingUpdateHints hints;
  {
    CPointLoadWorker worker(buffer, messages, hints);
    worker.RequestPointLoad(survey.Area(), CPointLoadWorker::kModel, static_cast<int32_t>(survey.count), 0);
    worker.WaitUntilIdle();
  }
  double oursTime = 0, cgalTime = 0;
  int64_t points = 0, triangles = 0, cgalTriangles = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!buffer.Triangulate()) std::abort();
    auto t1 = std::chrono::steady_clock::now();
    std::vector<std::pair<Kernel::Point_2, int32_t>> input;
    input.reserve(buffer.PointCount());
    for (int32_t i = 0; i < buffer.PointCount(); ++i) {
      input.emplace_back(Kernel::Point_2(buffer.Points()[i].x, buffer.Points()[i].y), i);
    }
    Delaunay reference(input.begin(), input.end());
    cgalTriangles += static_cast<int64_t>(reference.number_of_faces());
    auto t2 = std::chrono::steady_clock::now();
    oursTime += Seconds(t0, t1);
    cgalTime += Seconds(t1, t2);
    points += buffer.PointCount();
    triangles += buffer.TriangleCount();
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (triangles != cgalTriangles) state.SkipWithError("triangle counts differ from CGAL's");
  state.counters["points/s"] = static_cast<double>(points) / oursTime;
  state.counters["CGAL points/s"] = static_cast<double>(points) / cgalTime;
  state.counters["ratio"] = oursTime / cgalTime;
}
BENCHMARK(BM_TriangulateVsCgal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
