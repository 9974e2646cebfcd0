/*
 * Copies a view from one state to another and converts between scale and range, two conversions
 * that undo each other while both extents are positive.
 */
#include "ViewportState.h"

#include <algorithm>

namespace Vyk::DisplayManagers {

void sViewportState::AssignView(const sViewportState& other) {
  if (SameView(other)) return;
  centreLon = other.centreLon;
  centreLat = other.centreLat;
  left = other.left;
  top = other.top;
  right = other.right;
  bottom = other.bottom;
  scale = other.scale;
  rotation = other.rotation;
  zoomStep = other.zoomStep;
  changed = true;
}

double sViewportState::RangeFromScale(double s) const {
  const double width = WidthMetres(), height = HeightMetres();
  if (width == 0.0 || height == 0.0) return 1.0;
  return std::min(s * 0.5 * width / 1852.0, s * 0.5 * height / 1852.0);
}

double sViewportState::ScaleFromRange(double r) const {
  const double width = WidthMetres(), height = HeightMetres();
  if (width == 0.0 || height == 0.0) return 1.0;
  // The larger scale fits r along both axes: 10 miles on 0.2 x 0.1 m need 185200 and 370400, so
  // 370400.
  return std::max(2.0 * r * 1852.0 / width, 2.0 * r * 1852.0 / height);
}

}  // namespace Vyk::DisplayManagers
