/*
 * Computes the Hotine oblique Mercator projection through skew coordinates: u along the central
 * line and v across it. Setup reduces the projection centre and azimuth to the constants of the
 * aposphere, then Project finds u and v and rotates them by γc into the grid. Unproject takes the
 * same steps backwards, so a change to a sign or constant in one must be matched in the other.
 */
#include "ProjOblMercator.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

namespace {
// t of the conformal latitude: tan(π/4 - φ/2)/((1 - e sin φ)/(1 + e sin φ))^(e/2).
double ConformalT(double phi, double e) {
  // The result is 1 at the equator, falls towards 0 at the north pole and grows without bound
  // towards the south pole.
  const double es = e * std::sin(phi);
  return std::tan(kPi / 4.0 - phi / 2.0) / std::pow((1.0 - es) / (1.0 + es), e / 2.0);
}
}  // namespace

bool ProjOblMercator::Setup() {
  if (!LoadEllipsoid()) return false;
  // The centre at a pole is moved just off it, where the constants stay finite.
  if (m_latOrigin >= kHalfPi) m_latOrigin = kHalfPi - 2e-5;
  if (m_latOrigin <= -kHalfPi) m_latOrigin = -(kHalfPi - 2e-5);
  const double phiC = m_latOrigin;
  const double s = std::sin(phiC), c = std::cos(phiC);
  const double w = 1.0 - m_es * s * s;
  m_B = std::sqrt(1.0 + m_es * c * c * c * c / (1.0 - m_es));
  m_A = m_a * m_B * m_scale * std::sqrt(1.0 - m_es) / w;
  m_AB = m_A / m_B;
  const double t0 = ConformalT(phiC, m_e);
  m_D = m_B * std::sqrt(1.0 - m_es) / (c * std::sqrt(w));
  // D is at least 1 in exact arithmetic; rounding may take D² - 1 just below 0.
  const double rootD = std::sqrt(std::fmax(0.0, m_D * m_D - 1.0));
  // The two roots D ± √(D² - 1) multiply to 1, so a southern centre gets the reciprocal of the F
  // of its northern mirror image, and G below changes sign with it.
  m_F = m_D + (phiC >= 0.0 ? rootD : -rootD);
  m_H = m_F * std::pow(t0, m_B);
  const double G = (m_F - 1.0 / m_F) / 2.0;
  const double gamma0 = std::asin(std::sin(m_azimuth) / m_D);
  m_sinGamma0 = std::sin(gamma0);
  m_cosGamma0 = std::cos(gamma0);
  // With an azimuth of 90 degrees the product is exactly ±1 in theory, so rounding could push it
  // outside the domain of asin.
  const double g = std::fmax(-1.0, std::fmin(1.0, G * std::tan(gamma0)));
  m_lambda0 = NormalizeLongitude(m_lonOrigin - std::asin(g) / m_B);
  m_sinGammaC = std::sin(m_gammaC);
  m_cosGammaC = std::cos(m_gammaC);
  m_uc = 0.0;
  if (m_variant == 1) {
    // At 90 degrees atan2 would give π/2, so both branches agree there: the distance is AB·π/2.
    // The sign then follows the hemisphere of the centre.
    m_uc = std::fabs(m_azimuth - kHalfPi) < 1e-10 ? std::fabs(m_azimuth * m_AB)
                                                  : std::fabs(m_AB * std::atan2(rootD, std::cos(m_azimuth)));
    if (phiC < 0.0) m_uc = -m_uc;
  }
  return std::isfinite(m_H) && std::isfinite(m_lambda0) && m_AB > 0.0;
}

bool ProjOblMercator::Project(double phi, double lambda, double& northing, double& easting) const {
  const double t = ConformalT(phi, m_e);
  // At the projection centre t equals t0, so Q comes out as F and S as Setup's G.
  const double Q = m_H / std::pow(t, m_B);
  const double S = (Q - 1.0 / Q) / 2.0;
  const double T = (Q + 1.0 / Q) / 2.0;
  const double dl = m_B * NormalizeLongitude(lambda - m_lambda0);
  const double V = std::sin(dl);
  const double U = (-V * m_cosGamma0 + S * m_sinGamma0) / T;
  const double v = m_AB * std::log((1.0 - U) / (1.0 + U)) / 2.0;
  const double u = m_AB * std::atan2(S * m_cosGamma0 + V * m_sinGamma0, std::cos(dl)) - m_uc;
  easting = v * m_cosGammaC + u * m_sinGammaC + m_falseEasting;
  northing = u * m_cosGammaC - v * m_sinGammaC + m_falseNorthing;
  return true;
}

bool ProjOblMercator::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const double dE = easting - m_falseEasting, dN = northing - m_falseNorthing;
  // This is the transpose of Project's rotation. Adding uc back returns u to the aposphere's
  // equator, from which the formulas below measure it; for variant 0 it is 0.
  const double v = dE * m_cosGammaC - dN * m_sinGammaC;
  const double u = dN * m_cosGammaC + dE * m_sinGammaC + m_uc;
  const double Q = std::exp(-v / m_AB);
  const double S = (Q - 1.0 / Q) / 2.0;
  const double T = (Q + 1.0 / Q) / 2.0;
  const double V = std::sin(u / m_AB);
  const double U = (V * m_cosGamma0 + S * m_sinGamma0) / T;
  // The square root is Project's Q = H / t^B recovered from U, so t is (H/Q)^(1/B).
  const double t = std::pow(m_H / std::sqrt((1.0 + U) / (1.0 - U)), 1.0 / m_B);
  const bool converged = LatitudeFromConformal(kHalfPi - 2.0 * std::atan(t), m_e, phi);
  lambda = NormalizeLongitude(m_lambda0 - std::atan2(S * m_cosGamma0 - V * m_sinGamma0, std::cos(u / m_AB)) / m_B);
  return converged;
}
