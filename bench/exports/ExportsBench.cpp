// Grid export benchmarks (files in the temporary folder, deleted at the end).
// - BM_GridFileExport: a terrain model of 10^7 soundings (MELVO_BENCH_SOUNDINGS overrides) on a
//   20 km x 2 km survey exported into a new grid file of 2 m cells (the whole command: model
//   pass, level-0 fill, levels 1-5 rebuilt, file closed and renamed); soundings/s. In the same
//   run, the reference: the same model pass binning every enabled sounding into a plain array of
//   count, sum, minimum and maximum per cell ("ratio" = export time / reference time), and the
//   binning alone of the soundings held in memory ("ratio to binning").
// - BM_GriddedText: a grid level of 10^6 cells (1000 x 1000, one value each) written as gridded
//   points text through the gridded-points writer; points/s, and "ratio" to snprintf/fwrite of
//   the same numbers (the cell centres and values from an array) in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "GridFileExport.h"
#include "GriddedPointsExport.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using namespace VYK::ZLD2;

namespace {

constexpr double kCell = 2.0;

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("melvo-exportsbench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Survey lines along x, 250 beams over a 100 m swath, pings 10 m apart, lines 100 m apart; one
// sounding in 50 rejected.
int64_t FillSurvey(CZLD& model, int64_t count) {
  const int beams = 250, pingsPerLine = 2000;
  unsigned seed = 7;
  int64_t added = 0;
  for (int line = 0; added < count; ++line) {
    const double y = 50.0 + line * 100.0;
    for (int p = 0; p < pingsPerLine && added < count; ++p) {
      const double x = 5.0 + (line % 2 ? pingsPerLine - 1 - p : p) * 10.0;
      for (int b = 0; b < beams && added < count; ++b) {
        seed = seed * 1664525u + 1013904223u;
        const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
        const uint32_t tpe = (30u << 16) | 15u;
        model.AddSounding(x + jitter * 10.0, y - 50.0 + b * 0.4, -10.0 - jitter, &tpe, p, b, 0, added % 50 == 0 ? 1 : 0);
        ++added;
      }
    }
  }
  return added;
}

struct sBins {
  int columns = 0, rows = 0;
  double west = 0, south = 0;
  std::vector<int32_t> count;
  std::vector<double> sum, minimum, maximum;
  void Reset(double minX, double minY, double maxX, double maxY) {
    west = minX, south = minY;
    columns = static_cast<int>((maxX - minX) / kCell) + 1;
    rows = static_cast<int>((maxY - minY) / kCell) + 1;
    const std::size_t n = static_cast<std::size_t>(columns) * rows;
    count.assign(n, 0);
    sum.assign(n, 0.0);
    minimum.assign(n, std::numeric_limits<double>::max());
    maximum.assign(n, std::numeric_limits<double>::lowest());
  }
  void Add(double x, double y, double z) {
    const std::size_t i = static_cast<std::size_t>((y - south) / kCell) * columns + static_cast<std::size_t>((x - west) / kCell);
    ++count[i];
    sum[i] += z;
    minimum[i] = std::min(minimum[i], z);
    maximum[i] = std::max(maximum[i], z);
  }
};

void BM_GridFileExport(benchmark::State& state) {
  const std::string modelPath = TempPath("survey.zld"), gridPath = TempPath("export.grd");
  {
    CZLD m;
    if (!m.Create(modelPath)) std::abort();
    FillSurvey(m, SurveySize());
    m.Close();
  }
  CZLD model;
  if (!model.Open(modelPath, true)) std::abort();
  double minX, minY, maxX, maxY;
  model.GetExtents(minX, minY, maxX, maxY);
  GridCommandContext context;
  context.model = &model;
  GridExportSettings settings;
  settings.cellSize = kCell;
  settings.layerName = "Depth";
  sBins bins;
  double exportTime = 0, referenceTime = 0, binTime = 0;
  int64_t exported = 0;
  std::vector<double> xs, ys, zs;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const sGridCommandResult r = ExportGridFile(context, gridPath, settings);
    if (!r.ok) std::abort();
    const auto t1 = std::chrono::steady_clock::now();
    bins.Reset(minX, minY, maxX, maxY);
    {
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s))
        if (!(s.flags & 1)) bins.Add(s.x, s.y, s.height);
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (xs.empty()) {
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s))
        if (!(s.flags & 1)) xs.push_back(s.x), ys.push_back(s.y), zs.push_back(s.height);
    }
    const auto t3 = std::chrono::steady_clock::now();
    bins.Reset(minX, minY, maxX, maxY);
    for (std::size_t i = 0; i < xs.size(); ++i) bins.Add(xs[i], ys[i], zs[i]);
    benchmark::DoNotOptimize(bins.sum.data());
    const auto t4 = std::chrono::steady_clock::now();
    exportTime += Seconds(t0, t1);
    referenceTime += Seconds(t1, t2);
    binTime += Seconds(t3, t4);
    exported += r.count;
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["soundings/s"] = static_cast<double>(exported) / exportTime;
  state.counters["ratio"] = exportTime / referenceTime;
  state.counters["ratio to binning"] = exportTime / binTime;
  state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(gridPath)) / 1e6;
  model.Close();
  std::filesystem::remove(modelPath);
  std::filesystem::remove(gridPath);
}
BENCHMARK(BM_GridFileExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_GriddedText(benchmark::State& state) {
  const std::string gridPath = TempPath("level.grd"), textPath = TempPath("points.pts"),
                    plainPath = TempPath("plain.pts");
  constexpr int kSide = 1000;
  std::vector<double> xs, ys, zs;
  CVYKGrid grid;
  if (!grid.Create(gridPath, 1.0, 0) || !grid.AddLayer("DATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) std::abort();
  {
    CVYKGridLevelWriter writer(grid, 0, 0);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const double x = 500000.5 + c, y = 6000000.5 + r, z = -10.0 - (c * 7 + r * 13) % 1000 * 0.001;
        writer.Add(x, y, {z, 0, 0.0});
        xs.push_back(x), ys.push_back(y), zs.push_back(z);
      }
    if (!writer.Finish() || !grid.FlushPartitions()) std::abort();
  }
  GriddedPointsSettings settings;
  settings.cellSize = 1.0;
  double writerTime = 0, plainTime = 0;
  int64_t points = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CGridAsciiWriter writer;
    if (!writer.Open(textPath, settings)) std::abort();
    const sCellWalkResult walk = WriteGridPoints(grid, 0, nullptr, settings, writer, nullptr, 0.0, 1.0);
    if (!walk.ok || !writer.Close()) std::abort();
    const auto t1 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(plainPath.c_str(), "wb");
    char line[128];
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const int n = std::snprintf(line, sizeof line, "%.3lf%c%.3lf%c%.3lf\r\n", xs[i], ',', ys[i], ',', zs[i]);
      std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    }
    std::fclose(f);
    const auto t2 = std::chrono::steady_clock::now();
    writerTime += Seconds(t0, t1);
    plainTime += Seconds(t1, t2);
    points += walk.written;
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["points/s"] = static_cast<double>(points) / writerTime;
  state.counters["ratio"] = writerTime / plainTime;
  grid.Close();
  std::filesystem::remove(gridPath);
  std::filesystem::remove(textPath);
  std::filesystem::remove(plainPath);
}
BENCHMARK(BM_GriddedText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
