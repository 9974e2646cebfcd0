/*
 * Builds a chart cell in memory record by record and turns posted notifications into text that a
 * test can compare. The calls have an order: nodes come before the edges that name them, and edges
 * before the lines and areas that refer to them, because the lookups use at, which throws for an
 * id not yet made. Lines, areas and points join the cell's children in call order, and the
 * returned references let a test adjust a record after it is placed.
 */
#pragma once
// For tests: small cells laid out by hand (connected nodes, edges, lines, areas, points) and a
// listener that records the notifications the repair posts.

#include <initializer_list>
#include <string>
#include <vector>

#include "Cell.h"
#include "Notifier.h"

namespace Vyk::Test {

// Signed edge reference written as +id (forward) or -id (reversed).
struct Ref {
  int id;
  int32_t usage = S57::UsageExterior;
};

class TopologyBuilder {
 public:
  S57::CCell cell;

  // A second call with the same id rewrites the record already in the cell instead of adding
  // another.
  S57::NodeRecord& Node(uint32_t id, double x, double y) {
    S57::NodeRecord& node = cell.connectedNodes[id];
    node.x = x;
    node.y = y;
    node.kind = S57::NodeConnected;
    node.recordId = id;
    node.recordVersion = 1;
    return node;
  }

  // An edge between two nodes (0: none) with interior points.
  S57::EdgeRecord& Edge(uint32_t id, uint32_t start, uint32_t end, std::vector<Cad::Point> points = {}) {
    S57::EdgeRecord& edge = cell.edges[id];
    edge.recordId = id;
    // The edge keeps the address of the node inside the cell, not a copy. Id 0 is tested before
    // the lookup, so a node made with id 0 cannot be named here.
    edge.startNode = start ? &cell.connectedNodes.at(start) : nullptr;
    edge.endNode = end ? &cell.connectedNodes.at(end) : nullptr;
    edge.points = std::move(points);
    return edge;
  }

  S57::CFeatureEdge Reference(Ref ref) {
    S57::CFeatureEdge reference;
    // The sign is stripped for the lookup and survives only as the orientation: -3 finds edge 3
    // and marks it reversed.
    reference.edge = &cell.edges.at(static_cast<uint32_t>(ref.id < 0 ? -ref.id : ref.id));
    reference.orientation = ref.id < 0 ? S57::OrientationReverse : S57::OrientationForward;
    reference.usage = ref.usage;
    return reference;
  }

  S57::CLine& Line(uint32_t id, std::initializer_list<Ref> refs) {
    auto line = std::make_unique<S57::CLine>();
    line->recordId = id;
    line->objectClass = 30;
    for (const Ref& ref : refs) line->edges.push_back(Reference(ref));
    // Taken before the move, which leaves the pointer null. The object stays where it is on the
    // heap, so the reference remains valid when children grows.
    auto& placed = *line;
    cell.children.push_back(std::move(line));
    return placed;
  }

  // The area is returned by value and not put into the cell, yet its references point at the
  // cell's edges.
  S57::CArea MakeArea(uint32_t id, std::initializer_list<std::initializer_list<Ref>> rings) {
    S57::CArea area;
    area.recordId = id;
    area.objectClass = 42;
    for (const auto& ring : rings) {
      area.rings.emplace_back();
      for (const Ref& ref : ring) area.rings.back().push_back(Reference(ref));
    }
    return area;
  }

  S57::CArea& Area(uint32_t id, std::initializer_list<std::initializer_list<Ref>> rings) {
    auto area = std::make_unique<S57::CArea>(MakeArea(id, rings));
    auto& placed = *area;
    cell.children.push_back(std::move(area));
    return placed;
  }

  S57::CPoint& Point(uint32_t id, S57::NodeRecord* node) {
    auto point = std::make_unique<S57::CPoint>();
    point->recordId = id;
    point->node = node;
    auto& placed = *point;
    cell.children.push_back(std::move(point));
    return placed;
  }
};

// The signed ids of a reference list (+id forward, -id reversed), for comparisons.
inline std::vector<int> Ids(const S57::EdgeReferences& references) {
  // The usage is dropped, so lists that differ only in usage compare equal.
  std::vector<int> ids;
  for (const auto& reference : references) {
    const int id = static_cast<int>(reference.edge->recordId);
    ids.push_back(reference.orientation == S57::OrientationReverse ? -id : id);
  }
  return ids;
}

// Registered from construction to destruction, so only notifications posted in that span are
// recorded.
class NotificationRecorder : public INotificationListener {
 public:
  NotificationRecorder() { CNotifier::Instance().AddListener(this); }
  ~NotificationRecorder() override { CNotifier::Instance().RemoveListener(this); }
  void OnNotification(const CNotification& notification) override {
    std::string text = notification.key;
    for (const auto& argument : notification.arguments) text += " " + argument;
    posted.push_back(text);
    kinds.push_back(notification.kind);
  }
  std::vector<std::string> posted;  // key and arguments, blank-separated
  // Grows together with posted: the same index in both lists is the same notification.
  std::vector<int> kinds;
};

}  // namespace Vyk::Test
