/*
 * Moves points between latitude/longitude and grid x, y, choosing one of two transform pairs from
 * the grid's index mode on each call. Results land in local variables first, so the caller's
 * outputs change only after success. The geographic branch also swaps the axes: x carries the
 * longitude and y the latitude.
 */
#include "GridGeoConverter.h"

#include "PlaneGeometry.h"
#include "VYKGrid.h"

namespace Vyk::DisplayManagers {

void CGridGeoConverter::SetTransform(int kind, const CChartDatumTransform* transform) {
  switch (kind) {
    case 0: m_toGrid = transform; break;
    case 3: m_fromGrid = transform; break;
    case 1: m_toGeoGrid = transform; break;
    case 4: m_fromGeoGrid = transform; break;
    default: break;
  }
}

int CGridGeoConverter::CoordinateType() const { return m_grid.GetIndexMode() == 1 ? kGeographic : kProjected; }

bool CGridGeoConverter::GeographicToGrid(double latitude, double longitude, double& x, double& y) const {
  if (!IsReady()) return false;
  double a, b;
  if (CoordinateType() == kProjected) {
    if (!m_toGrid->Forward(latitude, longitude, a, b)) return false;
    x = a;
    y = b;
    return true;
  }
  // The geographic transform gives latitude and longitude on the survey's datum.
  if (!m_toGeoGrid->Forward(latitude, longitude, a, b)) return false;
  // With an origin of 170, longitude -179 gives -349, which wraps to x = 11, so x runs on across
  // the 180 degree meridian.
  x = NormalizeAngle180(b - m_longitudeOrigin);
  y = a;
  return true;
}

bool CGridGeoConverter::GridToGeographic(double x, double y, double& latitude, double& longitude) const {
  if (!IsReady()) return false;
  double a, b;
  if (CoordinateType() == kProjected) {
    if (!m_fromGrid->Inverse(x, y, a, b)) return false;
  } else if (!m_fromGeoGrid->Inverse(y, NormalizeAngle180(x + m_longitudeOrigin), a, b)) {
    return false;
  }
  latitude = a;
  longitude = b;
  return true;
}

}  // namespace Vyk::DisplayManagers
