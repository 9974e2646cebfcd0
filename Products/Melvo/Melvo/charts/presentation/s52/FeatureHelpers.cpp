/*
 * Answers the questions that chart symbolization asks about a feature: its attribute values, the
 * features at the same place or on the same edges, and the depth areas under or next to it.
 * Spatial questions go through a grid index for each cell, built on first use, kept in a
 * process-wide map and rebuilt when the cell no longer matches it. Line and area searches first
 * settle the edges shared with depth areas and then test the remaining edges geometrically.
 * Settings and cells come from the symbolization registry. The indexes hold raw pointers into the
 * cells, so they must be dropped when a cell changes or goes.
 */
#include "FeatureHelpers.h"

#include <cfloat>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "EdgeExtracter.h"
#include "FeatureGeometry.h"
#include "RingGeometry.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

using S57::CArea;
using S57::CCell;
using S57::CFeature;
using S57::CLine;
using S57::CPoint;
using S57::EdgeExtent;
using S57::EdgeRecord;
using S57::NodeRecord;

namespace {

constexpr uint32_t ClassDEPARE = 42;
constexpr uint32_t ClassDRGARE = 46;
constexpr uint32_t ClassLNDARE = 71;
constexpr uint32_t ClassUNSARE = 154;
constexpr int AttributeDRVAL1 = 87;

// Compares the exact type, so a class derived from CArea would not count. The static_casts further
// down rely on these tests.
bool IsArea(const CFeature& feature) { return feature.Type() == typeid(CArea); }
bool IsLine(const CFeature& feature) { return feature.Type() == typeid(CLine); }
bool IsPoint(const CFeature& feature) { return feature.Type() == typeid(CPoint); }

// Polyline and PolylineExtent dereference both nodes, so edges that fail this test are kept out of
// the index and of the geometric searches.
bool HasNodes(const EdgeRecord& edge) { return edge.startNode && edge.endNode; }

Cad::Point NodePoint(const NodeRecord& node) { return {node.x, node.y}; }

// Start node, interior points, end node.
std::vector<Cad::Point> Polyline(const EdgeRecord& edge) {
  std::vector<Cad::Point> points;
  points.reserve(edge.points.size() + 2);
  points.push_back(NodePoint(*edge.startNode));
  points.insert(points.end(), edge.points.begin(), edge.points.end());
  points.push_back(NodePoint(*edge.endNode));
  return points;
}

// Covers the interior points as well as the nodes, unlike EdgeExtents, which looks at nodes only.
EdgeExtent PolylineExtent(const EdgeRecord& edge) {
  EdgeExtent e{edge.startNode->x, edge.startNode->y, edge.startNode->x, edge.startNode->y};
  auto grow = [&e](double x, double y) {
    e.xMin = std::min(e.xMin, x);
    e.xMax = std::max(e.xMax, x);
    e.yMin = std::min(e.yMin, y);
    e.yMax = std::max(e.yMax, y);
  };
  for (const auto& p : edge.points) grow(p.x, p.y);
  grow(edge.endNode->x, edge.endNode->y);
  return e;
}

// The comparisons include equality, so extents that merely touch overlap.
bool Overlap(const EdgeExtent& a, const EdgeExtent& b) {
  return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

bool HasDepthAreaUser(const EdgeRecord& edge) {
  return FindFirstDepthArea(edge.users.begin(), edge.users.end()) != edge.users.end();
}

// ---- Per-cell index ----

class CellIndex {
 public:
  // Stores pointers into the cell's edges and children, so the index is usable only while those
  // keep their addresses.
  explicit CellIndex(const CCell& cell) { Build(cell); }

  // A cheap test for staleness by serial, counts and the addresses of the first and last entries.
  // A node moved in place does not show here; S52StartCell or ResetFeatureIndexes drops the index
  // in such a case.
  bool Matches(const CCell& cell) const {
    return serial == cell.serial && edgeCount == cell.edges.size() && childCount == cell.children.size() &&
           firstEdge == (cell.edges.empty() ? nullptr : &cell.edges.begin()->second) &&
           lastEdge == (cell.edges.empty() ? nullptr : &cell.edges.rbegin()->second) &&
           lastChild == (cell.children.empty() ? nullptr : cell.children.back().get());
  }

  // Whether a ray from the point towards decreasing x can meet any edge at all.
  bool RayPossible(double x, double y) const {
    // There is no test against xMax: a point to the right of all edges can still meet them on its
    // way left, while one left of xMin cannot. NaN coordinates are refused before they reach the
    // bucket arithmetic.
    return !edges.empty() && !std::isnan(x) && !std::isnan(y) && y >= bounds.yMin && y <= bounds.yMax &&
           x >= bounds.xMin;
  }
  // Calls visit (position) for the wide edges, then for the edges of the point's row of buckets
  // from its column leftwards, each once, while more (the column) says a further column can
  // still matter.
  template <class Visit, class More>
  void VisitRayCandidates(double x, double y, Visit&& visit, More&& more) const {
    // Wide edges are in no bucket and must be visited separately. Going first, they may also
    // supply a crossing that lets the column walk stop sooner.
    for (uint32_t i : wide) visit(i);
    const int row = ClampRow(y);
    // A new stamp makes all marks in seen outdated at once, without clearing the vector for each
    // query.
    ++stamp;
    for (int col = ClampColumn(x); col >= 0 && more(col); --col)
      for (uint32_t i : buckets[static_cast<std::size_t>(row * columns + col)])
        if (seen[i] != stamp) {
          seen[i] = stamp;
          visit(i);
        }
  }
  int ColumnOf(double x) const { return ClampColumn(x); }

  // Positions (ascending) of the edges whose extents overlap the rectangle.
  void EdgesOverlapping(const EdgeExtent& r, std::vector<uint32_t>& out) const {
    out.clear();
    if (edges.empty()) return;
    if (r.xMax < bounds.xMin || r.xMin > bounds.xMax || r.yMax < bounds.yMin || r.yMin > bounds.yMax) {
      for (uint32_t i : wide)
        if (Overlap(extents[i], r)) out.push_back(i);
      return;
    }
    const int c0 = ClampColumn(r.xMin), c1 = ClampColumn(r.xMax);
    const int r0 = ClampRow(r.yMin), r1 = ClampRow(r.yMax);
    // Once the rectangle covers more than a quarter of the buckets, a plain pass over all edges is
    // used. In a 20 x 20 grid, 11 x 10 buckets give 110 * 4 = 440 > 400, so that pass runs; its
    // output is already ascending.
    const long cellsCovered = static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1);
    if (cellsCovered * 4 > static_cast<long>(buckets.size())) {
      for (uint32_t i = 0; i < edges.size(); ++i)
        if (Overlap(extents[i], r)) out.push_back(i);
      return;
    }
    ++stamp;
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col)
        for (uint32_t i : buckets[static_cast<std::size_t>(row * columns + col)])
          if (seen[i] != stamp && Overlap(extents[i], r)) {
            // An edge lies in every bucket its extent covers; the mark keeps it from being
            // reported twice.
            seen[i] = stamp;
            out.push_back(i);
          }
    for (uint32_t i : wide)
      if (Overlap(extents[i], r)) out.push_back(i);
    // Buckets deliver edges in grid order. Sorting restores table order, so callers see the same
    // sequence whichever branch ran.
    std::sort(out.begin(), out.end());
  }

  std::vector<const EdgeRecord*> edges;  // with both nodes, in table order
  // Parallel to edges: position i in both vectors is the same edge, and the buckets store these
  // positions.
  std::vector<EdgeExtent> extents;
  // Keyed by the node object itself, whereas pointsByPosition also brings together points on
  // different nodes with exactly equal coordinates.
  std::unordered_map<const NodeRecord*, std::vector<const CPoint*>> pointsByNode;
  std::map<std::pair<double, double>, std::vector<const CPoint*>> pointsByPosition;

 private:
  void Build(const CCell& cell) {
    serial = cell.serial;
    edgeCount = cell.edges.size();
    childCount = cell.children.size();
    firstEdge = cell.edges.empty() ? nullptr : &cell.edges.begin()->second;
    lastEdge = cell.edges.empty() ? nullptr : &cell.edges.rbegin()->second;
    lastChild = cell.children.empty() ? nullptr : cell.children.back().get();
    for (const auto& [id, edge] : cell.edges) {
      if (!HasNodes(edge)) continue;
      edges.push_back(&edge);
      extents.push_back(PolylineExtent(edge));
    }
    for (const auto& child : cell.children) {
      if (!child || !IsPoint(*child)) continue;
      const auto* point = static_cast<const CPoint*>(child.get());
      if (!point->node) continue;
      pointsByNode[point->node].push_back(point);
      pointsByPosition[{point->node->x, point->node->y}].push_back(point);
    }
    // Without edges there are no buckets, so a query must check for an empty edge list before it
    // computes a bucket.
    if (edges.empty()) return;
    bounds = extents[0];
    for (const auto& e : extents) {
      bounds.xMin = std::min(bounds.xMin, e.xMin);
      bounds.yMin = std::min(bounds.yMin, e.yMin);
      bounds.xMax = std::max(bounds.xMax, e.xMax);
      bounds.yMax = std::max(bounds.yMax, e.yMax);
    }
    const double n = static_cast<double>(edges.size());
    // Aims at about two edges per bucket: 800 edges give sqrt(400) = 20, a 20 x 20 grid. The cap
    // of 512 limits the grid to 262,144 buckets.
    columns = rows = std::clamp(static_cast<int>(std::sqrt(n / 2.0)), 1, 512);
    cellWidth = (bounds.xMax - bounds.xMin) / columns;
    cellHeight = (bounds.yMax - bounds.yMin) / rows;
    // If all edges share one x, the width is zero; a single column then avoids a division by zero
    // in ClampColumn. The negated test catches NaN too.
    if (!(cellWidth > 0.0)) columns = 1, cellWidth = 0.0;
    if (!(cellHeight > 0.0)) rows = 1, cellHeight = 0.0;
    buckets.assign(static_cast<std::size_t>(columns * rows), {});
    seen.assign(edges.size(), 0);
    // An edge may fill at most a sixteenth of the grid, but 16 buckets are always allowed: 400
    // buckets give a limit of 25, 100 buckets one of 16. Longer edges go to wide, which saves many
    // bucket entries.
    const long limit = std::max<long>(16, static_cast<long>(buckets.size()) / 16);
    for (uint32_t i = 0; i < edges.size(); ++i) {
      const EdgeExtent& e = extents[i];
      const int c0 = ClampColumn(e.xMin), c1 = ClampColumn(e.xMax);
      const int r0 = ClampRow(e.yMin), r1 = ClampRow(e.yMax);
      if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > limit) {
        wide.push_back(i);
        continue;
      }
      for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) buckets[static_cast<std::size_t>(row * columns + col)].push_back(i);
    }
  }

  // Positions outside the bounds fall into the border column, and xMax itself, which would give
  // index columns, into the last one. Clamping happens in double, so a far-off value cannot
  // overflow the conversion to int.
  int ClampColumn(double x) const {
    if (cellWidth <= 0.0) return 0;
    const double c = std::floor((x - bounds.xMin) / cellWidth);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
  }
  int ClampRow(double y) const {
    if (cellHeight <= 0.0) return 0;
    const double r = std::floor((y - bounds.yMin) / cellHeight);
    return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(rows - 1)));
  }

  int32_t serial = 0;
  std::size_t edgeCount = 0, childCount = 0;
  const EdgeRecord* firstEdge = nullptr;
  const EdgeRecord* lastEdge = nullptr;
  const CFeature* lastChild = nullptr;
  EdgeExtent bounds;
  int columns = 1, rows = 1;
  double cellWidth = 0.0, cellHeight = 0.0;
  std::vector<std::vector<uint32_t>> buckets;
  std::vector<uint32_t> wide;  // edges spanning many buckets, checked on every query
  // For each edge, the stamp of the last query that met it. Const queries write here, so two
  // threads must not query the same index at once.
  mutable std::vector<uint32_t> seen;
  mutable uint32_t stamp = 0;
};

// The map is allocated once and not destroyed, so it stays usable while other static objects are
// torn down at exit.
std::unordered_map<const CCell*, std::unique_ptr<CellIndex>>& Indexes() {
  static auto* indexes = new std::unordered_map<const CCell*, std::unique_ptr<CellIndex>>();
  return *indexes;
}

// The reference is good until this index is rebuilt or erased, or until a new cell causes the map
// to be cleared. Use it within one query and do not store it.
const CellIndex& IndexOf(const CCell& cell) {
  auto& indexes = Indexes();
  auto it = indexes.find(&cell);
  if (it != indexes.end() && it->second->Matches(cell)) return *it->second;
  // Bounds the memory: with 32 indexes held, a cell without one clears them all. Rebuilding a
  // stale index replaces only its own entry.
  if (it == indexes.end() && indexes.size() >= 32) indexes.clear();
  auto& slot = indexes[&cell];
  slot = std::make_unique<CellIndex>(cell);
  return *slot;
}

// The feature's edges in extraction order, those without both nodes left out.
EdgeList FeatureEdges(const CFeature& feature) {
  S57::EdgeExtracter extracter;
  feature.Accept(extracter);
  EdgeList edges;
  edges.reserve(extracter.edges.size());
  for (const EdgeRecord* edge : extracter.edges)
    if (HasNodes(*edge)) edges.push_back(edge);
  return edges;
}

// Removes every occurrence, so an edge that the feature uses twice disappears completely.
void RemoveEdge(EdgeList& edges, const EdgeRecord* edge) { std::erase(edges, edge); }

// Compares node objects and not coordinates; two nodes at the same position do not count as
// shared.
bool SharesNode(const EdgeRecord& c, const EdgeRecord& h) {
  return c.startNode == h.startNode || c.startNode == h.endNode || c.endNode == h.startNode || c.endNode == h.endNode;
}

// Tries each pair of segments and stops at the first result of kind 2; other kinds do not count as
// meeting. The cost is the product of the segment counts, so callers compare extents first.
bool PolylinesMeet(const std::vector<Cad::Point>& a, const std::vector<Cad::Point>& b) {
  for (std::size_t i = 0; i + 1 < a.size(); ++i)
    for (std::size_t j = 0; j + 1 < b.size(); ++j)
      if (Cad::IntersectSegments(a[i], a[i + 1], b[j], b[j + 1]).kind == 2) return true;
  return false;
}

// Whether the reference of the area's own to the edge has the orientation and usage of R.
bool SameSide(const CFeature& user, const S57::CFeatureEdge& reference) {
  // Two areas that use an edge with equal orientation and usage lie on the same side of it. A
  // neighbour across the edge refers to it the other way round and is refused.
  if (!IsArea(user)) return false;
  const auto* own = static_cast<const CArea&>(user).FindEdgeReference(reference.edge);
  return own && own->orientation == reference.orientation && own->usage == reference.usage;
}

// CAD areas of the depth areas met during one search, converted once each.
class AreaCache {
 public:
  // Null when the area's rings cannot be built.
  const Cad::CArea* Get(const CFeature& feature) {
    // A failed conversion is remembered as well, so it is not tried again. Entries of an
    // unordered_map keep their addresses as it grows, so returned pointers last as long as the
    // cache. The feature must be an area, as the cast is unchecked.
    auto [it, inserted] = areas.try_emplace(&feature);
    if (inserted) {
      it->second.ok = S57::BuildCadArea(static_cast<const CArea&>(feature), it->second.area);
    }
    return it->second.ok ? &it->second.area : nullptr;
  }

 private:
  struct Entry {
    Cad::CArea area;
    bool ok = false;
  };
  std::unordered_map<const CFeature*, Entry> areas;
};

// True when DRVAL1 is at least the contour, with a tolerance of 0.001. For a contour of 10, a
// DRVAL1 of 9.9995 passes and 9.99 does not. A feature without a readable DRVAL1 gives false.
bool DepthBelowContour(const CFeature& feature, double contour) {
  const auto drval1 = ReadFloatAttribute(feature, AttributeDRVAL1);
  return drval1 && !(static_cast<double>(*drval1) + 0.001 < contour);
}

}  // namespace

// ---- Attribute reading ----

const AttributeList* ReadListAttribute(const CFeature& feature, int code) {
  // The pointer leads into the feature's own attribute and is valid only while that stays in
  // place. A missing attribute and one of another type both give null.
  const auto it = feature.attributes.find(code);
  if (it == feature.attributes.end()) return nullptr;
  return std::get_if<AttributeList>(&it->second);
}

// An integer value is not converted: only a stored float counts, and NaN or infinity reads as
// absent, so callers can compare the result directly.
std::optional<float> ReadFloatAttribute(const CFeature& feature, int code) {
  const auto it = feature.attributes.find(code);
  if (it == feature.attributes.end()) return std::nullopt;
  const float* value = std::get_if<float>(&it->second);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value;
}

std::optional<int32_t> ReadIntAttribute(const CFeature& feature, int code) {
  const auto it = feature.attributes.find(code);
  if (it == feature.attributes.end()) return std::nullopt;
  const int32_t* value = std::get_if<int32_t>(&it->second);
  if (!value) return std::nullopt;
  return *value;
}

// Returns a copy, and a present but empty text still counts as a value.
std::optional<std::string> ReadTextAttribute(const CFeature& feature, int code) {
  const auto it = feature.attributes.find(code);
  if (it == feature.attributes.end()) return std::nullopt;
  const std::string* value = std::get_if<std::string>(&it->second);
  if (!value) return std::nullopt;
  return *value;
}

// ---- Value lists ----

bool ListContains(const AttributeList& list, int32_t value) { return FindInList(list, value) != list.end(); }

// Entries are widened to int for the comparison, so a value outside the 16-bit range, such as
// 70000, is simply not found and does not wrap to 4464.
AttributeList::const_iterator FindInList(const AttributeList& list, int32_t value) {
  return std::find_if(list.begin(), list.end(), [value](int16_t v) { return v == value; });
}

void SortValueList(AttributeList::iterator begin, AttributeList::iterator end) { std::stable_sort(begin, end); }

// Joins the values with commas and no blanks: {4, 3, 4} becomes "4,3,4", and an empty list gives
// an empty text. The result is always true.
bool FormatValueList(const AttributeList& list, std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(list[i]);
  }
  text = std::move(out);
  return true;
}

std::vector<CLineSegment> MakeInstructionList(int32_t kind, int32_t value, int16_t width, uint8_t alpha) {
  return {CLineSegment(kind, value, width, alpha)};
}

// ---- Feature collections ----

FeatureList& CollectCoLocatedPoints(const CCell& cell, const CPoint& point, FeatureList& features) {
  // Matches are appended to what the list already holds. The point itself is among them when it is
  // a child of the cell.
  if (!point.node) return features;
  const auto& index = IndexOf(cell);
  const auto it = index.pointsByNode.find(point.node);
  if (it != index.pointsByNode.end()) features.insert(features.end(), it->second.begin(), it->second.end());
  return features;
}

// Finds points by exactly equal coordinates, without tolerance, so it works across different node
// objects, for example with a point from another cell.
FeatureList& CollectCoLocatedPointsByPosition(const CCell& cell, const CPoint& point, FeatureList& features) {
  if (!point.node) return features;
  const auto& index = IndexOf(cell);
  const auto it = index.pointsByPosition.find({point.node->x, point.node->y});
  if (it != index.pointsByPosition.end()) features.insert(features.end(), it->second.begin(), it->second.end());
  return features;
}

int CountFeaturesOfClass(const FeatureList& features, uint32_t objectClass) {
  return static_cast<int>(std::count_if(features.begin(), features.end(), [objectClass](const CFeature* f) {
    return f && f->objectClass == objectClass;
  }));
}

FeatureList::const_iterator FindFirstFeatureOfClasses(FeatureList::const_iterator begin,
                                                      FeatureList::const_iterator end,
                                                      const std::set<uint32_t>& classes) {
  return std::find_if(begin, end, [&classes](const CFeature* f) { return f && classes.count(f->objectClass); });
}

// Two features are neighbours here when they use a common edge. Each is output once, in the order
// first met, however many edges are shared; entries already in the output are not checked.
void CollectEdgeNeighbours(const CFeature& feature, uint32_t objectClass, FeatureList& output) {
  if (!IsLine(feature) && !IsArea(feature)) return;
  S57::EdgeExtracter extracter;
  feature.Accept(extracter);
  std::set<const CFeature*> met;
  for (const EdgeRecord* edge : extracter.edges)
    for (const CFeature* user : edge->users)
      if (user && user != &feature && user->objectClass == objectClass && met.insert(user).second)
        output.push_back(user);
}

// ---- Depth areas ----

bool IsDepthArea(const CFeature* feature) {
  return feature && IsArea(*feature) &&
         std::find(DepthAreaClasses.begin(), DepthAreaClasses.end(), feature->objectClass) != DepthAreaClasses.end();
}

// Only DEPARE and DRGARE areas can be deep. Without DRVAL1 the depth is unknown and the answer is
// false.
bool IsDeepDepthArea(const CFeature& feature) {
  if (feature.objectClass != ClassDEPARE && feature.objectClass != ClassDRGARE) return false;
  if (!IsArea(feature)) return false;
  return DepthBelowContour(feature, static_cast<double>(CurrentSettings().m_dSafetyContour));
}

bool IsDeepOrDryArea(const CFeature& feature) {
  const uint32_t c = feature.objectClass;
  if (c != ClassDEPARE && c != ClassDRGARE && c != ClassLNDARE && c != ClassUNSARE) return false;
  if (!IsArea(feature)) return false;
  // Land and unsurveyed areas count whatever their attributes say.
  if (c == ClassLNDARE || c == ClassUNSARE) return true;
  const double contour = static_cast<double>(CurrentSettings().m_dSafetyContour);
  // Rounds the contour to three decimals, so 10.0004 becomes 10.0. IsDeepDepthArea compares with
  // the unrounded value.
  const double rounded = std::round(contour / 0.001) * 0.001;  // std::round: halves away from zero
  return DepthBelowContour(feature, rounded);
}

// Follows a horizontal ray from the point towards smaller x to the nearest edge used by a depth
// area. If two depth areas share that edge, its direction tells which of them lies on the point's
// side.
const CFeature* FindDepthAreaAtPoint(const CCell& cell, const Cad::Point& point) {
  const CellIndex& index = IndexOf(cell);
  if (!index.RayPossible(point.x, point.y)) return nullptr;
  // The crossing nearest left of the point; on equal x the first edge of the table (and its
  // first segment) wins, as a walk over the table in order would choose.
  double bestX = -DBL_MAX;
  uint32_t bestEdge = 0;
  std::size_t bestSegment = 0;
  const EdgeRecord* chosen = nullptr;
  bool upward = false;
  const auto visit = [&](uint32_t i) {
    const EdgeExtent& e = index.extents[i];
    // Rejects edges that start right of the point, end left of the best crossing or miss the ray's
    // height. An edge reaching exactly to bestX stays in, since it may win the tie.
    if (e.xMin > point.x || e.xMax < bestX || e.yMin > point.y || e.yMax < point.y) return;
    const EdgeRecord& edge = *index.edges[i];
    // Edges that bound no depth area are passed over; otherwise a nearer coastline or cable would
    // hide the boundary sought.
    if (!HasDepthAreaUser(edge)) return;
    const std::size_t count = edge.points.size() + 2;
    // Numbers the vertices without building a vector: 0 is the start node, count - 1 the end node,
    // and interior point k - 1 lies between.
    const auto at = [&edge, count](std::size_t k) {
      return k == 0 ? NodePoint(*edge.startNode) : k + 1 == count ? NodePoint(*edge.endNode) : edge.points[k - 1];
    };
    for (std::size_t s = 0; s + 1 < count; ++s) {
      const Cad::Point a = at(s);
      const Cad::Point b = at(s + 1);
      const auto hit = Cad::IntersectWithHorizontal(a, b, point.y);
      if (!hit.found) continue;
      if (s > 0 && hit.x == a.x && point.y == a.y) continue;  // counted by the previous segment
      if (!(hit.x < point.x)) continue;
      // Edges arrive in bucket order, not table order, so a tie on x has to be settled by position
      // and segment to keep the result independent of the grid.
      const bool better = hit.x > bestX || (hit.x == bestX && chosen &&
                                            (i < bestEdge || (i == bestEdge && s < bestSegment)));
      if (better) {
        bestX = hit.x;
        bestEdge = i;
        bestSegment = s;
        chosen = &edge;
        upward = b.y > a.y;
      }
    }
  };
  // Edges only in columns left of the best crossing's column end left of it: stop there.
  index.VisitRayCandidates(point.x, point.y, visit,
                           [&](int col) { return !chosen || index.ColumnOf(bestX) <= col; });
  if (!chosen) return nullptr;
  const auto& users = chosen->users;
  auto first = FindFirstDepthArea(users.begin(), users.end());
  if (first == users.end()) return nullptr;
  // With just one depth area on the edge, the side is not examined.
  if (first + 1 == users.end()) return *first;
  const auto* own = static_cast<const CArea*>(*first)->FindEdgeReference(chosen);
  const int32_t orientation = own ? own->orientation : 0;
  // S-57 directs a boundary so that its area lies on the right. The crossing is left of the point,
  // so an edge running upward has the point on its right: forward orientation then means the first
  // area, and reverse does so for a downward edge. Otherwise the next depth area is taken.
  if ((upward && orientation == S57::OrientationForward) || (!upward && orientation == S57::OrientationReverse))
    return *first;
  auto next = FindFirstDepthArea(first + 1, users.end());
  return next == users.end() ? nullptr : *next;
}

// Only DEPARE contributes; dredged areas and areas without DRVAL1 leave the result as it was.
// Adding depths of 10 and then 5 leaves 5.
void LeastDepth::Add(const CFeature& feature) {
  if (feature.objectClass != ClassDEPARE) return;
  const auto drval1 = ReadFloatAttribute(feature, AttributeDRVAL1);
  if (!drval1) return;
  if (!found || depth > *drval1) depth = *drval1;
  found = true;
}

// Works in stages on top of the result passed in: areas sharing an edge on the feature's side,
// areas whose edges cross the feature or that contain its start, and finally the area under the
// start point.
LeastDepth FindLeastDepthInCell(const CCell& cell, const CFeature& feature, LeastDepth result) {
  if (IsPoint(feature)) {
    const auto& point = static_cast<const CPoint&>(feature);
    if (!point.node) return result;
    if (const CFeature* area = FindDepthAreaAtPoint(cell, NodePoint(*point.node))) result.Add(*area);
    return result;
  }
  const bool area = IsArea(feature);
  if (!area && !IsLine(feature)) return result;
  EdgeList edges = FeatureEdges(feature);
  if (edges.empty()) return result;
  // Records the areas already handled, including those that gave no depth, so that none is
  // examined again through another of its edges.
  std::set<const CFeature*> added;
  // Bounds and start node are taken before shared edges are removed, so they describe the whole
  // feature.
  const EdgeExtent bounds = EdgeExtents(edges);
  const NodeRecord* startNode = edges.front()->startNode;
  if (area) {
    for (const auto& ring : static_cast<const CArea&>(feature).rings)
      for (const auto& reference : ring) {
        if (!reference.edge || !HasNodes(*reference.edge)) continue;
        for (const CFeature* user : reference.edge->users) {
          if (!IsDepthArea(user) || !SameSide(*user, reference)) continue;
          if (added.insert(user).second) result.Add(*user);
          // A shared edge needs no crossing test later. Removing it does not disturb the loop,
          // which runs over the rings and not over this list.
          RemoveEdge(edges, reference.edge);
        }
      }
  } else {
    // Line edges used by a depth area are dropped without adding a depth. A line made up only of
    // such edges returns the result unchanged just below.
    for (const auto& reference : static_cast<const CLine&>(feature).edges)
      if (reference.edge && HasDepthAreaUser(*reference.edge)) RemoveEdge(edges, reference.edge);
  }
  if (edges.empty()) return result;

  const CellIndex& index = IndexOf(cell);
  std::vector<uint32_t> candidates;
  index.EdgesOverlapping(bounds, candidates);
  std::vector<EdgeExtent> ownExtents;
  ownExtents.reserve(edges.size());
  for (const EdgeRecord* h : edges) ownExtents.push_back(PolylineExtent(*h));
  AreaCache areas;
  const Cad::Point start = NodePoint(*startNode);
  for (uint32_t i : candidates) {
    const EdgeRecord& c = *index.edges[i];
    if (std::find(edges.begin(), edges.end(), &c) != edges.end()) continue;
    // Skips the costly geometry when all depth areas on this edge are already in the result.
    const bool pending = std::any_of(c.users.begin(), c.users.end(),
                                     [&added](const CFeature* u) { return IsDepthArea(u) && !added.count(u); });
    if (!pending) continue;
    const auto polyline = Polyline(c);
    bool crossed = false;
    bool abandoned = false;
    for (std::size_t h = 0; h < edges.size() && !crossed; ++h) {
      if (!Overlap(ownExtents[h], index.extents[i])) continue;
      // Meeting at a common node is not a crossing, so the candidate edge is given up, including
      // its containment test. If an earlier edge of the feature already crossed it, the loop has
      // ended and this check is not reached.
      if (SharesNode(c, *edges[h])) {
        abandoned = true;
        break;
      }
      crossed = PolylinesMeet(polyline, Polyline(*edges[h]));
    }
    if (abandoned) continue;
    for (const CFeature* user : c.users) {
      if (added.count(user) || !IsDepthArea(user)) continue;
      // A crossed edge brings in the depth areas on both its sides; an uncrossed one only those
      // that contain the start point.
      bool take = crossed;
      if (!take) {
        const Cad::CArea* cad = areas.Get(*user);
        take = cad && PointInAreaRings(start, cad->rings, false, false);
      }
      if (take) {
        result.Add(*user);
        added.insert(user);
      }
    }
  }
  // Nothing was met, as for a short line in the middle of a large depth area whose edges are far
  // away; the ray search then finds the surrounding area.
  if (added.empty()) {
    if (const CFeature* a = FindDepthAreaAtPoint(cell, start)) result.Add(*a);
  }
  return result;
}

// Cells are asked in order and the first with a depth decides; there is no minimum across cells.
// Further cells are consulted only with the coverage outline setting on, and before the current
// one.
LeastDepth FindLeastDepth(const CFeature& feature) {
  if (CurrentSettings().m_bShowCoverageOutline) {
    for (const CCell* cell : FurtherCells()) {
      if (!cell) continue;
      const LeastDepth found = FindLeastDepthInCell(*cell, feature, {});
      if (found.found) return found;
    }
  }
  const CCell* current = CurrentCell();
  return current ? FindLeastDepthInCell(*current, feature, {}) : LeastDepth{};
}

// Follows the same stages as FindLeastDepthInCell but stops at the first area the predicate
// accepts. It asks for the area under the start point first and not last.
bool TouchesAreaInCell(const CCell& cell, const CFeature& feature, AreaPredicate predicate) {
  if (IsPoint(feature)) {
    const auto& point = static_cast<const CPoint&>(feature);
    if (!point.node) return false;
    const CFeature* a = FindDepthAreaAtPoint(cell, NodePoint(*point.node));
    return a && predicate(*a);
  }
  const bool area = IsArea(feature);
  if (!area && !IsLine(feature)) return false;
  EdgeList edges = FeatureEdges(feature);
  if (edges.empty()) return false;
  const Cad::Point start = NodePoint(*edges.front()->startNode);
  if (const CFeature* a = FindDepthAreaAtPoint(cell, start); a && predicate(*a)) return true;
  const EdgeExtent bounds = EdgeExtents(edges);
  if (area) {
    for (const auto& ring : static_cast<const CArea&>(feature).rings)
      for (const auto& reference : ring) {
        if (!reference.edge || !HasNodes(*reference.edge)) continue;
        for (const CFeature* user : reference.edge->users) {
          if (!IsDepthArea(user) || !SameSide(*user, reference)) continue;
          // The edge is removed even if the predicate refuses this user, because the side of a
          // shared edge is already known.
          RemoveEdge(edges, reference.edge);
          if (predicate(*user)) return true;
        }
      }
  } else {
    for (const auto& reference : static_cast<const CLine&>(feature).edges)
      if (reference.edge && HasDepthAreaUser(*reference.edge)) RemoveEdge(edges, reference.edge);
  }
  if (edges.empty()) return false;
  const CellIndex& index = IndexOf(cell);
  std::vector<uint32_t> candidates;
  index.EdgesOverlapping(bounds, candidates);
  AreaCache areas;
  for (uint32_t i : candidates) {
    const EdgeRecord& c = *index.edges[i];
    bool candidate = false;
    for (const CFeature* user : c.users) {
      // The class is left to the predicate here; only the area type is checked, which the
      // conversion below needs.
      if (!user || !IsArea(*user) || !predicate(*user)) continue;
      const Cad::CArea* cad = areas.Get(*user);
      if (cad && PointInAreaRings(start, cad->rings, false, false)) return true;
      // An accepted area lies on this edge but does not contain the start, so the edge itself must
      // be tested against the feature.
      candidate = true;
    }
    if (!candidate) continue;
    std::vector<Cad::Point> polyline;
    for (const EdgeRecord* h : edges) {
      if (!Overlap(PolylineExtent(*h), index.extents[i])) continue;
      // Here a common node is enough to count as touching, whereas the least-depth search drops
      // such a candidate.
      if (SharesNode(c, *h)) return true;
      // Built only when the first pair of extents overlaps, then reused for the feature's other
      // edges.
      if (polyline.empty()) polyline = Polyline(c);
      if (PolylinesMeet(polyline, Polyline(*h))) return true;
    }
  }
  return false;
}

namespace {

// One touching cell is enough. Without a current cell, the answer rests on the further cells
// alone, if the setting includes them.
bool TouchesInCells(const CFeature& feature, AreaPredicate predicate) {
  if (CurrentSettings().m_bShowCoverageOutline)
    for (const CCell* cell : FurtherCells())
      if (cell && TouchesAreaInCell(*cell, feature, predicate)) return true;
  const CCell* current = CurrentCell();
  return current && TouchesAreaInCell(*current, feature, predicate);
}

}  // namespace

bool TouchesDeepDepthArea(const CFeature& feature) { return TouchesInCells(feature, &IsDeepDepthArea); }
bool TouchesDeepOrDryArea(const CFeature& feature) { return TouchesInCells(feature, &IsDeepOrDryArea); }

// Ring 0 is the outer boundary and the others are holes. The flag is inverted for holes: with both
// false, a point on the outer ring and a point on the rim of a hole both count as inside.
bool PointInAreaRings(const Cad::Point& point, const std::vector<std::vector<Cad::Point>>& rings,
                      bool firstRingExcludesBoundary, bool holeExcludesBoundary) {
  if (rings.empty()) return false;
  if (!Cad::PointInRing(point, rings[0], firstRingExcludesBoundary)) return false;
  for (std::size_t i = 1; i < rings.size(); ++i)
    if (Cad::PointInRing(point, rings[i], !holeExcludesBoundary)) return false;
  return true;
}

// Takes the nodes only, so an edge bulging out between its nodes can reach beyond the result.
// Nodes at (1, 2) and (4, 0) give x from 1 to 4 and y from 0 to 2; with no nodes at all, a default
// extent is returned.
EdgeExtent EdgeExtents(const EdgeList& edges) {
  EdgeExtent e{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  bool any = false;
  for (const EdgeRecord* edge : edges) {
    if (!edge) continue;
    for (const NodeRecord* node : {edge->startNode, edge->endNode}) {
      if (!node) continue;
      any = true;
      e.xMin = std::min(e.xMin, node->x);
      e.yMin = std::min(e.yMin, node->y);
      e.xMax = std::max(e.xMax, node->x);
      e.yMax = std::max(e.yMax, node->y);
    }
  }
  return any ? e : EdgeExtent{};
}

// ---- Registry context ----

const CKernelSettings& CurrentSettings() {
  // Stands in while the registry has no settings. The registry is asked on each call, so newly set
  // settings take effect at once.
  static const CKernelSettings defaults;
  const CKernelSettings* settings = SymbolizationRegistry::Instance().Settings();
  return settings ? *settings : defaults;
}

const CCell* CurrentCell() { return SymbolizationRegistry::Instance().CurrentCell(); }

// Refers to the registry's own vector, which must not change while a caller is looping over it.
const std::vector<const CCell*>& FurtherCells() { return SymbolizationRegistry::Instance().cells; }

void ResetFeatureIndexes() { Indexes().clear(); }

// Drops the index of this cell only, so the next query builds it anew; a cell without an index is
// no error. References obtained from IndexOf for the cell end here.
void S52StartCell(const CCell& cell) { Indexes().erase(&cell); }

}  // namespace Vyk
