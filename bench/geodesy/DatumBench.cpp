// The chart-datum transform of kind 0 (WGS 84 latitude and longitude to the survey grid, through
// the geodetic configuration, its datum shift and the transform's lock) on 10^6 points, against
// PROJ's proj_trans_generic on the same pipeline and points in the same run:
// - WGS 84 / UTM 31N (the shipped "default.db"): +proj=utm;
// - ED50 / UTM 31N (shipped, EPSG 1311's seven parameters): cart, inverse Helmert, inverse cart,
//   utm;
// - DHDN / Gauss-Krueger zone 3 over the NTv2 grid BETA2007.gsb (proj-data; the benchmark is
//   skipped without it): inverse hgridshift, tmerc.
// Before timing, each benchmark checks that ours and PROJ's agree within 1 mm on the first 1000
// points. Each reports points/s; the ratio of a pair is our time over PROJ's.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "ChartDatumTransform.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "ShiftList.h"
#include "ShippedDatabases.h"

namespace {

constexpr size_t kPoints = 1000000;
constexpr double kDeg = M_PI / 180.0;
const char* kBeta2007 = "/usr/share/proj/BETA2007.gsb";

struct sCase {
  const char* name;
  double latMin, latMax, lonMin, lonMax;
  const char* proj;  // the same conversion as a PROJ pipeline (input radians, longitude first)
};

const sCase kWgs84{"WGS 84 / UTM 31N", 48, 62, 0.5, 5.5, "+proj=utm +zone=31 +ellps=WGS84"};
const sCase kEd50{"ED50 / UTM 31N", 48, 62, 0.5, 5.5,
                  "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +inv +proj=helmert +x=-89.5 +y=-93.8 "
                  "+z=-123.1 +rx=0 +ry=0 +rz=-0.156 +s=1.2 +convention=position_vector +step +inv +proj=cart "
                  "+ellps=intl +step +proj=utm +zone=31 +ellps=intl"};
const sCase kDhdn{"DHDN / Gauss-Krueger 3 (NTv2)", 47.5, 54.8, 6.2, 14.8,
                  "+proj=pipeline +step +inv +proj=hgridshift +grids=BETA2007.gsb +step +proj=tmerc +lat_0=0 "
                  "+lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel"};

struct sPoints {
  std::vector<double> lat, lon;  // degrees
};

sPoints MakePoints(const sCase& c) {
  sPoints p;
  std::mt19937_64 random(40);
  std::uniform_real_distribution<double> lat(c.latMin, c.latMax), lon(c.lonMin, c.lonMax);
  for (size_t i = 0; i < kPoints; ++i) {
    p.lat.push_back(lat(random));
    p.lon.push_back(lon(random));
  }
  return p;
}

void Shipped(Vyk::CHdrList& list, const char* datum) {
  for (const sShippedDatabase& d : ShippedDatabases())
    if (d.datum == datum && d.zone == 31 && d.north) return BuildShippedDatabase(d, list);
}

// DHDN on Bessel with Gauss-Krueger zone 3, WGS 84 as datum 2, linked by SHIFTS.DAT's NTv2 entry
// 500 (BETA2007) in a data folder of the benchmark's own.
void Dhdn(Vyk::CHdrList& list) {
  namespace fs = std::filesystem;
  const fs::path data = Bench::TempFolder() / "data";
  fs::create_directories(data / "Shift");
  std::error_code ec;
  fs::create_symlink(kBeta2007, data / "Shift" / "BETA2007.gsb", ec);
  std::ofstream(data / "SHIFTS.DAT") << "V1\n500,A,12,7,4,BETA2007,DHDN to ETRS89 (BETA2007),0\n";
  std::ofstream(data / "SPHEROID.DAT") << "V1\n7*Bessel 1841*6377397.155*299.1528128\n4*GRS 1980*6378137*298.257222101\n";
  ::setenv("VYK_DATA_DIR", data.c_str(), 1);
  SetShiftsFilePath({});
  SetSpheroidFilePath({});
  const auto datum = [&list](int32_t number, const char* name, const char* ellipsoid, double a, double inverseF) {
    std::vector<uint8_t> r(72, 0);
    Vyk::LE::Put<int32_t>(&r[0], number);
    std::memcpy(&r[4], name, std::strlen(name));
    std::memcpy(&r[23], ellipsoid, std::strlen(ellipsoid));
    Vyk::LE::Put<double>(&r[48], 1.0);
    Vyk::LE::Put<double>(&r[56], a);
    Vyk::LE::Put<double>(&r[64], inverseF);
    list.AddRecord(13, 72, r.data(), -1);
  };
  datum(1, "DHDN", "Bessel 1841", 6377397.155, 299.1528128);
  datum(2, "WGS84", "WGS 84", 6378137.0, 298.257223563);
  std::vector<uint8_t> projection(80, 0);
  Vyk::LE::Put<int32_t>(&projection[0], 1);
  list.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(64, 0);
  parameters[16] = 'N';
  Vyk::LE::Put<int32_t>(&parameters[20], 9);
  parameters[32] = 'E';
  Vyk::LE::Put<double>(&parameters[48], 3500000.0);
  Vyk::LE::Put<double>(&parameters[56], 1.0);
  list.AddRecord(17, 64, parameters.data(), -1);
  std::vector<uint8_t> link(88, 0);
  Vyk::LE::Put<int32_t>(&link[0], 2);
  Vyk::LE::Put<int32_t>(&link[4], 1);
  Vyk::LE::Put<int32_t>(&link[16], 500);
  Vyk::LE::Put<int32_t>(&link[20], 12);
  list.AddRecord(206, 88, link.data(), -1);
}

bool Prepare(benchmark::State& state, const sCase& c, Vyk::CHdrList& list) {
  if (&c == &kDhdn) {
    if (!std::filesystem::exists(kBeta2007)) {
      state.SkipWithError("proj-data's BETA2007.gsb is not installed");
      return false;
    }
    Dhdn(list);
  } else {
    Shipped(list, &c == &kEd50 ? "ED50" : "WGS84");
  }
  return true;
}

// PROJ's grid positions of the points (input radians, longitude first), or empty.
std::vector<double> ProjGrid(PJ* pj, const sPoints& p, std::vector<double>& north, size_t count) {
  std::vector<double> east(count);
  north.assign(count, 0.0);
  for (size_t i = 0; i < count; ++i) {
    east[i] = p.lon[i] * kDeg;
    north[i] = p.lat[i] * kDeg;
  }
  proj_trans_generic(pj, PJ_FWD, east.data(), sizeof(double), count, north.data(), sizeof(double), count, nullptr, 0,
                     0, nullptr, 0, 0);
  return east;
}

void Ours(benchmark::State& state, const sCase& c) {
  Vyk::CHdrList list;
  if (!Prepare(state, c, list)) return;
  CChartDatumTransformSet set;
  if (!set.SetChartDatum(list, c.name)) {
    state.SkipWithError("the configuration cannot be built");
    return;
  }
  const CChartDatumTransform& toGrid = *set.Get(0);
  const sPoints p = MakePoints(c);
  // Ours against PROJ on the first points.
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, c.proj);
  if (pj) {
    std::vector<double> north;
    const std::vector<double> east = ProjGrid(pj, p, north, 1000);
    for (size_t i = 0; i < east.size(); ++i) {
      double e = 0, n = 0;
      if (!toGrid.Forward(p.lat[i], p.lon[i], e, n) || std::fabs(e - east[i]) > 0.001 ||
          std::fabs(n - north[i]) > 0.001) {
        state.SkipWithError("ours and PROJ disagree by more than 1 mm");
        break;
      }
    }
    proj_destroy(pj);
  }
  proj_context_destroy(context);
  double sum = 0.0;
  int failed = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      double e = 0, n = 0;
      failed += !toGrid.Forward(p.lat[i], p.lon[i], e, n);
      sum += e + n;
    }
  }
  benchmark::DoNotOptimize(sum);
  if (failed) state.SkipWithError("a conversion failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void Proj(benchmark::State& state, const sCase& c) {
  if (&c == &kDhdn && !std::filesystem::exists(kBeta2007)) {
    state.SkipWithError("proj-data's BETA2007.gsb is not installed");
    return;
  }
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, c.proj);
  if (!pj) {
    state.SkipWithError("PROJ does not accept the pipeline");
    proj_context_destroy(context);
    return;
  }
  const sPoints p = MakePoints(c);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) {
      x[i] = p.lon[i] * kDeg;
      y[i] = p.lat[i] * kDeg;
    }
    state.ResumeTiming();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints, nullptr, 0,
                       0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  proj_destroy(pj);
  proj_context_destroy(context);
}

void BM_OursWgs84Utm31(benchmark::State& s) { Ours(s, kWgs84); }
void BM_ProjWgs84Utm31(benchmark::State& s) { Proj(s, kWgs84); }
void BM_OursEd50Utm31(benchmark::State& s) { Ours(s, kEd50); }
void BM_ProjEd50Utm31(benchmark::State& s) { Proj(s, kEd50); }
void BM_OursDhdnNTv2(benchmark::State& s) { Ours(s, kDhdn); }
void BM_ProjDhdnNTv2(benchmark::State& s) { Proj(s, kDhdn); }

#define MELVO_PAIR(ours, proj)                                      \
  BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK(proj)->Unit(benchmark::kMillisecond)->Iterations(3)

MELVO_PAIR(BM_OursWgs84Utm31, BM_ProjWgs84Utm31);
MELVO_PAIR(BM_OursEd50Utm31, BM_ProjEd50Utm31);
MELVO_PAIR(BM_OursDhdnNTv2, BM_ProjDhdnNTv2);

}  // namespace

BENCHMARK_MAIN();
