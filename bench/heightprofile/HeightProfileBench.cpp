// Height profile benchmark on the benchmark survey of 10^7 soundings (Bench::Survey: lines of 250
// beams over a 100 m swath, pings 2 m apart, lines 100 m apart, so 4 km x 2 km; file in the
// benchmark's temporary folder, deleted at the end):
// - CHeightProfile::Compute along a 10 km line of four segments (3800 m east, 1800 m north,
//   3800 m west, 600 m south), each corridor 20 m wide (about 95,000 soundings for the long
//   ones);
// - the reference, timed in the same iteration: for each segment of the computed profile, the
//   same corridor's soundings read from the model's iterator into an array, and CGAL's own bulk
//   insertion of their x, y (Delaunay_triangulation_2 built from the range, with the point
//   indices as vertex information), which is all the reading and triangulating the profile
//   cannot avoid.
// "ratio" = reference time / profile time (1: the profile costs no more than loading and
// triangulating its corridors).
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "BenchSurvey.h"
#include "HeightProfile.h"
#include "MelvoPointBuffer.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

Bench::Survey& TheSurvey() {
  static Bench::Survey survey("profile", 10000000);
  return survey;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vertex = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, CGAL::Triangulation_data_structure_2<Vertex>>;

// 10 km inside the survey's 4 km x 2 km (scaled down with a smaller survey).
std::vector<sProfileVertex> TenKilometres(const Bench::Survey& survey) {
  const double sx = std::min(1.0, survey.maxX / 4000.0), sy = std::min(1.0, survey.maxY / 2000.0);
  return {{100 * sx, 150 * sy}, {3900 * sx, 150 * sy}, {3900 * sx, 1950 * sy}, {100 * sx, 1950 * sy}, {100 * sx, 1350 * sy}};
}

void BM_HeightProfileVsLoadAndCgal(benchmark::State& state) {
  Bench::Survey& survey = TheSurvey();
  CMelvoPointBuffer buffer(1000000);
  VYK::ZLD2::CZLD& model = buffer.Data().Model();
  if (!model.Open(survey.path, true)) std::abort();
  const std::vector<sProfileVertex> line = TenKilometres(survey);
  double oursTime = 0, referenceTime = 0, length = 0;
  int64_t soundings = 0, points = 0, faces = 0;
  for (auto _ : state) {
    CHeightProfile profile(buffer, model);
    auto t0 = std::chrono::steady_clock::now();
    if (profile.Compute(line) != CHeightProfile::Result::kDone) std::abort();
    auto t1 = std::chrono::steady_clock::now();
    for (const sProfileSegment& s : profile.Segments()) {
      VYK::ZLD2::CZLDIterator it(model);
      it.SetPolygon(CHeightProfile::Corridor({s.startX, s.startY}, {s.endX, s.endY}), false);
      std::vector<std::pair<Kernel::Point_2, int32_t>> input;
      VYK::ZLD2::SZLDSounding sounding;
      for (bool more = it.First(sounding); more; more = it.Next(sounding)) {
        if (sounding.flags & 1) continue;
        input.emplace_back(Kernel::Point_2(sounding.x, sounding.y), static_cast<int32_t>(input.size()));
      }
      soundings += static_cast<int64_t>(input.size());
      Delaunay reference(input.begin(), input.end());
      faces += static_cast<int64_t>(reference.number_of_faces());
    }
    auto t2 = std::chrono::steady_clock::now();
    oursTime += Seconds(t0, t1);
    referenceTime += Seconds(t1, t2);
    points += static_cast<int64_t>(profile.PointCount());
    length = profile.Length();
    state.SetIterationTime(Seconds(t0, t1));
  }
  benchmark::DoNotOptimize(faces);
  state.counters["length m"] = length;
  state.counters["soundings/s"] = static_cast<double>(soundings) / oursTime;
  state.counters["reference soundings/s"] = static_cast<double>(soundings) / referenceTime;
  state.counters["profile points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
  state.counters["ratio"] = referenceTime / oursTime;
}
BENCHMARK(BM_HeightProfileVsLoadAndCgal)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
