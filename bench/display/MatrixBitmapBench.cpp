// Grid bitmaps of FrameImageLib: a grid of 10^7 cells (4000 x 2500; MELVO_BENCH_CELLS sets the
// count, kept at that shape) set cell by cell through a renderer and blitted, turned 30 degrees
// and scaled to fit, onto a 1920 x 1080 32-bit buffer:
// - BM_Agg3: CMatrixBitmapAgg3 (the terrain model's default), through the 0.01-mm mapping the
//   screen transform sets up;
// - BM_GdiDib: CMatrixBitmapGdi on DIB sections, with its no-data mask.
// Each is timed beside Cairo, in the same run, filling the same cells as 1 x 1 rectangles, each
// in its own colour, through the same transform, not antialiased (so each pixel takes the cell
// over its centre, nearest). "cells/s" counts the grid's cells per second of set-and-blit;
// "vs_cairo" is the renderer's time over Cairo's; "covered" the share of the view's pixels drawn.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Bitmap.h"
#include "DrawContext.h"
#include "MatrixBitmap.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;

struct sGrid {
  int width = 4000, height = 2500;
  sGrid() {
    if (const char* cells = std::getenv("MELVO_BENCH_CELLS")) {
      const double n = std::atof(cells);
      if (n >= 100) {
        width = static_cast<int>(std::sqrt(n * 1.6));
        height = static_cast<int>(n / width);
      }
    }
  }
  double Cells() const { return double(width) * height; }
  // A depth-like colour; every 97th cell is no data.
  static uint32_t Colour(int x, int y) {
    return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) | (static_cast<uint32_t>((x ^ y) & 0xFF) << 8) | 0x400000u;
  }
  static bool NoData(int x, int y) { return (x + 31 * y) % 97 == 0; }
};

// Device corners of the grid's upper-left, upper-right and lower-left: centred in the view,
// turned by the angle, scaled so the turned grid fits.
struct sPlacement {
  double scale, p[3][2];
  explicit sPlacement(const sGrid& g) {
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const double w = g.width * c + g.height * s, h = g.width * s + g.height * c;
    scale = std::min(kViewWidth / w, kViewHeight / h) * 0.98;
    const double cx = kViewWidth / 2.0, cy = kViewHeight / 2.0;
    auto at = [&](double u, double v) {
      const double x = (u - g.width / 2.0) * scale, y = (v - g.height / 2.0) * scale;
      return std::pair<double, double>(cx + x * c + y * s, cy - x * s + y * c);
    };
    const auto a = at(0, 0), b = at(g.width, 0), d = at(0, g.height);
    p[0][0] = a.first, p[0][1] = a.second, p[1][0] = b.first, p[1][1] = b.second, p[2][0] = d.first,
    p[2][1] = d.second;
  }
};

double CairoSeconds(const sGrid& g) {
  static double seconds = -1;
  if (seconds >= 0) return seconds;
  const sPlacement place(g);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kViewWidth, kViewHeight);
  cairo_t* cr = cairo_create(surface);
  const auto start = std::chrono::steady_clock::now();
  cairo_matrix_t m;
  cairo_matrix_init(&m, (place.p[1][0] - place.p[0][0]) / g.width, (place.p[1][1] - place.p[0][1]) / g.width,
                    (place.p[2][0] - place.p[0][0]) / g.height, (place.p[2][1] - place.p[0][1]) / g.height,
                    place.p[0][0], place.p[0][1]);
  cairo_set_matrix(cr, &m);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (sGrid::NoData(x, y)) continue;
      const uint32_t c = sGrid::Colour(x, y);
      cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
      cairo_rectangle(cr, x, y, 1, 1);
      cairo_fill(cr);
    }
  cairo_surface_flush(surface);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return seconds;
}

void Run(benchmark::State& state, MATRIX_BITMAP_TYPE type, bool himetric) {
  const sGrid g;
  const sPlacement place(g);
  double total = 0;
  double covered = 0;
  for (auto _ : state) {
    Vyk::Canvas::CBitmap view;
    view.Create(kViewWidth, kViewHeight, 32);
    Vyk::Canvas::CDrawContext dc;
    dc.SelectBitmap(&view);
    int corner[3][2];
    if (himetric) {  // one pixel is ten units, logical (0, 0) at the bottom-left
      dc.SetResolution(254, 254);
      dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
      dc.SetWindowOrg(0, kViewHeight * 10);
      for (int i = 0; i < 3; ++i)
        corner[i][0] = static_cast<int>(std::lround(place.p[i][0] * 10)),
        corner[i][1] = static_cast<int>(std::lround((kViewHeight - place.p[i][1]) * 10));
    } else {
      for (int i = 0; i < 3; ++i)
        corner[i][0] = static_cast<int>(std::lround(place.p[i][0])),
        corner[i][1] = static_cast<int>(std::lround(place.p[i][1]));
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CMatrixBitmap> grid(CMatrixBitmap::CreateCMatrixBitmap(type));
    grid->CreateCompatibleBitmap(g.width, g.height, 0xFFFFFF, 1);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) grid->SetPixel(x, y, sGrid::Colour(x, y), sGrid::NoData(x, y));
    grid->BlitBitmap(&dc, corner[0][0], corner[0][1], corner[1][0], corner[1][1], corner[2][0], corner[2][1], 0, 0,
                     g.width, g.height);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(view.Bits());
    int drawn = 0;
    for (int y = 0; y < kViewHeight; ++y)
      for (int x = 0; x < kViewWidth; ++x) drawn += view.GetRaw(x, y) != 0;
    covered = double(drawn) / (double(kViewWidth) * kViewHeight);
  }
  const double perIteration = total / static_cast<double>(state.iterations());
  const double cairo = CairoSeconds(g);
  state.counters["cells/s"] = g.Cells() / perIteration;
  state.counters["cairo_cells/s"] = g.Cells() / cairo;
  state.counters["vs_cairo"] = perIteration / cairo;
  state.counters["covered"] = covered;  // share of the view's pixels the grid coloured
}

void BM_Agg3(benchmark::State& state) { Run(state, MATRIX_BITMAP_AGG3, true); }
void BM_GdiDib(benchmark::State& state) { Run(state, MATRIX_BITMAP_GDI_DIB, false); }

BENCHMARK(BM_Agg3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GdiDib)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
