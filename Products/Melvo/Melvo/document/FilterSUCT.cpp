// Cube surface filter (kind 10): the filter is FilterSUCT.h, its run FilterSUCTRun.cpp.
#include "FilterSUCT.h"

#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

std::unique_ptr<CMelvoFilterBase> CreateFilterSUCT() { return std::make_unique<FilterSUCT>(); }

}  // namespace Vyk::Melvo::Filters
