#pragma once
// The colour value of the views and point formats, with the two fixed palettes that turn an
// index into a colour and a colour back into the nearest index.
//
// Colours are passed elsewhere as 32-bit 0x00BBGGRR references; Vyk::color holds floats.

#include <cstdint>

namespace Vyk {

struct color {
  int n = 4;  // number of components, always 4
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;

  color() = default;
  color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}
  // From a 24-bit 0xRRGGBB value: each byte / 255, alpha 1.
  static color FromRgb(uint32_t rgb);
  // To the 0x00BBGGRR reference (components rounded to bytes).
  uint32_t ToColorRef() const;

  bool operator==(const color&) const = default;
};

// The AutoCAD Color Index palette used by DXF: 0 black, 1 red, 2 yellow, 3 green, 4 cyan,
// 5 blue, 6 magenta, 7 white, 8 and 9 greys, the hue rows 10-249 (five shades in two
// saturations each), the grey ramp 250-255.
color vga_color(unsigned index);  // std::out_of_range "vga_color: palette index must be 0..255"
color vga_color(unsigned index, const color& fallback);
// The 16 standard EGA colours.
color ega_color(unsigned index);  // std::out_of_range "ega_color: palette index must be 0..15"
color ega_color(unsigned index, const color& fallback);

// The palette index closest to the colour: the smallest sum of squared red, green and blue
// differences (alpha ignored), the lower index among equals; an exact match ends the search.
unsigned nearest_vga_index(const color& c);
unsigned nearest_ega_index(const color& c);

}  // namespace Vyk
