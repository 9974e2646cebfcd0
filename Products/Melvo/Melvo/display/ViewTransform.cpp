/*
 * Converts between longitude and latitude in degrees and device pixels, for a view with a centre,
 * range and rotation. Update turns the viewport state into an affine matrix and its inverse, and
 * the point conversions only apply these, so it must run again whenever the state changes. Device
 * results are rounded to whole pixels, so a round trip may not return the exact starting point.
 */
#include "ViewTransform.h"

#include <cmath>
#include <limits>

#include "PlaneGeometry.h"

namespace Vyk::DisplayManagers {

namespace {
constexpr double kPi = 3.1415926536;  // the view geometry's own value of pi
}

// Saturates because casting an out-of-range double to an integer is undefined: 3e9 gives
// 2147483647. Halves round away from zero, so -2.5 gives -3, and NaN gives 0.
int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// --- projection ------------------------------------------------------------------------------------

point& CDefaultProjection::Forward(point& out, const point& in) const {
  // Longitude is shrunk by the cosine: with m_cos 0.5 and m_k 111120, a degree of longitude gives
  // 55560 and one of latitude 111120.
  out = {m_cos * in.x * m_k, in.y * m_k};
  return out;
}

point& CDefaultProjection::Inverse(point& out, const point& in) const {
  // Both factors must be non-zero here.
  out = {in.x / m_cos / m_k, in.y / m_k};
  return out;
}

// --- ITransform ------------------------------------------------------------------------------------

POINT& ITransform::LatLonToDevice(POINT& out, const double& lat, const double& lon) const {
  return WorldToDevice(out, point{lon, lat});
}

POINT& ITransform::XYToDevice(POINT& out, const double& x, const double& y) const {
  return WorldToDevice(out, point{x, y});
}

point& ITransform::DeviceToWorld(point& out, const int& x, const int& y) const {
  return DeviceToWorld(out, POINT{x, y});
}

void ITransform::Update(const sViewportState& state) {
  const point centre{state.centreLon, state.centreLat};
  if (const IProjection* projection = GetProjection())
    projection->Forward(m_centre, centre);
  else
    m_centre = centre;
  m_scale = state.scale;
  m_rotation = state.rotation / 57.29577951308232;
  // Pixels over pixels per millimetre give millimetres; 2000 halves them and converts to metres.
  // 800 pixels at 4 per millimetre are 200 mm, so the half width is 0.1.
  m_halfWidth = static_cast<double>(state.WidthPixels()) / state.pixelsPerMmX / 2000.0;
  m_halfHeight = static_cast<double>(state.HeightPixels()) / state.pixelsPerMmY / 2000.0;
}

// --- CDefaultTransform -----------------------------------------------------------------------------

void CDefaultTransform::Update(const sViewportState& state) {
  const double range = state.Range();
  const int64_t height = state.HeightPixels();
  // Keeps the previous transform when the range or height would make the scale below meaningless.
  if (range == 0.0 || height == 0 || !std::isfinite(range)) return;
  const double phi = state.centreLat / 180.0 * kPi;
  // Pixels per degree of latitude. Height 600 and range 30 give 600, so the 300 pixels from centre
  // to edge span half a degree, or 30 minutes: the range itself.
  const double k = static_cast<double>(height) * 30.0 / range;
  // Replaced before the base update, which projects the centre through GetProjection.
  m_projection = CDefaultProjection(std::cos(phi), 111120.0);
  ITransform::Update(state);

  m_wrap = state.IsLongitudeWrapped();
  // Centre and points must use the same longitude form: with the centre at 179, a point at -179 is
  // taken as 181 and lands 2 degrees to the right, not 358 to the left.
  const double lambda0 = m_wrap ? Vyk::NormalizeAngle360(state.centreLon) : state.centreLon;
  const double theta = state.rotation / -180.0 * kPi;
  // The vertical scale is negative because device y grows downwards while latitude grows upwards.
  const double sx = std::cos(phi) * k, sy = -k;
  const double c = std::cos(theta), s = std::sin(theta);
  // translate(-lambda0, -lat), scale(sx, sy), rotate [c s; -s c], translate(w / 2, h / 2).
  sAffine m;
  m.m11 = sx * c;
  m.m12 = sx * s;
  m.m21 = -sy * s;
  m.m22 = sy * c;
  const double tx = -lambda0, ty = -state.centreLat;
  m.dx = tx * m.m11 + ty * m.m21 + static_cast<double>(state.WidthPixels() / 2);
  // Integer halving puts the view centre on a whole pixel: height 601 gives 300.
  m.dy = tx * m.m12 + ty * m.m22 + static_cast<double>(height / 2);
  const double det = m.m11 * m.m22 - m.m12 * m.m21;
  // Both matrices are stored only at the end, so leaving here keeps the earlier pair, still
  // inverse to each other.
  if (det == 0.0 || !std::isfinite(det)) return;
  sAffine inv;
  inv.m11 = m.m22 / det;
  inv.m12 = -m.m12 / det;
  inv.m21 = -m.m21 / det;
  inv.m22 = m.m11 / det;
  // The inverse offset is the forward offset passed through the inverted linear part and negated.
  inv.dx = -(m.dx * inv.m11 + m.dy * inv.m21);
  inv.dy = -(m.dx * inv.m12 + m.dy * inv.m22);
  m_toDevice = m;
  m_toWorld = inv;
}

point CDefaultTransform::WorldToDevicePoint(const point& world) const {
  point p = world;
  if (m_wrap) p.x = Vyk::NormalizeAngle360(p.x);
  return m_toDevice.Apply(p);
}

POINT& CDefaultTransform::WorldToDevice(POINT& out, const point& world) const {
  const point d = WorldToDevicePoint(world);
  out = {RoundToInt32(d.x), RoundToInt32(d.y)};
  return out;
}

point& CDefaultTransform::DeviceToWorld(point& out, const POINT& device) const {
  out = m_toWorld.Apply(point{static_cast<double>(device.x), static_cast<double>(device.y)});
  // Undoes the 0 to 360 form used inside, so callers get signed longitudes.
  if (m_wrap) out.x = Vyk::NormalizeAngle180(out.x);
  return out;
}

// --- CGeoTransform ---------------------------------------------------------------------------------

Vyk::CVertex3D CGeoTransform::operator()(const Vyk::CVertex3D& vertex) const {
  if (!m_transform) return vertex;
  if (!m_inverse) {
    // The result is whole pixels although held in doubles; z passes through unchanged in both
    // directions.
    POINT pixel;
    m_transform->LatLonToDevice(pixel, vertex.y, vertex.x);
    return {static_cast<double>(pixel.x), static_cast<double>(pixel.y), vertex.z};
  }
  point world;
  m_transform->DeviceToWorld(world, RoundToInt32(vertex.x), RoundToInt32(vertex.y));
  return {world.x, world.y, vertex.z};
}

}  // namespace Vyk::DisplayManagers
