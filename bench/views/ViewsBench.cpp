// The zoom grid view's picture (CGridViewPicture: its own manager control over the grid manager,
// one viewport, the layers drawn into the view's image and the selection marks over them) on the
// benchmark survey of 10^7 soundings (MELVO_BENCH_SOUNDINGS overrides), at 1920 x 1080. The
// zoom grid has 2 m cells coloured by depth with sun shading; its grid coordinates reach
// longitude and latitude through Plate Carree on the WGS 84 radius around 0 N 0 E.
// - BM_RedrawZoomAll: the view zoomed to the grid's extent, redrawn whole (forced) with its
//   selection rectangle; "redraw/visit" is the redraw time over VisitGridCells of the cells of
//   the level drawn inside the view, reading each mean, timed beside it in the same run.
// - BM_RedrawLevel0: the same at 1 m a pixel around the centre, where level 0 is drawn.
// - BM_PanDragFrame: one frame of a pan drag: the picture shifted by the drag, the uncovered
//   strips black (what the window shows while the mouse moves).
// - BM_ZoomStep: one zoom step of the view (0.8, then 1.25 back) redrawn.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <fstream>
#include <string>

#include "BenchSurvey.h"
#include "BenchTempFolder.h"
#include "ChartDatumTransform.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "FillGridFromModel.h"
#include "GridManager.h"
#include "GridViewPicture.h"
#include "VYKGrid.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::DisplayManagers;
using Vyk::Views::CGridViewPicture;

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr double kCellSize = 2.0;
// A survey database header whose grid is Plate Carree on WGS 84's equatorial radius around 0 N
// 0 E: grid metres to degrees and back, exactly invertible, through the program's own transforms.
void MakeBenchHeader(CHdrList& header) {
  std::vector<uint8_t> datum(72, 0);
  LE::Put<int32_t>(&datum[0], 1);
  std::memcpy(&datum[4], "WGS84", 5);
  std::memcpy(&datum[23], "WGS 84", 6);
  LE::Put<double>(&datum[48], 1.0);
  LE::Put<double>(&datum[56], 6378137.0);
  LE::Put<double>(&datum[64], 298.257223563);
  header.AddRecord(13, 72, datum.data(), -1);
  std::vector<uint8_t> projection(80, 0);
  LE::Put<int32_t>(&projection[0], 15);  // Plate Carree
  header.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(104, 0);  // origin 0, 0; scale 1; radius
  parameters[12] = 'N';
  parameters[28] = 'E';
  LE::Put<double>(&parameters[48], 1.0);
  LE::Put<double>(&parameters[88], 6378137.0);
  header.AddRecord(237, 104, parameters.data(), -1);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct sScene {
  Bench::Survey survey{"views", 10000000};
  CChartDatumTransformSet transforms;
  CGridManager manager;
  CGridViewPicture picture;
  double west = 0, south = 0, east = 0, north = 0;
  double centreX = 0, centreY = 0;

  sScene() {
    VYK::ZLD2::CZLD model;
    CVYKGrid& grid = manager.Grid();
    const std::string gridPath = (Bench::TempFolder() / "zoom.zlg").string();
    if (!model.Open(survey.path, true) || !grid.Create(gridPath, kCellSize, 0) ||
        !grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) || !grid.AddLayer("COUNTDATA", {0, 1}) ||
        !FillGridFromModel(grid, model, CRealRectPosUp(), nullptr, 0, 1))
      std::abort();
    const std::string mapPath = (Bench::TempFolder() / "depth.clr").string();
    std::ofstream(mapPath) << "-11 0 0 128 -10.5 0 255 255\n-10.5 0 255 255 -10 255 255 0\n";
    if (!manager.SetColorMap(mapPath, false, 0, 0, false)) std::abort();
    auto& s = manager.Settings();
    s.colouringMode = 2;
    s.shading = 1;
    s.sunAzimuth = 315;
    s.sunElevation = 45;
    // The grid's own extent, in grid metres (no converter yet): its centre.
    if (!manager.GetExtents(west, south, east, north)) std::abort();
    centreX = (west + east) / 2;
    centreY = (south + north) / 2;
    CHdrList header;
    MakeBenchHeader(header);
    transforms.SetChartDatum(header, "bench");
    for (int kind = 0; kind < CChartDatumTransformSet::kKinds; ++kind) manager.SetTransform(kind, transforms.Get(kind));
    manager.SetLevel(11);
    picture.SetManagers({&manager}, &manager);
    if (!picture.Resize(kViewWidth, kViewHeight)) std::abort();
  }
  void Show(bool all) {
    if (all) {
      if (!picture.ZoomToGrid()) std::abort();
      return;
    }
    const double cx = centreX, cy = centreY;
    picture.ZoomTo(cx - kViewWidth / 2.0, cy - kViewHeight / 2.0, cx + kViewWidth / 2.0, cy + kViewHeight / 2.0);
  }
  // What the view draws every time: the layers and the selection rectangle.
  void Redraw(bool force) {
    picture.Render(force);
    const double cx = centreX, cy = centreY;
    picture.DrawWorldRectangle(cx - 100, cy - 50, cx + 100, cy + 50, 0x0000FFFF, 1);
  }
  // The grid box of the whole view.
  std::array<double, 4> ViewBox() const {
    double x[4], y[4];
    const int xs[4] = {0, kViewWidth, 0, kViewWidth}, ys[4] = {kViewHeight, kViewHeight, 0, 0};
    for (int i = 0; i < 4; ++i) picture.ClientToWorld(xs[i], ys[i], x[i], y[i]);
    return {std::min({x[0], x[1], x[2], x[3]}), std::min({y[0], y[1], y[2], y[3]}), std::max({x[0], x[1], x[2], x[3]}),
            std::max({y[0], y[1], y[2], y[3]})};
  }
};

sScene& Scene() {
  static sScene scene;
  return scene;
}

void RedrawAgainstVisit(benchmark::State& state, bool all) {
  sScene& scene = Scene();
  scene.Show(all);
  scene.Redraw(true);  // warm: partitions read once
  const int level = scene.manager.LastResolutionLevel();
  const std::array<double, 4> box = scene.ViewBox();
  CVYKGrid& grid = scene.manager.Grid();
  double redrawTime = 0, visitTime = 0, checksum = 0;
  int64_t cells = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    scene.Redraw(true);
    const auto t1 = std::chrono::steady_clock::now();
    double sum = 0;
    cells = 0;
    VisitGridCells(grid, 0, level, box.data(), [&](double x, double y, const uint8_t* r, const CVYKGridCodec& c) {
      if (x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) sum += c.GetValue(r, 0), ++cells;
      return true;
    });
    const auto t2 = std::chrono::steady_clock::now();
    checksum += sum + scene.picture.Picture().GetPixel(kViewWidth / 2, kViewHeight / 2);
    redrawTime += Seconds(t0, t1);
    visitTime += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["level"] = level;
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["redraw/visit"] = redrawTime / visitTime;
}

void BM_RedrawZoomAll(benchmark::State& state) { RedrawAgainstVisit(state, true); }
BENCHMARK(BM_RedrawZoomAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_RedrawLevel0(benchmark::State& state) { RedrawAgainstVisit(state, false); }
BENCHMARK(BM_RedrawLevel0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_PanDragFrame(benchmark::State& state) {
  sScene& scene = Scene();
  scene.Show(false);
  scene.Redraw(true);
  Canvas::CImage frame(kViewWidth, kViewHeight);
  int step = 0;
  for (auto _ : state) {
    ++step;
    scene.picture.Shifted(step % 200 - 100, (step * 7) % 120 - 60, frame);
    benchmark::DoNotOptimize(frame.GetPixel(kViewWidth / 2, kViewHeight / 2));
  }
}
BENCHMARK(BM_PanDragFrame)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state) {
  sScene& scene = Scene();
  scene.Show(false);
  scene.Redraw(true);
  bool in = true;
  for (auto _ : state) {
    double x1, y1, x2, y2;
    scene.picture.ClientToWorld(0, kViewHeight, x1, y1);
    scene.picture.ClientToWorld(kViewWidth, 0, x2, y2);
    const double f = in ? 0.8 : 1.25;
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, hx = (x2 - x1) / 2 * f, hy = (y2 - y1) / 2 * f;
    scene.picture.ZoomTo(cx - hx, cy - hy, cx + hx, cy + hy);
    scene.Redraw(true);
    in = !in;
  }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
