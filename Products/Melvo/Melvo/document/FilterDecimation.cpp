// TIN decimation (kind 11): descriptors, mode word and parameter checks; the run comes with the
// decimation helper.
#include "FilterFactory.h"
#include "PendingFilter.h"

namespace Vyk::Melvo::Filters {

namespace {

class FilterDecimation : public CPendingFilter {
 public:
  FilterDecimation() : CPendingFilter(kFilterDecimation, "Tin Decimation", 0x1E0FFF) {
    AddDouble(1, "Vertical tolerance (m)", 0.5);
    AddDouble(2, "Relative tolerance (% of depth)", 0.0);
    AddDouble(3, "Maximum link distance (m)", 50.0);
  }
};

}  // namespace

std::unique_ptr<CMelvoFilterBase> CreateFilterDecimation() { return std::make_unique<FilterDecimation>(); }

}  // namespace Vyk::Melvo::Filters
