// The geographic grid overlay: its spacing, its label texts, where labels go on a piece of a
// grid line, and the north arrow, read back from a recording canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "GeographicGrid.h"
#include "RecordingCanvas.h"
#include "TestNames.h"

namespace Vyk::DisplayManagers {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// A kernel view's transform at a chart scale on a canvas of 3.78 px/mm: 60 x 1852 x 1000 x r / s
// pixels per degree of latitude.
C2DTransform ChartTransform(double lon, double lat, double scale, int width, int height) {
  const double k = 60.0 * 1852.0 * 1000.0 * 3.78 / scale;
  C2DTransform t;
  t.SetScale(k, -k);
  t.SetWorldOrigin(lon, lat);
  t.SetReferenceLatitude(lat * kDeg);
  t.SetDeviceOrigin(width * 0.5, height * 0.5);
  return t;
}

Cad::CAreaSet Rectangle(double width, double height) {
  Cad::CAreaSet area;
  area.rings.push_back({{{0, 0}, {width, 0}, {width, height}, {0, height}}, false});
  return area;
}

std::vector<std::string> Texts(const CRecordingCanvas& canvas) {
  std::vector<std::string> texts;
  for (const CCanvasCall& call : canvas.Calls())
    if (call.op == CanvasOp::DrawRotatedText) texts.push_back(call.text);
  return texts;
}

struct LabelCase {
  const char* name;
  double value;
  bool latitude;
  const char* expected;
};

class GridLabelTextTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(GridLabelTextTest, DegreesAndDecimalMinutes) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(c.latitude ? LatitudeLabel(c.value) : LongitudeLabel(c.value), c.expected);
}

const LabelCase kLabelCases[] = {
    {"latitude 52 5.15", 52.0858333, true, "52\xC2\xB0 5.150' N"},
    {"longitude filled to six", 4.05, false, "4\xC2\xB0 03.000' E"},
    {"half a degree west", -0.5, false, "0\xC2\xB0 30.000' W"},
    {"equator", 0.0, true, "0\xC2\xB0 0.000' N"},
    {"south", -33.5125, true, "33\xC2\xB0 30.750' S"},
    {"170 west", -170.0, false, "170\xC2\xB0 00.000' W"},
    {"tiny negative counts as north", -1e-10, true, "0\xC2\xB0 0.000' N"},
    // Minutes that round up to 60 carry into the degrees.
    {"minutes carried", 59.9999999, true, "60\xC2\xB0 0.000' N"},
};
INSTANTIATE_TEST_SUITE_P(Cases, GridLabelTextTest, ::testing::ValuesIn(kLabelCases), Test::NameOfCase());

TEST(GeographicGridTest, MeridiansEveryTwoMinutesAtOneTo50000) {
  CRecordingCanvas canvas(nullptr, 3.78f);
  const C2DTransform t = ChartTransform(4.05, 52.0858333, 50000.0, 1920, 1080);
  sGridView view{&t, 1920, 1080, {4.05, 52.0858333}, Rectangle(1920, 1080)};
  sGridPainter painter;
  painter.canvas = &canvas;
  painter.lineColour = painter.labelColour = 3;
  painter.lineWidth = 0.15f * 3.78f;
  EXPECT_DOUBLE_EQ(ChooseGridSpacing(painter, view), 2.0 / 60.0);

  DrawGeographicGrid(painter, view);
  const std::vector<std::string> texts = Texts(canvas);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "4\xC2\xB0 04.000' E"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "4\xC2\xB0 02.000' E"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "52\xC2\xB0 6.000' N"), texts.end());
  // Lines in the painter's colour, width and alpha; labels in serif, 10 points, alpha 200.
  for (const CCanvasCall& call : canvas.Calls()) {
    if (call.op == CanvasOp::DrawPolyline) {
      EXPECT_EQ(call.index, 3);
      EXPECT_FLOAT_EQ(call.value, 0.15f * 3.78f);
      EXPECT_EQ(call.alpha, 200);
    } else {
      ASSERT_EQ(call.op, CanvasOp::DrawRotatedText);
      EXPECT_EQ(call.family, FontSerif);
      EXPECT_FLOAT_EQ(call.size, 10.0f);
      EXPECT_EQ(call.alpha, 200);
    }
  }
}

TEST(GeographicGridTest, NoGridWhenTheFinestSpacingIsTooWide) {
  CRecordingCanvas canvas(nullptr, 3.78f);
  const C2DTransform t = ChartTransform(4.0, 52.0, 0.2, 400, 300);
  sGridView view{&t, 400, 300, {4.0, 52.0}, Rectangle(400, 300)};
  sGridPainter painter;
  painter.canvas = &canvas;
  EXPECT_EQ(ChooseGridSpacing(painter, view), 0.0);
  DrawGeographicGrid(painter, view);
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST(GeographicGridTest, MeridianBeyond180IsLabelledWest) {
  CRecordingCanvas canvas(nullptr, 3.78f);
  // Centred on 170 W, counted as 190 as the display manager hands it to the kernel.
  const C2DTransform t = ChartTransform(190.0, 0.0, 5000000.0, 1920, 1080);
  sGridView view{&t, 1920, 1080, {190.0, 0.0}, Rectangle(1920, 1080)};
  sGridPainter painter;
  painter.canvas = &canvas;
  EXPECT_DOUBLE_EQ(ChooseGridSpacing(painter, view), 2.0);
  DrawGeographicGrid(painter, view);
  const std::vector<std::string> texts = Texts(canvas);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "170\xC2\xB0 00.000' W"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "180\xC2\xB0 00.000' E"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "178\xC2\xB0 00.000' W"), texts.end());
}

// Device coordinates for world coordinates: labels placed on lines drawn in pixels.
class GridLabelPlacementTest : public ::testing::Test {
 protected:
  GridLabelPlacementTest() : view{&identity, 1000, 1000, {500, 500}, Rectangle(1000, 1000)} {
    painter.canvas = &canvas;
    painter.labelColour = 2;
  }
  std::string Labels(Cad::Point p0, Cad::Point p1, bool meridian = false) {
    canvas.ClearLog();
    DrawGridLabels(painter, view, p0, p1, "L", meridian);
    return canvas.Describe();
  }

  C2DTransform identity;
  CRecordingCanvas canvas{nullptr, 3.78f};
  sGridPainter painter;
  sGridView view;
};

TEST_F(GridLabelPlacementTest, PiecesOf40MillimetresOrLessCarryNoLabel) {
  // 150 pixels are 39.7 mm; 160 pixels 42.3 mm.
  EXPECT_EQ(Labels({100, 500}, {250, 500}), "");
  // d = 2 mm = 7.56 px: the start label 7 px along the line, top left; the end label 7 px back
  // from the end, top right.
  EXPECT_EQ(Labels({100, 500}, {260, 500}),
            "DrawRotatedText at (107,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 0 alpha 200\n"
            "DrawRotatedText at (253,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 2 alpha 200\n");
}

TEST_F(GridLabelPlacementTest, LabelsMoveInFromTheEdgeAMillimetreAtATime) {
  // From x = 2 the box 7.56 px behind the point lies outside until the point reaches 8 (two
  // moves of trunc(3.78) = 3 px); the label then stands 7 px further on.
  EXPECT_EQ(Labels({2, 500}, {300, 500}),
            "DrawRotatedText at (15,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 0 alpha 200\n"
            "DrawRotatedText at (293,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 2 alpha 200\n");
  // The side mask leaves a parallel's start (left, 2) and end (right, 8) out.
  painter.sideMask = 15 & ~2;
  EXPECT_EQ(Labels({100, 500}, {300, 500}),
            "DrawRotatedText at (293,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 2 alpha 200\n");
  painter.sideMask = 15 & ~8;
  EXPECT_EQ(Labels({100, 500}, {300, 500}),
            "DrawRotatedText at (107,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 0 alpha 200\n");
}

TEST_F(GridLabelPlacementTest, LineRunningRightToLeftIsLabelledUpright) {
  // Angle pi turned to 0; the start label (at the right-hand start) is justified top right and
  // the end label top left. With the angle turned, the test boxes lie on the far side of each
  // point: the start label at x = 300 looks to the left of 300 + 7.56, which is inside.
  const std::string labels = Labels({300, 500}, {100, 500});
  EXPECT_NE(labels.find("at (293,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 2"), std::string::npos)
      << labels;
  EXPECT_NE(labels.find("at (107,500) angle 0 \"L\" family 1 style 0 size 10 colour 2 justify 0"), std::string::npos)
      << labels;
}

TEST(NorthArrowTest, DrawnAtFortyFortyHalfTransparent) {
  CPresentationLibrary library;
  library.symbols.GetOrInsert("AAAAA");
  library.symbols.GetOrInsert("NORTHAR1");
  CRecordingCanvas canvas(&library, 3.78f);
  DrawNorthArrow(canvas, library, 30.0);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  const CCanvasCall& call = canvas.Calls()[0];
  EXPECT_EQ(call.op, CanvasOp::DrawRotatedSymbol);
  EXPECT_EQ(call.at, (DevicePoint{40, 40}));
  EXPECT_EQ(call.index, 1);
  EXPECT_EQ(call.alpha, 128);
  EXPECT_FLOAT_EQ(call.value, static_cast<float>(-30.0 * 3.14159 / 180.0));

  CPresentationLibrary without;
  EXPECT_THROW(DrawNorthArrow(canvas, without, 0.0), CIndexableMap<CVectorlet>::bad_index);
}

}  // namespace
}  // namespace Vyk::DisplayManagers
