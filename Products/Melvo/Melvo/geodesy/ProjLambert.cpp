/*
 * Computes the Lambert azimuthal equal-area projection by way of the authalic latitude beta, whose
 * sine is q/qp. Setup chooses the aspect and stores the constants that Project and Unproject read,
 * so it has to succeed before either is called. A polar aspect works from the distance to its
 * pole; the oblique one also needs the sine and cosine of the origin's beta and the factor D.
 */
#include "ProjLambert.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

bool ProjLambert::Setup() {
  if (!LoadEllipsoid()) return false;
  m_qp = AuthalicQ(kHalfPi, m_e);
  m_Rq = m_a * std::sqrt(m_qp / 2.0);
  m_halfOverRq = 0.5 / m_Rq;
  if (IsNearPole(m_latOrigin)) {
    m_variant = m_latOrigin > 0.0 ? 1 : 2;
    m_latOrigin = m_variant == 1 ? kHalfPi : -kHalfPi;
    // With D at 1, the scaling of X and Y at the top of Unproject changes nothing for a polar
    // aspect.
    m_D = 1.0;
    return true;
  }
  m_variant = 0;
  const double beta1 = std::asin(AuthalicQ(m_latOrigin, m_e) / m_qp);
  m_sinBeta1 = std::sin(beta1);
  m_cosBeta1 = std::cos(beta1);
  m_D = m_a * ParallelRadiusFactor(m_latOrigin, m_e) / (m_Rq * m_cosBeta1);
  return std::isfinite(m_D);
}

bool ProjLambert::Project(double phi, double lambda, double& northing, double& easting) const {
  const double dl = DeltaLambda(lambda);
  const double q = AuthalicQ(phi, m_e);
  if (m_variant != 0) {
    // Distance from the pole of the aspect: q runs from qp at the north pole to -qp at the south.
    const double rho = m_a * std::sqrt(std::fmax(0.0, m_variant == 1 ? m_qp - q : m_qp + q));
    easting = m_falseEasting + rho * std::sin(dl);
    northing = m_variant == 1 ? m_falseNorthing - rho * std::cos(dl) : m_falseNorthing + rho * std::cos(dl);
    return true;
  }
  // Rounding can take q/qp just past 1 at a pole, and the square root below would then be NaN.
  const double sinBeta = std::fmax(-1.0, std::fmin(1.0, q / m_qp));
  const double cosBeta = std::sqrt(1.0 - sinBeta * sinBeta);
  const double B = m_Rq * std::sqrt(2.0 / (1.0 + m_sinBeta1 * sinBeta + m_cosBeta1 * cosBeta * std::cos(dl)));
  easting = m_falseEasting + B * m_D * cosBeta * std::sin(dl);
  northing = m_falseNorthing + (B / m_D) * (m_cosBeta1 * sinBeta - m_sinBeta1 * cosBeta * std::cos(dl));
  return true;
}

bool ProjLambert::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const double X = (easting - m_falseEasting) / m_D;
  const double Y = m_D * (northing - m_falseNorthing);
  const double rho = std::hypot(X, Y);
  if (rho <= 1e-4) {
    phi = m_latOrigin;
    lambda = m_lonOrigin;
    return true;
  }
  double beta = 0.0;
  double dl = 0.0;
  if (m_variant != 0) {
    // Project's rho² is a²(qp - q) in the north and a²(qp + q) in the south, so s is q/qp or
    // -q/qp, hence the sign change for variant 2. The opposite pole gives s = -1; a larger rho
    // matches no latitude.
    const double s = 1.0 - rho * rho / (m_a * m_a * m_qp);
    if (s < -1.0 - 1e-9) return false;
    beta = std::asin(std::fmax(-1.0, s));
    if (m_variant == 2) beta = -beta;
    dl = m_variant == 1 ? std::atan2(X, -Y) : std::atan2(X, Y);
  } else {
    const double arg = rho * m_halfOverRq;
    // At rho = 2·Rq, arg is 1 and C is π, the antipode of the origin; points farther out fail,
    // with 1e-9 allowed for rounding.
    if (arg > 1.0 + 1e-9) return false;
    const double C = 2.0 * std::asin(std::fmin(1.0, arg));
    const double sinC = std::sin(C), cosC = std::cos(C);
    beta = std::asin(std::fmax(-1.0, std::fmin(1.0, cosC * m_sinBeta1 + Y * sinC * m_cosBeta1 / rho)));
    dl = std::atan2(X * sinC, rho * m_cosBeta1 * cosC - Y * m_sinBeta1 * sinC);
  }
  lambda = NormalizeLongitude(m_lonOrigin + dl);
  return LatitudeFromAuthalic(beta, m_e, m_qp, phi);
}
