// Vertical object despiker (kind 8): descriptors, mode word and parameter checks; the run comes
// with the despike library's vertical variant.
#include "FilterFactory.h"
#include "MelvoStrings.h"
#include "PendingFilter.h"

namespace Vyk::Melvo::Filters {

namespace {

class FilterVerticalSurfaceSpline : public CPendingFilter {
 public:
  FilterVerticalSurfaceSpline()
      : CPendingFilter(kFilterVerticalSurfaceSpline, GetMelvoString(kStringVerticalObject), 0x10237) {
    AddChoice(0x1000, "Type", {{0, "Low detail"}, {1, "Medium detail"}, {2, "High detail"}});
    AddDouble(0x1001, "ROV depth", 0.0);
  }
  bool SetParameter(int id, const void* data, int size, bool interactive) override {
    double depth;
    if (id == 0x1001 && ReadDouble(data, size, depth)) return depth >= 0.0;
    return CPendingFilter::SetParameter(id, data, size, interactive);
  }
};

}  // namespace

std::unique_ptr<CMelvoFilterBase> CreateFilterVerticalSurfaceSpline() {
  return std::make_unique<FilterVerticalSurfaceSpline>();
}

}  // namespace Vyk::Melvo::Filters
