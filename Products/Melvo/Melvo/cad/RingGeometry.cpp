/*
 * Computes with rings, polylines and area sets in double coordinates: meeting points, containment,
 * signed area, nesting, simplification and snapping. A ring's last point connects to its first, so
 * loops over its edges wrap the neighbour index. The sign of RingArea gives a ring's orientation;
 * NormaliseRingNesting makes it agree with the hole flags, which AreaSetArea needs in order to
 * subtract holes. Point comparisons are exact, so SnapAreaSet first runs ClusterVertices to give
 * near vertices common coordinates.
 */
#include "RingGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Vyk::Cad {

namespace {

double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
double Cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }

// The two points must differ, since a zero length would divide by zero; RemoveRedundantVertices
// skips repeated points before calling this.
Point UnitVector(const Point& from, const Point& to) {
  const Point d = PointDifference(to, from);
  const double length = std::sqrt(Dot(d, d));
  return {d.x / length, d.y / length};
}

// The default box has its maximum below its minimum, so the box of a ring without points holds
// nothing.
struct Box {
  double minX = 0.0, minY = 0.0, maxX = -1.0, maxY = -1.0;  // empty unless min <= max
  bool Holds(const Point& p) const { return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY; }
};

std::vector<Box> BoundingBoxes(const std::vector<Ring>& rings) {
  std::vector<Box> boxes(rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const auto& points = rings[i].points;
    if (points.empty()) continue;
    Box& box = boxes[i];
    box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
      box.minX = std::min(box.minX, p.x);
      box.maxX = std::max(box.maxX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxY = std::max(box.maxY, p.y);
    }
  }
  return boxes;
}

// Positions of the points that SimplifyPolyline keeps, in order.
std::vector<std::size_t> SimplifiedPositions(RingView points, double tolerance) {
  std::vector<std::size_t> result;
  if (points.empty()) return result;
  const std::size_t last = points.size() - 1;
  if (last == 0) return {0};
  const double tolerance2 = tolerance * tolerance;

  // Radial pass.
  std::vector<std::size_t> kept{0};
  // Distances are measured from the last kept point, not from the preceding one, so a run of short
  // steps still leaves a point once it has moved a full tolerance away.
  for (std::size_t i = 1; i < points.size(); ++i)
    if (SquaredDistance(points[i], points[kept.back()]) >= tolerance2) kept.push_back(i);
  // The end is compared by coordinates, so on a line that returns to an already kept point the
  // last kept position may differ from last. The result takes last in its place either way.
  if (points[kept.back()] != points[last]) kept.push_back(last);

  // Douglas-Peucker over the kept points. The recursion appends each stretch's farthest point
  // between the results of its two halves, so the survivors come out in order: mark them with
  // an explicit stack (no recursion depth on long lines) and collect them in order.
  std::vector<char> keep(kept.size(), 0);
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  if (kept.size() >= 3) stack.emplace_back(0, kept.size() - 1);
  while (!stack.empty()) {
    const auto [first, lastKept] = stack.back();
    stack.pop_back();
    if (lastKept - first < 2) continue;
    const Point& a = points[kept[first]];
    const Point d = PointDifference(points[kept[lastKept]], a);
    const double d2 = Dot(d, d);
    double best = -1.0;
    std::size_t bestAt = first;
    for (std::size_t k = first + 1; k < lastKept; ++k) {
      const Point& p = points[kept[k]];
      const double s = Dot(PointDifference(p, a), d);
      double distance2;
      // The distance is to the stretch as a segment, not to its infinite line. When both ends
      // coincide, as on a closed line, d is zero and so is s, so the first branch answers and
      // nothing is divided by d2.
      if (s <= 0.0)
        distance2 = SquaredDistance(p, a);
      else if (s >= d2)
        distance2 = SquaredDistance(p, points[kept[lastKept]]);
      else
        distance2 = SquaredDistance(p, Point{a.x + d.x * s / d2, a.y + d.y * s / d2});
      if (distance2 > best) {
        best = distance2;
        bestAt = k;
      }
    }
    // A stretch whose farthest point is exactly at the tolerance is flattened; only a greater
    // distance splits it.
    if (!(best > tolerance2)) continue;
    keep[bestAt] = 1;
    stack.emplace_back(first, bestAt);
    stack.emplace_back(bestAt, lastKept);
  }

  // Both ends are always kept, so an input of two or more points gives at least two positions,
  // even if all points coincide.
  result.push_back(0);
  for (std::size_t k = 1; k + 1 < kept.size(); ++k)
    if (keep[k]) result.push_back(kept[k]);
  result.push_back(last);
  return result;
}

}  // namespace

Point PointDifference(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point PointSum(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
double SquaredDistance(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool PointOnSegment(const Point& p, const Point& a, const Point& b) {
  if (a == b) return p == a;
  // The cross product must be exactly zero, so a point that rounding has moved off the line does
  // not count. Once collinear, one coordinate range decides: y for a vertical segment, x
  // otherwise.
  if ((p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x) != 0.0) return false;
  if (a.x == b.x) return std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
}

HorizontalIntersection IntersectWithHorizontal(const Point& p, const Point& q, double y) {
  if ((p.y < y && q.y < y) || (p.y > y && q.y > y)) return {};
  // A segment lying along the line has no single crossing, so its first point stands for it.
  // Otherwise the crossing is interpolated: (0,0) to (10,5) at y = 2 gives x = 0 + 10 * 2 / 5 = 4.
  if (p.y == q.y) return {true, p.x};
  return {true, p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y)};
}

SegmentIntersection IntersectSegments(const Point& a1, const Point& a2, const Point& b1, const Point& b2) {
  // Shared ends are answered before any division, so the result has the stored coordinates without
  // rounding. Collinear segments that share an end therefore report kind 2 rather than kind 1.
  if (a2 == b2) return {2, a2};
  if (a1 == b1) return {2, a1};
  if (a2 == b1) return {2, a2};
  if (a1 == b2) return {2, a1};
  const double d = (a2.x - a1.x) * (b2.y - b1.y) - (b2.x - b1.x) * (a2.y - a1.y);
  if (d == 0.0) {
    // Three tests are enough: if neither end of a lies on b, an overlap means that b lies wholly
    // within a, and then b1 is on a.
    const bool overlap = PointOnSegment(a1, b1, b2) || PointOnSegment(a2, b1, b2) || PointOnSegment(b1, a1, a2);
    return {overlap ? 1 : 0, {}};
  }
  // t and u are the positions along a and b as fractions of their lengths. For (0,0)-(4,4) and
  // (0,4)-(4,0), d is -32 and both fractions are -16 / -32 = 0.5, which gives the point (2,2).
  const double t = ((a1.y - b1.y) * (b2.x - b1.x) - (a1.x - b1.x) * (b2.y - b1.y)) / d;
  const double u = ((a1.y - b1.y) * (a2.x - a1.x) - (a1.x - b1.x) * (a2.y - a1.y)) / d;
  if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
    return {2, {a1.x + (a2.x - a1.x) * t, a1.y + (a2.y - a1.y) * t}};
  return {};
}

// Counts the edges that cross the point's height to its left; an odd number means inside. A point
// exactly on an edge returns at once with the answer excludeBoundary asks for. Fewer than three
// points contain nothing, not even their own boundary.
bool PointInRing(const Point& pt, RingView ring, bool excludeBoundary) {
  const std::size_t n = ring.size();
  if (n < 3) return false;
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = ring[i];
    const Point& q = ring[i + 1 == n ? 0 : i + 1];
    if (p.y == pt.y && q.y == pt.y) {
      if (std::min(p.x, q.x) <= pt.x && pt.x <= std::max(p.x, q.x)) return !excludeBoundary;
      continue;  // a horizontal edge at the point's height never toggles
    }
    if ((p.y < pt.y && q.y < pt.y) || (p.y > pt.y && q.y > pt.y)) continue;
    const double x = p.y == q.y ? p.x : p.x + (pt.y - p.y) * (q.x - p.x) / (q.y - p.y);
    if (x == pt.x) return !excludeBoundary;
    // An edge whose lower end lies at the point's height does not count: a ray through a
    // vertex toggles once where the ring passes through, never at a local minimum and twice at
    // a local maximum.
    if (x < pt.x && pt.y != std::min(p.y, q.y)) inside = !inside;
  }
  return inside;
}

// Positive for a counter-clockwise ring with y pointing up, negative for a clockwise one. The
// square (0,0), (4,0), (4,4), (0,4) sums 0 + 16 + 16 + 0 = 32 and gives 16.
double RingArea(RingView ring) {
  const std::size_t n = ring.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& previous = ring[i == 0 ? n - 1 : i - 1];
    const Point& next = ring[i + 1 == n ? 0 : i + 1];
    sum += ring[i].x * (next.y - previous.y);
  }
  return sum / 2.0;
}

// Each containing ring flips the result, so an island within a hole is inside again. The boundary
// rule is inverted for holes: with boundaries included, a point on a hole's edge does not count as
// in the hole and stays in the area.
bool PointInAreaSet(const Point& pt, const CAreaSet& set, bool excludeBoundary) {
  bool inside = false;
  for (const Ring& ring : set.rings)
    if (PointInRing(pt, ring.points, ring.hole ? !excludeBoundary : excludeBoundary)) inside = !inside;
  return inside;
}

double AreaSetArea(const CAreaSet& set) {
  double sum = 0.0;
  for (const Ring& ring : set.rings) sum += RingArea(ring.points);
  return sum;
}

void RemoveSmallRings(CAreaSet& set, double limit) {
  // The limit itself is removed too, so a limit of 0 still drops rings with fewer than three
  // points or without area.
  std::erase_if(set.rings, [limit](const Ring& ring) { return std::abs(RingArea(ring.points)) <= limit; });
}

void NormaliseRingNesting(CAreaSet& set) {
  std::multimap<double, std::size_t> bySize;
  for (std::size_t i = 0; i < set.rings.size(); ++i) {
    const double area = RingArea(set.rings[i].points);
    // For now the flag records the present orientation, replacing whatever the caller had set; the
    // comparison below uses it to decide whether the points must be reversed.
    set.rings[i].hole = area < 0.0;
    bySize.emplace(std::abs(area), i);
  }
  std::vector<Ring> placed;
  placed.reserve(set.rings.size());
  // Largest first; among equal sizes the ring inserted later goes first.
  for (auto it = bySize.rbegin(); it != bySize.rend(); ++it) {
    Ring& ring = set.rings[it->second];
    bool hole = false;
    if (!ring.points.empty()) {
      // Only larger or equal rings have been placed, so any ring around this one is already there.
      // Nested squares of side 10, 6 and 2 become outer, hole and outer. A first point on an outer
      // ring's edge does not count as within it, but one on a hole's edge does.
      for (const Ring& outer : placed)
        if (PointInRing(ring.points.front(), outer.points, !outer.hole)) hole = !hole;
    }
    if (hole != ring.hole) std::reverse(ring.points.begin(), ring.points.end());
    ring.hole = hole;
    placed.push_back(std::move(ring));
  }
  set.rings = std::move(placed);
}

// Compacts the ring in place and returns how many points remain at its front. At most one point is
// written per point read, so the write position never overtakes the read position. Fewer than
// three points are left untouched.
std::size_t RemoveRedundantVertices(std::span<Point> ring, double tolerance) {
  const std::size_t n = ring.size();
  if (n < 3) return n;
  std::size_t w = n - 1;  // the last point kept so far; starts at the point before the first
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point c = ring[i];
    // The point after the last is the first point as it now stands: the first one kept.
    const Point& next = ring[i + 1 == n ? 0 : i + 1];
    const Point& previous = ring[w];
    if (c == previous || c == next) continue;
    const Point u = UnitVector(previous, c);
    const Point v = UnitVector(c, next);
    const Point straight = PointDifference(u, v);
    const Point reversal = PointSum(u, v);
    // The tolerance applies to squared lengths of unit vector sums and differences, so it has no
    // length unit. A small first value means the line runs straight on, a small second one that it
    // doubles back on itself; a right angle gives 2 for both.
    if (Dot(straight, straight) < tolerance || Dot(reversal, reversal) < tolerance) continue;
    w = w + 1 == n ? 0 : w + 1;
    ring[w] = c;
    ++kept;
  }
  return kept;
}

void RemoveRedundantVertices(std::vector<Point>& ring, double tolerance) {
  ring.resize(RemoveRedundantVertices(std::span<Point>(ring), tolerance));
}

void SplitIntoSimpleAreas(std::vector<CAreaSet>& sets) {
  // The parameter is both input and output, so the old sets are moved out before the new areas are
  // appended. The new areas have default attributes and presentation, as only the rings are taken
  // over.
  std::vector<CAreaSet> input = std::move(sets);
  sets.clear();
  for (CAreaSet& set : input) {
    // Every ring goes after the rings that contain it: by the number of rings of its set that
    // contain its first point, rings of equal depth in their given order.
    std::vector<Ring>& rings = set.rings;
    std::vector<std::size_t> depth(rings.size(), 0);
    const auto boxes = BoundingBoxes(rings);
    for (std::size_t i = 0; i < rings.size(); ++i) {
      if (rings[i].points.empty()) continue;
      const Point& first = rings[i].points.front();
      for (std::size_t j = 0; j < rings.size(); ++j)
        if (j != i && boxes[j].Holds(first) && PointInRing(first, rings[j].points, false)) ++depth[i];
    }
    std::vector<std::size_t> order(rings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    // Holes go only to areas made from the same input set.
    const std::size_t firstOfThisSet = sets.size();
    for (const std::size_t index : order) {
      Ring& ring = rings[index];
      if (!ring.hole) {
        sets.emplace_back();
        sets.back().rings.push_back(std::move(ring));
        continue;
      }
      if (ring.points.empty()) continue;
      // Outer rings were added shallowest first, so searching backwards finds the innermost one: a
      // hole in an island goes to the island, not to the area around it. A hole whose first point
      // lies in no outer ring of its set is dropped.
      for (std::size_t k = sets.size(); k > firstOfThisSet; --k) {
        CAreaSet& candidate = sets[k - 1];
        if (PointInRing(ring.points.front(), candidate.rings.front().points, false)) {
          candidate.rings.push_back(std::move(ring));
          break;
        }
      }
    }
  }
}

void SimplifyPolyline(RingView points, double tolerance, std::vector<Point>& out) {
  for (const std::size_t position : SimplifiedPositions(points, tolerance)) out.push_back(points[position]);
}

// Simplifies the ring, then puts back skipped points that lie on the chosen side of the shortened
// edges, left of the direction of travel when side is true. The first and last points always stay.
void SimplifyRingEnclosing(RingView ring, std::vector<Point>& out, bool side, double tolerance) {
  std::vector<std::size_t> kept = SimplifiedPositions(ring, tolerance);
  const double sign = side ? 1.0 : -1.0;
  for (std::size_t k = 1; k < kept.size(); ++k) {
    // Pair (kept[k - 1], kept[k]); after an insertion the pair (inserted, kept[k]) follows.
    const Point& from = ring[kept[k - 1]];
    const Point d = PointDifference(ring[kept[k]], from);
    const double dLength = std::sqrt(Dot(d, d));
    double bestAngle = 0.0;
    std::size_t best = 0;
    bool found = false;
    for (std::size_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
      const Point v = PointDifference(ring[i], from);
      if (sign * Cross(d, v) < 0.0) continue;
      const double cosine = Dot(d, v) / (dLength * std::sqrt(Dot(v, v)));
      // Rounding can push the cosine slightly past 1, where acos has no result, hence the clamp.
      const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
      if (angle > bestAngle) {
        bestAngle = angle;
        best = i;
        found = true;
      }
    }
    // The widest angle seen from the start leaves no skipped point of that side outside the new
    // edge. For (0,0) to (10,0) with (3,1) and (6,1) skipped, (3,1) goes in first; the next pair,
    // (3,1) to (10,0), then brings back (6,1).
    if (found) kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(k), best);
  }
  for (const std::size_t position : kept) out.push_back(ring[position]);
}

// Measures to the infinite line through a and b: the cross product is the parallelogram's area,
// and dividing by its base leaves the height.
double DistanceToLine(const Point& v, const Point& a, const Point& b) {
  const Point ab = PointDifference(b, a);
  const double length = std::sqrt(Dot(ab, ab));
  if (length == 0.0) return std::sqrt(SquaredDistance(v, a));
  return std::abs(Cross(PointDifference(v, a), ab)) / length;
}

// True when the foot of the perpendicular falls between a and b, ends included. If a equals b both
// products are zero and every point passes.
bool ProjectsOntoSegment(const Point& v, const Point& a, const Point& b) {
  return Dot(PointDifference(v, b), PointDifference(b, a)) <= 0.0 &&
         Dot(PointDifference(v, a), PointDifference(a, b)) <= 0.0;
}

// Beyond an end, that end is the nearest point. For (0,0)-(4,0) and v = (7,4) the result is 5,
// while the distance to the line would be 4.
double DistanceToSegment(const Point& v, const Point& a, const Point& b) {
  if (Dot(PointDifference(v, b), PointDifference(b, a)) > 0.0) return std::sqrt(SquaredDistance(v, b));
  if (Dot(PointDifference(v, a), PointDifference(a, b)) > 0.0) return std::sqrt(SquaredDistance(v, a));
  return DistanceToLine(v, a, b);
}

// Groups greedily in ring and point order, so the order affects the result. With tolerance 1, x
// values 0, 0.8 and 1.6 on one line give {0, 0.8} and {1.6}, since 1.6 is too far from 0; the
// centres are 0.4 and 1.6. Vertices move only after all centres are known.
void ClusterVertices(CAreaSet& set, double tolerance) {
  const double tolerance2 = tolerance * tolerance;
  std::vector<std::vector<Point>> clusters;
  for (const Ring& ring : set.rings) {
    for (const Point& p : ring.points) {
      bool joined = false;
      for (auto& members : clusters) {
        // Every member must lie within the tolerance; the first member rules most out cheaply.
        if (SquaredDistance(members.front(), p) > tolerance2) continue;
        const bool all = std::all_of(members.begin(), members.end(),
                                     [&](const Point& m) { return SquaredDistance(m, p) <= tolerance2; });
        if (!all) continue;
        members.push_back(p);
        joined = true;
        break;
      }
      if (!joined) clusters.push_back({p});
    }
  }
  std::vector<Point> centres;
  centres.reserve(clusters.size());
  for (const auto& members : clusters) {
    Point sum;
    for (const Point& m : members) sum = PointSum(sum, m);
    const double count = static_cast<double>(members.size());
    centres.push_back({sum.x / count, sum.y / count});
  }
  for (Ring& ring : set.rings) {
    for (Point& p : ring.points) {
      const Point* nearest = nullptr;
      double nearest2 = 0.0;
      for (const Point& centre : centres) {
        const double distance2 = SquaredDistance(centre, p);
        // A vertex goes to the nearest centre, which need not be that of its own cluster; on a tie
        // the earlier centre wins. No point is removed, so neighbours in a ring can become equal.
        if (nearest == nullptr || distance2 < nearest2) {
          nearest = &centre;
          nearest2 = distance2;
        }
      }
      if (nearest != nullptr) p = *nearest;
    }
  }
}

// After clustering, inserts each vertex into the edges of other rings that pass within the
// tolerance, so that both rings run through the same point. Each ring's length is read anew on
// every pass, so vertices inserted into a ring still to come are themselves tried against the
// others.
void SnapAreaSet(CAreaSet& set, double tolerance) {
  ClusterVertices(set, tolerance);
  for (std::size_t r1 = 0; r1 < set.rings.size(); ++r1) {
    for (std::size_t i = 0; i < set.rings[r1].points.size(); ++i) {
      const Point v = set.rings[r1].points[i];
      for (std::size_t r2 = 0; r2 < set.rings.size(); ++r2) {
        if (r2 == r1) continue;
        std::vector<Point>& other = set.rings[r2].points;
        for (std::size_t e = 0; e < other.size(); ++e) {
          // Copies, because the insertion below shifts the elements and may reallocate the vector.
          const Point p = other[e];
          const Point q = other[e + 1 == other.size() ? 0 : e + 1];
          // A vertex the other ring already has at this edge's end is not inserted again.
          if (v == p || v == q) continue;
          if (!ProjectsOntoSegment(v, p, q) || DistanceToSegment(v, p, q) > tolerance) continue;
          other.insert(other.begin() + static_cast<std::ptrdiff_t>(e + 1), v);
          ++e;  // go on after the edge (v, q)
        }
      }
    }
  }
}

}  // namespace Vyk::Cad
