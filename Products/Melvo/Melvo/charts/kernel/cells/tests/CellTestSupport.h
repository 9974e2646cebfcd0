#pragma once
// Cells made by hand for the cell tests: header values and rectangular areas, each area one
// closed edge between connected nodes, and the recording notification listener.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AreaSetBoolean.h"
#include "Cell.h"
#include "Notifier.h"
#include "RingGeometry.h"

namespace Vyk::CellTest {

struct Box {
  double west, south, east, north;
};

inline Cad::CAreaSet BoxArea(const Box& b) {
  Cad::CAreaSet set;
  Cad::Ring ring;
  ring.points = {{b.west, b.south}, {b.east, b.south}, {b.east, b.north}, {b.west, b.north}};
  set.rings.push_back(ring);
  return set;
}

// Header values the catalogue and the selection read; extent and coverage the box.
inline void SetHeader(S57::CCell& cell, int32_t usage, int32_t scale, const Box& extent) {
  auto& h = cell.Header();
  h[64004] = usage;
  h[64005] = std::string("T1");
  h[64006] = 3;
  h[64007] = 1;
  h[64008] = std::string("20261201");
  h[64009] = std::string("20261201");
  h[64010] = std::string("03.1");
  h[64011] = 1;
  h[64015] = 540;
  h[64016] = std::string("");
  h[64051] = 1;
  h[64052] = 2;
  h[64102] = 2;
  h[64103] = 17;
  h[64104] = 23;
  h[64105] = scale;
  h[64110] = 10000000;
  h[64112] = std::string("");
  cell.west = extent.west;
  cell.south = extent.south;
  cell.east = extent.east;
  cell.north = extent.north;
}

// Appends a node of the connected table; its record id.
inline S57::NodeRecord* AddNode(S57::CCell& cell, double x, double y) {
  const uint32_t id = static_cast<uint32_t>(cell.connectedNodes.size() + cell.isolatedNodes.size() + 1);
  S57::NodeRecord& node = cell.connectedNodes[id];
  node.recordId = id;
  node.recordVersion = 1;
  node.kind = S57::NodeConnected;
  node.x = x;
  node.y = y;
  return &node;
}

inline S57::EdgeRecord* AddEdge(S57::CCell& cell, S57::NodeRecord* from, std::vector<Cad::Point> inner,
                                S57::NodeRecord* to) {
  const uint32_t id = static_cast<uint32_t>(cell.edges.size() + 1);
  S57::EdgeRecord& edge = cell.edges[id];
  edge.recordId = id;
  edge.recordVersion = 1;
  edge.startNode = from;
  edge.endNode = to;
  edge.points = std::move(inner);
  return &edge;
}

// An area of one ring through the points (anticlockwise), as a single closed edge.
inline S57::CArea& AddArea(S57::CCell& cell, uint32_t objectClass, const std::vector<Cad::Point>& ring) {
  S57::NodeRecord* node = AddNode(cell, ring.front().x, ring.front().y);
  S57::EdgeRecord* edge = AddEdge(cell, node, std::vector<Cad::Point>(ring.begin() + 1, ring.end()), node);
  auto& area = static_cast<S57::CArea&>(**cell.AddNewArea());
  area.objectClass = objectClass;
  area.recordId = static_cast<uint32_t>(cell.children.size());
  area.rings.push_back({S57::CFeatureEdge{edge, S57::OrientationForward, S57::UsageExterior, false}});
  return area;
}

inline S57::CArea& AddBoxArea(S57::CCell& cell, uint32_t objectClass, const Box& b) {
  return AddArea(cell, objectClass, {{b.west, b.south}, {b.east, b.south}, {b.east, b.north}, {b.west, b.north}});
}

// A coverage area (M_COVR 302, CATCOV 18 = 1).
inline S57::CArea& AddCoverage(S57::CCell& cell, const Box& b) {
  S57::CArea& area = AddBoxArea(cell, 302, b);
  area.attributes[18] = 1;
  return area;
}

// A depth area (DEPARE 42) with DRVAL1 87 and DRVAL2 88.
inline S57::CArea& AddDepthArea(S57::CCell& cell, const Box& b, float drval1, float drval2) {
  S57::CArea& area = AddBoxArea(cell, 42, b);
  area.attributes[87] = drval1;
  area.attributes[88] = drval2;
  return area;
}

// The area of the symmetric difference of two area sets.
inline double DifferenceArea(const Cad::CAreaSet& a, const Cad::CAreaSet& b) {
  Cad::CAreaSet x;
  Cad::CombineAreaSets(Cad::AreaSetExclusiveOr, a, b, x, false);
  double sum = 0;
  for (const auto& ring : x.rings) sum += std::fabs(Cad::RingArea(ring.points));
  return sum;
}

inline double AbsArea(const Cad::CAreaSet& a) {
  Cad::CAreaSet u;
  Cad::CombineAreaSets(Cad::AreaSetUnion, a, Cad::CAreaSet(), u, false);
  return std::fabs(Cad::AreaSetArea(u));
}

class CRecorder : public INotificationListener {
 public:
  CRecorder() { CNotifier::Instance().AddListener(this); }
  ~CRecorder() override { CNotifier::Instance().RemoveListener(this); }
  void OnNotification(const CNotification& n) override { heard.push_back(n); }
  int Count(const std::string& key) const {
    int count = 0;
    for (const auto& n : heard) count += n.key == key;
    return count;
  }
  const CNotification* Find(const std::string& key) const {
    for (const auto& n : heard)
      if (n.key == key) return &n;
    return nullptr;
  }
  std::vector<CNotification> heard;
};

}  // namespace Vyk::CellTest
