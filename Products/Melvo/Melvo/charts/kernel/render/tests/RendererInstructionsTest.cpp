// How single instructions reach the canvas: symbol rotations by geometry, sector lights, bare
// edges and the clipping of contours.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "SoundingRenderer.h"

namespace Vyk {
namespace {

using Vyk::Test::RenderFixture;

// Adds helpers for tests that look at one instruction at a time, on a single point or line
// feature.
struct InstructionFixture : RenderFixture {
  // Call this before Build, which decides from the node's position whether the point gets a place
  // in the context. A second call moves the same node instead of adding another.
  S57::CPoint& PointAt(double x, double y) {
    auto& node = topology.cell.isolatedNodes[1];
    node.x = x;
    node.y = y;
    return topology.Point(20, &node);
  }
  // Each call makes a fresh presentation, so the canvas log grows by the calls of just this
  // instruction.
  void RenderOne(const S57::CFeature& feature, CInstruction instruction) {
    CPresentation presentation(&feature);
    presentation.displayPriority = 5;
    presentation.instructions.push_back(std::move(instruction));
    renderer.Render(presentation);
  }
};

TEST_F(InstructionFixture, PointSymbolRotationFromAttributeAddsTheViewRotation) {
  auto& point = PointAt(10, 10);
  point.attributes[117] = 90.0f;  // ORIENT
  transform.SetRotation(0.5);
  transform.SetDeviceOrigin(0, 0);
  // The rotation has to be set before this, since the context is built through the transform.
  Build();
  auto symbol = Vyk::Test::VectorSymbol(4);
  symbol.rotationAttribute = 117;
  RenderOne(point, symbol);
  // With the attribute switched off, the symbol's own rotation is used.
  symbol.rotationAttribute = 0;
  symbol.rotation = 0.25f;
  RenderOne(point, symbol);
  symbol.rotation = 0.0f;
  RenderOne(point, symbol);
  symbol.isVector = false;
  RenderOne(point, symbol);
  const auto& calls = canvas.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].op, CanvasOp::DrawRotatedSymbol);
  // The attribute is in degrees and the canvas value in radians: 90 degrees give about 1.571, plus
  // 0.5 for the view, so about 2.071.
  EXPECT_NEAR(calls[0].value, 0.5 + 90.0 / 57.29578, 1e-6);
  EXPECT_EQ(calls[1].op, CanvasOp::DrawRotatedSymbol);
  // A fixed rotation reaches the canvas as it is, without the view's 0.5. With no rotation at all
  // the plain symbol call is used, even though the view is turned.
  EXPECT_FLOAT_EQ(calls[1].value, 0.25f);
  EXPECT_EQ(calls[2].op, CanvasOp::DrawSymbol);
  EXPECT_EQ(calls[3].op, CanvasOp::DrawRaster);
}

TEST_F(InstructionFixture, LineSymbolRotationLeavesOutTheViewRotation) {
  const auto ids = Path(1, {{0, 0}, {100, 0}}, false);
  auto& line = LineOf(10, ids);
  // Stored as an integer here and as a float in the point test, so the renderer has to accept both
  // kinds of number.
  line.attributes[117] = int32_t{180};
  transform.SetRotation(0.5);
  Build();
  auto symbol = Vyk::Test::VectorSymbol(4);
  symbol.rotationAttribute = 117;
  RenderOne(line, symbol);
  const auto symbols = CallsOf(CanvasOp::DrawRotatedSymbol);
  ASSERT_EQ(symbols.size(), 1u);
  // 180 degrees give about 3.142; with the view rotation added it would be about 3.642.
  EXPECT_NEAR(symbols[0].value, 180.0 / 57.29578, 1e-6);
}

// The order of calls is part of the result: first the two limits, then the wide arc in the outline
// colour, then the narrower arc in the sector colour over it. Drawn the other way round, the
// outline would cover the colour.
TEST_F(InstructionFixture, SectorLightDrawsLimitsAndArcs) {
  auto& point = PointAt(100, 100);
  Build();
  CSectorInstruction sector;
  sector.colour = 3;
  sector.outlineColour = 2;
  sector.startBearing = 90.0f;
  sector.endBearing = 180.0f;
  sector.arcRadius = 20.0f;
  RenderOne(point, sector);
  const auto& calls = canvas.Calls();
  ASSERT_EQ(calls.size(), 4u);
  // 25 mm at 10 pixels per millimetre: east, then south (down the device).
  EXPECT_EQ(calls[0].op, CanvasOp::DrawDashedPolyline);
  EXPECT_EQ(calls[0].points, (std::vector<DevicePoint>{{100, 100}, {350, 100}}));
  EXPECT_EQ(calls[1].points, (std::vector<DevicePoint>{{100, 100}, {100, 350}}));
  EXPECT_EQ(calls[1].index, 2);
  EXPECT_FLOAT_EQ(calls[1].value, 3.0f);
  EXPECT_EQ(calls[2].op, CanvasOp::DrawArc);
  // The width is the full diameter: a radius of 20 mm is 200 pixels, so 400.
  EXPECT_EQ(calls[2].width, 400);
  EXPECT_EQ(calls[2].index, 2);
  EXPECT_FLOAT_EQ(calls[2].value, 12.0f);
  EXPECT_EQ(calls[3].op, CanvasOp::DrawArc);
  EXPECT_EQ(calls[3].index, 3);
  EXPECT_FLOAT_EQ(calls[3].value, 6.0f);
  EXPECT_FLOAT_EQ(calls[3].start, 90.0f);
  EXPECT_FLOAT_EQ(calls[3].end, 180.0f);
  canvas.ClearLog();
  // A dashed sector has one arc and no outline arc below it, which leaves two limits and one arc,
  // three calls.
  sector.dashed = true;
  RenderOne(point, sector);
  ASSERT_EQ(canvas.Calls().size(), 3u);
  EXPECT_EQ(canvas.Calls()[2].op, CanvasOp::DrawDashedArc);
}

TEST_F(InstructionFixture, BareEdgeDrawsSymbolsAndLinesUnderOwnership) {
  const auto ids = Path(1, {{0, 0}, {10, 0}}, false);  // 1 mm: a bare edge still gets its symbol
  Build();
  CPresentation edge;
  // The presentation has an edge but no feature, so the renderer has to find its geometry through
  // the edge.
  edge.edge = &topology.cell.edges.at(static_cast<uint32_t>(ids[0]));
  edge.displayPriority = 2;
  edge.instructions = {Vyk::Test::VectorSymbol(6), Vyk::Test::SolidLine(1), CFillInstruction{1, 255}};
  renderer.Render(edge);
  // Three instructions give two calls, because a bare edge encloses nothing that could be filled.
  ASSERT_EQ(canvas.Calls().size(), 2u);
  EXPECT_EQ(canvas.Calls()[0].op, CanvasOp::DrawSymbol);
  EXPECT_EQ(canvas.Calls()[0].at, (DevicePoint{5, 0}));
  EXPECT_EQ(canvas.Calls()[1].op, CanvasOp::DrawPolyline);
  // Owned by a higher priority: nothing.
  canvas.ClearLog();
  CEdgeOwnershipMarker marker(context);
  // The copy points at the same edge, so marking it with priority 3 takes the edge from the
  // presentation with priority 2. The renderer sees this because the marker writes to the context
  // it draws from.
  CPresentation higher = edge;
  higher.displayPriority = 3;
  marker.Mark(higher);
  renderer.Render(edge);
  EXPECT_TRUE(canvas.Calls().empty());
}

// Both lines use the same edge and differ in object class: 43, the depth contour, is cut to the
// view's 20 to 60, while class 30 is drawn from 0 to 100. No ownership is marked, so sharing the
// edge does not hold either line back.
TEST_F(InstructionFixture, DepthContoursAreCutToTheViewClipWhenClipping) {
  const auto ids = Path(1, {{0, 0}, {100, 0}}, false);
  auto& contour = LineOf(10, ids, 43);
  auto& other = LineOf(11, ids, 30);
  Build();
  Cad::CAreaSet view;
  view.rings = {Vyk::Test::Rectangle(20, -10, 60, 10)};
  renderer.SetClipArea(view);
  renderer.SetClip(true);
  CPresentation presentation(&contour);
  presentation.instructions.push_back(Vyk::Test::SolidLine(1));
  renderer.Render(presentation);
  presentation.feature = &other;
  renderer.Render(presentation);
  const auto lines = CallsOf(CanvasOp::DrawPolyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points, (std::vector<DevicePoint>{{20, 0}, {60, 0}}));
  EXPECT_EQ(lines[1].points, (std::vector<DevicePoint>{{0, 0}, {100, 0}}));
}

// With a sounding renderer set, depths go to it and not to the canvas as text. The divisor is
// applied first: 3.048 divided by 0.3048 gives 10, metres turned into feet. The instruction whose
// last field is false is dropped.
TEST_F(InstructionFixture, SoundingRendererDrawsTheDividedDepthAndHiddenOnesNothing) {
  struct Recorder : CSoundingRendererBase {
    std::vector<std::pair<DevicePoint, float>> drawn;
    void DrawSounding(DevicePoint at, float depth) override { drawn.push_back({at, depth}); }
  } soundings;
  auto& point = PointAt(30, 40);
  Build();
  renderer.SetSoundingRenderer(&soundings);
  renderer.SetDepthDivisor(0.3048f);
  RenderOne(point, CSoundingInstruction{3.048f, 1, true});
  RenderOne(point, CSoundingInstruction{5.0f, 1, false});
  ASSERT_EQ(soundings.drawn.size(), 1u);
  EXPECT_EQ(soundings.drawn[0].first, (DevicePoint{30, 40}));
  EXPECT_FLOAT_EQ(soundings.drawn[0].second, 10.0f);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(InstructionFixture, InvisibleSegmentsAndComplexLines) {
  const auto ids = Path(1, {{0, 0}, {100, 0}}, false);
  auto& line = LineOf(10, ids);
  Build();
  CLineInstruction invisible;
  invisible.segments.emplace_back(LineInvisible, 1, 1, 255);
  RenderOne(line, invisible);
  EXPECT_TRUE(canvas.Calls().empty());
  CLineInstruction complex;
  // For a complex segment the 12 is passed on as the line style's index. The segment's alpha of
  // 100 is not: the canvas receives 255.
  complex.segments.emplace_back(LineComplex, 12, 1, 100, "NAVARE51");
  RenderOne(line, complex);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].op, CanvasOp::DrawLineStyle);
  EXPECT_EQ(canvas.Calls()[0].index, 12);
  EXPECT_EQ(canvas.Calls()[0].alpha, 255);
}

}  // namespace
}  // namespace Vyk
