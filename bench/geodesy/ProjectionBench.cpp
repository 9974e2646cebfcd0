// The projection methods and the WGS 84 to grid conversion on 10^6 points, forward and inverse,
// against PROJ's proj_trans_generic on the same points in the same run:
// - transverse Mercator (UTM 31N on WGS 84) against +proj=tmerc;
// - Lambert conic conformal with two parallels against +proj=lcc;
// - oblique stereographic (RD on Bessel) against +proj=sterea;
// - chart-datum transform kind 0 (WGS 84 geographic to the grid of a WGS 84 / UTM 31N survey,
//   through the geodetic configuration and the transform's lock) against
//   proj_create_crs_to_crs EPSG:4326 to EPSG:32631.
// Each benchmark reports points/s; the ratio of a pair is our time over PROJ's.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ChartDatumTransform.h"
#include "Ellipsoid.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "ProjectionFactory.h"

namespace {

// Both sides of a pair must process the same number of points, so this count sizes the arrays, the
// loops and the items reported per iteration. Three iterations count as 3,000,000 points.
constexpr size_t kPoints = 1000000;
constexpr double kDeg = M_PI / 180.0;

// One test case described twice: the fields from kind to inverseF build our projection, and proj
// is the equivalent definition for PROJ. The two descriptions must be changed together, or the
// pair no longer times the same conversion. The last four fields bound the random points, in
// degrees.
struct sMethod {
  int kind;
  double lat0, lon0, fe, fn, k0, extra1, extra2;  // degrees
  const char* ellipsoid;
  double a, inverseF;
  const char* proj;
  double latMin, latMax, lonMin, lonMax;
};

// The longitudes run from -3 to 9, which is 6 degrees either side of the central meridian at 3,
// twice the half-width of a UTM zone.
const sMethod kUtm{1, 0, 3, 500000, 0, 0.9996, 0, 0, "WGS 84", 6378137.0, 298.257223563,
                   "+proj=tmerc +lat_0=0 +lon_0=3 +k_0=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84", 40, 70, -3, 9};
// extra1 and extra2 carry the two standard parallels here, 49 and 44, matching +lat_1 and +lat_2
// in the PROJ string.
const sMethod kLambert{6, 46.5, 3, 700000, 6600000, 1, 49, 44, "GRS 1980", 6378137.0, 298.257222101,
                       "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80", 41,
                       51, -5, 10};
const sMethod kStereo{10, 52.15616055555555, 5.38763888888889, 155000, 463000, 0.9999079, 0, 0, "Bessel 1841",
                      6377397.155, 299.1528128,
                      "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k_0=0.9999079 +x_0=155000 "
                      "+y_0=463000 +ellps=bessel",
                      50.5, 53.7, 3.2, 7.3};

struct sPoints {
  std::vector<double> lat, lon;       // degrees
  std::vector<double> north, east;    // the projected points, for the inverse
};

// The fixed seed makes every call with the same method return the same points, so the two
// benchmarks of a pair, and both directions, work on identical input without sharing state. The
// north and east arrays stay empty here.
sPoints MakePoints(const sMethod& m) {
  sPoints p;
  std::mt19937_64 random(41);
  std::uniform_real_distribution<double> lat(m.latMin, m.latMax), lon(m.lonMin, m.lonMax);
  for (size_t i = 0; i < kPoints; ++i) {
    p.lat.push_back(lat(random));
    p.lon.push_back(lon(random));
  }
  return p;
}

struct sOurs {
  // Declared before projection, which is given its address: members are destroyed in reverse
  // order, so the ellipsoid outlives the projection.
  sEllipsoid ellipsoid;
  std::unique_ptr<CProjection> projection;
  explicit sOurs(const sMethod& m) {
    ellipsoid.InitFromFlattening(m.ellipsoid, m.a, m.inverseF, 1.0);
    sProjectionParameters p;
    // Angles go in as radians while the table holds degrees: 46.5 becomes about 0.8116. The false
    // origin and the scale factor pass through unchanged.
    p.latitudeOfOrigin = m.lat0 * kDeg;
    p.longitudeOfOrigin = m.lon0 * kDeg;
    p.falseEasting = m.fe;
    p.falseNorthing = m.fn;
    p.scaleFactor = m.k0;
    p.extra1 = m.extra1 * kDeg;
    p.extra2 = m.extra2 * kDeg;
    projection = CreateProjection(m.kind, 0, p, nullptr, &ellipsoid);
  }
};

void Ours(benchmark::State& state, const sMethod& m, bool inverse) {
  sOurs ours(m);
  // Checked before the first use, since the loops below dereference the projection.
  if (!ours.projection) {
    state.SkipWithError("no projection");
    return;
  }
  sPoints p = MakePoints(m);
  CGeographicPosition geographic(&ours.ellipsoid);
  CGridPosition grid(ours.projection.get());
  // Projects the points once, outside the timing, so that the inverse run has grid coordinates to
  // start from. The forward run does this too but does not read them.
  for (size_t i = 0; i < kPoints; ++i) {
    geographic.Set(p.lat[i] * kDeg, p.lon[i] * kDeg, 0.0);
    ours.projection->Forward(geographic, grid);
    p.north.push_back(grid.Northing());
    p.east.push_back(grid.Easting());
  }
  double sum = 0.0;
  int failed = 0;
  // The points are converted one call at a time, and the forward direction includes the degree to
  // radian multiplication in its time.
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      if (!inverse) {
        geographic.Set(p.lat[i] * kDeg, p.lon[i] * kDeg, 0.0);
        // A false return adds 1, so failures are counted without a branch in the timed loop and
        // reported once after it.
        failed += !ours.projection->Forward(geographic, grid);
        sum += grid.Northing() + grid.Easting();
      } else {
        grid.Set(p.north[i], p.east[i], 0.0);
        failed += !ours.projection->Inverse(grid, geographic);
        sum += geographic.Latitude() + geographic.Longitude();
      }
    }
  }
  // The sum depends on every result, and passing it here keeps the compiler from dropping the
  // conversions as unused.
  benchmark::DoNotOptimize(sum);
  if (failed) state.SkipWithError("a conversion failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

// PROJ counterpart of Ours: a whole array is converted by each call instead of one point. A bare
// projection string takes longitude first, then latitude, both in radians, and returns easting and
// northing in metres.
void Proj(benchmark::State& state, const sMethod& m, bool inverse) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, m.proj);
  if (!pj) {
    state.SkipWithError("PROJ does not accept the definition");
    proj_context_destroy(context);
    return;
  }
  const sPoints p = MakePoints(m);
  std::vector<double> x(kPoints), y(kPoints), north(kPoints), east(kPoints);
  // The arrays first hold longitude and latitude in radians. The call below works in place, after
  // which they hold easting and northing as their names say.
  for (size_t i = 0; i < kPoints; ++i) {
    east[i] = p.lon[i] * kDeg;
    north[i] = p.lat[i] * kDeg;
  }
  proj_trans_generic(pj, PJ_FWD, east.data(), sizeof(double), kPoints, north.data(), sizeof(double), kPoints, nullptr,
                     0, 0, nullptr, 0, 0);
  for (auto _ : state) {
    // The timed call overwrites its input, so x and y are refilled before each iteration with the
    // clock stopped. Without this, the second iteration would convert the results of the first.
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) {
      x[i] = inverse ? east[i] : p.lon[i] * kDeg;
      y[i] = inverse ? north[i] : p.lat[i] * kDeg;
    }
    state.ResumeTiming();
    proj_trans_generic(pj, inverse ? PJ_INV : PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  // The PJ was created in this context, so it is destroyed first.
  proj_destroy(pj);
  proj_context_destroy(context);
}

// A WGS 84 / UTM 31N survey database header, as the database stores it.
void MakeUtmHeader(Vyk::CHdrList& header) {
  // The records are zero-filled, so every field not written below reads as zero. Fields sit at
  // fixed byte offsets, and the last double ends exactly at the record size: 64 + 8 = 72.
  std::vector<uint8_t> datum(72, 0);
  Vyk::LE::Put<int32_t>(&datum[0], 1);
  std::memcpy(&datum[23], "WGS 84", 6);
  Vyk::LE::Put<double>(&datum[48], 1.0);
  Vyk::LE::Put<double>(&datum[56], 6378137.0);
  Vyk::LE::Put<double>(&datum[64], 298.257223563);
  header.AddRecord(13, 72, datum.data(), -1);
  std::vector<uint8_t> projection(80, 0);
  Vyk::LE::Put<int32_t>(&projection[0], 1);
  header.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(64, 0);
  parameters[16] = 'N';
  // The 3 with 'E', the 500000 and the 0.9996 repeat the central meridian, false easting and scale
  // of kUtm, whose points this grid is tested on.
  Vyk::LE::Put<int32_t>(&parameters[20], 3);
  parameters[32] = 'E';
  Vyk::LE::Put<double>(&parameters[48], 500000.0);
  Vyk::LE::Put<double>(&parameters[56], 0.9996);
  header.AddRecord(17, 64, parameters.data(), -1);
}

void OursKind0(benchmark::State& state, bool inverse) {
  Vyk::CHdrList header;
  MakeUtmHeader(header);
  CChartDatumTransformSet set;
  set.SetChartDatum(header, "utm31.db");
  // Fetched once before the loop, so the lookup in the set is not part of the measured time.
  const CChartDatumTransform& toGrid = *set.Get(0);
  const sPoints p = MakePoints(kUtm);
  std::vector<double> north(kPoints), east(kPoints);
  // This transform takes degrees, unlike the projections in Ours, and gives easting before
  // northing. The pass is untimed and supplies the inverse run's input.
  for (size_t i = 0; i < kPoints; ++i) toGrid.Forward(p.lat[i], p.lon[i], east[i], north[i]);
  double sum = 0.0;
  int failed = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      double a = 0, b = 0;
      // The conditional is evaluated before the addition, so exactly one direction runs per point
      // and its negated result is counted.
      failed += inverse ? !toGrid.Inverse(east[i], north[i], a, b) : !toGrid.Forward(p.lat[i], p.lon[i], a, b);
      sum += a + b;
    }
  }
  benchmark::DoNotOptimize(sum);
  if (failed) state.SkipWithError("a conversion failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void ProjKind0(benchmark::State& state, bool inverse) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:32631", nullptr);
  if (!pj) {
    state.SkipWithError("PROJ cannot make EPSG:4326 to EPSG:32631 (proj-data missing?)");
    proj_context_destroy(context);
    return;
  }
  const sPoints p = MakePoints(kUtm);
  // EPSG:4326 takes latitude first, in degrees.
  std::vector<double> lat(p.lat), lon(p.lon);
  // Converts in place: afterwards lat holds eastings and lon holds northings, which is why the
  // copies below rename them. The original degrees remain in p for the forward refill.
  proj_trans_generic(pj, PJ_FWD, lat.data(), sizeof(double), kPoints, lon.data(), sizeof(double), kPoints, nullptr, 0,
                     0, nullptr, 0, 0);
  const std::vector<double> east(lat), north(lon);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) {
      // The first array is latitude or easting and the second longitude or northing, the reverse
      // of the geographic order used in Proj.
      x[i] = inverse ? east[i] : p.lat[i];
      y[i] = inverse ? north[i] : p.lon[i];
    }
    state.ResumeTiming();
    proj_trans_generic(pj, inverse ? PJ_INV : PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  proj_destroy(pj);
  proj_context_destroy(context);
}

// A registered benchmark function takes only the state, so each wrapper fixes the method and the
// direction.
void BM_OursTMForward(benchmark::State& s) { Ours(s, kUtm, false); }
void BM_ProjTMForward(benchmark::State& s) { Proj(s, kUtm, false); }
void BM_OursTMInverse(benchmark::State& s) { Ours(s, kUtm, true); }
void BM_ProjTMInverse(benchmark::State& s) { Proj(s, kUtm, true); }
void BM_OursLambert2Forward(benchmark::State& s) { Ours(s, kLambert, false); }
void BM_ProjLambert2Forward(benchmark::State& s) { Proj(s, kLambert, false); }
void BM_OursLambert2Inverse(benchmark::State& s) { Ours(s, kLambert, true); }
void BM_ProjLambert2Inverse(benchmark::State& s) { Proj(s, kLambert, true); }
void BM_OursStereoForward(benchmark::State& s) { Ours(s, kStereo, false); }
void BM_ProjStereoForward(benchmark::State& s) { Proj(s, kStereo, false); }
void BM_OursStereoInverse(benchmark::State& s) { Ours(s, kStereo, true); }
void BM_ProjStereoInverse(benchmark::State& s) { Proj(s, kStereo, true); }
void BM_OursKind0Forward(benchmark::State& s) { OursKind0(s, false); }
void BM_ProjKind0Forward(benchmark::State& s) { ProjKind0(s, false); }
void BM_OursKind0Inverse(benchmark::State& s) { OursKind0(s, true); }
void BM_ProjKind0Inverse(benchmark::State& s) { ProjKind0(s, true); }

// Registers our run directly before its PROJ run, with the same fixed iteration count. One
// iteration is 10^6 points, so a reported 1 ms equals 1 ns per point. The last statement has no
// semicolon because the use supplies it.
#define MELVO_PAIR(ours, proj)                                      \
  BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK(proj)->Unit(benchmark::kMillisecond)->Iterations(3)

MELVO_PAIR(BM_OursTMForward, BM_ProjTMForward);
MELVO_PAIR(BM_OursTMInverse, BM_ProjTMInverse);
MELVO_PAIR(BM_OursLambert2Forward, BM_ProjLambert2Forward);
MELVO_PAIR(BM_OursLambert2Inverse, BM_ProjLambert2Inverse);
MELVO_PAIR(BM_OursStereoForward, BM_ProjStereoForward);
MELVO_PAIR(BM_OursStereoInverse, BM_ProjStereoInverse);
MELVO_PAIR(BM_OursKind0Forward, BM_ProjKind0Forward);
MELVO_PAIR(BM_OursKind0Inverse, BM_ProjKind0Inverse);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
