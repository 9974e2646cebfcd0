#pragma once
// The point import's and export's position conversions over the survey's chart-datum transforms:
// WGS 84 latitude and longitude to the survey grid through the WGS 84 to grid transform (kind 0),
// and back through its inverse (kind 3). A position either transform cannot convert (no geodetic
// configuration, or a point the configuration cannot take) is reported as such.
//
// Callers hand the conversion to an import only while IsReady: without a configuration the
// import refuses geographic layouts, as it does without any conversion.

#include "ChartDatumTransform.h"
#include "PositionConversion.h"

namespace Vyk::Format {

class CChartDatumPositionConversion : public IPositionConversion {
 public:
  // The transforms are not owned and must outlive the conversion.
  CChartDatumPositionConversion(const CChartDatumTransform* toGrid, const CChartDatumTransform* fromGrid)
      : m_toGrid(toGrid), m_fromGrid(fromGrid) {}

  bool GeographicToGrid(double latitude, double longitude, double& x, double& y) override {
    return m_toGrid && m_toGrid->Forward(latitude, longitude, x, y);
  }
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) override {
    return m_fromGrid && m_fromGrid->Inverse(x, y, latitude, longitude);
  }
  // Both transforms are there and convert through a geodetic configuration.
  bool IsReady() const { return m_toGrid && m_fromGrid && m_toGrid->HasChartDatum() && m_fromGrid->HasChartDatum(); }

 private:
  const CChartDatumTransform* m_toGrid;
  const CChartDatumTransform* m_fromGrid;
};

}  // namespace Vyk::Format
