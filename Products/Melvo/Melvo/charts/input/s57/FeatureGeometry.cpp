/*
 * Joins features to the spatial records of their cell and turns edge references into point lists.
 * One visitor enters features in the user lists of their edges, another swaps record pointers for
 * those of a target cell by record id. The builders for lines, rings and whole areas all end in
 * WalkEdges, which needs references already in chained order and appends to the caller's list
 * without clearing it.
 */
#include "FeatureGeometry.h"

namespace Vyk::S57 {

namespace {

// The record of that id in the table, created empty (with its id and kind) when missing.
NodeRecord& NodeOf(NodeTable& table, uint32_t id, int32_t kind) {
  // The callers keep the address of the returned record, so the table must not move its records
  // when a later id is inserted. An existing record is returned unchanged, whatever kind was asked
  // for.
  auto [it, inserted] = table.try_emplace(id);
  if (inserted) {
    it->second.recordId = id;
    it->second.kind = kind;
  }
  return it->second;
}

EdgeRecord& EdgeOf(EdgeTable& table, uint32_t id) {
  auto [it, inserted] = table.try_emplace(id);
  if (inserted) it->second.recordId = id;
  return it->second;
}

// The id is read through the old pointer, so the source cell's records must still exist while this
// runs.
void ReseatReferences(EdgeReferences& references, CCell& target) {
  for (auto& reference : references)
    if (reference.edge) reference.edge = &EdgeOf(target.edges, reference.edge->recordId);
}

bool Forward(const CFeatureEdge& reference) { return reference.orientation == OrientationForward; }

const NodeRecord* BeginNode(const CFeatureEdge& reference) {
  return Forward(reference) ? reference.edge->startNode : reference.edge->endNode;
}

const NodeRecord* EndNode(const CFeatureEdge& reference) {
  return Forward(reference) ? reference.edge->endNode : reference.edge->startNode;
}

}  // namespace

void CEdgeXRef::operator()(const CFeatureEdge& reference, CFeature* feature) const {
  // An edge referenced twice by one area gets that area twice in its users.
  if (reference.edge) reference.edge->users.push_back(feature);
}

void CEdgeXRef::Visit(CArea& area) {
  for (const auto& ring : area.rings)
    for (const auto& reference : ring) (*this)(reference, &area);
}

void CEdgeXRef::Visit(CLine& line) {
  for (const auto& reference : line.edges) (*this)(reference, &line);
}

void ReseatFeature::Visit(CArea& area) {
  for (auto& ring : area.rings) ReseatReferences(ring, *m_target);
}

void ReseatFeature::Visit(CLine& line) { ReseatReferences(line.edges, *m_target); }

void ReseatFeature::Visit(CPoint& point) {
  if (!point.node) return;
  // The kind must be read before the pointer is replaced, because it selects the table: isolated
  // nodes have their own, and any other kind goes to the connected nodes.
  const bool isolated = point.node->kind == NodeIsolated;
  point.node = isolated ? &NodeOf(m_target->isolatedNodes, point.node->recordId, NodeIsolated)
                        : &NodeOf(m_target->connectedNodes, point.node->recordId, point.node->kind);
}

// Each reference adds its begin node and interior points, while its end node is left to the next
// reference, so shared nodes appear once. Take a forward edge A to B with interior p, then a
// reversed edge stored as C to B with interior q1, q2. The open walk gives A, p, B, q2, q1, C; the
// closed walk leaves out C. An empty list succeeds and adds nothing.
bool WalkEdges(const EdgeReferences& references, bool closed, std::vector<Cad::Point>& points) {
  for (std::size_t i = 0; i < references.size(); ++i) {
    const CFeatureEdge& reference = references[i];
    if (!reference.edge) return false;
    const NodeRecord* begin = BeginNode(reference);
    if (!begin) return false;
    points.push_back({begin->x, begin->y});
    const auto& interior = reference.edge->points;
    if (Forward(reference))
      points.insert(points.end(), interior.begin(), interior.end());
    else
      points.insert(points.end(), interior.rbegin(), interior.rend());
    const NodeRecord* end = EndNode(reference);
    if (i + 1 < references.size()) {
      const CFeatureEdge& next = references[i + 1];
      // Nodes are compared by record address, not position: two records at the same coordinates
      // still break the chain.
      if (!next.edge || !end || end != BeginNode(next)) return false;
    } else if (!closed) {
      if (!end) return false;
      points.push_back({end->x, end->y});
    }
  }
  return true;
}

bool BuildLinePoints(const CLine& line, std::vector<Cad::Point>& points) {
  return WalkEdges(line.edges, false, points);
}
bool BuildLinePoints(const CLine& line, Cad::CLine& primitive) { return BuildLinePoints(line, primitive.points); }
bool BuildLinePoints(const CLine& line, Cad::CPolygon& primitive) { return BuildLinePoints(line, primitive.points); }

bool BuildAreaRingPoints(const CArea& area, std::vector<Cad::Point>& points, std::size_t ring) {
  if (ring >= area.rings.size()) return false;
  return WalkEdges(area.rings[ring], true, points);
}
bool BuildAreaRingPoints(const CArea& area, Cad::CLine& primitive, std::size_t ring) {
  return BuildAreaRingPoints(area, primitive.points, ring);
}
bool BuildAreaRingPoints(const CArea& area, Cad::CPolygon& primitive, std::size_t ring) {
  return BuildAreaRingPoints(area, primitive.points, ring);
}

bool BuildCadArea(const CArea& area, Cad::CArea& target) {
  target.rings.clear();
  bool ok = true;
  for (const auto& ring : area.rings) {
    target.rings.emplace_back();
    // The walk stands to the left of && so that the remaining rings are still built after one has
    // failed.
    ok = WalkEdges(ring, true, target.rings.back()) && ok;
  }
  return ok;
}

bool BuildCadPolygon(const CArea& area, Cad::CAreaSet& target) {
  target.rings.clear();
  bool ok = true;
  for (const auto& ring : area.rings) {
    // An empty first ring is kept to hold the outer place; otherwise the next ring would lose its
    // hole mark. Rings with 0, 3, 0 and 2 references give three rings: an empty outer one and two
    // holes.
    if (ring.empty() && !target.rings.empty()) continue;
    Cad::Ring& built = target.rings.emplace_back();
    built.hole = target.rings.size() > 1;
    // Each reference yields at least its begin node, so this is a lower bound; interior points may
    // still make the list grow.
    built.points.reserve(ring.size());
    ok = WalkEdges(ring, true, built.points) && ok;
  }
  return ok;
}

}  // namespace Vyk::S57
