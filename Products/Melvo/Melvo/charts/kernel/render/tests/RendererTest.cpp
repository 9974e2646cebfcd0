/*
 * Follows presentations through the renderer to the recorded canvas calls. Building the context
 * clips the topology, and the renderer takes a feature's pieces or position from there and turns
 * its instructions into calls. Edge ownership is marked in the same context before rendering, and
 * merged symbols are held back until a flush or until merging is turned off. Parameterised tests
 * fix the size limits for symbols and the figures of depths. The last tests call the geometry
 * helpers and the context builder directly, without a canvas.
 */
#include "Renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderFixture.h"

namespace Vyk {
namespace {

using Test::Rectangle;
using Test::RenderFixture;
using Test::SolidLine;
using Test::VectorSymbol;
using testing::ElementsAre;

// The presentation keeps the address of the feature, so the feature must live until rendering is
// done.
CPresentation PresentationOf(const S57::CFeature& feature, int16_t priority, std::vector<CInstruction> instructions) {
  CPresentation presentation(&feature);
  presentation.displayPriority = priority;
  presentation.instructions = std::move(instructions);
  return presentation;
}

// The 5 comes back as the index of the text calls, and true makes the sounding visible.
CSoundingInstruction Depth(float depth) { return CSoundingInstruction{depth, 5, true}; }

// Two cases must leave the canvas untouched: geometry without instructions, and an instruction
// with neither feature nor edge to draw it on.
TEST_F(RenderFixture, NothingWithoutInstructionsOrGeometry) {
  const auto ids = Path(1, {{0, 0}, {100, 0}}, false);
  auto& line = LineOf(10, ids);
  Build();
  renderer.Render(PresentationOf(line, 5, {}));
  CPresentation bare;
  bare.instructions.push_back(SolidLine(1));
  renderer.Render(bare);
  EXPECT_TRUE(canvas.Calls().empty());
}

// Soundings and instructions are matched by position in their lists. The second sounding lies at x
// = 5000, outside the clip, and still has to use up its instruction; otherwise the depth 2 would
// be printed at (30, 10).
TEST_F(RenderFixture, SoundingsPairWithTheirInstructionsAcrossSkippedOnes) {
  auto& node = topology.cell.isolatedNodes[1];
  node.soundings = {{10, 10, 1.0f}, {5000, 10, 2.0f}, {30, 10, 3.0f}};
  auto& point = topology.Point(20, &node);
  // In S-57 this is the class of soundings, whose positions come from the node's list and not from
  // the node's own coordinates.
  point.objectClass = 129;
  Build();
  renderer.Render(PresentationOf(point, 6, {Depth(1.0f), Depth(2.0f), Depth(3.0f)}));
  const auto texts = CallsOf(CanvasOp::DrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "1");
  EXPECT_EQ(texts[0].at, (DevicePoint{10, 10}));
  EXPECT_EQ(texts[1].text, "3");
  EXPECT_EQ(texts[1].at, (DevicePoint{30, 10}));
}

// Both soundings lie inside the cell's clip and enter the context, so here the view's clip drops
// the one at x = 10 during rendering. The remaining one must still be paired with the second
// depth.
TEST_F(RenderFixture, SoundingsOutsideTheViewClipAreSkippedWhenClipping) {
  auto& node = topology.cell.isolatedNodes[1];
  node.soundings = {{10, 10, 1.0f}, {30, 10, 3.0f}};
  auto& point = topology.Point(20, &node);
  point.objectClass = 129;
  Build();
  Cad::CAreaSet view;
  view.rings.push_back(Rectangle(20, 0, 40, 20));
  renderer.SetClipArea(view);
  renderer.SetClip(true);
  renderer.Render(PresentationOf(point, 6, {Depth(1.0f), Depth(3.0f)}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"3"});
}

// Ownership is settled by the marks and not by the order of drawing, so every presentation sharing
// an edge has to be marked before the first one is rendered. Here priority 5 takes the edge from
// priority 3, and the lower line then draws nothing although it comes first.
TEST_F(RenderFixture, SharedEdgeIsDrawnOnlyByTheHighestPriority) {
  const auto ids = Path(1, {{0, 0}, {100, 0}}, false);
  auto& low = LineOf(10, ids);
  auto& high = LineOf(11, ids);
  Build();
  const auto lowPresentation = PresentationOf(low, 3, {SolidLine(1)});
  const auto highPresentation = PresentationOf(high, 5, {SolidLine(2)});
  CEdgeOwnershipMarker marker(context);
  marker.Mark(lowPresentation);
  marker.Mark(highPresentation);
  renderer.Render(lowPresentation);
  EXPECT_TRUE(canvas.Calls().empty());
  renderer.Render(highPresentation);
  const auto lines = CallsOf(CanvasOp::DrawPolyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].index, 2);
  EXPECT_EQ(lines[0].points, (std::vector<DevicePoint>{{0, 0}, {100, 0}}));
}

TEST_F(RenderFixture, TruncatedAndMaskedBoundaryEdgesAreNeverDrawn) {
  const auto ids = Path(1, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
  auto& area = AreaOf(10, {ids});
  // Usage and mask belong to this area's reference to the edge, not to the edge itself, so they
  // say nothing about other features that use it.
  area.rings[0][1].usage = S57::UsageExteriorTruncated;
  area.rings[0][2].mask = true;
  Build();
  renderer.Render(PresentationOf(area, 4, {SolidLine(1)}));
  const auto lines = CallsOf(CanvasOp::DrawPolyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points, (std::vector<DevicePoint>{{0, 0}, {0, 100}}));
  EXPECT_EQ(lines[1].points, (std::vector<DevicePoint>{{100, 0}, {0, 0}}));
  // Edge by edge (a multi-segment instruction) the same two edges stay out.
  canvas.ClearLog();
  CLineInstruction perEdge;
  // Four colours for four edges make it visible which edge got which segment. The skipped edges 2
  // and 3 still use up theirs, so the remaining two come out in colours 1 and 4; with a count of
  // drawn edges only, the last one would get colour 2.
  for (int colour = 1; colour <= 4; ++colour) perEdge.segments.emplace_back(LineSolid, colour, 1, 255);
  renderer.Render(PresentationOf(area, 4, {perEdge}));
  const auto edges = CallsOf(CanvasOp::DrawPolyline);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].index, 1);
  EXPECT_EQ(edges[1].index, 4);
}

// Segments are handed to edges in order: the first edge gets colour 7, the second colour 8, and
// the third finds no segment left and is not drawn.
TEST_F(RenderFixture, MultiSegmentLineEdgesPastTheSegmentsDrawNothing) {
  const auto ids = Path(1, {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, false);
  auto& line = LineOf(10, ids);
  Build();
  CLineInstruction perEdge;
  perEdge.segments = {CLineSegment(LineSolid, 7, 1, 255), CLineSegment(LineDashed, 8, 2, 255)};
  renderer.Render(PresentationOf(line, 4, {perEdge}));
  ASSERT_EQ(canvas.Calls().size(), 2u);
  EXPECT_EQ(canvas.Calls()[0].op, CanvasOp::DrawPolyline);
  EXPECT_EQ(canvas.Calls()[0].index, 7);
  EXPECT_EQ(canvas.Calls()[1].op, CanvasOp::DrawDashedPolyline);
  EXPECT_EQ(canvas.Calls()[1].index, 8);
  // Width 2 times 0.3 mm times 10 pixels per millimetre gives 6 pixels.
  EXPECT_FLOAT_EQ(canvas.Calls()[1].value, 2 * 0.3f * 10.0f);
  EXPECT_EQ(canvas.Calls()[1].points, (std::vector<DevicePoint>{{100, 0}, {200, 0}}));
}

struct LineSymbolCase {
  const char* name;
  double length;  // pixels at 10 per millimetre
  bool drawn;
  // Expected middle of the line; it is not compared when no symbol is drawn.
  DevicePoint at;
};

class LineSymbol : public RenderFixture, public testing::WithParamInterface<LineSymbolCase> {};

// A line feature shorter than 2 mm gets no symbol. At 10 pixels per millimetre the limit is 20
// pixels, so 19 falls below it and 21 lies above.
TEST_P(LineSymbol, NeedsTwoMillimetres) {
  const auto ids = Path(1, {{100, 100}, {100 + GetParam().length, 100}}, false);
  auto& line = LineOf(10, ids);
  Build();
  renderer.Render(PresentationOf(line, 4, {VectorSymbol(3)}));
  const auto symbols = CallsOf(CanvasOp::DrawSymbol);
  ASSERT_EQ(symbols.size(), GetParam().drawn ? 1u : 0u);
  if (GetParam().drawn) {
    EXPECT_EQ(symbols[0].at, GetParam().at);
  }
}

// The symbol sits at half the length with fractions cut off: 100 + 21 / 2 is 110.5 and becomes
// 110, while the 300 pixel line gives 250.
INSTANTIATE_TEST_SUITE_P(Lengths, LineSymbol,
                         testing::Values(LineSymbolCase{"OnePointNine", 19, false, {}},
                                         LineSymbolCase{"TwoPointOne", 21, true, {110, 100}},
                                         LineSymbolCase{"Long", 300, true, {250, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AreaSymbolCase {
  const char* name;
  double height;  // of a rectangle 100 pixels wide, at 10 pixels per millimetre
  bool drawn;
};

class AreaSymbol : public RenderFixture, public testing::WithParamInterface<AreaSymbolCase> {};

// The rectangle is 100 pixels or 10 mm wide, so its height in pixels equals its area in square
// millimetres: 79 pixels are 7.9 mm and give 79, just under the limit of 80.
TEST_P(AreaSymbol, NeedsEightySquareMillimetres) {
  // Positive signed area on the device (the y axis points down).
  const auto ids = Path(1, {{0, 0}, {100, 0}, {100, GetParam().height}, {0, GetParam().height}}, true);
  auto& area = AreaOf(10, {ids});
  Build();
  renderer.Render(PresentationOf(area, 4, {VectorSymbol(3)}));
  const auto symbols = CallsOf(CanvasOp::DrawSymbol);
  ASSERT_EQ(symbols.size(), GetParam().drawn ? 1u : 0u);
  if (GetParam().drawn) {
    // The cast cuts the fraction as the renderer is expected to do: 81 / 2 is 40.5 and becomes 40.
    EXPECT_EQ(symbols[0].at, (DevicePoint{50, static_cast<int32_t>(GetParam().height / 2)}));
  }
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaSymbol,
                         testing::Values(AreaSymbolCase{"SeventyNine", 79, false}, AreaSymbolCase{"EightyOne", 81, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, MergedAreaSymbolsDrawOnceAtTheMeanAnchor) {
  // Two squares sharing the side x = 100.
  topology.Node(1, 0, 0);
  topology.Node(2, 100, 0);
  topology.Node(3, 100, 100);
  topology.Node(4, 0, 100);
  topology.Node(5, 200, 0);
  topology.Node(6, 200, 100);
  topology.Edge(1, 1, 2);
  topology.Edge(2, 2, 3);
  topology.Edge(3, 3, 4);
  topology.Edge(4, 4, 1);
  topology.Edge(5, 2, 5);
  topology.Edge(6, 5, 6);
  topology.Edge(7, 6, 3);
  auto& left = AreaOf(10, {{1, 2, 3, 4}});
  // The shared side is edge 2, which runs from node 2 to node 3. The right square needs it from 3
  // to 2 to close its ring, hence the minus sign.
  auto& right = AreaOf(11, {{5, 6, 7, -2}});
  Build();
  renderer.SetMerge(true);
  renderer.Render(PresentationOf(left, 4, {VectorSymbol(9)}));
  renderer.Render(PresentationOf(right, 4, {VectorSymbol(9)}));
  // While merging is on, symbols are only collected, because the mean is not known until all areas
  // have been rendered.
  EXPECT_TRUE(canvas.Calls().empty());
  renderer.Flush();
  const auto symbols = CallsOf(CanvasOp::DrawRotatedSymbol);
  ASSERT_EQ(symbols.size(), 1u);
  // The squares have their anchors at (50, 50) and (150, 50), and the mean of these is (100, 50).
  // The merged symbol goes out through the rotated call even though no rotation was set.
  EXPECT_EQ(symbols[0].at, (DevicePoint{100, 50}));
  EXPECT_EQ(symbols[0].index, 9);
  EXPECT_EQ(renderer.PendingSymbols(), 0u);
  // Turning merging off flushes what is pending; a different symbol is a group of its own.
  canvas.ClearLog();
  // Symbols 9 and 8 do not share a group, so two calls are expected, each for one area.
  renderer.Render(PresentationOf(left, 4, {VectorSymbol(9)}));
  renderer.Render(PresentationOf(right, 4, {VectorSymbol(8)}));
  renderer.SetMerge(false);
  EXPECT_EQ(CallsOf(CanvasOp::DrawRotatedSymbol).size(), 2u);
}

struct DepthTextCase {
  const char* name;
  float depth;
  // Texts in the order they are drawn: whole number, tenths digit if there is one, then an
  // underscore for a negative depth.
  std::vector<std::string> texts;
};

class DepthText : public RenderFixture, public testing::WithParamInterface<DepthTextCase> {};

TEST_P(DepthText, Figures) {
  auto& node = topology.cell.isolatedNodes[1];
  // The node itself carries the position here, because the feature does not have the class of
  // soundings.
  node.x = node.y = 50;
  auto& point = topology.Point(20, &node);
  Build();
  renderer.Render(PresentationOf(point, 6, {Depth(GetParam().depth)}));
  EXPECT_EQ(Texts(), GetParam().texts);
}

// Tenths are shown for 12.4 but dropped for 31.4, and a whole depth gets no zero. Negative depths
// print their digits without a sign and add the underscore. Values that do not fit an integer,
// such as 3e9, infinity or not-a-number, must be sorted out before any conversion, since
// converting them is undefined in C++; they draw nothing.
INSTANTIATE_TEST_SUITE_P(
    Depths, DepthText,
    testing::Values(DepthTextCase{"Twelve", 12.0f, {"12"}}, DepthTextCase{"TwelvePointFour", 12.4f, {"12", "4"}},
                    DepthTextCase{"ThirtyOnePointFour", 31.4f, {"31"}}, DepthTextCase{"Drying", -1.4f, {"1", "4", "_"}},
                    DepthTextCase{"DryingWhole", -2.0f, {"2", "_"}},
                    DepthTextCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), {}},
                    DepthTextCase{"Huge", 3e9f, {}}, DepthTextCase{"Infinite", -std::numeric_limits<float>::infinity(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, TenthsDigitSitsRightOfTheWholeMetres) {
  auto& node = topology.cell.isolatedNodes[1];
  node.x = node.y = 50;
  auto& point = topology.Point(20, &node);
  Build();
  // The divisor applies before the depth is split into figures: -24.8 / 2 is -12.4, which gives
  // 12, 4 and the underscore.
  renderer.SetDepthDivisor(2.0f);
  renderer.Render(PresentationOf(point, 6, {Depth(-24.8f)}));
  const auto texts = CallsOf(CanvasOp::DrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "12");
  EXPECT_EQ(texts[0].justification, JustifyMiddleRight);
  // Right justification makes the whole number end at the sounding's position, so its place does
  // not depend on the number of digits. The tenths start 6 pixels further right, and the
  // underscore is placed at that same point.
  EXPECT_EQ(texts[0].at, (DevicePoint{50, 50}));
  EXPECT_EQ(texts[0].family, FontMono);
  EXPECT_EQ(texts[0].style, FontBold);
  EXPECT_EQ(texts[0].size, 9.0f);
  EXPECT_EQ(texts[0].index, 5);
  EXPECT_EQ(texts[1].text, "4");
  EXPECT_EQ(texts[1].justification, JustifyTopLeft);
  EXPECT_EQ(texts[1].at, (DevicePoint{56, 50}));
  EXPECT_EQ(texts[2].text, "_");
  EXPECT_EQ(texts[2].at, (DevicePoint{56, 50}));
}

TEST_F(RenderFixture, PointWithoutContextEntryIsNotDrawn) {
  auto& node = topology.cell.isolatedNodes[1];
  // Build makes no entry for such a point, and the renderer has to take a missing entry as nothing
  // to draw.
  node.x = 5000;  // outside the cell's clip area
  auto& point = topology.Point(20, &node);
  Build();
  renderer.Render(PresentationOf(point, 6, {VectorSymbol(1)}));
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(RenderFixture, PatternOnlyWhenVectorAndFillWithItsColour) {
  const auto ids = Path(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
  auto& area = AreaOf(10, {ids});
  Build();
  // Three instructions lead to two calls: pattern 7 is not a vector pattern and is left out, while
  // the fill and pattern 8 keep their order.
  renderer.Render(PresentationOf(area, 2, {CFillInstruction{4, 200}, CPatternInstruction{7, false, "RAST"},
                                           CPatternInstruction{8, true, "VECT"}}));
  ASSERT_EQ(canvas.Calls().size(), 2u);
  EXPECT_EQ(canvas.Calls()[0].op, CanvasOp::FillPolygons);
  EXPECT_EQ(canvas.Calls()[0].index, 4);
  EXPECT_EQ(canvas.Calls()[0].alpha, 200);
  // The ring comes without a repeated first point, so closing it is left to the canvas.
  EXPECT_EQ(canvas.Calls()[0].rings, (RingList{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}));
  EXPECT_EQ(canvas.Calls()[1].op, CanvasOp::FillPattern);
  EXPECT_EQ(canvas.Calls()[1].index, 8);
}

// The boundary enters or leaves the clip just once, at (50, 100). Cuts have to pair up before a
// closed outline can be formed along the clip's edge, so the fill is left out, while the boundary
// is still drawn as one joined line up to the cut.
TEST_F(RenderFixture, OddCutCountDrawsBoundaryButNoFill) {
  // Three sides of a square; the clip cuts the second side once.
  const auto ids = Path(1, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false);
  auto& area = AreaOf(10, {ids});
  clip.rings = {Rectangle(-50, -50, 50, 150)};
  Build();
  renderer.Render(PresentationOf(area, 2, {CFillInstruction{4, 255}, SolidLine(3)}));
  EXPECT_TRUE(CallsOf(CanvasOp::FillPolygons).empty());
  const auto lines = CallsOf(CanvasOp::DrawPolyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points, (std::vector<DevicePoint>{{0, 0}, {0, 100}, {50, 100}}));
}

// The area's boundary lies far outside the clip and leaves no piece to build a fill from. The
// renderer has to recognise that the cell lies inside the area and use the clip rings themselves.
// Each outer ring gets a call of its own, and the hole goes with the ring that contains it, so
// three rings make two calls.
TEST_F(RenderFixture, AreaAroundTheWholeCellFillsTheClipRings) {
  const auto ids = Path(1, {{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}}, true);
  auto& area = AreaOf(10, {ids});
  clip.rings = {Rectangle(0, 0, 100, 100), Rectangle(40, 40, 60, 60, true), Rectangle(200, 0, 300, 100)};
  Build();
  renderer.Render(PresentationOf(area, 2, {CFillInstruction{4, 255}}));
  const auto fills = CallsOf(CanvasOp::FillPolygons);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].rings, (RingList{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}}));
  EXPECT_EQ(fills[1].rings, (RingList{{{200, 0}, {300, 0}, {300, 100}, {200, 100}}}));
}

TEST(RendererGeometry, PointsAlongAndMeans) {
  const std::vector<DevicePoint> line{{0, 0}, {10, 0}, {10, 30}};
  EXPECT_DOUBLE_EQ(CRenderer::PolylineLength(line), 40.0);
  // The line is 10 + 30 = 40 long, so half of it is 20: all of the first leg and 10 of the second.
  // A share of 0.125 is 5 and stays on the first leg.
  EXPECT_EQ(CRenderer::PointAlongPolyline(line, 0.5), (DevicePoint{10, 10}));
  EXPECT_EQ(CRenderer::PointAlongPolyline(line, 0.125), (DevicePoint{5, 0}));
  // A share above 1 stops at the last point, and an empty line gives the origin instead of reading
  // a point that does not exist.
  EXPECT_EQ(CRenderer::PointAlongPolyline(line, 2.0), (DevicePoint{10, 30}));
  EXPECT_EQ(CRenderer::PointAlongPolyline({}, 0.5), (DevicePoint{0, 0}));
  // Results are cut towards zero on both sides: 3.5 becomes 3 and -3.5 becomes -3, just as 10.5
  // and -10.5 become 10 and -10 below. Rounding down would give -4 and -11.
  EXPECT_EQ(CRenderer::MeanPoint({7, -7}, 2), (DevicePoint{3, -3}));
  EXPECT_EQ(CRenderer::ScalePoint({7, -7}, 1.5), (DevicePoint{10, -10}));
}

TEST(RendererGeometry, CutPolylineKeepsTheInsideParts) {
  Cad::CAreaSet area;
  // The hole reaches beyond the outer ring at top and bottom, so it splits the area into two
  // strips, x from 0 to 40 and from 60 to 100. The line along y = 50 therefore leaves two parts.
  area.rings = {Rectangle(0, 0, 100, 100), Rectangle(40, -10, 60, 110, true)};
  const auto parts = CRenderer::CutPolyline({{-50, 50}, {150, 50}}, area);
  ASSERT_EQ(parts.size(), 2u);
  const std::vector<Cad::Point> expected[2] = {{{0, 50}, {40, 50}}, {{60, 50}, {100, 50}}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(parts[i].size(), 2u);
    for (int k = 0; k < 2; ++k) {
      // The cut points are computed by intersection, so a tiny tolerance is allowed.
      EXPECT_NEAR(parts[i][k].x, expected[i][k].x, 1e-9);
      EXPECT_NEAR(parts[i][k].y, expected[i][k].y, 1e-9);
    }
  }
  // A single point has no segment to cut, and an area without rings has no inside; both give an
  // empty list.
  EXPECT_TRUE(CRenderer::CutPolyline({{1, 1}}, area).empty());
  EXPECT_TRUE(CRenderer::CutPolyline({{1, 1}, {2, 2}}, Cad::CAreaSet{}).empty());
}

TEST(DrawingContextBuild, PiecesRecordTheirCutRingAndSegment) {
  Vyk::Test::TopologyBuilder topology;
  topology.Node(1, -50, 50);
  topology.Node(2, 150, 50);
  topology.Edge(1, 1, 2);
  topology.Node(3, 500, 500);
  topology.Node(4, 600, 500);
  topology.Edge(2, 3, 4);  // wholly outside
  C2DTransform transform;
  Cad::CAreaSet clip;
  clip.rings = {Rectangle(0, 0, 100, 100)};
  CCellDrawingContext context;
  BuildDrawingContext(context, topology.cell, transform, clip);
  ASSERT_EQ(context.edges.size(), 1u);
  // Edges are looked up by their address in the cell, so the cell's edges must stay where they are
  // while the context is in use. Edge 2 has no entry at all, which is why the map holds one edge.
  const auto& pieces = context.edges.at(&topology.cell.edges.at(1)).pieces;
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].points, (std::vector<Cad::Point>{{0, 50}, {100, 50}}));
  EXPECT_EQ(pieces[0].start, (PieceEnd{true, 0, 3}));  // the side from (0,100) to (0,0)
  // Both ends are cuts on ring 0. This one lies on side 1, which runs from (100, 0) to (100, 100).
  EXPECT_EQ(pieces[0].end, (PieceEnd{true, 0, 1}));
  // The ray from (0,0) to the right crosses neither edge; one from y = 50 would.
  EXPECT_TRUE(context.crossedEdges[0].empty());
  clip.rings = {Rectangle(0, 50, 100, 100)};
  // The edge refers to its nodes, so moving them changes its course. It now rises from (-50, 40)
  // to (150, 60) and passes y = 50 at x = 50, to the right of the ring's first corner (0, 50), so
  // the ray from there crosses it. Edge 2 lies at y = 500 and is not crossed.
  topology.cell.edges.at(1).startNode->y = 40;
  topology.cell.edges.at(1).endNode->y = 60;
  BuildDrawingContext(context, topology.cell, transform, clip);
  EXPECT_EQ(context.crossedEdges[0], (std::set<uint32_t>{1}));
}

}  // namespace
}  // namespace Vyk
