/*
 * Projects onto a cone whose constant n comes from one or two standard parallels. Each Setup finds
 * n and then calls SetupCone, which derives K and the radius r0 at the latitude of origin; the
 * shared Project and Unproject depend on those three values.
 */
#include "ProjLambert1.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

bool ProjLambert1::SetupCone(double phi1) {
  // The negated comparison rejects a NaN cone constant as well as one too near 0 to divide by.
  if (!(std::fabs(m_n) >= 1e-8)) return false;
  m_K = m_scale * m_a * ParallelRadiusFactor(phi1, m_e) * std::exp(m_n * IsometricLatitude(phi1, m_e)) / m_n;
  m_r0 = m_K / std::exp(m_n * IsometricLatitude(m_latOrigin, m_e));
  return std::isfinite(m_K) && std::isfinite(m_r0);
}

bool ProjLambert1::Setup() {
  if (!LoadEllipsoid()) return false;
  const double phi1 = std::fabs(std::sin(m_parallel1)) < 1e-8 ? m_latOrigin : m_parallel1;
  m_n = std::sin(phi1);
  return SetupCone(phi1);
}

bool ProjLambert2::Setup() {
  if (!LoadEllipsoid()) return false;
  const double phi1 = m_parallel1, phi2 = m_parallel2;
  if (std::fabs(phi1 - phi2) < 1e-8) {
    m_n = std::sin(phi1);
  } else {
    m_n = std::log(ParallelRadiusFactor(phi1, m_e) / ParallelRadiusFactor(phi2, m_e)) /
          (IsometricLatitude(phi2, m_e) - IsometricLatitude(phi1, m_e));
  }
  return SetupCone(phi1);
}

bool ProjLambert1::Project(double phi, double lambda, double& northing, double& easting) const {
  const double r = m_K / std::exp(m_n * IsometricLatitude(phi, m_e));
  const double theta = m_n * DeltaLambda(lambda);
  easting = m_falseEasting + r * std::sin(theta);
  northing = m_falseNorthing + m_r0 - r * std::cos(theta);
  return true;
}

bool ProjLambert1::Unproject(double northing, double easting, double& phi, double& lambda) const {
  double dE = easting - m_falseEasting;
  double dR = m_r0 - (northing - m_falseNorthing);
  double r = std::hypot(dE, dR);
  if (r < 1.0) {
    // The apex of the cone: the pole on the cone's side.
    phi = m_n >= 0.0 ? kHalfPi : -kHalfPi;
    lambda = m_lonOrigin;
    return true;
  }
  // A southern cone has n < 0, which makes K, r0 and Project's r negative. Flipping r, dE and dR
  // makes K / r positive for the logarithm and lets atan2 return n·Δλ with its own sign.
  if (m_n < 0.0) {
    r = -r;
    dE = -dE;
    dR = -dR;
  }
  lambda = NormalizeLongitude(m_lonOrigin + std::atan2(dE, dR) / m_n);
  return LatitudeFromIsometric(std::log(m_K / r) / m_n, m_e, phi);
}
