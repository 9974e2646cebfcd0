#include "Cell.h"

#include <algorithm>
#include <atomic>
#include <variant>

#include "FeatureGeometry.h"

namespace Vyk::S57 {

namespace {

std::atomic<int32_t> g_nextSerial{0};

}  // namespace

void CCell::SetNextSerial(int32_t serial) { g_nextSerial = serial; }

CCell::CCell() : serial(g_nextSerial++) {}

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
      const uint32_t nodeId = (*node)->recordId;
      auto [it, inserted] = connectedNodes.try_emplace(nodeId);
      if (inserted) {
        it->second.recordId = nodeId;
        it->second.kind = NodeConnected;
      }
      *node = &it->second;
    }
    edge.users.clear();
  }
  ReseatFeature reseat(*this);
  CCollection::Accept(reseat);
  const bool hadUsers = std::any_of(other.edges.begin(), other.edges.end(),
                                    [](const auto& entry) { return !entry.second.users.empty(); });
  if (hadUsers) CrossReferenceEdges();
}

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
  for (auto& [id, edge] : edges) edge.users.clear();
  CEdgeXRef xref;
  CCollection::Accept(xref);
}

void CCell::ComputeEdgeExtents() {
  for (auto& [id, edge] : edges) {
    if (!edge.startNode || !edge.endNode) continue;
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
  const auto* value = std::get_if<int32_t>(&it->second);
  return value && *value == 200;
}

uint32_t CCell::LoadWeight() const {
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
  const int32_t v = intu - 128;
  const int32_t a = v / 10;
  const int32_t b = v % 10;
  return {std::min(a, b), std::max(a, b)};
}

void CCell::DetermineDataKind() {
  if (dataKind != DataKindUnknown || children.empty()) return;
  const uint32_t objectClass = children.front()->objectClass;
  dataKind = (objectClass >= 2000 && objectClass <= 3000) ? DataKindDNC : DataKindS57;
}

}  // namespace Vyk::S57
