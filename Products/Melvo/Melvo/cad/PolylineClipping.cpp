#include "PolylineClipping.h"

#include <algorithm>
#include <functional>

#include "RingGeometry.h"

namespace Vyk::Cad {

void SegmentRingCrossings(const Point& a, const Point& b, std::span<const Point> ring, std::vector<RingCrossing>& records) {
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = ring[i];
    const Point& q = ring[i + 1 == n ? 0 : i + 1];
    const SegmentIntersection meeting = IntersectSegments(a, b, p, q);
    if (meeting.kind == 2) {
      records.push_back({&p, meeting.point});
    } else if (meeting.kind == 1) {
      if (PointOnSegment(a, p, q)) records.push_back({&p, a});
      if (PointOnSegment(b, p, q)) records.push_back({&p, b});
      if (p != a && p != b && PointOnSegment(p, a, b)) records.push_back({&p, p});
      if (q != a && q != b && PointOnSegment(q, a, b)) records.push_back({&p, q});
    }
  }
}

namespace {

// A point where the line may pass from inside to outside: a vertex of the line or a meeting
// point with a ring.
struct Cut {
  Point point;
  bool vertex;
};

}  // namespace

void ClipPolylineByAreaSet(std::span<const Point> polyline, const CAreaSet& areaSet, std::vector<std::vector<Point>>& pieces) {
  if (polyline.size() < 2 || areaSet.rings.empty()) return;

  std::vector<Cut> cuts;
  std::vector<RingCrossing> records;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
    const Point& start = polyline[i];
    const Point& end = polyline[i + 1];
    records.clear();
    for (const Ring& ring : areaSet.rings)
      if (!ring.points.empty()) SegmentRingCrossings(start, end, ring.points, records);
    std::sort(records.begin(), records.end(), [&start](const RingCrossing& x, const RingCrossing& y) {
      const double dx = SquaredDistance(x.point, start), dy = SquaredDistance(y.point, start);
      if (dx != dy) return dx < dy;
      return std::less<const Point*>()(x.edge, y.edge);
    });
    cuts.push_back({start, true});
    for (const RingCrossing& record : records) {
      // The line's vertices are cuts of their own; a point met by several edges counts once.
      if (record.point == start || record.point == end || record.point == cuts.back().point) continue;
      cuts.push_back({record.point, false});
    }
  }
  cuts.push_back({polyline.back(), true});

  // Each stretch between consecutive cuts is inside or outside as its middle is. A stretch of
  // no length (a repeated vertex of the line) goes with the next stretch that has a length, or
  // at the end of the line with the one before.
  const std::size_t stretches = cuts.size() - 1;
  std::vector<signed char> inside(stretches, -1);
  for (std::size_t k = 0; k < stretches; ++k) {
    const Point& from = cuts[k].point;
    const Point& to = cuts[k + 1].point;
    if (from == to) continue;
    inside[k] = PointInAreaSet({from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2}, areaSet, false);
  }
  signed char following = -1;
  for (std::size_t k = stretches; k-- > 0;) {
    if (inside[k] < 0)
      inside[k] = following;
    else
      following = inside[k];
  }
  signed char preceding = PointInAreaSet(cuts.front().point, areaSet, false);
  for (std::size_t k = 0; k < stretches; ++k) {
    if (inside[k] < 0)
      inside[k] = preceding;
    else
      preceding = inside[k];
  }

  bool open = false;
  for (std::size_t k = 0; k < stretches; ++k) {
    const Cut& from = cuts[k];
    const Cut& to = cuts[k + 1];
    if (inside[k]) {
      if (!open) pieces.push_back({from.point});
      open = true;
      // Inside a piece only the line's own vertices are kept, and its last point.
      if (to.vertex || k + 1 == stretches) pieces.back().push_back(to.point);
    } else if (open) {
      if (!from.vertex) pieces.back().push_back(from.point);
      open = false;
    }
  }
}

}  // namespace Vyk::Cad
