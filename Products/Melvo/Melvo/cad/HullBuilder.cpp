/*
 * Turns the soundings of a survey into outline polygons in two stages joined by one accumulated
 * area. The first cuts the survey into overlapping rectangles, triangulates each, chains the sides
 * that belong to a single kept triangle into rings of record indices, and unites those rings, now
 * as coordinates, with the area. The indices hold only for the records of the current rectangle,
 * so each is finished before the next is loaded. The second stage works on a copy of the area,
 * splits, simplifies and cleans it, and can be repeated with other tolerances; it has nothing to
 * deliver until the first has added rings.
 */
#include "HullBuilder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "AreaSetBoolean.h"
#include "IProgress.h"
#include "Logging.h"
#include "RingGeometry.h"
#include "Triangulation.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Cad {

// --- outline chaining ---------------------------------------------------------------------------

HullEdgeChainer::HullEdgeChainer(const sMelvoPoint* records, int32_t count, const std::vector<sMelvoTriangle>& triangles)
    : m_records(records), m_count(count), m_triangles(triangles) {}

// Leaves marking the edge as used to the caller. Within one Chain call edges never become unused
// again, so the cursor only moves forward and each list is walked once in total.
int32_t HullEdgeChainer::NextFree(int32_t vertex) {
  const std::vector<int32_t>& list = m_incident[static_cast<std::size_t>(vertex)];
  std::size_t& cursor = m_cursor[static_cast<std::size_t>(vertex)];
  while (cursor < list.size() && m_edges[static_cast<std::size_t>(list[cursor])].used) ++cursor;
  return cursor < list.size() ? list[cursor] : -1;
}

// The result refers to a member and is overwritten by the next call. For triangles (0,1,2) and
// (1,3,2) the side 1-2 occurs twice and drops out; 0-1, 0-2, 1-3 and 2-3 remain and chain to the
// ring 0, 1, 3, 2, 0.
const std::vector<std::vector<int32_t>>& HullEdgeChainer::Chain(double linkDistance) {
  m_rings.clear();
  m_edges.clear();
  const double limit = linkDistance * linkDistance;
  auto squared = [&](int32_t a, int32_t b) {
    const double dx = m_records[b].x - m_records[a].x, dy = m_records[b].y - m_records[a].y;
    return dx * dx + dy * dy;
  };
  // The edge table in (lower, higher) order: every side of every kept triangle, sorted, so a
  // run of equal pairs is one edge and its length the number of kept triangles that share it.
  std::vector<std::pair<int32_t, int32_t>> sides;
  sides.reserve(3 * m_triangles.size());
  for (const sMelvoTriangle& t : m_triangles) {
    // Lengths are compared squared and in plan, without the height; a side of exactly the link
    // distance is kept.
    if (squared(t.a, t.b) > limit || squared(t.b, t.c) > limit || squared(t.c, t.a) > limit) continue;
    for (auto [p, q] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
      sides.emplace_back(std::min(p, q), std::max(p, q));
  }
  std::sort(sides.begin(), sides.end());
  m_incident.assign(static_cast<std::size_t>(m_count), {});
  m_cursor.assign(static_cast<std::size_t>(m_count), 0);
  for (std::size_t i = 0; i < sides.size();) {
    std::size_t j = i + 1;
    while (j < sides.size() && sides[j] == sides[i]) ++j;
    if (j - i == 1) {  // a side of exactly one kept triangle
      const auto index = static_cast<int32_t>(m_edges.size());
      m_edges.push_back({sides[i].first, sides[i].second, false});
      // Listed under both ends, because the walk may reach the edge from either side.
      m_incident[static_cast<std::size_t>(sides[i].first)].push_back(index);
      m_incident[static_cast<std::size_t>(sides[i].second)].push_back(index);
    }
    i = j;
  }
  for (std::size_t start = 0; start < m_edges.size(); ++start) {
    if (m_edges[start].used) continue;
    m_edges[start].used = true;
    const int32_t a = m_edges[start].first, b = m_edges[start].second;
    std::vector<int32_t> ring;
    int32_t end;
    int32_t next = NextFree(b);
    if (next >= 0) {
      ring = {a, b};
      end = b;
    } else {
      // Nothing leads on from b, so the walk tries the other end. If that fails too, the ring
      // keeps two entries and AddRings skips it.
      next = NextFree(a);
      ring = {b, a};
      end = a;
    }
    // The walk ends only where no unused edge is left, not on reaching its start, so a ring can
    // pass through the same vertex more than once.
    while (next >= 0) {
      sBoundaryEdge& e = m_edges[static_cast<std::size_t>(next)];
      e.used = true;
      end = e.first == end ? e.second : e.first;
      ring.push_back(end);
      next = NextFree(end);
    }
    m_rings.push_back(std::move(ring));
  }
  return m_rings;
}

// --- self-crossings -------------------------------------------------------------------------------

namespace {

// Splits off the first loop of the ring at a crossing; false when none is left.
bool SplitFirstCrossing(std::vector<Point>& ring, std::vector<Point>& loop) {
  const std::size_t n = ring.size();
  if (n <= 3) return false;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    // Starts two segments on, because neighbouring segments always share an end point.
    for (std::size_t j = i + 2; j + 2 < n; ++j) {
      const SegmentIntersection x = IntersectSegments(ring[i], ring[i + 1], ring[j], ring[j + 1]);
      if (x.kind != 2) continue;
      // With a crossing X of segments 1 and 3 in a ring p0 to p5, the loop becomes X, p2, p3 and
      // the rest p0, p1, X, p4, p5. X stands once in the loop, which is therefore not closed by a
      // repeated point.
      loop.assign(1, x.point);
      loop.insert(loop.end(), ring.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  ring.begin() + static_cast<std::ptrdiff_t>(j + 1));
      std::vector<Point> rest(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(i + 1));
      rest.push_back(x.point);
      rest.insert(rest.end(), ring.begin() + static_cast<std::ptrdiff_t>(j + 1), ring.end());
      ring = std::move(rest);
      return true;
    }
  }
  return false;
}

}  // namespace

void SplitSelfCrossings(CAreaSet& set) {
  // The size is read anew on each pass, so appended loops get their turn. This ends because both
  // pieces of a split have fewer points than the ring they came from, and rings of three points or
  // fewer are left alone.
  for (std::size_t r = 0; r < set.rings.size(); ++r) {
    std::vector<Point> loop;
    while (SplitFirstCrossing(set.rings[r].points, loop)) {
      Ring split;
      split.points = std::move(loop);
      set.rings.push_back(std::move(split));  // may move the rings: index again each time
      loop = {};
    }
  }
}

// The records must be the array the rings were chained from. Rings need no orientation or hole
// flag here: the union goes by odd winding, so a ring inside another cuts a hole.
void HullBuilder::AddRings(const sMelvoPoint* records, const std::vector<std::vector<int32_t>>& rings) {
  CAreaSet set;
  for (const std::vector<int32_t>& chained : rings) {
    if (chained.size() <= 2) continue;
    Ring ring;
    ring.points.reserve(chained.size());
    for (int32_t v : chained) ring.points.push_back({records[v].x, records[v].y});
    set.rings.push_back(std::move(ring));
  }
  if (set.rings.empty()) return;
  SplitSelfCrossings(set);
  // A union that fails leaves m_area as it was, and these rings are then not added.
  CombineAreaSets(AreaSetUnion, m_area, set, m_area, true);
}

// --- the survey, rectangle by rectangle ---------------------------------------------------------------

namespace {

void Report(IProgress* progress, double fraction, const char* status) {
  if (!progress) return;
  ProgressInfo info;
  info.fraction = fraction;
  info.status = status;
  progress->Update(info);
}

double RectArea(const CRealRectPosUp& r) { return std::fabs(r.Width() * r.Height()); }

// The margin is the total growth per side length, half of it at each edge.
double GrownArea(const CRealRectPosUp& r, double margin) {
  return (std::fabs(r.Width()) + margin) * (std::fabs(r.Height()) + margin);
}

}  // namespace

bool HullBuilder::GridHasData(CVYKGrid& grid) {
  if (!grid.IsOpen() || !grid.IsLayer(0)) return false;
  CVYKGridIterator cells(grid);
  cells.Start(0, false, true);
  CVYKGridLocalSplitter splitter(grid, 0);
  // The part limit is as high as it can be, since only the total matters here.
  return cells.GetExtent().Width() > 0.0 && splitter.Split(cells.GetExtent(), INT32_MAX) && splitter.GetTotal() > 0;
}

bool HullBuilder::CalculateHull(CVYKGrid& grid, VYK::ZLD2::CZLD& model, double linkDistance, bool automatic,
                                int maximumPoints, IProgress* progress) {
  // Half of the limit goes to the splitter, so anything below 2 would ask for parts of zero
  // points.
  if (!grid.IsOpen() || !grid.IsLayer(0) || maximumPoints < 2) return false;
  CVYKGridIterator cells(grid);
  cells.Start(0, false, true);
  const CRealRectPosUp extent = cells.GetExtent();
  CVYKGridLocalSplitter splitter(grid, 0);
  if (extent.Width() <= 0.0 || !splitter.Split(extent, maximumPoints / 2) || splitter.GetTotal() <= 0) return false;

  LogMessage(0, "Starting Hull calculation with link distance %f (%s), maximum points %d", linkDistance,
             automatic ? "Auto" : "Manual", maximumPoints);
  Report(progress, 0.0, "Preparing hull calculation");

  const double cell = grid.GetBaseCellSize();
  const double d = automatic ? 5.0 * cell : linkDistance;
  // Each rectangle grows by half of m, 1.1 link distances, at each edge: a cell size of 2 in
  // automatic mode gives d = 10, m = 22 and 11 per edge. The automatic link distance is known only
  // after triangulation, so its lower bound of 5 cells serves here.
  const double m = 2.2 * d;
  std::vector<CRealRectPosUp> rectangles = splitter.GetParts();
  int estimate = maximumPoints;
  if (rectangles.size() > 1) {
    // Captures maximumPoints by reference, so the second call below works with the lowered limit.
    // The estimate itself only goes to the log.
    auto estimateOf = [&](const CRealRectPosUp& r) {
      const double a = RectArea(r);
      return a > 0.0 ? static_cast<int>(static_cast<double>(maximumPoints) * GrownArea(r, m) / a) : maximumPoints;
    };
    estimate = estimateOf(rectangles.front());
    const CRealRectPosUp& first = rectangles.front();
    const double height = std::fabs(first.Height()), width = std::fabs(first.Width());
    // Both sides must exceed m, or a root below would reach 1 and the limit would not shrink.
    if (height > m && width > m) {
      // The largest ratio wins, which gives the mildest reduction. For a first rectangle of 88 x
      // 88 and m = 22 the roots are 0.5 and the area ratio is 7744 / 12100 = 0.64, so a limit of
      // 1000 drops to about 640 and the new split asks for about 320 per part.
      const double factor =
          std::max({std::sqrt(m / height), std::sqrt(m / width), RectArea(first) / GrownArea(first, m)});
      maximumPoints = static_cast<int>(static_cast<double>(maximumPoints) * factor);
      if (splitter.Split(extent, static_cast<int64_t>(static_cast<double>(maximumPoints) * 0.5)) &&
          !splitter.GetParts().empty()) {
        // This replaces the list that first refers to, so first must not be used from here on.
        rectangles = splitter.GetParts();
        estimate = estimateOf(rectangles.front());
      }
    }
  }
  LogMessage(0, "Estimated points per area %d", estimate);

  for (CRealRectPosUp& r : rectangles) {
    // The corners may come in either order; they are sorted so that the margin grows the rectangle
    // outwards, with y1 as the upper edge.
    const double x1 = std::min(r.x1, r.x2), x2 = std::max(r.x1, r.x2);
    const double y2 = std::min(r.y1, r.y2), y1 = std::max(r.y1, r.y2);
    r = CRealRectPosUp(x1 - m / 2.0, y1 + m / 2.0, x2 + m / 2.0, y2 - m / 2.0);
  }
  const int count = static_cast<int>(rectangles.size());
  m_rectangleCount = count;
  LogMessage(4, "Calculating Hull for %d rectangles", count);
  double fraction = 0.1;
  // Three stages per rectangle share the 0.9 that follows the initial 0.1. With 3 rectangles a
  // step is 0.1 and the last one ends at 1.0.
  const double step = 0.9 / count / 3.0;

  std::vector<sMelvoPoint> records;
  std::vector<sMelvoTriangle> triangles;
  CRecordTriangulation triangulation;  // flag filter: value 0, mask 1
  for (int loop = 0; loop < count; ++loop) {
    LogMessage(4, "Loop %d", loop);
    fraction += step;
    Report(progress, fraction, "Loading data...");
    records.clear();
    VYK::ZLD2::CZLDIterator it(model);
    it.SetRectangle(rectangles[static_cast<std::size_t>(loop)], false);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      if (s.flags & 1) continue;
      sMelvoPoint p{};
      p.x = s.x;
      p.y = s.y;
      p.z = s.height;
      p.flags = s.flags;
      records.push_back(p);
    }
    LogMessage(4, "Triangulating %d points", static_cast<int>(records.size()));
    fraction += step;
    Report(progress, fraction, "Triangulating...");
    int32_t triangleCount = 0;
    double meanSide = 0.0;
    triangulation.TriangulateWithNormals(records.data(), static_cast<int32_t>(records.size()), triangleCount, meanSide,
                                         triangles);
    LogMessage(4, "Triangulated %d triangles with and avergage link distance %f", triangleCount, meanSide);
    fraction += step;
    // The third step is already counted, so skipping a rectangle without triangles keeps the
    // progress in line.
    if (triangleCount < 1) continue;
    const double link = automatic ? std::max(5.0 * meanSide, 5.0 * cell) : linkDistance;
    m_lastLinkDistance = link;
    Report(progress, fraction, "Calculating hull...");
    // The chainer keeps pointers to records and triangles, so neither may change until AddRings
    // has taken the coordinates.
    HullEdgeChainer chainer(records.data(), static_cast<int32_t>(records.size()), triangles);
    AddRings(records.data(), chainer.Chain(link));
  }
  // Also true when no rectangle gave a triangle; the area is then unchanged.
  return true;
}

// --- finishing ----------------------------------------------------------------------------------------

namespace {

void CloseRing(std::vector<Point>& ring) {
  if (!ring.empty() && !(ring.back() == ring.front())) ring.push_back(ring.front());
}

// Tests a square box including its border, the same shape FinishHull unites around a shared
// vertex, so its corners can count as near.
bool Near(const Point& p, const Point& v, double t) { return std::fabs(p.x - v.x) <= t && std::fabs(p.y - v.y) <= t; }

// Drops points closer than t to their predecessor (the ring's first point stays).
void DropClosePoints(std::vector<Point>& ring, double t) {
  const double limit = t * t;
  std::size_t i = 0;
  while (i + 1 < ring.size()) {
    if (SquaredDistance(ring[i], ring[i + 1]) < limit) {
      if (i == 0) {
        ring.erase(ring.begin() + 1);
        continue;  // the first point against its new neighbour
      }
      // Past the first point the earlier of the pair goes: with t = 1 and positions 0, 3, 3.5, 6
      // on a line, 3 is erased and 3.5 stays. With t = 0 nothing is dropped, as no squared
      // distance is below 0.
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      continue;  // the pair that starts at the later point, now at i
    }
    ++i;
  }
}

}  // namespace

void HullBuilder::FinishHull(double optimiseTolerance, double mergeTolerance) {
  m_result.clear();
  m_result.push_back(m_area);
  SplitIntoSimpleAreas(m_result);

  if (optimiseTolerance > 0.0) {
    for (CAreaSet& set : m_result) {
      for (Ring& ring : set.rings) {
        std::vector<Point> simplified;
        SimplifyRingEnclosing(ring.points, simplified, true, optimiseTolerance);
        ring.points = std::move(simplified);
      }
    }
  }

  const double t = mergeTolerance;
  // Vertices that occur in more than one place over all rings.
  std::vector<Point> shared;
  {
    std::set<std::pair<double, double>> seen;
    for (CAreaSet& set : m_result) {
      NormaliseRingNesting(set);
      for (const Ring& ring : set.rings) {
        std::size_t n = ring.points.size();
        // The repeated closing point is left out, or every closed ring would report its own start
        // as shared.
        if (n > 1 && ring.points.back() == ring.points.front()) --n;
        for (std::size_t i = 0; i < n; ++i) {
          const Point& p = ring.points[i];
          if (!seen.insert({p.x, p.y}).second && (shared.empty() || !(shared.back() == p))) shared.push_back(p);
        }
      }
    }
  }
  if (!shared.empty()) {
    // A shared vertex comes from a ring in m_result, so a first set exists here.
    CAreaSet united = m_result.front();
    for (std::size_t i = 1; i < m_result.size(); ++i) CombineAreaSets(AreaSetUnion, united, m_result[i], united, true);
    for (const Point& v : shared) {
      CAreaSet square;
      Ring ring;
      // Widens a contact in a single point into an area: for t = 0.5 and the vertex (10, 20) the
      // square spans 9.5 to 10.5 and 19.5 to 20.5.
      ring.points = {{v.x + t, v.y + t}, {v.x + t, v.y - t}, {v.x - t, v.y - t}, {v.x - t, v.y + t}};
      square.rings.push_back(std::move(ring));
      NormaliseRingNesting(square);
      CombineAreaSets(AreaSetUnion, united, square, united, true);
    }
    for (const Point& v : shared) {
      for (Ring& ring : united.rings) {
        std::vector<Point>& p = ring.points;
        const std::size_t n = p.size();
        // Merging three vertices into one removes two, so a ring of 5 keeps 3; smaller rings are
        // left alone.
        if (n <= 4) continue;
        for (std::size_t i = 0; i < n; ++i) {
          const std::size_t j = (i + 1) % n, k = (i + 2) % n;
          if (!Near(p[i], v, t) || !Near(p[j], v, t) || !Near(p[k], v, t)) continue;
          // Must come before the erases, which can shift this entry: in a ring of 5 with i = 4, j
          // = 0 and k = 1 the mean ends up at index 2.
          p[i] = {(p[i].x + p[j].x + p[k].x) / 3.0, (p[i].y + p[j].y + p[k].y) / 3.0};
          // Erase the later index first so the earlier stays where it is.
          const std::size_t hi = std::max(j, k), lo = std::min(j, k);
          p.erase(p.begin() + static_cast<std::ptrdiff_t>(hi));
          p.erase(p.begin() + static_cast<std::ptrdiff_t>(lo));
          break;
        }
      }
    }
    m_result.assign(1, std::move(united));
  }

  for (CAreaSet& set : m_result) {
    for (Ring& ring : set.rings) {
      // Closing first lets the distance test cover the side from the last point back to the first.
      CloseRing(ring.points);
      DropClosePoints(ring.points, t);
    }
    std::erase_if(set.rings, [](const Ring& r) { return r.points.size() < 3; });
  }
  std::erase_if(m_result, [](const CAreaSet& s) { return s.rings.empty(); });

  for (CAreaSet& set : m_result)
    for (Ring& ring : set.rings) CloseRing(ring.points);
  // After the union above all rings sit in one set, so they are divided again.
  SplitIntoSimpleAreas(m_result);
  for (CAreaSet& set : m_result) {
    for (Ring& ring : set.rings) {
      const double area = RingArea(ring.points);
      // The sign of the area gives the direction: an outer ring of area -12 is reversed, a hole of
      // -12 stays. Reversing keeps a closed ring closed.
      if ((ring.hole && area > 0.0) || (!ring.hole && area < 0.0)) std::reverse(ring.points.begin(), ring.points.end());
    }
  }
}

}  // namespace Vyk::Cad
