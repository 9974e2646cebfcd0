/*
 * Moves points between datums and between geographic and grid coordinates. The way to the grid
 * runs the projection formula picked by the algorithm number and then adds the false easting and
 * northing; the way back removes those offsets first. Algorithm 6 stands apart: it ignores the
 * parameters of the projection it is given and goes through the built-in Bessel datum and
 * stereographic projection. DatumSurface and ProjectionX carry the parameters and can be stored as
 * fixed-size blocks; projection values read from a block pass through Set, so they are normalised
 * like those given directly.
 */
#include "Geodesy.h"

#include <cmath>

#include "Projections.h"
#include "RecordLayout.h"

namespace {

constexpr double kDegToRad = 0.017453292519943334;
constexpr double kRadToDeg = 57.295779513082195;

// The stored datum block, described once for reading and writing.
constexpr auto kDatumLayout = Vyk::Record::Layout<DatumSurface>(
    DatumSurface::kBlockSize, Vyk::Record::Field(&DatumSurface::semiMajorAxis, 0),
    Vyk::Record::Field(&DatumSurface::flattening, 8), Vyk::Record::Field(&DatumSurface::dX, 16),
    Vyk::Record::Field(&DatumSurface::dY, 24), Vyk::Record::Field(&DatumSurface::dZ, 32),
    Vyk::Record::Field(&DatumSurface::rX, 40), Vyk::Record::Field(&DatumSurface::rY, 48),
    Vyk::Record::Field(&DatumSurface::rZ, 56), Vyk::Record::Field(&DatumSurface::scale, 64),
    Vyk::Record::ArrayField(&DatumSurface::datumName, 72), Vyk::Record::ArrayField(&DatumSurface::spheroidName, 88));
static_assert(kDatumLayout.Covers());

// The stored projection block. Reading goes into a plain record whose values then pass
// through ProjectionX::Set.
constexpr auto kProjectionLayout = Vyk::Record::Layout<ProjectionX>(
    ProjectionX::kBlockSize, Vyk::Record::ArrayField(&ProjectionX::name, 0),
    Vyk::Record::Field(&ProjectionX::algorithm, 16), Vyk::Record::Field(&ProjectionX::presentation, 20),
    Vyk::Record::Field(&ProjectionX::scaleFactor, 24), Vyk::Record::Field(&ProjectionX::falseEasting, 32),
    Vyk::Record::Field(&ProjectionX::falseNorthing, 40), Vyk::Record::Field(&ProjectionX::Lab0, 48),
    Vyk::Record::Field(&ProjectionX::Phi0, 56), Vyk::Record::Field(&ProjectionX::Phi1, 64),
    Vyk::Record::Field(&ProjectionX::Phi2, 72), Vyk::Record::Field(&ProjectionX::Azimuth, 80),
    Vyk::Record::Field(&ProjectionX::Bearing, 88));
static_assert(kProjectionLayout.Covers());

}  // namespace

// ---- DatumSurface ----

void DatumSurface::StoreName(std::array<char, 16>& target, std::string_view name) {
  // Fifteen bytes leave room for the closing NUL. When a longer name would be cut inside a
  // character, the cut moves back to where that character starts: a two-byte character at bytes 14
  // and 15 is dropped whole, and 14 bytes are kept.
  std::size_t n = name.size() < 15 ? name.size() : 15;
  // Never end inside a UTF-8 sequence.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  target.fill('\0');
  for (std::size_t i = 0; i < n; ++i) target[i] = name[i];
}

std::size_t DatumSurface::NameLength(const std::array<char, 16>& name) {
  std::size_t n = 0;
  while (n < name.size() && name[n] != '\0') ++n;
  return n;
}

DatumSurface::DatumSurface(const uint8_t* block) { ReadBlock(block); }

DatumSurface::DatumSurface(double axis, double f, double dx, double dy, double dz, double rx, double ry, double rz,
                           double scalePpm, std::string_view datum, std::string_view spheroid)
    : semiMajorAxis(axis), flattening(f), dX(dx), dY(dy), dZ(dz), rX(rx), rY(ry), rZ(rz), scale(scalePpm) {
  SetDatumName(datum);
  SetSpheroidName(spheroid);
}

void DatumSurface::WriteBlock(uint8_t* block) const { kDatumLayout.Write(block, *this); }

void DatumSurface::ReadBlock(const uint8_t* block) {
  kDatumLayout.Read(block, *this);
  // A block's names may fill all sixteen bytes; the record's always end with a NUL.
  datumName[15] = '\0';
  spheroidName[15] = '\0';
}

// Compares the numbers exactly and leaves the names out, so two datums with different names can be
// equal. GeographicToGrid does the opposite and goes by name.
bool DatumSurface::operator==(const DatumSurface& o) const {
  return semiMajorAxis == o.semiMajorAxis && flattening == o.flattening && dX == o.dX && dY == o.dY &&
         dZ == o.dZ && rX == o.rX && rY == o.rY && rZ == o.rZ && scale == o.scale;
}

// ---- ProjectionX ----

ProjectionX::ProjectionX(const uint8_t* block) { ReadBlock(block); }

ProjectionX::ProjectionX(int alg, int pres, double k0, double fe, double fn, double lab0, double phi0, double phi1,
                         double phi2, double azimuth, double bearing, std::string_view n) {
  Set(alg, pres, k0, fe, fn, lab0, phi0, phi1, phi2, azimuth, bearing, n);
}

void ProjectionX::Set(int alg, int pres, double k0, double fe, double fn, double lab0, double phi0, double phi1,
                      double phi2, double azimuth, double bearing, std::string_view n) {
  // StoreName clears its target before copying, so n must not be a view of this record's own name.
  DatumSurface::StoreName(name, n);
  // Numbers outside 1 to 7 become 0, which Forward and Inverse treat as transverse Mercator.
  algorithm = (alg >= 1 && alg <= 7) ? alg : 0;
  presentation = pres;
  scaleFactor = k0;
  falseEasting = fe;
  falseNorthing = fn;
  Lab0 = lab0;
  Phi0 = phi0;
  Phi1 = phi1;
  Phi2 = phi2;
  Azimuth = azimuth;
  Bearing = bearing;
  // Parameters the algorithm has no use for are set to zero: 1 and 3 keep the two parallels, 4 and
  // 5 keep scale, azimuth and bearing, and the rest keep just the scale besides the origin and
  // offsets.
  switch (algorithm) {
    case 1:
    case 3:
      scaleFactor = Azimuth = Bearing = 0;
      break;
    case 4:
    case 5:
      Phi1 = Phi2 = 0;
      break;
    default:
      Phi1 = Phi2 = Azimuth = Bearing = 0;
      break;
  }
}

void ProjectionX::WriteBlock(uint8_t* block) const { kProjectionLayout.Write(block, *this); }

void ProjectionX::ReadBlock(const uint8_t* block) {
  // Read into a separate record because Set needs the name from outside its own target, and
  // because the raw algorithm number must be checked before it is kept.
  ProjectionX stored;
  kProjectionLayout.Read(block, stored);
  stored.name[15] = '\0';
  Set(stored.algorithm, stored.presentation, stored.scaleFactor, stored.falseEasting, stored.falseNorthing,
      stored.Lab0, stored.Phi0, stored.Phi1, stored.Phi2, stored.Azimuth, stored.Bearing, stored.Name());
}

// Only the parameters that the algorithm uses are compared, so a leftover value in an unused field
// makes no difference. The name is not compared either.
bool ProjectionX::operator!=(const ProjectionX& o) const {
  const bool originDiffers = falseEasting != o.falseEasting || falseNorthing != o.falseNorthing ||
                             Lab0 != o.Lab0 || Phi0 != o.Phi0;
  bool differs = false;
  switch (algorithm) {
    case 1:
    case 3:
      differs = originDiffers || Phi1 != o.Phi1 || Phi2 != o.Phi2;
      break;
    case 4:
    case 5:
      differs = originDiffers || scaleFactor != o.scaleFactor || Azimuth != o.Azimuth || Bearing != o.Bearing;
      break;
    case 2:
    case 6:
    case 7:
      differs = originDiffers || scaleFactor != o.scaleFactor;
      break;
    default:
      differs = o.algorithm != 0 || originDiffers || scaleFactor != o.scaleFactor;
      break;
  }
  return differs || algorithm != o.algorithm || presentation != o.presentation;
}

// ---- Datum change ----

bool ChangeDatum(Geogpt& point, const DatumSurface& from, const DatumSurface& to) {
  // Geographic to geocentric on the source ellipsoid.
  const double phi = point.lat * kDegToRad, lam = point.lon * kDegToRad;
  double e2 = from.flattening * (2 - from.flattening);
  const double sinPhi = std::sin(phi);
  const double N = from.semiMajorAxis / std::sqrt(1 - e2 * sinPhi * sinPhi);
  double X = (N + point.h) * std::cos(phi) * std::cos(lam);
  double Y = (N + point.h) * std::cos(phi) * std::sin(lam);
  double Z = ((1 - e2) * N + point.h) * sinPhi;

  // The source's shift towards WGS84.
  const double s = 1 + from.scale * 1e-6;
  // Seven-parameter shift with small-angle rotations in radians and the scale in parts per
  // million: a scale of 4.0775 gives s = 1.0000040775.
  const double X1 = s * (X - from.rZ * Y + from.rY * Z) + from.dX;
  const double Y1 = s * (Y + from.rZ * X - from.rX * Z) + from.dY;
  const double Z1 = s * (Z + from.rX * Y - from.rY * X) + from.dZ;

  // The target's shift, inverted.
  const double k = 1 / (1 + to.scale * 1e-6);
  // Undoes the steps above in reverse order: translation off first, then the rotations with
  // opposite signs, then the scale. Swapping the signs inverts the rotation to first order, which
  // suits angles of a few millionths of a radian.
  const double x = X1 - to.dX, y = Y1 - to.dY, z = Z1 - to.dZ;
  X = k * (x + to.rZ * y - to.rY * z);
  Y = k * (y - to.rZ * x + to.rX * z);
  Z = k * (z - to.rX * y + to.rY * x);

  // Geocentric to geographic on the target ellipsoid: one Bowring step.
  const double a = to.semiMajorAxis, f = to.flattening;
  const double b = (1 - f) * a;
  const double p = std::sqrt(X * X + Y * Y);
  // Bowring's method starts from this auxiliary angle and gets the latitude from a closed formula,
  // so there is no loop and no convergence test.
  const double theta = std::atan2(a * Z, b * p);
  e2 = f * (2 - f);
  const double ep2 = e2 / (1 - e2);
  const double st = std::sin(theta), ct = std::cos(theta);
  const double lat = std::atan2(Z + ep2 * b * st * st * st, p - e2 * a * ct * ct * ct);
  const double lon = std::atan2(Y, X);
  const double sl = std::sin(lat);
  // The height is the distance along the normal from the axis to the point, less the part that
  // lies within the ellipsoid.
  point.h = p / std::cos(lat) - a / std::sqrt(1 - e2 * sl * sl);
  point.lat = lat * kRadToDeg;
  point.lon = lon * kRadToDeg;
  return true;
}

// The leading :: is needed: without it the lookup would stop at this member and not reach the free
// function.
bool Geogpt::ChangeDatum(const DatumSurface& from, const DatumSurface& to) { return ::ChangeDatum(*this, from, to); }

// ---- Built-in records of code 6 ----

const DatumSurface& BuiltInBesselDatum() {
  // The rotations are written in arc seconds and multiplied into radians, the unit ChangeDatum
  // expects: -1.3044 becomes about -0.00000632. The record is built on the first call and shared
  // by later ones.
  static const DatumSurface datum(6377397.155, 0.0033427731799399794, 577.57, 14.45, 458.65,
                                  -1.3044 * 4.84813681109537e-6, -0.1033 * 4.84813681109537e-6,
                                  -1.1445 * 4.84813681109537e-6, 4.0775, "BESSEL", "");
  return datum;
}

const ProjectionX& BuiltInStereographicProjection() {
  // Carries algorithm 7, not 6, so that using this record leads to the ordinary stereographic
  // branch and does not enter the special case for 6 again.
  static const ProjectionX projection(7, 1, 0.9999079, 155000, 463000, 5.3876388888889, 52.156160555556, 0, 0, 0, 0,
                                      "");
  return projection;
}

// ---- Projection dispatch ----

namespace {

// Gives coordinates relative to the projection's origin; the caller adds the false easting and
// northing. Inverse likewise expects them already taken off.
void Forward(const Geogpt& pt, const DatumSurface& d, const ProjectionX& p, double& e, double& n) {
  const double a = d.semiMajorAxis, f = d.flattening;
  switch (p.algorithm) {
    case 1:
    case 3: Geodesy::LambertConic2Forward(pt.lat, pt.lon, a, f, p, e, n); break;
    case 2: Geodesy::LambertConic1Forward(pt.lat, pt.lon, a, f, p, e, n); break;
    case 4:
    case 5: Geodesy::HotineForward(pt.lat, pt.lon, a, f, p, e, n); break;
    case 6:
    case 7: Geodesy::StereographicForward(pt.lat, pt.lon, a, f, p, e, n); break;
    default: Geodesy::TransverseMercatorForward(pt.lat, pt.lon, a, f, p, e, n); break;
  }
}

bool Inverse(double e, double n, const DatumSurface& d, const ProjectionX& p, double& lat, double& lon) {
  const double a = d.semiMajorAxis, f = d.flattening;
  switch (p.algorithm) {
    case 1:
    case 3: return Geodesy::LambertConic2Inverse(e, n, a, f, p, lat, lon);
    case 2: return Geodesy::LambertConic1Inverse(e, n, a, f, p, lat, lon);
    case 4:
    case 5: return Geodesy::HotineInverse(e, n, a, f, p, lat, lon);
    case 6:
    case 7: return Geodesy::StereographicInverse(e, n, a, f, p, lat, lon);
    default: return Geodesy::TransverseMercatorInverse(e, n, a, f, p, lat, lon);
  }
}

}  // namespace

void Gridpt::FromGeographic(const Geogpt& point, const DatumSurface& datum, const ProjectionX& projection) {
  double e = 0, n = 0;
  // Here the datum argument says where the point comes from, and the shift to Bessel is done
  // inside. For the other algorithms the point must already be on the given datum.
  if (projection.algorithm == 6) {
    const DatumSurface& bessel = BuiltInBesselDatum();
    const ProjectionX& stereo = BuiltInStereographicProjection();
    Geogpt moved(point);
    moved.ChangeDatum(datum, bessel);
    Forward(moved, bessel, stereo, e, n);
    x = e + stereo.falseEasting;
    y = n + stereo.falseNorthing;
    // The height is the one on the Bessel ellipsoid, since the shift changes it along with
    // latitude and longitude.
    z = moved.h;
    return;
  }
  Forward(point, datum, projection, e, n);
  x = e + projection.falseEasting;
  y = n + projection.falseNorthing;
  z = point.h;
}

bool Geogpt::FromGrid(double e, double n, const DatumSurface& datum, const ProjectionX& projection, double height) {
  // Set before anything else because ChangeDatum below reads h as part of the point's position.
  h = height;
  if (projection.algorithm == 6) {
    const DatumSurface& bessel = BuiltInBesselDatum();
    const ProjectionX& stereo = BuiltInStereographicProjection();
    // Leaves latitude and longitude on the Bessel datum; the next call moves them to the caller's.
    // The result returned is that of Inverse, as ChangeDatum has no failing path.
    const bool ok = Inverse(e - stereo.falseEasting, n - stereo.falseNorthing, bessel, stereo, lat, lon);
    ChangeDatum(bessel, datum);
    return ok;
  }
  return Inverse(e - projection.falseEasting, n - projection.falseNorthing, datum, projection, lat, lon);
}

bool Geogpt::FromGrid(const Gridpt& point, const DatumSurface& datum, const ProjectionX& projection) {
  return FromGrid(point.x, point.y, datum, projection, point.z);
}

// Apart from algorithm 6, which works on a copy, the caller's point itself is moved to the grid
// datum when the datum names differ, so it may hold new values afterwards.
void GeographicToGrid(const DatumSurface& pointDatum, const DatumSurface& gridDatum, const ProjectionX& projection,
                      Geogpt& point, Gridpt& result) {
  if (projection.algorithm == 6) {
    Geogpt moved(point);
    moved.ChangeDatum(pointDatum, BuiltInBesselDatum());
    // The point is already on Bessel and the projection passed has algorithm 7, so FromGeographic
    // projects it without shifting it a second time.
    result.FromGeographic(moved, BuiltInBesselDatum(), BuiltInStereographicProjection());
    return;
  }
  // Equal names count as the same datum, whatever the numbers say, and the shift is then skipped.
  if (pointDatum.DatumName() != gridDatum.DatumName()) point.ChangeDatum(pointDatum, gridDatum);
  result.FromGeographic(point, gridDatum, projection);
}

void RegisterGeodesyClasses(Vyk::Mfc::CClassRegistry& registry) { RegisterPointClasses(registry); }
