// Spline surface despiker (kind 3): descriptors, mode word and parameter checks; the run comes
// with the despike work queue.
#include "FilterFactory.h"
#include "MelvoStrings.h"
#include "PendingFilter.h"

namespace Vyk::Melvo::Filters {

namespace {

class FilterSurfaceSpline : public CPendingFilter {
 public:
  FilterSurfaceSpline() : CPendingFilter(kFilterSurfaceSpline, GetMelvoString(kStringSplineSurfaceDespiker), 0xE0FFF) {
    AddChoice(0x1000, "Type",
              {{0, "Extremely High Detail Survey (0-10m)"},
               {1, "SMA Exclusive Order (0 - 20m)"},
               {2, "IHO S44 First Order (20 - 50m)"},
               {3, "IHO S44 Second Order (50 - 100m)"},
               {4, "IHO S44 Special Order (0 - 20m)"},
               {5, "NL NORM A (0 - 10m)"},
               {6, "NL NORM B (0 - 20m)"}});
    AddDouble(0x1001, "ROV depth", 0.0);
  }
};

}  // namespace

std::unique_ptr<CMelvoFilterBase> CreateFilterSurfaceSpline() { return std::make_unique<FilterSurfaceSpline>(); }

}  // namespace Vyk::Melvo::Filters
