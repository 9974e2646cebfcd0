// The zoom grid drawn into a 1920 x 1080 view by the viewport, on the benchmark survey of 10^7
// soundings (MELVO_BENCH_SOUNDINGS overrides; files in the benchmark's temporary folder). The
// zoom grid has 2 m cells, coloured by depth over -11..-10 with sun shading (colour with
// shading, azimuth 315, elevation 45). The grid manager sits at level 11 of a manager control;
// its grid coordinates are WGS 84 / UTM zone 31N, the chart-datum transforms built from the
// shipped "default.db" header (the survey lies near the equator, about 1.5 degrees W), and each
// iteration is one CViewport::Draw of the view onto its canvas and into the window's image: tiles, level
// choice, image build, warp and blend, composition and presentation.
// - BM_DrawZoomAll: the view zoomed to all layers (the grid manager's extent);
// - BM_DrawLevel0: the view at 1 m a pixel around the grid's centre, where the grid manager
//   draws level 0 (2 pixels a cell).
// Each is timed beside, in the same run, over the level drawn and the cells in view: (a)
// VisitGridCells over those cells, reading the mean; (b) Cairo filling as many rectangles, each a
// cell's device rectangle in its own colour, into an image of the view's size. "draw/visit" and
// "draw/cairo" are draw time over (a) and over (b); "covered" is the share of the view's pixels
// the grid coloured.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSurvey.h"
#include "BenchTempFolder.h"
#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "DrawContext.h"
#include "FillGridFromModel.h"
#include "GridManager.h"
#include "HdrList.h"
#include "Image.h"
#include "ShippedDatabases.h"
#include "VYKGrid.h"
#include "Viewport.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::DisplayManagers;

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr double kCellSize = 2.0;
constexpr double kMetresPerNauticalMile = 1852.0;

// The scene cannot be built or shown: says which step failed and ends the run.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "display_bench: %s\n", what);
  std::abort();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The survey, its zoom grid (value layer 0 at level 0 with levels 1-5 rebuilt, count layer 1),
// the grid manager in a manager control and the viewport over a canvas.
struct sScene {
  Bench::Survey survey{"display", 10000000};
  CChartDatumTransformSet transforms;
  CGridManager manager;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CViewport* viewport = nullptr;
  double centreX = 0, centreY = 0;
  double centreLatitude = 0, centreLongitude = 0;

  sScene() {
    VYK::ZLD2::CZLD model;
    CVYKGrid& grid = manager.Grid();
    const std::string gridPath = (Bench::TempFolder() / "zoom.zlg").string();
    if (!model.Open(survey.path, true)) Fail("cannot open the benchmark survey");
    if (!grid.Create(gridPath, kCellSize, 0)) Fail("cannot create the zoom grid");
    if (!grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) || !grid.AddLayer("COUNTDATA", {0, 1}))
      Fail("cannot add the zoom grid's layers");
    if (!FillGridFromModel(grid, model, CRealRectPosUp(), nullptr, 0, 1)) Fail("cannot fill the zoom grid");
    const std::string mapPath = (Bench::TempFolder() / "depth.clr").string();
    std::ofstream(mapPath) << "-11 0 0 128 -10.5 0 255 255\n-10.5 0 255 255 -10 255 255 0\n";
    if (!manager.SetColorMap(mapPath, false, 0, 0, false)) Fail("cannot read the colour map");
    auto& s = manager.Settings();
    s.colouringMode = 2;
    s.shading = 1;
    s.sunAzimuth = 315;
    s.sunElevation = 45;
    // The grid's own extent (no converter yet) gives its centre.
    double west, south, east, north;
    if (!manager.GetExtents(west, south, east, north)) Fail("the grid manager has no extent");
    centreX = (west + east) / 2;
    centreY = (south + north) / 2;
    CHdrList header;
    for (const sShippedDatabase& d : ShippedDatabases())
      if (d.path == "default.db") BuildShippedDatabase(d, header);
    if (!transforms.SetChartDatum(header, "default.db")) Fail("cannot build the UTM 31N chart datum");
    for (int kind = 0; kind < 6; ++kind) manager.SetTransform(kind, transforms.Get(kind));
    if (!manager.GridToGeographic(centreX, centreY, centreLatitude, centreLongitude))
      Fail("the grid's centre has no geographic position");
    manager.SetLevel(11);
    viewport = control.CreateViewport(&canvas);
    viewport->SetDeviceRect(0, 0, kViewWidth, kViewHeight);
    control.AddManager(&manager);
  }
  // Zoomed to all layers, or 1 m a pixel around the grid's centre.
  void Show(bool all) {
    if (all) {
      // ZoomToAll says whether the view changed, which it need not: the extent is what must be there.
      point min, max;
      if (!control.GetExtents(min, max)) Fail("the layers have no geographic extent");
      viewport->ZoomToAll();
      return;
    }
    viewport->SetCentre(centreLongitude, centreLatitude);
    // Half the view's height, 540 pixels, is 540 m.
    viewport->SetRange(kViewHeight / 2.0 / kMetresPerNauticalMile);
  }
  // The grid box (west, south, east, north) of the whole view.
  std::array<double, 4> ViewGridBox() const {
    std::array<sGridPoint, 4> corners;
    const int xs[4] = {0, kViewWidth, 0, kViewWidth}, ys[4] = {kViewHeight, kViewHeight, 0, 0};
    for (int i = 0; i < 4; ++i) {
      point world;
      viewport->GetTransform()->DeviceToWorld(world, Canvas::POINT{xs[i], ys[i]});
      corners[static_cast<std::size_t>(i)] = {world.x, world.y};
    }
    return manager.TileGridBox(corners, false);
  }
};

sScene& Scene() {
  static sScene scene;
  return scene;
}

void DrawAgainstReferences(benchmark::State& state, bool all) {
  sScene& scene = Scene();
  CVYKGrid& grid = scene.manager.Grid();
  scene.Show(all);
  Canvas::CImage window(kViewWidth, kViewHeight);
  Canvas::CDrawContext windowDC(&window);
  scene.viewport->Draw(&windowDC, true);  // warm: partitions read once
  const int level = scene.manager.LastResolutionLevel();
  if (!all && level != 0) Fail("the grid manager did not draw level 0 at 1 m a pixel");

  // The cells of the level in view, their device rectangles and colours, for Cairo to fill.
  const std::array<double, 4> box = scene.ViewGridBox();
  auto inView = [&box](double x, double y) { return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]; };
  struct sCell {
    double x, y, z;
  };
  std::vector<sCell> cells;
  const CNewRenderTransform render = scene.manager.RenderTransform(*scene.viewport);
  VisitGridCells(grid, 0, level, box.data(), [&](double x, double y, const uint8_t* r, const CVYKGridCodec& c) {
    double dx, dy;
    if (inView(x, y) && render(x, y, dx, dy)) cells.push_back({dx, dy, c.GetValue(r, 0)});
    return true;
  });
  double x0, y0, x1, y1;
  render(scene.centreX, scene.centreY, x0, y0);
  render(scene.centreX + grid.GetCellSize(level), scene.centreY, x1, y1);
  const double side = std::hypot(x1 - x0, y1 - y0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);

  double drawTime = 0, visitTime = 0, cairoTime = 0, checksum = 0;
  for (auto _ : state) {
    window.Clear(0xFF000000);
    const auto t0 = std::chrono::steady_clock::now();
    scene.viewport->Draw(&windowDC, true);
    const auto t1 = std::chrono::steady_clock::now();
    double sum = 0;
    VisitGridCells(grid, 0, level, box.data(), [&](double x, double y, const uint8_t* r, const CVYKGridCodec& c) {
      if (inView(x, y)) sum += c.GetValue(r, 0);
      return true;
    });
    const auto t2 = std::chrono::steady_clock::now();
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const sCell& cell : cells) {
      const double t = std::clamp(cell.z + 11.0, 0.0, 1.0);
      cairo_set_source_rgb(cr, t, 1.0 - t, 0.5);
      cairo_rectangle(cr, cell.x - side / 2, cell.y - side / 2, side, side);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto t3 = std::chrono::steady_clock::now();
    checksum += sum + window.GetPixel(kViewWidth / 2, kViewHeight / 2);
    drawTime += Seconds(t0, t1);
    visitTime += Seconds(t1, t2);
    cairoTime += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
  }
  cairo_surface_destroy(surface);
  benchmark::DoNotOptimize(checksum);
  // The share of the view's pixels that the grid covered, as a check that it was drawn (the
  // canvas's background is opaque black).
  int64_t covered = 0;
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) covered += window.GetPixel(x, y) != 0xFF000000u;
  state.counters["covered"] = static_cast<double>(covered) / (kViewWidth * kViewHeight);
  state.counters["level"] = level;
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["draw/visit"] = drawTime / visitTime;
  state.counters["draw/cairo"] = drawTime / cairoTime;
}

void BM_DrawZoomAll(benchmark::State& state) { DrawAgainstReferences(state, true); }
BENCHMARK(BM_DrawZoomAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_DrawLevel0(benchmark::State& state) { DrawAgainstReferences(state, false); }
BENCHMARK(BM_DrawLevel0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
