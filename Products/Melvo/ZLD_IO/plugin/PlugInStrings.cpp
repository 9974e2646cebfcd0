/*
 * Looks up the plug-in's fixed texts by number.
 */
#include "PlugInStrings.h"

namespace VYK::ZLD2::PlugIn {

namespace {
// Position is the entry number, hence the null at 0; inserting a text would shift numbers used
// elsewhere, such as 11 in CPreFilterModel.
constexpr const char* kStrings[] = {
    nullptr,
    "KVD (*.kvd)",
    "ZLD Import / Export",
    "Ascii",
    "Unicode",
    "Binary",
    "VYK Grid",
    "File open error",
    "VYK Other",
    "VYK KVD",
    "VYK ZLD",
    "The threshold for removing outliers should be at least '100'. Recommended values are between '10000' and "
    "'50000'.",
};
}  // namespace

const char* String(int entry) {
  if (entry < 1 || entry >= static_cast<int>(sizeof(kStrings) / sizeof(kStrings[0]))) return nullptr;
  return kStrings[entry];
}

}  // namespace VYK::ZLD2::PlugIn
