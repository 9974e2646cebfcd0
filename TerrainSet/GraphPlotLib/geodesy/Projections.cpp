/*
 * Turns latitude and longitude in degrees into easting and northing and back, for five projection
 * families: transverse Mercator, Lambert conic with two parallels and with one, Hotine oblique
 * Mercator and oblique stereographic. Each forward function and its inverse take their derived
 * constants from one shared helper, which keeps the last set per thread and rebuilds it when the
 * ellipsoid or the projection parameters change. The false easting and northing are not applied
 * here: forward results lack them and the inverses expect them already removed. Only the
 * transverse Mercator inverse can return false; the others return true for every input, so
 * unusable values surface as NaN or infinity in the results.
 */
#include "Projections.h"

#include <algorithm>
#include <cmath>

namespace Geodesy {
namespace {

constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;
constexpr double kQuarterPi = 0.78539816339745;
constexpr double kHalfPi = 1.5707963267949;
// Equals 1e-8 degree, about 1.1 mm along a meridian (1.745e-10 times 6378137 m).
constexpr double kLatitudeTolerance = 1.7453292519943334e-10;  // radians
constexpr int kMaxPasses = 100;  // the iterations converge in a handful; a bound for bad input
constexpr double kBelgianTurn = 0.00014204313635987772;       // 29.2985 arc seconds, radians

// The parameters a family's constants were made from.
struct sKey {
  // NaN compares unequal even to itself, so a fresh key matches nothing and the first call always
  // computes the constants. For the same reason a projection holding a NaN parameter is recomputed
  // on every call.
  double a = NAN, f = NAN, k0 = NAN, lab0 = NAN, phi0 = NAN, phi1 = NAN, phi2 = NAN, azimuth = NAN, bearing = NAN;
  int algorithm = -1;
  bool operator==(const sKey&) const = default;
};

// The values follow the member order of sKey. False easting, false northing, presentation and name
// are left out because no constant depends on them; a parameter newly used by a constants helper
// has to be added to the key, or stale constants would be returned.
sKey KeyOf(double a, double f, const ProjectionX& p) {
  return {a, f, p.scaleFactor, p.Lab0, p.Phi0, p.Phi1, p.Phi2, p.Azimuth, p.Bearing, p.algorithm};
}

// The conformal latitude function shared by the conic and oblique families: 1 at the equator,
// falling towards 0 at the north pole and growing without bound towards the south pole. Takes
// radians.
double IsometricT(double phi, double e) {
  const double es = e * std::sin(phi);
  return std::tan(kQuarterPi - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
}

// Latitude from t by the conformal iteration of the conic and oblique families.
double LatitudeFromT(double t, double e) {
  // Starts from the latitude a sphere would give (e = 0); each pass then puts the ellipsoid
  // correction of the previous latitude back into the formula.
  double phi = kHalfPi - 2 * std::atan(t);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const double es = e * std::sin(phi);
    const double next = kHalfPi - 2 * std::atan(t * std::pow((1 - es) / (1 + es), e / 2));
    const double change = std::fabs(next - phi);
    phi = next;
    // Written as a negated comparison so that a NaN change also ends the loop instead of running
    // all the passes.
    if (!(change > kLatitudeTolerance)) break;
  }
  return phi;
}

// ---- Transverse Mercator ----

struct sTransverseMercator {
  sKey key;
  // A is metres of meridian arc per degree, since the conversion factor is already multiplied in;
  // B, C and D are metres and go with sines of multiples of the latitude. On WGS84, A is about
  // 111132.95 and B about 16038.5.
  double A = 0, B = 0, C = 0, D = 0, e2 = 0, ep2 = 0;
};

// The reference points to this thread's single slot, so it holds only until the next call with
// other parameters. The other constants helpers work the same way.
const sTransverseMercator& TmConstants(double a, double f, const ProjectionX& p) {
  thread_local sTransverseMercator c;
  const sKey key = KeyOf(a, f, p);
  if (c.key == key) return c;
  const double e2 = f * (2 - f), e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2;
  const double m = (1 - e2) * a;
  c.A = m * (1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 + 43659.0 / 65536 * e10) *
        kDegToRad;
  c.B = m * (3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8 + 72765.0 / 65536 * e10) / 2;
  c.C = m * (15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8 + 10395.0 / 16384 * e10) / 4;
  c.D = m * (35.0 / 512 * e6 + 315.0 / 2048 * e8 + 31185.0 / 131072 * e10) / 6;
  c.e2 = e2;
  c.ep2 = e2 / (1 - e2);
  c.key = key;
  return c;
}

// Meridian arc from latitude phi0 to phi (radians), scaled by k0.
double MeridianArcBetween(double a, double f, double k0, double phi0, double phi) {
  const double n = f / (2 - f), n2 = n * n, n3 = n2 * n;
  const double b = (1 - f) * a;
  const double d = phi - phi0, s = phi + phi0;
  return b * k0 *
         ((1 + n + 5.0 / 4 * (n2 + n3)) * d - (3 * n + 3 * n2 + 21.0 / 8 * n3) * std::cos(s) * std::sin(d) +
          15.0 / 8 * (n2 + n3) * std::cos(2 * s) * std::sin(2 * d) - 35.0 / 24 * n3 * std::cos(3 * s) * std::sin(3 * d));
}

// ---- Lambert conic conformal ----

struct sLambert2 {
  sKey key;
  double m1 = 0, m2 = 0, t1 = 0, t2 = 0, tF = 0, n = 0, F = 0, rF = 0, e = 0;
};

const sLambert2& Lambert2Constants(double a, double f, const ProjectionX& p) {
  thread_local sLambert2 c;
  const sKey key = KeyOf(a, f, p);
  if (c.key == key) return c;
  const double e2 = f * (2 - f), e = std::sqrt(e2);
  const double phi1 = p.Phi1 * kDegToRad, phi2 = p.Phi2 * kDegToRad, phiF = p.Phi0 * kDegToRad;
  // Radius of the parallel at phi, as a fraction of the semi-major axis: 1 at the equator, near 0
  // at a pole.
  auto m = [&](double phi) { return std::cos(phi) / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)); };
  c.m1 = m(phi1);
  c.m2 = m(phi2);
  c.t1 = IsometricT(phi1, e);
  c.t2 = IsometricT(phi2, e);
  c.tF = IsometricT(phiF, e);
  // The cone constant, from the condition that both parallels keep true length. Phi1 and Phi2 must
  // differ, else this is 0 / 0, and must not mirror each other across the equator, where n becomes
  // 0 and F divides by it.
  c.n = (std::log(c.m1) - std::log(c.m2)) / (std::log(c.t1) - std::log(c.t2));
  c.F = c.m1 / (c.n * std::pow(c.t1, c.n));
  // Radius at the origin latitude Phi0, which makes northing 0 there on the central meridian. The
  // scale factor has no part in this family.
  c.rF = a * c.F * std::pow(c.tF, c.n);
  c.e = e;
  c.key = key;
  return c;
}

struct sLambert1 {
  sKey key;
  double m0 = 0, t0 = 0, n = 0, F = 0, r0 = 0, e = 0;
};

const sLambert1& Lambert1Constants(double a, double f, const ProjectionX& p) {
  thread_local sLambert1 c;
  const sKey key = KeyOf(a, f, p);
  if (c.key == key) return c;
  const double e2 = f * (2 - f), e = std::sqrt(e2);
  const double phi0 = p.Phi0 * kDegToRad;
  c.m0 = std::cos(phi0) / std::sqrt(1 - e2 * std::sin(phi0) * std::sin(phi0));
  c.t0 = IsometricT(phi0, e);
  // With one parallel the cone constant is the sine of its latitude: Phi0 = 30 gives 0.5, so 10
  // degrees of longitude open 5 degrees on the cone. Phi0 = 0 is not usable, because F divides by
  // n.
  c.n = std::sin(phi0);
  c.F = c.m0 / (c.n * std::pow(c.t0, c.n));
  // The scale factor enters r0 but not F, so the forward and inverse functions must each apply it
  // to their own radius.
  c.r0 = a * c.F * std::pow(c.t0, c.n) * p.scaleFactor;
  c.e = e;
  c.key = key;
  return c;
}

// ---- Hotine oblique Mercator ----

struct sHotine {
  sKey key;
  double B = 0, A = 0, t0 = 0, D = 0, D2 = 0, F = 0, H = 0, G = 0, gamma0 = 0, sinGamma0 = 0, cosGamma0 = 0;
  double lambda0 = 0, sinGammaC = 0, cosGammaC = 0, e = 0, e2 = 0, uc = 0;
};

const sHotine& HotineConstants(double a, double f, const ProjectionX& p) {
  thread_local sHotine c;
  const sKey key = KeyOf(a, f, p);
  if (c.key == key) return c;
  const double e2 = f * (2 - f), e = std::sqrt(e2);
  const double phiC = p.Phi0 * kDegToRad, lambdaC = p.Lab0 * kDegToRad;
  const double alphaC = p.Azimuth * kDegToRad, gammaC = p.Bearing * kDegToRad;
  const double sinPhi = std::sin(phiC), cosPhi = std::cos(phiC);
  c.B = std::sqrt(1 + e2 * std::pow(cosPhi, 4) / (1 - e2));
  c.A = a * c.B * p.scaleFactor * std::sqrt(1 - e2) / (1 - e2 * sinPhi * sinPhi);
  c.t0 = IsometricT(phiC, e);
  c.D = c.B * std::sqrt(1 - e2) / (cosPhi * std::sqrt(1 - e2 * sinPhi * sinPhi));
  // In exact arithmetic D is at least 1 and equals 1 for a centre on the equator, where rounding
  // can push its square just below. The floor keeps the square roots of D2 - 1 real.
  c.D2 = std::max(c.D * c.D, 1.0);
  c.F = phiC >= 0 ? c.D + std::sqrt(c.D2 - 1) : c.D - std::sqrt(c.D2 - 1);
  c.H = c.F * std::pow(c.t0, c.B);
  c.G = (c.F - 1 / c.F) / 2;
  c.gamma0 = std::asin(std::sin(alphaC) / c.D);
  c.sinGamma0 = std::sin(c.gamma0);
  c.cosGamma0 = std::cos(c.gamma0);
  c.lambda0 = lambdaC - std::asin(c.G * std::tan(c.gamma0)) / c.B;
  c.sinGammaC = std::sin(gammaC);
  c.cosGammaC = std::cos(gammaC);
  c.e = e;
  c.e2 = e2;
  // For a centre off the equator, G * tan(gamma0) has magnitude 1 at this azimuth, so uc is a
  // quarter turn, (A / B) * pi / 2, with the sign of the centre's latitude. That agrees with the
  // limit of the other branch.
  if (p.Azimuth == 90.0) {
    c.uc = c.A * (lambdaC - c.lambda0);
  } else {
    // The centre's u: the same for an azimuth and its supplement, and mirrored south of the
    // equator. (Taking the cosine's sign into the angle would put the centre half a great
    // circle away for an azimuth above 90 degrees or a centre south of the equator: every
    // variant B point there would land thousands of kilometres off.)
    const double uc = (c.A / c.B) * std::atan2(std::sqrt(c.D2 - 1), std::fabs(std::cos(alphaC)));
    c.uc = phiC < 0 ? -uc : uc;
  }
  c.key = key;
  return c;
}

// ---- Oblique stereographic ----

struct sStereographic {
  sKey key;
  double R = 0, n = 0, c = 0, chi0 = 0, sinChi0 = 0, cosChi0 = 0, e = 0, e2 = 0;
};

const sStereographic& StereographicConstants(double a, double f, const ProjectionX& p) {
  thread_local sStereographic s;
  const sKey key = KeyOf(a, f, p);
  if (s.key == key) return s;
  const double e2 = f * (2 - f), e = std::sqrt(e2);
  const double phi0 = p.Phi0 * kDegToRad;
  const double sinPhi = std::sin(phi0), cosPhi = std::cos(phi0);
  const double w = 1 - e2 * sinPhi * sinPhi;
  const double rho0 = a * (1 - e2) / std::pow(w, 1.5);
  const double nu0 = a / std::sqrt(w);
  // Radius of the conformal sphere: the geometric mean of the meridian and prime vertical radii at
  // the origin.
  s.R = std::sqrt(rho0 * nu0);
  s.n = std::sqrt(1 + e2 * std::pow(cosPhi, 4) / (1 - e2));
  const double S1 = (1 + sinPhi) / (1 - sinPhi);
  const double S2 = (1 - e * sinPhi) / (1 + e * sinPhi);
  const double w1 = std::pow(S1 * std::pow(S2, e), s.n);
  const double sinChi = (w1 - 1) / (w1 + 1);
  // c ties the sphere to the ellipsoid at the origin: with it, w2 reduces to (n + sinPhi) / (n -
  // sinPhi), so sin(chi0) = sin(Phi0) / n. For Phi0 = 0, w1 is 1, sinChi is 0, c is 1 and chi0 is
  // 0. Phi0 must stay off the poles, where S1 or its inverse is infinite.
  s.c = (s.n + sinPhi) * (1 - sinChi) / ((s.n - sinPhi) * (1 + sinChi));
  const double w2 = s.c * w1;
  s.chi0 = std::asin((w2 - 1) / (w2 + 1));
  s.sinChi0 = std::sin(s.chi0);
  s.cosChi0 = std::cos(s.chi0);
  s.e = e;
  s.e2 = e2;
  s.key = key;
  return s;
}

}  // namespace

void TransverseMercatorForward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                               double& northing) {
  const sTransverseMercator& c = TmConstants(a, f, p);
  const double k0 = p.scaleFactor;
  const double phi = lat * kDegToRad;
  // The difference is not wrapped, so lon and Lab0 have to be given on the same turn.
  const double dl = (lon - p.Lab0) * kDegToRad;
  const double s = std::sin(phi), co = std::cos(phi);
  const double nu = a / std::sqrt(1 - c.e2 * s * s);
  const double T = std::tan(phi) * std::tan(phi);
  const double co2 = co * co, co3 = co2 * co, co5 = co3 * co2;
  const double dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl2 * dl2, dl5 = dl4 * dl, dl6 = dl4 * dl2;
  // Easting has odd powers of dl and northing even ones: points equally far east and west of Lab0
  // get opposite eastings and the same northing.
  easting = k0 * (nu * co * dl + nu * co3 * (1 - T + c.ep2 * co2) * dl3 / 6 + nu * co5 * (5 - 18 * T + T * T) * dl5 / 120);
  const double L = nu * s * co * dl2 / 2 + nu * s * co3 * (5 - T + 9 * c.ep2 * co2) * dl4 / 24 +
                   nu * s * co5 * (61 - 58 * T + T * T) * dl6 / 720;
  if (p.Phi0 == 0) {
    // A takes the latitude in degrees, the sines take it in radians.
    const double M = c.A * lat - c.B * std::sin(2 * phi) + c.C * std::sin(4 * phi) - c.D * std::sin(6 * phi);
    northing = k0 * (M + L);
  } else {
    // The arc comes back already scaled, so k0 multiplies only L.
    northing = MeridianArcBetween(a, f, k0, p.Phi0 * kDegToRad, phi) + k0 * L;
  }
}

bool TransverseMercatorInverse(double easting, double northing, double a, double f, const ProjectionX& p, double& lat,
                               double& lon) {
  // The negated range test also catches NaN. Both limits are inclusive, and the outputs are zeroed
  // on refusal.
  if (!(easting >= -5000000.0 && easting <= 5000000.0 && northing >= -10000000.0 && northing <= 10000000.0)) {
    lat = lon = 0;
    return false;
  }
  const sTransverseMercator& c = TmConstants(a, f, p);
  const double k0 = p.scaleFactor;
  const double x = easting;
  if (p.Phi0 != 0) {
    const double phi0 = p.Phi0 * kDegToRad;
    // First guess from a sphere of radius a * k0, in degrees. Each pass turns the remaining arc
    // error into degrees and adds it before testing, so the last small error is corrected too.
    // Northing 0 gives Phi0 at once.
    double phiDeg = p.Phi0 + northing / (a * k0) * kRadToDeg;
    for (int pass = 0; pass < 20; ++pass) {
      const double M = MeridianArcBetween(a, f, k0, phi0, phiDeg * kDegToRad);
      phiDeg += (northing - M) / (a * k0) * kRadToDeg;
      if (!(std::fabs(northing - M) > 0.0001)) break;
    }
    const double phi = phiDeg * kDegToRad;
    const double s = std::sin(phi);
    const double w = 1 - c.e2 * s * s;
    // Here nu and rho carry k0, so x goes into the series unscaled; the branch for Phi0 = 0
    // divides x by k0 instead.
    const double nu = a * k0 / std::sqrt(w);
    const double rho = a * k0 * (1 - c.e2) / std::pow(w, 1.5);
    const double eta2 = nu / rho - 1;
    const double t = std::tan(phi), T = t * t;
    const double sec = 1 / std::cos(phi);
    const double x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x4 * x2, x7 = x6 * x;
    const double nu3 = nu * nu * nu, nu5 = nu3 * nu * nu, nu7 = nu5 * nu * nu;
    lat = phiDeg - (t / (2 * rho * nu) * x2 - t / (24 * rho * nu3) * (5 + 3 * T + eta2 - 9 * T * eta2) * x4 +
                    t / (720 * rho * nu5) * (61 + 90 * T + 45 * T * T) * x6) *
                       kRadToDeg;
    lon = p.Lab0 + (sec / nu * x - sec / (6 * nu3) * (nu / rho + 2 * T) * x3 +
                    sec / (120 * nu5) * (5 + 28 * T + 24 * T * T) * x5 -
                    sec / (5040 * nu7) * (61 + 662 * T + 1320 * T * T + 720 * T * T * T) * x7) *
                       kRadToDeg;
    return true;
  }
  // Latitude in degrees if the arc grew evenly. The loop solves M = A * phi - B * sin(2 phi) + ...
  // for phi; near 45 degrees the B term adds about 0.144 degree.
  const double mu = northing / (k0 * c.A);
  double phiDeg = mu;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const double r = phiDeg * kDegToRad;
    const double next = mu + (c.B * std::sin(2 * r) - c.C * std::sin(4 * r) + c.D * std::sin(6 * r)) / c.A;
    const double change = std::fabs(next - phiDeg);
    phiDeg = next;
    if (!(change > 1e-9)) break;
  }
  const double phi = phiDeg * kDegToRad;
  const double s = std::sin(phi), co = std::cos(phi);
  const double nu = a / std::sqrt(1 - c.e2 * s * s);
  const double D = x / (k0 * nu);
  const double T = std::tan(phi) * std::tan(phi);
  const double C = c.ep2 * co * co;
  // Degrees per radian divided by the cosine, so K * s below is the tangent of the latitude in
  // degrees.
  const double K = 180 / (3.1415926535898 * co);
  const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D, D6 = D4 * D2;
  lat = phiDeg + K * s *
                     (-(1 + C) * D2 / 2 + (5 + 3 * T + 6 * c.ep2 * (co * co - s * s)) * D4 / 24 -
                      (61 + 90 * T + 45 * T * T) * D6 / 720);
  lon = p.Lab0 + K * (D - (1 + 2 * T + C) * D3 / 6 + (5 + 28 * T + 24 * T * T) * D5 / 120) + 1.0 / 36000000.0;
  return true;
}

void LambertConic2Forward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                          double& northing) {
  const sLambert2& c = Lambert2Constants(a, f, p);
  const double r = a * c.F * std::pow(IsometricT(lat * kDegToRad, c.e), c.n);
  double theta = c.n * (lon - p.Lab0) * kDegToRad;
  // The turn is an angle on the cone, so it is applied after the multiplication by n; the inverse
  // must add it back before dividing by n.
  if (p.algorithm == 1) theta -= kBelgianTurn;
  easting = r * std::sin(theta);
  northing = c.rF - r * std::cos(theta);
}

bool LambertConic2Inverse(double easting, double northing, double a, double f, const ProjectionX& p, double& lat,
                          double& lon) {
  const sLambert2& c = Lambert2Constants(a, f, p);
  double r = std::sqrt(easting * easting + (c.rF - northing) * (c.rF - northing));
  // F has the sign of n, so r must have it too: the ratio then stays positive, as pow needs for a
  // fractional exponent.
  if (c.n < 0) r = -r;
  const double t = std::pow(r / (a * c.F), 1 / c.n);
  double theta = std::atan2(easting, c.rF - northing);
  lat = LatitudeFromT(t, c.e) * kRadToDeg;
  if (p.algorithm == 1) theta += kBelgianTurn;
  lon = theta / c.n * kRadToDeg + p.Lab0;
  return true;
}

void LambertConic1Forward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                          double& northing) {
  const sLambert1& c = Lambert1Constants(a, f, p);
  const double r = a * c.F * std::pow(IsometricT(lat * kDegToRad, c.e), c.n) * p.scaleFactor;
  const double theta = c.n * (lon - p.Lab0) * kDegToRad;
  easting = r * std::sin(theta);
  northing = c.r0 - r * std::cos(theta);
}

bool LambertConic1Inverse(double easting, double northing, double a, double f, const ProjectionX& p, double& lat,
                          double& lon) {
  const sLambert1& c = Lambert1Constants(a, f, p);
  // At the cone's apex with n above 0, r is 0, so t is 0 and the latitude is the pole; atan2(0, 0)
  // gives 0 and the longitude becomes Lab0.
  double r = std::sqrt(easting * easting + (c.r0 - northing) * (c.r0 - northing));
  if (c.n < 0) r = -r;
  const double t = std::pow(r / (a * c.F * p.scaleFactor), 1 / c.n);
  const double theta = std::atan2(easting, c.r0 - northing);
  lat = LatitudeFromT(t, c.e) * kRadToDeg;
  lon = theta / c.n * kRadToDeg + p.Lab0;
  return true;
}

void HotineForward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                   double& northing) {
  const sHotine& c = HotineConstants(a, f, p);
  const double t = IsometricT(lat * kDegToRad, c.e);
  const double Q = c.H / std::pow(t, c.B);
  // S and T are the hyperbolic sine and cosine of ln Q, so T * T - S * S = 1.
  const double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
  const double dl = c.B * (lon * kDegToRad - c.lambda0);
  const double V = std::sin(dl);
  const double U = (-V * c.cosGamma0 + S * c.sinGamma0) / T;
  const double v = c.A * std::log((1 - U) / (1 + U)) / (2 * c.B);
  // u runs along the initial line and v across it. atan2 keeps the right quadrant when dl passes
  // 90 degrees, where the cosine turns negative.
  double u = (c.A / c.B) * std::atan2(S * c.cosGamma0 + V * c.sinGamma0, std::cos(dl));
  // Code 5 counts u from the projection centre; otherwise it starts at the natural origin of the
  // line.
  if (p.algorithm == 5) u -= c.uc;
  easting = v * c.cosGammaC + u * c.sinGammaC;
  northing = u * c.cosGammaC - v * c.sinGammaC;
}

bool HotineInverse(double easting, double northing, double a, double f, const ProjectionX& p, double& lat,
                   double& lon) {
  const sHotine& c = HotineConstants(a, f, p);
  // Undoes the rotation by Bearing first; uc is a length along the initial line, so it can be
  // added only once u is recovered.
  const double v = easting * c.cosGammaC - northing * c.sinGammaC;
  double u = northing * c.cosGammaC + easting * c.sinGammaC;
  if (p.algorithm == 5) u += c.uc;
  const double Q = std::exp(-c.B * v / c.A);
  const double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
  const double V = std::sin(c.B * u / c.A);
  const double U = (V * c.cosGamma0 + S * c.sinGamma0) / T;
  const double t = std::pow(c.H / std::sqrt((1 + U) / (1 - U)), 1 / c.B);
  // The conformal latitude, turned into the geodetic one by a series up to e8 instead of an
  // iteration.
  const double chi = kHalfPi - 2 * std::atan(t);
  const double e2 = c.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  const double phi = chi + std::sin(2 * chi) * (e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360) +
                     std::sin(4 * chi) * (7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520) +
                     std::sin(6 * chi) * (7 * e6 / 120 + 81 * e8 / 1120) + std::sin(8 * chi) * (4279 * e8 / 161280);
  lat = phi * kRadToDeg;
  lon = (c.lambda0 - std::atan2(S * c.cosGamma0 - V * c.sinGamma0, std::cos(c.B * u / c.A)) / c.B) * kRadToDeg;
  return true;
}

void StereographicForward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                          double& northing) {
  const sStereographic& c = StereographicConstants(a, f, p);
  const double phi = lat * kDegToRad;
  const double L = c.n * (lon - p.Lab0) * kDegToRad;
  const double s = std::sin(phi);
  const double Sa = (1 + s) / (1 - s);
  const double Sb = (1 - c.e * s) / (1 + c.e * s);
  const double w = c.c * std::pow(Sa * std::pow(Sb, c.e), c.n);
  const double chi = std::asin((w - 1) / (w + 1));
  const double sc = std::sin(chi), cc = std::cos(chi);
  // Becomes 0 at the point opposite the origin, which has no image. At the origin itself it is 2
  // and both coordinates are 0.
  const double Bs = 1 + sc * c.sinChi0 + cc * c.cosChi0 * std::cos(L);
  const double twoRk = 2 * c.R * p.scaleFactor;
  easting = twoRk * cc * std::sin(L) / Bs;
  northing = twoRk * (sc * c.cosChi0 - cc * c.sinChi0 * std::cos(L)) / Bs;
}

bool StereographicInverse(double easting, double northing, double a, double f, const ProjectionX& p, double& lat,
                          double& lon) {
  const sStereographic& c = StereographicConstants(a, f, p);
  const double twoRk = 2 * c.R * p.scaleFactor;
  // Closed solution on the sphere: with easting and northing 0, both i and j are 0, leaving chi =
  // chi0 and lon = Lab0.
  const double g = twoRk * std::tan(kQuarterPi - c.chi0 / 2);
  const double h = 2 * twoRk * std::tan(c.chi0) + g;
  const double i = std::atan2(easting, h + northing);
  const double j = std::atan2(easting, g - northing) - i;
  const double chi = c.chi0 + 2 * std::atan2(northing - easting * std::tan(j / 2), twoRk);
  // j + 2 * i is the longitude difference on the sphere; dividing by n brings it back to the
  // ellipsoid.
  lon = (j + 2 * i) / c.n * kRadToDeg + p.Lab0;
  const double sc = std::sin(chi);
  // The isometric latitude, with c and n taken out again; it is the target of the iteration below.
  const double psi = std::log((1 + sc) / (c.c * (1 - sc))) / (2 * c.n);
  double phi = 2 * std::atan(std::exp(psi)) - kHalfPi;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const double es = c.e * std::sin(phi);
    // A Newton step: the error in isometric latitude divided by its derivative with respect to
    // phi. The start value is the spherical latitude for psi.
    const double next = phi - (std::log(std::tan(phi / 2 + kQuarterPi) * std::pow((1 - es) / (1 + es), c.e / 2)) - psi) *
                                  std::cos(phi) * (1 - c.e2 * std::sin(phi) * std::sin(phi)) / (1 - c.e2);
    const double change = std::fabs(next - phi);
    phi = next;
    if (!(change > kLatitudeTolerance)) break;
  }
  lat = phi * kRadToDeg;
  return true;
}

}  // namespace Geodesy
