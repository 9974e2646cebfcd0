#pragma once
// The program's named colours: the sixteen VGA colours, the 24 chart colours in four palette
// variants with their names and chart colour tokens, and the 16-colour code that CAD drawings
// use. Colours are 0x00BBGGRR (COLORREF).

#include <cstdint>
#include <string>

namespace Vyk::DisplayManagers {

// 0 black .. 15 white; above 15 modulo 16; negative 0.
uint32_t Vga16Colour(int index);
// "Black" .. "Purple" for 0..23; empty otherwise.
std::string ChartColourName(int index);
// The chart colour token ("CHBLK" ..) of 0..23; "CHBLK" otherwise.
std::string ChartColourToken(int index);
// Colour 0..23 in palette variant 0..3; 0 otherwise.
uint32_t ChartPaletteColour(int index, int palette);
// The named colour (0..23) of a 16-colour code; codes above 15 modulo 16, negative as 0.
int NamedColourOfCode(int code);
// The colour of a 16-colour code: its named colour in palette variant 1.
uint32_t CodeColour(int code);
// The code of one of the sixteen standard colours; `fallback` for any other colour.
int CodeOfStandardColour(uint32_t colour, int fallback);

}  // namespace Vyk::DisplayManagers
