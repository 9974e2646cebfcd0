/*
 * Takes an EGA index through a fixed table of sixteen packed colours, with the range checked
 * before the lookup so that no index reads past the table; index 6 gives 0xAA5500.
 */
#include "PaletteColour.h"

#include <stdexcept>

namespace Vyk::Format::ASCII {

int PaletteColour(bool vga, int index) {
  static constexpr int kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  if (!vga) {
    if (index < 0 || index > 15) throw std::out_of_range("ega_color: palette index must be 0..15");
    return kEga[index];
  }
  if (index < 0 || index > 255) throw std::out_of_range("vga_color: palette index must be 0..255");
  return index;
}

}  // namespace Vyk::Format::ASCII
