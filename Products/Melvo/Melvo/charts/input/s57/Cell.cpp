/*
 * Copies cells, takes in features from other cells and derives edge users, extents, usage range
 * and data kind from the stored records. Edges point at connected nodes and features point at the
 * spatial tables, so whatever is copied between cells must be re-seated on the receiving cell's
 * own records. Edge users are derived data, rebuilt from the features after these point at the
 * right edges. Extents build up in order: nodes and points give the edge boxes, and these give the
 * cell's limits.
 */
#include "Cell.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <variant>

#include "FeatureGeometry.h"

namespace Vyk::S57 {

namespace {

// Atomic, so cells created on different threads still get distinct numbers.
std::atomic<int32_t> g_nextSerial{0};

}  // namespace

void CCell::SetNextSerial(int32_t serial) { g_nextSerial = serial; }

CCell::CCell() : serial(g_nextSerial++) {}

// Members are listed one by one, so a new field of the cell must be added here or the copy gets
// its default. The serial is taken over and the process counter does not advance.
CCell::CCell(const CCell& other)
    : CCollection(other),
      isolatedNodes(other.isolatedNodes),
      connectedNodes(other.connectedNodes),
      edges(other.edges),
      longName(other.longName),
      sourcePath(other.sourcePath),
      east(other.east),
      north(other.north),
      west(other.west),
      south(other.south),
      usage{other.usage[0], other.usage[1]},
      serial(other.serial),
      coverage(other.coverage),
      coveragePrepared(other.coveragePrepared),
      bathymetryMerged(other.bathymetryMerged),
      geometryRepaired(other.geometryRepaired),
      dataKind(other.dataKind) {
  // The copied edges still point at the source's nodes, and their users at the source's
  // features: re-point the nodes by record id and rebuild the users from the copy's features.
  for (auto& [id, edge] : edges) {
    for (NodeRecord** node : {&edge.startNode, &edge.endNode}) {
      if (!*node) continue;
      // Read through the source's node, which must therefore still be alive.
      const uint32_t nodeId = (*node)->recordId;
      // An existing node is left untouched; a missing one is created empty with just its id and
      // kind, so the edge never keeps a pointer into the source.
      auto [it, inserted] = connectedNodes.try_emplace(nodeId);
      if (inserted) {
        it->second.recordId = nodeId;
        it->second.kind = NodeConnected;
      }
      *node = &it->second;
    }
    edge.users.clear();
  }
  // Must come before the users are rebuilt, because that walks the features and follows their
  // references to edges.
  ReseatFeature reseat(*this);
  CCollection::Accept(reseat);
  // A source whose edges were never cross-referenced gives a copy without users too.
  const bool hadUsers = std::any_of(other.edges.begin(), other.edges.end(),
                                    [](const auto& entry) { return !entry.second.users.empty(); });
  if (hadUsers) CrossReferenceEdges();
}

// The children belong to the base class, which is destroyed after this class's tables. Clearing
// them here lets the features go while the records they point at still exist.
CCell::~CCell() { children.clear(); }

CCell* CCell::CloneCell() const { return new CCell(*this); }

CCell::iterator CCell::AddPoint(const CPoint& point) {
  auto position = AddClone(point);
  ReseatFeature reseat(*this);
  (*position)->Accept(reseat);
  return position;
}

CCell::iterator CCell::AddLine(const CLine& line) {
  auto position = AddClone(line);
  ReseatFeature reseat(*this);
  (*position)->Accept(reseat);
  return position;
}

CCell::iterator CCell::AddArea(const CArea& area) {
  auto position = AddClone(area);
  ReseatFeature reseat(*this);
  (*position)->Accept(reseat);
  return position;
}

void CCell::CrossReferenceEdges() {
  // Cleared first, so that repeated calls do not pile up duplicate users.
  for (auto& [id, edge] : edges) edge.users.clear();
  CEdgeXRef xref;
  CCollection::Accept(xref);
}

void CCell::ComputeEdgeExtents() {
  for (auto& [id, edge] : edges) {
    // An edge lacking a node keeps the rectangle it had.
    if (!edge.startNode || !edge.endNode) continue;
    // Starts from a real position, so the box is never stretched to an arbitrary origin.
    EdgeExtent box{edge.startNode->x, edge.startNode->y, edge.startNode->x, edge.startNode->y};
    auto take = [&box](double x, double y) {
      box.xMin = std::min(box.xMin, x);
      box.yMin = std::min(box.yMin, y);
      box.xMax = std::max(box.xMax, x);
      box.yMax = std::max(box.yMax, y);
    };
    for (const auto& point : edge.points) take(point.x, point.y);
    take(edge.endNode->x, edge.endNode->y);
    edge.extent = box;
  }
}

bool CCell::IsProductSpec200() const {
  const auto it = attributes.find(HeaderPRSP);
  if (it == attributes.end()) return false;
  // Gives null when the header holds another type, so a PRSP stored as text does not count.
  const auto* value = std::get_if<int32_t>(&it->second);
  return value && *value == 200;
}

uint32_t CCell::LoadWeight() const {
  // Three features, one edge and one isolated node give 4.5 + 0.5 + 0.5 = 5.5, returned as 5.
  // Connected nodes do not count.
  const double weight = 1.5 * static_cast<double>(children.size()) + 0.5 * static_cast<double>(edges.size()) +
                        0.5 * static_cast<double>(isolatedNodes.size());
  return static_cast<uint32_t>(weight);
}

std::pair<int32_t, int32_t> CCell::UsageRange() const {
  const auto it = attributes.find(HeaderINTU);
  if (it == attributes.end()) return {0, 0};
  const auto* value = std::get_if<int32_t>(&it->second);
  if (!value) return {0, 0};
  const int32_t intu = *value;
  if (intu < 128) return {intu, intu};
  // For example 181 gives 53, digits 5 and 3, and so the range (3, 5).
  const int32_t v = intu - 128;
  const int32_t a = v / 10;
  const int32_t b = v % 10;
  return {std::min(a, b), std::max(a, b)};
}

void CCell::DetermineDataKind() {
  // A kind already set, such as Inland, is kept; otherwise the first feature alone decides.
  if (dataKind != DataKindUnknown || children.empty()) return;
  const uint32_t objectClass = children.front()->objectClass;
  dataKind = (objectClass >= 2000 && objectClass <= 3000) ? DataKindDNC : DataKindS57;
}

void CCell::ComputeExtent() {
  ComputeEdgeExtents();
  // Inverted infinite limits, so the first position added replaces all four.
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  const auto addBox = [&](const EdgeExtent& e) {
    x0 = std::min(x0, e.xMin), y0 = std::min(y0, e.yMin), x1 = std::max(x1, e.xMax), y1 = std::max(y1, e.yMax);
  };
  const auto addPoint = [&](double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  constexpr uint32_t kCoverageClass = 302;  // M_COVR
  bool coverage = false;
  // One coverage object is enough to rule out the fallback: if its areas yield no box, the edges
  // and isolated nodes are still not consulted.
  for (const auto& child : children) coverage = coverage || child->objectClass == kCoverageClass;
  if (coverage) {
    for (const auto& child : children) {
      const auto* area = dynamic_cast<const CArea*>(child.get());
      if (!area || area->objectClass != kCoverageClass) continue;
      for (const EdgeReferences& ring : area->rings)
        for (const CFeatureEdge& reference : ring)
          if (reference.edge) addBox(reference.edge->extent);
    }
  } else {
    for (const auto& [id, edge] : edges) addBox(edge.extent);
    for (const auto& [id, node] : isolatedNodes) {
      // Soundings take precedence, and the node's own position is then ignored.
      if (!node.soundings.empty()) {
        for (const Sounding& s : node.soundings) addPoint(s.x, s.y);
      } else if (node.x != 0.0 || node.y != 0.0) {
        addPoint(node.x, node.y);
      }
    }
  }
  // With nothing added the limits are still inverted and the old extent stays. A single point
  // passes, as its limits are equal.
  if (!(x0 <= x1) || !(y0 <= y1)) return;
  west = x0;
  north = y1;
  east = x1;
  south = y0;
}

}  // namespace Vyk::S57
