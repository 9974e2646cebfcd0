// The colour bar's layout: segment lengths in both size modes and orientations, margins, gaps,
// strips, labels with their points, alignments and colours, and what makes the bar empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorScaleBar.h"
#include "ColorTestSupport.h"

using namespace Vyk::Color;
using Vyk::colormap::colormap;
using Vyk::colormap::colorvaluemapping;
using Vyk::colormap::RGB;
using Vyk::colormap::segment;

namespace {

using namespace ColorTest;

colormap Map(std::initializer_list<segment> segments) {
  colormap map;
  for (const segment& s : segments) map.AddSegment(s);
  map.ComputeSlopes();
  return map;
}

// Three segments of unequal spans: 0..10, 10..20, 20..50.
const colormap kThree = Map({Segment(0, kRed, 10, kGreen), Segment(10, kGreen, 20, kBlue), Segment(20, kBlue, 50, kRed)});

std::vector<sPixelRect> Rects(const sColorScaleLayout& layout) {
  std::vector<sPixelRect> rects;
  for (const auto& s : layout.segments) rects.push_back(s.rect);
  return rects;
}

struct BarCase {
  const char* name;
  int32_t orientation;
  int32_t mode;
  int32_t space;
  float size;
  std::vector<sPixelRect> expected;
};

class ColorScaleBarLengths : public ::testing::TestWithParam<BarCase> {};

// A legend of 40 x 300 at (100, 50), margins left 1, right 2, top 3, bottom 4. Vertical bar:
// (101, 53)-(138, 346), 293 long; horizontal: (104, 51)-(397, 88), 293 long.
TEST_P(ColorScaleBarLengths, SegmentRectangles) {
  const BarCase& c = GetParam();
  CColorLegend legend;
  legend.segmentSizeMode = c.mode;
  legend.space = c.space;
  legend.marginLeft = 1;
  legend.marginRight = 2;
  legend.marginTop = 3;
  legend.marginBottom = 4;
  CColorScale scale;
  scale.orientation = c.orientation;
  scale.sizeFactor = c.size;
  const sColorScaleLayout layout = scale.LayoutAt({100, 50}, kThree, legend, colorvaluemapping(kThree), IColorScaleLabel());
  EXPECT_EQ(Rects(layout), c.expected);
  for (const auto& s : layout.segments) {
    EXPECT_EQ(s.length, layout.vertical ? s.rect.bottom - s.rect.top : s.rect.right - s.rect.left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ColorScale, ColorScaleBarLengths,
    ::testing::Values(
        // SPREAD: (293 - 0) / 3 = 97 each, from the bottom up.
        BarCase{"SpreadVertical", CColorScale::kVertical, CColorLegend::kSizeSpread, 0, 1.0f,
                {{101, 249, 138, 346}, {101, 152, 138, 249}, {101, 55, 138, 152}}},
        // Space 5: G = 10, (293 - 10) / 3 = 94, gaps of 5.
        BarCase{"SpreadVerticalSpace5", CColorScale::kVertical, CColorLegend::kSizeSpread, 5, 1.0f,
                {{101, 252, 138, 346}, {101, 153, 138, 247}, {101, 54, 138, 148}}},
        BarCase{"SpreadHorizontal", CColorScale::kHorizontal, CColorLegend::kSizeSpread, 0, 1.0f,
                {{104, 51, 201, 88}, {201, 51, 298, 88}, {298, 51, 395, 88}}},
        // AUTO: 50 values over 293 pixels: 0..58, 58..117, 117..293.
        BarCase{"AutoVertical", CColorScale::kVertical, CColorLegend::kSizeAuto, 0, 1.0f,
                {{101, 288, 138, 346}, {101, 229, 138, 288}, {101, 53, 138, 229}}},
        // AUTO with space 5: 50 values over 283 pixels, g = 0, 5, 10: 0..56, 61..118, 123..293.
        BarCase{"AutoHorizontalSpace5", CColorScale::kHorizontal, CColorLegend::kSizeAuto, 5, 1.0f,
                {{104, 51, 160, 88}, {165, 51, 222, 88}, {227, 51, 397, 88}}},
        // Size factor 0.5: legend 20 x 150, margins 0, 1, 1, 2: bar (100, 51)-(119, 198), 147
        // long, spread 49 each.
        BarCase{"HalfSizeSpread", CColorScale::kVertical, CColorLegend::kSizeSpread, 0, 0.5f,
                {{100, 149, 119, 198}, {100, 100, 119, 149}, {100, 51, 119, 100}}},
        // Gaps longer than the bar: no rectangles at all.
        BarCase{"GapsFillTheBar", CColorScale::kVertical, CColorLegend::kSizeSpread, 200, 1.0f, {}},
        BarCase{"GapsFillTheBarAuto", CColorScale::kVertical, CColorLegend::kSizeAuto, 200, 1.0f, {}}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// A vertical SPREAD bar of 300 pixels with three segments: 100 each; with space 5, 96 each.
TEST(ColorScale, SpreadOf300Pixels) {
  CColorLegend legend;
  legend.segmentSizeMode = CColorLegend::kSizeSpread;
  const sPixelRect rect{0, 0, 40, 300};
  const colorvaluemapping mapping(kThree);
  sColorScaleLayout layout = CColorScale().Layout(rect, kThree, legend, mapping, IColorScaleLabel());
  EXPECT_EQ(Rects(layout), (std::vector<sPixelRect>{{0, 200, 40, 300}, {0, 100, 40, 200}, {0, 0, 40, 100}}));
  legend.space = 5;
  layout = CColorScale().Layout(rect, kThree, legend, mapping, IColorScaleLabel());
  EXPECT_EQ(Rects(layout), (std::vector<sPixelRect>{{0, 204, 40, 300}, {0, 103, 40, 199}, {0, 2, 40, 98}}));
}

// An empty map (or one of a single value in AUTO) draws nothing, not even the background.
TEST(ColorScale, NothingToDrawGivesAnEmptyLayout) {
  CColorLegend legend;
  legend.backgroundShown = true;
  const colormap empty;
  const sColorScaleLayout none = CColorScale().Layout({0, 0, 40, 300}, empty, legend, colorvaluemapping(empty), IColorScaleLabel());
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(none.backgroundShown);
  EXPECT_TRUE(none.texts.empty());
  const colormap flat = Map({Segment(5, kRed, 5, kBlue)});
  EXPECT_TRUE(CColorScale().Layout({0, 0, 40, 300}, flat, legend, colorvaluemapping(flat), IColorScaleLabel()).Empty());
  const sColorScaleLayout drawn = CColorScale().Layout({0, 0, 40, 300}, kThree, legend, colorvaluemapping(kThree), IColorScaleLabel());
  EXPECT_TRUE(drawn.backgroundShown);
  EXPECT_EQ(drawn.legendRect, (sPixelRect{0, 0, 40, 300}));
}

// Strips run from the bottom row up (vertical) or the left column right, each a step of
// (to - from) / length further, coloured from the map used (reversed when the bar is).
TEST(ColorScale, StripsAndTheirColours) {
  const colormap map = Map({Segment(0, kRed, 10, kBlue)});
  CColorLegend legend;
  legend.width = 4;
  legend.height = 20;
  struct Strip {
    sPixelRect rect;
    bool has;
    uint32_t color;
  };
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    CColorScale scale;
    scale.reverse = reverse;
    const sColorScaleLayout layout = scale.LayoutAt({0, 0}, map, legend, colorvaluemapping(map), IColorScaleLabel());
    ASSERT_EQ(layout.segments.size(), 1u);
    std::vector<Strip> strips;
    layout.ForEachStrip(layout.segments[0], [&](const sPixelRect& r, bool has, uint32_t c) { strips.push_back({r, has, c}); });
    ASSERT_EQ(strips.size(), 20u);
    EXPECT_EQ(strips[0].rect, (sPixelRect{0, 19, 4, 20}));
    EXPECT_EQ(strips[19].rect, (sPixelRect{0, 0, 4, 1}));
    // Strip 5 has the value 2.5: red 255 + trunc(-63.75) = 192, blue 63 (the other way round
    // when reversed).
    EXPECT_EQ(strips[0].color, reverse ? 0xFF0000u : 0x0000FFu);
    EXPECT_EQ(strips[5].color, reverse ? 0xC0003Fu : 0x3F00C0u);
    for (const Strip& s : strips) EXPECT_TRUE(s.has);
  }
  CColorScale horizontal;
  horizontal.orientation = CColorScale::kHorizontal;
  const sColorScaleLayout layout = horizontal.LayoutAt({10, 10}, map, legend, colorvaluemapping(map), IColorScaleLabel());
  std::vector<sPixelRect> rects;
  layout.ForEachStrip(layout.segments[0], [&](const sPixelRect& r, bool, uint32_t) { rects.push_back(r); });
  ASSERT_EQ(rects.size(), 20u);
  EXPECT_EQ(rects[0], (sPixelRect{10, 10, 11, 14}));
  EXPECT_EQ(rects[19], (sPixelRect{29, 10, 30, 14}));
}

// Labels: from labels always, to labels where the colours differ and the next segment does not
// start at the same value; points, alignments, colours and the mapping's values.
TEST(ColorScale, LabelsVertical) {
  // 0..10 red to green, 10..20 green to green (one colour), 25..50 blue to red.
  const colormap map =
      Map({Segment(0, kRed, 10, kGreen), Segment(10, kGreen, 20, kGreen), Segment(25, kBlue, 50, kRed)});
  CColorLegend legend;
  legend.segmentSizeMode = CColorLegend::kSizeSpread;
  legend.textOffset = 20;
  colorvaluemapping mapping(map);
  mapping.SetEnabled(true);
  mapping.SetValueRange(-100, 0);  // map 0..50 shows -100..0
  CColorScale scale;
  scale.sizeFactor = 1.0f;
  scale.highlightedSegment = 1;
  const sColorScaleLayout layout = scale.Layout({0, 0, 40, 300}, map, legend, mapping, IColorScaleLabel());
  ASSERT_EQ(layout.segments.size(), 3u);
  EXPECT_FALSE(layout.segments[0].highlighted);
  EXPECT_TRUE(layout.segments[1].highlighted);
  const uint32_t center = kTextAlignCenter;
  // Inverse segment colours: ~colour & 0xC0C0C0. Red 0x0000FF -> 0xC0C000, green -> 0xC000C0,
  // blue -> 0x00C0C0.
  // Segment 0 ends at 10 where segment 1 starts: no to label; segment 1 has one colour: none;
  // segment 2 is the last: from and to labels.
  const std::vector<sScaleText> expected = {
      {"-100.0", {20, 300}, center | kTextAlignBottom, 0xC0C000},
      {"-80.0", {20, 200}, center | kTextAlignBottom, 0xC000C0},
      {"-50.0", {20, 100}, center | kTextAlignBottom, 0x00C0C0},
      {"0.0", {20, 0}, center | kTextAlignTop, 0xC0C000},
  };
  EXPECT_EQ(layout.texts, expected);
  EXPECT_EQ(layout.font.height, 12);

  // Text switched off: no texts; single colour mode: the legend's text colour.
  legend.textShown = false;
  EXPECT_TRUE(scale.Layout({0, 0, 40, 300}, map, legend, mapping, IColorScaleLabel()).texts.empty());
  legend.textShown = true;
  legend.textColorMode = CColorLegend::kTextSingle;
  legend.textColor = 0x123456;
  for (const auto& text : scale.Layout({0, 0, 40, 300}, map, legend, mapping, IColorScaleLabel()).texts)
    EXPECT_EQ(text.color, 0x123456u);
  legend.textColorMode = CColorLegend::kTextSegment;
  EXPECT_EQ(scale.Layout({0, 0, 40, 300}, map, legend, mapping, IColorScaleLabel()).texts[0].color, 0x0000FFu);
}

TEST(ColorScale, LabelsHorizontalAlignmentsAndFallbacks) {
  const colormap map = Map({Segment(0, kRed, 10, kBlue), Segment(20, kBlue, 30, kRed)});
  CColorLegend legend;
  legend.segmentSizeMode = CColorLegend::kSizeSpread;
  legend.textOffset = 5;
  legend.textColorMode = CColorLegend::kTextSingle;
  legend.font.height = 10;
  CColorScale scale;
  scale.orientation = CColorScale::kHorizontal;
  scale.sizeFactor = 2.0f;
  colorvaluemapping mapping(map);
  mapping.SetEnabled(true);  // no value range: every FromMap answers with the previous label
  struct Case {
    int32_t align;
    uint32_t from;
    uint32_t to;
  };
  for (const Case& c : {Case{0, kTextAlignLeft, kTextAlignRight}, Case{1, kTextAlignCenter, kTextAlignCenter},
                        Case{2, kTextAlignRight, kTextAlignLeft}}) {
    SCOPED_TRACE(c.align);
    legend.textAlign = c.align;
    const sColorScaleLayout layout = scale.Layout({0, 0, 200, 40}, map, legend, mapping, IColorScaleLabel());
    ASSERT_EQ(layout.texts.size(), 4u);
    // Segments 0..100 and 100..200; labels 10 pixels (5 x 2) below the top.
    EXPECT_EQ(layout.texts[0].at, (sPixelPoint{0, 10}));
    EXPECT_EQ(layout.texts[1].at, (sPixelPoint{100, 10}));
    EXPECT_EQ(layout.texts[2].at, (sPixelPoint{100, 10}));
    EXPECT_EQ(layout.texts[3].at, (sPixelPoint{200, 10}));
    EXPECT_EQ(layout.texts[0].align, c.from);
    EXPECT_EQ(layout.texts[1].align, c.to);
    for (const auto& text : layout.texts) EXPECT_EQ(text.text, "0.0");  // 0 for the first, then kept
    EXPECT_EQ(layout.font.height, 20);
  }
}

}  // namespace
