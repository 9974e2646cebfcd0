#pragma once
// Building rings and areas from loose edge references: the depth-area and bathymetry merges
// unite neighbouring areas by dropping the edges they share and walking what is left into
// rings. A failure is posted as a warning ("TABRIN_GROUPEDGE_NULLNODE" with the edge id,
// "TABRIN_GROUPEDGE_INFLOOP" with none) and leaves the caller's areas as they were.

#include <list>
#include <memory>
#include <vector>

#include "Features.h"

namespace Vyk {

using EdgeReferenceList = std::list<S57::CFeatureEdge>;
using RingList = std::vector<S57::EdgeReferences>;

// Consumes the list and appends closed rings to `rings`. True when every reference was placed
// in a closed ring with no node used by more than two of its edges.
bool GroupEdgesIntoRings(EdgeReferenceList& references, RingList& rings);

// Appends to `outputs` new areas (exterior ring first, holes after) built from the references.
// Exterior edges are those whose usage is not 2; the `inputs` (the areas the references were
// taken from) decide which area receives each ring of interior edges. False, with `outputs`
// as it was, when the edges do not make areas.
bool BuildAreasFromEdges(EdgeReferenceList references, const std::vector<const S57::CArea*>& inputs,
                         std::vector<std::unique_ptr<S57::CArea>>& outputs);

// Unites a group of depth areas into fewer areas whose depth range (DRVAL1 to DRVAL2) covers the
// whole group. Output area k takes input area k's class, record and object identifiers, its
// record version plus one, and the group's depth range. False, with `outputs` empty, when the
// group has no area, an area lacks a numeric DRVAL1 or DRVAL2 (unknown, deleted or text values
// count as missing), or the edges do not unite into fewer areas.
bool MergeAreaGroup(const std::vector<const S57::CArea*>& inputs, std::vector<std::unique_ptr<S57::CArea>>& outputs);

}  // namespace Vyk
