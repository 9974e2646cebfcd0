/*
 * Computes stereographic projections, with an optional correction step for the Dutch grid on top.
 * Setup fixes the aspect: the polar one works straight from the function t of the latitude, while
 * the oblique one first maps the ellipsoid to a conformal sphere and projects from that.
 * ProjRDNAPTRANS reuses the oblique aspect, applying the library's correction after the base
 * projection and removing it before the base inverse.
 */
#include "ProjStereo.h"

#include <cmath>

#include "LatitudeFunctions.h"

using namespace Vyk::Geodesy;

namespace {
// t(φ) of the polar aspect, on the side of the aspect's pole.
double PolarT(double phi, double e) {
  // The result is 0 at the north pole and 1 at the equator, so rho = 2·a'·k·t grows with the
  // distance from the pole.
  const double es = e * std::sin(phi);
  return std::tan(kPi / 4.0 - phi / 2.0) * std::pow((1.0 + es) / (1.0 - es), e / 2.0);
}
}  // namespace

bool ProjStereo::Setup() {
  if (!LoadEllipsoid()) return false;
  if (m_parallel != 0.0) {
    m_variant = m_parallel > 0.0 ? 1 : 2;
    m_latOrigin = m_variant == 1 ? kHalfPi : -kHalfPi;
    m_aPrime = m_a / std::sqrt(std::pow(1.0 + m_e, 1.0 + m_e) * std::pow(1.0 - m_e, 1.0 - m_e));
    const double phiC = std::fabs(m_parallel);
    // Chosen so that rho at the parallel equals a times its radius factor, which makes that
    // parallel true to scale. Both t and the radius factor vanish at the pole, so there the given
    // scale factor is kept.
    if (phiC < kNearPole) m_scale = ParallelRadiusFactor(phiC, m_e) / (2.0 * PolarT(phiC, m_e) * m_aPrime / m_a);
    m_twoAk = 2.0 * m_aPrime * m_scale;
    return std::isfinite(m_twoAk) && m_twoAk > 0.0;
  }
  m_variant = 0;
  const double phi0 = m_latOrigin;
  const double s = std::sin(phi0), c = std::cos(phi0);
  const double w = 1.0 - m_es * s * s;
  const double rho0 = m_a * (1.0 - m_es) / (w * std::sqrt(w));
  const double nu0 = m_a / std::sqrt(w);
  // The sphere's radius is the geometric mean of the two principal radii of curvature at the
  // origin.
  m_R = std::sqrt(rho0 * nu0);
  m_n = std::sqrt(1.0 + m_es * c * c * c * c / (1.0 - m_es));
  m_chi0 = std::asin(s / m_n);
  // This constant makes the sphere latitude that Project computes for phi0 come out as chi0. At a
  // pole both terms grow without bound, which is why it is replaced by 0 below.
  m_c = std::log(std::tan(kPi / 4.0 + m_chi0 / 2.0)) - m_n * IsometricLatitude(phi0, m_e);
  if (IsNearPole(phi0)) m_c = 0.0;
  m_sinChi0 = std::sin(m_chi0);
  m_cosChi0 = std::cos(m_chi0);
  m_twoRk = 2.0 * m_R * m_scale;
  return std::isfinite(m_c) && m_twoRk > 0.0;
}

bool ProjStereo::Project(double phi, double lambda, double& northing, double& easting) const {
  const double dl = DeltaLambda(lambda);
  if (m_variant != 0) {
    // Measured from the aspect's pole: a southern aspect sees the latitude mirrored.
    const double rho = m_twoAk * PolarT(m_variant == 1 ? phi : -phi, m_e);
    easting = m_falseEasting + rho * std::sin(dl);
    northing = m_variant == 1 ? m_falseNorthing - rho * std::cos(dl) : m_falseNorthing + rho * std::cos(dl);
    return true;
  }
  double chi = phi;
  // The isometric latitude is unbounded at the poles, so a point there keeps its own latitude on
  // the sphere.
  if (!IsNearPole(phi)) chi = 2.0 * std::atan(std::exp(m_n * IsometricLatitude(phi, m_e) + m_c)) - kHalfPi;
  const double L = m_n * dl;
  const double sinChi = std::sin(chi), cosChi = std::cos(chi), cosL = std::cos(L);
  const double B = 1.0 + m_sinChi0 * sinChi + m_cosChi0 * cosChi * cosL;
  easting = m_falseEasting + m_twoRk * cosChi * std::sin(L) / B;
  northing = m_falseNorthing + m_twoRk * (sinChi * m_cosChi0 - cosChi * m_sinChi0 * cosL) / B;
  return true;
}

bool ProjStereo::Unproject(double northing, double easting, double& phi, double& lambda) const {
  const double dE = easting - m_falseEasting, dN = northing - m_falseNorthing;
  const double rho = std::hypot(dE, dN);
  // Within 0.1 mm of the origin the direction is meaningless, and the oblique formula below would
  // divide by a rho of 0.
  if (rho <= 1e-4) {
    phi = m_latOrigin;
    lambda = m_lonOrigin;
    return true;
  }
  if (m_variant != 0) {
    const double t = rho / m_twoAk;
    const double chi = m_variant == 1 ? kHalfPi - 2.0 * std::atan(t) : -kHalfPi + 2.0 * std::atan(t);
    // The signs undo those in Project: in the northern aspect a point on the central meridian lies
    // below the origin, so dN is negative and atan2(0, -dN) gives 0.
    lambda = NormalizeLongitude(m_lonOrigin + (m_variant == 1 ? std::atan2(dE, -dN) : std::atan2(dE, dN)));
    return LatitudeFromConformal(chi, m_e, phi);
  }
  // The angular distance from the origin on the sphere; rho equal to twoRk gives 90 degrees.
  const double c = 2.0 * std::atan(rho / m_twoRk);
  const double sinC = std::sin(c), cosC = std::cos(c);
  const double chi = std::asin(std::fmax(-1.0, std::fmin(1.0, cosC * m_sinChi0 + dN * sinC * m_cosChi0 / rho)));
  const double L = std::atan2(dE * sinC, rho * m_cosChi0 * cosC - dN * m_sinChi0 * sinC);
  lambda = NormalizeLongitude(m_lonOrigin + L / m_n);
  if (IsNearPole(chi)) {
    phi = chi;
    return true;
  }
  // Solves Project's equation for chi: the logarithm is the sphere's isometric latitude, from
  // which c and n are removed.
  return LatitudeFromIsometric((std::log(std::tan(kPi / 4.0 + chi / 2.0)) - m_c) / m_n, m_e, phi);
}

// --- RDNAPTRANS -----------------------------------------------------------------------------------

ProjRDNAPTRANS::ProjRDNAPTRANS(const std::string& libraryFolder) {
  // Only from the program's folder (or the folder a test names): never by the linker's search.
  if (!m_library.Load("DutchGridTrans.dll", libraryFolder)) return;
  m_bessel2Rd = m_library.Function<Correction>("TransformBESSEL2RD");
  m_rd2Bessel = m_library.Function<Correction>("TransformRD2BESSEL");
  m_pseudoToRd = m_library.Function<Correction>("TransformPSEUDORD2RD");
  m_rdToPseudo = m_library.Function<Correction>("TransformRD2PSEUDORD");
}

ProjRDNAPTRANS::~ProjRDNAPTRANS() = default;

bool ProjRDNAPTRANS::Setup() {
  // The base class takes any other value as a request for the polar aspect, to which the Dutch
  // correction does not belong.
  m_parallel = 0.0;
  return ProjStereo::Setup();
}

bool ProjRDNAPTRANS::Project(double phi, double lambda, double& northing, double& easting) const {
  if (!ProjStereo::Project(phi, lambda, northing, easting)) return false;
  if (m_pseudoToRd) {
    // Outside the correction grid the library passes the point through, as the procedure does.
    double x = easting, y = northing;
    // The library takes easting first, the reverse of the argument order here. Starting x and y at
    // the uncorrected values means they remain in force if the call does not write its outputs.
    m_pseudoToRd(easting, northing, &x, &y);
    easting = x;
    northing = y;
  }
  return true;
}

bool ProjRDNAPTRANS::Unproject(double northing, double easting, double& phi, double& lambda) const {
  // The correction has to come off first, since the base inverse expects plain stereographic
  // coordinates.
  if (m_rdToPseudo) {
    double x = easting, y = northing;
    m_rdToPseudo(easting, northing, &x, &y);
    easting = x;
    northing = y;
  }
  return ProjStereo::Unproject(northing, easting, phi, lambda);
}
