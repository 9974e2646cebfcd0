#pragma once
// Which known cells a view draws, in which order, and in which part of the view each usage band
// draws. The cells of the highest band the predicate accepts claim their coverage first; each
// lower band takes what is left; then, for a predicate that uses coverage, cells the predicate
// rejected fill the holes that remain. Cells whose coverage is still their extent rectangle are
// loaded before their coverage is trusted; the budget is the caller's business.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "CellManager.h"
#include "CellPredicates.h"
#include "Primitives.h"

namespace Vyk {

using BandAreas = std::map<uint32_t, Cad::CAreaSet>;

// Appends the selected cells to `result` in drawing order and inserts the area of every band
// into `bandAreas` (both emptied by the caller). View area and band areas are in the cells'
// coordinates.
void CollectVisibleCells(S57::CCellManager& manager, const Cad::CAreaSet& view, const CCellPredicate& predicate,
                         std::vector<S57::CCellManager::iterator>& result, BandAreas& bandAreas);

// The view's mapping from chart coordinates to device pixels (the kernel transform's Apply).
using WorldToDevice = std::function<Cad::Point(const Cad::Point&)>;

// Replaces every band area by its device form: mapped, simplified, snapped, clipped to `clip`
// (device pixels), cleared of spikes and slivers, shifted 0.1 px inward, reversed, and rid of
// rings under 20 square pixels.
void ConvertBandAreasToDevice(const WorldToDevice& transform, const Cad::CAreaSet& clip, BandAreas& bandAreas);

// The device form of one area (exposed for tests).
Cad::CAreaSet BandAreaToDevice(const WorldToDevice& transform, const Cad::CAreaSet& clip, const Cad::CAreaSet& area);

// The band of a usage value as coverage sees it: 101 to 109 become 128 + 11 x (value - 100).
uint32_t CoverageBand(int32_t usage);

}  // namespace Vyk
