// GraphPlotLib's geodesy and DXF paths against their references, measured in the same run:
// - the projection dispatch (Gridpt::FromGeographic, Geogpt::FromGrid) on 10^6 points, forward
//   and inverse, for projection codes 0 (transverse Mercator), 2 (Lambert, one parallel), 3
//   (Lambert, two parallels), 5 (Hotine variant B) and 7 (oblique stereographic), against PROJ's
//   proj_trans_generic with the same projection on the same points. Before timing, every point
//   is checked both ways against PROJ: within 1 mm, or the benchmark fails;
// - CDXFChartData::ReadData (without its start-up pause) and Export into a chart of a drawing
//   of MELVO_BENCH_DXF_ENTITIES (10^6) entities that ezdxf writes (make_chart_dxf.py), against
//   `ezdxf.readfile` (a Python process that only reads, less the start-up of an empty script)
//   and `ogr2ogr -f CSV` (the whole process) of the same file;
// - CDXFChartData::ExportTriangles of MELVO_BENCH_MESH_LINES (10^5) LINEs of a triangulated
//   depth grid: triangles per second.
// "ratio" is our time over the reference's (below 1: we are faster). Each figure is the best of
// the benchmark's iterations, as the machine may be shared.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "ChartPlots.h"
#include "DxfChartData.h"
#include "Geodesy.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int EnvCount(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// ---------------------------------------------------------------- projections

constexpr std::size_t kPoints = 1000000;
constexpr double kDeg = M_PI / 180.0;
constexpr double kMetresPerDegree = 111320.0;  // an upper bound of a degree of latitude
constexpr double kToleranceMetres = 0.001;

struct sProjectionCase {
  DatumSurface datum;
  ProjectionX projection;
  std::string proj;  // the same projection for PROJ, false origin included
  double lat0, lat1, lon0, lon1;
  double inverseLonOffset;  // what our inverse adds to every longitude by design
};

sProjectionCase Case(int code) {
  const DatumSurface wgs84;
  const DatumSurface clarke(6378249.2, 1 / 293.4660212936269, 0, 0, 0, 0, 0, 0, 0, "NTF", "Clarke 1880");
  const DatumSurface bessel(6377397.155, 1 / 299.152813, 0, 0, 0, 0, 0, 0, 0, "RD", "Bessel");
  switch (code) {
    case 0:
      return {wgs84, ProjectionX(0, 1, 0.9996, 500000, 0, 3, 0, 0, 0, 0, 0, "UTM31"),
              "+proj=tmerc +lat_0=0 +lon_0=3 +k=0.9996 +x_0=500000 +y_0=0 +a=6378137 +rf=298.257223563", 0, 80, 1, 5,
              1.0 / 36000000.0};
    case 2:
      return {clarke, ProjectionX(2, 1, 0.99987742, 600000, 200000, 2.337229166667, 46.8, 0, 0, 0, 0, "LCC1"),
              "+proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=2.337229166667 +k_0=0.99987742 +x_0=600000 +y_0=200000 "
              "+a=6378249.2 +rf=293.4660212936269",
              42, 51, -5, 8, 0};
    case 3:
      return {wgs84, ProjectionX(3, 1, 0, 1000000, 500000, -96, 23, 33, 45, 0, 0, "LCC2"),
              "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +x_0=1000000 +y_0=500000 +a=6378137 "
              "+rf=298.257223563",
              25, 50, -120, -70, 0};
    case 5:
      return {wgs84,
              ProjectionX(5, 1, 0.99984, 590476.87, 442857.65, 115, 4, 0, 0, 53.31582047222222, 53.13010236111111,
                          "RSO"),
              "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047222222 +gamma=53.13010236111111 +k=0.99984 "
              "+x_0=590476.87 +y_0=442857.65 +a=6378137 +rf=298.257223563",
              1, 7, 109, 119, 0};
    default:
      return {bessel, ProjectionX(7, 1, 0.9999079, 155000, 463000, 5.3876388888889, 52.156160555556, 0, 0, 0, 0, "RD"),
              "+proj=sterea +lat_0=52.156160555556 +lon_0=5.3876388888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
              "+a=6377397.155 +rf=299.152813",
              50, 54, 2, 8, 0};
  }
}

struct sProjectionData {
  std::vector<double> lat, lon;  // degrees
  std::vector<double> east, north;  // PROJ's forward of the points, the inverse's input
  std::string error;  // empty when both agree within the tolerance everywhere
  double worstForward = 0, worstInverse = 0;  // metres
};

struct sProj {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = nullptr;
  explicit sProj(const std::string& definition) { pj = proj_create(context, definition.c_str()); }
  ~sProj() {
    if (pj) proj_destroy(pj);
    proj_context_destroy(context);
  }
  sProj(const sProj&) = delete;
  sProj& operator=(const sProj&) = delete;
  void Trans(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y) const {
    proj_trans_generic(pj, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(), nullptr,
                       0, 0, nullptr, 0, 0);
  }
};

// The points, PROJ's forward of them, and both of our directions checked against PROJ.
sProjectionData Prepare(const sProjectionCase& c, const sProj& proj) {
  sProjectionData d;
  std::mt19937_64 random(64);
  std::uniform_real_distribution<double> lat(c.lat0, c.lat1), lon(c.lon0, c.lon1);
  d.lat.resize(kPoints);
  d.lon.resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) d.lat[i] = lat(random), d.lon[i] = lon(random);
  d.east.resize(kPoints);
  d.north.resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) d.east[i] = d.lon[i] * kDeg, d.north[i] = d.lat[i] * kDeg;
  proj.Trans(PJ_FWD, d.east, d.north);
  for (std::size_t i = 0; i < kPoints; ++i) {
    Gridpt g;
    g.FromGeographic(Geogpt(d.lat[i], d.lon[i]), c.datum, c.projection);
    const double forward = std::max(std::fabs(g.x - d.east[i]), std::fabs(g.y - d.north[i]));
    Geogpt back;
    const bool ok = back.FromGrid(d.east[i], d.north[i], c.datum, c.projection, 0);
    const double dLat = (back.lat - d.lat[i]) * kMetresPerDegree;
    const double dLon = (back.lon - c.inverseLonOffset - d.lon[i]) * kMetresPerDegree * std::cos(d.lat[i] * kDeg);
    const double inverse = ok ? std::max(std::fabs(dLat), std::fabs(dLon)) : std::numeric_limits<double>::infinity();
    // NaN fails the tolerance too.
    if (!(forward <= d.worstForward)) d.worstForward = std::isnan(forward) ? HUGE_VAL : forward;
    if (!(inverse <= d.worstInverse)) d.worstInverse = std::isnan(inverse) ? HUGE_VAL : inverse;
  }
  if (!(d.worstForward <= kToleranceMetres && d.worstInverse <= kToleranceMetres))
    d.error = "disagrees with PROJ by more than 1 mm: forward " + std::to_string(d.worstForward) + " m, inverse " +
              std::to_string(d.worstInverse) + " m";
  return d;
}

void ProjectionPair(benchmark::State& state, int code, bool inverse) {
  const sProjectionCase c = Case(code);
  const sProj proj(c.proj);
  if (!proj.pj) {
    state.SkipWithError(("PROJ does not accept " + c.proj).c_str());
    return;
  }
  const sProjectionData d = Prepare(c, proj);
  if (!d.error.empty()) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  std::vector<double> x(kPoints), y(kPoints);
  double bestOurs = HUGE_VAL, bestProj = HUGE_VAL;
  double sum = 0;
  int failed = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!inverse) {
      for (std::size_t i = 0; i < kPoints; ++i) {
        Gridpt g;
        g.FromGeographic(Geogpt(d.lat[i], d.lon[i]), c.datum, c.projection);
        x[i] = g.x;
        y[i] = g.y;
      }
    } else {
      Geogpt p;
      for (std::size_t i = 0; i < kPoints; ++i) {
        failed += !p.FromGrid(d.east[i], d.north[i], c.datum, c.projection, 0);
        x[i] = p.lon;
        y[i] = p.lat;
      }
    }
    const auto t1 = Clock::now();
    sum += x[kPoints / 2] + y[kPoints / 3];
    // PROJ does the same job: degrees in and metres out, or metres in and degrees out.
    if (!inverse) {
      for (std::size_t i = 0; i < kPoints; ++i) x[i] = d.lon[i] * kDeg, y[i] = d.lat[i] * kDeg;
      proj.Trans(PJ_FWD, x, y);
    } else {
      std::copy(d.east.begin(), d.east.end(), x.begin());
      std::copy(d.north.begin(), d.north.end(), y.begin());
      proj.Trans(PJ_INV, x, y);
      for (std::size_t i = 0; i < kPoints; ++i) x[i] /= kDeg, y[i] /= kDeg;
    }
    const auto t2 = Clock::now();
    sum += x[kPoints / 2] + y[kPoints / 3];
    bestOurs = std::min(bestOurs, Seconds(t0, t1));
    bestProj = std::min(bestProj, Seconds(t1, t2));
    state.SetIterationTime(Seconds(t0, t1));
  }
  benchmark::DoNotOptimize(sum);
  if (failed) {
    state.SkipWithError("an inverse conversion failed");
    return;
  }
  state.counters["ours_Mpts_s"] = kPoints / bestOurs / 1e6;
  state.counters["proj_Mpts_s"] = kPoints / bestProj / 1e6;
  state.counters["ratio"] = bestOurs / bestProj;
  state.counters["worst_fwd_mm"] = d.worstForward * 1000;
  state.counters["worst_inv_mm"] = d.worstInverse * 1000;
}

void BM_Projection(benchmark::State& state) {
  ProjectionPair(state, static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_Projection)
    ->ArgNames({"code", "inverse"})
    ->ArgsProduct({{0, 2, 3, 5, 7}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- DXF

// The script's output line, or an empty string when it failed.
std::string RunScript(const std::string& arguments) {
  const std::string command = "/usr/bin/python3 '" MELVO_BENCH_TERRAINSET_DIR "/make_chart_dxf.py' " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return ::pclose(pipe) == 0 ? (out.empty() ? std::string("ok") : out) : std::string();
}

const std::string& MixFile() {
  static const std::string path = [] {
    const std::string p = (Bench::TempFolder() / "chart.dxf").string();
    return RunScript("mix '" + p + "' " + std::to_string(EnvCount("MELVO_BENCH_DXF_ENTITIES", 1000000))).empty()
               ? std::string()
               : p;
  }();
  return path;
}

// Wall time of a whole command, or a negative value when it failed.
double Run(const std::string& command) {
  const auto t0 = Clock::now();
  const int rc = std::system((command + " > /dev/null 2>&1").c_str());
  const auto t1 = Clock::now();
  return rc == 0 ? Seconds(t0, t1) : -1.0;
}

void BM_DxfReadExport(benchmark::State& state) {
  const std::string& path = MixFile();
  if (path.empty()) {
    state.SkipWithError("the drawing could not be written (python3-ezdxf)");
    return;
  }
  const int n = EnvCount("MELVO_BENCH_DXF_ENTITIES", 1000000);
  const std::string empty = (Bench::TempFolder() / "empty.py").string();
  std::ofstream(empty).close();
  double bestRead = HUGE_VAL, bestExport = HUGE_VAL, bestEzdxf = HUGE_VAL, bestOgr = HUGE_VAL, startUp = HUGE_VAL;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CDXFChartData data;
    data.SetStartDelay(0);
    if (data.ReadData(path.c_str()) != 1) {
      state.SkipWithError(data.GetReadError().c_str());
      return;
    }
    const auto t1 = Clock::now();
    ChartPlots chart;
    data.Export(chart);
    const auto t2 = Clock::now();
    // Every entity became one element: lines and polylines segments, then arcs, circles,
    // points and texts.
    const std::size_t sixth = static_cast<std::size_t>(n) / 6;
    if (chart.SegmentList().size() < 2 * sixth || chart.ArcList().size() < sixth || chart.CircleList().size() < sixth ||
        chart.PointList().size() < sixth || chart.TextList().size() < sixth) {
      state.SkipWithError("the export lost entities");
      return;
    }
    bestRead = std::min(bestRead, Seconds(t0, t1));
    bestExport = std::min(bestExport, Seconds(t1, t2));
    state.SetIterationTime(Seconds(t0, t2));

    startUp = std::min(startUp, Run("/usr/bin/python3 '" + empty + "'"));
    const double ezdxf = Run("/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' '" + path + "'");
    const double ogr = Run("ogr2ogr -f CSV /vsimem/chart.csv '" + path + "'");
    if (ezdxf <= 0 || ogr <= 0 || startUp <= 0) {
      state.SkipWithError(ezdxf <= 0 ? "ezdxf.readfile failed" : ogr <= 0 ? "ogr2ogr failed" : "python3 failed");
      return;
    }
    bestEzdxf = std::min(bestEzdxf, ezdxf);
    bestOgr = std::min(bestOgr, ogr);
  }
  const double ours = bestRead + bestExport;
  state.counters["read_s"] = bestRead;
  state.counters["export_s"] = bestExport;
  state.counters["ezdxf_s"] = bestEzdxf - startUp;
  state.counters["python_start_s"] = startUp;
  state.counters["ogr2ogr_s"] = bestOgr;
  state.counters["ratio_ezdxf"] = ours / (bestEzdxf - startUp);
  state.counters["ratio_ogr2ogr"] = ours / bestOgr;
}
BENCHMARK(BM_DxfReadExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportTriangles(benchmark::State& state) {
  static std::string path;
  static std::size_t lines = 0, vertices = 0, triangles = 0;
  if (path.empty()) {
    const std::string p = (Bench::TempFolder() / "mesh.dxf").string();
    const std::string out = RunScript("mesh '" + p + "' " + std::to_string(EnvCount("MELVO_BENCH_MESH_LINES", 100000)));
    if (std::sscanf(out.c_str(), "%zu %zu %zu", &lines, &vertices, &triangles) != 3) {
      state.SkipWithError("the mesh drawing could not be written (python3-ezdxf)");
      return;
    }
    path = p;
  }
  CDXFChartData data;
  data.SetStartDelay(0);
  if (data.ReadData(path.c_str()) != 1) {
    state.SkipWithError(data.GetReadError().c_str());
    return;
  }
  double best = HUGE_VAL;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    data.ExportTriangles();
    const auto t1 = Clock::now();
    best = std::min(best, Seconds(t0, t1));
    state.SetIterationTime(Seconds(t0, t1));
    const TriangleMesh& mesh = data.GetTriangleMesh();
    if (mesh.triangles.size() != triangles || mesh.vertices.size() != vertices) {
      state.SkipWithError(("the mesh has " + std::to_string(mesh.triangles.size()) + " triangles and " +
                           std::to_string(mesh.vertices.size()) + " vertices, not " + std::to_string(triangles) +
                           " and " + std::to_string(vertices))
                              .c_str());
      return;
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["triangles_per_s"] = static_cast<double>(triangles) / best;
  state.counters["lines_per_s"] = static_cast<double>(lines) / best;
}
BENCHMARK(BM_ExportTriangles)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
