/*
 * Projects a cell's point nodes and edges into device coordinates and keeps what falls inside the
 * clip area. BuildDrawingContext clears the context, stores the nodes that pass the inside test,
 * then joins each edge's start node, inner points and end node into one polyline. That polyline is
 * first counted, uncut, against a ray from each non-hole ring, then handed to CutToArea. CutToArea
 * collects the boundary hits, sorts them along the line, makes runs between them and keeps the
 * runs whose midpoint is inside.
 */
#include "DrawingContext.h"

#include <algorithm>
#include <optional>

#include "FeatureVisitor.h"
#include "RingGeometry.h"

namespace Vyk {

// Both maps are keyed by pointers into the previous cell, so they have to be emptied before
// another cell is loaded.
void CCellDrawingContext::Clear() {
  isolatedNodes.clear();
  edges.clear();
  clipArea.Clear();
  crossedEdges.clear();
  transform = nullptr;
  rotation = 0.0;
}

namespace {

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool Overlaps(const Box& o) const { return xMin <= o.xMax && o.xMin <= xMax && yMin <= o.yMax && o.yMin <= yMax; }
};

Box BoxOf(const std::vector<Cad::Point>& points) {
  Box box{points.front().x, points.front().y, points.front().x, points.front().y};
  for (const auto& p : points) {
    box.xMin = std::min(box.xMin, p.x);
    box.xMax = std::max(box.xMax, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.yMax = std::max(box.yMax, p.y);
  }
  return box;
}

Box SegmentBox(const Cad::Point& a, const Cad::Point& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

struct Split {
  std::size_t segment;
  double t;
  Cad::Point point;
  int32_t ring;
  int32_t ringSegment;
};

bool Inside(const Cad::Point& p, const Cad::CAreaSet& area) { return Cad::PointInAreaSet(p, area, false); }

// The inside test of a run of points: the middle of its first segment of non-zero length.
std::optional<bool> RunInside(const std::vector<Cad::Point>& run, const Cad::CAreaSet& area) {
  // Runs are bounded by the splits, so one interior point stands for the whole run. The midpoint
  // is used because the run's ends may lie on the boundary itself. A run with no segment of any
  // length gives nullopt.
  for (std::size_t i = 0; i + 1 < run.size(); ++i)
    if (!(run[i] == run[i + 1])) return Inside({(run[i].x + run[i + 1].x) / 2, (run[i].y + run[i + 1].y) / 2}, area);
  return std::nullopt;
}

void Append(std::vector<Cad::Point>& points, const Cad::Point& p) {
  if (points.empty() || !(points.back() == p)) points.push_back(p);
}

}  // namespace

std::vector<EdgePiece> CutToArea(const std::vector<Cad::Point>& polyline, const Cad::CAreaSet& area) {
  std::vector<EdgePiece> pieces;
  if (polyline.size() < 2 || area.rings.empty()) return pieces;
  const Box lineBox = BoxOf(polyline);
  std::vector<Box> ringBoxes;
  bool anyOverlap = false;
  for (const auto& ring : area.rings) {
    // The placeholder box only keeps ringBoxes at the same indexes as area.rings; empty rings are
    // held back by the size checks here and in the loop below.
    ringBoxes.push_back(ring.points.empty() ? Box{1, 1, 0, 0} : BoxOf(ring.points));
    anyOverlap = anyOverlap || (!ring.points.empty() && ringBoxes.back().Overlaps(lineBox));
  }
  std::vector<Split> splits;
  if (anyOverlap) {
    for (std::size_t k = 0; k + 1 < polyline.size(); ++k) {
      const Cad::Point& a = polyline[k];
      const Cad::Point& b = polyline[k + 1];
      const Box segment = SegmentBox(a, b);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      if (length2 == 0.0) continue;
      for (std::size_t r = 0; r < area.rings.size(); ++r) {
        const auto& ring = area.rings[r].points;
        if (ring.size() < 2 || !ringBoxes[r].Overlaps(segment)) continue;
        for (std::size_t s = 0; s < ring.size(); ++s) {
          const Cad::Point& c = ring[s];
          const Cad::Point& d = ring[(s + 1) % ring.size()];
          if (!SegmentBox(c, d).Overlaps(segment)) continue;
          const auto hit = Cad::IntersectSegments(a, b, c, d);
          if (hit.kind != 2) continue;
          // Projects the hit onto the segment: with a = (0,0), b = (10,0) and a hit at (4,0), t =
          // 4 * 10 / 100 = 0.4.
          const double t = ((hit.point.x - a.x) * dx + (hit.point.y - a.y) * dy) / length2;
          splits.push_back({k, t, hit.point, static_cast<int32_t>(r), static_cast<int32_t>(s)});
        }
      }
    }
  }
  if (splits.empty()) {
    // With no split the line is wholly in or out. The front point decides only when all points
    // coincide and RunInside finds no segment to halve.
    if (RunInside(polyline, area).value_or(Inside(polyline.front(), area))) pieces.push_back({polyline, {}, {}});
    return pieces;
  }
  std::stable_sort(splits.begin(), splits.end(),
                   [](const Split& x, const Split& y) { return x.segment != y.segment ? x.segment < y.segment : x.t < y.t; });

  // Runs between consecutive splits, each classified by its middle.
  struct Run {
    std::vector<Cad::Point> points;
    PieceEnd start, end;
  };
  std::vector<Run> runs(1);
  runs.back().points.push_back(polyline.front());
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < polyline.size(); ++k) {
    for (; next < splits.size() && splits[next].segment == k; ++next) {
      const Split& split = splits[next];
      Run& current = runs.back();
      // A line through a ring vertex can hit both ring segments that meet there. The second hit
      // has the same point and would only add an empty run, so the first hit's ring and segment
      // are kept.
      if (current.points.size() == 1 && current.points.front() == split.point && current.start.onCut) continue;
      Append(current.points, split.point);
      const PieceEnd cut{true, split.ring, split.ringSegment};
      current.end = cut;
      // The split point ends one run and starts the next. A line from (-5,5) to (15,5) split at x
      // = 0 and x = 10 gives runs with midpoints at x = -2.5, 5 and 12.5; for a square from 0 to
      // 10 only the middle one is kept.
      runs.push_back({{split.point}, cut, {}});
    }
    Append(runs.back().points, polyline[k + 1]);
  }
  for (auto& run : runs) {
    const auto inside = RunInside(run.points, area);
    if (!inside || !*inside) continue;
    if (!pieces.empty() && pieces.back().end.onCut && pieces.back().points.back() == run.points.front()) {
      // Runs that only touch the boundary between them stay one piece.
      auto& piece = pieces.back();
      // Skips the run's first point, which repeats the piece's last one.
      piece.points.insert(piece.points.end(), run.points.begin() + 1, run.points.end());
      piece.end = run.end;
      continue;
    }
    pieces.push_back({std::move(run.points), run.start, run.end});
  }
  return pieces;
}

namespace {

class CPointNodes : public S57::CFeatureVisitor {
 public:
  using S57::CFeatureVisitor::Visit;
  void Visit(const S57::CPoint& point) override {
    if (point.node) nodes.push_back(point.node);
  }
  std::vector<const S57::NodeRecord*> nodes;
};

}  // namespace

void BuildDrawingContext(CCellDrawingContext& context, const S57::CCell& cell, const C2DTransform& transform,
                         const Cad::CAreaSet& clipArea) {
  context.Clear();
  context.transform = &transform;
  context.rotation = transform.Rotation();
  context.clipArea.rings = clipArea.rings;
  context.crossedEdges.assign(clipArea.rings.size(), {});

  CPointNodes points;
  static_cast<const S57::CCollection&>(cell).Accept(points);
  for (const S57::NodeRecord* node : points.nodes) {
    const Cad::Point device = transform.Apply({node->x, node->y});
    if (Inside(device, clipArea)) context.isolatedNodes.emplace(node, device);
  }

  std::vector<Cad::Point> device;
  for (const auto& [id, edge] : cell.edges) {
    if (!edge.startNode || !edge.endNode) continue;
    device.clear();
    device.push_back(transform.Apply({edge.startNode->x, edge.startNode->y}));
    for (const auto& p : edge.points) device.push_back(transform.Apply(p));
    device.push_back(transform.Apply({edge.endNode->x, edge.endNode->y}));
    for (std::size_t r = 0; r < clipArea.rings.size(); ++r) {
      const auto& ring = clipArea.rings[r];
      if (ring.hole || ring.points.empty()) continue;
      const Cad::Point origin = ring.points.front();
      int crossings = 0;
      for (std::size_t k = 0; k + 1 < device.size(); ++k) {
        const Cad::Point& a = device[k];
        const Cad::Point& b = device[k + 1];
        // The half-open test counts a line passing through a vertex on the ray once, and it skips
        // level segments, so the divisor below is never zero. With origin (0,0), a = (4,-2) and b
        // = (8,2), x = 4 + 2 * 4 / 4 = 6, right of the origin.
        if ((a.y > origin.y) == (b.y > origin.y)) continue;
        const double x = a.x + (origin.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > origin.x) ++crossings;
      }
      if (crossings % 2) context.crossedEdges[r].insert(edge.recordId);
    }
    auto pieces = CutToArea(device, clipArea);
    // The key is the address of the cell's own record, so the cell must stay in place while the
    // context is used.
    if (!pieces.empty()) context.edges[&edge].pieces = std::move(pieces);
  }
}

}  // namespace Vyk
