/*
 * Sets or clears flag bits on the soundings of an area and sums the zoom grid's cells inside a
 * polygon. The public flag operations differ in the test they hand to the ChangeFlags template,
 * which walks the model, applies the test and reports whether the model changed anything.
 */
#include "MelvoData.h"

#include <cmath>
#include <string>

#include "ZLDIterator.h"
#include "ZoomGridReader.h"

namespace Vyk {

using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

MelvoData::MelvoData() { extent.SetNull(); }

MelvoData::~MelvoData() = default;

template <class Test>
bool MelvoData::ChangeFlags(const CRealPolygon& area, uint16_t mask, bool set, Test&& test) {
  if (!m_model.IsOpen()) return false;
  CZLDIterator it(m_model);
  if (area.GetCount() > 2) it.SetPolygon(area, false);
  bool changed = false;
  SZLDSounding s;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) {
    // A sounding that passes the test but that the model reports as unchanged does not count
    // towards the result.
    if (test(s) && m_model.ChangeFlags(s.sectionId, s.index, set, mask)) changed = true;
  }
  return changed;
}

bool MelvoData::ChangeFlagsInHeightRange(const CRealPolygon& area, double lowest, double highest, uint16_t mask,
                                         bool set) {
  return ChangeFlags(area, mask, set,
                     [&](const SZLDSounding& s) { return s.height >= lowest && s.height <= highest; });
}

bool MelvoData::ChangeFlagsInRotatedPolygon(const CRealPolygon& area, const CRealPolygon& second, double centreX,
                                            double centreY, double angle, uint16_t mask, bool set) {
  // With angle 0 the offset across the section is dx; with a quarter turn it is -dy, so a point 5
  // above the centre in y lands at -5.
  const double c = std::cos(angle), s = std::sin(angle);
  return ChangeFlags(area, mask, set, [&](const SZLDSounding& p) {
    const double dx = p.x - centreX, dy = p.y - centreY;
    return second.Contains(dx * c - dy * s, p.height);
  });
}

bool MelvoData::ChangeFlagsInArea(const CRealPolygon& area, uint16_t mask, bool set) {
  return ChangeFlags(area, mask, set, [](const SZLDSounding&) { return true; });
}

bool GetGridStatistic(IZoomGridReader& grid, const CRealPolygon& polygon, int64_t& count, int64_t& sum) {
  double minX, minY, maxX, maxY;
  if (!polygon.GetExtents(minX, minY, maxX, maxY)) return false;
  int64_t cells = 0;
  double total = 0.0;
  std::string error;
  // The read covers the polygon's bounding box, so the callback still has to test each cell
  // against the polygon itself.
  const bool read = grid.ReadCells(0, 0, minX, minY, maxX, maxY,
                                   [&](double x, double y, double value) {
                                     if (polygon.Contains(x, y)) {
                                       ++cells;
                                       total += value;
                                     }
                                     return true;
                                   },
                                   error);
  // The caller's count and sum are left untouched on failure.
  if (!read || cells == 0) return false;
  count = cells;
  // Rounded once at the end: three cells of 0.4 give 1.2 and so 1, where rounding each would give
  // 0.
  sum = std::llround(total);
  return true;
}

}  // namespace Vyk
