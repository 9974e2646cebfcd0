/*
 * Chains two conversions, survey grid to WGS 84 and WGS 84 to the loaded database's grid, and
 * refuses every position until a load has succeeded.
 */
#include "DatabaseExportTransformation.h"

namespace Vyk::Format {

bool CDatabaseExportTransformation::LoadTransformationDatabase(const std::string& path) {
  m_loaded = false;
  m_error.clear();
  if (!m_database.LoadDatabase(path)) {
    m_error = m_database.LastError();
    return false;
  }
  // A warning counts as a failed load, and its text becomes the error.
  if (!m_database.LastWarning().empty()) {
    m_error = m_database.LastWarning();
    return false;
  }
  m_loaded = m_database.Get(0) && m_database.Get(0)->HasChartDatum();
  if (!m_loaded) m_error = path + ": the transformation database gives no geodetic configuration";
  return m_loaded;
}

bool CDatabaseExportTransformation::Transform(double& x, double& y, double& height, double& latitude,
                                              double& longitude) {
  if (!m_loaded || !m_surveyToWgs84) return false;
  double lat = 0.0, lon = 0.0, h = 0.0;
  if (!m_surveyToWgs84->Inverse(x, y, height, lat, lon, h)) return false;
  double e = 0.0, n = 0.0, chart = 0.0;
  if (!m_database.Get(0)->Forward(lat, lon, h, e, n, chart)) return false;
  // The caller's values are overwritten only after both conversions succeeded, so a failure leaves
  // all five as they were.
  x = e;
  y = n;
  if (m_threeDimensional) height = chart;
  latitude = lat;
  longitude = lon;
  return true;
}

}  // namespace Vyk::Format
