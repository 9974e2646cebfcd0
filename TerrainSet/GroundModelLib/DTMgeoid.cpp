/*
 * Finds the height correction for a point given in the project's geodesy. Both lookups need the
 * external geodesy to be set. They convert the point as the placement mode asks, turn the result
 * into cell coordinates with EN2xy and interpolate the grid there. The geographic lookup adds the
 * separation, while the projected lookup returns it with the opposite sign. GridToGrid does the
 * conversion between projections, going through a geographic position.
 */
#include "DTMgeoid.h"

CDTMgeoid::CDTMgeoid() { m_acceptGeodesy = 1; }

CDTMgeoid::CDTMgeoid(const char* file) : CDTM(file) { m_acceptGeodesy = 1; }

CDTMgeoid::CDTMgeoid(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows,
                     double cellSizeX, double cellSizeY, double rotation, int flag)
    : CDTM(file, origin, columns, rows, cellSizeX, cellSizeY, rotation, flag) {
  m_acceptGeodesy = 1;
}

CDTMgeoid::~CDTMgeoid() = default;

bool CDTMgeoid::GetGeoidCorrectionExtDatum(const Geogpt& point, double& correction, CDTM::_INTERPOLATION_MODE mode) {
  if (!m_externalSet) return false;
  Geogpt work(point.lat, point.lon);
  // Starting from height zero, work.h holds just the height shift between the two datums after the
  // conversion.
  work.h = 0;
  Gridpt grid;
  double x = 0, y = 0, d = 0;
  const double uInt = m_internalUnit, uExt = m_externalUnit;
  switch (m_placementMode) {
    // Here the grid is taken to lie in the project's own projection, so there is no datum change
    // and no height shift to add.
    case DTM_PLACEMENT_UNKNOWN:
      GeographicToGrid(m_externalDatum, m_externalDatum, m_externalProjection, work, grid);
      EN2xy(grid.x / uInt, grid.y / uInt, x, y);
      if (!GetDepthLocalInterpolated(x, y, d, mode)) return false;
      correction = d * uInt / uExt;
      return true;
    case DTM_PLACEMENT_WGS84_LATLON: {
      const DatumSurface wgs84;
      GeographicToGrid(m_externalDatum, wgs84, m_internalProjectionRecord, work, grid);
      EN2xy(work.lon, work.lat, x, y);
      break;
    }
    case DTM_PLACEMENT_LOCAL_GRID:
      GeographicToGrid(m_externalDatum, m_internalDatumRecord, m_internalProjectionRecord, work, grid);
      EN2xy(grid.x / uInt, grid.y / uInt, x, y);
      break;
    case DTM_PLACEMENT_LOCAL_LATLON:
      GeographicToGrid(m_externalDatum, m_internalDatumRecord, m_internalProjectionRecord, work, grid);
      EN2xy(work.lon, work.lat, x, y);
      break;
    default: return false;
  }
  if (!GetDepthLocalInterpolated(x, y, d, mode)) return false;
  // Summed in metres, then put into project units: d = 45, uInt = 1, work.h = 0.72 and uExt =
  // 0.3048 give 45.72 / 0.3048 = 150.
  correction = (d * uInt + work.h) / uExt;
  return true;
}

bool CDTMgeoid::GetGeoidCorrectionExtProjection(const Gridpt& point, double& separation, double& correction,
                                                CDTM::_INTERPOLATION_MODE mode) {
  if (!m_externalSet) return false;
  double x = 0, y = 0, d = 0;
  if (m_placementMode == DTM_PLACEMENT_UNKNOWN) {
    EN2xy(point, x, y);
    // Written before the lookup, so separation is 0 even when this returns false for want of a
    // depth.
    separation = 0;
    if (!GetDepthLocalInterpolated(x, y, d, mode)) return false;
    correction = -d;
    return true;
  }
  if (m_placementMode < 1 || m_placementMode > 3) return false;
  const double uInt = m_internalUnit, uExt = m_externalUnit;
  Gridpt q(point.x * uExt, point.y * uExt, 0);
  Geogpt work;
  const DatumSurface wgs84;
  const DatumSurface& target = m_placementMode == DTM_PLACEMENT_WGS84_LATLON ? wgs84 : m_internalDatumRecord;
  GridToGrid(m_externalDatum, target, m_externalProjection, m_internalProjectionRecord, work, q);
  if (m_placementMode == DTM_PLACEMENT_LOCAL_GRID) EN2xy(q.x / uInt, q.y / uInt, x, y);
  else EN2xy(work.lon, work.lat, x, y);
  if (!GetDepthLocalInterpolated(x, y, d, mode)) return false;
  // The separation stays in metres and the correction is in project units: d = 45, uInt = 1, q.z =
  // 0.72 and uExt = 0.3048 give -45 and -150.
  separation = -d * uInt;
  correction = (separation - q.z) / uExt;
  return true;
}

void GridToGrid(const DatumSurface& fromDatum, const DatumSurface& toDatum, const ProjectionX& fromProjection,
                const ProjectionX& toProjection, Geogpt& work, Gridpt& point) {
  if (fromProjection.algorithm == 6) {
    const DatumSurface& bessel = BuiltInBesselDatum();
    const ProjectionX& stereo = BuiltInStereographicProjection();
    // The built-in projection's inverse on its own datum (its false origin removed inside).
    work.FromGrid(point.x, point.y, bessel, stereo, point.z);
    work.ChangeDatum(bessel, toDatum);
  } else {
    work.FromGrid(point, fromDatum, fromProjection);
    // Datums are compared by name, so two records sharing a name count as the same datum.
    if (fromDatum.DatumName() != toDatum.DatumName()) work.ChangeDatum(fromDatum, toDatum);
  }
  // When source and target agree, point keeps its exact input values, while work has already been
  // filled for the caller.
  if (fromProjection.Name() == toProjection.Name() && fromDatum.DatumName() == toDatum.DatumName() &&
      (toProjection.algorithm == 6 || fromProjection.Lab0 == toProjection.Lab0))
    return;
  if (toProjection.algorithm == 6) {
    // The change to the Bessel datum is made on a copy, because work must stay on toDatum and
    // supplies the height.
    Geogpt copy(work);
    copy.ChangeDatum(toDatum, BuiltInBesselDatum());
    Gridpt result;
    result.FromGeographic(copy, BuiltInBesselDatum(), BuiltInStereographicProjection());
    point.x = result.x;
    point.y = result.y;
    point.z = work.h;
    return;
  }
  Gridpt result;
  result.FromGeographic(work, toDatum, toProjection);
  point.x = result.x;
  point.y = result.y;
  point.z = work.h;
}
