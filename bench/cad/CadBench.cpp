// CAD geometry benchmarks; each reports "ratio" = our time / the reference's time, measured in
// the same run on the same input:
// - CombineAreaSets union and intersection of two star-shaped rings of n vertices each (n = 10^4,
//   10^5), against Boost.Geometry's union_ and intersection of the same rings;
// - ClipPolylineByAreaSet of a 10^4-vertex zigzag line by a 10^3-vertex area, against
//   Boost.Geometry's intersection of the linestring with the multi-polygon;
// - CalculateHull + FinishHull (automatic link distance, the command's tolerances) over the
//   benchmark survey of 10^7 soundings and its count grid, against reading the same soundings
//   with the model's iterator and triangulating them with CGAL alone (bulk insertion).
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "AreaSetBoolean.h"
#include "BenchSurvey.h"
#include "BenchTempFolder.h"
#include "HullBuilder.h"
#include "PolylineClipping.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace bg = boost::geometry;
using Vyk::Cad::CAreaSet;
using Vyk::Cad::Point;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;
using BLine = bg::model::linestring<BPoint>;
using BLines = bg::model::multi_linestring<BLine>;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A star-shaped ring of n vertices around (cx, cy), seven lobes, jittered, counter-clockwise.
std::vector<Point> Star(int n, double cx, double cy, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  std::vector<Point> ring;
  ring.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * (i + 0.8 * jitter(random)) / n;
    // Radial jitter below the vertex spacing, so the two rings cross about as often as their
    // lobes do, whatever n.
    const double r = 100.0 * (1.0 + 0.3 * std::sin(7.0 * a)) + jitter(random) * 300.0 / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

CAreaSet ToSet(const std::vector<Point>& ring) {
  CAreaSet set;
  set.rings.push_back({ring, false, false});
  return set;
}

BPolygon ToBoost(const std::vector<Point>& ring) {
  BPolygon polygon;
  for (const Point& p : ring) bg::append(polygon.outer(), BPoint(p.x, p.y));
  bg::correct(polygon);  // clockwise and closed, as the polygon type wants
  return polygon;
}

void Booleans(benchmark::State& state, uint32_t operation) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Point> a = Star(n, 0.0, 0.0, 1), b = Star(n, 40.0, 25.0, 2);
  const CAreaSet sa = ToSet(a), sb = ToSet(b);
  const BPolygon ba = ToBoost(a), bb = ToBoost(b);
  double ours = 0.0, reference = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CAreaSet result;
    Vyk::Cad::CombineAreaSets(operation, sa, sb, result, false);
    const auto t1 = std::chrono::steady_clock::now();
    BMulti out;
    if (operation == Vyk::Cad::AreaSetUnion) bg::union_(ba, bb, out);
    else bg::intersection(ba, bb, out);
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(result.rings.data());
    benchmark::DoNotOptimize(out.data());
    ours += Seconds(t0, t1);
    reference += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["vertices/s"] = 2.0 * n * static_cast<double>(state.iterations()) / ours;
  state.counters["ratio"] = ours / reference;
}

void BM_UnionVsBoost(benchmark::State& state) { Booleans(state, Vyk::Cad::AreaSetUnion); }
void BM_IntersectionVsBoost(benchmark::State& state) { Booleans(state, Vyk::Cad::AreaSetIntersection); }
BENCHMARK(BM_UnionVsBoost)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_IntersectionVsBoost)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ClipPolylineVsBoost(benchmark::State& state) {
  const std::vector<Point> area = Star(1000, 0.0, 0.0, 3);
  const CAreaSet set = ToSet(area);
  BMulti barea;
  barea.push_back(ToBoost(area));
  // A zigzag across the area and beyond: 10^4 vertices.
  std::vector<Point> line;
  BLine bline;
  std::mt19937 random(4);
  std::uniform_real_distribution<double> u(-150.0, 150.0);
  for (int i = 0; i < 10000; ++i) {
    const Point p{-150.0 + 300.0 * i / 9999.0, u(random)};
    line.push_back(p);
    bg::append(bline, BPoint(p.x, p.y));
  }
  double ours = 0.0, reference = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::vector<Point>> pieces;
    Vyk::Cad::ClipPolylineByAreaSet(line, set, pieces);
    const auto t1 = std::chrono::steady_clock::now();
    BLines out;
    bg::intersection(bline, barea, out);
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pieces.data());
    benchmark::DoNotOptimize(out.data());
    ours += Seconds(t0, t1);
    reference += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ClipPolylineVsBoost)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HullVsCgal(benchmark::State& state) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;
  Bench::Survey survey("hull", 10000000);
  VYK::ZLD2::CZLD model;
  if (!model.Open(survey.path, true)) std::abort();
  Vyk::CVYKGrid counts;
  if (!counts.Create((Bench::TempFolder() / "hull.zlc").string(), 4.0, 0) || !counts.AddLayer("COUNTDATA", {0, 1}))
    std::abort();
  {
    Vyk::CVYKGridLevelWriter writer(counts, 0);
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (!writer.Add(s.x, s.y, {0.0, 0, 0})) std::abort();
    if (!writer.Finish()) std::abort();
  }
  double ours = 0.0, reference = 0.0;
  std::size_t rings = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Vyk::Cad::HullBuilder builder;
    if (!builder.CalculateHull(counts, model, 0.0, true, 1000000, nullptr)) std::abort();
    builder.FinishHull(5.0, 0.01);
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<Kernel::Point_2> points;
    points.reserve(static_cast<std::size_t>(survey.count));
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (!(s.flags & 1)) points.emplace_back(s.x, s.y);
    Delaunay triangulation(points.begin(), points.end());
    benchmark::DoNotOptimize(triangulation.number_of_faces());
    const auto t2 = std::chrono::steady_clock::now();
    for (const CAreaSet& set : builder.Result()) rings += set.rings.size();
    ours += Seconds(t0, t1);
    reference += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  counts.Close();
  state.counters["soundings/s"] = static_cast<double>(survey.count) * static_cast<double>(state.iterations()) / ours;
  state.counters["rings"] = static_cast<double>(rings) / static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_HullVsCgal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
