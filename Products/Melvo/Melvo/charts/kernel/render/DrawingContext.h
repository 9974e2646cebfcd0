#pragma once
// The drawing context of one cell: its geometry in device coordinates, cut to the part of the
// view where the cell is drawn. The view fills one per selected cell with BuildDrawingContext
// before the passes; the renderers read it, and the edge ownership marker writes the priority at
// which each edge is drawn.

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "Cell.h"
#include "KernelTransforms.h"
#include "Primitives.h"

namespace Vyk {

// Where a piece end lies: on the cut along the clip area (ring and segment of that ring) or not.
struct PieceEnd {
  bool onCut = false;
  int32_t ring = -1;
  int32_t segment = -1;
  bool operator==(const PieceEnd&) const = default;
};

// One run of an edge inside the clip area, in device coordinates (doubles, in edge direction).
struct EdgePiece {
  std::vector<Cad::Point> points;
  PieceEnd start;
  PieceEnd end;
};

struct EdgeEntry {
  std::vector<EdgePiece> pieces;
  uint16_t drawnAt = 0;  // the highest display priority of a presentation that draws a line over it
};

struct CCellDrawingContext {
  void Clear();

  // The device position of every node that a point feature refers to, inside the clip area.
  std::unordered_map<const S57::NodeRecord*, Cad::Point> isolatedNodes;
  // Every edge with a part inside the clip area; an edge wholly outside has no entry.
  std::unordered_map<const S57::EdgeRecord*, EdgeEntry> edges;
  // The part of the view where the cell is drawn; rings marked outer or hole.
  Cad::CAreaSet clipArea;
  // Per ring of the clip area (empty for holes): the identifiers of the edges that cross a
  // rightward ray from the ring's first vertex an odd number of times.
  std::vector<std::set<uint32_t>> crossedEdges;
  const C2DTransform* transform = nullptr;  // the view's; not owned
  double rotation = 0.0;                    // radians
};

// Empties and refills the context from the cell, the chart-to-device transform (kept by
// pointer: it must outlive the context) and the clip area in device coordinates.
void BuildDrawingContext(CCellDrawingContext& context, const S57::CCell& cell, const C2DTransform& transform,
                         const Cad::CAreaSet& clipArea);

// The parts of a device polyline inside the area set, each with where its ends meet the
// boundary. The first part may start at the polyline's first point and the last end at its
// last point (those ends are not on the cut).
std::vector<EdgePiece> CutToArea(const std::vector<Cad::Point>& polyline, const Cad::CAreaSet& area);

}  // namespace Vyk
