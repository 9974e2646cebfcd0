#pragma once
// The colour of an EGA (0..15) or VGA (0..255) palette index as 0x00RRGGBB, for colour fields
// of point files. An index outside the palette throws std::out_of_range.

namespace Vyk::Format::ASCII {

int PaletteColour(bool vga, int index);

}  // namespace Vyk::Format::ASCII
