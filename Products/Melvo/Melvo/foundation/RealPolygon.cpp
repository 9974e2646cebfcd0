/*
 * Stores a polygon as a list of points and answers plane questions about it: containment, area,
 * extents, crossings, hull and offset. The geometry works on x and y, while z is carried along,
 * averaged or interpolated. The free functions build on each other: the polygon-edge function runs
 * the segment intersection on each edge, and overlap, containment and convex intersection combine
 * those crossings with vertex tests. Removing collinear points, averaging and offsetting compute
 * into a separate list and swap it in at the end, so each step reads unchanged input.
 */
#include "RealPolygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PlaneGeometry.h"

using sRealPoint = CRealPolygon::sRealPoint;

namespace {

// Start value for minimum searches, and negated for maximum searches;
// numeric_limits<double>::min() would not do there, being the smallest positive normal number.
constexpr double kLargest = std::numeric_limits<double>::max();
// 1 when P lies right of the directed line A->B, -1 left, 0 on it (within 1e-10).
int Side(const sRealPoint& a, const sRealPoint& b, const sRealPoint& p) {
  return Vyk::PointSide(a.x, a.y, b.x, b.y, p.x, p.y);
}

// Degrees clockwise from +y, in [0, 360); 0 for coincident points.
double Bearing(const sRealPoint& from, const sRealPoint& to) {
  return Vyk::BearingDegrees(from.x, from.y, to.x, to.y, 0.0, true);
}

// Brings an angle into one turn. fmod keeps the sign of its input, so negative remainders need the
// extra turn: -90 becomes 270, and 450 becomes 90.
double Wrap360(double angle) {
  angle = std::fmod(angle, 360.0);
  if (angle < 0.0) angle += 360.0;
  return angle;
}

// The moved point keeps the z of p; only x and y change.
sRealPoint Polar(const sRealPoint& p, double distance, double bearingDegrees) {
  sRealPoint moved(p.x, p.y, p.z);
  Vyk::PolarPoint(p.x, p.y, distance, bearingDegrees, moved.x, moved.y);
  return moved;
}

bool SamePlace(const sRealPoint& a, const sRealPoint& b) { return a.x == b.x && a.y == b.y; }

// True when P lies on the closed segment A-B (exact arithmetic on the inputs).
bool OnSegment(const sRealPoint& a, const sRealPoint& b, double x, double y) {
  const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  if (cross != 0.0) return false;
  return std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
         y <= std::max(a.y, b.y);
}

// Rounds to five decimals, halves upward: 0.123456 becomes 0.12346. The ring ordering compares
// rounded values so that tiny differences from computed crossings count as equal.
double Round5(double v) { return std::floor(v * 100000.0 + 0.5) / 100000.0; }

// Signed doubled area used by the ring ordering, rounded to five decimals.
double RingArea(const sRealPoint& p, const sRealPoint& a, const sRealPoint& b) {
  // Negative when p, a, b run counter-clockwise: (0,0), (1,0), (0,1) gives -0.5. Sizes under
  // 0.000005 round to 0 and count as collinear.
  return Round5(-0.5 * ((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y)));
}

// Orders gathered points (all on the boundary of a convex region) into a convex ring. Leaves
// `points` empty when they do not span an area.
void OrderConvexRing(std::vector<sRealPoint>& points) {
  // Starts from a triangle of three points that span an area, then widens it with the remaining
  // points. The first search skips repeats of point 0, the second skips points in line with the
  // first two.
  const std::size_t n = points.size();
  const std::size_t i0 = 0;
  std::size_t i1 = 1;
  while (i1 < n && Round5(points[i1].x) == Round5(points[i0].x) &&
         Round5(points[i1].y) == Round5(points[i0].y))
    ++i1;
  std::size_t i2 = i1 + 1;
  while (i2 < n && RingArea(points[i0], points[i1], points[i2]) == 0.0) ++i2;
  // When the first search runs out, i1 is n and i2 is n + 1, so the second loop never reads a
  // point; this test covers both searches.
  if (i1 >= n || i2 >= n) {
    points.clear();
    return;
  }
  std::vector<sRealPoint> ring{points[i0], points[i1], points[i2]};
  // Makes the triangle counter-clockwise. The insertion test below relies on that direction,
  // because a negative area there means that q lies to the right of the edge, which is outside.
  if (!(RingArea(ring[0], ring[1], ring[2]) < 0.0)) std::swap(ring[1], ring[2]);
  // Every other point, the ones skipped while the first three were chosen included (a skipped
  // point can be a corner of the ring), is inserted before the end of the first edge it lies
  // outside of; a point outside no edge is inside the ring or on it and is dropped.
  for (std::size_t k = 1; k < n; ++k) {
    if (k == i1 || k == i2) continue;
    const sRealPoint& q = points[k];
    for (std::size_t c = 0; c < ring.size(); ++c) {
      const std::size_t next = (c + 1) % ring.size();
      if (RingArea(ring[c], q, ring[next]) < 0.0) {
        // Placing q between the two ends of the edge splits that edge in two and keeps the ring's
        // direction. The loop must end here, since the indices after c have shifted.
        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(c + 1), q);
        break;
      }
    }
  }
  points.swap(ring);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Archive forms

void CRealPolygon::sRealPoint::Save(Vyk::IArchive& archive, int32_t /*form*/) const {
  archive.WriteDouble(x);
  archive.WriteDouble(y);
  archive.WriteDouble(z);
}

void CRealPolygon::sRealPoint::Load(Vyk::IArchive& archive) {
  // The values go into a local array first, so the point changes only after the three reads are
  // through.
  double v[3] = {};
  for (double& value : v) archive.ReadDouble(value);
  x = v[0];
  y = v[1];
  z = v[2];
}

CRealPolygon::CRealPolygon(int count) : m_points(count > 0 ? static_cast<std::size_t>(count) : 0) {}

void CRealPolygon::Save(Vyk::IArchive& archive, int32_t form) const {
  // This is the version that Load insists on; the two must change together.
  archive.WriteInt32(1);
  Vyk::WriteArchiveCount(archive, static_cast<uint32_t>(m_points.size()));
  for (const sRealPoint& point : m_points) point.Save(archive, form);
}

void CRealPolygon::Load(Vyk::IArchive& archive) {
  int32_t version = 0;
  archive.ReadInt32(version);
  if (version != 1) archive.Error(7, "Real Polygon");
  const uint32_t count = Vyk::ReadArchiveCount(archive);
  // The count comes from the archive: the points are read one at a time into a separate list,
  // so a count larger than the archive's bytes ends in the archive's own error (polygon
  // unchanged) rather than in a huge allocation.
  std::vector<sRealPoint> points;
  // The cap limits what a false count can reserve up front. Larger polygons still load, as the
  // list grows while points are read.
  points.reserve(std::min<uint32_t>(count, 65536));
  for (uint32_t i = 0; i < count; ++i) {
    points.emplace_back();
    points.back().Load(archive);
  }
  // Only now are the old points replaced; an error raised earlier leaves them in place.
  m_points.swap(points);
}

// ---------------------------------------------------------------------------------------------
// Points

bool CRealPolygon::SetPoint(unsigned index, double x, double y, double z) {
  if (index >= m_points.size()) return false;
  m_points[index] = sRealPoint(x, y, z);
  return true;
}

void CRealPolygon::SetRect(double x1, double y1, double x2, double y2) {
  // Points beyond the fourth are dropped, and newly made ones start with z 0. With x1 < x2 and y1
  // < y2 the corners run counter-clockwise.
  m_points.resize(4);
  const double xs[4] = {x1, x2, x2, x1};
  const double ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) {
    m_points[i].x = xs[i];
    m_points[i].y = ys[i];
  }
}

void CRealPolygon::Append(const CRealPolygon& other, bool reverse) {
  const std::vector<sRealPoint> source = other.m_points;  // a copy: `other` may be *this
  if (reverse) m_points.insert(m_points.end(), source.rbegin(), source.rend());
  else m_points.insert(m_points.end(), source.begin(), source.end());
}

// ---------------------------------------------------------------------------------------------
// Queries

bool CRealPolygon::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
  if (m_points.empty()) return false;
  minX = minY = kLargest;
  maxX = maxY = -kLargest;
  for (const sRealPoint& p : m_points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return true;
}

bool CRealPolygon::Contains(double x, double y) const {
  const std::size_t n = m_points.size();
  if (n < 3) return false;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested too.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const sRealPoint& pi = m_points[i];
    const sRealPoint& pj = m_points[j];
    // Each edge takes in its lower end and leaves out its upper one. A ray through a vertex
    // joining a rising and a falling edge is therefore counted consistently, and horizontal edges
    // are never taken, which keeps the division below from having a zero divisor.
    if ((pi.y <= y && y < pj.y) || (pj.y <= y && y < pi.y)) {
      const double xAt = pi.x + (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y);
      // Counts edges to the right of the point. In the unit square, (0, 0.5) has only the right
      // edge beyond it and is inside; (1, 0.5) has none and is outside.
      if (xAt > x) inside = !inside;
    }
  }
  return inside;
}

bool CRealPolygon::ContainsAnyPoint(const CRealPolygon& other) const {
  if (this == &other || m_points.size() < 3) return false;
  for (const sRealPoint& p : other.m_points)
    if (Contains(p.x, p.y)) return true;
  return false;
}

bool CRealPolygon::IntersectsSegment(double x1, double y1, double x2, double y2) const {
  // Writing i + 1 < size rather than i < size - 1 matters for an empty list, where the unsigned
  // subtraction would wrap around.
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
    const sRealPoint& a = m_points[i];
    const sRealPoint& b = m_points[i + 1];
    if (SegmentsCross(a.x, a.y, b.x, b.y, x1, y1, x2, y2)) return true;
  }
  return false;
}

double CRealPolygon::GetArea() const {
  const std::size_t n = m_points.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const sRealPoint& next = m_points[(i + 1) % n];
    const sRealPoint& previous = m_points[(i + n - 1) % n];
    // Shoelace formula grouped by x. For the unit square (0,0), (1,0), (1,1), (0,1) the terms are
    // 0, 1, 1, 0, so the area is 1; the reverse order gives -1. IsClockwise and Offset depend on
    // this sign.
    sum += m_points[i].x * (next.y - previous.y);
  }
  return 0.5 * sum;
}

void CRealPolygon::GetMean(double& x, double& y, double& z) const {
  // The outputs are zeroed before the empty test, so an empty polygon gives (0, 0, 0). The result
  // is the plain mean of the vertices, not the centroid of the area.
  x = y = z = 0.0;
  if (m_points.empty()) return;
  for (const sRealPoint& p : m_points) {
    x += p.x;
    y += p.y;
    z += p.z;
  }
  const double n = static_cast<double>(m_points.size());
  x /= n;
  y /= n;
  z /= n;
}

double CRealPolygon::GetLength() const {
  double length = 0.0;
  for (std::size_t i = 0; i + 1 < m_points.size(); ++i)
    length += std::hypot(m_points[i + 1].x - m_points[i].x, m_points[i + 1].y - m_points[i].y);
  return length;
}

double CRealPolygon::GetZRange(double& minZ, double& maxZ) const {
  if (m_points.empty()) {
    minZ = maxZ = 0.0;
    return 0.0;
  }
  minZ = kLargest;
  maxZ = -kLargest;
  for (const sRealPoint& p : m_points) {
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  return maxZ - minZ;
}

// ---------------------------------------------------------------------------------------------
// Reshaping

int CRealPolygon::RemoveCollinear() {
  // Each middle point is judged against its neighbours in the input, not against the points kept
  // so far. The first and last points stay whatever their position. For (0,0), (1,0), (2,0), (2,2)
  // only (1,0) goes and the result is 1.
  const std::size_t n = m_points.size();
  if (n < 3) return 0;
  std::vector<sRealPoint> kept;
  kept.reserve(n);
  kept.push_back(m_points.front());
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (Side(m_points[i - 1], m_points[i], m_points[i + 1]) != 0) kept.push_back(m_points[i]);
  kept.push_back(m_points.back());
  const int removed = static_cast<int>(n - kept.size());
  m_points.swap(kept);
  return removed;
}

void CRealPolygon::AverageGroups(unsigned n) {
  if (n < 2) return;
  std::vector<sRealPoint> means;
  for (std::size_t start = 0; start < m_points.size(); start += n) {
    // The last group may be shorter and is divided by its own size: five points with n = 2 give
    // three means, the last being the fifth point itself.
    const std::size_t end = std::min(m_points.size(), start + n);
    sRealPoint mean;
    for (std::size_t i = start; i < end; ++i) {
      mean.x += m_points[i].x;
      mean.y += m_points[i].y;
      mean.z += m_points[i].z;
    }
    const double count = static_cast<double>(end - start);
    mean.x /= count;
    mean.y /= count;
    mean.z /= count;
    means.push_back(mean);
  }
  m_points.swap(means);
}

// Graham scan: sort the other points by direction from an anchor that is surely on the hull, then
// walk them and drop each point where the path turns right. The result is gathered apart from the
// input, so hull may be this same polygon.
void CRealPolygon::GetConvexHull(CRealPolygon& hull) const {
  if (m_points.size() < 4) {
    hull.m_points = m_points;
    return;
  }
  // The anchor: smallest y, among equals the largest x.
  std::size_t anchorIndex = 0;
  for (std::size_t i = 1; i < m_points.size(); ++i) {
    const sRealPoint& p = m_points[i];
    const sRealPoint& a = m_points[anchorIndex];
    // With this choice no other point lies below the anchor, and those level with it lie to its
    // left, so the directions span 0 to 180 and sorting by angle has no wrap-around.
    if (p.y < a.y || (p.y == a.y && p.x > a.x)) anchorIndex = i;
  }
  const sRealPoint anchor = m_points[anchorIndex];

  struct Entry {
    double angle;
    double distance;
    sRealPoint point;
  };
  std::vector<Entry> work;
  work.reserve(m_points.size());
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    if (i == anchorIndex) continue;
    const sRealPoint& p = m_points[i];
    // Copies of the anchor carry no direction; they would only repeat it in the hull.
    if (SamePlace(p, anchor)) continue;
    work.push_back({PseudoAngle(anchor, p), std::hypot(p.x - anchor.x, p.y - anchor.y), p});
  }
  // Distance is the second key so that the last entry of each run of equal angles is the farthest
  // one, which the next loop picks.
  std::stable_sort(work.begin(), work.end(), [](const Entry& a, const Entry& b) {
    if (a.angle != b.angle) return a.angle < b.angle;
    return a.distance < b.distance;
  });
  // Only the farthest point of each direction stays.
  std::vector<Entry> farthest;
  for (std::size_t i = 0; i < work.size(); ++i)
    if (i + 1 == work.size() || work[i + 1].angle != work[i].angle) farthest.push_back(work[i]);

  std::vector<sRealPoint> result{anchor};
  if (farthest.empty()) {
    hull.m_points = result;
    return;
  }
  // The anchor is added again at the end so that the last hull candidates are also tested against
  // the edge leading back to it.
  farthest.push_back({0.0, 0.0, anchor});
  result.push_back(farthest.front().point);
  for (std::size_t k = 1; k < farthest.size(); ++k) {
    const sRealPoint& w = farthest[k].point;
    // Side 1 means that w lies to the right of the last edge, so the point between them is not a
    // corner. One new point can remove several, hence the loop. Straight continuations give 0 and
    // stay.
    while (result.size() >= 2 && Side(result[result.size() - 2], result.back(), w) == 1)
      result.pop_back();
    const sRealPoint& last = result.back();
    if (!(last.x == w.x && last.y == w.y && last.z == w.z)) result.push_back(w);
  }
  // If the input lies on one line through the anchor in one direction, the scan holds anchor, far
  // point, anchor, and two points remain.
  if (result.size() > 1) result.pop_back();  // the anchor that closed the scan
  hull.m_points.swap(result);
}

void CRealPolygon::Offset(double distance) {
  const std::size_t n = m_points.size();
  if (n < 2) return;
  // The direction decides on which side of an edge the outside lies. It is taken once from the
  // original points, before any is moved.
  const bool clockwise = GetArea() < 0.0;
  std::vector<sRealPoint> moved(n);
  for (std::size_t i = 0; i < n; ++i) {
    const sRealPoint& p = m_points[i];
    const sRealPoint& a = m_points[(i + n - 1) % n];
    const sRealPoint& b = m_points[(i + 1) % n];
    const double bearingA = Bearing(p, a);
    const double bearingB = Bearing(p, b);
    // Both edges are seen from p, one backward and one forward, so their outward normals need
    // opposite turns. At (1,0) of the counter-clockwise unit square the bearings are 270 and 0,
    // the normals 180 and 90, and a distance of 1 moves the corner to (2,-1).
    const double dA = Wrap360(clockwise ? bearingA + 90.0 : bearingA - 90.0);
    const double dB = Wrap360(clockwise ? bearingB - 90.0 : bearingB + 90.0);
    // The two edges moved outward; the new point is where the moved lines meet.
    const sRealPoint pa = Polar(p, distance, dA);
    const sRealPoint aa = Polar(a, distance, dA);
    const sRealPoint pb = Polar(p, distance, dB);
    const sRealPoint bb = Polar(b, distance, dB);
    double x = 0.0, y = 0.0;
    if (Vyk::LineIntersection(pa.x, pa.y, aa.x, aa.y, pb.x, pb.y, bb.x, bb.y, &x, &y)) {
      moved[i] = sRealPoint(x, y, p.z);
    } else {
      // Collinear neighbours (or an edge that doubles back): no corner to join, the point
      // moves along the normal of its incoming edge.
      moved[i] = pa;
    }
  }
  m_points.swap(moved);
}

// ---------------------------------------------------------------------------------------------
// Free polygon functions

bool PointInPolygon(const CRealPolygon& polygon, const sRealPoint& point, bool onBoundary) {
  const std::size_t n = polygon.GetCount();
  if (n < 3) return false;
  const double x = point.x, y = point.y;
  // A point on a vertex or on an edge, horizontal, vertical or slanted, gets the caller's
  // answer; every other point the even-odd rule's.
  for (std::size_t i = 0; i < n; ++i) {
    const sRealPoint& pi = polygon[i];
    // Boundary points are settled before the even-odd rule, which would answer differently for
    // left and right edges.
    if (pi.x == x && pi.y == y) return onBoundary;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (OnSegment(polygon[i], polygon[(i + 1) % n], x, y)) return onBoundary;
  return polygon.Contains(x, y);
}

uint64_t SegmentIntersection(const sRealPoint& a1, const sRealPoint& a2, const sRealPoint& b1,
                             const sRealPoint& b2, sRealPoint& out) {
  // Solves a1 + t * (a2 - a1) = b1 + u * (b2 - b1). The divisor is the cross product of the two
  // directions, and zero means parallel; overlapping collinear segments therefore also return
  // without a meeting point.
  const double d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
  if (d == 0.0) return uint64_t{1} << 32;
  const double ex = a1.x - b1.x, ey = a1.y - b1.y;
  const double t = ((b2.x - b1.x) * ey - (b2.y - b1.y) * ex) / d;
  const double u = ((a2.x - a1.x) * ey - (a2.y - a1.y) * ex) / d;
  // Later tests overwrite earlier ones, so an end of b takes precedence over an end of a.
  uint32_t code = 1;
  if (t == 0.0) code = 2;
  if (t == 1.0) code = 3;
  if (u == 0.0) code = 4;
  if (u == 1.0) code = 5;
  const uint64_t high = static_cast<uint64_t>(code) << 32;
  // The infinite lines meet, but outside a segment: the code stays in the high half, the low half
  // is 0 and out is untouched. For (0,0)-(2,0) and (1,-1)-(1,1), t and u are both 0.5, so out
  // becomes (1,0) and both halves hold 1.
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return high;
  out = sRealPoint(a1.x + t * (a2.x - a1.x), a1.y + t * (a2.y - a1.y), a1.z + t * (a2.z - a1.z));
  return high | code;
}

int PolygonEdgeIntersections(const CRealPolygon& polygon, const sRealPoint& p1, const sRealPoint& p2,
                             std::vector<sRealPoint>& out) {
  const std::size_t n = polygon.GetCount();
  // A polygon without an area has no edges to cross: 0, and `out` stays as it was.
  if (n < 3) return 0;
  // Holds the meet code of the edge before; 0 means no meeting, so a hit on the start of the first
  // edge is kept.
  uint32_t previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The polygon's edge is passed as the first segment, so codes 2 and 3 refer to the edge's own
    // ends, and z is interpolated along the polygon rather than along p1-p2.
    sRealPoint crossing;
    const uint32_t code =
        SegmentIntersectionMeetCode(SegmentIntersection(polygon[i], polygon[(i + 1) % n], p1, p2, crossing));
    // A crossing on this edge's start point that the previous edge reported as its end point
    // is the same vertex.
    if (code >= 1 && code <= 5 && !(code == 2 && previous == 3)) out.push_back(crossing);
    previous = code;
  }
  // This counts what out already held, so a caller using the result as a yes-or-no test must pass
  // an empty list.
  return static_cast<int>(out.size());
}

bool PolygonsOverlap(const CRealPolygon& a, const CRealPolygon& b) {
  if (a.GetCount() < 3 || b.GetCount() < 3) return false;
  for (const sRealPoint& p : b.GetPoints())
    if (PointInPolygon(a, p, true)) return true;
  for (const sRealPoint& p : a.GetPoints())
    if (PointInPolygon(b, p, true)) return true;
  // Needed for shapes like a plus sign made of two bars: neither has a vertex in the other, yet
  // their edges cross. The list is still empty at each call, because the first crossing ends the
  // loop.
  std::vector<sRealPoint> crossings;
  const std::size_t n = b.GetCount();
  for (std::size_t i = 0; i < n; ++i)
    if (PolygonEdgeIntersections(a, b[i], b[(i + 1) % n], crossings) > 0) return true;
  return false;
}

bool PolygonContainsPolygon(const CRealPolygon& outer, const CRealPolygon& inner) {
  if (outer.GetCount() < 3 || inner.GetCount() < 3) return false;
  for (const sRealPoint& p : inner.GetPoints())
    if (!PointInPolygon(outer, p, true)) return false;
  // Vertices alone do not settle it: with a concave outer polygon an inner edge can leave and
  // return between two contained vertices. Touching vertices pass the test above and are turned
  // down here, where their edges meet the boundary.
  std::vector<sRealPoint> crossings;
  const std::size_t n = inner.GetCount();
  for (std::size_t i = 0; i < n; ++i)
    if (PolygonEdgeIntersections(outer, inner[i], inner[(i + 1) % n], crossings) > 0) return false;
  return true;
}

// Collects the corners of the common region: edge crossings, vertices of b in a, and vertices of a
// in b. Boundary vertices count, so the same corner may be gathered more than once; the ring
// ordering drops repeats. The ordering presumes a convex common region.
bool IntersectPolygons(const CRealPolygon& a, const CRealPolygon& b, CRealPolygon& out) {
  if (a.GetCount() < 3 || b.GetCount() < 3) return false;
  std::vector<sRealPoint> gathered;
  const std::size_t nb = b.GetCount();
  for (std::size_t i = 0; i < nb; ++i) PolygonEdgeIntersections(a, b[i], b[(i + 1) % nb], gathered);
  for (const sRealPoint& p : b.GetPoints())
    if (PointInPolygon(a, p, true)) gathered.push_back(p);
  for (const sRealPoint& p : a.GetPoints())
    if (PointInPolygon(b, p, true)) gathered.push_back(p);
  // The inputs are no longer read from here on, so out may be a or b. Polygons with fewer than
  // three points return earlier and leave out as it was.
  out.RemoveAll();
  if (gathered.size() < 3) return false;
  OrderConvexRing(gathered);
  for (const sRealPoint& p : gathered) out.AddPoint(p);
  return true;
}

bool PointInPolygonWinding(const CRealPolygon& polygon, double x, double y) {
  const std::size_t n = polygon.GetCount();
  if (n < 3) return false;
  int winding = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const sRealPoint& a = polygon[i];
    const sRealPoint& b = polygon[(i + 1) % n];
    const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);  // > 0: left of a->b
    // Upward edges with the point on their left add one, downward edges with it on their right
    // subtract one. An area circled twice in the same direction gets 2 and counts as inside, where
    // the even-odd rule says outside.
    if (a.y <= y) {
      if (b.y > y && side > 0.0) ++winding;
    } else if (b.y <= y && side < 0.0) {
      --winding;
    }
  }
  return winding != 0;
}

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  // Same equations as SegmentIntersection, without the codes and the point. Ends are included, so
  // segments that merely touch count as crossing.
  const double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (d == 0.0) return false;
  const double ex = x1 - x3, ey = y1 - y3;
  const double t = ((x4 - x3) * ey - (y4 - y3) * ex) / d;
  const double u = ((x2 - x1) * ey - (y2 - y1) * ex) / d;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

// Avoids trigonometry by using dy / (|dx| + |dy|), which grows steadily within each quadrant.
// Direction (1,1) gives 45, (-1,1) 135, (-1,-1) 225 and (1,-1) 315, but (1,2) gives 60 where the
// true angle is about 63.4. Use it for ordering, not for measuring; coincident points give 0.
double PseudoAngle(const sRealPoint& from, const sRealPoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double sum = std::fabs(dx) + std::fabs(dy);
  double t = sum == 0.0 ? 0.0 : dy / sum;
  if (dx < 0.0) t = 2.0 - t;
  else if (dy < 0.0) t = t + 4.0;
  return t * 90.0;
}
