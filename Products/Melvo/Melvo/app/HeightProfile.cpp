/*
 * Computes the terrain heights along a polyline by cutting a triangulated strip of soundings with
 * each segment. Compute drives the steps: LoadCorridor fills the shared point buffer, the buffer
 * triangulates it, CollectCrossings passes the triangle edges to CrossEdges, and the points are
 * sorted and thinned at the end. The buffer holds one corridor at a time, so a segment's crossings
 * must be collected before the next one is loaded. Crowded segments are halved on the way, so the
 * result can have more segments than the line.
 */
#include "HeightProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MelvoPointBuffer.h"
#include "MelvoStrings.h"
#include "RealPolygon.h"
#include "ScrollLine.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

namespace {

// A corridor of a segment shorter than this is never split again: however many soundings it
// holds, they are taken, so a pile of soundings at one spot cannot split a segment forever.
constexpr double kShortestSplit = 2.0 * CHeightProfile::kSamePointTolerance;

// The table's text serves as the printf format, so it must take exactly one int; longer results
// are cut at 255 characters.
std::string Formatted(int id, int number) {
  char text[256];
  std::snprintf(text, sizeof text, GetMelvoString(id).c_str(), number);
  return text;
}

// Holds the buffer's writer for a scope.
class CWriter {
 public:
  // Tying LeaveWriter to the destructor releases the lock on each of LoadCorridor's early returns.
  explicit CWriter(CPointBufferLock& lock) : m_lock(lock) { m_lock.EnterWriter(); }
  ~CWriter() { m_lock.LeaveWriter(); }
  CWriter(const CWriter&) = delete;
  CWriter& operator=(const CWriter&) = delete;

 private:
  CPointBufferLock& m_lock;
};

}  // namespace

double sProfileSegment::Length() const { return std::hypot(endX - startX, endY - startY); }

std::vector<sProfileVertex> CHeightProfile::VerticesOf(const CScrollLine& line) {
  std::vector<sProfileVertex> vertices;
  vertices.reserve(static_cast<std::size_t>(line.GetVertexCount()));
  for (int i = 0; i < line.GetVertexCount(); ++i) vertices.push_back({line.Vertex(i).X(), line.Vertex(i).Y()});
  return vertices;
}

CHeightProfile::CHeightProfile(CMelvoPointBuffer& buffer, VYK::ZLD2::CZLD& model) : m_buffer(buffer), m_model(model) {}

// Without a progress display the work goes on; false means that the user's display asked to stop.
bool CHeightProfile::Report(IProgress* progress, double fraction, const std::string& status) {
  if (!progress) return true;
  ProgressInfo info;
  info.fraction = fraction;
  info.status = status;
  return progress->Update(info);
}

// A stop leaves the segments gathered so far in m_segments, possibly unsorted or not thinned;
// running out of memory empties them.
CHeightProfile::Result CHeightProfile::Compute(const std::vector<sProfileVertex>& line, IProgress* progress) {
  m_segments.clear();
  m_splits = 0;
  if (line.size() < 2) return Result::kNoLine;
  // Works on a copy, because splitting inserts midpoints into the list.
  std::vector<sProfileVertex> vertices = line;
  const int64_t limit =
      m_limit > 0 ? m_limit : static_cast<int64_t>(m_buffer.GetViewMaxPointCount()) + CMelvoPointBuffer::kSpare;

  double distance = 0.0;
  // The index moves on only once a segment is stored; after a split the same index is tried again
  // with the nearer half.
  for (std::size_t i = 0; i + 1 < vertices.size();) {
    // Loading takes the first 0.9 of the progress. A split enlarges the divisor, so the fraction
    // can step back: index 1 of 3 vertices gives 0.3, of 4 vertices 0.225.
    const double fraction = 0.9 * static_cast<double>(i) / static_cast<double>(vertices.size());
    if (!Report(progress, fraction, Formatted(kStringLoadingSegment, static_cast<int>(i) + 1))) return Result::kStopped;
    const sProfileVertex a = vertices[i], b = vertices[i + 1];
    const SegmentLoad load = LoadCorridor(a, b, limit);
    if (load == SegmentLoad::kStopped) return Result::kStopped;
    if (load == SegmentLoad::kOutOfMemory) {
      m_segments.clear();
      // The message appears after LoadCorridor has returned and let go of the writer, so the
      // buffer is not locked while the user reads it.
      Ui::Message(GetMelvoString(kStringOutOfMemory), "Melvo", Ui::MessageKind::Error);
      return Result::kOutOfMemory;
    }
    if (load == SegmentLoad::kTooMany) {
      // A segment from x = 0 to 100 becomes 0 to 50 and 50 to 100, and each half may be split
      // again.
      vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      sProfileVertex{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
      ++m_splits;
      if (!Report(progress, fraction, GetMelvoString(kStringSplittingSegment))) return Result::kStopped;
      continue;
    }
    sProfileSegment segment;
    segment.startX = a.x;
    segment.startY = a.y;
    segment.endX = b.x;
    segment.endY = b.y;
    segment.startDistance = distance;
    // A segment without soundings, or whose triangulation fails, is still stored with no points,
    // so that its length counts in the distances after it.
    if (m_buffer.PointCount() > 0) {
      if (!Report(progress, fraction, GetMelvoString(kStringProcessing))) return Result::kStopped;
      if (m_buffer.Triangulate()) CollectCrossings(segment);
    }
    // Must follow the crossings, which use the distance at the segment's start: lengths 30 and 40
    // give starts of 0 and 30.
    distance += segment.Length();
    m_segments.push_back(std::move(segment));
    ++i;
  }

  for (std::size_t s = 0; s < m_segments.size(); ++s) {
    if (!Report(progress, 0.90, Formatted(kStringSortingSegment, static_cast<int>(s) + 1))) return Result::kStopped;
    std::vector<sProfilePoint>& points = m_segments[s].points;
    // Crossings arrive in triangle order, and an edge shared by two triangles gives its point
    // twice. Sorting brings such twins together, which Thin relies on to drop them.
    std::stable_sort(points.begin(), points.end(),
              [](const sProfilePoint& l, const sProfilePoint& r) { return l.distance < r.distance; });
  }
  for (std::size_t s = 0; s < m_segments.size(); ++s) {
    if (!Report(progress, 0.95, Formatted(kStringOptimizingSegment, static_cast<int>(s) + 1))) return Result::kStopped;
    Thin(m_segments[s].points);
  }
  return Result::kDone;
}

CHeightProfile::SegmentLoad CHeightProfile::LoadCorridor(const sProfileVertex& a, const sProfileVertex& b,
                                                         int64_t limit) {
  CWriter writer(m_buffer.DataLock());
  // Emptied before the early return below, or the previous segment's soundings would be
  // triangulated again for this one.
  m_buffer.Clear();
  const CRealPolygon corridor = Corridor(a, b);
  // A segment of no length has no corridor.
  if (corridor.IsEmpty() || !m_model.IsOpen()) return SegmentLoad::kLoaded;
  // The shortest length that may split is 0.02: a segment of 0.03 is halved to 0.015, and those
  // halves take all their soundings whatever the limit.
  const bool maySplit = std::hypot(b.x - a.x, b.y - a.y) >= kShortestSplit;

  VYK::ZLD2::CZLDIterator it(m_model);
  it.SetPolygon(corridor, false);
  VYK::ZLD2::SZLDSounding s;
  sMelvoPoint point{};
  int64_t added = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    // Disabled soundings are skipped before counting, so they do not push a corridor over the
    // limit.
    if (s.flags & 1) continue;
    point.x = s.x;
    point.y = s.y;
    point.z = s.height;
    point.sequence = static_cast<int32_t>(added);
    point.ping = s.ping;
    point.flags = s.flags;
    point.attribute = s.attribute;
    point.sectionId = s.sectionId;
    point.index = s.index;
    if (m_buffer.AddPoint(point) < 0) {
      m_buffer.Clear();
      return SegmentLoad::kOutOfMemory;
    }
    // A corridor holding exactly the limit is accepted; the next sounding triggers the split. The
    // partial load is thrown away, as each half loads its own corridor.
    if (++added > limit && maySplit) {
      m_buffer.Clear();
      return SegmentLoad::kTooMany;
    }
  }
  return SegmentLoad::kLoaded;
}

CRealPolygon CHeightProfile::Corridor(const sProfileVertex& a, const sProfileVertex& b) {
  CRealPolygon corridor;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length is refused along with zero.
  if (!(length > 0.0) || !std::isfinite(length)) return corridor;
  // The segment's normal scaled to the half width. For (0, 0) to (100, 0) it is (0, 10), giving
  // the corners (0, 10), (100, 10), (100, -10) and (0, -10), in order around the rectangle.
  const double nx = -dy / length * kCorridorHalfWidth, ny = dx / length * kCorridorHalfWidth;
  corridor.AddPoint(a.x + nx, a.y + ny);
  corridor.AddPoint(b.x + nx, b.y + ny);
  corridor.AddPoint(b.x - nx, b.y - ny);
  corridor.AddPoint(a.x - nx, a.y - ny);
  return corridor;
}

void CHeightProfile::CollectCrossings(sProfileSegment& segment) {
  // Taken after LoadCorridor has released the writer, and held for the whole loop because the loop
  // reads the buffer's arrays directly.
  CPointBufferReadLock reader(m_buffer.DataLock());
  const sMelvoPoint* points = m_buffer.Points();
  const sMelvoTriangle* triangles = m_buffer.Triangles();
  const int32_t count = m_buffer.TriangleCount();
  const double ax = segment.startX, ay = segment.startY, bx = segment.endX, by = segment.endY;
  const double dx = bx - ax, dy = by - ay;
  for (int32_t t = 0; t < count; ++t) {
    const sMelvoTriangle& tri = triangles[t];
    const sMelvoPoint &p0 = points[tri.a], &p1 = points[tri.b], &p2 = points[tri.c];
    // Triangles wholly on one side of the segment's line cannot cross it.
    const double s0 = dx * (p0.y - ay) - dy * (p0.x - ax);
    const double s1 = dx * (p1.y - ay) - dy * (p1.x - ax);
    const double s2 = dx * (p2.y - ay) - dy * (p2.x - ax);
    // The strict comparisons let a triangle through that merely touches the line with a corner.
    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) continue;
    const sTrianglePoint v0{p0.x, p0.y, p0.z}, v1{p1.x, p1.y, p1.z}, v2{p2.x, p2.y, p2.z};
    CrossEdges(ax, ay, bx, by, segment.startDistance, v0, v1, segment.points);
    CrossEdges(ax, ay, bx, by, segment.startDistance, v1, v2, segment.points);
    CrossEdges(ax, ay, bx, by, segment.startDistance, v2, v0, segment.points);
  }
}

// Example: segment (0, 0) to (10, 0) with startDistance 5, edge from (4, -2) at height 10 to (4,
// 2) at height 20. The sides are -20 and 20, so u is 0.5 and the point is (4, 0) at height 15; t
// is 0.4, which puts it 4 along the segment at profile distance 9.
void CHeightProfile::CrossEdges(double ax, double ay, double bx, double by, double startDistance,
                                const sTrianglePoint& p, const sTrianglePoint& q, std::vector<sProfilePoint>& out) {
  const double dx = bx - ax, dy = by - ay;
  const double lengthSquared = dx * dx + dy * dy;
  if (!(lengthSquared > 0.0)) return;
  // Signed distances (times the segment's length) of the edge's ends from the segment's line.
  const double sp = dx * (p.y - ay) - dy * (p.x - ax);
  const double sq = dx * (q.y - ay) - dy * (q.x - ax);
  if ((sp > 0 && sq > 0) || (sp < 0 && sq < 0)) return;
  // With equal signs ruled out above, equal values mean that both are zero; leaving here also
  // keeps the division below from dividing by zero.
  if (sp == sq) return;  // the edge lies along the line (or has no length): no single crossing
  // Where along the edge, 0 at p and 1 at q; the edge's ends lie on both sides (or on the line),
  // so the point lies on the edge.
  const double u = sp / (sp - sq);
  const double x = p.x + u * (q.x - p.x), y = p.y + u * (q.y - p.y);
  // Where along the segment; only crossings of the segment itself belong to it.
  const double t = ((x - ax) * dx + (y - ay) * dy) / lengthSquared;
  // Rounding can put a crossing at a segment's end slightly outside 0 to 1. The slack keeps it,
  // and the clamp below holds its distance within the segment.
  constexpr double kSlack = 1e-12;
  if (t < -kSlack || t > 1.0 + kSlack) return;
  const double along = std::clamp(t, 0.0, 1.0) * std::sqrt(lengthSquared);
  out.push_back({x, y, p.z + (q.z - p.z) * u, startDistance + along});
}

// Does for one list what Compute does in two passes over its segments.
void CHeightProfile::SortAndThin(std::vector<sProfilePoint>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const sProfilePoint& l, const sProfilePoint& r) { return l.distance < r.distance; });
  Thin(points);
}

// Expects points in order of distance, since each is compared with the last one kept, not with its
// direct neighbour. With x at 0, 0.008 and 0.016 and the rest equal, the second is dropped and the
// third stays, so a slow drift is not thinned away.
void CHeightProfile::Thin(std::vector<sProfilePoint>& points) {
  if (points.empty()) return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const sProfilePoint& last = points[kept - 1];
    const sProfilePoint& p = points[i];
    if (std::fabs(p.x - last.x) <= kSamePointTolerance && std::fabs(p.y - last.y) <= kSamePointTolerance &&
        std::fabs(p.height - last.height) <= kSamePointTolerance)
      continue;
    // Compacts in place: kept never passes i, so no unread point is overwritten.
    points[kept++] = p;
  }
  points.resize(kept);
}

double CHeightProfile::Length() const {
  double length = 0.0;
  for (const sProfileSegment& s : m_segments) length += s.Length();
  return length;
}

std::size_t CHeightProfile::PointCount() const {
  std::size_t count = 0;
  for (const sProfileSegment& s : m_segments) count += s.points.size();
  return count;
}

// Each segment's startDistance is not copied, as the points' distances already include it.
sProfileGraph ToProfileGraph(const std::vector<sProfileSegment>& segments) {
  sProfileGraph graph;
  graph.segments.reserve(segments.size());
  for (const sProfileSegment& segment : segments) {
    sProfileGraphSegment& out = graph.segments.emplace_back();
    out.startX = segment.startX;
    out.startY = segment.startY;
    out.endX = segment.endX;
    out.endY = segment.endY;
    out.points.reserve(segment.points.size());
    for (const sProfilePoint& p : segment.points) out.points.push_back({p.x, p.y, p.height, p.distance});
  }
  return graph;
}

}  // namespace Vyk
