/*
 * Maps latitude and longitude linearly to the grid with one radius for northings and another,
 * shortened by the cosine of the standard parallel, for eastings.
 */
#include "ProjRectangular.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

bool ProjRectangular::Setup() {
  LoadEllipsoid();
  const double R = m_radius > 0.0 ? m_radius : 6371000.0;
  // A parallel of 90 degrees or more would make the cosine 0 or negative; one of 60 degrees halves
  // RkCos.
  m_variant = (m_parallel == 0.0 || std::fabs(m_parallel) >= kHalfPi) ? 0 : 1;
  m_Rk = R * m_scale;
  m_RkCos = m_variant == 0 ? m_Rk : m_Rk * std::cos(m_parallel);
  return m_Rk > 0.0 && m_RkCos > 0.0;
}

bool ProjRectangular::Project(double phi, double lambda, double& northing, double& easting) const {
  easting = m_falseEasting + m_RkCos * DeltaLambda(lambda);
  northing = m_falseNorthing + m_Rk * (phi - m_latOrigin);
  return true;
}

bool ProjRectangular::Unproject(double northing, double easting, double& phi, double& lambda) const {
  lambda = NormalizeLongitude(m_lonOrigin + (easting - m_falseEasting) / m_RkCos);
  phi = m_latOrigin + (northing - m_falseNorthing) / m_Rk;
  return true;
}
