/*
 * Lets a test build chart topology by hand and read back what the renderer sent to the canvas. A
 * test adds nodes, edges and features, adjusts the clip or transform if needed, calls Build, then
 * renders and compares the recorded calls. Geometry, clip and transform must be ready before
 * Build, because the drawing context is computed from them there.
 */
#pragma once
// For tests: a hand-made cell drawn through an identity transform (device = chart coordinates)
// onto a recording canvas at 10 pixels per millimetre.

#include <gtest/gtest.h>

#include "DrawingContext.h"
#include "RecordingCanvas.h"
#include "Renderer.h"
#include "TopologyBuilder.h"

namespace Vyk::Test {

// The ring is left open: its last side, number 3, runs from (x0, y1) back to the first corner
// without repeating that point.
inline Cad::Ring Rectangle(double x0, double y0, double x1, double y1, bool hole = false) {
  Cad::Ring ring;
  ring.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  ring.hole = hole;
  return ring;
}

struct RenderFixture : testing::Test {
  TopologyBuilder topology;
  C2DTransform transform;
  CRecordingCanvas canvas{nullptr, 10.0f};
  CCellDrawingContext context;
  Cad::CAreaSet clip;
  CRenderer renderer{&canvas};

  // Wide enough to leave ordinary test geometry whole, while a point at 5000 falls outside. Tests
  // replace the rings to cut closer.
  RenderFixture() { clip.rings.push_back(Rectangle(-1000, -1000, 1000, 1000)); }

  void Build() {
    BuildDrawingContext(context, topology.cell, transform, clip);
    renderer.SetDrawingContext(&context);
    // Tests count calls from zero, so anything logged during setup must go.
    canvas.ClearLog();
  }

  std::vector<CCanvasCall> CallsOf(CanvasOp op) const {
    std::vector<CCanvasCall> calls;
    for (const auto& call : canvas.Calls())
      if (call.op == op) calls.push_back(call);
    return calls;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& call : CallsOf(CanvasOp::DrawText)) texts.push_back(call.text);
    return texts;
  }

  // A negative id refers to the edge run backwards. The references must follow one another so that
  // the edges join up.
  S57::CLine& LineOf(uint32_t id, const std::vector<int>& ids, uint32_t objectClass = 30) {
    auto& line = topology.Line(id, {});
    line.objectClass = objectClass;
    for (int edge : ids) line.edges.push_back(topology.Reference({edge}));
    return line;
  }

  S57::CArea& AreaOf(uint32_t id, const std::vector<std::vector<int>>& rings) {
    auto& area = topology.Area(id, {});
    for (const auto& ring : rings) {
      area.rings.emplace_back();
      for (int edge : ring) area.rings.back().push_back(topology.Reference({edge}));
    }
    return area;
  }

  // A chain of edges through the points, new nodes and edges numbered from `firstId`.
  std::vector<int> Path(uint32_t firstId, std::vector<Cad::Point> points, bool closed) {
    std::vector<int> ids;
    std::vector<uint32_t> nodes;
    for (std::size_t i = 0; i < points.size(); ++i) {
      topology.Node(firstId + static_cast<uint32_t>(i), points[i].x, points[i].y);
      nodes.push_back(firstId + static_cast<uint32_t>(i));
    }
    // A closed path has as many edges as points, an open one has one fewer and needs at least one
    // point. With four points and firstId 1, the closed path's edge 4 runs from node 4 back to
    // node 1 through the modulo below.
    const std::size_t count = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
      const uint32_t id = firstId + static_cast<uint32_t>(i);
      topology.Edge(id, nodes[i], nodes[(i + 1) % nodes.size()]);
      ids.push_back(static_cast<int>(id));
    }
    return ids;
  }
};

// A single segment styles the whole line; several segments would be handed out edge by edge.
inline CLineInstruction SolidLine(int colour, int16_t width = 1) {
  CLineInstruction line;
  line.segments.emplace_back(LineSolid, colour, width, 255);
  return line;
}

inline CSymbolInstruction VectorSymbol(int index) {
  CSymbolInstruction symbol;
  symbol.isVector = true;
  symbol.index = index;
  return symbol;
}

}  // namespace Vyk::Test
