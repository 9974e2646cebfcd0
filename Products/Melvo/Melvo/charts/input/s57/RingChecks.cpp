/*
 * Tests a ring by comparing node addresses, not positions, so it depends on adjoining edges
 * sharing the same NodeRecord. For the closing test, orientation decides which end of an edge
 * counts as its start.
 */
#include "RingChecks.h"

#include <map>

namespace Vyk::S57 {

const NodeRecord* ReferenceStartNode(const CFeatureEdge& reference) {
  if (!reference.edge) return nullptr;
  return reference.orientation == OrientationForward ? reference.edge->startNode : reference.edge->endNode;
}

const NodeRecord* ReferenceEndNode(const CFeatureEdge& reference) {
  if (!reference.edge) return nullptr;
  return reference.orientation == OrientationForward ? reference.edge->endNode : reference.edge->startNode;
}

bool IsRingClosed(const EdgeReferences& ring) {
  if (ring.empty()) return true;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // The index wraps to compare the last reference with the first.
    const CFeatureEdge& next = ring[(i + 1) % ring.size()];
    if (ReferenceEndNode(ring[i]) != ReferenceStartNode(next)) return false;
  }
  return true;
}

bool RingHasNodeOveruse(const EdgeReferences& ring) {
  std::map<const NodeRecord*, int> uses;
  for (const CFeatureEdge& reference : ring) {
    const EdgeRecord* edge = reference.edge;
    if (!edge) continue;
    if (edge->startNode == edge->endNode && edge->points.empty()) continue;
    // A simple closed ring meets each node twice, once as an end and once as the next start; a
    // third use means the ring touches itself.
    if (++uses[edge->startNode] >= 3) return true;
    if (++uses[edge->endNode] >= 3) return true;
  }
  return false;
}

}  // namespace Vyk::S57
