/*
 * Keeps a turned box as centre, size and three angles and derives its eight view corners from
 * them. SetScale, SetPosition, SetRotation, Create and DragCorner finish in UpdateCorners, which
 * sends the unit cube's vertices through ToView, so the corners match the last change. ToUnit runs
 * the same chain backwards and lets DragCorner measure a drag in the box's own frame. The cage is
 * built in unit coordinates and needs none of this state.
 */
#include "SliceBoxGeometry.h"

#include <algorithm>
#include <cmath>

#include "PlaneGeometry.h"

namespace Vyk {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Turns about the vertical axis by a bearing change: north turns towards east.
void TurnHeading(double& x, double& z, double degrees) {
  const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  const double nx = x * c + z * s, nz = -x * s + z * c;
  x = nx;
  z = nz;
}

void TurnAbout(double& a, double& b, double degrees) {
  const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  const double na = a * c - b * s, nb = a * s + b * c;
  a = na;
  b = nb;
}

// Folds a result of 360 back to 0, so one direction has one stored value.
double Normalize360(double angle) {
  const double a = NormalizeAngle360(angle);
  return a >= 360.0 ? 0.0 : a;
}

}  // namespace

CSliceBoxGeometry::CSliceBoxGeometry() { Unplace(); }

// The scale of -1 on all three axes is the mark IsPlaced tests. The corners are zeroed rather than
// computed, since a scale of -1 would give a mirrored cube.
void CSliceBoxGeometry::Unplace() {
  m_centre = {-1.0, -1.0, -1.0};
  m_scale = {-1.0, -1.0, -1.0};
  m_rotation = {-1.0, -1.0, -1.0};
  m_corners = {};
}

void CSliceBoxGeometry::Create() {
  m_centre = {};
  m_rotation = {};
  m_scale = {1.0, 1.0, 1.0};
  UpdateCorners();
}

void CSliceBoxGeometry::SetScale(double width, double height, double length) {
  m_scale = {width, height, length};
  UpdateCorners();
}

void CSliceBoxGeometry::SetPosition(double x, double y, double z) {
  m_centre = {x, y, z};
  UpdateCorners();
}

void CSliceBoxGeometry::SetRotation(double x, double heading, double z) {
  m_rotation = {Normalize360(x), Normalize360(heading), Normalize360(z)};
  UpdateCorners();
}

sVec3 CSliceBoxGeometry::ToView(const sVec3& unit) const {
  sVec3 p{unit.x * m_scale.x, unit.y * m_scale.y, unit.z * m_scale.z};
  // Rotations do not commute: the order is third angle, first angle, heading, and ToUnit must undo
  // them in exactly the reverse order with negated angles.
  TurnAbout(p.x, p.y, m_rotation.z);
  TurnAbout(p.y, p.z, m_rotation.x);
  TurnHeading(p.x, p.z, m_rotation.y);
  return {p.x + m_centre.x, p.y + m_centre.y, p.z + m_centre.z};
}

sVec3 CSliceBoxGeometry::ToUnit(const sVec3& view) const {
  sVec3 p{view.x - m_centre.x, view.y - m_centre.y, view.z - m_centre.z};
  TurnHeading(p.x, p.z, -m_rotation.y);
  TurnAbout(p.y, p.z, -m_rotation.x);
  TurnAbout(p.x, p.y, -m_rotation.z);
  // A flat axis has no inverse, so its coordinate becomes 0 instead of infinity or NaN.
  auto divide = [](double value, double scale) { return scale != 0.0 ? value / scale : 0.0; };
  return {divide(p.x, m_scale.x), divide(p.y, m_scale.y), divide(p.z, m_scale.z)};
}

void CSliceBoxGeometry::UpdateCorners() {
  for (int i = 0; i < 8; ++i) {
    const sVec3 unit{(i & 1) ? 0.5 : -0.5, (i & 2) ? 0.5 : -0.5, (i & 4) ? 0.5 : -0.5};
    m_corners[static_cast<size_t>(i)] = ToView(unit);
  }
}

// Example on the height axis without keepCentre: height 10, corner at +0.5, pointer at 0.7 gives d
// = 0.1, a new height of 10 x 0.6 / 0.5 = 12 and a centre shift of 0.1 x 10 = 1. The far side
// stays at 1 - 6 = -5.
void CSliceBoxGeometry::DragCorner(int corner, const sVec3& point, bool keepCentre) {
  if (corner < 0 || corner > 7) return;
  const sVec3 p = ToUnit(point);
  const double c[3] = {(corner & 1) ? 0.5 : -0.5, (corner & 2) ? 0.5 : -0.5, (corner & 4) ? 0.5 : -0.5};
  const double pv[3] = {p.x, p.y, p.z};
  double d[3];
  double* scale[3] = {&m_scale.x, &m_scale.y, &m_scale.z};
  // Copied first because the loop overwrites m_scale through the pointers, while d is measured in
  // units of the scale before the drag.
  const sVec3 old = m_scale;
  for (int axis = 0; axis < 3; ++axis) {
    d[axis] = (pv[axis] - c[axis]) * 0.5;
    if (axis == 0 && keepCentre) d[axis] = pv[axis] - c[axis];
    double s = *scale[axis] * (c[axis] + d[axis]) / c[axis];
    if (s < 1.0) s = 1.0;
    *scale[axis] = s;
  }
  if (!keepCentre) {
    double mx = d[0] * old.x, my = d[1] * old.y, mz = d[2] * old.z;
    TurnHeading(mx, mz, m_rotation.y);
    m_centre.x += mx;
    m_centre.y += my;
    m_centre.z += mz;
  }
  UpdateCorners();
}

// The channels saturate separately, so none carries into the next: 0x204080 becomes 0xA0C0FF. Bits
// above the low 24 are dropped.
uint32_t CSliceBoxGeometry::LighterColour(uint32_t colour) {
  auto up = [](uint32_t channel) { return std::min<uint32_t>(channel + 128, 255); };
  return up(colour & 0xFF) | (up((colour >> 8) & 0xFF) << 8) | (up((colour >> 16) & 0xFF) << 16);
}

std::array<CSliceBoxGeometry::sCageLine, 16> CSliceBoxGeometry::Cage(uint32_t colour) {
  const uint32_t b = colour & 0xFFFFFF, l = LighterColour(colour);
  // The face ring in x and y.
  const double ring[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
  std::array<sCageLine, 16> lines{};
  for (int i = 0; i < 4; ++i) {
    const auto& a = ring[i];
    const auto& n = ring[(i + 1) % 4];
    // Each pass fills one slot in four groups of four: back ring, its double, front ring,
    // lengthwise edges.
    lines[static_cast<size_t>(i)] = {{a[0], a[1], -0.5}, {n[0], n[1], -0.5}, l, l};
    lines[static_cast<size_t>(4 + i)] = {{a[0], a[1], -0.48}, {n[0], n[1], -0.48}, l, l};
    lines[static_cast<size_t>(8 + i)] = {{a[0], a[1], 0.5}, {n[0], n[1], 0.5}, b, b};
    lines[static_cast<size_t>(12 + i)] = {{a[0], a[1], -0.5}, {a[0], a[1], 0.5}, l, b};
  }
  return lines;
}

}  // namespace Vyk
