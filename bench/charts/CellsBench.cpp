// The chart kernel's cells.
//
// - CollectVisibleCells: the selection over about 10^4 known cells (usage bands 1 to 6 tiled at
//   six scales, each coverage its tile less a margin, prepared as if from the cell's features),
//   for views from harbour to overview size, against a plain loop over the same extents testing
//   overlap with the view's box; ratio = our time / the loop's.
// - Churn: a pan across the S-58 cells (containers made by the import) under a budget that holds
//   one cell and never two, so every step loads one and unloads another, against CBnxReader::Read
//   of the same files in the same order; ratio = our time / the reader's.
// - Catalogue: LoadCatalogue of 10^4 rows against PrepareCell of the same 10^4 files;
//   ratio = the catalogue's time / the headers'.
// Each pair is timed in the same iterations, so the machine's load falls on both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "BnxReader.h"
#include "BnxWriter.h"
#include "Catalog.h"
#include "CellManager.h"
#include "CellSelection.h"
#include "S58Containers.h"

namespace {

using namespace Vyk;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

Cad::CAreaSet Box(double west, double south, double east, double north) {
  Cad::CAreaSet set;
  set.rings.push_back({{{west, south}, {east, south}, {east, north}, {west, north}}, false, false});
  return set;
}

// Bands 1 to 6 over one square degree: 1, 2 x 2, 4 x 4, 8 x 8, 32 x 32 and 94 x 94 tiles.
void AddTiles(S57::CCellManager& manager) {
  const int tiles[] = {1, 2, 4, 8, 32, 94};
  const int scales[] = {3000000, 1500000, 350000, 120000, 30000, 10000};
  for (int band = 1; band <= 6; ++band) {
    const int n = tiles[band - 1];
    const double size = 1.0 / n;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        S57::CCell& cell = *manager.AppendEmptyCell();
        cell.Header()[64004] = band;
        cell.Header()[64105] = scales[band - 1];
        cell.west = i * size;
        cell.east = (i + 1) * size;
        cell.south = j * size;
        cell.north = (j + 1) * size;
        const double margin = size * 0.02;
        cell.coverage = Box(cell.west + margin, cell.south + margin, cell.east - margin, cell.north - margin);
        cell.coveragePrepared = true;
      }
  }
}

void BM_CollectVisibleCells(benchmark::State& state) {
  static S57::CCellManager manager;
  if (manager.size() == 0) AddTiles(manager);
  // Half-width of the view in degrees and its scale: harbour, approach, coastal, overview.
  const double halfWidths[] = {0.01, 0.05, 0.15, 0.5};
  const uint32_t scales[] = {10000, 50000, 200000, 1000000};
  const double half = halfWidths[state.range(0)];
  const Cad::CAreaSet view = Box(0.5 - half, 0.5 - half, 0.5 + half, 0.5 + half);
  const CDrawCellByCompilationScaleAndCoverage predicate(scales[state.range(0)]);
  double ours = 0, loop = 0;
  std::size_t selected = 0, overlapping = 0;
  for (auto _ : state) {
    std::vector<S57::CCellManager::iterator> result;
    BandAreas bands;
    const auto t0 = Clock::now();
    CollectVisibleCells(manager, view, predicate, result, bands);
    const auto t1 = Clock::now();
    std::size_t count = 0;
    for (const S57::CCell& cell : manager.Cells())
      count += !(cell.east < 0.5 - half || cell.west > 0.5 + half || cell.north < 0.5 - half || cell.south > 0.5 + half);
    benchmark::DoNotOptimize(count);
    const auto t2 = Clock::now();
    ours += Seconds(t0, t1);
    loop += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
    selected = result.size();
    overlapping = count;
  }
  state.counters["cells"] = static_cast<double>(manager.size());
  state.counters["overlapping"] = static_cast<double>(overlapping);
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["ratio"] = loop > 0 ? ours / loop : 0;
}
BENCHMARK(BM_CollectVisibleCells)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const std::vector<CellTest::S58Container>& S58Containers() {
  static const std::vector<CellTest::S58Container> made = [] {
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
    const fs::path out = Bench::TempFolder() / "s58";
    fs::create_directories(out);
    return CellTest::MakeS58Containers(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57/S-58", out);
  }();
  return made;
}

void BM_Churn(benchmark::State& state) {
  const auto& containers = S58Containers();
  S57::CCellManager manager;
  std::vector<S57::CCellManager::iterator> cells;
  uint32_t largest = 0;
  for (const auto& c : containers) {
    const auto entry = manager.PrepareCell(c.container);
    manager.LoadCell(entry);
    largest = std::max(largest, entry->LoadWeight());
    cells.push_back(entry);
  }
  manager.SetBudget(largest);  // one cell fits, two never do
  double ours = 0, reader = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (auto cell : cells) {
      manager.LoadCell(cell);
      manager.EnforceBudget();
    }
    const auto t1 = Clock::now();
    for (const auto& c : containers) {
      S57::CCell cell;
      CBnxReader(cell).Read(c.container.string());
      benchmark::DoNotOptimize(cell.children.size());
    }
    const auto t2 = Clock::now();
    ours += Seconds(t0, t1);
    reader += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["ratio"] = reader > 0 ? ours / reader : 0;
}
BENCHMARK(BM_Churn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Catalogue(benchmark::State& state) {
  constexpr int Files = 10000;
  const fs::path folder = Bench::TempFolder() / "catalogue";
  std::vector<fs::path> files;
  {
    const auto& containers = S58Containers();
    fs::create_directories(folder);
    for (int i = 0; i < Files; ++i) {
      const fs::path sub = folder / ("d" + std::to_string(i / 500));
      fs::create_directories(sub);
      files.push_back(sub / ("C" + std::to_string(i) + ".bnx"));
      fs::copy_file(containers.at(static_cast<std::size_t>(i) % containers.size()).container, files.back(),
                    fs::copy_options::overwrite_existing);
    }
    S57::CCellManager writer;
    for (const auto& f : files) writer.PrepareCell(f);
    writer.SaveCatalogue(folder / "cells.db");
  }
  double catalogue = 0, headers = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      S57::CCellManager manager;
      manager.LoadCatalogue(folder / "cells.db");
      benchmark::DoNotOptimize(manager.size());
    }
    const auto t1 = Clock::now();
    {
      S57::CCellManager manager;
      for (const auto& f : files) manager.PrepareCell(f);
      benchmark::DoNotOptimize(manager.size());
    }
    const auto t2 = Clock::now();
    catalogue += Seconds(t0, t1);
    headers += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["rows"] = Files;
  state.counters["ratio"] = headers > 0 ? catalogue / headers : 0;
}
BENCHMARK(BM_Catalogue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
