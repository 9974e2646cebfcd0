// The zoom grid drawn into a 1920 x 1080 view, on the benchmark survey of 10^7 soundings
// (MELVO_BENCH_SOUNDINGS overrides; files in the benchmark's temporary folder). The zoom grid
// has 2 m cells, coloured by depth over -11..-10 with sun shading (colour with shading,
// azimuth 315, elevation 45), the view zoomed to the whole grid, split into the grid manager's
// tiles. Each tile is built by the grid image renderer and drawn (warp, premultiply, blend) into
// the view's image through a device context.
// - BM_DrawZoomAll: at the level the grid manager chooses for the tiles;
// - BM_DrawLevel0: the same view at level 0, every level-0 cell.
// Each is timed beside, in the same run and over the same level: (a) VisitGridCells over every
// cell of that level, reading the mean; (b) Cairo filling as many rectangles as there are cells
// with data, each a cell's device rectangle in its own colour, into an image of the view's size.
// "draw/visit" and "draw/cairo" are draw time over (a) and over (b); "warp share" is the part of
// the draw time spent warping and drawing the built images (the rest builds them); "covered" is
// the share of the view's pixels the grid coloured.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSurvey.h"
#include "BenchTempFolder.h"
#include "GridColor.h"
#include "DrawContext.h"
#include "FillGridFromModel.h"
#include "GridImageRenderer.h"
#include "GridManager.h"
#include "Image.h"
#include "VYKGrid.h"
#include "ZLD.h"

using namespace Vyk;
using namespace Vyk::DisplayManagers;

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr double kCellSize = 2.0;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The survey, its zoom grid (value layer 0 at level 0 with levels 1-5 rebuilt, count layer 1)
// and the view zoomed to the grid's extent, north up.
struct sScene {
  Bench::Survey survey{"display", 10000000};
  CGridManager manager;
  double centreX = 0, centreY = 0, metresPerPixel = 1;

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
    double west, south, east, north;
    if (!manager.GetExtents(west, south, east, north)) std::abort();
    centreX = (west + east) / 2;
    centreY = (south + north) / 2;
    metresPerPixel = std::max((east - west) / kViewWidth, (north - south) / kViewHeight);
  }
  bool ToDevice(double x, double y, double& dx, double& dy) const {
    dx = (x - centreX) / metresPerPixel + kViewWidth / 2.0;
    dy = kViewHeight / 2.0 - (y - centreY) / metresPerPixel;
    return true;
  }
  std::array<sGridPoint, 4> WorldCorners(const sTile& t) const {
    auto world = [&](double dx, double dy) {
      return sGridPoint{(dx - kViewWidth / 2.0) * metresPerPixel + centreX, (kViewHeight / 2.0 - dy) * metresPerPixel + centreY};
    };
    return {world(t.left, t.top + t.height), world(t.left + t.width, t.top + t.height), world(t.left, t.top),
            world(t.left + t.width, t.top)};
  }
};

sScene& Scene() {
  static sScene scene;
  return scene;
}

// The renderer set up as the grid manager sets it up from its settings and colour map.
void Configure(CGridManager& manager, CGridImageRenderer& renderer) {
  const auto& s = manager.Settings();
  auto* colouring = new CGridColorMap(manager.ColorMap());
  colouring->SetValueRange(manager.RangeMinimum(), manager.RangeMaximum(), manager.IsMapping());
  colouring->SetColourAboveRange(s.colourAboveRange);
  colouring->SetColourBelowRange(s.colourBelowRange);
  renderer.SetColouring(colouring, true);
  renderer.SetOutOfRange(1);
  renderer.SetMode(s.colouringMode);
  renderer.SetSun(s.shading, s.sunAzimuth, s.sunElevation, s.exaggeration);
  renderer.SetContrast(s.contrast);
  renderer.SetOpacity(s.opacity);
  renderer.SetValueKinds(s.valueKind, s.secondValueKind, s.combineOperation);
}

// Draws the view tile by tile; level -1 lets the grid manager choose (and set up) each tile,
// otherwise the tiles are built at that level. Answers the level drawn; adds the time spent in
// warping and drawing the built images to `warpTime`.
int DrawView(sScene& scene, Canvas::CDrawContext& dc, int level, double& warpTime) {
  const CNewRenderTransform transform(nullptr, [&scene](double x, double y, double& dx, double& dy) {
    return scene.ToDevice(x, y, dx, dy);
  });
  int drawn = -1;
  for (const sTile& tile : CGridManager::Tiles(kViewWidth, kViewHeight)) {
    CGridImageRenderer renderer(scene.manager.Grid());
    const auto corners = scene.WorldCorners(tile);
    if (level < 0) {
      if (!scene.manager.BuildTile(tile, corners, false, renderer)) std::abort();
    } else {
      Configure(scene.manager, renderer);
      const auto box = scene.manager.TileGridBox(corners, false);
      const std::array<sGridPoint, 4> gridCorners = {sGridPoint{box[0], box[1]}, sGridPoint{box[2], box[1]},
                                                     sGridPoint{box[0], box[3]}, sGridPoint{box[2], box[3]}};
      if (!renderer.Build(scene.manager.Settings().valueLayer, -1, level, gridCorners)) std::abort();
    }
    drawn = renderer.Level();
    const Canvas::RECT rect{tile.left, tile.top, tile.left + tile.width, tile.top + tile.height};
    const auto t0 = std::chrono::steady_clock::now();
    if (!renderer.DrawToDC(&dc, rect, transform)) std::abort();
    warpTime += Seconds(t0, std::chrono::steady_clock::now());
  }
  return drawn;
}

void DrawAgainstReferences(benchmark::State& state, int level) {
  sScene& scene = Scene();
  CVYKGrid& grid = scene.manager.Grid();
  Canvas::CImage view(kViewWidth, kViewHeight);
  Canvas::CDrawContext dc(&view);
  double warpTime = 0;
  const int drawnLevel = DrawView(scene, dc, level, warpTime);  // warm: partitions read once
  warpTime = 0;

  // The device rectangles and colours of the cells with data, for Cairo to fill.
  struct sCell {
    double x, y, z;
  };
  std::vector<sCell> cells;
  VisitGridCells(grid, 0, drawnLevel, nullptr, [&](double x, double y, const uint8_t* r, const CVYKGridCodec& c) {
    cells.push_back({x, y, c.GetValue(r, 0)});
    return true;
  });
  const double side = grid.GetCellSize(drawnLevel) / scene.metresPerPixel;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);

  double drawTime = 0, visitTime = 0, cairoTime = 0, checksum = 0;
  for (auto _ : state) {
    view.Clear(0xFF000000);
    const auto t0 = std::chrono::steady_clock::now();
    DrawView(scene, dc, level, warpTime);
    const auto t1 = std::chrono::steady_clock::now();
    double sum = 0;
    VisitGridCells(grid, 0, drawnLevel, nullptr, [&](double, double, const uint8_t* r, const CVYKGridCodec& c) {
      sum += c.GetValue(r, 0);
      return true;
    });
    const auto t2 = std::chrono::steady_clock::now();
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const sCell& cell : cells) {
      double dx, dy;
      scene.ToDevice(cell.x, cell.y, dx, dy);
      const double t = std::clamp(cell.z + 11.0, 0.0, 1.0);
      cairo_set_source_rgb(cr, t, 1.0 - t, 0.5);
      cairo_rectangle(cr, dx - side / 2, dy - side / 2, side, side);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto t3 = std::chrono::steady_clock::now();
    checksum += sum + view.GetPixel(kViewWidth / 2, kViewHeight / 2);
    drawTime += Seconds(t0, t1);
    visitTime += Seconds(t1, t2);
    cairoTime += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
  }
  cairo_surface_destroy(surface);
  benchmark::DoNotOptimize(checksum);
  // The share of the view's pixels that the grid covered, as a check that it was drawn.
  int64_t covered = 0;
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) covered += view.GetPixel(x, y) != 0xFF000000u;
  state.counters["covered"] = static_cast<double>(covered) / (kViewWidth * kViewHeight);
  state.counters["level"] = drawnLevel;
  state.counters["cells"] = static_cast<double>(cells.size());
  state.counters["draw/visit"] = drawTime / visitTime;
  state.counters["draw/cairo"] = drawTime / cairoTime;
  state.counters["warp share"] = warpTime / drawTime;
}

void BM_DrawZoomAll(benchmark::State& state) { DrawAgainstReferences(state, -1); }
BENCHMARK(BM_DrawZoomAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_DrawLevel0(benchmark::State& state) { DrawAgainstReferences(state, 0); }
BENCHMARK(BM_DrawLevel0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
