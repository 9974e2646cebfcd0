// Chart overlay drawing: 10^6 elements (segments and polygons of 2-20 vertices, labelled
// symbols, texts, circles, arcs) placed with SetNewScale and drawn with ChartDataPlot on a
// 1920 x 1080 image, against plain Cairo drawing the same primitives and Pango texts at the same
// device coordinates and pens, measured in the same run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

#include "Chart.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The environment variable gives smaller or larger runs. Text that isn't a number reads as 0
// through atoi, and MakeChart then returns a chart with no elements.
int ElementCount() {
  const char* text = std::getenv("MELVO_BENCH_CHART_ELEMENTS");
  return text ? std::atoi(text) : 1000000;
}

// At 1:100000 one ground metre is one logical unit, one pixel in MM_TEXT.
ChartPlots* MakeChart(int count) {
  auto* plots = new ChartPlots;
  // The fixed seed repeats the same chart from run to run, so that timings can be compared.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), d(-30, 30);
  std::uniform_int_distribution<int> vertices(2, 20), colour(0, 0xFFFFFF);
  std::vector<double> xs, ys;
  for (int i = 0; i < count; ++i) {
    // The six kinds take turns: of 1000000 elements, kinds 0 to 3 get 166667 each and kinds 4 and
    // 5 get 166666.
    const int kind = i % 6;
    const double cx = x(random), cy = y(random);
    const COLORREF c = static_cast<COLORREF>(colour(random));
    if (kind <= 1) {
      const int n = vertices(random);
      xs.resize(n), ys.resize(n);
      // Vertices scatter up to 30 units around the centre, so shapes near an edge reach outside
      // the image and clipping is part of the work.
      for (int v = 0; v < n; ++v) xs[v] = cx + d(random), ys[v] = cy + d(random);
      if (kind == 0) plots->AddSegment(new Segments(n, xs.data(), ys.data(), c, 0, 0));
      else plots->AddPolygon(new Polygons(n, xs.data(), ys.data(), c, c, 0));
    } else if (kind == 2) {
      // i is even for this kind, so the first argument is odd: i = 2 gives 3, i = 8 gives 9, i =
      // 14 gives 1.
      plots->AddPoint(new Points(1 + i % 14, cx, cy, c, "P" + std::to_string(i % 100), c, 0, 0.05));
    } else if (kind == 3) {
      plots->AddText(new Texts("Text " + std::to_string(i % 1000), cx, cy, c, 0));
    } else if (kind == 4) {
      // fabs keeps the radius between 5 and 35, never zero or negative.
      plots->AddCircle(new Circles(cx, cy, 5 + std::fabs(d(random)), c));
    } else {
      plots->AddArc(new Arcs(cx, cy, 5 + std::fabs(d(random)), 0, 135, c));
    }
  }
  return plots;
}

void SetColour(cairo_t* cr, COLORREF c) {
  // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 / 255 and blue 1.
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// The same primitives straight through Cairo and Pango at the elements' device coordinates.
void PlainCairo(const ChartPlots& plots, cairo_t* cr, PangoLayout* layout) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  // Polygons come first because their fills would cover any outlines and texts drawn before them.
  for (const auto& p : plots.PolygonList()) {
    const auto& pts = p->DevicePoints();
    // The half-pixel shift puts the one-unit pen on pixel centres: a level line at y = 20 covers
    // exactly 20 to 21. Taking pts[0] needs a non-empty list; MakeChart gives at least two
    // vertices.
    cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    cairo_close_path(cr);
    SetColour(cr, p->StoredFillColour());
    // The path must survive the fill, or the stroke below would have nothing to draw.
    cairo_fill_preserve(cr);
    SetColour(cr, p->StoredColour());
    cairo_stroke(cr);
  }
  for (const auto& s : plots.SegmentList()) {
    const auto& pts = s->DevicePoints();
    cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    SetColour(cr, s->StoredColour());
    cairo_stroke(cr);
  }
  for (const auto& c : plots.CircleList()) {
    const auto& r = c->DeviceRect();
    cairo_new_sub_path(cr);
    cairo_arc(cr, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.right - r.left) / 2.0, 0, 2 * M_PI);
    SetColour(cr, c->StoredColour());
    cairo_stroke(cr);
  }
  for (const auto& a : plots.ArcList()) {
    const auto& r = a->DeviceRect();
    cairo_new_sub_path(cr);
    // Cairo's angles grow clockwise on the image as y points down, so the 135 degrees of
    // MakeChart's arcs become -0.75 pi, drawn in the negative direction.
    cairo_arc_negative(cr, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.right - r.left) / 2.0, 0, -0.75 * M_PI);
    SetColour(cr, a->StoredColour());
    cairo_stroke(cr);
  }
  for (const auto& p : plots.PointList()) {
    const auto line = ChartSymbolPolyline(p->SymbolNumber(), p->DeviceX(), p->DeviceY(), p->SymbolSize());
    cairo_move_to(cr, line[0].x + 0.5, line[0].y + 0.5);
    for (std::size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x + 0.5, line[i].y + 0.5);
    SetColour(cr, p->StoredColour());
    cairo_stroke(cr);
    // The label takes the colour still set from the symbol's stroke.
    pango_layout_set_text(layout, p->Label().data(), static_cast<int>(p->Label().size()));
    cairo_move_to(cr, p->DeviceX(), p->DeviceY());
    pango_cairo_show_layout(cr, layout);
  }
  for (const auto& t : plots.TextList()) {
    SetColour(cr, t->StoredColour());
    pango_layout_set_text(layout, t->Text().data(), static_cast<int>(t->Text().size()));
    cairo_move_to(cr, t->DeviceX(), t->DeviceY());
    pango_cairo_show_layout(cr, layout);
  }
}

void BM_ChartDataPlot(benchmark::State& state) {
  const int count = ElementCount();
  for (auto _ : state) {
    // The chart, its elements and the image are made anew before t0, so their cost stays out of
    // our time.
    CChart chart;
    chart.SetData(MakeChart(count));
    Vyk::Canvas::CImage image(1920, 1080);
    Vyk::Canvas::CDrawContext dc(&image);
    const auto t0 = Clock::now();
    chart.InitChart(0, 0, 0, 100000, Gridpt(0, 0, 0), {1920, 1080}, ProjectionX(), 1);
    chart.ChartDataPlot(&dc);
    const auto t1 = Clock::now();

    // The surface is made before t2, as our image is before t0; the Cairo context, layout and font
    // do count towards the reference.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
    const auto t2 = Clock::now();
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units, so the text is 16 pixels high whatever the font
    // resolution.
    pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // This reads device coordinates held by the chart's elements, so it has to follow InitChart
    // and ChartDataPlot. The reference therefore doesn't pay for placing the elements.
    PlainCairo(*chart.Data(), cr, layout);
    // Flushing finishes pending drawing inside the timed span.
    cairo_surface_flush(surface);
    const auto t3 = Clock::now();
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const double ours = Seconds(t0, t1), reference = Seconds(t2, t3);
    state.SetIterationTime(ours);
    state.counters["reference s"] = reference;
    // Above 1 means ChartDataPlot's side is slower: 0.6 s against 0.4 s gives 1.5.
    state.counters["ratio"] = ours / reference;
    state.counters["elements/s"] = count / ours;
    state.counters["reference elements/s"] = count / reference;
  }
}

}  // namespace

// Manual time makes the benchmark report the value from SetIterationTime; otherwise making the
// chart and the reference drawing would count too.
BENCHMARK(BM_ChartDataPlot)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
