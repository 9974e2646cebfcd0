#pragma once
// MelvoData: the open survey's terrain model with its extent and polygon, as the point buffer
// keeps it for the document, the views, the readers and the exports; and the area operations
// that set or clear a flag mask on every sounding of an area that passes a test.

#include <cstdint>

#include "RealPolygon.h"
#include "RealRect.h"
#include "ZLD.h"

namespace Vyk {

class IZoomGridReader;

class MelvoData {
 public:
  MelvoData();
  virtual ~MelvoData();
  MelvoData(const MelvoData&) = delete;
  MelvoData& operator=(const MelvoData&) = delete;

  VYK::ZLD2::CZLD& Model() { return m_model; }
  const VYK::ZLD2::CZLD& Model() const { return m_model; }

  // Each operation walks the soundings of `area` (the polygon applies when it has more than
  // two vertices; otherwise the whole model is walked) and sets (`set`) or clears `mask` on
  // each sounding that passes its test. True when at least one sounding changed.
  // - current height within lowest..highest (both included);
  bool ChangeFlagsInHeightRange(const CRealPolygon& area, double lowest, double highest, uint16_t mask, bool set);
  // - inside `second`, a polygon drawn in a section: its x is the point's offset across the
  //   section, the offset from (centreX, centreY) rotated counter-clockwise by `angle` radians
  //   (dx cos - dy sin: the section of a box whose length runs along the bearing `angle`), its y
  //   the point's current height;
  bool ChangeFlagsInRotatedPolygon(const CRealPolygon& area, const CRealPolygon& second, double centreX,
                                   double centreY, double angle, uint16_t mask, bool set);
  // - every sounding.
  bool ChangeFlagsInArea(const CRealPolygon& area, uint16_t mask, bool set);

  CRealRect extent;
  CRealPolygon polygon;
  int32_t number = 0;
  int32_t numbers[4] = {0, 0, 0, 0};

 private:
  template <class Test>
  bool ChangeFlags(const CRealPolygon& area, uint16_t mask, bool set, Test&& test);

  VYK::ZLD2::CZLD m_model;
};

// The statistic of the zoom grid's level-0 cells inside `polygon` that hold a value: their count
// and the sum of their heights, rounded to an integer. False when no cell counts or the grid
// cannot be read.
bool GetGridStatistic(IZoomGridReader& grid, const CRealPolygon& polygon, int64_t& count, int64_t& sum);

}  // namespace Vyk
