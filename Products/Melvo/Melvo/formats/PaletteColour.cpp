#include "PaletteColour.h"

#include <stdexcept>

#include "Color.h"

namespace Vyk::Format::ASCII {

int PaletteColour(bool vga, int index) {
  if (index < 0) throw std::out_of_range(vga ? "vga_color: palette index must be 0..255" : "ega_color: palette index must be 0..15");
  const Vyk::color c = vga ? Vyk::vga_color(static_cast<unsigned>(index)) : Vyk::ega_color(static_cast<unsigned>(index));
  auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

}  // namespace Vyk::Format::ASCII
