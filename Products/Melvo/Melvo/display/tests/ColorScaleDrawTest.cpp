// Painting the colour bar: the strips, background and outline by their pixels, the labels by
// where their ink lies and its colour, and the colour scale manager drawing into a canvas.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ColorLegendFile.h"
#include "ColorScaleBar.h"
#include "ColorScaleManager.h"
#include "ColorTestSupport.h"
#include "DrawContext.h"
#include "Image.h"
#include "TempFolder.h"

using namespace Vyk::Color;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::colormap::colormap;
using Vyk::colormap::colorvaluemapping;
using Vyk::colormap::RGB;
using Rgb = std::array<int, 3>;  // red, green, blue of an opaque pixel

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

Rgb RgbAt(const CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  EXPECT_EQ(p >> 24, 255u) << "at " << x << ", " << y;
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Two segments of 8 values each:
//   0..8  black (0, 0, 0) to red (240, 0, 0)     8..16 (0, 0, 16) to (0, 0, 240)
colormap TwoSegments() {
  colormap map;
  map.AddSegment(ColorTest::Segment(0, RGB{0, 0, 0}, 8, RGB{240, 0, 0}));
  map.AddSegment(ColorTest::Segment(8, RGB{0, 0, 16}, 16, RGB{0, 0, 240}));
  map.ComputeSlopes();
  return map;
}

// A legend of 10 x 20 pixels with 2-pixel margins, spread segments, a background of (1, 2, 3)
// and no text: the bar is 16 pixels long, 8 per segment, one strip per value. Strip k of the
// first segment has value k, red 30 k; strip k of the second has value 8 + k, blue 16 + 28 k.
CColorLegend SmallLegend() {
  CColorLegend legend;
  legend.width = 10;
  legend.height = 20;
  legend.marginLeft = legend.marginRight = legend.marginTop = legend.marginBottom = 2;
  legend.segmentSizeMode = CColorLegend::kSizeSpread;
  legend.backgroundShown = true;
  legend.backgroundColor = 0x030201;
  legend.textShown = false;
  return legend;
}

Rgb StripColour(int index) {  // index 0..15 along the bar
  return index < 8 ? Rgb{30 * index, 0, 0} : Rgb{0, 0, 16 + 28 * (index - 8)};
}

struct sOrientationCase {
  const char* name;
  int32_t orientation;
};

class ColorScalePaint : public ::testing::TestWithParam<sOrientationCase> {};

// The legend at (5, 5). Vertical: legend (5, 5)-(15, 25), bar (7, 7)-(13, 23), strip i on row
// 22 - i. Horizontal: legend (5, 5)-(25, 15), bar (7, 7)-(23, 13), strip i on column 7 + i.
TEST_P(ColorScalePaint, StripsBackgroundAndOutline) {
  const bool vertical = GetParam().orientation == CColorScale::kVertical;
  const colormap map = TwoSegments();
  CColorScale scale;
  scale.orientation = GetParam().orientation;
  scale.highlightedSegment = 1;
  CImage image(40, 40);
  image.Clear(kWhite);
  CDrawContext dc(&image);
  scale.DrawAt(&dc, {5, 5}, map, SmallLegend(), colorvaluemapping(map), IColorScaleLabel());

  // Pixel (along, across) of the bar: along 0..15 from its start, across 0..5.
  auto barPixel = [&](int along, int across) {
    return vertical ? RgbAt(image, 7 + across, 22 - along) : RgbAt(image, 7 + along, 7 + across);
  };
  constexpr Rgb kBlack{0, 0, 0};
  for (int along = 0; along < 16; ++along)
    for (int across = 0; across < 6; ++across) {
      SCOPED_TRACE("along " + std::to_string(along) + ", across " + std::to_string(across));
      // The second segment (strips 8..15) carries the outline of the highlighted segment, in the
      // context's pen (black, one pixel), around its rectangle: its first and last strips and
      // its two long edges.
      const bool outline = along >= 8 && (along == 8 || along == 15 || across == 0 || across == 5);
      EXPECT_EQ(barPixel(along, across), outline ? kBlack : StripColour(along));
    }
  // The margins hold the background; outside the legend the image is as it was.
  const Rgb kBackground{1, 2, 3};
  EXPECT_EQ(RgbAt(image, 5, 5), kBackground);
  EXPECT_EQ(RgbAt(image, 6, 10), kBackground);
  EXPECT_EQ(vertical ? RgbAt(image, 14, 24) : RgbAt(image, 24, 14), kBackground);
  EXPECT_EQ(vertical ? RgbAt(image, 10, 23) : RgbAt(image, 23, 10), kBackground);
  EXPECT_EQ(RgbAt(image, 4, 4), (Rgb{255, 255, 255}));
  EXPECT_EQ(vertical ? RgbAt(image, 15, 10) : RgbAt(image, 25, 10), (Rgb{255, 255, 255}));
  EXPECT_EQ(vertical ? RgbAt(image, 10, 25) : RgbAt(image, 10, 15), (Rgb{255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(ColorScale, ColorScalePaint,
                         ::testing::Values(sOrientationCase{"Vertical", CColorScale::kVertical},
                                           sOrientationCase{"Horizontal", CColorScale::kHorizontal}),
                         [](const ::testing::TestParamInfo<sOrientationCase>& info) {
                           return std::string(info.param.name);
                         });

// An empty map paints nothing, not even the background; a null context is ignored.
TEST(ColorScalePaintEdges, EmptyMapPaintsNothing) {
  CImage image(30, 30);
  image.Clear(kWhite);
  CDrawContext dc(&image);
  const colormap empty;
  CColorScale scale;
  scale.DrawAt(&dc, {5, 5}, empty, SmallLegend(), colorvaluemapping(empty), IColorScaleLabel());
  scale.DrawAt(nullptr, {5, 5}, TwoSegments(), SmallLegend(), colorvaluemapping(TwoSegments()), IColorScaleLabel());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(image.GetPixel(x, y), kWhite) << x << ", " << y;
}

// Values that no segment covers (a gap in the map between 4 and 6) are left unfilled.
TEST(ColorScalePaintEdges, GapBetweenSegmentsStaysUnfilled) {
  colormap map;
  map.AddSegment(ColorTest::Segment(0, RGB{10, 0, 0}, 4, RGB{10, 0, 0}));
  map.AddSegment(ColorTest::Segment(6, RGB{0, 10, 0}, 10, RGB{0, 10, 0}));
  map.ComputeSlopes();
  CColorLegend legend;
  legend.width = 4;
  legend.height = 10;  // AUTO: one pixel per value, from 0 at the bottom row (9) upwards
  legend.textShown = false;
  CImage image(4, 10);
  image.Clear(kWhite);
  CDrawContext dc(&image);
  CColorScale().DrawAt(&dc, {0, 0}, map, legend, colorvaluemapping(map), IColorScaleLabel());
  EXPECT_EQ(RgbAt(image, 1, 9), (Rgb{10, 0, 0}));    // value 0
  EXPECT_EQ(RgbAt(image, 1, 6), (Rgb{10, 0, 0}));    // value 3
  EXPECT_EQ(RgbAt(image, 1, 5), (Rgb{255, 255, 255}));  // values 4..5: no segment
  EXPECT_EQ(RgbAt(image, 1, 4), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(image, 1, 3), (Rgb{0, 10, 0}));    // value 6
  EXPECT_EQ(RgbAt(image, 1, 0), (Rgb{0, 10, 0}));    // value 9
}

// Labels: a vertical bar of 10 x 100 at (10, 10) inside a legend 40 wide, text left-aligned 15
// pixels to the right of the bar's left edge, in yellow. "0.0" stands on (25, 110), "10.0"
// hangs from (25, 10). Every pixel of ink (not the black canvas) right of the bar lies within the
// two labels' boxes; each box holds ink; the ink is yellow, some of it exactly the text colour.
TEST(ColorScalePaintText, LabelInkInsideTheLabelBoxes) {
  colormap map;
  map.AddSegment(ColorTest::Segment(0, RGB{255, 0, 0}, 10, RGB{0, 0, 255}));
  map.ComputeSlopes();
  CColorLegend legend;
  legend.width = 40;
  legend.height = 100;
  legend.marginRight = 30;
  legend.textOffset = 15;
  legend.textAlign = CColorLegend::kAlignLeft;
  legend.textColorMode = CColorLegend::kTextSingle;
  legend.textColor = 0x00FFFF;  // yellow
  CImage image(120, 140);
  image.Clear(0xFF000000);
  CDrawContext dc(&image);
  const Vyk::Canvas::CFont before("DejaVu Sans", 9);
  dc.SelectFont(before);
  dc.SetTextColor(0x123456);
  dc.SetTextAlign(Vyk::Canvas::TA_RIGHT);
  CColorScale scale;
  scale.DrawAt(&dc, {10, 10}, map, legend, colorvaluemapping(map), IColorScaleLabel());

  // The context is as it was.
  EXPECT_EQ(dc.GetFont().Face(), "DejaVu Sans");
  EXPECT_EQ(dc.GetTextColor(), 0x123456u);
  EXPECT_EQ(dc.GetTextAlign(), static_cast<unsigned>(Vyk::Canvas::TA_RIGHT));
  EXPECT_EQ(dc.GetBkMode(), Vyk::Canvas::OPAQUE);

  // The labels' boxes, measured in the legend's font, a pixel of slack around each.
  dc.SelectFont(Vyk::Canvas::CFont("Arial", 12));
  const auto from = dc.GetTextExtent("0.0"), to = dc.GetTextExtent("10.0");
  ASSERT_GT(from.cx, 0);
  ASSERT_GT(to.cy, 0);
  auto inFrom = [&](int x, int y) { return x >= 24 && x <= 25 + from.cx && y >= 109 - from.cy && y <= 110; };
  auto inTo = [&](int x, int y) { return x >= 24 && x <= 25 + to.cx && y >= 9 && y <= 10 + to.cy; };
  int fromInk = 0, toInk = 0, exact = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 20; x < 120; ++x) {
      const Rgb c = RgbAt(image, x, y);
      if (c == Rgb{0, 0, 0}) continue;
      SCOPED_TRACE("ink at " + std::to_string(x) + ", " + std::to_string(y));
      EXPECT_TRUE(inFrom(x, y) || inTo(x, y));
      EXPECT_EQ(c[0], c[1]);  // yellow, however faint: red equals green, no blue
      EXPECT_EQ(c[2], 0);
      fromInk += inFrom(x, y);
      toInk += inTo(x, y);
      exact += c == Rgb{255, 255, 0};
    }
  EXPECT_GT(fromInk, 10);
  EXPECT_GT(toInk, 10);
  EXPECT_GT(exact, 0);
}

// The manager paints the bar of its level at the legend box: right of an 800 x 600 view,
// (760, 200)-(790, 400), spread segments of 100 pixels, the map from the entry's ".clr" file:
// 0 red to 10 blue, 10 blue to 20 green.
class ColorScaleManagerDraw : public ::testing::Test {
 protected:
  ColorScaleManagerDraw() {
    Vyk::Test::WriteText(folder.File("map.clr"), "0 255 0 0 10 0 0 255\n10 0 0 255 20 0 255 0\n");
    CColorLegend legend;
    legend.segmentSizeMode = CColorLegend::kSizeSpread;
    legend.width = 30;
    legend.height = 200;
    legend.textShown = false;
    CColorLegendFile(legend).Save(folder.File("legend.xml"));
    auto& entry = settings.entries.at(0);
    entry.rangeMode = 1;
    entry.colorMapFile = folder.File("map.clr");
    entry.legendFile = folder.File("legend.xml");
    entry.ranges[0] = {-40, 0, false};
    manager.LoadColorFiles();
  }

  Vyk::Test::CTempFolder folder{"colorscaledraw"};
  Vyk::DisplayManagers::CColorScaleSettings settings;
  Vyk::DisplayManagers::CColorScaleManager manager{&settings};
};

TEST_F(ColorScaleManagerDraw, PaintsTheBarOfItsLevelInTheLegendBox) {
  CImage image(800, 600);
  image.Clear(kWhite);
  CDrawContext dc(&image);
  // A new manager draws at level 11.
  ASSERT_TRUE(manager.Draw(&dc, 800, 600, 11));
  // Strip k of the first segment (row 399 - k) has value k / 10: red 255 + trunc(-255 t),
  // blue trunc(255 t), t = k / 100.
  EXPECT_EQ(RgbAt(image, 760, 399), (Rgb{255, 0, 0}));
  EXPECT_EQ(RgbAt(image, 789, 350), (Rgb{131, 0, 124}));  // k 49: 255 - 124, 124
  EXPECT_EQ(RgbAt(image, 775, 300), (Rgb{3, 0, 252}));    // k 99: 255 - 252, 252
  // Value 10 starts the second segment, the later of the two that hold it: blue.
  EXPECT_EQ(RgbAt(image, 775, 299), (Rgb{0, 0, 255}));
  EXPECT_EQ(RgbAt(image, 775, 200), (Rgb{0, 252, 3}));    // value 19.9
  // Nothing outside the box.
  EXPECT_EQ(RgbAt(image, 759, 300), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(image, 790, 300), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(image, 775, 199), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(image, 775, 400), (Rgb{255, 255, 255}));
}

TEST_F(ColorScaleManagerDraw, DrawsNothingAtAnotherLevelOrWithoutContext) {
  CImage image(800, 600);
  image.Clear(kWhite);
  CDrawContext dc(&image);
  EXPECT_FALSE(manager.Draw(&dc, 800, 600, 12));
  EXPECT_FALSE(manager.Draw(nullptr, 800, 600, 11));
  settings.shown = false;
  EXPECT_FALSE(manager.Draw(&dc, 800, 600, 11));
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 800; x += 3) ASSERT_EQ(image.GetPixel(x, y), kWhite) << x << ", " << y;
}

}  // namespace
