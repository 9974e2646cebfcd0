/*
 * Checks which labels are drawn, where and at what angle, by recording the canvas calls of a label
 * renderer. A test first creates its features, then calls Start, then passes texts to Label in the
 * order in which they compete for room, and finally reads the result through Labels. The renderer
 * is kept between Label calls, so earlier labels can block later ones. The last test calls the
 * geometry helpers directly, without a canvas.
 */
#include "LabelRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"

namespace Vyk {
namespace {

using Test::Rectangle;

// Texts measure 10 pixels a character and 10 pixels high.
class MeasuringCanvas : public CRecordingCanvas {
 public:
  using CRecordingCanvas::CRecordingCanvas;
  // The size ignores font and style, so boxes can be worked out by hand: "Buoy" is 40 by 10.
  TextSize MeasureText(const std::string& text, FontFamilyIndex, FontStyle, float) override {
    return {static_cast<int32_t>(10 * text.size()), 10};
  }
};

// The order of insertion matters: DEPDW comes second and so has index 1, which the halo test
// expects.
CPresentationLibrary LibraryWithHalo() {
  CPresentationLibrary library;
  auto& palette = library.palettes.GetOrInsert("DAY");
  palette.GetOrInsert("CHBLK");
  palette.GetOrInsert("DEPDW");
  return library;
}

CTextInstruction Text(const std::string& text, uint8_t spacing = 0, int16_t group = 21) {
  CTextInstruction instruction;
  instruction.text = text;
  instruction.bodySize = 10;
  instruction.alpha = 255;
  // Labels picks out the text by this index, so it must differ from the halo's index 1.
  instruction.colour = 7;
  instruction.spacing = spacing;
  instruction.textGroup = group;
  return instruction;
}

struct LabelFixture : Test::RenderFixture {
  // Declared before the canvas, which takes its address, so that it is constructed first and
  // destroyed last.
  CPresentationLibrary library = LibraryWithHalo();
  MeasuringCanvas labels{&library, 10.0f};
  std::unique_ptr<CLabelRenderer> renderer;

  // Call it after the features and hidden are set, since hidden is handed over here once. The base
  // renderer ends with this method, so the label renderer must not depend on it afterwards.
  void Start() {
    Build();
    CRenderer base(&labels);
    base.SetDrawingContext(&context);
    base.m_HiddenTextGroups = hidden;
    renderer = std::make_unique<CLabelRenderer>(base, 0.0f);
  }

  S57::CPoint& PointAt(uint32_t id, double x, double y) {
    auto& node = topology.cell.isolatedNodes[id];
    node.x = x;
    node.y = y;
    return topology.Point(id, &node);
  }

  void Label(const S57::CFeature& feature, const CTextInstruction& text) {
    CPresentation presentation(&feature);
    presentation.displayPriority = 8;
    presentation.instructions.push_back(text);
    renderer->Render(presentation);
  }

  // The texts drawn in their own colour (the fifth call of each halo), with where and at what angle.
  std::vector<CCanvasCall> Labels() const {
    std::vector<CCanvasCall> drawn;
    for (const auto& call : labels.Calls())
      if ((call.op == CanvasOp::DrawText || call.op == CanvasOp::DrawRotatedText) && call.index == 7) drawn.push_back(call);
    return drawn;
  }

  std::set<uint16_t> hidden;
};

TEST_F(LabelFixture, HaloIsFourCopiesInDeepWaterColour) {
  auto& point = PointAt(1, 100, 100);
  Start();
  Label(point, Text("Buoy"));
  const auto& calls = labels.Calls();
  ASSERT_EQ(calls.size(), 5u);
  // One pixel below, above, right and left, as y points down; the order is checked too.
  const DevicePoint around[4] = {{100, 101}, {100, 99}, {101, 100}, {99, 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].at, around[i]);
    EXPECT_EQ(calls[i].index, 1);  // DEPDW's place in the palette
    EXPECT_EQ(calls[i].text, "Buoy");
  }
  // The text itself comes last, so that it lies on top of its halo.
  EXPECT_EQ(calls[4].at, (DevicePoint{100, 100}));
  EXPECT_EQ(calls[4].index, 7);
}

TEST_F(LabelFixture, SecondLabelAtTheSamePlaceIsNotDrawn) {
  auto& first = PointAt(1, 100, 100);
  auto& second = PointAt(2, 100, 100);
  auto& apart = PointAt(3, 100, 110);  // box touches the first one's: no overlap
  Start();
  Label(first, Text("One"));
  Label(second, Text("Two"));
  Label(apart, Text("Three"));
  const auto drawn = Labels();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "One");
  EXPECT_EQ(drawn[1].text, "Three");
}

TEST_F(LabelFixture, HiddenTextGroupIsNotDrawn) {
  auto& point = PointAt(1, 100, 100);
  hidden = {21};
  Start();
  Label(point, Text("Hidden", 0, 21));
  // Both labels share one point, so this also shows that a hidden label does not reserve its
  // place.
  Label(point, Text("Shown", 0, 22));
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(Labels()[0].text, "Shown");
}

struct LinePlaceCase {
  const char* name;
  std::vector<int> taken;  // x of point labels placed before
  int expected;            // x of the line label; -1 none
};

class LinePlace : public LabelFixture, public testing::WithParamInterface<LinePlaceCase> {};

// The line is 1000 pixels long, so x is ten times the percentage along it. The order tried is 50,
// 60, 45, 65, 40, 70 and 35 percent.
TEST_P(LinePlace, TriesPositionsOutwardsFromTheMiddle) {
  const auto ids = Path(100, {{0, 0}, {1000, 0}}, false);
  auto& line = LineOf(50, ids);
  uint32_t id = 1;
  std::vector<S57::CPoint*> points;
  for (int x : GetParam().taken) points.push_back(&PointAt(id++, x, 0));
  Start();
  // The point labels must go first to occupy their places. Each is 10 pixels wide, so one taken
  // position leaves the next, at least 50 pixels away, free.
  for (auto* point : points) Label(*point, Text("A"));
  Label(line, Text("L"));
  const auto drawn = Labels();
  ASSERT_EQ(drawn.size(), GetParam().taken.size() + (GetParam().expected >= 0 ? 1 : 0));
  if (GetParam().expected >= 0) {
    EXPECT_EQ(drawn.back().text, "L");
    EXPECT_EQ(drawn.back().at, (DevicePoint{GetParam().expected, 0}));
  }
}

// Each case blocks the position the previous case expected, which proves the order step by step.
// With all seven blocked, the line gets no label.
INSTANTIATE_TEST_SUITE_P(Positions, LinePlace,
                         testing::Values(LinePlaceCase{"Middle", {}, 500}, LinePlaceCase{"MiddleTaken", {500}, 600},
                                         LinePlaceCase{"ThenFortyFive", {500, 600}, 450},
                                         LinePlaceCase{"ThenSixtyFive", {500, 600, 450}, 650},
                                         LinePlaceCase{"ThenForty", {500, 600, 450, 650}, 400},
                                         LinePlaceCase{"ThenSeventy", {500, 600, 450, 650, 400}, 700},
                                         LinePlaceCase{"ThenThirtyFive", {500, 600, 450, 650, 400, 700}, 350},
                                         LinePlaceCase{"AllTaken", {500, 600, 450, 650, 400, 700, 350}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelFixture, ShortLineIsNotLabelled) {
  // The lengths 19 and 21 lie on either side of 20, twice the width of the one-character text.
  const auto shortIds = Path(100, {{0, 0}, {19, 0}}, false);
  const auto longIds = Path(200, {{0, 50}, {21, 50}}, false);
  auto& shortLine = LineOf(50, shortIds);
  auto& longLine = LineOf(51, longIds);
  Start();
  Label(shortLine, Text("S"));
  Label(longLine, Text("L"));
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(Labels()[0].text, "L");
}

TEST_F(LabelFixture, TextAlongTheLineIsNeverUpsideDown) {
  // On the device the line runs at 120 degrees (y points down).
  const auto ids = Path(100, {{500, 0}, {500 - 400, 400 * std::sqrt(3.0)}}, false);
  auto& line = LineOf(50, ids);
  Start();
  Label(line, Text("Contour", 0x80));
  const auto drawn = Labels();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].op, CanvasOp::DrawRotatedText);
  // At 120 degrees the text would be upside down, so it is turned by 180 to -60.
  EXPECT_NEAR(drawn[0].value, -60.0, 0.1);
}

// The centre (100, 100) falls in the hole, so the label has to move. Its new place is the hole's
// corner, on the boundary and no longer inside.
TEST_F(LabelFixture, AreaLabelLeavesAHoleAtItsCentre) {
  const auto outer = Path(100, {{0, 0}, {200, 0}, {200, 200}, {0, 200}}, true);
  const auto hole = Path(200, {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, true);
  auto& area = AreaOf(50, {outer, hole});
  Start();
  Label(area, Text("Bay"));
  const auto drawn = Labels();
  ASSERT_EQ(drawn.size(), 1u);
  // From the centre (100, 100) half way to vertex 1 (200, 0).
  EXPECT_EQ(drawn[0].at, (DevicePoint{150, 50}));
}

TEST(LabelGeometry, OverlapHullAndThinning) {
  const Ring a{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The last argument tells whether mere contact counts: the next two checks use the same pair of
  // squares, sharing the edge x = 10.
  EXPECT_TRUE(Label::PolygonsOverlap(a, a, false));
  EXPECT_FALSE(Label::PolygonsOverlap(a, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, false));
  EXPECT_TRUE(Label::PolygonsOverlap(a, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}, true));
  // Each corner of the square lies on an edge of the diamond, such as (10, 0) between (5, -5) and
  // (15, 5). No vertex is strictly inside the other polygon and no edges properly cross, so
  // testing for those alone would miss this overlap.
  EXPECT_TRUE(Label::PolygonsOverlap(a, {{5, -5}, {15, 5}, {5, 15}, {-5, 5}}, false));
  EXPECT_EQ(Label::ConvexHull({{0, 0}, {5, 1}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}),
            (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // Distance is measured from the last point kept: 7 is dropped because it is only 1 from 6, while
  // 12 is 6 away and stays.
  EXPECT_EQ(Label::ThinRing({{0, 0}, {3, 0}, {6, 0}, {7, 0}, {12, 0}}, 5.0), (Ring{{0, 0}, {6, 0}, {12, 0}}));
  // A ring of one point thins to nothing, so callers must expect an empty result.
  EXPECT_TRUE(Label::ThinRing({{1, 1}}, 5.0).empty());
  // A long thin box is narrowest across its long sides.
  EXPECT_NEAR(Label::MinimumWidthDirection({{0, 0}, {100, 0}, {100, 10}, {0, 10}}), 0.0, 1e-9);
  EXPECT_EQ(Label::Upright(120.0), -60.0);
  EXPECT_EQ(Label::Upright(-135.0), 45.0);
  EXPECT_EQ(Label::SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}), Label::SegmentsCross);
  // The segments share only the end point (10, 0), which counts as touching, whereas the pair
  // above crosses at (5, 5).
  EXPECT_EQ(Label::SegmentsIntersect({0, 0}, {10, 0}, {10, 0}, {20, 5}), Label::SegmentsTouch);
  // The point lies on the edge x = 10, so the flag alone decides the answer.
  EXPECT_TRUE(Label::PointInPolygon({10, 5}, a, true));
  EXPECT_FALSE(Label::PointInPolygon({10, 5}, a, false));
}

}  // namespace
}  // namespace Vyk
