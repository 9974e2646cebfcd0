#pragma once
// Cutting an open polyline by an area set: the pieces of the line that lie inside the area, in
// their order along the line. The chart code restricts line features to a view or coverage with
// it, and drawings are clipped to the visible area with it.

#include <span>
#include <vector>

#include "Primitives.h"

namespace Vyk::Cad {

// A point where a segment meets a ring edge. `edge` (the edge's start point) only orders records
// at the same point.
struct RingCrossing {
  const Point* edge = nullptr;
  Point point;
};

// Appends the points where the segment a-b meets the edges of the ring (closing edge included),
// in the order of the edges: a single meeting point, or for a collinear overlap the ends of the
// overlap (a and b when they lie on the edge, the edge's ends when they lie on a-b and are
// neither a nor b).
void SegmentRingCrossings(const Point& a, const Point& b, std::span<const Point> ring, std::vector<RingCrossing>& records);

// Appends to `pieces` the pieces of the polyline inside the area set (boundary included), in
// order along the line. A piece starts at the line's start or where the line enters the area
// and ends where it leaves or at the line's end; it holds the line's vertices in between. Each
// stretch of the line between two consecutive meeting points with the rings (or vertices) is
// judged by its middle, so touching a ring at a vertex or starting on a ring never swaps inside
// and outside. Nothing for fewer than 2 points or an area set without rings.
void ClipPolylineByAreaSet(std::span<const Point> polyline, const CAreaSet& areaSet, std::vector<std::vector<Point>>& pieces);

}  // namespace Vyk::Cad
