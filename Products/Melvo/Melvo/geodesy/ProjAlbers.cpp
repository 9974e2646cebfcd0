/*
 * Projects positions onto an equal-area cone and back. Setup derives the cone constant, the radius
 * constants and the polar q once, and Project and Unproject only read them, so Setup must succeed
 * first.
 */
#include "ProjAlbers.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

bool ProjAlbers::Setup() {
  if (!LoadEllipsoid()) return false;
  m_qp = AuthalicQ(kHalfPi, m_e);
  const double q1 = AuthalicQ(m_parallel1, m_e);
  const double m1 = ParallelRadiusFactor(m_parallel1, m_e);
  // Equal parallels would give 0/0 below; the sine is the limit of that quotient.
  if (std::fabs(m_parallel1 - m_parallel2) < 1e-8) {
    m_n = std::sin(m_parallel1);
  } else {
    const double q2 = AuthalicQ(m_parallel2, m_e);
    const double m2 = ParallelRadiusFactor(m_parallel2, m_e);
    // On a sphere, parallels of 30° and 60° give (0.75 - 0.25)/(1.732 - 1) = 0.683.
    m_n = (m1 * m1 - m2 * m2) / (q2 - q1);
  }
  // Parallels of 30° and -30° give n = 0, which cannot be divided by. The negated test also
  // rejects NaN.
  if (!(std::fabs(m_n) >= 1e-8)) return false;
  m_C = m1 * m1 + m_n * q1;
  m_aOverN = m_a / m_n;
  m_rho0 = m_aOverN * std::sqrt(m_C - m_n * AuthalicQ(m_latOrigin, m_e));
  return std::isfinite(m_rho0);
}

bool ProjAlbers::Project(double phi, double lambda, double& northing, double& easting) const {
  const double rho = m_aOverN * std::sqrt(m_C - m_n * AuthalicQ(phi, m_e));
  const double theta = m_n * DeltaLambda(lambda);
  easting = m_falseEasting + rho * std::sin(theta);
  northing = m_falseNorthing + m_rho0 - rho * std::cos(theta);
  return true;
}

bool ProjAlbers::Unproject(double northing, double easting, double& phi, double& lambda) const {
  double dE = easting - m_falseEasting;
  double dR = m_rho0 - (northing - m_falseNorthing);
  double rho = std::hypot(dE, dR);
  // A negative n makes rho negative in Project. Flipping all three signs restores that, and keeps
  // atan2 from being half a turn off.
  if (m_n < 0.0) {
    rho = -rho;
    dE = -dE;
    dR = -dR;
  }
  lambda = NormalizeLongitude(m_lonOrigin + std::atan2(dE, dR) / m_n);
  const double q = (m_C - (rho / m_aOverN) * (rho / m_aOverN)) / m_n;
  double sinBeta = q / m_qp;
  // Beyond the pole's circle by rounding only; further out there is no point.
  if (std::fabs(sinBeta) > 1.0 + 1e-9) return false;
  sinBeta = std::fmax(-1.0, std::fmin(1.0, sinBeta));
  return LatitudeFromAuthalic(std::asin(sinBeta), m_e, m_qp, phi);
}
