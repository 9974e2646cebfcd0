// The plain records and numbers of the drawing interfaces: points, rectangles, the two colour
// forms and the style codes, numbered as GDI and GDI+ number them so that calls map one to one.
#pragma once

#include <cstdint>

namespace Vyk::Canvas {

struct POINT {
  int32_t x = 0, y = 0;
  bool operator==(const POINT&) const = default;
};
struct SIZE {
  int32_t cx = 0, cy = 0;
  bool operator==(const SIZE&) const = default;
};
// Right and bottom lie outside the rectangle, as in GDI.
struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RECT&) const = default;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
};
struct PointF {
  float X = 0, Y = 0;
};
struct RectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// GDI colour: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }
constexpr uint8_t GetRValue(COLORREF c) { return c & 0xFF; }
constexpr uint8_t GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr uint8_t GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GDI+ colour: 0xAARRGGBB, straight (not premultiplied) alpha.
using ARGB = uint32_t;
constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
}
constexpr ARGB ArgbOf(COLORREF c, uint8_t alpha = 255) { return MakeARGB(alpha, GetRValue(c), GetGValue(c), GetBValue(c)); }
constexpr uint8_t AlphaOf(ARGB c) { return c >> 24; }
constexpr uint8_t RedOf(ARGB c) { return (c >> 16) & 0xFF; }
constexpr uint8_t GreenOf(ARGB c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(ARGB c) { return c & 0xFF; }

// Pen styles.
enum { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
// A geometric pen's flag and the inside-frame style; CPen draws a geometric pen of width w as a
// wide pen of width w (round ends and joins, dashes scaled by the width), GDI's defaults.
enum { PS_INSIDEFRAME = 6, PS_STYLE_MASK = 0x0000000F, PS_GEOMETRIC = 0x00010000 };
// Hatch styles, shared by GDI hatch brushes and GDI+ hatch brushes (HatchStyleHorizontal ...).
enum { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Background modes.
enum { TRANSPARENT = 1, OPAQUE = 2 };
// Polygon fill modes.
enum { ALTERNATE = 1, WINDING = 2 };
// Text alignment flags (one horizontal and one vertical flag or-ed together).
enum { TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24 };
// DrawText formats.
enum : unsigned {
  DT_LEFT = 0x0,
  DT_TOP = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
};
// Font weights.
enum { FW_NORMAL = 400, FW_BOLD = 700 };
// Raster operations of BitBlt and StretchBlt.
enum : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
  NOTSRCCOPY = 0x00330008,
};
// Mapping modes: MM_TEXT (one unit a pixel, y down) and MM_HIMETRIC (0.01 mm, y up).
enum { MM_TEXT = 1, MM_HIMETRIC = 3 };
// Arc directions (SetArcDirection).
enum { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
// Stretch modes of StretchBlt.
enum { COLORONCOLOR = 3, HALFTONE = 4 };
// Device capabilities.
enum { HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90 };

}  // namespace Vyk::Canvas
