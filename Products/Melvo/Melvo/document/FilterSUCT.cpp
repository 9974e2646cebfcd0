// Cube surface filter (kind 10): descriptors, mode word and parameter checks; the run comes
// with the CUBE point writer of the filter.
#include "FilterFactory.h"
#include "MelvoStrings.h"
#include "PendingFilter.h"

namespace Vyk::Melvo::Filters {

namespace {

class FilterSUCT : public CPendingFilter {
 public:
  FilterSUCT() : CPendingFilter(kFilterSUCT, GetMelvoString(kStringTarvo), 0xE0FFF) {
    AddDouble(1, "Grid cell size", 2.0);
    AddChoice(2, "Surface extraction method",
              {{0x1001, "Priority (conf int. 95%)"},
               {0x1002, "Likelihood (conf int. 95%)"},
               {0x1003, "Posterior (conf int. 95%)"}});
    AddDouble(3, "Tolerance above cube result", 4.0);
    AddDouble(4, "Tolerance below cube result", 2.0);
  }
};

}  // namespace

std::unique_ptr<CMelvoFilterBase> CreateFilterSUCT() { return std::make_unique<FilterSUCT>(); }

}  // namespace Vyk::Melvo::Filters
