// The feature searches of the S-52 procedures, over the feature helpers' per-cell indexes.

#include "S52Neighbours.h"

#include "FeatureHelpers.h"
#include "SymbolizationRegistry.h"

namespace Vyk::S52 {

// Hands each search to the feature helpers and returns the result by value, so callers need none
// of the helpers' own types. The point searches run only for a point feature that has a node while
// a current cell is set; otherwise they give an empty list.
std::vector<const S57::CFeature*> EdgeNeighboursOf(const S57::CFeature& feature, uint32_t objectClass) {
  FeatureList neighbours;
  CollectEdgeNeighbours(feature, objectClass, neighbours);
  return neighbours;
}

std::vector<const S57::CFeature*> CoLocatedPointsOf(const S57::CFeature& feature) {
  FeatureList points;
  const auto* point = dynamic_cast<const S57::CPoint*>(&feature);
  const S57::CCell* cell = SymbolizationRegistry::Instance().CurrentCell();
  // The helper takes the cell and the point by reference, so both pointers are tested before they
  // are dereferenced.
  if (point && point->node && cell) CollectCoLocatedPoints(*cell, *point, points);
  return points;
}

std::vector<const S57::CFeature*> PointsAtPositionOf(const S57::CFeature& feature) {
  FeatureList points;
  const auto* point = dynamic_cast<const S57::CPoint*>(&feature);
  const S57::CCell* cell = SymbolizationRegistry::Instance().CurrentCell();
  if (point && point->node && cell) CollectCoLocatedPointsByPosition(*cell, *point, points);
  return points;
}

bool TouchesDeepArea(const S57::CFeature& feature, bool orDry) {
  return orDry ? TouchesDeepOrDryArea(feature) : TouchesDeepDepthArea(feature);
}

// The depth counts only when found is true, so callers test found first.
S52LeastDepth LeastDepthOf(const S57::CFeature& feature) {
  const LeastDepth least = FindLeastDepth(feature);
  return {least.found, least.depth};
}

}  // namespace Vyk::S52
