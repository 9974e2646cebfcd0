/*
 * Carries the conversions between geographic, cartesian and grid positions and the parts of a
 * projection that do not depend on the method. A grid conversion runs from Assign to the
 * projection's Forward or Inverse, which calls the concrete Project or Unproject and writes the
 * output position only after success. Convergence and scale are found numerically by projecting
 * neighbouring points, so one implementation serves every method that supplies Project. Two
 * process-wide pointers give default-constructed positions their ellipsoid and projection.
 */
#include "Projection.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "LatitudeFunctions.h"
#include "ProjectionFactory.h"

using namespace Vyk::Geodesy;

namespace {

const sEllipsoid* g_currentEllipsoid = nullptr;
CProjection* g_currentProjection = nullptr;

bool AllFinite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

}  // namespace

// A pointer already in place is never replaced, not even by itself: a second call returns false
// until ClearCurrentEllipsoid has run.
bool SetCurrentEllipsoid(const sEllipsoid* ellipsoid) {
  if (g_currentEllipsoid || !ellipsoid) return false;
  g_currentEllipsoid = ellipsoid;
  return true;
}
// Positions copy the pointer when constructed, so clearing affects only those made later; existing
// ones still refer to the old ellipsoid, which has to outlive them.
void ClearCurrentEllipsoid() { g_currentEllipsoid = nullptr; }
const sEllipsoid* GetCurrentEllipsoid() { return g_currentEllipsoid; }
bool SetCurrentProjection(CProjection* projection) {
  if (g_currentProjection || !projection) return false;
  g_currentProjection = projection;
  return true;
}
void ClearCurrentProjection() { g_currentProjection = nullptr; }
CProjection* GetCurrentProjection() { return g_currentProjection; }

// --- positions --------------------------------------------------------------------------------

CGeographicPosition::CGeographicPosition() : m_ellipsoid(g_currentEllipsoid) {}
CGeographicPosition::CGeographicPosition(const sEllipsoid* ellipsoid) : m_ellipsoid(ellipsoid) {}
CGeographicPosition::CGeographicPosition(double latitude, double longitude, double height, const sEllipsoid* ellipsoid)
    : m_latitude(latitude), m_longitude(NormalizeLongitude(longitude)), m_height(height), m_ellipsoid(ellipsoid) {}

void CGeographicPosition::SetLongitude(double longitude) { m_longitude = NormalizeLongitude(longitude); }

void CGeographicPosition::Set(double latitude, double longitude, double height) {
  m_latitude = latitude;
  m_longitude = NormalizeLongitude(longitude);
  m_height = height;
}

// The ellipsoid used is this position's own, not the cartesian one's, so X, Y, Z are taken as they
// stand and no datum shift happens between the two.
bool CGeographicPosition::Assign(const CCartesianPosition& cartesian) {
  if (!m_ellipsoid) return false;
  double phi = 0.0, lambda = 0.0, h = 0.0;
  m_ellipsoid->GeocentricToGeodetic(cartesian.X(), cartesian.Y(), cartesian.Z(), phi, lambda, h);
  if (!AllFinite(phi, lambda, h)) return false;
  Set(phi, lambda, h);
  return true;
}

// Inverse works with the projection's ellipsoid; the one held by this position is neither
// consulted nor changed here.
bool CGeographicPosition::Assign(const CGridPosition& grid) {
  const CProjection* projection = grid.Projection();
  return projection && projection->Inverse(grid, *this);
}

CCartesianPosition::CCartesianPosition() : m_ellipsoid(g_currentEllipsoid) {}
CCartesianPosition::CCartesianPosition(const sEllipsoid* ellipsoid) : m_ellipsoid(ellipsoid) {}
CCartesianPosition::CCartesianPosition(double x, double y, double z, const sEllipsoid* ellipsoid)
    : m_x(x), m_y(y), m_z(z), m_ellipsoid(ellipsoid) {}

bool CCartesianPosition::Assign(const CGeographicPosition& geographic) {
  if (!m_ellipsoid) return false;
  double x = 0.0, y = 0.0, z = 0.0;
  m_ellipsoid->GeodeticToGeocentric(geographic.Latitude(), geographic.Longitude(), geographic.Height(), x, y, z);
  if (!AllFinite(x, y, z)) return false;
  Set(x, y, z);
  return true;
}

// Takes the two defaults independently, whereas the constructors below derive the ellipsoid from
// the projection they are given.
CGridPosition::CGridPosition() : m_projection(g_currentProjection), m_ellipsoid(g_currentEllipsoid) {}
CGridPosition::CGridPosition(const CProjection* projection)
    : m_projection(projection), m_ellipsoid(projection ? projection->Ellipsoid() : nullptr) {}
CGridPosition::CGridPosition(double northing, double easting, double height, const CProjection* projection)
    : m_northing(northing),
      m_easting(easting),
      m_height(height),
      m_projection(projection),
      m_ellipsoid(projection ? projection->Ellipsoid() : nullptr) {}

bool CGridPosition::Assign(const CGeographicPosition& geographic) {
  return m_projection && m_projection->Forward(geographic, *this);
}

// --- the projection ---------------------------------------------------------------------------

CProjection::~CProjection() = default;

std::string CProjection::GetMethodName() const { return ProjectionKindName(m_kind); }

// The result goes through locals and a finite check before grid is touched, so a failed Project
// cannot leave half a position behind. The height passes through unchanged; a method that alters
// heights has to override this, as well as Inverse.
bool CProjection::Forward(const CGeographicPosition& geographic, CGridPosition& grid) const {
  double northing = 0.0, easting = 0.0;
  if (!Project(geographic.Latitude(), geographic.Longitude(), northing, easting)) return false;
  if (!std::isfinite(northing) || !std::isfinite(easting)) return false;
  grid.Set(northing, easting, geographic.Height());
  return true;
}

bool CProjection::Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const {
  double phi = 0.0, lambda = 0.0;
  if (!Unproject(grid.Northing(), grid.Easting(), phi, lambda)) return false;
  if (!std::isfinite(phi) || !std::isfinite(lambda)) return false;
  geographic.Set(phi, lambda, grid.Height());
  return true;
}

// Written as !(a > 0) so that a NaN axis is refused along with zero and negative ones. The
// constants are copies: later changes to the ellipsoid have no effect until this runs again.
bool CProjection::LoadEllipsoid() {
  if (!m_ellipsoid || !(m_ellipsoid->a > 0.0)) return false;
  m_a = m_ellipsoid->a;
  m_f = m_ellipsoid->flattening;
  m_es = m_ellipsoid->e_sq;
  m_e = std::sqrt(m_es);
  m_eps = m_ellipsoid->e2nd_sq;
  return true;
}

// Keeps points across the 180° meridian close together: with the origin at 179° and a point at
// -179°, the raw difference of -358° becomes 2°.
double CProjection::DeltaLambda(double lambda) const { return NormalizeLongitude(lambda - m_lonOrigin); }

bool CProjection::LocalDerivatives(double phi, double lambda, double& convergence, double& scale) const {
  // Central differences over about 10 m on the ground: small against the curvature of every
  // method, large against the rounding of the grid coordinates.
  const double step = 1e-6;
  double nN = 0, eN = 0, nS = 0, eS = 0, nE = 0, eE = 0, nW = 0, eW = 0;
  // The scale below divides by cos(lat), which vanishes at the pole, so latitudes beyond
  // ±kNearPole are evaluated at that limit.
  const double lat = std::fmax(-kNearPole, std::fmin(kNearPole, phi));
  if (!Project(lat + step, lambda, nN, eN) || !Project(lat - step, lambda, nS, eS) ||
      !Project(lat, lambda + step, nE, eE) || !Project(lat, lambda - step, nW, eW))
    return false;
  // This is the grid direction of the meridian, clockwise from grid north, and has the opposite
  // sign to the convergence reported outside; callers negate it. If the meridian runs 10 north and
  // 1 west, the value is about -0.1 rad and GetConvergence returns +0.1.
  convergence = std::atan2(eN - eS, nN - nS);
  const double s = std::sin(lat);
  const double nu = m_a / std::sqrt(1.0 - m_es * s * s);
  // Length on the ellipsoid of the parallel's arc between the west and east samples, nu·cos(lat)
  // being the parallel's radius. On the equator with a = 6378137 it is about 12.76.
  const double ground = nu * std::cos(lat) * 2.0 * step;
  scale = std::hypot(nE - nW, eE - eW) / ground;
  return std::isfinite(convergence) && std::isfinite(scale);
}

// Returns 0 on failure too, which a caller cannot tell from a true zero on the central meridian.
double CProjection::GetConvergence(const CGeographicPosition& geographic) const {
  double convergence = 0.0, scale = 0.0;
  // The meridian runs to true north; its grid direction is grid north turned by the convergence.
  return LocalDerivatives(geographic.Latitude(), geographic.Longitude(), convergence, scale) ? -convergence : 0.0;
}

// Here 0 can serve as the failure mark, since a usable scale is positive.
double CProjection::GetPointScaleFactor(const CGeographicPosition& geographic) const {
  double convergence = 0.0, scale = 0.0;
  return LocalDerivatives(geographic.Latitude(), geographic.Longitude(), convergence, scale) ? scale : 0.0;
}

// Samples the scale at both ends and at the midpoint of the straight grid line, each point being
// unprojected first. result is written only once all three have succeeded, so a failure leaves it
// as it was.
bool CProjection::ComputeLineScale(int /*flags*/, const CGridPosition& a, const CGridPosition& b,
                                   sLineScale& result) const {
  const CGridPosition middle((a.Northing() + b.Northing()) / 2.0, (a.Easting() + b.Easting()) / 2.0, 0.0, this);
  const CGridPosition* ends[3] = {&a, &middle, &b};
  double scale[3] = {}, convergence[3] = {};
  for (int i = 0; i < 3; ++i) {
    double phi = 0.0, lambda = 0.0;
    if (!Unproject(ends[i]->Northing(), ends[i]->Easting(), phi, lambda)) return false;
    if (!LocalDerivatives(phi, lambda, convergence[i], scale[i])) return false;
  }
  result.gridDistance = std::hypot(b.Northing() - a.Northing(), b.Easting() - a.Easting());
  // Simpson's rule: scales of 0.9996, 0.9997 and 1.0000 give (0.9996 + 3.9988 + 1.0000) / 6 =
  // 0.99973.
  result.lineScaleFactor = (scale[0] + 4.0 * scale[1] + scale[2]) / 6.0;
  result.ellipsoidDistance = result.lineScaleFactor > 0.0 ? result.gridDistance / result.lineScaleFactor : 0.0;
  // With east as the first argument, atan2 counts clockwise from grid north but gives -π..π; a
  // line due west comes out as -90° and is turned to 270°. Coincident points give bearing 0.
  double bearing = std::atan2(b.Easting() - a.Easting(), b.Northing() - a.Northing());
  if (bearing < 0.0) bearing += kTwoPi;
  result.gridBearing = bearing;
  // Negated so that both ends carry the same sign as GetConvergence.
  result.convergenceA = -convergence[0];
  result.convergenceB = -convergence[2];
  return true;
}

double CProjection::GetLineScaleFactor(const CGridPosition& a, const CGridPosition& b) const {
  sLineScale result;
  return ComputeLineScale(0, a, b, result) ? result.lineScaleFactor : 0.0;
}

// The text is built in a separate stream with the classic locale, so the decimal separator stays a
// point whatever locale out has, and out's own precision and locale are left alone.
void CProjection::Report(std::ostream& out) const {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(12);
  const double degrees = 180.0 / kPi;
  text << GetMethodName() << '\n'
       << "Latitude of origin: " << m_latOrigin * degrees << '\n'
       << "Longitude of origin: " << m_lonOrigin * degrees << '\n'
       << "False easting: " << m_falseEasting << '\n'
       << "False northing: " << m_falseNorthing << '\n'
       << "Scale factor: " << m_scale << '\n';
  if (m_ellipsoid) text << "Ellipsoid: " << m_ellipsoid->name << " a=" << m_ellipsoid->a << '\n';
  out << text.str();
}
