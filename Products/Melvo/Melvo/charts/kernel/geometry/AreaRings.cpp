/*
 * Dissolves the borders inside a group of neighbouring depth areas and rebuilds what remains as
 * new areas. MergeAreaGroup reads the depths, sorts the edge references so that shared ones meet
 * and cancel, and passes the rest to BuildAreasFromEdges. That sends exterior and interior edges
 * separately through GroupEdgesIntoRings, tells outlines from holes by the sign of the ring area
 * and finds an owner for each hole. The input areas are only read, and built areas stay in local
 * containers until the last step, so a failure hands over no half-built area.
 */
#include "AreaRings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "FeatureGeometry.h"
#include "FeatureRepair.h"
#include "Notifier.h"
#include "RingGeometry.h"

namespace Vyk {

using S57::CArea;
using S57::CFeatureEdge;
using S57::EdgeRecord;
using S57::EdgeReferences;
using S57::NodeRecord;

namespace {

constexpr int kDRVAL1 = 87;
constexpr int kDRVAL2 = 88;
constexpr std::size_t kMaximumWalk = 10000;

bool HasBothNodes(const CFeatureEdge& reference) {
  return reference.edge && reference.edge->startNode && reference.edge->endNode;
}

// The direction in which the edge leaves the node, as an angle in chart coordinates.
double LeavingDirection(const EdgeRecord& edge, const NodeRecord* node) {
  // Uses the shape point next to the node, not the far node, because a curved edge can set off in
  // quite another direction than its far end lies. Points are stored from start node to end node,
  // so the neighbour is the first point at the start and the last at the end. The reference's
  // orientation plays no part.
  Cad::Point from{node->x, node->y};
  Cad::Point to;
  if (edge.startNode == node)
    to = edge.points.empty() ? Cad::Point{edge.endNode->x, edge.endNode->y} : edge.points.front();
  else
    to = edge.points.empty() ? Cad::Point{edge.startNode->x, edge.startNode->y} : edge.points.back();
  return std::atan2(to.y - from.y, to.x - from.x);
}

}  // namespace

// The list is empty afterwards even on failure, and rings finished before the failure stay in
// `rings`, so a caller must discard them when this returns false.
bool GroupEdgesIntoRings(EdgeReferenceList& list, RingList& rings) {
  std::vector<CFeatureEdge> references(list.begin(), list.end());
  list.clear();
  std::vector<bool> placed(references.size(), false);
  // Maps each node to the references touching it. Entries are not removed as references are
  // placed, so the size tells how many edge ends meet at the node throughout the walk. An edge
  // that closes on itself is entered twice.
  std::map<const NodeRecord*, std::vector<std::size_t>> index;
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (!references[i].edge) continue;
    index[references[i].edge->startNode].push_back(i);
    index[references[i].edge->endNode].push_back(i);
  }
  std::size_t started = 0;
  std::size_t front = 0;
  for (;;) {
    while (front < references.size() && placed[front]) ++front;
    if (front == references.size()) return true;
    if (++started > references.size() + 1) {
      CNotifier::Instance().Post(CNotification(NotificationWarning, "TABRIN_GROUPEDGE_INFLOOP"));
      return false;
    }
    placed[front] = true;
    std::vector<std::size_t> ring{front};
    if (!HasBothNodes(references[front])) {
      // A reference without an edge was left out of the index but still gets its turn as a ring
      // start, and ends here with the id 0.
      NotifyWarning("TABRIN_GROUPEDGE_NULLNODE", references[front].edge ? std::to_string(references[front].edge->recordId) : "0");
      return false;
    }
    const NodeRecord* start = ReferenceStart(references[front]);
    const NodeRecord* current = ReferenceEnd(references[front]);
    std::size_t steps = 0;
    bool discarded = false;
    while (current != start) {
      if (++steps > kMaximumWalk) {
        CNotifier::Instance().Post(CNotification(NotificationWarning, "TABRIN_GROUPEDGE_INFLOOP"));
        discarded = true;
        break;
      }
      const auto& here = index[current];
      const std::size_t last = ring.back();
      std::optional<std::size_t> next;
      // At a plain node the walk takes the other edge without checking its direction. If that edge
      // also arrives here, `current` does not move, the next step picks the edge before it, which
      // is already placed, and the grouping fails.
      if (here.size() == 2) {
        next = here[0] != last ? here[0] : here[1];
      } else if (here.size() == 4) {
        // Two rings touch at this node. The walk takes the leaving edge with the smallest
        // anticlockwise angle from the edge it came by, which is the sharpest right turn. Arriving
        // eastward, the edge behind points at 180 degrees; an exit south (-90) gives -270, so 90,
        // and an exit north (90) gives -90, so 270: south wins. For clockwise outlines this keeps
        // areas that meet at a corner apart.
        const double incoming = LeavingDirection(*references[last].edge, current);
        double best = 0.0;
        for (const std::size_t candidate : here) {
          if (placed[candidate] || !HasBothNodes(references[candidate]) || ReferenceEnd(references[candidate]) == current)
            continue;
          double angle = LeavingDirection(*references[candidate].edge, current) - incoming;
          while (angle < 0.0) angle += 2.0 * std::numbers::pi;
          while (angle >= 2.0 * std::numbers::pi) angle -= 2.0 * std::numbers::pi;
          if (!next || angle < best) {
            next = candidate;
            best = angle;
          }
        }
        // No edge leaves the node: the ring cannot be continued.
        if (!next) return false;
      } else {
        return false;
      }
      // A walk that runs into a reference already placed leaves the ring open: fail rather than
      // hand on an open ring.
      if (placed[*next]) return false;
      if (!HasBothNodes(references[*next])) return false;
      ring.push_back(*next);
      placed[*next] = true;
      current = ReferenceEnd(references[*next]);
    }
    if (discarded) continue;
    EdgeReferences finished;
    for (const std::size_t i : ring) finished.push_back(references[i]);
    // A ring that passes twice through a node on its way has four edge ends there and is refused,
    // although it is closed.
    if (HasNodeOfDegreeAboveTwo(finished)) return false;
    if (!finished.empty()) rings.push_back(std::move(finished));
  }
}

bool BuildAreasFromEdges(EdgeReferenceList references, const std::vector<const CArea*>& inputs,
                         std::vector<std::unique_ptr<CArea>>& outputs) {
  auto byId = [](const CFeatureEdge& a, const CFeatureEdge& b) {
    const uint32_t ia = a.edge ? a.edge->recordId : 0;
    const uint32_t ib = b.edge ? b.edge->recordId : 0;
    return ia < ib;
  };
  EdgeReferenceList exteriorEdges;
  EdgeReferenceList interiorEdges;
  for (const auto& reference : references)
    (reference.usage == S57::UsageInterior ? interiorEdges : exteriorEdges).push_back(reference);
  // Rings start at the first unplaced reference, so sorting by record id makes the order of the
  // rings, and of the areas built from them, independent of the order in which the references
  // came.
  exteriorEdges.sort(byId);
  interiorEdges.sort(byId);

  RingList exteriorRings;
  RingList interiorRings;
  if (!GroupEdgesIntoRings(exteriorEdges, exteriorRings)) return false;
  if (!GroupEdgesIntoRings(interiorEdges, interiorRings)) return false;
  if (exteriorRings.empty()) return false;

  std::vector<std::unique_ptr<CArea>> built;
  RingList holes;
  for (auto& ring : exteriorRings) {
    auto area = std::make_unique<CArea>();
    area->rings.push_back(std::move(ring));
    std::vector<Cad::Point> points;
    S57::BuildAreaRingPoints(*area, points, 0);
    // A positive area means anticlockwise. Outlines run clockwise, so an anticlockwise ring of
    // exterior edges surrounds a gap left between the united areas and becomes a hole.
    if (Cad::RingArea(points) > 0.0)
      holes.push_back(std::move(area->rings.front()));
    else
      built.push_back(std::move(area));
  }
  for (auto& hole : holes) {
    // One node stands for the whole hole, and the first outline that contains it becomes the
    // owner.
    const NodeRecord* node = hole.front().edge->startNode;
    CArea* owner = nullptr;
    for (auto& area : built) {
      std::vector<Cad::Point> points;
      S57::BuildAreaRingPoints(*area, points, 0);
      if (Cad::PointInRing(Cad::Point{node->x, node->y}, points, true)) {
        owner = area.get();
        break;
      }
    }
    // A hole that lies in no area would be lost: the edges do not make areas.
    if (!owner) return false;
    // These edges came in as exterior ones; their usage must now match their place in an interior
    // ring.
    for (auto& reference : hole) reference.usage = S57::UsageInterior;
    owner->rings.push_back(std::move(hole));
  }

  if (!interiorRings.empty()) {
    std::map<const EdgeRecord*, CArea*> exteriorOwner;
    for (auto& area : built)
      for (const auto& reference : area->rings.front()) exteriorOwner.emplace(reference.edge, area.get());
    std::vector<CArea*> assigned(inputs.size(), nullptr);
    std::size_t unassigned = inputs.size();
    // An input is assigned to the new area that holds one of its outline edges. One enclosed by
    // its neighbours has no edge left on an outline, so an assigned input adds its own edges to
    // the map and the enclosed one is found through a shared edge, perhaps a pass later. An input
    // without rings is never assigned and makes the build fail once the passes run out.
    for (std::size_t pass = 0; unassigned > 0; ++pass) {
      if (pass > inputs.size()) return false;
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (assigned[i] || inputs[i]->rings.empty()) continue;
        for (const auto& reference : inputs[i]->rings.front()) {
          const auto found = exteriorOwner.find(reference.edge);
          if (found == exteriorOwner.end()) continue;
          assigned[i] = found->second;
          --unassigned;
          for (const auto& ring : inputs[i]->rings)
            for (const auto& edge : ring) exteriorOwner.emplace(edge.edge, assigned[i]);
          break;
        }
      }
    }
    std::map<const EdgeRecord*, CArea*> interiorOwner;
    for (std::size_t i = 0; i < inputs.size(); ++i)
      for (std::size_t r = 1; r < inputs[i]->rings.size(); ++r)
        for (const auto& reference : inputs[i]->rings[r]) interiorOwner.emplace(reference.edge, assigned[i]);
    // The first edge alone decides: the ring goes where the input that had this edge in one of its
    // holes went.
    for (auto& ring : interiorRings) {
      const auto found = interiorOwner.find(ring.front().edge);
      if (found == interiorOwner.end() || !found->second) return false;
      found->second->rings.push_back(std::move(ring));
    }
  }

  for (auto& area : built) outputs.push_back(std::move(area));
  return true;
}

namespace {

// A depth as a float; nothing for an absent, unknown, deleted, text or list value.
std::optional<float> DepthOf(const CArea& area, int code) {
  const auto it = area.attributes.find(code);
  if (it == area.attributes.end()) return std::nullopt;
  if (const auto* value = std::get_if<float>(&it->second)) return *value;
  if (const auto* value = std::get_if<int32_t>(&it->second)) return static_cast<float>(*value);
  return std::nullopt;
}

}  // namespace

bool MergeAreaGroup(const std::vector<const CArea*>& inputs, std::vector<std::unique_ptr<CArea>>& outputs) {
  outputs.clear();
  if (inputs.empty()) return false;
  float shallowest = 0.0f;
  float deepest = 0.0f;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto d1 = DepthOf(*inputs[i], kDRVAL1);
    const auto d2 = DepthOf(*inputs[i], kDRVAL2);
    if (!d1 || !d2) return false;
    // Areas of 5 to 10 and 10 to 20 give 5 to 20. The first area sets both limits, since the
    // initial zeros would distort the minimum.
    shallowest = i == 0 ? *d1 : std::min(shallowest, *d1);
    deepest = i == 0 ? *d2 : std::max(deepest, *d2);
  }
  EdgeReferenceList all;
  for (const CArea* area : inputs)
    for (const auto& ring : area->rings) all.insert(all.end(), ring.begin(), ring.end());
  // The pairing below compares neighbours only, so references to the same edge must lie side by
  // side.
  all.sort([](const CFeatureEdge& a, const CFeatureEdge& b) {
    return (a.edge ? a.edge->recordId : 0) < (b.edge ? b.edge->recordId : 0);
  });
  // Edges shared by two areas of the group are inside the union.
  EdgeReferenceList boundary;
  // Edges 3, 7, 7, 9 leave 3 and 9. Usage is not compared, so a hole's edge also cancels against
  // the outline of the area that fills the hole.
  for (auto it = all.begin(); it != all.end();) {
    const auto next = std::next(it);
    if (next != all.end() && next->edge == it->edge) {
      it = std::next(next);
      continue;
    }
    boundary.push_back(*it);
    ++it;
  }
  if (boundary.empty()) return false;

  std::vector<std::unique_ptr<CArea>> built;
  // At least one area comes out of a successful build, so a group of one ends here. The size check
  // also guarantees that inputs[k] exists below.
  if (!BuildAreasFromEdges(std::move(boundary), inputs, built) || built.size() >= inputs.size()) return false;
  for (std::size_t k = 0; k < built.size(); ++k) {
    CArea& area = *built[k];
    // Identity is matched by position, not by location: area k need not cover the ground of input
    // k. Attributes other than the two depths are not carried over.
    const CArea& source = *inputs[k];
    area.objectClass = source.objectClass;
    area.recordId = source.recordId;
    area.agency = source.agency;
    area.fidn = source.fidn;
    area.fids = source.fids;
    area.recordVersion = source.recordVersion + 1;
    area.attributes[kDRVAL1] = shallowest;
    area.attributes[kDRVAL2] = deepest;
    // The rings are already chained and directed, and CFeatureFixer leaves an area with this flag
    // alone.
    area.assembled = true;
  }
  outputs = std::move(built);
  return true;
}

}  // namespace Vyk
