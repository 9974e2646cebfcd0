#pragma once
// The small services the conditional symbology procedures share: value lists against code
// tables, one-segment line instructions, collections of related features (features of a class,
// co-located points, neighbours over shared edges), the depth-bearing area classes and the
// three searches over a cell's edges: the depth area under a point, the least depth under or
// around a feature, and whether a feature touches an area that passes a depth test.
//
// The searches read the current cell, the further cells and the settings from the symbolisation
// registry. Each cell gets an index (its edges by extents, its point features by node and by
// position), built on first use and rebuilt when the cell seen under that address changes; the
// index gives exactly the results of a walk over the edge table in table order.
//
// Attribute reading: every helper that reads an attribute treats an absent attribute, a value of
// another alternative (an empty value included) and a float that is not finite alike: absent.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Attributes.h"
#include "Cell.h"
#include "Features.h"
#include "Presentation.h"
#include "PresentationSettings.h"
#include "Primitives.h"

namespace Vyk {

using FeatureList = std::vector<const S57::CFeature*>;
using EdgeList = std::vector<const S57::EdgeRecord*>;

// ---- Attribute reading -------------------------------------------------------------------

// The list value of the attribute; null when absent or not a list.
const AttributeList* ReadListAttribute(const S57::CFeature& feature, int code);
// The float value; nothing when absent, not a float, or not finite.
std::optional<float> ReadFloatAttribute(const S57::CFeature& feature, int code);
// The integer value; nothing when absent or not an integer.
std::optional<int32_t> ReadIntAttribute(const S57::CFeature& feature, int code);
// The text value; nothing when absent or not a text.
std::optional<std::string> ReadTextAttribute(const S57::CFeature& feature, int code);

// ---- Value lists -------------------------------------------------------------------------

// Whether some element of the list is one of the table's codes. S-57 lists come in any order,
// so every element is looked up; the table is searched whole.
template <class ListIt, class TableIt>
bool ListIntersectsTable(ListIt listBegin, ListIt listEnd, TableIt tableBegin, TableIt tableEnd) {
  for (; listBegin != listEnd; ++listBegin)
    for (TableIt t = tableBegin; t != tableEnd; ++t)
      if (static_cast<int32_t>(*t) == static_cast<int32_t>(*listBegin)) return true;
  return false;
}
// The same for tables of 16-bit codes.
template <class ListIt>
bool ListIntersectsShortTable(ListIt listBegin, ListIt listEnd, const int16_t* tableBegin, const int16_t* tableEnd) {
  return ListIntersectsTable(listBegin, listEnd, tableBegin, tableEnd);
}
// Convenience forms over a whole list and a whole table.
template <class Table>
bool ListIntersectsTable(const AttributeList& list, const Table& table) {
  return ListIntersectsTable(list.begin(), list.end(), std::begin(table), std::end(table));
}

bool ListContains(const AttributeList& list, int32_t value);
// The position of the first element equal to the value, or the end.
AttributeList::const_iterator FindInList(const AttributeList& list, int32_t value);
// Stable ascending sort.
void SortValueList(AttributeList::iterator begin, AttributeList::iterator end);
// The decimal values joined by "," (empty for an empty list), stored in text; true.
bool FormatValueList(const AttributeList& list, std::string& text);

// ---- Line instructions -------------------------------------------------------------------

// A segment vector holding exactly that one segment: the content of a line instruction.
std::vector<CLineSegment> MakeInstructionList(int32_t kind, int32_t value, int16_t width, uint8_t alpha);

// x := trunc(x * factor), y := trunc(y * factor), for any point with integer x and y.
template <class IntPoint>
IntPoint ScalePoint(IntPoint point, double factor) {
  point.x = static_cast<decltype(point.x)>(std::trunc(static_cast<double>(point.x) * factor));
  point.y = static_cast<decltype(point.y)>(std::trunc(static_cast<double>(point.y) * factor));
  return point;
}

// ---- Feature collections -----------------------------------------------------------------

// Appends every point feature of the cell that refers to the same node as the point (the point
// itself included, when it is in the cell); nothing for a point without node.
FeatureList& CollectCoLocatedPoints(const S57::CCell& cell, const S57::CPoint& point, FeatureList& features);
// Appends every point feature of the cell whose node lies at the same position as the point's
// (exact coordinates), in cell order; nothing for a point without node.
FeatureList& CollectCoLocatedPointsByPosition(const S57::CCell& cell, const S57::CPoint& point,
                                              FeatureList& features);
int CountFeaturesOfClass(const FeatureList& features, uint32_t objectClass);
// The first position whose feature's class is in the set, or end.
FeatureList::const_iterator FindFirstFeatureOfClasses(FeatureList::const_iterator begin,
                                                      FeatureList::const_iterator end,
                                                      const std::set<uint32_t>& classes);
// Every feature of the class that uses an edge of the line (or of any ring of the area) and is
// not the feature itself, each once, in the order first met; points give nothing.
void CollectEdgeNeighbours(const S57::CFeature& feature, uint32_t objectClass, FeatureList& output);

// ---- Depth areas -------------------------------------------------------------------------

// The object classes whose areas carry or bound depths.
inline constexpr std::array<uint32_t, 8> DepthAreaClasses = {42, 46, 57, 65, 71, 95, 154, 17003};

// An area feature of a depth-area class.
bool IsDepthArea(const S57::CFeature* feature);
template <class It>
It FindFirstDepthArea(It begin, It end) {
  return std::find_if(begin, end, [](const auto* feature) { return IsDepthArea(feature); });
}

// DEPARE or DRGARE area whose DRVAL1 + 0.001 is not below the safety contour.
bool IsDeepDepthArea(const S57::CFeature& feature);
// LNDARE or UNSARE area, or a DEPARE or DRGARE area whose DRVAL1 + 0.001 is not below the
// safety contour rounded to a multiple of 0.001.
bool IsDeepOrDryArea(const S57::CFeature& feature);

// The depth area under the point, by a ray towards decreasing x over the cell's edges; null
// when none (edges without both nodes are passed over).
const S57::CFeature* FindDepthAreaAtPoint(const S57::CCell& cell, const Cad::Point& point);

struct LeastDepth {
  bool found = false;
  float depth = 0.0f;  // metres
  // Takes the DRVAL1 of a DEPARE when it is less than the depth so far (or the first).
  void Add(const S57::CFeature& feature);
};

LeastDepth FindLeastDepthInCell(const S57::CCell& cell, const S57::CFeature& feature, LeastDepth start);
// Over the further cells first (when the coverage outline is shown, the first found wins), else
// the current cell. Not found without a current cell.
LeastDepth FindLeastDepth(const S57::CFeature& feature);

using AreaPredicate = bool (*)(const S57::CFeature&);
bool TouchesAreaInCell(const S57::CCell& cell, const S57::CFeature& feature, AreaPredicate predicate);
bool TouchesDeepDepthArea(const S57::CFeature& feature);
bool TouchesDeepOrDryArea(const S57::CFeature& feature);

// Inside the first ring (boundary by firstRingExcludesBoundary) and in no further ring (tested
// with the negated hole flag). False without rings.
bool PointInAreaRings(const Cad::Point& point, const std::vector<std::vector<Cad::Point>>& rings,
                      bool firstRingExcludesBoundary, bool holeExcludesBoundary);
// The rectangle of the edges' start and end nodes (edges without nodes are passed over).
S57::EdgeExtent EdgeExtents(const EdgeList& edges);

// ---- Registry context --------------------------------------------------------------------

// The registry's settings record, or a record of defaults when it has none.
const CKernelSettings& CurrentSettings();
// The registry's current cell (null when none) and its further cells.
const S57::CCell* CurrentCell();
const std::vector<const S57::CCell*>& FurtherCells();
// Drops every per-cell index (they are rebuilt on demand).
void ResetFeatureIndexes();
// The start of a cell's symbolisation: the index held under the cell's address is dropped, so
// the searches see the cell as it stands now and never what an earlier cell at that address
// (unloaded, reloaded from a replaced file, changed in place) left behind.
void S52StartCell(const S57::CCell& cell);

}  // namespace Vyk
