#pragma once
// Geometry of points, rings and area sets: point-in-ring and point-in-area tests, signed ring
// area, segment intersection, clean-up of rings, nesting and orientation, splitting area sets
// into simple areas, and simplification. The boolean operations, the polyline clipping, the
// surrounding polygon and the chart code stand on these.
//
// All arithmetic is in doubles and every comparison of coordinates is exact unless a function
// takes a tolerance: a point lies on an edge only when the arithmetic says exactly so. Signed
// areas are positive for counter-clockwise rings in a frame whose y axis points up. A ring is a
// range of points closed implicitly (the last point connects to the first).

#include <cstdint>
#include <span>
#include <vector>

#include "Primitives.h"

namespace Vyk::Cad {

// Result of IntersectSegments: kind 0 none, 1 collinear overlap, 2 one point (`point`, else 0, 0).
struct SegmentIntersection {
  int32_t kind = 0;
  Point point;
  bool operator==(const SegmentIntersection&) const = default;
};

// Result of IntersectWithHorizontal: whether the segment meets the line, and where (0 if not).
struct HorizontalIntersection {
  bool found = false;
  double x = 0.0;
  bool operator==(const HorizontalIntersection&) const = default;
};

using RingView = std::span<const Point>;

Point PointDifference(const Point& a, const Point& b);
Point PointSum(const Point& a, const Point& b);
double SquaredDistance(const Point& a, const Point& b);

// Whether p lies on the segment a-b: exactly collinear and within its extent (inclusive).
bool PointOnSegment(const Point& p, const Point& a, const Point& b);

// Where the segment p-q meets the horizontal line at y; a horizontal segment at y meets it at p.x.
HorizontalIntersection IntersectWithHorizontal(const Point& p, const Point& q, double y);

// A shared end point is kind 2 at that point, even for collinear segments; collinear
// overlapping segments are kind 1 at (0, 0).
SegmentIntersection IntersectSegments(const Point& a1, const Point& a2, const Point& b1, const Point& b2);

// Crossing-number test. A point on the boundary gives !excludeBoundary; rings of fewer than
// 3 points contain nothing.
bool PointInRing(const Point& pt, RingView ring, bool excludeBoundary);

// Signed area (shoelace); 0 for fewer than 3 points.
double RingArea(RingView ring);

// Whether an odd number of the set's rings contain the point; holes are tested with the flag
// inverted, so with excludeBoundary false every boundary point (outer or hole) is inside, with
// true every boundary point is outside.
bool PointInAreaSet(const Point& pt, const CAreaSet& set, bool excludeBoundary);

// Sum of the signed areas of all rings.
double AreaSetArea(const CAreaSet& set);

// Erases every ring whose absolute area is not above the limit; the others keep their order.
void RemoveSmallRings(CAreaSet& set, double limit);

// Orders the rings by decreasing absolute area and gives each its hole flag by how many larger
// rings contain it (odd: hole); outer rings run counter-clockwise, holes clockwise.
void NormaliseRingNesting(CAreaSet& set);

// Removes, cyclically and in place, repeated points, points straight on between their
// neighbours and spikes (both judged by the unit directions with the tolerance). Rings of fewer
// than 3 points stay. Returns the number of points kept (the new end of the range).
std::size_t RemoveRedundantVertices(std::span<Point> ring, double tolerance);
// The same on a vector, which is shortened to the points kept.
void RemoveRedundantVertices(std::vector<Point>& ring, double tolerance);

// Replaces each area set by area sets of one outer ring followed by the holes inside it. A hole
// inside no outer ring of its own set is dropped. Attributes are not carried over.
void SplitIntoSimpleAreas(std::vector<CAreaSet>& sets);

// Radial pass with the tolerance, then Douglas-Peucker; appends to `out`. First and last point
// are always kept.
void SimplifyPolyline(RingView points, double tolerance, std::vector<Point>& out);

// Simplifies a ring like SimplifyPolyline, then puts back points so that no dropped point lies
// on the chosen side of the result's edges by more than the others: side true keeps the points
// left of (or on) each edge, false those on the right. Appends to `out`.
void SimplifyRingEnclosing(RingView ring, std::vector<Point>& out, bool side, double tolerance);

// Distance of v from the line through a and b (from a when a equals b).
double DistanceToLine(const Point& v, const Point& a, const Point& b);
// Distance of v from the segment a-b.
double DistanceToSegment(const Point& v, const Point& a, const Point& b);
// Whether v projects onto the segment a-b (between its ends, inclusive).
bool ProjectsOntoSegment(const Point& v, const Point& a, const Point& b);

// Moves every ring point of the set to the nearest centre of the clusters of points that lie
// within the tolerance of each other.
void ClusterVertices(CAreaSet& set, double tolerance);

// Clusters the vertices, then inserts each vertex into every other ring's edge that it lies
// within the tolerance of, so that rings that should share a boundary share its vertices.
void SnapAreaSet(CAreaSet& set, double tolerance);

}  // namespace Vyk::Cad
