// A GDI+ path: figures of lines and Bézier curves, kept as GDI+ keeps them (points with types).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "GdiTypes.h"
#include "GraphicsTypes.h"
#include "Matrix.h"

typedef struct _cairo cairo_t;

namespace Vyk::Canvas {

// Angles are degrees, clockwise on the screen from the x axis, measured on the ellipse itself.
// Lines and arcs added to an open figure join it from its last point; rectangles, ellipses and
// polygons are closed figures of their own.
class CGraphicsPath {
 public:
  enum : uint8_t { PathPointTypeStart = 0, PathPointTypeLine = 1, PathPointTypeBezier = 3, PathPointTypeCloseSubpath = 0x80 };

  explicit CGraphicsPath(FillMode fillMode = FillModeAlternate) : m_fillMode(fillMode) {}

  FillMode GetFillMode() const { return m_fillMode; }
  void SetFillMode(FillMode mode) { m_fillMode = mode; }

  void StartFigure() { m_newFigure = true; }
  void CloseFigure();
  void CloseAllFigures();
  void Reset();

  void AddLine(PointF from, PointF to);
  void AddLines(std::span<const PointF> points);
  void AddBezier(PointF p1, PointF p2, PointF p3, PointF p4);
  void AddBeziers(std::span<const PointF> points);  // 1 + 3n points
  // A cardinal spline through the points; tension 0.5 is GDI+'s default.
  void AddCurve(std::span<const PointF> points, float tension = 0.5f);
  void AddArc(RectF rect, float startAngle, float sweepAngle);
  void AddPie(RectF rect, float startAngle, float sweepAngle);
  void AddRectangle(RectF rect);
  void AddEllipse(RectF rect);
  void AddPolygon(std::span<const PointF> points);
  void AddPath(const CGraphicsPath& other, bool connect);

  void Transform(const CMatrix& matrix);
  RectF GetBounds() const;  // of the points, control points included
  // Whether the point lies inside by the fill mode.
  bool IsVisible(float x, float y) const;
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  const std::vector<PointF>& Points() const { return m_points; }
  const std::vector<uint8_t>& Types() const { return m_types; }

  // For the drawing classes: appends the figures to Cairo's current path, through `matrix`.
  // For a fill, every figure counts as closed, and figures reaching far out are cut to the
  // range Cairo can fill (curves then as short lines).
  void Replay(cairo_t* cr, const CMatrix& matrix, bool fill = false) const;

 private:
  void Append(PointF p, uint8_t type);
  void JoinOrStart(PointF p);

  std::vector<PointF> m_points;
  std::vector<uint8_t> m_types;
  FillMode m_fillMode;
  bool m_newFigure = true;
};

}  // namespace Vyk::Canvas
