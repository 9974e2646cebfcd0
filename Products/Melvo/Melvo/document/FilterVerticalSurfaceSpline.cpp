// Vertical object despiker (kind 8): the class lives with the surface filter in
// SplineDespikeFilters; this registers it with the factory.
#include "FilterFactory.h"
#include "SplineDespikeFilters.h"

namespace Vyk::Melvo::Filters {

std::unique_ptr<CMelvoFilterBase> CreateFilterVerticalSurfaceSpline() {
  return std::make_unique<FilterVerticalSurfaceSpline>();
}

}  // namespace Vyk::Melvo::Filters
