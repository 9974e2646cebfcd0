/*
 * Computes the Mercator projection and its inverse from the radius R and the adjusted false
 * coordinates that Setup leaves behind.
 */
#include "ProjMercator.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

bool ProjMercator::Setup() {
  if (!LoadEllipsoid()) return false;
  m_R = m_a * m_scale;
  if (m_latOrigin != 0.0 && m_scale == 1.0) {
    m_R = m_a * ParallelRadiusFactor(m_latOrigin, m_e);
    m_latOrigin = 0.0;
  }
  if (!(m_R > 0.0) || IsNearPole(m_latOrigin)) return false;
  // Project runs here with the false values as given, so R must already be set. If the origin
  // falls at FN + 1000, the new false northing is 2·FN - (FN + 1000) = FN - 1000, and the origin
  // then lands on FN.
  double northing = 0.0, easting = 0.0;
  Project(m_latOrigin, m_lonOrigin, northing, easting);
  m_falseEasting = 2.0 * m_falseEasting - easting;
  m_falseNorthing = 2.0 * m_falseNorthing - northing;
  return true;
}

bool ProjMercator::Project(double phi, double lambda, double& northing, double& easting) const {
  easting = m_falseEasting + m_R * DeltaLambda(lambda);
  northing = m_falseNorthing + m_R * IsometricLatitude(phi, m_e);
  return true;
}

bool ProjMercator::Unproject(double northing, double easting, double& phi, double& lambda) const {
  lambda = NormalizeLongitude(m_lonOrigin + (easting - m_falseEasting) / m_R);
  return LatitudeFromIsometric((northing - m_falseNorthing) / m_R, m_e, phi);
}
