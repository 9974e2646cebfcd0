#pragma once
// Boolean operations on area sets: intersection, difference, exclusive-or and union, by a
// scan-beam sweep (Vatti's method). Both operands are cut into bounds (chains of edges rising
// from local minima); a sweep upwards over the distinct vertex heights keeps the active edges in
// x order, classifies each edge end and each crossing of two edges by which of the four
// quadrants around it lie in the result, and grows the output rings from left and right chains.
// Inside means odd winding over all rings of an operand: hole flags and orientation of the input
// are not consulted. Output: outer rings clockwise, holes counter-clockwise and flagged.

#include <cstdint>

#include "Primitives.h"

namespace Vyk::Cad {

enum AreaSetOperation : uint32_t {
  AreaSetIntersection = 0,
  AreaSetDifference = 1,  // subject minus clip
  AreaSetExclusiveOr = 2,
  AreaSetUnion = 3,
};

// Replaces the rings of `result` (which may be `subject` or `clip` itself) by the result of the
// operation; its attributes and presentation stay. With `tidy`, redundant vertices are removed
// and rings that touch themselves are split. Returns false, leaving `result` as it was and
// logging it, when the sweep meets an inconsistent output chain; callers may ignore it.
bool CombineAreaSets(uint32_t operation, const CAreaSet& subject, const CAreaSet& clip, CAreaSet& result, bool tidy);

// Whether the intersection of the two area sets has at least one ring.
bool AreaSetsIntersect(const CAreaSet& a, const CAreaSet& b);

}  // namespace Vyk::Cad
