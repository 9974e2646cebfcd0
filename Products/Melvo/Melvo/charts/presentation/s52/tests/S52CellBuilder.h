#pragma once
// Hand-built S-57 cells for the conditional symbology tests: nodes found or made by position,
// edges shared between polygons that run over the same two nodes, areas, lines and points of
// any class, attributes by code.

#include <map>
#include <utility>
#include <vector>

#include "Cell.h"
#include "Features.h"
#include "FeatureHelpers.h"
#include "Primitives.h"

namespace Vyk::Test {

class CellBuilder {
 public:
  using P = Cad::Point;

  S57::NodeRecord* Node(P p) {
    for (auto& [id, node] : cell.connectedNodes)
      if (node.x == p.x && node.y == p.y) return &node;
    const uint32_t id = nextNode++;
    S57::NodeRecord& node = cell.connectedNodes[id];
    node.recordId = id;
    node.kind = S57::NodeConnected;
    node.x = p.x;
    node.y = p.y;
    return &node;
  }

  // An edge from a to b through the interior points; a new record every call.
  S57::EdgeRecord* Edge(P a, P b, std::vector<P> interior = {}) {
    const uint32_t id = nextEdge++;
    S57::EdgeRecord& edge = cell.edges[id];
    edge.recordId = id;
    edge.startNode = Node(a);
    edge.endNode = Node(b);
    edge.points = std::move(interior);
    return &edge;
  }

  // The reference to the straight edge between a and b, reusing the edge of an earlier side
  // between the same two nodes (reversed when it runs the other way).
  S57::CFeatureEdge Side(P a, P b) {
    S57::NodeRecord* na = Node(a);
    S57::NodeRecord* nb = Node(b);
    if (auto it = sides.find({na, nb}); it != sides.end())
      return {it->second, S57::OrientationForward, S57::UsageExterior, false};
    if (auto it = sides.find({nb, na}); it != sides.end())
      return {it->second, S57::OrientationReverse, S57::UsageExterior, false};
    S57::EdgeRecord* edge = Edge(a, b);
    sides[{na, nb}] = edge;
    return {edge, S57::OrientationForward, S57::UsageExterior, false};
  }

  // An area with one ring per point list (the outer ring first; S-57 rings run clockwise).
  S57::CArea& Polygon(uint32_t objectClass, std::vector<std::vector<P>> rings) {
    auto& area = static_cast<S57::CArea&>(**cell.AddNewArea());
    area.objectClass = objectClass;
    for (auto& ring : rings) {
      S57::EdgeReferences refs;
      for (std::size_t i = 0; i < ring.size(); ++i) refs.push_back(Side(ring[i], ring[(i + 1) % ring.size()]));
      if (ring.size() == 2) refs.pop_back();
      area.rings.push_back(std::move(refs));
    }
    return area;
  }

  S57::CArea& Area(uint32_t objectClass, std::vector<S57::EdgeReferences> rings) {
    auto& area = static_cast<S57::CArea&>(**cell.AddNewArea());
    area.objectClass = objectClass;
    area.rings = std::move(rings);
    return area;
  }

  // A line over straight sides between consecutive points.
  S57::CLine& Line(uint32_t objectClass, const std::vector<P>& points) {
    S57::EdgeReferences refs;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) refs.push_back(Side(points[i], points[i + 1]));
    return Line(objectClass, std::move(refs));
  }
  S57::CLine& Line(uint32_t objectClass, S57::EdgeReferences refs) {
    auto& line = static_cast<S57::CLine&>(**cell.AddNewLine());
    line.objectClass = objectClass;
    line.edges = std::move(refs);
    return line;
  }

  S57::CPoint& Point(uint32_t objectClass, P p) {
    auto& point = static_cast<S57::CPoint&>(**cell.AddNewPoint());
    point.objectClass = objectClass;
    point.node = Node(p);
    return point;
  }

  // Edge users and extents; call after the last feature.
  S57::CCell& Finish() {
    cell.CrossReferenceEdges();
    cell.ComputeEdgeExtents();
    ResetFeatureIndexes();
    return cell;
  }

  S57::CCell cell;

 private:
  uint32_t nextNode = 1;
  uint32_t nextEdge = 1;
  std::map<std::pair<S57::NodeRecord*, S57::NodeRecord*>, S57::EdgeRecord*> sides;
};

// A square with its lower-left corner at (x, y) and side s, clockwise.
inline std::vector<Cad::Point> Square(double x, double y, double s) {
  return {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}};
}

}  // namespace Vyk::Test
