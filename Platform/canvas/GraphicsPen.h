// A GDI+ pen: colour, width in world units, dash style, joins and caps.
#pragma once

#include "GdiTypes.h"
#include "GraphicsTypes.h"

namespace Vyk::Canvas {

// Dashes are multiples of the width: dash 3 on 1 off, dot 1 on 1 off, and so on.
class CGraphicsPen {
 public:
  explicit CGraphicsPen(ARGB colour, float width = 1.0f) : m_colour(colour), m_width(width) {}

  ARGB GetColor() const { return m_colour; }
  void SetColor(ARGB colour) { m_colour = colour; }
  float GetWidth() const { return m_width; }
  void SetWidth(float width) { m_width = width; }
  DashStyle GetDashStyle() const { return m_dash; }
  void SetDashStyle(DashStyle style) { m_dash = style; }
  LineJoin GetLineJoin() const { return m_join; }
  void SetLineJoin(LineJoin join) { m_join = join; }
  LineCap GetLineCap() const { return m_cap; }
  // One cap serves both ends and the dashes: the start cap.
  void SetLineCap(LineCap start, LineCap /*end*/, int /*dashCap*/ = 0) { m_cap = start; }

 private:
  ARGB m_colour;
  float m_width;
  DashStyle m_dash = DashStyleSolid;
  LineJoin m_join = LineJoinMiter;
  LineCap m_cap = LineCapFlat;
};

}  // namespace Vyk::Canvas
