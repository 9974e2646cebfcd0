// A GDI pen: style, width in pixels and colour.
#pragma once

#include "GdiTypes.h"

namespace Vyk::Canvas {

// Width 0 or 1 is the one-pixel cosmetic pen, drawn pixel by pixel: a line includes its first
// pixel and excludes its last, and the gaps of a styled pen take the background colour when the
// background mode is OPAQUE. Wider pens are stroked with round ends and joins; their dashes are
// scaled by the width. PS_NULL draws nothing.
class CPen {
 public:
  CPen() = default;  // black, solid, 1 pixel: the default pen of a device context
  CPen(int style, int width, COLORREF colour) : m_style(style), m_width(width < 1 ? 1 : width), m_colour(colour) {}
  // GDI's ExtCreatePen with a solid brush: the style's geometric flag and end and join bits
  // are dropped (ends and joins are round).
  static CPen Geometric(int style, int width, COLORREF colour) { return CPen(style & PS_STYLE_MASK, width, colour); }

  int Style() const { return m_style; }
  int Width() const { return m_width; }
  COLORREF Colour() const { return m_colour; }
  bool IsNull() const { return m_style == PS_NULL; }

 private:
  int m_style = PS_SOLID;
  int m_width = 1;
  COLORREF m_colour = 0;
};

}  // namespace Vyk::Canvas
