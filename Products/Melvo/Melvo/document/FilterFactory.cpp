/*
 * Ties each filter kind to its class name, class id and creator in one table, and makes filters
 * from it. One CreateFilter overload indexes the table by kind, the other searches it by id, which
 * is how ExecuteProfile turns profile entries into filters. Every successful call makes a new
 * filter that the caller owns.
 */
#include "FilterFactory.h"

namespace Vyk::Melvo::Filters {

// A row's position must equal its kind, because lookups index the table without checking the kind
// field. A missing row would leave a null creator at the end, which CreateFilter(int) would call.
const std::array<sFilterClass, kFilterKindCount>& FilterClasses() {
  // Built once, on the first call. Changing an id makes profile entries with the old one find no
  // filter.
  static const std::array<sFilterClass, kFilterKindCount> classes = {{
      {kFilterOnlineFlags, "Vyk::Melvo::Filters::FilterOnlineFlags",
       GUID::Make(0xC311190F, 0x9D46, 0x4A9B, {0x92, 0x38, 0xFB, 0x49, 0x0A, 0xA3, 0xC8, 0xF7}), &CreateFilterOnlineFlags},
      {kFilterClipAbove, "Vyk::Melvo::Filters::FilterClipAbove",
       GUID::Make(0x0E706110, 0x20A7, 0x4D28, {0x9A, 0xA3, 0xD9, 0xFF, 0xE8, 0x2F, 0x76, 0x88}), &CreateFilterClipAbove},
      {kFilterClipBelow, "Vyk::Melvo::Filters::FilterClipBelow",
       GUID::Make(0x77D6AE5C, 0x8B7D, 0x4E8E, {0xA5, 0x18, 0x8A, 0x04, 0xF2, 0x32, 0x2D, 0x83}), &CreateFilterClipBelow},
      {kFilterSurfaceSpline, "Vyk::Melvo::Filters::FilterSurfaceSpline",
       GUID::Make(0x524DD89B, 0x3FA5, 0x43E1, {0xA4, 0x50, 0xB3, 0x0C, 0xA9, 0xA4, 0xAD, 0x35}),
       &CreateFilterSurfaceSpline},
      {kFilterRawValue, "Vyk::Melvo::Filters::FilterRawValue",
       GUID::Make(0x6112B232, 0x4DCB, 0x41B9, {0xB1, 0xEE, 0x45, 0x74, 0xD0, 0x0E, 0xC1, 0x40}), &CreateFilterRawValue},
      {kFilterRemoveBeams, "Vyk::Melvo::Filters::FilterRemoveBeams",
       GUID::Make(0xB0D24A65, 0xC316, 0x44CF, {0x9C, 0x9C, 0x4A, 0x1B, 0x59, 0x39, 0x94, 0x23}), &CreateFilterRemoveBeams},
      {kFilterDisablePoints, "Vyk::Melvo::Filters::FilterDisablePoints",
       GUID::Make(0x970B603A, 0x2C77, 0x44B7, {0xA4, 0xEC, 0xCA, 0x03, 0xBE, 0x5D, 0xAD, 0xAD}),
       &CreateFilterDisablePoints},
      {kFilterZShift, "Vyk::Melvo::Filters::FilterZShift",
       GUID::Make(0xF11B21EB, 0x53E2, 0x4561, {0xA7, 0x67, 0x0B, 0x58, 0xD7, 0x1F, 0x30, 0x31}), &CreateFilterZShift},
      {kFilterVerticalSurfaceSpline, "Vyk::Melvo::Filters::FilterVerticalSurfaceSpline",
       GUID::Make(0xF98762C5, 0x612C, 0x4894, {0xB8, 0x4E, 0xE0, 0xC9, 0x0C, 0xF1, 0xD1, 0x4F}),
       &CreateFilterVerticalSurfaceSpline},
      {kFilterRefraction, "Vyk::Melvo::Filters::FilterRefraction",
       GUID::Make(0xA7370626, 0x343E, 0x4A35, {0x8C, 0xC7, 0x24, 0x97, 0xAF, 0x6C, 0x6A, 0x70}), &CreateFilterRefraction},
      {kFilterSUCT, "Vyk::Melvo::Filters::FilterSUCT",
       GUID::Make(0x125185C6, 0x5BB7, 0x4BEB, {0xBA, 0x0C, 0xBC, 0xEA, 0x17, 0xD2, 0x1B, 0x56}), &CreateFilterSUCT},
      {kFilterDecimation, "FilterDecimation",
       GUID::Make(0x125185C7, 0x5BB7, 0x4BEB, {0xBA, 0x0C, 0xBC, 0xEA, 0x17, 0xD2, 0x1B, 0x56}), &CreateFilterDecimation},
      {kFilterSoundings, "FilterSoundings",
       GUID::Make(0x125185C7, 0x5BB7, 0x4BEB, {0xBA, 0x0C, 0xBC, 0xEA, 0x17, 0xD2, 0x2C, 0x67}), &CreateFilterSoundings},
  }};
  return classes;
}

std::unique_ptr<CMelvoFilterBase> CreateFilter(int kind) {
  // Valid kinds run from 0 to 12; kFilterKindCount itself is refused.
  if (kind < 0 || kind >= kFilterKindCount) return nullptr;
  return FilterClasses()[kind].create();
}

std::unique_ptr<CMelvoFilterBase> CreateFilter(const GUID& id) {
  // Whole ids must be compared: kinds 11 and 12 differ only in their last two bytes.
  for (const sFilterClass& c : FilterClasses())
    if (c.id == id) return c.create();
  // ExecuteProfile skips an entry that gets null here, without failing the run.
  return nullptr;
}

}  // namespace Vyk::Melvo::Filters
