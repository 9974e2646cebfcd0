// Spot-sounding generation (kind 12): the filter is FilterSoundings.h, its run
// FilterSoundingsRun.cpp.
#include "FilterSoundings.h"

#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

std::unique_ptr<CMelvoFilterBase> CreateFilterSoundings() { return std::make_unique<FilterSoundings>(); }

}  // namespace Vyk::Melvo::Filters
