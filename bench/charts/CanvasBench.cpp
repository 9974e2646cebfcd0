// The chart kernel canvas drawing a 1920 x 1080 view, and the cached repaint of a view.
// - BM_ReplayStream: a recorded stream of 10^5 polylines, 10^4 fills with holes, 10^3 pattern
//   fills, 10^4 vector symbols, 10^4 raster symbols and 10^4 texts (positions from a fixed
//   seed) replayed through CGdiplusCanvas into an image. Timed beside it, in the same run, the
//   same primitives sent straight to Cairo and Pango (symbols already broken into their
//   circles and polygons, the pattern tile and the raster images made once, the same fonts):
//   "canvas/cairo" is the canvas's time over that.
// - BM_CachedRepaint: what a cached repaint does at the top level, the view's cached image drawn
//   at (0, 0) over the display image, against a bare cairo_paint of one surface onto another;
//   "repaints/s" and "canvas/cairo" as above.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CairoSupport.h"
#include "GdiplusCanvas.h"
#include "Graphics.h"
#include "Image.h"
#include "RecordingCanvas.h"

using namespace Vyk;
using Vyk::Canvas::CImage;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPolylines = 100000;
constexpr int kHoleFills = 10000;
constexpr int kPatternFills = 1000;
constexpr int kSymbols = 10000;
constexpr int kRasters = 10000;
constexpr int kTexts = 10000;

// Palette: 0 white, 1 red, 2 black, 3 blue, 4 grey (sorted names).
void BuildLibrary(CPresentationLibrary& library) {
  CPalette& day = library.palettes.GetOrInsert("DAY");
  day.GetOrInsert("A_WHITE") = CColor{255, 255, 255, 255};
  day.GetOrInsert("B_RED") = CColor{220, 30, 30, 255};
  day.GetOrInsert("C_BLACK") = CColor{0, 0, 0, 255};
  day.GetOrInsert("D_BLUE") = CColor{40, 80, 200, 255};
  day.GetOrInsert("E_GREY") = CColor{128, 128, 128, 255};

  CVectorlet& symbol = library.symbols.GetOrInsert("BUOY");
  CVectorElement circle;
  // A kind 2 element carries one centre point and a diameter, while the kind 1 element below
  // carries its corner points. Colours are indices into the sorted palette, here a red fill with a
  // black outline.
  circle.kind = 2;
  circle.points = {{0, 0}};
  circle.diameter = 2.0f;
  circle.fillColour = 1;
  circle.fillAlpha = 255;
  circle.lineColour = 2;
  circle.lineAlpha = 255;
  circle.lineWidth = 0.3f;
  symbol.elements.push_back(circle);
  CVectorElement mast;
  mast.kind = 1;
  mast.points = {{-1, 1}, {1, 1}, {0, -3}};
  mast.fillColour = 3;
  mast.fillAlpha = 200;
  mast.lineColour = 2;
  mast.lineAlpha = 255;
  mast.lineWidth = 0.3f;
  symbol.elements.push_back(mast);

  CVectorlet& pattern = library.patterns.GetOrInsert("DIAMOND");
  CVectorElement dot;
  dot.kind = 2;
  dot.points = {{0.5f, 0.5f}};
  dot.diameter = 0.6f;
  dot.fillColour = 4;
  dot.fillAlpha = 255;
  // Zero line alpha leaves the dot with its fill alone.
  dot.lineAlpha = 0;
  pattern.elements.push_back(dot);
  pattern.width = pattern.height = 1.0f;
  pattern.distance = 2.0f;
  pattern.linear = false;

  CRaster& raster = library.rasters.GetOrInsert("LIGHT");
  raster.width = raster.height = 12;
  // The pivot is the middle of the 12 x 12 raster. CCairoReference::Draw subtracts the same 6 as a
  // literal, so the two must change together.
  raster.pivotColumn = raster.pivotRow = 6;
  // 144 is width times height. Colours cycle through 1, 2, 3 and every fifth pixel is transparent:
  // i = 4 gives colour 2 opaque, i = 5 gives colour 3 with alpha 0.
  for (int i = 0; i < 144; ++i)
    raster.pixels.push_back({static_cast<uint16_t>(1 + (i % 3)), static_cast<uint8_t>(i % 5 == 0 ? 0 : 255)});
}

// The stream, recorded once.
std::vector<CCanvasCall> RecordStream(const CPresentationLibrary& library) {
  std::mt19937 random(20261218);
  // Both ends of these ranges are included, so a position can be 1920 or 1080, just outside the
  // image, and shapes can run over its edges. Clipping is thus part of the work on both sides.
  std::uniform_int_distribution<int> x(0, kWidth), y(0, kHeight), step(-30, 30), size(20, 60);
  CRecordingCanvas recorder(&library, CGdiplusCanvas::kPixelsPerMillimetre);
  recorder.Clear(0);
  for (int i = 0; i < kPolylines; ++i) {
    std::vector<DevicePoint> line{{x(random), y(random)}};
    // Seven steps from the previous vertex give 8 vertices, with the line at most 210 pixels from
    // its start along either axis.
    for (int k = 0; k < 7; ++k) line.push_back({line.back().x + step(random), line.back().y + step(random)});
    recorder.DrawPolyline(line, 2 + i % 3, 1.0f + static_cast<float>(i % 2), 255);
  }
  // A square with an extra vertex halfway down its right and left sides, six in all. s / 2 is
  // integer division, so s = 21 puts them at 10.
  const auto box = [](int x0, int y0, int s) {
    return Ring{{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s / 2}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0 + s / 2}};
  };
  for (int i = 0; i < kHoleFills; ++i) {
    const int s = size(random), x0 = x(random), y0 = y(random);
    // The second box is the hole: with s = 40 at (100, 100) it runs from 110 to 130, leaving a 10
    // pixel frame. Odd i is opaque and even i has alpha 160, so both branches of the reference's
    // polygon fill are used.
    recorder.FillPolygons({box(x0, y0, s), box(x0 + s / 4, y0 + s / 4, s / 2)}, 1 + i % 4, i % 2 ? 255 : 160);
  }
  for (int i = 0; i < kPatternFills; ++i) {
    const int s = 3 * size(random), x0 = x(random), y0 = y(random);
    recorder.FillPattern({box(x0, y0, s), box(x0 + s / 4, y0 + s / 4, s / 2)}, 0, 255);
  }
  for (int i = 0; i < kSymbols; ++i) recorder.DrawSymbol({x(random), y(random)}, 0, 255);
  for (int i = 0; i < kRasters; ++i) recorder.DrawRaster({x(random), y(random)}, 0, 255);
  // The text repeats after 100 strings, "Wk 0" to "Wk 99", so each is drawn 100 times at different
  // places.
  for (int i = 0; i < kTexts; ++i)
    recorder.DrawText({x(random), y(random)}, "Wk " + std::to_string(i % 100), FontSans, FontRegular, 10.0f, 2,
                      JustifyTopLeft, 255);
  return recorder.TakeCalls();
}

void SetSource(cairo_t* cr, const CColor& c, uint8_t alpha) {
  // Cairo wants components from 0 to 1, not premultiplied. The alpha comes from the call; the
  // colour's own alpha is not read.
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha / 255.0);
}

// Adds one closed ring to the current path without drawing it, so several rings can be filled
// together and form holes. The ring must have at least one point. Offset 0 suits fills, 0.5 moves
// a stroke onto pixel centres.
void AddRing(cairo_t* cr, const Ring& ring, double offset) {
  cairo_move_to(cr, ring[0].x + offset, ring[0].y + offset);
  for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x + offset, ring[i].y + offset);
  cairo_close_path(cr);
}

// The reference: every primitive straight to Cairo and Pango.
class CCairoReference {
 public:
  // The library is held by reference and must outlive this object, while the caller keeps its own
  // hold on the surface. BM_ReplayStream constructs this inside the timed span, so the preparation
  // below counts towards Cairo's time.
  CCairoReference(const CPresentationLibrary& library, cairo_surface_t* surface) : m_library(library) {
    m_cr = cairo_create(surface);
    const CPalette& palette = library.palettes[0];
    // Calls name colours by index, so this must keep the palette's order. It also has to come
    // before the raster is filled, which looks its colours up here.
    for (const auto& entry : palette) m_colours.push_back(entry.second);
    // The pattern tile and the raster, made once, as the canvas caches them.
    CImage tile(8, 16);
    CGdiplusCanvas painter(&library, &tile);
    painter.PaintTile(library.patterns[0], {0, 0});
    // The second copy is shifted by half the 8 x 16 tile in both directions, so the repeated tile
    // shows staggered rows.
    painter.PaintTile(library.patterns[0], {4, 8});
    m_tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 16);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // without them it may work from stale contents.
    cairo_surface_flush(m_tile);
    // Rows are copied one at a time because Cairo chooses its own stride, which need not equal the
    // image's.
    for (int r = 0; r < 16; ++r)
      std::memcpy(cairo_image_surface_get_data(m_tile) + r * cairo_image_surface_get_stride(m_tile), tile.Row(r), 8 * 4);
    cairo_surface_mark_dirty(m_tile);
    const CRaster& raster = library.rasters[0];
    m_raster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width, raster.height);
    cairo_surface_flush(m_raster);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_raster));
    // The stride is in bytes, while data steps in 4-byte pixels.
    const int stride = cairo_image_surface_get_stride(m_raster) / 4;
    for (int r = 0; r < raster.height; ++r)
      for (int c = 0; c < raster.width; ++c) {
        const CRasterPixel& p = raster.At(c, r);
        const CColor& colour = m_colours[p.colour];
        // CAIRO_FORMAT_ARGB32 holds premultiplied colour, so the channels are scaled by alpha
        // before they are stored.
        data[r * stride + c] = CImage::Premultiply(Canvas::MakeARGB(p.alpha, colour.red, colour.green, colour.blue));
      }
    cairo_surface_mark_dirty(m_raster);
    m_pattern = cairo_pattern_create_for_surface(m_tile);
    // Without repeat, the tile would be painted once at the surface's origin and most pattern
    // fills would come out empty.
    cairo_pattern_set_extend(m_pattern, CAIRO_EXTEND_REPEAT);
    // The symbol broken into what it draws.
    CRecordingCanvas expand(&library, CGdiplusCanvas::kPixelsPerMillimetre);
    // Recorded around (0, 0), so drawing the symbol elsewhere is just adding an offset to these
    // calls. They must not contain a DrawSymbol call, since Draw would then replay m_symbol
    // without end.
    expand.PaintSymbol(library.symbols[0], {0, 0}, 0.0f, 255);
    m_symbol = expand.TakeCalls();
  }
  ~CCairoReference() {
    cairo_pattern_destroy(m_pattern);
    cairo_surface_destroy(m_tile);
    cairo_surface_destroy(m_raster);
    cairo_destroy(m_cr);
  }

  void Draw(const std::vector<CCanvasCall>& calls) {
    for (const CCanvasCall& call : calls) Draw(call, 0, 0);
  }

 private:
  // dx and dy place the parts of a symbol and are 0 for calls from the stream. The pattern, raster
  // and text cases don't apply them, so such calls can't be used as symbol parts.
  void Draw(const CCanvasCall& c, int dx, int dy) {
    cairo_t* cr = m_cr;
    switch (c.op) {
      case CanvasOp::Clear:
        SetSource(cr, m_colours[c.index], 255);
        cairo_paint(cr);
        break;
      case CanvasOp::DrawPolyline:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        // Whole coordinates lie on pixel corners: a 1 pixel wide vertical line at x = 10 would
        // half cover columns 9 and 10, while at 10.5 it covers column 10 exactly.
        cairo_move_to(cr, c.points[0].x + dx + 0.5, c.points[0].y + dy + 0.5);
        for (std::size_t i = 1; i < c.points.size(); ++i)
          cairo_line_to(cr, c.points[i].x + dx + 0.5, c.points[i].y + dy + 0.5);
        // The join stays set in the context, so later outlines are stroked with round joins too.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, c.value);
        SetSource(cr, m_colours[c.index], c.alpha);
        cairo_stroke(cr);
        break;
      case CanvasOp::FillPolygons:
        // Opaque fills get hard edges here and a smooth outline below; translucent ones are
        // smoothed in the fill itself.
        cairo_set_antialias(cr, c.alpha == 255 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
        // Even-odd makes the inner ring a hole whichever way it runs; the winding rule would fill
        // it, as both boxes run the same way.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (const Ring& ring : c.rings) {
          Ring moved = ring;
          for (DevicePoint& p : moved) p.x += dx, p.y += dy;
          AddRing(cr, moved, 0.0);
        }
        SetSource(cr, m_colours[c.index], c.alpha);
        cairo_fill(cr);
        // The outline follows the first ring, leaving hole edges hard. It overlaps the fill, which
        // doesn't show at full alpha; a translucent colour would blend twice there.
        if (c.alpha == 255) {
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
          Ring moved = c.rings[0];
          for (DevicePoint& p : moved) p.x += dx, p.y += dy;
          AddRing(cr, moved, 0.5);
          cairo_set_line_width(cr, 1.0);
          SetSource(cr, m_colours[c.index], 255);
          cairo_stroke(cr);
        }
        break;
      case CanvasOp::FillPattern:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (const Ring& ring : c.rings) AddRing(cr, ring, 0.0);
        // The call's index and alpha are not read: the library has a single pattern, and it is
        // recorded opaque.
        cairo_set_source(cr, m_pattern);
        cairo_fill(cr);
        break;
      case CanvasOp::DrawSymbol:
        for (const CCanvasCall& part : m_symbol) Draw(part, c.at.x, c.at.y);
        break;
      case CanvasOp::FillEllipse:
      case CanvasOp::DrawEllipse:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_save(cr);
        cairo_translate(cr, c.at.x + dx + (c.op == CanvasOp::DrawEllipse ? 0.5 : 0.0),
                        c.at.y + dy + (c.op == CanvasOp::DrawEllipse ? 0.5 : 0.0));
        // The unit circle is scaled to the ellipse: width 8 gives a factor of 4 and so a radius of
        // 4 pixels. Neither size may be 0, because Cairo puts the context into an error state on a
        // matrix that can't be inverted.
        cairo_scale(cr, c.width / 2.0, c.height / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The scale is undone before the stroke, or it would stretch the pen as well. The path
        // survives because cairo_restore does not reset it.
        cairo_restore(cr);
        SetSource(cr, m_colours[c.index], c.alpha);
        if (c.op == CanvasOp::FillEllipse) {
          cairo_fill(cr);
        } else {
          cairo_set_line_width(cr, c.value);
          cairo_stroke(cr);
        }
        break;
      case CanvasOp::DrawRaster:
        cairo_set_source_surface(cr, m_raster, c.at.x - 6, c.at.y - 6);
        cairo_paint(cr);
        break;
      case CanvasOp::DrawText: {
        Canvas::detail::sTextStyle style;
        style.face = "Arial";
        // 8 points at 96 pixels per inch, about 10.67 pixels.
        style.pixelSize = 8.0 * 96.0 / 72.0;
        style.antialias = true;
        PangoLayout* layout = Canvas::detail::MakeLayout(cr, c.text, style);
        SetSource(cr, m_colours[c.index], c.alpha);
        cairo_move_to(cr, c.at.x, c.at.y);
        // Pango puts the layout's top left corner at the current point, which matches the
        // JustifyTopLeft the texts are recorded with.
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        break;
      }
      default:
        break;
    }
  }

  const CPresentationLibrary& m_library;
  cairo_t* m_cr;
  std::vector<CColor> m_colours;
  cairo_surface_t* m_tile;
  cairo_surface_t* m_raster;
  cairo_pattern_t* m_pattern;
  std::vector<CCanvasCall> m_symbol;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ReplayStream(benchmark::State& state) {
  CPresentationLibrary library;
  BuildLibrary(library);
  const std::vector<CCanvasCall> stream = RecordStream(library);
  double canvasTotal = 0, cairoTotal = 0;
  for (auto _ : state) {
    // The image, like the Cairo surface below, is created outside the timed spans, so allocating
    // the targets counts for neither side.
    CImage image(kWidth, kHeight);
    const auto t0 = std::chrono::steady_clock::now();
    {
      // The canvas is destroyed before t1, so work it finishes in its destructor is timed.
      CGdiplusCanvas canvas(&library, &image);
      canvas.SetTextQuality(1);
      CRecordingCanvas::Replay(stream, canvas);
    }
    const auto t1 = std::chrono::steady_clock::now();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    const auto t2 = std::chrono::steady_clock::now();
    {
      CCairoReference reference(library, surface);
      reference.Draw(stream);
      cairo_surface_flush(surface);
    }
    const auto t3 = std::chrono::steady_clock::now();
    cairo_surface_destroy(surface);
    state.SetIterationTime(Seconds(t1 - t0));
    canvasTotal += Seconds(t1 - t0);
    cairoTotal += Seconds(t3 - t2);
  }
  state.counters["cairo_ms"] = cairoTotal * 1000.0 / static_cast<double>(state.iterations());
  // A ratio of the summed times over the iterations, not a mean of their ratios.
  state.counters["canvas/cairo"] = canvasTotal / cairoTotal;
  state.counters["calls"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_ReplayStream)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_CachedRepaint(benchmark::State& state) {
  CImage cached(kWidth, kHeight);
  // Pixels whose x + y divides by 7, such as (3, 4), get a half-transparent colour and the others
  // are fully transparent. The value is already premultiplied: no channel exceeds its alpha of
  // 0x80.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) cached.SetPixel(x, y, (x + y) % 7 == 0 ? 0x80402010u : 0u);
  CImage display(kWidth, kHeight);
  display.Clear(0xFFFFFFFFu);
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  // The same pixels on both sides (Cairo skips painting a surface it knows to be empty).
  cairo_surface_flush(source);
  cairo_surface_flush(target);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(cairo_image_surface_get_data(source) + y * cairo_image_surface_get_stride(source), cached.Row(y),
                kWidth * 4);
    std::memcpy(cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target), display.Row(y),
                kWidth * 4);
  }
  cairo_surface_mark_dirty(source);
  cairo_surface_mark_dirty(target);
  // The reported time covers 50 repaints, not one; the rates below multiply by this count, giving
  // n = 250 for 5 iterations.
  constexpr int kRepaints = 50;
  double canvasTotal = 0, cairoTotal = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepaints; ++i) {
      // A new graphics object for each repaint is matched by a new Cairo context on the other
      // side.
      Canvas::CGraphics graphics(display);
      graphics.DrawImage(cached, Canvas::RectF{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)});
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepaints; ++i) {
      cairo_t* cr = cairo_create(target);
      cairo_set_source_surface(cr, source, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      // The flush makes Cairo finish pending drawing inside the timed span.
      cairo_surface_flush(target);
    }
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    canvasTotal += Seconds(t1 - t0);
    cairoTotal += Seconds(t2 - t1);
  }
  cairo_surface_destroy(source);
  cairo_surface_destroy(target);
  const double n = static_cast<double>(state.iterations()) * kRepaints;
  state.counters["repaints/s"] = n / canvasTotal;
  state.counters["cairo_repaints/s"] = n / cairoTotal;
  state.counters["canvas/cairo"] = canvasTotal / cairoTotal;
}
BENCHMARK(BM_CachedRepaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
