// A whole chart frame at 1920 x 1080: the cell's drawing context, the edge ownership marks, the
// ten display-priority passes and the label pass, drawn by the renderers on the GDI+ kernel
// canvas. Each feature has one presentation of the kind its geometry takes (a fill and boundary
// line for an area, a line and a label for a line, a symbol and a label for a point, a figure
// per sounding), until the look-up rules feed the view.
// - BM_Frame/S58: the S-58 cell AA400002.
// - BM_Frame/Synthetic: 10^5 depth areas on a grid sharing their edges, 10^5 soundings and 10^4
//   labelled lines.
// Timed beside each frame, in the same run: the same primitives, recorded once (symbols broken
// into what they draw), drawn straight by Cairo and Pango. "frame/cairo" is the frame's time over
// that; "context_ms" is the part of the frame spent building the drawing context; "frame/replay"
// is the frame over the recorded primitives replayed through the same canvas (what the
// renderers add to the canvas's own cost).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CairoSupport.h"
#include "Catalog.h"
#include "FeatureRepair.h"
#include "GdiplusCanvas.h"
#include "Image.h"
#include "LabelRenderer.h"
#include "RecordingCanvas.h"
#include "Renderer.h"
#include "S57Reader.h"
#include "SimplePresentations.h"

using namespace Vyk;
using Vyk::Canvas::CImage;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BuildLibrary(CPresentationLibrary& library) {
  CPalette& day = library.palettes.GetOrInsert("DAY");
  for (int i = 0; i < 20; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "C%02d", i);
    day.GetOrInsert(name) = CColor{static_cast<uint8_t>(40 + 10 * i), static_cast<uint8_t>(200 - 5 * i), 180, 255};
  }
  day.GetOrInsert("DEPDW") = CColor{255, 255, 255, 255};
  library.symbols.GetOrInsert("A_NONE");
  CVectorlet& symbol = library.symbols.GetOrInsert("B_BUOY");
  CVectorElement circle;
  circle.kind = 2;
  circle.points = {{0, 0}};
  circle.diameter = 2.0f;
  circle.fillColour = 1;
  circle.fillAlpha = 255;
  circle.lineColour = 2;
  circle.lineAlpha = 255;
  circle.lineWidth = 0.3f;
  symbol.elements.push_back(circle);
}

struct Scene {
  std::unique_ptr<S57::CCell> cell;
  C2DTransform transform;
  Cad::CAreaSet clip;
  std::vector<CPresentation> presentations;  // sorted by display priority
};

void Finish(Scene& scene) {
  scene.cell->CrossReferenceEdges();
  FixCellGeometry(*scene.cell);
  scene.transform = Test::FitTransform(*scene.cell, kWidth, kHeight);
  Cad::Ring view;
  view.points = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
  scene.clip.rings = {view};
  scene.presentations = Test::SimplePresentations(*scene.cell);
  std::stable_sort(scene.presentations.begin(), scene.presentations.end(),
                   [](const CPresentation& a, const CPresentation& b) { return a.displayPriority < b.displayPriority; });
}

Scene S58Scene() {
  Scene scene;
  scene.cell = std::make_unique<S57::CCell>();
  S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
  CS57Reader reader(*scene.cell);
  reader.Read(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57/S-58/AA400002/AA400002.000");
  Finish(scene);
  return scene;
}

// A grid of n x m depth areas sharing their edges, a sounding feature and labelled lines.
Scene SyntheticScene() {
  Scene scene;
  scene.cell = std::make_unique<S57::CCell>();
  S57::CCell& cell = *scene.cell;
  constexpr int n = 420, m = 239;  // 100,380 squares
  const double dx = 1.0 / n, dy = 0.56 / m;
  auto nodeId = [&](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i + 1); };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i) {
      auto& node = cell.connectedNodes[nodeId(i, j)];
      node.x = i * dx;
      node.y = j * dy;
      node.kind = S57::NodeConnected;
      node.recordId = nodeId(i, j);
    }
  uint32_t edgeId = 0;
  std::map<std::pair<uint32_t, uint32_t>, S57::EdgeRecord*> edges;
  auto edge = [&](uint32_t a, uint32_t b) {
    auto& e = cell.edges[++edgeId];
    e.recordId = edgeId;
    e.startNode = &cell.connectedNodes.at(a);
    e.endNode = &cell.connectedNodes.at(b);
    edges[{a, b}] = &e;
  };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i < n; ++i) edge(nodeId(i, j), nodeId(i + 1, j));
  for (int j = 0; j < m; ++j)
    for (int i = 0; i <= n; ++i) edge(nodeId(i, j), nodeId(i, j + 1));
  uint32_t featureId = 0;
  auto reference = [&](uint32_t a, uint32_t b) {
    S57::CFeatureEdge r;
    if (auto it = edges.find({a, b}); it != edges.end()) {
      r.edge = it->second;
    } else {
      r.edge = edges.at({b, a});
      r.orientation = S57::OrientationReverse;
    }
    return r;
  };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      auto area = std::make_unique<S57::CArea>();
      area->recordId = ++featureId;
      area->objectClass = 42;
      // Clockwise in chart coordinates: up the west side, east along the top, down, back west.
      area->rings.push_back({reference(nodeId(i, j), nodeId(i, j + 1)), reference(nodeId(i, j + 1), nodeId(i + 1, j + 1)),
                             reference(nodeId(i + 1, j + 1), nodeId(i + 1, j)), reference(nodeId(i + 1, j), nodeId(i, j))});
      cell.children.push_back(std::move(area));
    }
  // 10^4 labelled lines: runs of four grid edges along rows.
  for (int k = 0; k < 10000; ++k) {
    const int j = 1 + (k * 7) % (m - 1), i = (k * 13) % (n - 4);
    auto line = std::make_unique<S57::CLine>();
    line->recordId = ++featureId;
    line->objectClass = 43;
    for (int s = 0; s < 4; ++s) line->edges.push_back(reference(nodeId(i + s, j), nodeId(i + s + 1, j)));
    cell.children.push_back(std::move(line));
  }
  // 10^5 soundings in 100 sounding features.
  for (int f = 0; f < 100; ++f) {
    auto& node = cell.isolatedNodes[static_cast<uint32_t>(f + 1)];
    node.recordId = static_cast<uint32_t>(f + 1);
    for (int s = 0; s < 1000; ++s) {
      const int k = f * 1000 + s;
      node.soundings.push_back({(k % 997) / 997.0, ((k * 31) % 991) / 991.0 * 0.56, static_cast<float>(k % 400) / 10.0f});
    }
    node.x = node.soundings.front().x;
    node.y = node.soundings.front().y;
    auto point = std::make_unique<S57::CPoint>();
    point->recordId = ++featureId;
    point->objectClass = 129;
    point->node = &node;
    cell.children.push_back(std::move(point));
  }
  Finish(scene);
  return scene;
}

// One frame: context, marks, ten passes, labels. Returns the seconds spent on the context.
double DrawFrame(const Scene& scene, CCanvasBase& canvas) {
  const auto t0 = std::chrono::steady_clock::now();
  CCellDrawingContext context;
  BuildDrawingContext(context, *scene.cell, scene.transform, scene.clip);
  const auto t1 = std::chrono::steady_clock::now();
  CEdgeOwnershipMarker marker(context);
  for (const auto& presentation : scene.presentations) marker.Mark(presentation);
  std::size_t next = 0;
  for (int pass = 0; pass < 10; ++pass) {
    CRenderer renderer(&canvas);
    renderer.SetDrawingContext(&context);
    renderer.SetClipArea(scene.clip);
    renderer.SetMerge(true);
    while (next < scene.presentations.size() && scene.presentations[next].displayPriority <= pass)
      renderer.Render(scene.presentations[next++]);
    renderer.Flush();
    if (pass == 8) {
      CLabelRenderer labels(renderer, 0.0f);
      for (const auto& presentation : scene.presentations) labels.Render(presentation);
    }
  }
  return std::chrono::duration<double>(t1 - t0).count();
}

void SetSource(cairo_t* cr, const CColor& c, uint8_t alpha) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha / 255.0);
}

// The recorded primitives straight to Cairo and Pango.
void DrawWithCairo(const std::vector<CCanvasCall>& calls, const CPalette& palette, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  std::vector<CColor> colours;
  for (const auto& entry : palette) colours.push_back(entry.second);
  const auto colour = [&](int index) -> const CColor& { return colours[static_cast<std::size_t>(index) % colours.size()]; };
  for (const CCanvasCall& c : calls) {
    switch (c.op) {
      case CanvasOp::Clear:
        SetSource(cr, colour(c.index), 255);
        cairo_paint(cr);
        break;
      case CanvasOp::DrawPolyline:
      case CanvasOp::DrawDashedPolyline:
        if (c.points.empty()) break;
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_move_to(cr, c.points[0].x + 0.5, c.points[0].y + 0.5);
        for (std::size_t i = 1; i < c.points.size(); ++i) cairo_line_to(cr, c.points[i].x + 0.5, c.points[i].y + 0.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, std::max(1.0f, c.value));
        SetSource(cr, colour(c.index), c.alpha);
        cairo_stroke(cr);
        break;
      case CanvasOp::FillPolygons:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (const Ring& ring : c.rings) {
          if (ring.empty()) continue;
          cairo_move_to(cr, ring[0].x, ring[0].y);
          for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
          cairo_close_path(cr);
        }
        SetSource(cr, colour(c.index), c.alpha);
        cairo_fill(cr);
        break;
      case CanvasOp::FillEllipse:
      case CanvasOp::DrawEllipse:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_save(cr);
        cairo_translate(cr, c.at.x, c.at.y);
        cairo_scale(cr, std::max(1, c.width) / 2.0, std::max(1, c.height) / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetSource(cr, colour(c.index), c.alpha);
        if (c.op == CanvasOp::FillEllipse) {
          cairo_fill(cr);
        } else {
          cairo_set_line_width(cr, c.value);
          cairo_stroke(cr);
        }
        break;
      case CanvasOp::DrawText:
      case CanvasOp::DrawRotatedText: {
        Canvas::detail::sTextStyle style;
        style.face = c.family == FontMono ? "Courier New" : "Arial";
        style.pixelSize = c.size * 96.0 / 72.0;
        style.weight = c.style & 1 ? 700 : 400;
        style.antialias = true;
        PangoLayout* layout = Canvas::detail::MakeLayout(cr, c.text, style);
        SetSource(cr, colour(c.index), c.alpha);
        cairo_save(cr);
        cairo_translate(cr, c.at.x, c.at.y);
        if (c.op == CanvasOp::DrawRotatedText) cairo_rotate(cr, c.value * M_PI / 180.0);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
        break;
      }
      default:
        break;
    }
  }
  cairo_destroy(cr);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void RunFrame(benchmark::State& state, const Scene& scene) {
  CPresentationLibrary library;
  BuildLibrary(library);
  // The frame's primitives, recorded once, symbols broken into what they draw; texts measured
  // by the real canvas so that labels land where they do on it.
  CImage measureImage(8, 8);
  CGdiplusCanvas measure(&library, &measureImage);
  CRecordingCanvas recorder(&library, CGdiplusCanvas::kPixelsPerMillimetre);
  recorder.SetExpandSymbols(true);
  recorder.SetMeasuringCanvas(&measure);
  recorder.Clear(0);
  DrawFrame(scene, recorder);
  const std::vector<CCanvasCall> calls = recorder.TakeCalls();

  double frameTotal = 0, contextTotal = 0, cairoTotal = 0, replayTotal = 0;
  for (auto _ : state) {
    CImage image(kWidth, kHeight);
    const auto t0 = std::chrono::steady_clock::now();
    {
      CGdiplusCanvas canvas(&library, &image);
      canvas.SetTextQuality(1);
      canvas.Clear(0);
      contextTotal += DrawFrame(scene, canvas);
    }
    const auto t1 = std::chrono::steady_clock::now();
    {
      // The recorded primitives through the same canvas: what the canvas alone costs.
      CImage replayImage(kWidth, kHeight);
      CGdiplusCanvas canvas(&library, &replayImage);
      canvas.SetTextQuality(1);
      const auto r0 = std::chrono::steady_clock::now();
      CRecordingCanvas::Replay(calls, canvas);
      replayTotal += Seconds(std::chrono::steady_clock::now() - r0);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    const auto t2 = std::chrono::steady_clock::now();
    DrawWithCairo(calls, library.palettes[0], surface);
    cairo_surface_flush(surface);
    const auto t3 = std::chrono::steady_clock::now();
    cairo_surface_destroy(surface);
    state.SetIterationTime(Seconds(t1 - t0));
    frameTotal += Seconds(t1 - t0);
    cairoTotal += Seconds(t3 - t2);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["context_ms"] = contextTotal * 1000.0 / iterations;
  state.counters["cairo_ms"] = cairoTotal * 1000.0 / iterations;
  state.counters["frame/cairo"] = frameTotal / cairoTotal;
  state.counters["frame/replay"] = frameTotal / replayTotal;
  state.counters["calls"] = static_cast<double>(calls.size());
  state.counters["presentations"] = static_cast<double>(scene.presentations.size());
}

void BM_FrameS58(benchmark::State& state) {
  static const Scene scene = S58Scene();
  RunFrame(state, scene);
}
BENCHMARK(BM_FrameS58)->Name("BM_Frame/S58")->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_FrameSynthetic(benchmark::State& state) {
  static const Scene scene = SyntheticScene();
  RunFrame(state, scene);
}
BENCHMARK(BM_FrameSynthetic)->Name("BM_Frame/Synthetic")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
