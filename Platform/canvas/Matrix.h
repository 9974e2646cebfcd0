// A 2-D affine matrix, as GDI+'s Matrix: a point (x, y) maps to
// (m11 x + m21 y + dx, m12 x + m22 y + dy).
#pragma once

#include <array>
#include <span>

#include "GdiTypes.h"
#include "GraphicsTypes.h"

namespace Vyk::Canvas {

class CMatrix {
 public:
  CMatrix() = default;  // identity
  CMatrix(double m11, double m12, double m21, double m22, double dx, double dy) : m_e{m11, m12, m21, m22, dx, dy} {}

  // m11, m12, m21, m22, dx, dy.
  const std::array<double, 6>& Elements() const { return m_e; }
  double OffsetX() const { return m_e[4]; }
  double OffsetY() const { return m_e[5]; }
  bool IsIdentity() const { return m_e == std::array<double, 6>{1, 0, 0, 1, 0, 0}; }
  bool IsInvertible() const;

  // Prepend: the new operation applies to points first; Append: last.
  void Multiply(const CMatrix& other, MatrixOrder order = MatrixOrderPrepend);
  void Translate(double dx, double dy, MatrixOrder order = MatrixOrderPrepend);
  void Scale(double sx, double sy, MatrixOrder order = MatrixOrderPrepend);
  void Rotate(double degrees, MatrixOrder order = MatrixOrderPrepend);  // clockwise on the screen
  void RotateAt(double degrees, PointF centre, MatrixOrder order = MatrixOrderPrepend);
  GpStatus Invert();  // InvalidParameter, and unchanged, when not invertible

  PointF Transform(PointF p) const;
  void TransformPoints(std::span<PointF> points) const;
  void Map(double& x, double& y) const;

 private:
  std::array<double, 6> m_e{1, 0, 0, 1, 0, 0};
};

}  // namespace Vyk::Canvas
