#pragma once
// The drawing operations that the display managers and the view tools share, on a graphics
// object: lines, curves, ellipses, polygon sets with holes, images and anchored text. Colours are
// straight ARGB; a failing call leaves its status in the graphics object and drawing goes on.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayManagers.h"
#include "Graphics.h"

namespace Vyk::DisplayManagers {

class CGdiplusPainter {
 public:
  using POINT = Vyk::Canvas::POINT;
  using ARGB = Vyk::Canvas::ARGB;
  using Ring = std::vector<POINT>;

  // Over a graphics object that is not owned (and must outlive the painter); page unit pixels.
  explicit CGdiplusPainter(Vyk::Canvas::CGraphics* graphics);
  // Over a device context: an owned graphics object in pixels with the smoothing mode and text
  // rendering hint (the view tools use 4 and 4, antialiased).
  CGdiplusPainter(HDC dc, Vyk::Canvas::SmoothingMode smoothing, Vyk::Canvas::TextRenderingHint hint);
  ~CGdiplusPainter();
  CGdiplusPainter(const CGdiplusPainter&) = delete;
  CGdiplusPainter& operator=(const CGdiplusPainter&) = delete;

  Vyk::Canvas::CGraphics* Graphics() const { return m_graphics; }

  // Nothing for fewer than 2 points; round joins.
  void DrawPolyline(std::span<const POINT> points, ARGB colour, float width, Vyk::Canvas::DashStyle dash);
  // A cardinal spline through the points; nothing for fewer than 2 points.
  void DrawCurve(std::span<const POINT> points, ARGB colour, float width = 1.0f);
  void DrawEllipse(POINT topLeft, int width, int height, ARGB colour, float penWidth, Vyk::Canvas::DashStyle dash);
  void DrawArc(POINT topLeft, int width, int height, float startAngle, float sweepAngle, ARGB colour,
               float penWidth = 1.0f);
  void FillEllipse(POINT topLeft, int width, int height, ARGB colour);
  void SetPixel(POINT point, ARGB colour);
  // One ring: filled (alternate) when it has 3 points or more. Several: the first ring's area
  // combined by exclusive-or with each further ring of 3 points or more, so inner rings are holes.
  void FillPolygonSet(std::span<const Ring> rings, ARGB colour);
  // The same with a hatch of the colour on transparent white.
  void HatchFillPolygonSet(std::span<const Ring> rings, ARGB colour, int hatchStyle, Vyk::Canvas::FillMode mode);
  void DrawImage(const Vyk::Canvas::CImage& image, POINT point);
  // Pixels of the key colour are left out.
  void DrawBitmapKeyed(POINT point, const Vyk::Canvas::CImage& bitmap, ARGB key);

  // Text anchored at a point by an alignment code: 1 top centre, 2 top right, 3 middle left,
  // 4 centre, 5 middle right, 6 bottom left, 7 bottom centre, 8 bottom right, any other top
  // left. Sizes are pixels, at least 8; nothing for a font family that is not valid.
  void DrawText(std::string_view text, const std::string& family, float size, int style, ARGB colour, POINT anchor,
                int alignment);
  // The same codes as a string format's alignment.
  void DrawTextFormatted(std::string_view text, const std::string& family, float size, int style, ARGB colour,
                         POINT anchor, int alignment);
  // DrawText turned by the angle (degrees) about the anchor.
  void DrawTextRotated(std::string_view text, const std::string& family, float size, int style, ARGB colour,
                       POINT anchor, int alignment, float angle);
  Vyk::Canvas::RectF MeasureText(std::string_view text, const Vyk::Canvas::CGraphicsFont& font, Vyk::Canvas::PointF origin);

  // Where DrawText puts the top-left of the text.
  Vyk::Canvas::PointF TextOrigin(std::string_view text, const Vyk::Canvas::CGraphicsFont& font, POINT anchor,
                                 int alignment);

 private:
  void FillRings(std::span<const Ring> rings, const Vyk::Canvas::CGraphicsBrush& brush, Vyk::Canvas::FillMode mode);

  Vyk::Canvas::CGraphics* m_graphics;
  bool m_owned;
};

}  // namespace Vyk::DisplayManagers
