// The chart kernel's preparation of a view: the first Prepare of a 1920 x 1080 view fitted to
// each S-58 cell (containers made beforehand; the cell is loaded, repaired and symbolised with the
// shipped S-52 library) against GDAL's OGR C API reading every feature of the same .000 cell in
// the same run; then a warm Prepare after a pan against the first. Counters: ratio_gdal = our
// first Prepare / GDAL's read, ratio_warm = warm Prepare / first Prepare (below 1: faster).

#include <benchmark/benchmark.h>

#include <gdal/ogr_api.h>

#include <chrono>
#include <filesystem>

#include "BenchTempFolder.h"
#include "Catalog.h"
#include "RecordingCanvas.h"
#include "S58Containers.h"
#include "SymbolizationRegistry.h"
#include "TabrinView.h"

using namespace Vyk;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class CBenchInit : public CTabrin::CInitializer {
 public:
  explicit CBenchInit(const fs::path& data) : m_data(data.string() + "/") {}
  std::string AttributeCatalogFile() override { return {}; }
  std::string ObjectCatalogFile() override { return {}; }
  std::string DataFolder() override { return m_data; }
  CTabrin::SourceList PresentationSources() override {
    return std::make_shared<std::vector<std::string>>(std::vector<std::string>{MELVO_S52_LIBRARY});
  }

 private:
  std::string m_data;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// GDAL reading every feature of every layer of the cell.
double GdalRead(const std::string& path) {
  const auto t0 = Clock::now();
  OGRDataSourceH source = OGROpen(path.c_str(), 0, nullptr);
  if (!source) return -1;
  for (int i = 0; i < OGR_DS_GetLayerCount(source); ++i) {
    OGRLayerH layer = OGR_DS_GetLayer(source, i);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      benchmark::DoNotOptimize(OGR_F_GetGeometryRef(feature));
      OGR_F_Destroy(feature);
    }
  }
  OGR_DS_Destroy(source);
  return Seconds(t0, Clock::now());
}

void BM_FirstAndWarmPrepare(benchmark::State& state) {
  S57::CCatalog::ResetInstance();
  S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
  const fs::path out = Bench::TempFolder() / "kernel-s58";
  fs::create_directories(out);
  const auto containers = CellTest::MakeS58Containers(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57/S-58", out);
  OGRRegisterAll();
  double first = 0, warm = 0, gdal = 0;
  std::size_t cells = 0, presentations = 0;
  for (auto _ : state) {
    first = warm = gdal = 0;
    cells = presentations = 0;
    for (const auto& container : containers) {
      const double g = GdalRead(container.base.string());
      if (g < 0) continue;
      SymbolizationRegistry::Instance().Reset();
      CBenchInit init(out);
      CTabrin kernel(init);
      const auto entry = kernel.CellManager().PrepareCell(container.container);
      CRecordingCanvas canvas(&kernel.PresentationLibrary(), 3.78f);
      auto view = kernel.AddView(&canvas);
      view->SetSize(1920, 1080);
      view->SetPredicate(std::make_shared<CDrawAllCells>());
      const double cx = 0.5 * (entry->west + entry->east), cy = 0.5 * (entry->south + entry->north);
      view->SetCentre(cy, cx);
      // Fitted: the cell's height fills the view's height.
      const double metres = std::max(1e-6, entry->north - entry->south) * 60 * 1852;
      view->SetScale(static_cast<uint32_t>(std::max(5.0, metres * 1000 / (1080 / 3.78))));
      auto t0 = Clock::now();
      view->Prepare();
      first += Seconds(t0, Clock::now());
      if (const auto* p = view->Presentations(*entry)) presentations += p->size();
      view->ReleaseCells();
      view->SetCentre(cy, cx + 0.1 * (entry->east - entry->west));
      t0 = Clock::now();
      view->Prepare();
      warm += Seconds(t0, Clock::now());
      view->ReleaseCells();
      gdal += g;
      ++cells;
    }
    state.SetIterationTime(first);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["presentations"] = static_cast<double>(presentations);
  state.counters["first_s"] = first;
  state.counters["gdal_s"] = gdal;
  state.counters["warm_s"] = warm;
  state.counters["ratio_gdal"] = gdal > 0 ? first / gdal : 0;
  state.counters["ratio_warm"] = first > 0 ? warm / first : 0;
  SymbolizationRegistry::Instance().Reset();
}
BENCHMARK(BM_FirstAndWarmPrepare)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
