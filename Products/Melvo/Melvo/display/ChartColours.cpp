#include "ChartColours.h"

#include <array>

namespace Vyk::DisplayManagers {

namespace {

constexpr std::array<uint32_t, 16> kVga16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

struct sChartColour {
  const char* name;
  std::array<uint32_t, kChartPaletteCount> palettes;  // 0x00BBGGRR in palettes 0, 1, 2, 3
};

// Palette 1 is the day palette; 0, 2 and 3 the darker ones the charts switch to.
constexpr std::array<sChartColour, kChartColourCount> kChartColours = {{
    {"Black", {0x000000, 0x000000, 0xAAA0B9, 0x414141}},
    {"White", {0x787387, 0xFFFFFF, 0x0A0A0A, 0x000000}},
    {"Red", {0x000072, 0x0800DB, 0x0000CB, 0x00005E}},
    {"Orange Red", {0x004672, 0x0066FF, 0x0082FB, 0x004272}},
    {"Green", {0x3E663A, 0x088700, 0x008200, 0x004200}},
    {"Light Green", {0x566A5A, 0xB2D196, 0x5A5A00, 0x2E3200}},
    {"Blue", {0x6E4600, 0xBB4600, 0xD78200, 0x5E4200}},
    {"Light Blue", {0x6E6A6A, 0xFFF3B7, 0x5A0000, 0x2E0000}},
    {"Cyan", {0x6E6A5E, 0xFFF0D0, 0x3C0000, 0x1E0000}},
    {"Light Cyan", {0x6E6A5E, 0xFFF5EF, 0x3C0000, 0x1E0000}},
    {"Dark Yellow", {0x005A69, 0x00C3FF, 0x00D3FF, 0x006473}},
    {"Yellow", {0x006473, 0x00D3FF, 0x00C3E6, 0x005A69}},
    {"Khaki", {0x4A666E, 0xB4DBDD, 0x425256, 0x262E32}},
    {"Brown", {0x425E6E, 0x426AA3, 0x42464E, 0x262A2E}},
    {"Magenta", {0x66006A, 0xB700FF, 0xDF00D7, 0x660066}},
    {"Pink", {0x6E5272, 0xCBABFF, 0x97008B, 0x460046}},
    {"Beige", {0x6F6F6F, 0x93C3C3, 0x322829, 0x0F0C0D}},
    {"Gray", {0x6F6F6F, 0x808080, 0x6F6F6F, 0x141414}},
    {"Light Gray", {0x828282, 0xC0C0C0, 0x828282, 0x282828}},
    {"Steel Blue", {0x6E4600, 0xB48246, 0xD78200, 0x5E4200}},
    {"Bright Green", {0x1C794D, 0x00FF00, 0x007700, 0x004B00}},
    {"Dark Brown", {0x001C64, 0x004080, 0x002346, 0x001224}},
    {"Orange", {0x0024B3, 0x0080FF, 0x004080, 0x002F5E}},
    {"Purple", {0xC77CBF, 0xB450AA, 0x803880, 0x550055}},
}};

}  // namespace

uint32_t Vga16Colour(int32_t index) {
  if (index < 0) return 0;
  return kVga16[static_cast<std::size_t>(index % 16)];
}

std::string ChartColourName(int32_t index) {
  if (index < 0 || index >= kChartColourCount) return {};
  return kChartColours[static_cast<std::size_t>(index)].name;
}

uint32_t ChartPaletteColour(int32_t index, int32_t palette) {
  if (index < 0 || index >= kChartColourCount || palette < 0 || palette >= kChartPaletteCount) return 0;
  return kChartColours[static_cast<std::size_t>(index)].palettes[static_cast<std::size_t>(palette)];
}

}  // namespace Vyk::DisplayManagers
