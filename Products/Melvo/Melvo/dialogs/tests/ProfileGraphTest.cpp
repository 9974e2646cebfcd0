// The profile plot: tick steps, and the pixels of a small two-segment profile worked out by hand.

#include "ProfileGraph.h"

#include <gtest/gtest.h>

#include <string>

#include "DrawContext.h"

using namespace Vyk;
using Canvas::CDrawContext;
using Canvas::CImage;
using Canvas::COLORREF;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF, kBand = 0x00FFFF;

TEST(ProfileGraphSteps, ByLengthAndRange) {
  struct sCase {
    double value;
    int horizontal, vertical;
  };
  // The 750-unit profile of heights -12.5..-3.0 (range 9.5): the length table gives 200.
  for (const sCase& c : {sCase{750, 200, 250}, sCase{9.5, 20, 2}, sCase{100, 100, 100}, sCase{99.9, 20, 20},
                         sCase{499, 100, 100}, sCase{4999, 1000, 250}, sCase{20000, 5000, 250}, sCase{4.9, 20, 1},
                         sCase{24, 20, 5}, sCase{49, 20, 10}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CProfileGraphPainter::HorizontalStep(c.value), c.horizontal);
    EXPECT_EQ(CProfileGraphPainter::VerticalStep(c.value), c.vertical);
  }
}

// 200 x 120 pixels; two segments of 50 units along x: length 100, heights -10..-2, so one unit
// across is one pixel and one unit up ten pixels; column x = 90 + distance, row y = 90 - 10 (h + 10).
class ProfileGraph : public ::testing::Test {
 protected:
  ProfileGraph() {
    sProfileGraphSegment first{0, 0, 50, 0, {}};
    first.points = {{0, 0, -10, 0}, {0.4, 0, -9, 0.4}, {20, 0, -6, 20}, {50, 0, -8, 50}};
    sProfileGraphSegment second{50, 0, 100, 0, {}};
    second.points = {{70, 0, -2, 70}, {99, 0, -4, 99}};
    profile.segments = {first, second};
    colormap::colormap map;
    colormap::segment red;
    red.fromValue = -20;
    red.toValue = 0;
    red.fromColor = red.toColor = colormap::RGB{255, 0, 0};
    map.AddSegment(red);
    painter.SetColours(map, -20, 0, 0x00FF00, 0xFF0000);
    painter.SetProfile(&profile);
  }
  COLORREF At(int x, int y) {
    CDrawContext dc(&image);
    return dc.GetPixel(x, y);
  }
  // The colours of column x from row top to row bottom (inclusive), as one text of letters.
  std::string Column(int x, int top, int bottom) {
    std::string text;
    for (int y = top; y <= bottom; ++y) {
      const COLORREF c = At(x, y);
      text += c == kWhite ? 'w' : c == kBlack ? 'k' : c == kRed ? 'r' : c == kBand ? 'b' : '?';
    }
    return text;
  }
  sProfileGraph profile;
  CProfileGraphPainter painter;
  CImage image{200, 120};
};

TEST_F(ProfileGraph, PixelsWithStripBandAndSeparators) {
  painter.Paint(image);
  // Axes at x 88 and y 120 - 28; a vertical tick at -8 (row 70) from x 85; the horizontal tick at 0.
  EXPECT_EQ(At(88, 50), kBlack);
  EXPECT_EQ(At(120, 92), kBlack);
  EXPECT_EQ(At(86, 70), kBlack);
  EXPECT_EQ(At(90, 93), kBlack);
  // Column 90 holds heights -10 (row 90) and -9 (row 80): white down to the middle row 85, the
  // band from 80 to 89, the black middle pixel.
  EXPECT_EQ(Column(90, 10, 90), std::string(70, 'w') + "bbbbbkbbbbw");
  // Column 110: one height, row 50: white above, the middle pixel, the strip's red below.
  EXPECT_EQ(Column(110, 10, 90), std::string(40, 'w') + "k" + std::string(39, 'r') + "w");
  // Column 100 lies between points: cleared white.
  EXPECT_EQ(Column(100, 10, 89), std::string(80, 'w'));
  // The separator after the first segment (x 140) is dashed black over the column's white.
  const std::string separator = Column(140, 10, 69);
  const auto blacks = std::count(separator.begin(), separator.end(), 'k');
  EXPECT_GT(blacks, 10);
  EXPECT_LT(blacks, 60);
  EXPECT_EQ(separator.find_first_not_of("wk"), std::string::npos);
  // Right of the last point nothing covers the columns: white, also the second separator's.
  EXPECT_EQ(Column(190, 10, 89), std::string(80, 'w'));
  EXPECT_EQ(painter.Covered()[90] + painter.Covered()[110] + painter.Covered()[140] + painter.Covered()[160] +
                painter.Covered()[189],
            5);
  EXPECT_EQ(painter.Covered()[100], 0);
}

TEST_F(ProfileGraph, ColourScaleWithoutFillLeavesUncoveredColumnsWhite) {
  painter.verticalFill = false;
  painter.noiseMargin = false;
  painter.separators = false;
  painter.Paint(image);
  // A covered column is coloured from the bottom row up to its middle row.
  EXPECT_EQ(Column(110, 10, 90), std::string(40, 'w') + "k" + std::string(40, 'r'));
  EXPECT_EQ(Column(100, 10, 90), std::string(81, 'w'));
  EXPECT_EQ(Column(150, 10, 90), std::string(81, 'w'));
}

TEST_F(ProfileGraph, FlatOrEmptyProfilesDrawWithoutDividingByZero) {
  for (auto& segment : profile.segments)
    for (auto& p : segment.points) p.height = -5.0;
  painter.Paint(image);
  EXPECT_EQ(At(110, 90), kBlack);  // every height on the bottom row
  profile.segments = {sProfileGraphSegment{3, 3, 3, 3, {{3, 3, -1, 0}}}};
  painter.Paint(image);
  EXPECT_EQ(At(90, 90), kBlack);
  painter.SetProfile(nullptr);
  painter.Paint(image);
  EXPECT_EQ(Column(88, 0, 119), std::string(120, 'w'));
}

}  // namespace
