// The cell import and the chart containers it writes: every S-58 cell imported into a fresh
// chart folder (cells/s); the containers read whole against GDAL's S-57 driver reading their
// S-57 sources (`ogr2ogr -f Memory`, less its start-up); and the headers of 5000 containers
// against reading the first 4 KiB of each file. ratio = reference time / ours (above 1: faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "BnxReader.h"
#include "Catalog.h"
#include "CellImport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

double Run(const std::string& command) {
  const auto t0 = Clock::now();
  return std::system(command.c_str()) == 0 ? Since(t0) : -1.0;
}

void LoadCatalogue() {
  static bool loaded = false;
  if (loaded) return;
  Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
  loaded = true;
}

fs::path S58() { return fs::path(MELVO_BENCH_TESTDATA_DIR) / "s57" / "S-58"; }

// Imports every S-58 cell into a new chart folder; returns the seconds and the containers.
double ImportAll(const fs::path& charts, std::vector<std::string>& containers) {
  fs::remove_all(charts);
  fs::create_directories(charts);
  Vyk::S57::CBnxCellStore store;
  const auto t0 = Clock::now();
  Vyk::ImportCells(store, S58().string(), charts.string(), false);
  const double s = Since(t0);
  containers.clear();
  for (const auto& e : fs::recursive_directory_iterator(charts))
    if (e.path().extension() == ".bnx") containers.push_back(e.path().string());
  std::sort(containers.begin(), containers.end());
  return s;
}

void BM_ImportS58(benchmark::State& state) {
  LoadCatalogue();
  std::vector<std::string> containers;
  double seconds = 0;
  for (auto _ : state) {
    seconds = ImportAll(Bench::TempFolder() / "import", containers);
    state.SetIterationTime(seconds);
  }
  state.counters["cells"] = static_cast<double>(containers.size());
  state.counters["cells_per_s"] = containers.size() / seconds;
}

void BM_ContainerRead(benchmark::State& state) {
  LoadCatalogue();
  std::vector<std::string> containers;
  ImportAll(Bench::TempFolder() / "read", containers);
  double ours = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const std::string& path : containers) {
      Vyk::S57::CCell cell;
      Vyk::CBnxReader reader(cell);
      reader.Read(path);
      benchmark::DoNotOptimize(cell.children.size());
    }
    ours = Since(t0);
    state.SetIterationTime(ours);
  }
  // GDAL on the S-57 sources of the same cells (base cells with their updates applied).
  double startUp = 1e9;
  for (int i = 0; i < 3; ++i) startUp = std::min(startUp, Run("ogr2ogr --version > /dev/null 2>&1"));
  double gdal = 0;
  for (const std::string& container : containers) {
    const std::string name = fs::path(container).stem().string();
    fs::path source;
    for (const auto& e : fs::recursive_directory_iterator(S58()))
      if (e.path().filename() == name + ".000") source = e.path();
    if (source.empty()) continue;
    const double s = Run("OGR_S57_OPTIONS=UPDATES=APPLY ogr2ogr -f Memory mem " + Quote(source.string()) +
                         " > /dev/null 2>&1");
    if (s >= 0) gdal += std::max(0.0, s - startUp);
  }
  state.counters["containers"] = static_cast<double>(containers.size());
  state.counters["ours_s"] = ours;
  state.counters["gdal_s"] = gdal;
  state.counters["ratio"] = gdal / ours;
}

void BM_HeaderRead(benchmark::State& state) {
  LoadCatalogue();
  std::vector<std::string> containers;
  ImportAll(Bench::TempFolder() / "headers", containers);
  if (containers.empty()) {
    state.SkipWithError("no container");
    return;
  }
  // 5000 containers: copies of the S-58 ones, in a folder of their own.
  const fs::path folder = Bench::TempFolder() / "many";
  fs::create_directories(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < 5000; ++i) {
    const fs::path target = folder / ("C" + std::to_string(i) + ".bnx");
    fs::copy_file(containers[static_cast<std::size_t>(i) % containers.size()], target,
                  fs::copy_options::overwrite_existing);
    paths.push_back(target.string());
  }
  double ours = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const std::string& path : paths) {
      Vyk::S57::CCell cell;
      Vyk::CBnxReader reader(cell);
      reader.ReadHeader(path);
      benchmark::DoNotOptimize(cell.Header().size());
    }
    ours = Since(t0);
    t0 = Clock::now();
    std::vector<char> block(4096);
    for (const std::string& path : paths) {
      std::ifstream in(path, std::ios::binary);
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      benchmark::DoNotOptimize(block[0]);
    }
    plain = Since(t0);
    state.SetIterationTime(ours);
  }
  state.counters["headers_per_s"] = paths.size() / ours;
  state.counters["ratio"] = plain / ours;
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ImportS58)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
