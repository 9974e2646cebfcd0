// TIN decimation (kind 11): the filter is FilterDecimation.h, its run FilterDecimationRun.cpp.
#include "FilterDecimation.h"

#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

std::unique_ptr<CMelvoFilterBase> CreateFilterDecimation() { return std::make_unique<FilterDecimation>(); }

}  // namespace Vyk::Melvo::Filters
