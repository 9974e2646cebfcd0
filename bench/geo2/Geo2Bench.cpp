// The geo2 grid position operation (NTv2, bilinear, one transform per sub-grid) against PROJ's
// proj_trans_generic on "+proj=hgridshift +grids=<file>" with the same points in the same run:
// - BETA2007.gsb read whole, 10^6 random points inside it, forward and inverse;
// - CHENYX06.gsb under "geoid_max_size_mb" 1, read in windows, random and sorted order (the
//   counter window_reads tells how often a window was read).
// Each benchmark reports points/s; the ratio of a pair is our time over PROJ's.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "GeodeticSettings.h"
#include "Geo2Loaders.h"
#include "Geo2Operations.h"

namespace {

using namespace Vyk::geo2;

constexpr size_t kPoints = 1000000;
constexpr double kDeg = 0.017453292519943295;
// The trailing slash matters, since the grid's file name is appended directly.
const std::string kFolder = "/usr/share/proj/";

// Parallel arrays: index i in both is one point. Radians suit PROJ's input and the kRadians
// position in Ours, so neither timed loop converts degrees.
struct sPoints {
  std::vector<double> lon, lat;  // radians
};

// Random points; sorted, they run west to east along bands of 0.1 degree of latitude, from the
// south, as the lines of a survey would.
sPoints MakePoints(double lon0, double lon1, double lat0, double lat1, bool sorted) {
  // The fixed seed makes each call with the same bounds draw the same points, so the sorted and
  // random Swiss sets differ in order only.
  std::mt19937_64 random(44);
  std::uniform_real_distribution<double> lon(lon0, lon1), lat(lat0, lat1);
  std::vector<std::pair<double, double>> points(kPoints);
  for (auto& p : points) p = {lat(random) * kDeg, lon(random) * kDeg};
  if (sorted) {
    // Latitude goes back to degrees and is cut into tenths: 47.43 and 47.47 both give band 474 and
    // are then ordered by longitude, while 47.52 gives 475 and comes later.
    const auto band = [](const std::pair<double, double>& p) { return std::floor(p.first / kDeg / 0.1); };
    std::sort(points.begin(), points.end(), [&](const auto& a, const auto& b) {
      return band(a) != band(b) ? band(a) < band(b) : a.second < b.second;
    });
  }
  sPoints out;
  for (const auto& [y, x] : points) {
    out.lon.push_back(x);
    out.lat.push_back(y);
  }
  return out;
}

const sPoints& Beta() {
  static const sPoints points = MakePoints(5.6, 15.4, 47.4, 55.2, false);
  return points;
}
const sPoints& Swiss(bool sorted) {
  // Both sets are built on the first call, whichever is asked for. That happens while the
  // arguments of Ours or Proj are evaluated, before any timed loop.
  static const sPoints random = MakePoints(5.6, 11.0, 45.5, 48.0, false);
  static const sPoints ordered = MakePoints(5.6, 11.0, 45.5, 48.0, true);
  return sorted ? ordered : random;
}

// The settings of the run: <data> in the benchmark's temporary folder, with the budget.
void UseBudget(const char* megabytes) {
  const std::filesystem::path data = Bench::TempFolder() / "data";
  std::filesystem::create_directories(data);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // settings are reset.
  std::ofstream(data / "settings.xml") << "<geo_settings version=\"1\" date=\"d\"><geoid_max_size_mb>" << megabytes
                                       << "</geoid_max_size_mb></geo_settings>";
  ::setenv("VYK_DATA_DIR", data.c_str(), 1);
  // Benchmarks with different budgets share one process and even one grid (CHENYX06 with "1" and
  // "10"), so state from an earlier run is dropped before Ours builds its operation.
  Vyk::settings::reset();
  destroy_loader_registry();
}

void Ours(benchmark::State& state, const std::string& grid, const sPoints& p, bool inverse, const char* budget) {
  if (!std::filesystem::exists(kFolder + grid)) {
    state.SkipWithError(("proj-data's " + grid + " is not installed").c_str());
    return;
  }
  UseBudget(budget);
  grid_position_operation op(kDegrees, 0, -1, "ntv2", {1, 1, 1}, 0.0, kFolder + grid);
  // One position serves all points; only x and y are rewritten for each.
  operation_position position({}, -1, kRadians);
  double sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      position.x = p.lon[i];
      position.y = p.lat[i];
      // The result is read from the operation, not from the position: source() after an inverse,
      // target() after a forward.
      if (inverse) {
        op.inverse(position);
        sum += op.source().x + op.source().y;
      } else {
        op.forward(position);
        sum += op.target().x + op.target().y;
      }
    }
  }
  // Using the sum keeps the compiler from dropping the conversions as dead code.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  // Read once after the loop and not divided by the iterations or points.
  state.counters["window_reads"] = static_cast<double>(op.window_reads());
  state.counters["windowed"] = op.loader().partial() ? 1 : 0;
}

void Proj(benchmark::State& state, const std::string& grid, const sPoints& p, bool inverse) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, ("+proj=hgridshift +grids=" + kFolder + grid).c_str());
  if (!pj) {
    state.SkipWithError("PROJ does not accept the grid");
    proj_context_destroy(context);
    return;
  }
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    // proj_trans_generic overwrites its arrays, so each iteration starts from fresh copies, made
    // outside the timing. Without them the second iteration would shift points already shifted.
    state.PauseTiming();
    x = p.lon;
    y = p.lat;
    state.ResumeTiming();
    // Longitude goes in as x and latitude as y, each with a stride of one double; height and time
    // are absent, hence null with count 0.
    proj_trans_generic(pj, inverse ? PJ_INV : PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  // The transformation belongs to the context, so it is destroyed first.
  proj_destroy(pj);
  proj_context_destroy(context);
}

void BM_Geo2Beta2007Forward(benchmark::State& s) { Ours(s, "BETA2007.gsb", Beta(), false, "10"); }
void BM_ProjBeta2007Forward(benchmark::State& s) { Proj(s, "BETA2007.gsb", Beta(), false); }
void BM_Geo2Beta2007Inverse(benchmark::State& s) { Ours(s, "BETA2007.gsb", Beta(), true, "10"); }
void BM_ProjBeta2007Inverse(benchmark::State& s) { Proj(s, "BETA2007.gsb", Beta(), true); }
void BM_Geo2Chenyx06WindowedRandom(benchmark::State& s) { Ours(s, "CHENYX06.gsb", Swiss(false), false, "1"); }
void BM_ProjChenyx06Random(benchmark::State& s) { Proj(s, "CHENYX06.gsb", Swiss(false), false); }
void BM_Geo2Chenyx06WindowedSorted(benchmark::State& s) { Ours(s, "CHENYX06.gsb", Swiss(true), false, "1"); }
void BM_ProjChenyx06Sorted(benchmark::State& s) { Proj(s, "CHENYX06.gsb", Swiss(true), false); }
// Same grid and points as the windowed random run; only the budget differs, so the two times show
// what reading in windows costs.
void BM_Geo2Chenyx06Whole(benchmark::State& s) { Ours(s, "CHENYX06.gsb", Swiss(false), false, "10"); }

// Fixed iteration counts replace the library's own search for a run length; three iterations
// convert 3,000,000 points.
BENCHMARK(BM_Geo2Beta2007Forward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjBeta2007Forward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Geo2Beta2007Inverse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjBeta2007Inverse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Geo2Chenyx06WindowedRandom)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProjChenyx06Random)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Geo2Chenyx06WindowedSorted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProjChenyx06Sorted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Geo2Chenyx06Whole)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
