/*
 * Derives an ellipsoid's constants from its axes or flattening, recognises common ellipsoids, and
 * converts between geodetic and geocentric coordinates. Both initialisers end in InitFromAxes, so
 * the constants stay consistent with each other. Angles are in radians and lengths in the unit of
 * the axes. The shift grid and prime meridian are optional and owned, and copying an ellipsoid
 * duplicates them.
 */
#include "Ellipsoid.h"

#include <cmath>
#include <numbers>

#include "HdrRecordFields.h"

namespace {

// The tolerance scales with the reference: 1e-6 of 6378137 allows about 6.4 m.
bool NearRelative(double value, double reference, double relative) {
  return std::fabs(value - reference) <= relative * std::fabs(reference);
}

}  // namespace

sEllipsoid::sEllipsoid(const sEllipsoid& other)
    : name(other.name),
      a(other.a),
      b(other.b),
      e_sq(other.e_sq),
      e2nd_sq(other.e2nd_sq),
      flattening(other.flattening),
      unit_factor(other.unit_factor),
      shift_grid(other.shift_grid ? other.shift_grid->Clone() : nullptr),
      prime_meridian(other.prime_meridian ? std::make_unique<PrimeMeridian>(*other.prime_meridian) : nullptr) {}

sEllipsoid& sEllipsoid::operator=(const sEllipsoid& other) {
  if (this != &other) {
    // The copy, including its cloned grid, is complete before this object changes, so an exception
    // while copying leaves it as it was.
    sEllipsoid copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void sEllipsoid::InitFromAxes(std::string_view newName, double axis, double minor, double unitFactor) {
  name.assign(newName);
  a = axis;
  b = minor;
  unit_factor = unitFactor == 0.0 ? 1.0 : unitFactor;
  // For a = 6378137 and b = 6356752.314 this gives a flattening of about 0.0033528, e_sq 0.0066944
  // and e2nd_sq 0.0067395. A zero axis gives 0 instead of a division by zero.
  flattening = a != 0.0 ? 1.0 - b / a : 0.0;
  const double diff = a * a - b * b;
  e_sq = a != 0.0 ? diff / (a * a) : 0.0;
  e2nd_sq = b != 0.0 ? diff / (b * b) : 0.0;
}

void sEllipsoid::InitFromFlattening(std::string_view newName, double axis, double inverseF, double unitFactor) {
  // An inverse flattening of 0 stands for a sphere, with both axes equal.
  const double minor = inverseF != 0.0 ? axis * (1.0 - 1.0 / inverseF) : axis;
  InitFromAxes(newName, axis, minor, unitFactor);
  // Set again from the given value, which avoids the rounding of 1 - b / a.
  flattening = inverseF != 0.0 ? 1.0 / inverseF : 0.0;
}

void sEllipsoid::Release() {
  name.clear();
  name.shrink_to_fit();
  shift_grid.reset();
  prime_meridian.reset();
}

// Returns 0 when the size differs, 1 when only the size matches and 2 when the name does too.
// WGS84 and GRS80 differ by about 1.5e-6 in inverse flattening, far within the tolerance of
// 0.0003, so only the name tells them apart.
int sEllipsoid::Identify(double axis, double inverseF, std::string_view prefix, std::string_view year) const {
  // Spheres never match, and 1.0 / flattening below stays defined.
  if (a == 0.0 || flattening == 0.0) return 0;
  if (!NearRelative(a * unit_factor, axis, 1e-6) || !NearRelative(1.0 / flattening, inverseF, 1e-6)) return 0;
  const std::string_view n(name);
  return n.starts_with(prefix) && n.find(year) != std::string_view::npos ? 2 : 1;
}

int sEllipsoid::IsWGS84() const { return Identify(6378137.0, 298.257223563, "WGS", "84"); }
int sEllipsoid::IsGRS80() const { return Identify(6378137.0, 298.257222101, "GRS", "80"); }
int sEllipsoid::IsInternational1924() const { return Identify(6378388.0, 297.0, "Int", "1924"); }
int sEllipsoid::IsClarke1866() const { return Identify(6378206.4, 294.9786982139, "Clarke", "1866"); }
int sEllipsoid::IsBessel1841() const { return Identify(6377397.155, 299.1528128, "Bessel", "1841"); }
int sEllipsoid::IsAiry1830() const { return Identify(6377563.396, 299.3249646, "Airy", "1830"); }
int sEllipsoid::IsAiryModified1849() const { return Identify(6377340.189, 299.3249646, "Airy", "1849"); }

double sEllipsoid::MeridianRadius(double sinPhi) const {
  // The divisor is w to the power 1.5. At the equator w is 1 and the radius is a * (1 - e_sq),
  // about 6335439 m for WGS84.
  const double w = 1.0 - e_sq * sinPhi * sinPhi;
  return a * (1.0 - e_sq) / (w * std::sqrt(w));
}

double sEllipsoid::NormalRadius(double sinPhi) const { return a / std::sqrt(1.0 - e_sq * sinPhi * sinPhi); }

void sEllipsoid::GeodeticToGeocentric(double phi, double lambda, double h, double& x, double& y, double& z) const {
  if (prime_meridian) lambda += prime_meridian->longitude;
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  const double n = NormalRadius(sinPhi);
  x = (n + h) * cosPhi * std::cos(lambda);
  y = (n + h) * cosPhi * std::sin(lambda);
  z = ((1.0 - e_sq) * n + h) * sinPhi;
}

void sEllipsoid::GeocentricToGeodetic(double x, double y, double z, double& phi, double& lambda, double& h) const {
  const double p2 = x * x + y * y;
  // This is a squared distance, so points within about 0.032 units of the axis take this branch,
  // where z / p would be unstable or undefined.
  if (p2 < 0.001) {
    // On the axis: the longitude is undefined and taken as 0.
    lambda = 0.0;
    if (std::fabs(z) <= 0.001) {
      phi = 0.0;
      // At the centre any direction would do; latitude 0 is chosen, and the surface there lies a
      // away.
      h = -a;
    } else {
      phi = z > 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
      h = std::fabs(z) - b;
    }
  } else {
    lambda = std::atan2(y, x);
    const double p = std::sqrt(p2);
    const double r = std::sqrt(p2 + z * z);
    h = r - a;
    // A first estimate that uses the distance from the centre; the loop refines it.
    phi = std::atan((z / p) / (1.0 - e_sq * a / r));
    // Each round takes the normal radius at the old latitude, then a new height and latitude from
    // it. Both changes must be small to stop: 2e-11 radians is about 0.13 mm on the ground. After
    // 50 rounds the last values are kept.
    for (int round = 0; round < 50; ++round) {
      const double sinPhi = std::sin(phi);
      const double n = a / std::sqrt(1.0 - e_sq * sinPhi * sinPhi);
      const double newH = p / std::cos(phi) - n;
      const double newPhi = std::atan((z / p) / (1.0 - e_sq * n / (n + newH)));
      const double dPhi = std::fabs(newPhi - phi), dH = std::fabs(newH - h);
      phi = newPhi;
      h = newH;
      if (dPhi < 2e-11 && dH < 0.0001) break;
    }
  }
  // Reverses the addition in GeodeticToGeocentric. It applies on the axis too, where the result is
  // then minus the meridian's longitude.
  if (prime_meridian) lambda -= prime_meridian->longitude;
}

bool sEllipsoid::ApplyShiftGrid(double& lat, double& lon, bool forward) const {
  // Without a grid in state 3 the coordinates stay untouched.
  if (!shift_grid || shift_grid->State() != 3) return false;
  return forward ? shift_grid->Forward(lat, lon) : shift_grid->Inverse(lat, lon);
}

sEllipsoid MakeEllipsoidFromHeader(const uint8_t* record) {
  namespace D = Vyk::HdrRecord::Datum;
  sEllipsoid e;
  if (!record) return e;
  // The record is at least its fixed length: the header list hands out no shorter datum record.
  const Vyk::CHdrFields f(const_cast<uint8_t*>(record), D::Length);
  // At most 19 characters are read as the name, and trailing blanks and tabs are then cut, since
  // the name checks and displays need the bare text.
  constexpr std::size_t kNameChars = 19;
  std::string name = f.Text(D::Name, D::Name + kNameChars);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  e.InitFromFlattening(name, f.F64(D::SemiMajorAxis), f.F64(D::InverseFlattening), f.F64(D::UnitFactor));
  return e;
}
