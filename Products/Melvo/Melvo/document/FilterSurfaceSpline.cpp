// Spline surface despiker (kind 3): the class lives with the vertical filter in
// SplineDespikeFilters; this registers it with the factory.
#include "FilterFactory.h"
#include "SplineDespikeFilters.h"

namespace Vyk::Melvo::Filters {

std::unique_ptr<CMelvoFilterBase> CreateFilterSurfaceSpline() { return std::make_unique<FilterSurfaceSpline>(); }

}  // namespace Vyk::Melvo::Filters
