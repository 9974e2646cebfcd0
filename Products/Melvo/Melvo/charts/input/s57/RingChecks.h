#pragma once
// Checks on one ring of an area's edge references: whether it is chained end to end and
// closed, and whether a node is used more than twice.

#include "Features.h"

namespace Vyk::S57 {

// The node where the reference starts (its edge's start node for orientation 1, else the end
// node) and where it ends (the opposite).
const NodeRecord* ReferenceStartNode(const CFeatureEdge& reference);
const NodeRecord* ReferenceEndNode(const CFeatureEdge& reference);

// True for an empty ring, or when each reference ends where the next begins and the last ends
// where the first begins.
bool IsRingClosed(const EdgeReferences& ring);

// True as soon as a node occurs three times among the start and end nodes of the ring's edges
// (edges that start and end at the same node without vertices are not counted).
bool RingHasNodeOveruse(const EdgeReferences& ring);

}  // namespace Vyk::S57
