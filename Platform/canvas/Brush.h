// A GDI brush: solid, hatched, patterned from an image, or null.
#pragma once

#include <cstdint>
#include <memory>

#include "GdiTypes.h"
#include "Image.h"

namespace Vyk::Canvas {

// Hatch and pattern brushes are aligned to the device origin: pixel (x, y) takes pattern pixel
// (x mod size, y mod size). A hatch is an 8 x 8 pattern (HatchBits); its ink pixels take the
// brush colour and the others the background colour when the background mode is OPAQUE, or stay
// as they were when it is TRANSPARENT.
class CBrush {
 public:
  enum EKind { Solid, Hatch, Pattern, Null };

  CBrush() = default;  // white, solid: the default brush of a device context
  explicit CBrush(COLORREF colour) : m_colour(colour) {}
  CBrush(int hatchStyle, COLORREF colour) : m_kind(Hatch), m_colour(colour), m_hatch(hatchStyle) {}
  explicit CBrush(const CImage& pattern) : m_kind(Pattern), m_pattern(std::make_shared<const CImage>(pattern)) {}
  static CBrush NullBrush() {
    CBrush b;
    b.m_kind = Null;
    return b;
  }

  EKind Kind() const { return m_kind; }
  COLORREF Colour() const { return m_colour; }
  int HatchStyle() const { return m_hatch; }
  const CImage* PatternImage() const { return m_pattern.get(); }

  // Row y (0 to 7) of a hatch style's pattern, bit 7 the leftmost pixel: horizontal is row 4,
  // vertical column 4, the forward diagonal (\) x = y, the backward diagonal (/) x + y = 7, the
  // crosses their unions. An unknown style has no ink.
  static uint8_t HatchBits(int hatchStyle, int y);

 private:
  EKind m_kind = Solid;
  COLORREF m_colour = RGB(255, 255, 255);
  int m_hatch = HS_HORIZONTAL;
  std::shared_ptr<const CImage> m_pattern;
};

}  // namespace Vyk::Canvas
