// Terrain set exchange benchmarks on the 10^7-sounding survey (MELVO_BENCH_SOUNDINGS overrides),
// files in the temporary folder, deleted at the end. IMoxsLib.so is loaded as the program loads it.
// - BM_MatrixExport (kind 5): the survey binned into its 1 m grid (mean per cell, not timed),
//   then CGridMoxMatrixWriter Open, Write per set cell, Close (the compressed matrix written).
//   Reference, same run: the same x, y, z written to a file with fwrite in a plain loop.
// - BM_TriangleExport (kind 6, ViewMaxPointCount 10^7): every sounding and the triangles of its
//   swath lattice (two per beam pair of successive pings; made apart, not timed, in place of the
//   point buffer's triangulation) through IMoxsTriangles AddPoint, AddTriangleByIndex, Save,
//   Release. Reference: the same points and index triples written with fwrite in a plain loop.
// "ratio" = library time / reference time; points/s counts the points handed over.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSurvey.h"
#include "MoxExchange.h"
#include "Registry.h"
#include "ScopedRegistryFolder.h"

using namespace Vyk::Melvo::Imports;

namespace {

// The program's folder (with IMoxsLib.so) through the registry's "Location", in a registry of
// the benchmark's own: the benchmark runs from another folder.
void PointRegistryAtLibrary() {
  static Vyk::Registry::CScopedRegistryFolder registry;
  Vyk::Registry::CKey key;
  if (Vyk::Registry::CKey::Create(Vyk::Registry::Root::LocalMachine, CMoxsLibLoader::kRegistryKey,
                                  Vyk::Registry::kAllAccess, key) != Vyk::Registry::Status::Success ||
      key.SetString(CMoxsLibLoader::kRegistryValue, MELVO_LIBRARY_DIR) != Vyk::Registry::Status::Success)
    std::abort();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("melvo-moxbench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

// The soundings of the benchmark survey (Bench::Survey's lines, pings and beams, the same values),
// kept in the order they were surveyed: line by line, ping by ping, 250 beams each.
struct sSoundings {
  std::vector<double> x, y, z;
  std::vector<int32_t> line, ping, beam;
};

const sSoundings& Soundings() {
  static sSoundings s = [] {
    sSoundings out;
    unsigned seed = 7;
    const int64_t wanted = Bench::SurveySize(10000000);
    int64_t count = 0;
    for (int line = 0; count < wanted; ++line)
      for (int p = 0; p < 2000 && count < wanted; ++p)
        for (int b = 0; b < 250 && count < wanted; ++b, ++count) {
          seed = seed * 1664525u + 1013904223u;
          const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
          out.x.push_back(1.0 + p * 2.0 + jitter), out.y.push_back(1.0 + line * 100.0 + b * 0.4);
          out.z.push_back(-10.0 - jitter);
          out.line.push_back(line), out.ping.push_back(p), out.beam.push_back(b);
        }
    return out;
  }();
  return s;
}

// Reference: the numbers as raw doubles (and ints) through stdio.
double PlainWrite(const std::string& path, const std::vector<double>& values, const std::vector<int32_t>& indices) {
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  for (std::size_t i = 0; i < values.size(); i += 3) std::fwrite(&values[i], 8, 3, f);
  for (std::size_t i = 0; i < indices.size(); i += 3) std::fwrite(&indices[i], 4, 3, f);
  std::fclose(f);
  const auto t1 = std::chrono::steady_clock::now();
  std::filesystem::remove(path);
  return Seconds(t0, t1);
}

void BM_MatrixExport(benchmark::State& state) {
  const sSoundings& s = Soundings();
  // The 1 m grid: mean of every cell holding a sounding.
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (std::size_t i = 0; i < s.x.size(); ++i)
    minX = std::min(minX, s.x[i]), maxX = std::max(maxX, s.x[i]), minY = std::min(minY, s.y[i]), maxY = std::max(maxY, s.y[i]);
  minX = std::floor(minX), minY = std::floor(minY);
  const int columns = int(maxX - minX) + 1, rows = int(maxY - minY) + 1;
  std::vector<double> sum(std::size_t(columns) * rows, 0.0);
  std::vector<int32_t> count(sum.size(), 0);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    const std::size_t at = std::size_t(int(s.y[i] - minY)) * columns + std::size_t(int(s.x[i] - minX));
    sum[at] += s.z[i], ++count[at];
  }
  std::vector<double> cells;  // x, y, z of every set cell
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (const std::size_t at = std::size_t(r) * columns + c; count[at]) {
        const double z = sum[at] / count[at];
        cells.insert(cells.end(), {minX + c + 0.5, minY + r + 0.5, z});
        lowest = std::min(lowest, z), highest = std::max(highest, z);
      }
  const std::string path = TempPath("grid.mtr");
  double libraryTime = 0, plainTime = 0;
  PointRegistryAtLibrary();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CGridMoxMatrixWriter writer;
    writer.SetSource({minX, minY, minX + columns, minY + rows, 1.0, lowest, highest});
    if (!writer.Open(path, GriddedPointsSettings{})) {
      state.SkipWithError(writer.Error().c_str());
      return;
    }
    for (std::size_t i = 0; i < cells.size(); i += 3) writer.Write(cells[i], cells[i + 1], cells[i + 2]);
    if (!writer.Close()) {
      state.SkipWithError(writer.Error().c_str());
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    libraryTime = Seconds(t0, t1);
    if (writer.Dropped()) state.SkipWithError("points were dropped");
    state.counters["file MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
    plainTime = PlainWrite(TempPath("grid.raw"), cells, {});
    state.SetIterationTime(libraryTime);
  }
  state.counters["points/s"] = double(cells.size() / 3) / libraryTime;
  state.counters["ratio"] = libraryTime / plainTime;
}
BENCHMARK(BM_MatrixExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_TriangleExport(benchmark::State& state) {
  const sSoundings& s = Soundings();
  std::vector<double> points;
  points.reserve(s.x.size() * 3);
  for (std::size_t i = 0; i < s.x.size(); ++i) points.insert(points.end(), {s.x[i], s.y[i], s.z[i]});
  // The swath lattice: soundings of one line come ping by ping, 250 beams each.
  std::vector<int32_t> triangles;
  for (std::size_t i = 0; i + 251 < s.x.size(); ++i) {
    if (s.line[i + 251] != s.line[i] || s.beam[i] == 249) continue;
    const int32_t a = int32_t(i);
    triangles.insert(triangles.end(), {a, a + 1, a + 250, a + 1, a + 251, a + 250});
  }
  const int32_t viewMaxPointCount = 10000000;
  const std::string path = TempPath("tri.dpv");
  double libraryTime = 0, plainTime = 0;
  PointRegistryAtLibrary();
  CMoxsLibLoader loader;
  if (!loader.createTriangles) {
    state.SkipWithError(loader.Error(kIMoxsTrianglesFactory).c_str());
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    IMoxsTriangles* set = loader.createTriangles();
    double box[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i < points.size(); ++i) box[i % 3] = std::min(box[i % 3], points[i]), box[3 + i % 3] = std::max(box[3 + i % 3], points[i]);
    if (!set->Create(path.c_str(), std::min<int>(int(points.size() / 3), viewMaxPointCount + 50000),
                     int(triangles.size() / 3), box[0], box[1], box[2], box[3], box[4], box[5]))
      state.SkipWithError("Create failed"), std::abort();
    for (std::size_t i = 0; i < points.size(); i += 3) set->AddPoint(&points[i]);
    for (std::size_t i = 0; i < triangles.size(); i += 3) set->AddTriangleByIndex(&triangles[i]);
    if (set->Save() != 1) {
      state.SkipWithError("Save failed");
      return;
    }
    set->Release();
    const auto t1 = std::chrono::steady_clock::now();
    libraryTime = Seconds(t0, t1);
    state.counters["file MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
    plainTime = PlainWrite(TempPath("tri.raw"), points, triangles);
    state.SetIterationTime(libraryTime);
  }
  state.counters["points/s"] = double(points.size() / 3) / libraryTime;
  state.counters["triangles"] = double(triangles.size() / 3);
  state.counters["ratio"] = libraryTime / plainTime;
}
BENCHMARK(BM_TriangleExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
