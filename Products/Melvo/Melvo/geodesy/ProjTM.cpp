/*
 * Computes the transverse Mercator, Cassini-Soldner and American Polyconic projections. ProjTM
 * goes through the conformal latitude and a sphere, then applies Krüger's series; the other two
 * build on the meridian arc, whose coefficients SetupMeridianArc prepares once the ellipsoid is
 * loaded. Those two also share FoldOverPole, which brings a point more than 90 degrees from the
 * central meridian within reach of their formulas by measuring its latitude across the pole. The
 * Setup of each class must succeed before its Project or Unproject is called.
 */
#include "ProjTM.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

// --- transverse Mercator ------------------------------------------------------------------------

namespace {
// sin, cos of 2kξ and sinh, cosh of 2kη for k = 1, 2, 3, from the first by the angle-sum rules.
void MultipleAngles(double xi, double eta, double sn[3], double cs[3], double sh[3], double ch[3]) {
  sn[0] = std::sin(2.0 * xi);
  cs[0] = std::cos(2.0 * xi);
  const double e = std::exp(2.0 * eta);
  sh[0] = 0.5 * (e - 1.0 / e);
  ch[0] = 0.5 * (e + 1.0 / e);
  for (int k = 1; k < 3; ++k) {
    // Adds 2ξ (or 2η) to the previous angle: k = 1 gives sin 4ξ = sin 2ξ·cos 2ξ + cos 2ξ·sin 2ξ.
    // Index 0 must stay untouched, as each round uses it as the increment.
    sn[k] = sn[k - 1] * cs[0] + cs[k - 1] * sn[0];
    cs[k] = cs[k - 1] * cs[0] - sn[k - 1] * sn[0];
    sh[k] = sh[k - 1] * ch[0] + ch[k - 1] * sh[0];
    ch[k] = ch[k - 1] * ch[0] + sh[k - 1] * sh[0];
  }
}
}  // namespace

ProjTM::ProjTM() = default;

bool ProjTM::Setup() {
  if (!LoadEllipsoid()) return false;
  const double f = m_f, f2 = f * f, f3 = f2 * f;
  // Rectifying radius and Krüger's coefficients, expanded in f to third order.
  m_A = m_a * (1.0 - f / 2.0 + f2 / 16.0 + f3 / 32.0);
  // These carry the factor a and so are lengths, to be added to A·ξ and A·η. The delta
  // coefficients below have no such factor, because Unproject applies them to the dimensionless ξ
  // and η.
  m_h[0] = m_a * (f / 4.0 - f2 / 6.0 - 11.0 * f3 / 384.0);
  m_h[1] = m_a * (13.0 * f2 / 192.0 - 79.0 * f3 / 1920.0);
  m_h[2] = m_a * 61.0 * f3 / 1920.0;
  m_delta[0] = f / 4.0 - f2 / 24.0 - 43.0 * f3 / 768.0;
  m_delta[1] = f2 / 192.0 + 13.0 * f3 / 960.0;
  m_delta[2] = 17.0 * f3 / 3840.0;
  // Meridian distance of the latitude of origin by the same series.
  m_x0 = 0.0;
  if (m_latOrigin != 0.0) {
    const double chi = ConformalLatitude(m_latOrigin, m_e);
    m_x0 = m_A * chi;
    // On the central meridian η is 0 and ξ equals chi, so this is the sum that Project forms for
    // the latitude of origin, before scaling.
    for (int i = 0; i < 3; ++i) m_x0 += m_h[i] * std::sin(2.0 * (i + 1) * chi);
  }
  return m_A > 0.0;
}

int ProjTM::GetZone() const {
  // Zones are 6 degrees wide and counted from 180 degrees west: a central meridian of 9 degrees
  // east gives floor(189 / 6) + 1 = 32. Other variants have no zone and return -999.
  if (m_variant != 1 && m_variant != 2) return -999;
  const double degrees = m_lonOrigin * 180.0 / kPi;
  return static_cast<int>(std::floor((degrees + 180.0) / 6.0)) + 1;
}

bool ProjTM::Project(double phi, double lambda, double& northing, double& easting) const {
  const double dl = DeltaLambda(lambda);
  const double chi = ConformalLatitude(phi, m_e);
  const double cosChi = std::cos(chi);
  const double s = cosChi * std::sin(dl);
  // Gauss-Schreiber coordinates. atan2 keeps a point more than 90 degrees from the meridian on
  // the far side of the pole; on the equator there the variant picks the branch.
  double xi = std::atan2(std::sin(chi), cosChi * std::cos(dl));
  // With chi at 0 the sine is 0, and atan2 would choose between π and -π by the sign of that zero.
  // Variant 2 takes the southern branch and the others the northern one.
  if (chi == 0.0 && std::fabs(dl) > kHalfPi) xi = (m_variant == 2) ? -kPi : kPi;
  // This is the inverse hyperbolic tangent of s, the sine of the angular distance from the central
  // meridian.
  const double eta = 0.5 * std::log((1.0 + s) / (1.0 - s));
  double sn[3], cs[3], sh[3], ch[3];
  MultipleAngles(xi, eta, sn, cs, sh, ch);
  double x = m_A * xi, y = m_A * eta;
  for (int i = 0; i < 3; ++i) {
    x += m_h[i] * sn[i] * ch[i];
    y += m_h[i] * cs[i] * sh[i];
  }
  // x0 is an unscaled length, so it is subtracted before the scale factor is applied; Unproject
  // adds it back after dividing by the scale.
  northing = (x - m_x0) * m_scale + m_falseNorthing;
  easting = y * m_scale + m_falseEasting;
  return true;
}

bool ProjTM::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const double xi = (northing - m_falseNorthing) / (m_scale * m_A) + m_x0 / m_A;
  const double eta = (easting - m_falseEasting) / (m_scale * m_A);
  double sn[3], cs[3], sh[3], ch[3];
  MultipleAngles(xi, eta, sn, cs, sh, ch);
  double xi1 = xi, eta1 = eta;
  for (int i = 0; i < 3; ++i) {
    // The terms use the multiple angles of the original ξ and η, not of the partly corrected
    // values, so sn to ch are computed once before the loop.
    xi1 -= m_delta[i] * sn[i] * ch[i];
    eta1 -= m_delta[i] * cs[i] * sh[i];
  }
  const double expEta = std::exp(eta1);
  const double sinhEta = 0.5 * (expEta - 1.0 / expEta), coshEta = 0.5 * (expEta + 1.0 / expEta);
  // Undoes the Gauss-Schreiber step on the sphere. The sine of ξ' cannot tell whether the point
  // lies beyond the pole; the longitude below settles that through the sign of cos ξ'.
  const double chi = std::asin(std::fmax(-1.0, std::fmin(1.0, std::sin(xi1) / coshEta)));
  const bool converged = LatitudeFromConformal(chi, m_e, phi);
  // atan2 puts a point beyond the pole (|ξ'| above 90 degrees) on the far meridians.
  lambda = NormalizeLongitude(m_lonOrigin + std::atan2(sinhEta, std::cos(xi1)));
  return converged;
}

// --- the meridian arc of Cassini-Soldner and the Polyconic --------------------------------------

void ProjTM::SetupMeridianArc() {
  // Series for the meridian arc, to the sixth power of the eccentricity. It reads m_es, so the
  // ellipsoid must be loaded first, and m_c must be filled before MeridianArc is called for M0.
  const double e2 = m_es, e4 = e2 * e2, e6 = e4 * e2;
  m_c[0] = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
  m_c[1] = -(3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0);
  m_c[2] = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
  m_c[3] = -35.0 * e6 / 3072.0;
  const double r = std::sqrt(1.0 - e2);
  // The inverse series runs in powers of e1, which is much smaller than e² for a slightly
  // flattened ellipsoid, so few terms are enough.
  const double e1 = (1.0 - r) / (1.0 + r);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1, e1_5 = e1_4 * e1;
  m_foot[0] = 3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0 + 269.0 * e1_5 / 512.0;
  m_foot[1] = 21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0;
  m_foot[2] = 151.0 * e1_3 / 96.0 - 417.0 * e1_5 / 128.0;
  m_foot[3] = 1097.0 * e1_4 / 512.0;
  m_M0 = m_latOrigin != 0.0 ? MeridianArc(m_latOrigin) : 0.0;
  // The hemisphere of the origin, with the equator counted as north, decides across which pole
  // FoldOverPole carries a point of southern latitude.
  m_variant = m_latOrigin >= 0.0 ? 1 : 2;
}

double ProjTM::MeridianArc(double phi) const {
  return m_a * (m_c[0] * phi + m_c[1] * std::sin(2.0 * phi) + m_c[2] * std::sin(4.0 * phi) +
                m_c[3] * std::sin(6.0 * phi));
}

// Unlike MeridianArc, this leaves out the factor a. The Polyconic iteration pairs it with the arc
// divided by a, so the two must keep to that convention.
double ProjTM::MeridianArcDerivative(double phi) const {
  return m_c[0] + 2.0 * m_c[1] * std::cos(2.0 * phi) + 4.0 * m_c[2] * std::cos(4.0 * phi) +
         6.0 * m_c[3] * std::cos(6.0 * phi);
}

double ProjTM::FootpointLatitude(double arc) const {
  // mu is the rectifying latitude, proportional to the arc. An arc running past the pole yields a
  // result above 90 degrees in magnitude, which ProjCassini::Unproject relies on to recognise such
  // points.
  const double mu = arc / (m_a * m_c[0]);
  return mu + m_foot[0] * std::sin(2.0 * mu) + m_foot[1] * std::sin(4.0 * mu) + m_foot[2] * std::sin(6.0 * mu) +
         m_foot[3] * std::sin(8.0 * mu);
}

void ProjTM::FoldOverPole(double& phi, double& dLambda) const {
  // The point seen from the central meridian's side of the pole: the same place at latitude
  // ±π - φ on the meridian opposite to it.
  dLambda = dLambda >= 0.0 ? dLambda - kPi : dLambda + kPi;
  // Latitude 80 at 120 degrees east of the meridian becomes latitude 100 at -60. A latitude of -80
  // becomes -100 for a southern origin, but 260 for a northern one, so that distances run over the
  // north pole. Close to a pole the latitude is left alone.
  if (!IsNearPole(phi)) phi = (phi >= 0.0 || m_variant == 1 || m_variant == 3) ? kPi - phi : -kPi - phi;
}

// --- Cassini-Soldner ------------------------------------------------------------------------------

bool ProjCassini::Setup() {
  if (!LoadEllipsoid()) return false;
  SetupMeridianArc();
  return true;
}

bool ProjCassini::Project(double phi, double lambda, double& northing, double& easting) const {
  double dl = DeltaLambda(lambda);
  // This must precede the trigonometry below. A folded latitude has a negative cosine, which
  // cancels the changed sign of dl, so the easting keeps its side.
  if (std::fabs(dl) > kHalfPi) FoldOverPole(phi, dl);
  const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
  const double nu = m_a / std::sqrt(1.0 - m_es * s * s);
  // A is the longitude difference shrunk to the parallel; the series in it lose accuracy as a
  // point moves away from the central meridian.
  const double A = dl * c, A2 = A * A;
  const double T = t * t;
  const double C = m_eps * c * c;
  const double y = nu * (A - T * A2 * A / 6.0 - (8.0 - T + 8.0 * C) * T * A2 * A2 * A / 120.0);
  const double x = MeridianArc(phi) + nu * t * (A2 / 2.0 + (5.0 - T + 6.0 * C) * A2 * A2 / 24.0);
  easting = m_falseEasting + m_scale * y;
  northing = m_falseNorthing + m_scale * (x - m_M0);
  return true;
}

bool ProjCassini::Unproject(double northing, double easting, double& phi, double& lambda) const {
  // Adding M0 measures the arc from the equator, as FootpointLatitude expects.
  const double x = (northing - m_falseNorthing) / m_scale + m_M0;
  const double y = (easting - m_falseEasting) / m_scale;
  double phi1 = FootpointLatitude(x);
  const bool beyond = std::fabs(phi1) > kHalfPi;
  // A footpoint beyond the pole: work on the meridian opposite, then turn the result back.
  if (beyond && !IsNearPole(kPi - std::fabs(phi1)))
    phi1 = (phi1 >= 0.0 || m_variant == 1 || m_variant == 3) ? kPi - phi1 : -kPi - phi1;
  const double s = std::sin(phi1), c = std::cos(phi1), t = std::tan(phi1);
  const double w = 1.0 - m_es * s * s;
  const double nu1 = m_a / std::sqrt(w);
  const double rho1 = m_a * (1.0 - m_es) / (w * std::sqrt(w));
  const double T1 = t * t;
  // D is the distance from the central meridian in units of the curvature radius at the footpoint.
  // With D = 0 both corrections vanish, and the point is the footpoint itself.
  const double D = y / nu1, D2 = D * D;
  phi = phi1 - (nu1 * t / rho1) * (D2 / 2.0 - (1.0 + 3.0 * T1) * D2 * D2 / 24.0);
  double dl = (D - T1 * D2 * D / 3.0 + (1.0 + 3.0 * T1) * T1 * D2 * D2 * D / 15.0) / c;
  // Returns to the original meridian: a dl of 60 degrees found on the opposite side becomes 120,
  // and -60 becomes -120.
  if (beyond) dl = dl >= 0.0 ? kPi - dl : -kPi - dl;
  lambda = NormalizeLongitude(m_lonOrigin + dl);
  return true;
}

// --- American Polyconic ---------------------------------------------------------------------------

bool ProjPolyconic::Setup() {
  if (!LoadEllipsoid()) return false;
  SetupMeridianArc();
  return true;
}

bool ProjPolyconic::Project(double phi, double lambda, double& northing, double& easting) const {
  double dl = DeltaLambda(lambda);
  if (std::fabs(dl) > kHalfPi) FoldOverPole(phi, dl);
  double x = 0.0, y = m_a * dl;
  // On the equator the cotangent is infinite and the parallel a straight line, so the starting
  // values serve: no arc, and an easting of a·Δλ.
  if (std::fabs(phi) > kIterationTolerance) {
    const double s = std::sin(phi);
    // The radius of the circle that represents this parallel; E is the angle that the point
    // subtends at its centre.
    const double nuCot = m_a / std::sqrt(1.0 - m_es * s * s) / std::tan(phi);
    const double E = dl * s;
    x = MeridianArc(phi) + nuCot * (1.0 - std::cos(E));
    y = nuCot * std::sin(E);
  }
  northing = (x - m_M0) * m_scale + m_falseNorthing;
  easting = y * m_scale + m_falseEasting;
  return true;
}

bool ProjPolyconic::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const double dE = (easting - m_falseEasting) / m_scale;
  const double dN = (northing - m_falseNorthing) / m_scale + m_M0;
  // dN counts from the equator, so within 0.1 mm of it the straight-line case of Project is
  // inverted directly. The iteration would divide by sin 2φ, which is 0 there.
  if (std::fabs(dN) <= 1e-4) {
    phi = 0.0;
    lambda = NormalizeLongitude(m_lonOrigin + dE / m_a);
    return true;
  }
  // Snyder's Newton-Raphson iteration for the ellipsoidal inverse.
  const double A = dN / m_a;
  const double B = A * A + (dE / m_a) * (dE / m_a);
  // The first guess treats the northing as an arc on a sphere of radius a, which is close for
  // points near the central meridian.
  phi = A;
  bool converged = false;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double s = std::sin(phi);
    const double s2phi = std::sin(2.0 * phi);
    const double C = std::sqrt(1.0 - m_es * s * s) * std::tan(phi);
    const double Ma = MeridianArc(phi) / m_a;
    const double Mp = MeridianArcDerivative(phi);
    const double numerator = A * (C * Ma + 1.0) - Ma - 0.5 * (Ma * Ma + B) * C;
    const double denominator =
        m_es * s2phi * (Ma * Ma + B - 2.0 * A * Ma) / (4.0 * C) + (A - Ma) * (C * Mp - 2.0 / s2phi) - Mp;
    // A non-finite denominator ends the loop with converged still false, so the caller is told of
    // the failure.
    if (!std::isfinite(denominator)) break;
    // Too small to divide by: the latitude reached so far is accepted as the result.
    if (std::fabs(denominator) < kIterationTolerance) {
      converged = true;
      break;
    }
    const double step = numerator / denominator;
    phi -= step;
    if (std::fabs(step) < kIterationTolerance) {
      converged = true;
      break;
    }
  }
  const double s = std::sin(phi);
  // Inverts easting = ν·cot φ·sin E for E, then divides by sin φ because E = Δλ·sin φ. It needs
  // the final latitude, hence its place after the loop.
  double dl = std::asin(dE * std::sqrt(1.0 - m_es * s * s) * std::tan(phi) / m_a) / s;
  if (std::fabs(phi) > kHalfPi && !IsNearPole(kPi - std::fabs(phi))) {
    phi = (phi >= 0.0 || m_variant == 1 || m_variant == 3) ? kPi - phi : -kPi - phi;
    dl = dl >= 0.0 ? kPi - dl : -kPi - dl;
  }
  lambda = NormalizeLongitude(m_lonOrigin + dl);
  return converged && std::isfinite(phi) && std::isfinite(lambda);
}
