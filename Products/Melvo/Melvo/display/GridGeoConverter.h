#pragma once
// Converts between the grid coordinates of the survey grid and geographic coordinates. A
// projected grid (coordinate type 0) passes the projection of the survey's geodetic set-up: to
// the grid with the document's transform of kind 0, back with its clone of kind 3. A geographic
// grid (type 1: the grid's index mode 1, cells in degrees) passes the geographic transform (kind
// 1, back with kind 4), and its x is the longitude less the grid's longitude origin, brought into
// (-180, 180]. Ready only when all four transforms are set (none is owned).

#include "ChartDatumTransform.h"

namespace Vyk {
class CVYKGrid;
}

namespace Vyk::DisplayManagers {

class CGridGeoConverter {
 public:
  enum eCoordinateType : int { kProjected = 0, kGeographic = 1 };

  explicit CGridGeoConverter(const Vyk::CVYKGrid& grid) : m_grid(grid) {}

  // The document's transforms by kind: 0 and 3 (projected), 1 and 4 (geographic); others are
  // ignored.
  void SetTransform(int kind, const CChartDatumTransform* transform);
  bool IsReady() const { return m_toGrid && m_fromGrid && m_toGeoGrid && m_fromGeoGrid; }

  // 1 for a grid in index mode 1, else 0.
  int CoordinateType() const;
  // The longitude of grid x = 0 of a geographic grid (0 unless set).
  void SetLongitudeOrigin(double longitude) { m_longitudeOrigin = longitude; }
  double LongitudeOrigin() const { return m_longitudeOrigin; }

  // False, outputs untouched, when not ready or the transform fails.
  bool GeographicToGrid(double latitude, double longitude, double& x, double& y) const;
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) const;

 private:
  const Vyk::CVYKGrid& m_grid;
  const CChartDatumTransform* m_toGrid = nullptr;       // kind 0
  const CChartDatumTransform* m_fromGrid = nullptr;     // kind 3
  const CChartDatumTransform* m_toGeoGrid = nullptr;    // kind 1
  const CChartDatumTransform* m_fromGeoGrid = nullptr;  // kind 4
  double m_longitudeOrigin = 0;
};

}  // namespace Vyk::DisplayManagers
