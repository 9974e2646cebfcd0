/*
 * Answers lookups in three constant tables, so nothing here changes at run time and no order of
 * calls matters. A drawing code travels through Code, which folds it into 0 to 15, then
 * kCodeToNamed, which turns it into a row of kNamed, and finally ChartPaletteColour, which picks
 * one variant of that row. Inputs outside a table are folded or answered with a default before
 * indexing.
 */
#include "ChartColours.h"

#include <array>

namespace Vyk::DisplayManagers {

namespace {

// Stored as 0x00BBGGRR, so entry 1 (0x800000) is a dark blue and entry 4 (0x000080) a dark red.
// The position is the result of CodeOfStandardColour, so the order matters.
constexpr std::array<uint32_t, 16> kVga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

struct sNamedColour {
  const char* name;
  const char* token;
  std::array<uint32_t, kChartPaletteCount> variants;
};

// The row position is the public colour index, and kCodeToNamed stores such positions; inserting
// or moving a row means renumbering that table too. Tokens are not unique (RESBL and CHBRN each
// stand in two rows), so a token cannot be turned back into one index.
constexpr std::array<sNamedColour, kChartColourCount> kNamed = {{
    {"Black", "CHBLK", {0x000000, 0x000000, 0xAAA0B9, 0x414141}},
    {"White", "CHWHT", {0x787387, 0xFFFFFF, 0x0A0A0A, 0x000000}},
    {"Red", "PLRTE", {0x000072, 0x0800DB, 0x0000CB, 0x00005E}},
    {"Orange Red", "APLRT", {0x004672, 0x0066FF, 0x0082FB, 0x004272}},
    {"Green", "RADLO", {0x3E663A, 0x088700, 0x008200, 0x004200}},
    {"Light Green", "RADHI", {0x566A5A, 0xB2D196, 0x5A5A00, 0x2E3200}},
    {"Blue", "RESBL", {0x6E4600, 0xBB4600, 0xD78200, 0x5E4200}},
    {"Light Blue", "DEPVS", {0x6E6A6A, 0xFFF3B7, 0x5A0000, 0x2E0000}},
    {"Cyan", "DEPIT", {0x6E6A5E, 0xFFF0D0, 0x3C0000, 0x1E0000}},
    {"Light Cyan", "DEPMD", {0x6E6A5E, 0xFFF5EF, 0x3C0000, 0x1E0000}},
    {"Dark Yellow", "CHBRN", {0x005A69, 0x00C3FF, 0x00D3FF, 0x006473}},
    {"Yellow", "CHYLW", {0x006473, 0x00D3FF, 0x00C3E6, 0x005A69}},
    {"Khaki", "LANDA", {0x4A666E, 0xB4DBDD, 0x425256, 0x262E32}},
    {"Brown", "LANDF", {0x425E6E, 0x426AA3, 0x42464E, 0x262A2E}},
    {"Magenta", "CHMGD", {0x66006A, 0xB700FF, 0xDF00D7, 0x660066}},
    {"Pink", "CHMGF", {0x6E5272, 0xCBABFF, 0x97008B, 0x460046}},
    {"Beige", "OUTLL", {0x6F6F6F, 0x93C3C3, 0x322829, 0x0F0C0D}},
    {"Gray", "CHGRD", {0x6F6F6F, 0x808080, 0x6F6F6F, 0x141414}},
    {"Light Gray", "CHGRF", {0x828282, 0xC0C0C0, 0x828282, 0x282828}},
    {"Steel Blue", "RESBL", {0x6E4600, 0xB48246, 0xD78200, 0x5E4200}},
    {"Bright Green", "LITGN", {0x1C794D, 0x00FF00, 0x007700, 0x004B00}},
    {"Dark Brown", "CHBRN", {0x001C64, 0x004080, 0x002346, 0x001224}},
    {"Orange", "NINFO", {0x0024B3, 0x0080FF, 0x004080, 0x002F5E}},
    {"Purple", "ISDNG", {0xC77CBF, 0xB450AA, 0x803880, 0x550055}},
}};

// Code to named colour: Black, Blue, Green, Steel Blue, Brown, Magenta, Dark Brown, Light Gray,
// Gray, Steel Blue, Light Green, Light Blue, Red, Pink, Yellow, White.
constexpr std::array<int, 16> kCodeToNamed = {0, 6, 4, 19, 13, 14, 21, 18, 17, 19, 5, 7, 2, 15, 11, 1};

bool IsNamed(int index) { return index >= 0 && index < static_cast<int>(kNamed.size()); }
// The sign is tested first because % keeps the sign of its left operand, and a negative remainder
// would index outside the table. 17 gives 1, -3 gives 0.
int Code(int code) { return code < 0 ? 0 : code % 16; }

}  // namespace

uint32_t Vga16Colour(int index) { return index < 0 ? 0 : kVga[static_cast<std::size_t>(index % 16)]; }

std::string ChartColourName(int index) { return IsNamed(index) ? kNamed[static_cast<std::size_t>(index)].name : ""; }

std::string ChartColourToken(int index) {
  return IsNamed(index) ? kNamed[static_cast<std::size_t>(index)].token : "CHBLK";
}

uint32_t ChartPaletteColour(int index, int palette) {
  // The 0 returned here equals a real black, so a caller cannot tell a rejected index from a black
  // entry.
  if (!IsNamed(index) || palette < 0 || palette > 3) return 0;
  return kNamed[static_cast<std::size_t>(index)].variants[static_cast<std::size_t>(palette)];
}

int NamedColourOfCode(int code) { return kCodeToNamed[static_cast<std::size_t>(Code(code))]; }

// Code 4 maps to row 13, Brown, and so to 0x426AA3; code 20 gives the same.
uint32_t CodeColour(int code) { return ChartPaletteColour(NamedColourOfCode(code), 1); }

// Compares the whole 32-bit value, so a colour with a non-zero top byte gets the fallback. The
// result is a position in kVga, not the inverse of CodeColour: 0x0000FF gives 12, while
// CodeColour(12) is 0x0800DB.
int CodeOfStandardColour(uint32_t colour, int fallback) {
  for (std::size_t i = 0; i < kVga.size(); ++i)
    if (kVga[i] == colour) return static_cast<int>(i);
  return fallback;
}

}  // namespace Vyk::DisplayManagers
