/*
 * Composes, inverts and applies 2-D affine maps held as six doubles. Translate, Scale and Rotate
 * each build a small matrix and hand it to Multiply, where the order argument decides which map
 * meets the points first. Map works in double; Transform narrows its result to float.
 */
#include "Matrix.h"

#include <cmath>
#include <numbers>

namespace Vyk::Canvas {
namespace {
// a then b: points go through a first.
std::array<double, 6> Then(const std::array<double, 6>& a, const std::array<double, 6>& b) {
  return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
          a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}
}  // namespace

bool CMatrix::IsInvertible() const {
  const double det = m_e[0] * m_e[3] - m_e[1] * m_e[2];
  return det != 0 && std::isfinite(det);
}

void CMatrix::Multiply(const CMatrix& other, MatrixOrder order) {
  m_e = order == MatrixOrderPrepend ? Then(other.m_e, m_e) : Then(m_e, other.m_e);
}

void CMatrix::Translate(double dx, double dy, MatrixOrder order) { Multiply(CMatrix(1, 0, 0, 1, dx, dy), order); }
void CMatrix::Scale(double sx, double sy, MatrixOrder order) { Multiply(CMatrix(sx, 0, 0, sy, 0, 0), order); }
void CMatrix::Rotate(double degrees, MatrixOrder order) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  Multiply(CMatrix(c, s, -s, c, 0, 0), order);
}
void CMatrix::RotateAt(double degrees, PointF centre, MatrixOrder order) {
  CMatrix m;
  // Append order makes these steps read as they apply: centre to origin, turn, back again.
  // Gathering them in m first lets the caller's order place the whole turn before or after the
  // existing map.
  m.Translate(-centre.X, -centre.Y, MatrixOrderAppend);
  m.Rotate(degrees, MatrixOrderAppend);
  m.Translate(centre.X, centre.Y, MatrixOrderAppend);
  Multiply(m, order);
}

GpStatus CMatrix::Invert() {
  if (!IsInvertible()) return InvalidParameter;
  const double det = m_e[0] * m_e[3] - m_e[1] * m_e[2];
  const double a = m_e[3] / det, b = -m_e[1] / det, c = -m_e[2] / det, d = m_e[0] / det;
  // The offset is undone through the inverted linear part: scale 2 with dx 10 gives 0.5 and -(10 *
  // 0.5) = -5, so 3 goes to 16 and back to 3.
  m_e = {a, b, c, d, -(m_e[4] * a + m_e[5] * c), -(m_e[4] * b + m_e[5] * d)};
  return Ok;
}

void CMatrix::Map(double& x, double& y) const {
  const double nx = m_e[0] * x + m_e[2] * y + m_e[4];
  // This still needs the old x, so nx is stored afterwards.
  y = m_e[1] * x + m_e[3] * y + m_e[5];
  x = nx;
}

PointF CMatrix::Transform(PointF p) const {
  double x = p.X, y = p.Y;
  Map(x, y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

void CMatrix::TransformPoints(std::span<PointF> points) const {
  for (PointF& p : points) p = Transform(p);
}

}  // namespace Vyk::Canvas
