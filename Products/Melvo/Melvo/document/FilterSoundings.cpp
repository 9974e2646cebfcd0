// Spot-sounding generation (kind 12): descriptors, mode word and parameter checks; the run
// comes with the sounding decimator.
#include "FilterFactory.h"
#include "PendingFilter.h"

namespace Vyk::Melvo::Filters {

namespace {

class FilterSoundings : public CPendingFilter {
 public:
  FilterSoundings() : CPendingFilter(kFilterSoundings, "Generate soundings", 0x1E0FFF) {
    AddDouble(4, "Depth limit for additional detailed soundings", 50.0);
    AddDouble(5, "Minimum distance between detailed soundings", 20.0);
    AddDouble(6, "Minimum slope for shallow soundings", 0.1);
  }
  // Ids 1 to 3 (the decimation's) are taken with any size and ignored.
  bool SetParameter(int id, const void* data, int size, bool interactive) override {
    if (id >= 1 && id <= 3) return true;
    return CPendingFilter::SetParameter(id, data, size, interactive);
  }
};

}  // namespace

std::unique_ptr<CMelvoFilterBase> CreateFilterSoundings() { return std::make_unique<FilterSoundings>(); }

}  // namespace Vyk::Melvo::Filters
