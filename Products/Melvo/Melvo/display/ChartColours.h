#pragma once
// The program's named colours, shared by controls and overlays: the sixteen VGA colours, the 24
// chart colours in four palette variants with their names and chart colour tokens, and the
// 16-colour code that CAD drawings use. Colours are 0x00BBGGRR (COLORREF).

#include <cstdint>
#include <string>

namespace Vyk::DisplayManagers {

// The number of named chart colours and of palettes.
constexpr int32_t kChartColourCount = 24;
constexpr int32_t kChartPaletteCount = 4;

// The sixteen standard VGA colours, 0 black .. 15 white; an index above 15 is taken modulo 16, a
// negative one gives 0.
uint32_t Vga16Colour(int32_t index);
// The name of a chart colour, 0 to 23 ("Black" ... "Purple"); empty for any other index.
std::string ChartColourName(int32_t index);
// The chart colour token ("CHBLK" ..) of 0..23; "CHBLK" otherwise.
std::string ChartColourToken(int32_t index);
// A chart colour (0 to 23) in a palette (0 to 3; 1 is the day palette); 0 for an index or a
// palette out of range. The caller adds alpha where it needs one.
uint32_t ChartPaletteColour(int32_t index, int32_t palette);
// The named colour (0..23) of a 16-colour code; codes above 15 modulo 16, negative as 0.
int32_t NamedColourOfCode(int32_t code);
// The colour of a 16-colour code: its named colour in palette variant 1.
uint32_t CodeColour(int32_t code);
// The code of one of the sixteen standard colours; `fallback` for any other colour.
int32_t CodeOfStandardColour(uint32_t colour, int32_t fallback);

}  // namespace Vyk::DisplayManagers
