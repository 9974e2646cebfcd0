// CGeoidModel::GetHeight (bilinear) on 10^6 random points of EGM96 (proj-data's egm96_15.gtx,
// 721 x 1440 nodes of 0.25 degree) against PROJ's "+proj=vgridshift +grids=egm96_15.gtx" through
// proj_trans_generic on the same points in the same run:
// - the grid as a "dsbb" (Surfer 6) model file, its nodes read on demand from the mapped file;
// - the same file loaded as a data grid into memory.
// Each benchmark reports points/s; the ratio of a model run to the PROJ run is the model's time
// over PROJ's.
#include <benchmark/benchmark.h>
#include <proj.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "GeoidFormats.h"
#include "GeoidModel.h"

namespace {

constexpr size_t kPoints = 1000000;
const char* kGtx = "/usr/share/proj/egm96_15.gtx";

struct sPoints {
  std::vector<double> lat, lon;
  sPoints() {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> la(-89.0, 89.0), lo(-179.0, 179.0);
    for (size_t i = 0; i < kPoints; ++i) {
      lat.push_back(la(random));
      lon.push_back(lo(random));
    }
  }
};

const sPoints& Points() {
  static const sPoints points;
  return points;
}

// <data>/Geoid with EGM96 as a Surfer grid and a catalogue of two models: 20 reads the model file
// on demand, 21 loads the same file as its data. False when the grid is not installed.
bool PrepareData() {
  static const bool ready = [] {
    std::ifstream in(kGtx, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() != 40 + 721u * 1440u * 4u) return false;
    std::vector<float> rows(721u * 1440u);  // from the south, as the .gtx and the Surfer grid store them
    for (size_t k = 0; k < rows.size(); ++k) {
      uint32_t raw = 0;
      for (int b = 0; b < 4; ++b) raw = (raw << 8) | bytes[40 + 4 * k + b];
      std::memcpy(&rows[k], &raw, 4);
    }
    const std::string data = (Bench::TempFolder() / "data").string();
    std::filesystem::create_directories(data + "/Geoid");
    ::setenv("VYK_DATA_DIR", data.c_str(), 1);
    Vyk::Geoid::WriteSurferGrid(data + "/Geoid/egm96.grd", {-90, 90, 0.25, -180, 179.75, 0.25}, 721, 1440, rows);
    std::ofstream catalogue(data + "/Geoid/GEOIDMODELS.xml");
    catalogue << "<GEOIDMODELS version=\"1\" date=\"\">\n"
                 "<GeoidModel id=\"20\" status=\"enabled\"><CalcOption>bilinear</CalcOption>"
                 "<GeoidFile>egm96.grd</GeoidFile><FileOption>dsbb</FileOption></GeoidModel>\n"
                 "<GeoidModel id=\"21\" status=\"enabled\"><CalcOption>bilinear</CalcOption>"
                 "<GeoidData>egm96.grd</GeoidData><DataOption>dsbb</DataOption><DataType>binary</DataType>"
                 "</GeoidModel>\n</GEOIDMODELS>\n";
    return true;
  }();
  return ready;
}

void RunModel(benchmark::State& state, Vyk::Geoid::CGeoidModel& model) {
  const sPoints& p = Points();
  double sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) sum += model.GetHeight(p.lat[i], p.lon[i], 0.0);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_ModelFileOnDemand(benchmark::State& state) {
  if (!PrepareData()) return state.SkipWithError("proj-data's egm96_15.gtx is not installed");
  Vyk::Geoid::CGeoidModel model(20, 0, -1, {}, 0, 0, 1);
  if (!model.IsReady()) return state.SkipWithError("the model file did not open");
  RunModel(state, model);
}

void BM_LoadedGrid(benchmark::State& state) {
  if (!PrepareData()) return state.SkipWithError("proj-data's egm96_15.gtx is not installed");
  Vyk::Geoid::CGeoidModel model(21, 0, -1, {}, 0, 0, 0);
  if (!model.LoadData(-1, -1, {}, 0, 0, nullptr)) return state.SkipWithError("the data file did not load");
  RunModel(state, model);
}

void BM_ProjVgridshift(benchmark::State& state) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, "+proj=vgridshift +grids=egm96_15.gtx +multiplier=1");
  if (!pj) {
    state.SkipWithError("PROJ does not find egm96_15.gtx");
    proj_context_destroy(context);
    return;
  }
  const sPoints& p = Points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) {
      x[i] = p.lon[i] * M_PI / 180.0;
      y[i] = p.lat[i] * M_PI / 180.0;
      z[i] = 0.0;
    }
    state.ResumeTiming();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, z.data(),
                       sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(z.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  proj_destroy(pj);
  proj_context_destroy(context);
}

BENCHMARK(BM_ModelFileOnDemand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadedGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjVgridshift)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
