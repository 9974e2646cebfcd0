/*
 * Checks the chart colour lookups by index: the sixteen VGA colours, the colour names, and the
 * colours of the numbered palettes, each with indices outside its range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ChartColours.h"

using namespace Vyk::DisplayManagers;

namespace {

TEST(ChartColoursTest, VgaColoursWrapAndRefuseNegatives) {
  struct sCase {
    int32_t index;
    uint32_t colour;
  };
  // Indices wrap at 16, so 17 gives the colour of 1 and 31 that of 15. Negative ones are not
  // wrapped but give 0.
  const sCase cases[] = {{0, 0x000000}, {1, 0x800000}, {4, 0x000080},  {7, 0xC0C0C0},  {8, 0x808080},
                         {11, 0xFFFF00}, {12, 0x0000FF}, {15, 0xFFFFFF}, {16, 0x000000}, {31, 0xFFFFFF},
                         {17, 0x800000}, {-1, 0},        {INT32_MIN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Vga16Colour(c.index), c.colour);
  }
}

TEST(ChartColoursTest, NamesCoverTheTwentyFourColoursOnly) {
  EXPECT_EQ(ChartColourName(0), "Black");
  EXPECT_EQ(ChartColourName(3), "Orange Red");
  EXPECT_EQ(ChartColourName(19), "Steel Blue");
  EXPECT_EQ(ChartColourName(23), "Purple");
  EXPECT_EQ(ChartColourName(24), "");
  EXPECT_EQ(ChartColourName(-1), "");
  for (int32_t i = 0; i < kChartColourCount; ++i) EXPECT_FALSE(ChartColourName(i).empty()) << i;
}

TEST(ChartColoursTest, PaletteColoursAndOutOfRange) {
  // The head-up display's amber on black in the day palette.
  EXPECT_EQ(ChartPaletteColour(0, 1), 0x000000u);
  EXPECT_EQ(ChartPaletteColour(11, 1), 0x00D3FFu);
  EXPECT_EQ(ChartPaletteColour(1, 1), 0xFFFFFFu);
  EXPECT_EQ(ChartPaletteColour(2, 1), 0x0800DBu);  // red: low byte is red
  EXPECT_EQ(ChartPaletteColour(0, 2), 0xAAA0B9u);
  EXPECT_EQ(ChartPaletteColour(23, 3), 0x550055u);
  // A refused index or palette number gives 0, which is also the black of index 0 in palette 1, so
  // the value alone does not tell a caller that the lookup failed.
  EXPECT_EQ(ChartPaletteColour(24, 1), 0u);
  EXPECT_EQ(ChartPaletteColour(-1, 1), 0u);
  EXPECT_EQ(ChartPaletteColour(11, 4), 0u);
  EXPECT_EQ(ChartPaletteColour(11, -1), 0u);
}

}  // namespace
