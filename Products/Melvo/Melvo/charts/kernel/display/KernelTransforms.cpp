/*
 * Maps chart positions to device pixels and back through one affine matrix. C2DTransform derives
 * that matrix from its parameters, and each setter recomputes it. CTabrinTransform holds a copy
 * and keeps an inverse matrix and a projection beside it, both refreshed by Rebuild after a matrix
 * change, so that pixels can be turned back into longitude and latitude. CViewport2DTransform
 * offers the same interface but sends points through a viewport's own transform instead of the
 * matrix.
 */
#include "KernelTransforms.h"

#include <cmath>
#include <stdexcept>

#include "Viewport.h"

namespace Vyk {

Cad::Point C2DTransform::Apply(const Cad::Point& p) const {
  return {m_a * p.x + m_c * p.y + m_e, m_b * p.x + m_d * p.y + m_f};
}

std::unique_ptr<C2DTransform> C2DTransform::Inverse() const {
  const double det = m_a * m_d - m_b * m_c;
  if (det == 0.0 || !std::isfinite(det)) throw std::runtime_error("C2DTransform: the matrix has no inverse");
  // The copy keeps the forward parameters and only its matrix is inverted, so calling a setter on
  // the result recomputes a forward matrix.
  auto inverse = std::make_unique<C2DTransform>(*this);
  inverse->m_a = m_d / det;
  inverse->m_b = -m_b / det;
  inverse->m_c = -m_c / det;
  inverse->m_d = m_a / det;
  // The offset is the inverted 2x2 part applied to (-e, -f). With a = d = 2, b = c = 0 and e = 10,
  // det is 4 and the new e is -20 / 4 = -5, so device 20 returns to 20 * 0.5 - 5 = 5.
  inverse->m_e = (m_c * m_f - m_e * m_d) / det;
  inverse->m_f = (m_b * m_e - m_a * m_f) / det;
  return inverse;
}

void C2DTransform::UpdateMatrix() {
  const double sx = m_scaleX * std::cos(m_referenceLatitude);
  const double sy = m_scaleY;
  const double cr = std::cos(m_rotation), sr = std::sin(m_rotation);
  m_a = sx * cr;
  m_b = sx * sr;
  m_c = -sy * sr;
  m_d = sy * cr;
  // Needs the new a to d, and makes the world origin land exactly on the device origin.
  m_e = m_deviceX - m_a * m_worldX - m_c * m_worldY;
  m_f = m_deviceY - m_b * m_worldX - m_d * m_worldY;
}

void C2DTransform::SetScale(double sx, double sy) {
  m_scaleX = sx;
  m_scaleY = sy;
  UpdateMatrix();
}

void C2DTransform::SetRotation(double radians) {
  m_rotation = radians;
  UpdateMatrix();
}

void C2DTransform::SetWorldOrigin(double x, double y) {
  m_worldX = x;
  m_worldY = y;
  UpdateMatrix();
}

void C2DTransform::SetDeviceOrigin(double x, double y) {
  m_deviceX = x;
  m_deviceY = y;
  UpdateMatrix();
}

void C2DTransform::SetReferenceLatitude(double radians) {
  m_referenceLatitude = radians;
  UpdateMatrix();
}

Cad::Point ScaleVertex(const Cad::Point& v, int n) { return {n * v.x, n * v.y}; }

DevicePoint PointDifference(const DevicePoint& p, const DevicePoint& q) {
  // Subtracting as doubles keeps the difference of two far-apart coordinates from overflowing an
  // integer.
  return {ToDevice(static_cast<double>(p.x) - q.x), ToDevice(static_cast<double>(p.y) - q.y)};
}

Cad::Point RotateBySinCos(const Cad::Point& v, double s, double c) { return {v.x * c - v.y * s, v.y * c + v.x * s}; }

float RoundToMultiple(float v, double step) {
  if (step == 0.0) return v;
  const double q = static_cast<double>(v) / step;
  // trunc cuts toward zero, so the half takes the sign of q. For 8 by 5, q = 1.6 becomes 2.1, then
  // 2, giving 10.
  return static_cast<float>(q > 0 ? step * std::trunc(q + 0.5) : step * std::trunc(q - 0.5));
}

double NormalizeLongitude(double longitude) {
  if (!std::isfinite(longitude)) return longitude;
  // fmod keeps the sign and leaves a value between -360 and 360, so one turn either way is enough:
  // 190 gives -170, and -180 gives 180.
  double x = std::fmod(longitude, 360.0);
  if (x > 180.0) x -= 360.0;
  if (x <= -180.0) x += 360.0;
  return x;
}

}  // namespace Vyk

namespace Vyk::DisplayManagers {

namespace {

// floor rounds down for negatives too, so -170 becomes -170 + 360 = 190.
double WrapInto360(double x) { return x - 360.0 * std::floor(x / 360.0); }

}  // namespace

CTabrinProjection::CTabrinProjection(double referenceLatitudeRadians) : m_k(std::cos(referenceLatitudeRadians)) {}

CTabrinTransform::CTabrinTransform() {
  // Scales 1, everything else 0, no projection.
  m_invertible = true;
  m_inv[0] = 1.0;
  m_inv[3] = 1.0;
}

CTabrinTransform::CTabrinTransform(const C2DTransform& transform) { UpdateFrom(transform); }

CTabrinTransform::CTabrinTransform(const CTabrinTransform& other)
    : ITransform(other), m_transform(other.m_transform), m_wrap(other.m_wrap) {
  // The projection is uniquely owned and cannot be shared, so Rebuild makes a new one. It is
  // dropped again if the source had none.
  Rebuild();
  if (!other.m_projection) m_projection.reset();
}

CTabrinTransform& CTabrinTransform::operator=(const CTabrinTransform& other) {
  if (this == &other) return *this;
  ITransform::operator=(other);
  m_transform = other.m_transform;
  m_wrap = other.m_wrap;
  Rebuild();
  if (!other.m_projection) m_projection.reset();
  return *this;
}

CTabrinTransform::~CTabrinTransform() = default;

void CTabrinTransform::UpdateFrom(const C2DTransform& transform) {
  m_transform = transform;
  Rebuild();
}

void CTabrinTransform::Rebuild() {
  // Replaces the projection object, so a pointer obtained earlier from GetProjection is no longer
  // valid.
  m_projection = std::make_unique<CTabrinProjection>(m_transform.ReferenceLatitude());
  const double a = m_transform.A(), b = m_transform.B(), c = m_transform.C(), d = m_transform.D();
  const double e = m_transform.E(), f = m_transform.F();
  const double det = a * d - b * c;
  // Without an inverse, m_inv keeps its former values, so this flag must be checked before reading
  // them.
  m_invertible = det != 0.0 && std::isfinite(det);
  if (m_invertible) {
    m_inv[0] = d / det;
    m_inv[1] = -b / det;
    m_inv[2] = -c / det;
    m_inv[3] = a / det;
    m_inv[4] = (c * f - e * d) / det;
    m_inv[5] = (b * e - a * f) / det;
  }
}

POINT& CTabrinTransform::WorldToDevice(POINT& out, const point& world) const {
  // In a view centred on 190, longitude -170 must count as 190 to fall at the centre rather than a
  // full turn away.
  const double x = m_wrap ? WrapInto360(world.x) : world.x;
  const Cad::Point device = m_transform.Apply({x, world.y});
  out.x = ToDevice(device.x);
  out.y = ToDevice(device.y);
  return out;
}

point& CTabrinTransform::DeviceToWorld(point& out, const POINT& device) const {
  if (!m_invertible) {
    // A degenerate view (zero scale) has no world position for any pixel: its origin stands in.
    out = {m_transform.WorldOriginX(), m_transform.WorldOriginY()};
  } else {
    const double x = device.x, y = device.y;
    out = {m_inv[0] * x + m_inv[2] * y + m_inv[4], m_inv[1] * x + m_inv[3] * y + m_inv[5]};
  }
  if (m_wrap) out.x = NormalizeLongitude(out.x);
  return out;
}

void CTabrinTransform::Update(const sViewportState& state) {
  ITransform::Update(state);
  // Only the flag changes here; the matrix comes from UpdateFrom and the setters.
  m_wrap = state.IsLongitudeWrapped();
}

void CTabrinTransform::GetReferenceLatitude(double& out) const {
  out = m_transform.ReferenceLatitude() * 180.0 / 3.14159265358979323846;
}

void CTabrinTransform::SetReferenceLatitude(double degrees) {
  m_transform.SetReferenceLatitude(degrees / 180.0 * 3.14159265358979323846);
  // The latitude's cosine enters the matrix, the inverse and the projection, so all three must
  // follow.
  Rebuild();
}

void CTabrinTransform::SetRotation(double radians) {
  m_transform.SetRotation(radians);
  Rebuild();
}

namespace Impl {

CViewport2DTransform::CViewport2DTransform(CViewport& viewport)
    : m_viewTransform(viewport.GetTransform()), m_viewport(&viewport) {
  const sViewportState& state = viewport.GetState();
  m_scaleX = 1.0;
  m_scaleY = 1.0;
  UpdateMatrix();
  SetWorldOrigin(state.centreLon, state.centreLat);
  SetRotation(-static_cast<float>(state.rotation));
  SetDeviceOrigin(static_cast<double>(state.WidthPixels() / 2), static_cast<double>(state.HeightPixels() / 2));
}

Cad::Point CViewport2DTransform::Apply(const Cad::Point& p) const {
  if (!m_viewTransform) return p;
  if (!m_inverse) {
    POINT device;
    m_viewTransform->WorldToDevice(device, point{p.x, p.y});
    return {static_cast<double>(device.x), static_cast<double>(device.y)};
  }
  point world;
  // The point is reduced to a whole pixel first, so fractions of a pixel do not affect the world
  // position.
  m_viewTransform->DeviceToWorld(world, POINT{ToDevice(p.x), ToDevice(p.y)});
  return {world.x, world.y};
}

std::unique_ptr<C2DTransform> CViewport2DTransform::Inverse() const {
  auto inverse = std::make_unique<CViewport2DTransform>(*this);
  // Only the direction flips, so inverting twice restores the forward mapping; the inherited
  // matrix stays as it was.
  inverse->m_inverse = !m_inverse;
  return inverse;
}

}  // namespace Impl

}  // namespace Vyk::DisplayManagers
