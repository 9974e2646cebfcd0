#include "FeatureRepair.h"

#include <algorithm>
#include <map>
#include <string>

#include "FeatureGeometry.h"
#include "Notifier.h"
#include "RingGeometry.h"

namespace Vyk {

using S57::CArea;
using S57::CFeatureEdge;
using S57::CLine;
using S57::EdgeReferences;
using S57::NodeRecord;

S57::NodeRecord* ReferenceStart(const CFeatureEdge& reference) {
  if (!reference.edge) return nullptr;
  return reference.orientation == S57::OrientationForward ? reference.edge->startNode : reference.edge->endNode;
}

S57::NodeRecord* ReferenceEnd(const CFeatureEdge& reference) {
  if (!reference.edge) return nullptr;
  return reference.orientation == S57::OrientationForward ? reference.edge->endNode : reference.edge->startNode;
}

namespace {

// Two node pointers name the same node; a missing node meets nothing.
bool Same(const NodeRecord* a, const NodeRecord* b) { return a && a == b; }

bool IsDegenerate(const S57::EdgeRecord& edge) { return edge.startNode == edge.endNode && edge.points.empty(); }

std::string Id(uint32_t id) { return std::to_string(id); }

// Whether two reference lists hold the same edges in the same places (orientations aside).
bool SameEdges(const EdgeReferences& a, const EdgeReferences& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].edge != b[i].edge) return false;
  return true;
}

bool SameRings(const std::vector<EdgeReferences>& a, const std::vector<EdgeReferences>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameEdges(a[i], b[i])) return false;
  return true;
}

struct Chain {
  std::size_t length = 0;
  bool closed = false;
};

// Chains the references from the front as a ring: after each reference, the first later one
// that starts where it ends is swapped into the next place; the chain stops once it returns to
// its first start node (closed) or when no reference continues it.
Chain ChainAsRing(EdgeReferences& references) {
  if (references.empty()) return {};
  const NodeRecord* first = ReferenceStart(references.front());
  for (std::size_t i = 0;; ++i) {
    const NodeRecord* end = ReferenceEnd(references[i]);
    if (Same(end, first)) return {i + 1, true};
    if (i + 1 == references.size()) return {i + 1, false};
    if (!Same(ReferenceStart(references[i + 1]), end)) {
      std::size_t j = i + 2;
      while (j < references.size() && !Same(ReferenceStart(references[j]), end)) ++j;
      if (j == references.size()) return {i + 1, false};
      std::swap(references[i + 1], references[j]);
    }
  }
}

void Reverse(EdgeReferences& ring) {
  std::reverse(ring.begin(), ring.end());
  for (auto& reference : ring)
    reference.orientation = reference.orientation == S57::OrientationForward ? S57::OrientationReverse : S57::OrientationForward;
}

// Signed area of ring `index` of the area in chart coordinates; 0 when its points cannot be built.
double SignedRingArea(const CArea& area, std::size_t index) {
  std::vector<Cad::Point> points;
  if (!S57::BuildAreaRingPoints(area, points, index)) return 0.0;
  return Cad::RingArea(points);
}

// Takes every reference of every edge from lines and areas; an area ring left empty goes.
class CEdgeRemover : public S57::CFeatureVisitor {
 public:
  explicit CEdgeRemover(const S57::EdgeRecord* edge) : m_edge(edge) {}
  using S57::CFeatureVisitor::Visit;
  void Visit(CLine& line) override { Strip(line.edges); }
  void Visit(CArea& area) override {
    for (auto& ring : area.rings) Strip(ring);
    std::erase_if(area.rings, [](const EdgeReferences& ring) { return ring.empty(); });
  }

 private:
  void Strip(EdgeReferences& references) {
    std::erase_if(references, [this](const CFeatureEdge& reference) { return reference.edge == m_edge; });
  }
  const S57::EdgeRecord* m_edge;
};

// The interior rings rebuilt from a work list of references (area repair, step 4).
std::vector<EdgeReferences> RebuildInteriorRings(EdgeReferences work) {
  std::vector<EdgeReferences> rings;
  // Edges that close on themselves are rings of their own.
  for (auto it = work.begin(); it != work.end();) {
    if (it->edge && it->edge->startNode && it->edge->startNode == it->edge->endNode) {
      rings.push_back({*it});
      it = work.erase(it);
    } else {
      ++it;
    }
  }
  while (!work.empty()) {
    const Chain chain = ChainAsRing(work);
    if (!chain.closed) {
      work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(chain.length));
      continue;
    }
    EdgeReferences ring(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(chain.length));
    if (!HasNodeOfDegreeAboveTwo(ring)) {
      rings.push_back(std::move(ring));
      work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(chain.length));
      continue;
    }
    // Cut off the loop that closes at the first node reached a third time.
    std::map<const NodeRecord*, int> uses;
    std::size_t cutEnd = chain.length;
    const NodeRecord* node = nullptr;
    for (std::size_t k = 0; k < chain.length && !node; ++k) {
      for (const NodeRecord* touched : {work[k].edge->startNode, work[k].edge->endNode}) {
        if (++uses[touched] == 3) {
          node = touched;
          cutEnd = k;
          break;
        }
      }
    }
    std::size_t cutStart = 0;
    for (std::size_t m = cutEnd; m-- > 0;) {
      if (work[m].edge->startNode == node || work[m].edge->endNode == node) {
        cutStart = m;
        break;
      }
    }
    if (!node) {
      // A closed chain whose excess degree comes from degenerate edges only: keep it whole.
      rings.push_back(std::move(ring));
      work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(chain.length));
      continue;
    }
    rings.emplace_back(work.begin() + static_cast<std::ptrdiff_t>(cutStart), work.begin() + static_cast<std::ptrdiff_t>(cutEnd + 1));
    work.erase(work.begin() + static_cast<std::ptrdiff_t>(cutStart), work.begin() + static_cast<std::ptrdiff_t>(cutEnd + 1));
  }
  return rings;
}

// Chains the ring in place; true when it is one closed chain with nothing left over.
bool IsOneClosedChain(EdgeReferences& ring) {
  if (ring.empty()) return true;
  const Chain chain = ChainAsRing(ring);
  return chain.closed && chain.length == ring.size();
}

}  // namespace

bool HasNodeOfDegreeAboveTwo(const EdgeReferences& references) {
  std::map<const NodeRecord*, int> degree;
  for (const auto& reference : references) {
    if (!reference.edge || IsDegenerate(*reference.edge)) continue;
    if (++degree[reference.edge->startNode] > 2 && reference.edge->startNode) return true;
    if (++degree[reference.edge->endNode] > 2 && reference.edge->endNode) return true;
  }
  return false;
}

void CFeatureFixer::Visit(CLine& line) {
  if (line.assembled) return;
  const EdgeReferences copy = line.edges;
  auto& edges = line.edges;
  std::size_t chainEnd = edges.size();
  if (edges.size() >= 2) {
    std::size_t place = 0;
    std::size_t movesHere = 0;  // a place examined again more often than there are edges ends the chain
    while (place + 1 < edges.size()) {
      const NodeRecord* end = ReferenceEnd(edges[place]);
      if (Same(end, ReferenceStart(edges[place + 1]))) {
        ++place;
        movesHere = 0;
        continue;
      }
      std::size_t j = place + 2;
      while (j < edges.size() && !Same(ReferenceStart(edges[j]), end)) ++j;
      if (j < edges.size()) {
        std::swap(edges[place + 1], edges[j]);
        ++place;
        movesHere = 0;
        continue;
      }
      const NodeRecord* start = ReferenceStart(edges[place]);
      j = place + 1;
      while (j < edges.size() && !Same(ReferenceEnd(edges[j]), start)) ++j;
      if (j < edges.size() && movesHere++ < edges.size()) {
        std::rotate(edges.begin() + static_cast<std::ptrdiff_t>(place), edges.begin() + static_cast<std::ptrdiff_t>(place + 1),
                    edges.begin() + static_cast<std::ptrdiff_t>(j + 1));
        continue;
      }
      // Nothing continues the chain at its end: a reference further on that leads into the
      // chain's first node is put in front, so that a line listed backwards stays one chain.
      const NodeRecord* head = ReferenceStart(edges.front());
      j = place + 1;
      while (j < edges.size() && !Same(ReferenceEnd(edges[j]), head)) ++j;
      if (j < edges.size()) {
        std::rotate(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(j), edges.begin() + static_cast<std::ptrdiff_t>(j + 1));
        ++place;
        movesHere = 0;
        continue;
      }
      chainEnd = place + 1;
      break;
    }
  }
  if (chainEnd < edges.size()) {
    auto rest = std::make_unique<CLine>(line);
    rest->edges.assign(edges.begin() + static_cast<std::ptrdiff_t>(chainEnd), edges.end());
    rest->assembled = false;
    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(chainEnd), edges.end());
    m_newFeatures.push_back(std::move(rest));
  }
  if (!SameEdges(edges, copy)) NotifyError("TABRIN_LINE_FEATURE_FIXED_GEOMETRY", Id(line.recordId));
  line.assembled = true;
}

void CFeatureFixer::Visit(CArea& area) {
  if (area.assembled || area.rings.empty()) return;
  const std::vector<EdgeReferences> copy = area.rings;
  auto& rings = area.rings;
  if (rings.size() == 1) rings.emplace_back();

  // Interior references into the second ring, the others into the first.
  {
    EdgeReferences exterior;
    EdgeReferences interior;
    for (const auto& reference : rings[0])
      if (reference.edge && reference.usage != S57::UsageInterior) exterior.push_back(reference);
    for (const auto& reference : rings[1])
      if (reference.edge && reference.usage == S57::UsageInterior) interior.push_back(reference);
    for (std::size_t r = 0; r < rings.size(); ++r) {
      for (const auto& reference : rings[r]) {
        if (!reference.edge) continue;  // a reference to no edge draws nothing and bounds nothing
        const bool isInterior = reference.usage == S57::UsageInterior;
        if (isInterior && r != 1) interior.push_back(reference);
        if (!isInterior && r != 0) exterior.push_back(reference);
      }
    }
    rings[0] = std::move(exterior);
    rings[1] = std::move(interior);
    for (std::size_t r = 2; r < rings.size(); ++r) rings[r].clear();
  }

  auto incorrect = [&]() {
    rings.clear();
    NotifyError("TABRIN_AREA_FEATURE_INCORRECT_GEOMETRY", Id(area.recordId));
    area.assembled = true;
  };

  // The exterior ring: one closed chain.
  const Chain outer = ChainAsRing(rings[0]);
  rings[0].resize(outer.length);
  if (rings[0].empty() || !Same(ReferenceStart(rings[0].front()), ReferenceEnd(rings[0].back()))) return incorrect();
  if (rings[0].size() > 1 && rings[0].front().edge->points.empty() &&
      Same(ReferenceEnd(rings[0].front()), ReferenceStart(rings[0].front())))
    rings[0].erase(rings[0].begin());

  // The interior rings: kept when each is already one closed chain, else rebuilt.
  // (Intact rings are taken in their chained order, which the drawing walks.)
  std::vector<EdgeReferences> chained(rings.begin() + 1, rings.end());
  bool intact = true;
  for (std::size_t r = 0; r < chained.size() && intact; ++r) intact = IsOneClosedChain(chained[r]);
  if (intact) {
    std::move(chained.begin(), chained.end(), rings.begin() + 1);
  } else {
    EdgeReferences work;
    for (std::size_t r = 1; r < rings.size(); ++r) work.insert(work.end(), rings[r].begin(), rings[r].end());
    rings.resize(1);
    for (auto& ring : RebuildInteriorRings(std::move(work))) rings.push_back(std::move(ring));
  }

  for (const auto& ring : rings)
    if (HasNodeOfDegreeAboveTwo(ring)) return incorrect();

  // Exterior clockwise, holes anticlockwise.
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (rings[r].empty()) continue;
    const double signedArea = SignedRingArea(area, r);
    if (r == 0 ? signedArea > 0.0 : signedArea < 0.0) Reverse(rings[r]);
  }
  rings.erase(std::remove_if(rings.begin() + 1, rings.end(), [](const EdgeReferences& ring) { return ring.empty(); }), rings.end());

  if (!SameRings(rings, copy)) NotifyError("TABRIN_AREA_FEATURE_FIXED_GEOMETRY", Id(area.recordId));
  area.assembled = true;
}

namespace {

// The node of the table within a squared distance of 1e-7 of the point, else a new connected
// node one above the highest identifier.
NodeRecord* NodeAt(S57::NodeTable& nodes, const Cad::Point& point) {
  for (auto& [id, node] : nodes) {
    const double dx = node.x - point.x;
    const double dy = node.y - point.y;
    if (dx * dx + dy * dy <= 1e-07) return &node;
  }
  const uint32_t id = nodes.empty() ? 1 : nodes.rbegin()->first + 1;
  NodeRecord& node = nodes[id];
  node = NodeRecord{};
  node.x = point.x;
  node.y = point.y;
  node.kind = S57::NodeConnected;
  node.recordId = id;
  node.recordVersion = 1;
  return &node;
}

uint32_t HighestRecordId(const S57::CCell& cell) {
  uint32_t highest = 0;
  for (const auto& child : cell.children) highest = std::max(highest, child->recordId);
  return highest;
}

// Removes the point features without a node, at every depth of the feature tree.
void RemovePointsWithoutNode(S57::CCollection& collection) {
  for (auto it = collection.children.begin(); it != collection.children.end();) {
    if (auto* point = dynamic_cast<S57::CPoint*>(it->get()); point && !point->node) {
      NotifyError("TABRIN_POINT_FEATURE_NO_GEOMETRY", Id(point->recordId));
      it = collection.Erase(it);
      continue;
    }
    if (auto* inner = dynamic_cast<S57::CCollection*>(it->get())) RemovePointsWithoutNode(*inner);
    ++it;
  }
}

}  // namespace

void FixCellGeometry(S57::CCell& cell) {
  if (cell.geometryRepaired) return;

  for (auto it = cell.edges.begin(); it != cell.edges.end();) {
    S57::EdgeRecord& edge = it->second;
    if (!edge.points.empty() && !edge.startNode) {
      NotifyError("TABRIN_EDGE_NO_STARTNODE", Id(edge.recordId));
      edge.startNode = NodeAt(cell.connectedNodes, edge.points.front());
    }
    if (!edge.points.empty() && !edge.endNode) {
      NotifyError("TABRIN_EDGE_NO_ENDNODE", Id(edge.recordId));
      edge.endNode = NodeAt(cell.connectedNodes, edge.points.back());
    }
    if (!edge.startNode || !edge.endNode || IsDegenerate(edge)) {
      NotifyError("TABRIN_EDGE_WAS_REMOVED", Id(edge.recordId));
      CEdgeRemover remover(&edge);
      cell.S57::CCollection::Accept(remover);
      it = cell.edges.erase(it);
      continue;
    }
    ++it;
  }

  CFeatureFixer fixer(cell);
  cell.S57::CCollection::Accept(fixer);
  for (auto added = fixer.TakeNewFeatures(); !added.empty(); added = fixer.TakeNewFeatures()) {
    uint32_t next = HighestRecordId(cell);
    for (auto& feature : added) {
      feature->recordId = ++next;
      NotifyStep("TABRIN_FEATURE_INSERTED", Id(feature->recordId));
      cell.children.push_back(std::move(feature));
      cell.children.back()->Accept(fixer);
    }
  }

  RemovePointsWithoutNode(cell);
  cell.CrossReferenceEdges();
  cell.geometryRepaired = true;
}

}  // namespace Vyk
