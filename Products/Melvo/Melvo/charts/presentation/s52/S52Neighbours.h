#pragma once
// The feature searches the S-52 procedures make over the cells on display: the features that
// share an edge, the points on one node, the depth areas under or around a feature. Private to
// the procedures.

#include <cstdint>
#include <vector>

#include "S52Procedures.h"

namespace Vyk::S52 {

// The features of that class that use one of the feature's edges, the feature itself left out,
// each once.
std::vector<const S57::CFeature*> EdgeNeighboursOf(const S57::CFeature& feature, uint32_t objectClass);
// The point features of the current cell on the point's node, the point itself included.
std::vector<const S57::CFeature*> CoLocatedPointsOf(const S57::CFeature& point);
// The point features of the current cell whose node lies at the point's node position.
std::vector<const S57::CFeature*> PointsAtPositionOf(const S57::CFeature& point);
// Whether the feature lies in, on or across a deep depth area (orDry: or a dry or unsurveyed one).
bool TouchesDeepArea(const S57::CFeature& feature, bool orDry);
// The least DRVAL1 of the depth areas under or around the feature.
S52LeastDepth LeastDepthOf(const S57::CFeature& feature);

}  // namespace Vyk::S52
