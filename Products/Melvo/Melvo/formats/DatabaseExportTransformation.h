#pragma once
// The export's datum transformation into the geodetic configuration of another survey database
// (the "transformation database" of the ASCII export): each sounding's survey grid position goes
// to WGS 84 through the survey's grid-to-WGS 84 transform (kind 3, its height from the survey's
// chart datum), then onto the database's grid through the database's WGS 84 to grid transform
// (kind 0, its height to the database's chart datum). Easting and northing are replaced, the
// height only for the three-dimensional kind, and latitude and longitude are the WGS 84 position.

#include <string>

#include "MelvoChartDatumTransform.h"
#include "PositionConversion.h"

namespace Vyk::Format {

class CDatabaseExportTransformation : public IExportTransformation {
 public:
  // `surveyToWgs84` (not owned; the survey's kind 3) must outlive the transformation.
  CDatabaseExportTransformation(const CChartDatumTransform* surveyToWgs84, bool threeDimensional)
      : m_surveyToWgs84(surveyToWgs84), m_threeDimensional(threeDimensional) {}

  // Loads the transformation database's header into the transformation's own transforms. False
  // when it cannot be read or gives no geodetic configuration; Error() then says why, naming the
  // file.
  bool LoadTransformationDatabase(const std::string& path);
  const std::string& Error() const { return m_error; }

  bool IsThreeDimensional() const override { return m_threeDimensional; }
  bool Transform(double& x, double& y, double& height, double& latitude, double& longitude) override;

 private:
  const CChartDatumTransform* m_surveyToWgs84;
  bool m_threeDimensional;
  CMelvoChartDatumTransform m_database;
  bool m_loaded = false;
  std::string m_error;
};

}  // namespace Vyk::Format
