/*
 * Draws lines, shapes, images and text on one graphics object, making a pen, brush or font for
 * each call and converting integer points to floats. Both constructors switch the graphics object
 * to pixel units, which the coordinates and sizes passed in rely on. Polygon sets share one fill
 * routine, and the plain and rotated texts share one anchor calculation. With a null graphics
 * object the drawing calls do nothing.
 */
#include "GdiplusPainter.h"

#include <algorithm>

#include "DrawContext.h"

namespace Vyk::DisplayManagers {

using namespace Vyk::Canvas;

namespace {

std::vector<PointF> ToF(std::span<const POINT> points) {
  std::vector<PointF> out;
  out.reserve(points.size());
  for (const POINT& p : points) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

CGraphicsPath RingPath(const CGdiplusPainter::Ring& ring) {
  CGraphicsPath path;
  const std::vector<PointF> points = ToF(ring);
  path.AddPolygon(points);
  return path;
}

CGraphicsFont TextFont(const std::string& family, float size, int style) {
  return CGraphicsFont(family, std::max(size, 8.0f), style, UnitPixel);
}

}  // namespace

// Only the page unit is changed here; smoothing and text rendering stay as the caller set them.
CGdiplusPainter::CGdiplusPainter(CGraphics* graphics) : m_graphics(graphics), m_owned(false) {
  if (m_graphics) m_graphics->SetPageUnit(UnitPixel);
}

// A null device context leaves the graphics pointer null, which the drawing methods check for. The
// graphics object is built on the context itself, so the context has to stay valid while the
// painter draws.
CGdiplusPainter::CGdiplusPainter(HDC dc, SmoothingMode smoothing, TextRenderingHint hint)
    : m_graphics(dc ? new CGraphics(*dc) : nullptr), m_owned(true) {
  if (!m_graphics) return;
  m_graphics->SetPageUnit(UnitPixel);
  m_graphics->SetSmoothingMode(smoothing);
  m_graphics->SetTextRenderingHint(hint);
}

CGdiplusPainter::~CGdiplusPainter() {
  // Deleting is right for the device-context constructor only; there the pointer may be null,
  // which delete accepts.
  if (m_owned) delete m_graphics;
}

void CGdiplusPainter::DrawPolyline(std::span<const POINT> points, ARGB colour, float width, DashStyle dash) {
  if (!m_graphics || points.size() < 2) return;
  CGraphicsPen pen(colour, width);
  pen.SetDashStyle(dash);
  // Round joins keep sharp bends from growing long mitred spikes.
  pen.SetLineJoin(LineJoinRound);
  m_graphics->DrawLines(pen, ToF(points));
}

void CGdiplusPainter::DrawCurve(std::span<const POINT> points, ARGB colour, float width) {
  if (!m_graphics || points.size() < 2) return;
  CGraphicsPen pen(colour, width);
  pen.SetLineJoin(LineJoinRound);
  m_graphics->DrawCurve(pen, ToF(points));
}

void CGdiplusPainter::DrawEllipse(POINT topLeft, int width, int height, ARGB colour, float penWidth, DashStyle dash) {
  if (!m_graphics) return;
  CGraphicsPen pen(colour, penWidth);
  pen.SetDashStyle(dash);
  m_graphics->DrawEllipse(pen, {float(topLeft.x), float(topLeft.y), float(width), float(height)});
}

void CGdiplusPainter::DrawArc(POINT topLeft, int width, int height, float startAngle, float sweepAngle, ARGB colour,
                              float penWidth) {
  if (!m_graphics) return;
  m_graphics->DrawArc(CGraphicsPen(colour, penWidth), {float(topLeft.x), float(topLeft.y), float(width), float(height)},
                      startAngle, sweepAngle);
}

void CGdiplusPainter::FillEllipse(POINT topLeft, int width, int height, ARGB colour) {
  if (!m_graphics) return;
  m_graphics->FillEllipse(CGraphicsBrush(colour), {float(topLeft.x), float(topLeft.y), float(width), float(height)});
}

void CGdiplusPainter::SetPixel(POINT point, ARGB colour) {
  if (!m_graphics) return;
  // One unit is one pixel because the constructors set the page unit, so a 1 by 1 rectangle stands
  // for the pixel.
  m_graphics->FillRectangle(CGraphicsBrush(colour), {float(point.x), float(point.y), 1.0f, 1.0f});
}

void CGdiplusPainter::FillRings(std::span<const Ring> rings, const CGraphicsBrush& brush, FillMode mode) {
  if (!m_graphics || rings.empty()) return;
  // A single ring needs no region and is filled directly, and only here does the fill mode count.
  // With several rings the exclusive-or decides what is inside.
  if (rings.size() == 1) {
    if (rings[0].size() >= 3) m_graphics->FillPolygon(brush, ToF(rings[0]), mode);
    return;
  }
  CRegion region(RingPath(rings[0]));
  // Each ring flips the area it covers. With squares spanning 0 to 10, 3 to 7 and 4 to 6 on both
  // axes, the point (5, 5) is filled by the first, cleared by the second and filled again by the
  // third, so an island inside a hole is drawn.
  for (std::size_t i = 1; i < rings.size(); ++i)
    if (rings[i].size() >= 3) region.Xor(CRegion(RingPath(rings[i])));
  m_graphics->FillRegion(brush, region);
}

void CGdiplusPainter::FillPolygonSet(std::span<const Ring> rings, ARGB colour) {
  FillRings(rings, CGraphicsBrush(colour), FillModeAlternate);
}

void CGdiplusPainter::HatchFillPolygonSet(std::span<const Ring> rings, ARGB colour, int hatchStyle, FillMode mode) {
  // The second colour has zero alpha, so what was drawn before stays visible between the hatch
  // lines.
  FillRings(rings, CGraphicsBrush::HatchBrush(hatchStyle, colour, 0x00FFFFFF), mode);
}

void CGdiplusPainter::DrawImage(const CImage& image, POINT point) {
  if (m_graphics) m_graphics->DrawImage(image, float(point.x), float(point.y));
}

void CGdiplusPainter::DrawBitmapKeyed(POINT point, const CImage& bitmap, ARGB key) {
  if (!m_graphics) return;
  CImageAttributes attributes;
  // The same value as lower and upper bound restricts the key to exactly one colour.
  attributes.SetColorKey(key, key);
  const float w = float(bitmap.Width()), h = float(bitmap.Height());
  // Source and destination have the same size, so the bitmap is copied without scaling.
  m_graphics->DrawImage(bitmap, {float(point.x), float(point.y), w, h}, {0, 0, w, h}, &attributes);
}

RectF CGdiplusPainter::MeasureText(std::string_view text, const CGraphicsFont& font, PointF origin) {
  if (!m_graphics) return {};
  return m_graphics->MeasureString(text, font, origin);
}

// Shifts the anchor left and up by none, half or all of the text's size. The measured width is
// first reduced by 4: with code 5, anchor (100, 50) and a measured size of 54 by 20, w is 50 and
// the text starts at (50, 40).
PointF CGdiplusPainter::TextOrigin(std::string_view text, const CGraphicsFont& font, POINT anchor, int alignment) {
  const float x = float(anchor.x), y = float(anchor.y);
  const RectF measured = MeasureText(text, font, {x, y});
  const float w = measured.Width - 4.0f, h = measured.Height;
  switch (alignment) {
    case 1: return {x - w / 2, y};
    case 2: return {x - w, y};
    case 3: return {x, y - h / 2};
    case 4: return {x - w / 2, y - h / 2};
    case 5: return {x - w, y - h / 2};
    case 6: return {x, y - h};
    case 7: return {x - w / 2, y - h};
    case 8: return {x - w, y - h};
    default: return {x, y};
  }
}

void CGdiplusPainter::DrawText(std::string_view text, const std::string& family, float size, int style, ARGB colour,
                               POINT anchor, int alignment) {
  const CGraphicsFont font = TextFont(family, size, style);
  // This test comes before TextOrigin, which would otherwise compute from an empty measurement
  // when there is no graphics object.
  if (!m_graphics || !font.IsAvailable()) return;
  const PointF origin = TextOrigin(text, font, anchor, alignment);
  m_graphics->DrawString(text, font, origin, nullptr, CGraphicsBrush(colour));
}

void CGdiplusPainter::DrawTextFormatted(std::string_view text, const std::string& family, float size, int style,
                                        ARGB colour, POINT anchor, int alignment) {
  const CGraphicsFont font = TextFont(family, size, style);
  if (!m_graphics || !font.IsAvailable()) return;
  CStringFormat format;
  // The codes form a grid of three columns and three rows, and each pair of tests picks one of
  // them. Code 5 gives far alignment across and centre alignment down; code 0 matches no test and
  // keeps the format's defaults. The text is not measured, since the format places it relative to
  // the anchor.
  if (alignment == 1 || alignment == 4 || alignment == 7) format.alignment = StringAlignmentCenter;
  if (alignment == 2 || alignment == 5 || alignment == 8) format.alignment = StringAlignmentFar;
  if (alignment >= 3 && alignment <= 5) format.lineAlignment = StringAlignmentCenter;
  if (alignment >= 6 && alignment <= 8) format.lineAlignment = StringAlignmentFar;
  m_graphics->DrawString(text, font, PointF{float(anchor.x), float(anchor.y)}, &format, CGraphicsBrush(colour));
}

void CGdiplusPainter::DrawTextRotated(std::string_view text, const std::string& family, float size, int style,
                                      ARGB colour, POINT anchor, int alignment, float angle) {
  const CGraphicsFont font = TextFont(family, size, style);
  if (!m_graphics || !font.IsAvailable()) return;
  // Save comes after the early return, so each Save is matched by the Restore below. Without that
  // Restore, later drawing would stay shifted and turned.
  const CGraphics::GraphicsState saved = m_graphics->Save();
  // The origin moves to the anchor before the rotation, so the text turns about the anchor.
  // TextOrigin then works from (0, 0), because the anchor is already in the transform.
  m_graphics->TranslateTransform(float(anchor.x), float(anchor.y));
  m_graphics->RotateTransform(angle);
  const PointF origin = TextOrigin(text, font, {0, 0}, alignment);
  m_graphics->DrawString(text, font, origin, nullptr, CGraphicsBrush(colour));
  m_graphics->Restore(saved);
}

}  // namespace Vyk::DisplayManagers
