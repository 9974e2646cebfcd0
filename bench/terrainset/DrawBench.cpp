// Terrain grid drawing on the benchmark survey's footprint: 10^7 soundings (250 beams over a
// 100 m swath, pings 2 m apart, lines 100 m apart; MELVO_BENCH_SOUNDINGS overrides) added into a
// 1-m grid of about 4000 x 2000 cells. Each is timed beside a plain reference in the same run;
// "ratio" is our time over the reference's.
// - BM_BuildImageNorthLight: CDTM's image build with north lighting against a plain walk of the
//   blocks (GetCellNext) writing colour-table entries into a new flat array.
// - BM_DrawRotated: Draw of the whole grid into 1920 x 1080 pixels at a view rotation of 30
//   degrees against Cairo painting the same image through the same matrix (nearest pixel).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "DTM.h"
#include "DrawContext.h"
#include "GuideStepLib.h"
#include "MatrixBitmap.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int64_t Soundings() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

class CBenchPalette : public CDepthPaletteBase {
 public:
  CBenchPalette() { m_colours = {{9.0, 0x0000FF}, {10.5, 0x00FF00}, {12.0, 0xFF0000}}; }
};

// The survey's soundings (the benchmark survey's own generator) added into a 1-m grid.
struct sSurveyGrid {
  std::unique_ptr<CDTM> grid;
  CBenchPalette palette;
  sSurveyGrid() {
    const int64_t wanted = Soundings();
    const int64_t lines = (wanted + 499999) / 500000;
    const unsigned long columns = 4002, rows = static_cast<unsigned long>(lines * 100 + 2);
    grid = std::make_unique<CDTM>(nullptr, Gridpt(0, 0, 0), columns, rows, 1.0, 1.0, 0.0, 0);
    grid->SetMinMaxDepth(0, 20, 0.001, 0);
    unsigned seed = 7;
    int64_t count = 0;
    bool ok = true;
    for (int line = 0; count < wanted; ++line)
      for (int p = 0; p < 2000 && count < wanted; ++p)
        for (int b = 0; b < 250 && count < wanted; ++b, ++count) {
          seed = seed * 1664525u + 1013904223u;
          const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
          const double x = 1.0 + p * 2.0 + jitter, y = 1.0 + line * 100.0 + b * 0.4;
          // A slope across each line so that the lighting has drops to shade.
          grid->Update(x, y, 10.0 + jitter + b * 0.004, &ok, CGPM::UPD_OVERWRITE);
        }
    grid->SetPalette(&palette);
    grid->SetLighting(CDTM::LIGHTING_NORTH);
  }
};

sSurveyGrid& Survey() {
  static sSurveyGrid survey;
  return survey;
}

void Report(benchmark::State& state, double ours, double reference) {
  state.SetIterationTime(ours);
  state.counters["reference s"] = reference;
  state.counters["ratio"] = ours / reference;
}

void BM_BuildImageNorthLight(benchmark::State& state) {
  CDTM& g = *Survey().grid;
  for (auto _ : state) {
    g.RebuildBitmap();
    const auto t0 = Clock::now();
    if (!g.BitmapOK(false)) std::abort();
    const auto t1 = Clock::now();
    const auto& table = g.GetColorTable();
    const uint32_t columns = g.Header().columns;
    // Both sides make a new image: the reference's allocation is timed with it.
    const auto t2 = Clock::now();
    std::vector<uint32_t> image(size_t(columns) * g.Header().rows);
    int bx = 0, by = 0, w = 0, h = 0;
    unsigned short* cells = nullptr;
    int* modified = nullptr;
    while (true) {
      const int x0 = bx * 64, y0 = by * 64;
      if (!g.GetCellNext(bx, by, w, h, cells, modified)) break;
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
          const unsigned short v = cells[i * h + j];
          if (v) image[size_t(y0 + j) * columns + size_t(x0 + i)] = table[v];
        }
    }
    benchmark::DoNotOptimize(image.data());
    const auto t3 = Clock::now();
    Report(state, Seconds(t0, t1), Seconds(t2, t3));
  }
}

void BM_DrawRotated(benchmark::State& state) {
  CDTM& g = *Survey().grid;
  if (!g.BitmapOK(false)) std::abort();
  const double rotation = 30.0;
  const long scale = 14000;
  // Shifts the turned grid right by 1000 m so that all of it is on the picture.
  const Gridpt origin(-866.0254, 500.0, 0);
  Vyk::Canvas::CBitmap target;
  target.Create(1920, 1080, 32);
  Vyk::Canvas::CDrawContext dc;
  dc.SelectBitmap(&target);
  dc.SetResolution(96, 96);
  dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
  dc.SetWindowOrg(0, int(std::lround(1080 * 2540.0 / 96)));
  auto* image = dynamic_cast<CMatrixBitmapAgg*>(g.GetMatrixBitmap());
  if (!image) std::abort();
  const int w = int(g.Header().columns), h = int(g.Header().rows);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    g.Draw(&dc, rotation, scale, origin, false);
    const auto t1 = Clock::now();
    // The same parallelogram in device pixels, then Cairo through the inverse matrix.
    auto device = [&](double x, double y) {
      Vyk::Canvas::POINT p = g.ScreenPosition(x, y, rotation, scale, origin);
      dc.LPtoDP(p);
      return p;
    };
    const auto t2 = Clock::now();
    const Vyk::Canvas::POINT p1 = device(0, 0), p2 = device(w, 0), p3 = device(0, h);
    cairo_surface_t* src = cairo_image_surface_create_for_data(image->m_bitmap.Bits(), CAIRO_FORMAT_ARGB32, w, h,
                                                               image->m_bitmap.Stride());
    cairo_surface_t* dst = cairo_image_surface_create_for_data(target.Bits(), CAIRO_FORMAT_ARGB32, 1920, 1080,
                                                               target.Stride());
    cairo_t* cr = cairo_create(dst);
    cairo_matrix_t m;
    cairo_matrix_init(&m, double(p2.x - p1.x) / w, double(p2.y - p1.y) / w, double(p3.x - p1.x) / h,
                      double(p3.y - p1.y) / h, p1.x, p1.y);
    cairo_matrix_invert(&m);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_surface_flush(dst);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    const auto t3 = Clock::now();
    Report(state, Seconds(t0, t1), Seconds(t2, t3));
  }
}

}  // namespace

BENCHMARK(BM_BuildImageNorthLight)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRotated)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
