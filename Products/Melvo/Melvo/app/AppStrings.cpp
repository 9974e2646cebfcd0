/*
 * Looks up the frame's texts by number: a binary search over a small table in this unit, then
 * GetMelvoString for a number the table does not hold.
 */
#include "AppStrings.h"

#include <algorithm>
#include <iterator>

#include "MelvoStrings.h"

namespace Vyk {

namespace {

struct sEntry {
  int id;
  std::string text;
};

// Sorted by number.
const sEntry kStrings[] = {
    {kStrAllInSliceView, "All In Slice view"},
    {kStrAllIn3DView, "All In 3D View"},
    {kStrEntireSurvey, "Entire Survey"},
    {kStrAllInsidePolygon, "All Inside Polygon Selection"},
    {kStrNoDataAvailable, "No data available"},
    {kStrNoPointData, "No point data loaded."},
    {kStr3DView, "3d view"},
    {kStrOverview, "Overview"},
    {kStrSliceView, "Slice view"},
    {kStrZoomView, "Zoom view"},
    {kStrAppName, "Melvo"},
    {kStrAllOutsidePolygon, "All Outside Polygon Selection"},
    {kStrProgressPrompt, "Initializing..."},
};

}  // namespace

const std::string& GetAppString(int id) {
  // The search needs kStrings in ascending order of number, which is not the order of the enum:
  // 57344 stands before 57601 here. A row out of place could make lower_bound miss entries that
  // exist.
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const sEntry& e, int value) { return e.id < value; });
  if (it != std::end(kStrings) && it->id == id) return it->text;
  return GetMelvoString(id);
}

}  // namespace Vyk
