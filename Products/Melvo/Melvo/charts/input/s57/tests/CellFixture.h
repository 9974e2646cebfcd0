#pragma once
// A small cell built by hand for the model tests: connected nodes on a unit square, edges
// between them, and helpers to add lines and areas over the edges.

#include <initializer_list>
#include <utility>

#include "Cell.h"

namespace Vyk::S57::Test {

inline NodeRecord& AddNode(NodeTable& table, uint32_t id, double x, double y, int32_t kind = NodeConnected) {
  NodeRecord& node = table[id];
  node.recordId = id;
  node.x = x;
  node.y = y;
  node.kind = kind;
  return node;
}

inline EdgeRecord& AddEdge(CCell& cell, uint32_t id, uint32_t from, uint32_t to,
                           std::initializer_list<Cad::Point> interior = {}) {
  EdgeRecord& edge = cell.edges[id];
  edge.recordId = id;
  edge.startNode = from ? &cell.connectedNodes.at(from) : nullptr;
  edge.endNode = to ? &cell.connectedNodes.at(to) : nullptr;
  edge.points = interior;
  return edge;
}

// A forward (true) or reversed reference to the edge of that id.
inline CFeatureEdge Ref(CCell& cell, uint32_t edge, bool forward = true) {
  return CFeatureEdge{&cell.edges.at(edge), forward ? OrientationForward : OrientationReverse, UsageExterior, false};
}

inline CLine& AddLine(CCell& cell, uint32_t objectClass, EdgeReferences references) {
  auto& line = static_cast<CLine&>(**cell.AddNewLine());
  line.objectClass = objectClass;
  line.edges = std::move(references);
  return line;
}

inline CArea& AddArea(CCell& cell, uint32_t objectClass, std::vector<EdgeReferences> rings) {
  auto& area = static_cast<CArea&>(**cell.AddNewArea());
  area.objectClass = objectClass;
  area.rings = std::move(rings);
  return area;
}

// Nodes 1 (0,0), 2 (1,0), 3 (1,1), 4 (0,1); edges 10: 1-2, 11: 2-3 with an interior point,
// 12: 3-4, 13: 4-1; an isolated node 50 with a sounding.
inline void BuildSquare(CCell& cell) {
  AddNode(cell.connectedNodes, 1, 0, 0);
  AddNode(cell.connectedNodes, 2, 1, 0);
  AddNode(cell.connectedNodes, 3, 1, 1);
  AddNode(cell.connectedNodes, 4, 0, 1);
  AddEdge(cell, 10, 1, 2);
  AddEdge(cell, 11, 2, 3, {{1.5, 0.5}});
  AddEdge(cell, 12, 3, 4);
  AddEdge(cell, 13, 4, 1);
  AddNode(cell.isolatedNodes, 50, 0.5, 0.5, NodeIsolated).soundings.push_back({0.5, 0.5, 7.5f});
}

}  // namespace Vyk::S57::Test
