// The canvas interface's defaults and its three painters, read back as the primitive calls a
// recording canvas logs. The library is built by hand; the resolution is 4 px/mm so that symbol
// millimetres turn into whole pixels that can be checked by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CanvasBase.h"
#include "RecordingCanvas.h"
#include "TestNames.h"

namespace Vyk {
namespace {

// Builds a kind 1 element. Points and width are in millimetres, so a width of 0.5 is drawn 2 px
// wide at 4 px/mm. A fill or line alpha of 0 leaves that half of the drawing out altogether.
CVectorElement Polygon(std::vector<std::pair<float, float>> points, int fill, uint8_t fillAlpha, int line,
                       uint8_t lineAlpha, float width) {
  CVectorElement e;
  e.kind = 1;
  e.points = std::move(points);
  e.fillColour = fill;
  e.fillAlpha = fillAlpha;
  e.lineColour = line;
  e.lineAlpha = lineAlpha;
  e.lineWidth = width;
  return e;
}

// Builds a kind 2 element: the single point is the centre, and the diameter is a separate field.
// The stroke is fixed at 0.25 mm, which is 1 px at 4 px/mm; a line alpha of 0 suppresses it.
CVectorElement Circle(float x, float y, float diameter, int fill, uint8_t fillAlpha, int line, uint8_t lineAlpha) {
  CVectorElement e;
  e.kind = 2;
  e.points = {{x, y}};
  e.diameter = diameter;
  e.fillColour = fill;
  e.fillAlpha = fillAlpha;
  e.lineColour = line;
  e.lineAlpha = lineAlpha;
  e.lineWidth = 0.25f;
  return e;
}

// Builds a kind 4 element, which paints another symbol at the given point. The symbol is referred
// to by address, so it has to stay alive while the caller is painted; null stands for a symbol the
// library does not have.
CVectorElement Call(const CVectorlet* symbol, float x, float y) {
  CVectorElement e;
  e.kind = 4;
  e.points = {{x, y}};
  e.symbol = symbol;
  return e;
}

// The library is filled anew for each test, so a test may add symbols to it without affecting the
// others.
class CanvasBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DAY ends up at palette index 0 and NIGHT at 1; the tests check these numbers directly.
    CPalette& day = library.palettes.GetOrInsert("DAY");
    day.GetOrInsert("CHBLK") = CColor{0, 0, 0, 255};
    day.GetOrInsert("CHRED") = CColor{255, 0, 0, 255};
    CPalette& night = library.palettes.GetOrInsert("NIGHT");
    // NIGHT holds CHBLK but not CHRED, so the same colour name is found under one palette and
    // throws under the other.
    night.GetOrInsert("CHBLK") = CColor{10, 10, 10, 255};
  }

  // Calls the painter directly on a fresh canvas, so the text holds the primitives of this one
  // symbol only, whether or not symbol expansion is on.
  std::string Painted(const CVectorlet& symbol, DevicePoint at, float rotation, uint8_t alpha) {
    CRecordingCanvas canvas(&library, 4.0f);
    canvas.PaintSymbol(symbol, at, rotation, alpha);
    return canvas.Describe();
  }

  CPresentationLibrary library;
};

TEST_F(CanvasBaseTest, BaseDefaultsAndPaletteLookUp) {
  CCanvasBase canvas(&library, 3.78f);
  EXPECT_EQ(canvas.MeasureText("abc", FontSans, FontRegular, 10.0f), (TextSize{0, 0}));
  EXPECT_FALSE(canvas.CapabilityA());
  EXPECT_FALSE(canvas.CapabilityB());
  EXPECT_FALSE(canvas.CapabilityC());
  EXPECT_EQ(canvas.GetPaletteIndex(), 0);
  EXPECT_FLOAT_EQ(canvas.GetSymbolScale(), 1.0f);
  EXPECT_FLOAT_EQ(canvas.GetOpacity(), 1.0f);

  canvas.SelectPaletteByName("NIGHT");
  EXPECT_EQ(canvas.GetPaletteIndex(), 1);
  EXPECT_EQ(canvas.GetPaletteName(), "NIGHT");
  EXPECT_EQ(canvas.GetColorIndex("CHBLK"), 0);
  EXPECT_EQ(canvas.GetColorName(0), "CHBLK");
  // An index outside the table reads as an empty name, whereas an unknown name throws, as the
  // checks below show.
  EXPECT_EQ(canvas.GetColorName(7), "");

  // The exception is caught by hand because its message is checked too: it has to carry the name
  // that was asked for.
  try {
    canvas.SelectPaletteByName("DUSK");
    FAIL() << "unknown palette accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "CIndexableMap: bad index 'DUSK'");
  }
  // The failed selection must leave the earlier palette in place, so NIGHT is still current here.
  EXPECT_EQ(canvas.GetPaletteIndex(), 1);
  EXPECT_THROW(canvas.GetColorIndex("CHRED"), CPalette::bad_index);  // not in the night table

  // The base stores any index; the tables then read as empty rather than out of bounds.
  canvas.SelectPaletteByIndex(9);
  EXPECT_EQ(canvas.GetPaletteName(), "");
  EXPECT_TRUE(canvas.GetColorTable().empty());
}

TEST_F(CanvasBaseTest, SymbolPainterPlacesRotatesAndScalesAlpha) {
  CVectorlet symbol;
  // The fill is expected before the stroke, so that the outline lies on top. The stroke gets the
  // same three points as the fill; no closing point is added.
  symbol.elements.push_back(Polygon({{0, 0}, {2, 0}, {2, 2}}, 3, 200, 1, 255, 0.5f));
  // Unrotated: 1 mm = 4 px from (100, 50); alpha 255 keeps the element's own alphas.
  EXPECT_EQ(Painted(symbol, {100, 50}, 0.0f, 255),
            "FillPolygons [ (100,50) (108,50) (108,58) ] colour 3 alpha 200\n"
            "DrawPolyline (100,50) (108,50) (108,58) colour 1 width 2 alpha 255\n");
  // Turned clockwise by the angle of cosine 0.8 and sine 0.6: (2, 0) mm goes to (6.4, 4.8) px,
  // (2, 2) mm to (1.6, 11.2) px, each truncated. Alpha 128 scales each element alpha by 128/255
  // and truncates (200 -> 100, 255 -> 128).
  EXPECT_EQ(Painted(symbol, {100, 50}, static_cast<float>(std::atan2(0.6, 0.8)), 128),
            "FillPolygons [ (100,50) (106,54) (101,61) ] colour 3 alpha 100\n"
            "DrawPolyline (100,50) (106,54) (101,61) colour 1 width 2 alpha 128\n");
  // Alpha 0 still issues every call, each with alpha 0.
  EXPECT_EQ(Painted(symbol, {0, 0}, 0.0f, 0),
            "FillPolygons [ (0,0) (8,0) (8,8) ] colour 3 alpha 0\n"
            "DrawPolyline (0,0) (8,0) (8,8) colour 1 width 2 alpha 0\n");
}

struct ElementCase {
  const char* name;
  CVectorElement element;
  const char* expected;
};

// The fixture already derives from the gtest base class, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class SymbolElementTest : public CanvasBaseTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(SymbolElementTest, DrawsItsPrimitives) {
  CVectorlet symbol;
  symbol.elements.push_back(GetParam().element);
  // From position (10, 20) at 4 px/mm, a point (x, y) lands on (10 + 4x, 20 + 4y); (1, 1) becomes
  // (14, 24).
  EXPECT_EQ(Painted(symbol, {10, 20}, 0.0f, 255), GetParam().expected);
}

// Builds an element of any kind; what the points mean depends on the kind. For an arc, {1, 0} is
// the centre, {3, 2} the width and height (12x8 px), and {0, 90} the bearings, which are not
// scaled. An ellipse takes only the centre and the size.
CVectorElement WithKind(int kind, std::vector<std::pair<float, float>> points, uint8_t fillAlpha, uint8_t lineAlpha) {
  CVectorElement e;
  e.kind = kind;
  e.points = std::move(points);
  e.fillColour = 2;
  e.fillAlpha = fillAlpha;
  e.lineColour = 1;
  e.lineAlpha = lineAlpha;
  e.lineWidth = 0.25f;
  return e;
}

// An empty expected text means that no call is made at all. This differs from painting a whole
// symbol with alpha 0, where the calls are still issued: here it is the element's own fill or line
// alpha that is 0.
const ElementCase kElementCases[] = {
    {"circle filled and stroked, diameter rounded", Circle(1, 1, 1.9f, 2, 255, 1, 255),
     // 1.9 mm * 4 = 7.6 -> 8
     "FillEllipse at (14,24) size 8x8 colour 2 alpha 255\nDrawEllipse at (14,24) size 8x8 colour 1 width 1 alpha 255\n"},
    {"circle without fill", Circle(0, 0, 2, 2, 0, 1, 255), "DrawEllipse at (10,20) size 8x8 colour 1 width 1 alpha 255\n"},
    {"polygon without outline", Polygon({{0, 0}, {1, 0}, {1, 1}}, 2, 255, 1, 0, 1),
     "FillPolygons [ (10,20) (14,20) (14,24) ] colour 2 alpha 255\n"},
    {"arc", WithKind(3, {{1, 0}, {3, 2}, {0, 90}}, 0, 255),
     "DrawArc at (14,20) size 12x8 from 0 to 90 colour 1 width 1 alpha 255\n"},
    {"arc without stroke draws nothing", WithKind(3, {{1, 0}, {3, 2}, {0, 90}}, 255, 0), ""},
    {"arc with two points draws nothing", WithKind(3, {{1, 0}, {3, 2}}, 0, 255), ""},
    {"ellipse", WithKind(5, {{0, 1}, {2, 1}}, 255, 255),
     "FillEllipse at (10,24) size 8x4 colour 2 alpha 255\nDrawEllipse at (10,24) size 8x4 colour 1 width 1 alpha 255\n"},
    {"unknown kind skipped", WithKind(9, {{0, 0}, {1, 1}}, 255, 255), ""},
};

INSTANTIATE_TEST_SUITE_P(Elements, SymbolElementTest, ::testing::ValuesIn(kElementCases), Test::NameOfCase());

// The null call ends the symbol at that point: what came before it stays drawn, and the circle
// after it is never reached. Each circle has its own fill colour, 2, 3 or 4, so the log shows
// which ones were painted.
TEST_F(CanvasBaseTest, MissingNestedSymbolEndsItsSymbol) {
  CVectorlet dot;
  dot.elements.push_back(Circle(0, 0, 1, 2, 255, 1, 0));
  CVectorlet symbol;
  symbol.elements.push_back(Call(&dot, 1, 0));     // nested at (4, 0) from the position
  symbol.elements.push_back(Circle(0, 0, 1, 3, 255, 1, 0));
  symbol.elements.push_back(Call(nullptr, 0, 0));  // the library has no such symbol
  symbol.elements.push_back(Circle(0, 0, 1, 4, 255, 1, 0));
  EXPECT_EQ(Painted(symbol, {0, 0}, 0.0f, 255),
            "FillEllipse at (4,0) size 4x4 colour 2 alpha 255\nFillEllipse at (0,0) size 4x4 colour 3 alpha 255\n");
}

TEST_F(CanvasBaseTest, SymbolCallingItselfStopsAtTheDepthLimit) {
  CVectorlet symbol;
  // The circle comes before the self-call and logs exactly one fill, so the number of logged calls
  // equals the number of levels painted.
  symbol.elements.push_back(Circle(0, 0, 1, 2, 255, 1, 0));
  symbol.elements.push_back(Call(&symbol, 1, 0));
  CRecordingCanvas canvas(&library, 4.0f);
  canvas.PaintSymbol(symbol, {0, 0}, 0.0f, 255);
  // A fatal assertion, because the next check reads the last call of the log and needs one to be
  // there.
  ASSERT_EQ(canvas.Calls().size(), static_cast<std::size_t>(MaxSymbolDepth));
  // Each level is placed at the transformed pen position of its caller.
  EXPECT_EQ(canvas.Calls().back().at, (DevicePoint{4 * (MaxSymbolDepth - 1), 0}));
}

// Unlike the symbol painter, the tile painter takes no rotation or overall alpha. Its half-pixel
// offset shows in the first corner: 10 + 3.6 = 13.6 would truncate to 13, while 10.5 + 3.6 gives
// the expected 14.
TEST_F(CanvasBaseTest, TilePainterUsesPixelCentresOwnAlphaAndWiderCircles) {
  CVectorlet pattern;
  pattern.elements.push_back(Polygon({{0.9f, 0.9f}, {1.9f, 0.9f}, {1.9f, 1.9f}}, 2, 90, 1, 0, 0));
  pattern.elements.push_back(Circle(0, 0, 1.9f, 2, 255, 1, 0));
  CRecordingCanvas canvas(&library, 4.0f);
  canvas.PaintTile(pattern, {10, 10});
  // 10.5 + 3.6 = 14.1 -> 14, 10.5 + 7.6 = 18.1 -> 18; diameter trunc(7.6) + 1 = 8.
  EXPECT_EQ(canvas.Describe(),
            "FillPolygons [ (14,14) (18,14) (18,18) ] colour 2 alpha 90\n"
            "FillEllipse at (10,10) size 8x8 colour 2 alpha 255\n");
}

// A line style of one short tick across the line and a repetition of 5 mm = 20 px.
CVectorlet TickStyle(float repetition) {
  CVectorlet style;
  // The distance in millimetres from the start of one copy to the start of the next.
  style.distance = repetition;
  // The tick runs along y, which is across the line. Its fill alpha is 0, so each copy is a single
  // stroke; that stroke's colour 5 and 2 px width are also what the dashed remainder is drawn
  // with.
  style.elements.push_back(Polygon({{0, 0}, {0, 1}}, 0, 0, 5, 255, 0.5f));
  return style;
}

TEST_F(CanvasBaseTest, LineStyleLaysCopiesThenDashesTheRest) {
  CRecordingCanvas canvas(&library, 4.0f);
  // 50 px hold two whole repetitions of 20 px, starting at 0 and 20; the 10 px left over, from 40
  // to 50, become the dashed line.
  const DevicePoint line[] = {{0, 0}, {50, 0}};
  canvas.PaintLineStyle(TickStyle(5.0f), line);
  EXPECT_EQ(canvas.Describe(),
            "DrawPolyline (0,0) (0,4) colour 5 width 2 alpha 255\n"
            "DrawPolyline (20,0) (20,4) colour 5 width 2 alpha 255\n"
            "DrawDashedPolyline (40,0) (50,0) dash 0 colour 5 width 2 alpha 255\n");
}

struct DashedOnlyCase {
  const char* name;
  float repetition;
  std::vector<DevicePoint> line;
};

class LineStyleDashedOnlyTest : public CanvasBaseTest, public ::testing::WithParamInterface<DashedOnlyCase> {};

// Where no whole repetition fits, the segment is one dashed line in the style's first stroke
// colour; a repetition under a pixel (zero included) counts as none fitting.
TEST_P(LineStyleDashedOnlyTest, SegmentIsDashedInTheFirstStrokeColour) {
  CRecordingCanvas canvas(&library, 4.0f);
  std::vector<DevicePoint> line = GetParam().line;
  canvas.PaintLineStyle(TickStyle(GetParam().repetition), line);
  // Fatal on any other count, since the first call is read below; the log is printed to show what
  // was drawn instead.
  ASSERT_EQ(canvas.Calls().size(), 1u) << canvas.Describe();
  const CCanvasCall& call = canvas.Calls()[0];
  EXPECT_EQ(call.op, CanvasOp::DrawDashedPolyline);
  EXPECT_EQ(call.index, 5);
  EXPECT_EQ(call.dash, DashStyleDashed);
  // The dashed line spans the whole segment from its first point to its last, with no part given
  // to copies.
  EXPECT_EQ(call.points, (std::vector<DevicePoint>{line.front(), line.back()}));
}

const DashedOnlyCase kDashedOnlyCases[] = {
    {"shorter than one repetition", 5.0f, {{0, 0}, {19, 0}}},
    {"zero repetition", 0.0f, {{0, 0}, {500, 0}}},
    {"repetition under a pixel", 0.2f, {{0, 0}, {500, 0}}},
    // 4 * 10^6 px at 1.5 px a copy would be more than 10^5 copies.
    {"more copies than any view shows", 0.375f, {{0, 0}, {4000000, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, LineStyleDashedOnlyTest, ::testing::ValuesIn(kDashedOnlyCases), Test::NameOfCase());

TEST_F(CanvasBaseTest, LineStyleWithoutElementsOrPointsDrawsNothing) {
  CRecordingCanvas canvas(&library, 4.0f);
  const DevicePoint line[] = {{0, 0}, {50, 0}};
  // A style without elements has no stroke to repeat and none to take the dash colour from.
  canvas.PaintLineStyle(CVectorlet{}, line);
  // The list covers only the first point of the array, and a single point forms no segment.
  canvas.PaintLineStyle(TickStyle(5.0f), PointList(line, 1));
  EXPECT_TRUE(canvas.Calls().empty());
}

struct ThinCase {
  const char* name;
  std::vector<DevicePoint> in;
  std::vector<DevicePoint> out;
};

// Both steps are called without a canvas object, so no library or fixture is needed.
class ThinAndMergeTest : public ::testing::TestWithParam<ThinCase> {};

// Thinned at 8 px (two millimetres at 4 px/mm), then collinear points merged.
TEST_P(ThinAndMergeTest, KeepsTheCornersOnly) {
  // Thinning returns a new list and merging then edits that list in place, so the expected points
  // are the result of both steps in this order.
  std::vector<DevicePoint> points = CCanvasBase::ThinPoints(GetParam().in, 8.0);
  CCanvasBase::MergeCollinear(points);
  EXPECT_EQ(points, GetParam().out);
}

// In the first case (3, 0) and (5, 5) lie 3 and about 7.1 px from the start, both under 8. In the
// second the points are collinear yet all stay: (21, 0) is not a whole number of (20, 0) steps
// along, whereas in the last case (30, 15) is three steps of (10, 5) and merges.
const ThinCase kThinCases[] = {
    {"close inner points dropped, ends kept", {{0, 0}, {3, 0}, {5, 5}, {6, 1}}, {{0, 0}, {6, 1}}},
    {"last point kept however close", {{0, 0}, {20, 0}, {21, 0}}, {{0, 0}, {20, 0}, {21, 0}}},
    {"straight run merged", {{0, 0}, {10, 10}, {20, 20}, {40, 40}}, {{0, 0}, {40, 40}}},
    {"corner kept", {{0, 0}, {20, 0}, {20, 20}}, {{0, 0}, {20, 0}, {20, 20}}},
    {"vertical run merged", {{5, 0}, {5, 10}, {5, 30}}, {{5, 0}, {5, 30}}},
    // A vertical first step followed by a sideways one: there is no x quotient, the corner stays.
    {"vertical step then sideways", {{0, 0}, {0, 10}, {10, 10}}, {{0, 0}, {0, 10}, {10, 10}}},
    {"whole multiple along the step", {{0, 0}, {10, 5}, {30, 15}, {30, 40}}, {{0, 0}, {30, 15}, {30, 40}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ThinAndMergeTest, ::testing::ValuesIn(kThinCases), Test::NameOfCase());

// Copies are counted afresh from each corner. The first segment is exactly 20 px, so it takes one
// tick and leaves a dashed rest of no length, which is still logged. The second, 25 px long, takes
// one tick and 5 px of dashes. Were (2, 0) kept, the pieces of 2 and 18 px would each be too short
// for a tick.
TEST_F(CanvasBaseTest, LineStyleAlongTheThinnedLineFollowsEachSegment) {
  CRecordingCanvas canvas(&library, 4.0f);
  // The inner point at (2, 0) lies within 2 mm of the start and is dropped; the corner stays.
  const DevicePoint line[] = {{0, 0}, {2, 0}, {20, 0}, {20, 25}};
  canvas.PaintLineStyle(TickStyle(5.0f), line);
  EXPECT_EQ(canvas.Describe(),
            "DrawPolyline (0,0) (0,4) colour 5 width 2 alpha 255\n"
            "DrawDashedPolyline (20,0) (20,0) dash 0 colour 5 width 2 alpha 255\n"
            // Down the device: the tick (0, 1) turns to (-1, 0), 4 px to the left.
            "DrawPolyline (20,0) (16,0) colour 5 width 2 alpha 255\n"
            "DrawDashedPolyline (20,20) (20,25) dash 0 colour 5 width 2 alpha 255\n");
}

TEST_F(CanvasBaseTest, EachRecordedSettingIsKeptLoggedAndReplayedByItsOwnSetter) {
  struct sSetting {
    // Serves as the trace label and also as the expected operation name in the log, so it has to
    // match the recorded text exactly.
    const char* name;
    // Calling through a pointer to the base's virtual setter still reaches the recording canvas's
    // override, which is what writes the log.
    void (CCanvasBase::*set)(float);
    float (CCanvasBase::*get)() const;
  };
  const sSetting settings[] = {
      {"SetPixelsPerMillimetre", &CCanvasBase::SetPixelsPerMillimetre, &CCanvasBase::GetPixelsPerMillimetre},
      {"SetSymbolScale", &CCanvasBase::SetSymbolScale, &CCanvasBase::GetSymbolScale},
      {"SetLineScale", &CCanvasBase::SetLineScale, &CCanvasBase::GetLineScale},
      {"SetTextScale", &CCanvasBase::SetTextScale, &CCanvasBase::GetTextScale},
      {"SetOpacity", &CCanvasBase::SetOpacity, &CCanvasBase::GetOpacity},
  };
  // Supplies the values a setting has when nobody changes it. It has to be built with the same
  // resolution as the other canvases, or the resolution check would compare against the wrong
  // number.
  const CRecordingCanvas untouched(&library, 4.0f);
  for (const sSetting& setting : settings) {
    SCOPED_TRACE(setting.name);
    CRecordingCanvas source(&library, 4.0f), target(&library, 4.0f);
    (source.*setting.set)(0.375f);
    // 0.375 has an exact binary form, so it prints without rounding and the float comparisons
    // below can be exact.
    EXPECT_EQ(source.Describe(), std::string(setting.name) + " 0.375\n");
    source.Replay(target);
    EXPECT_EQ(target.Describe(), source.Describe());
    // The one setting changed, on both canvases; every other one as it was.
    for (const sSetting& other : settings) {
      SCOPED_TRACE(other.name);
      // Both loops take references into the same array, so comparing addresses tells whether this
      // is the setting that was changed.
      const float expected = &other == &setting ? 0.375f : (untouched.*other.get)();
      EXPECT_EQ((source.*other.get)(), expected);
      EXPECT_EQ((target.*other.get)(), expected);
    }
  }
}

TEST_F(CanvasBaseTest, RecordingReplaysOntoAnotherCanvas) {
  // The only symbol in the library, hence index 0 in the symbol calls below. Its line alpha is 0,
  // so it paints as a single fill.
  library.symbols.GetOrInsert("DOT").elements.push_back(Circle(0, 0, 1, 1, 255, 0, 0));
  CRecordingCanvas source(&library, 4.0f);
  // Selecting by name has to reach the log as a palette index, since the log has only an
  // index-based palette operation; the replay then selects NIGHT on the target.
  source.SelectPaletteByName("NIGHT");
  source.SetOpacity(0.5f);
  source.Clear(0);
  const DevicePoint line[] = {{1, 2}, {3, 4}};
  source.DrawPolyline(line, 1, 1.5f, 200);
  source.DrawDashedPolyline(line, DashStyleDotted, 1, 1.0f, 255);
  source.DrawSymbol({5, 6}, 0, 255);
  source.DrawRotatedSymbol({5, 6}, 0.5f, 0, 100);
  source.DrawArc(1, 2, 3, 4, 10.0f, 20.0f, 1, 1.0f, 255);
  source.DrawDashedArc(1, 2, 3, 4, 10.0f, 20.0f, DashStyleDashed, 1, 1.0f, 255);
  source.FillPolygons({{{0, 0}, {4, 0}, {4, 4}}, {{1, 1}, {2, 1}, {2, 2}}}, 0, 255);
  // The library has no patterns, and none of the raster or line style used below either. Without
  // expansion the indices are logged as given, not looked up.
  source.FillPattern({{{0, 0}, {4, 0}, {4, 4}}}, 2, 255);
  Cad::CAreaSet area;
  // The flag after the points tells a hole from an outer ring; the log writes the two as "hole["
  // and "ring[".
  area.rings.push_back({{{0, 0}, {5, 0}, {5, 5}}, false});
  area.rings.push_back({{{1, 1}, {2, 1}, {2, 2}}, true});
  source.FillAreaSet(area, 0, 128);
  source.DrawRaster({7, 8}, 3, 255);
  source.DrawText({9, 10}, "Ab", FontSerif, FontBold, 10.0f, 1, JustifyCentre, 255);
  source.DrawRotatedText({9, 10}, 45.0f, "Ab", FontMono, FontItalic, 12.0f, 1, JustifyBottomRight, 200);
  source.DrawEllipse(1, 1, 4, 6, 0, 1.0f, 255);
  source.FillEllipse(1, 1, 4, 6, 0, 255);
  source.DrawLineStyle(line, 0, 255);

  // The resolution passed to a constructor is not logged, so the target is given the same one here
  // rather than through the replay.
  CRecordingCanvas target(&library, 4.0f);
  source.Replay(target);
  EXPECT_EQ(target.Describe(), source.Describe());
  // The replayed settings must also take effect on the target, not merely appear in its log.
  EXPECT_EQ(target.GetPaletteIndex(), 1);
  EXPECT_FLOAT_EQ(target.GetOpacity(), 0.5f);
  // One entry for each call made above, the palette and opacity settings included.
  EXPECT_EQ(source.Calls().size(), 18u);
  // The comparison of the two logs shows only that they agree; this pins down the wording of one
  // line, with the outer ring, the hole and their order.
  EXPECT_NE(source.Describe().find("FillAreaSet ring[ (0,0) (5,0) (5,5) ] hole[ (1,1) (2,1) (2,2) ] colour 0 alpha 128"),
            std::string::npos);

  // Expanded, the same symbol call is logged as the primitives the painter draws.
  CRecordingCanvas expanded(&library, 4.0f);
  // Must be set before drawing, as it decides how each symbol call is logged at the time it is
  // made.
  expanded.SetExpandSymbols(true);
  expanded.DrawSymbol({5, 6}, 0, 255);
  expanded.DrawSymbol({5, 6}, 7, 255);  // outside the table: nothing
  // The 1 mm dot becomes 4 px across at the symbol's position. The call with index 7 leaves no
  // trace, although without expansion it would have been logged.
  EXPECT_EQ(expanded.Describe(), "FillEllipse at (5,6) size 4x4 colour 1 alpha 255\n");
}

}  // namespace
}  // namespace Vyk
