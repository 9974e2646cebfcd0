#pragma once
// The small colour tables that controls and overlays share: the sixteen VGA colours, and the 24
// named chart colours with their values in the four chart palettes. Colours are 0x00BBGGRR.

#include <cstdint>
#include <string>

namespace Vyk::DisplayManagers {

// The sixteen standard VGA colours; an index above 15 is taken modulo 16, a negative one gives 0.
uint32_t Vga16Colour(int32_t index);

// The name of a chart colour, 0 to 23 ("Black" ... "Purple"); empty for any other index.
std::string ChartColourName(int32_t index);

// The number of named chart colours and of palettes.
constexpr int32_t kChartColourCount = 24;
constexpr int32_t kChartPaletteCount = 4;

// A chart colour (0 to 23) in a palette (0 to 3; 1 is the day palette); 0 for an index or a
// palette out of range. The caller adds alpha where it needs one.
uint32_t ChartPaletteColour(int32_t index, int32_t palette);

}  // namespace Vyk::DisplayManagers
