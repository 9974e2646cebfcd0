// The drawing kernel canvas, read back pixel by pixel from the image it draws into. Pixel
// positions and colours are worked out by hand: integer points name pixel centres, fills cover
// the pixels whose centres lie inside, and alpha blends over white as (255 - a) / 255 of white.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "CairoSupport.h"
#include "GdiplusCanvas.h"
#include "Primitives.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using Canvas::ARGB;
using Canvas::CImage;
using Canvas::MakeARGB;

constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kRed = 0xFFFF0000u;
// Colour indices of the test palette, sorted by name as the library keeps them.
constexpr int WHITE = 0, RED = 1, BLACK = 2, BLUE = 3;

class GdiplusCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPalette& day = library.palettes.GetOrInsert("DAY");
    day.GetOrInsert("A_WHITE") = CColor{255, 255, 255, 255};
    day.GetOrInsert("B_RED") = CColor{255, 0, 0, 255};
    day.GetOrInsert("C_BLACK") = CColor{0, 0, 0, 255};
    day.GetOrInsert("D_BLUE") = CColor{0, 0, 255, 255};
    CPalette& night = library.palettes.GetOrInsert("NIGHT");
    night.GetOrInsert("A_WHITE") = CColor{40, 40, 40, 255};
    night.GetOrInsert("B_RED") = CColor{90, 0, 0, 255};
  }

  // A canvas on a fresh image, white or transparent.
  CGdiplusCanvas& MakeCanvas(int width, int height, bool white = true) {
    image = CImage(width, height);
    if (white) image.Clear(kWhite);
    canvas = std::make_unique<CGdiplusCanvas>(&library, &image);
    return *canvas;
  }

  ARGB Pixel(int x, int y) const { return image.GetStraight(x, y); }

  // Every pixel of the image outside the rectangle [x0, x1] x [y0, y1] is transparent.
  bool InkOnlyWithin(int x0, int y0, int x1, int y1) const {
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if ((x < x0 || x > x1 || y < y0 || y > y1) && Canvas::AlphaOf(Pixel(x, y)) != 0) return false;
    return true;
  }

  CPresentationLibrary library;
  CImage image;
  std::unique_ptr<CGdiplusCanvas> canvas;
};

TEST_F(GdiplusCanvasTest, StartsOnTheFirstPaletteAndRejectsOthers) {
  CGdiplusCanvas& c = MakeCanvas(4, 4);
  EXPECT_EQ(c.GetPaletteIndex(), 0);
  EXPECT_EQ(c.CurrentPaletteIndex(), 0);
  EXPECT_FLOAT_EQ(c.GetPixelsPerMillimetre(), 3.78f);
  EXPECT_TRUE(c.CapabilityA() && c.CapabilityB() && c.CapabilityC());
  ASSERT_EQ(c.ColourValues().size(), 4u);
  EXPECT_EQ(c.ColourValues()[RED], kRed);

  for (int index : {2, -1, 1000}) {
    SCOPED_TRACE(index);
    try {
      c.SelectPaletteByIndex(index);
      FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "GDI+ canvas attempted to switch to nonexistent palette");
    }
    EXPECT_EQ(c.GetPaletteIndex(), 0);
    EXPECT_EQ(c.ColourValues().size(), 4u);
  }
  c.SelectPaletteByName("NIGHT");
  EXPECT_EQ(c.GetPaletteIndex(), 1);
  EXPECT_EQ(c.ColourValues()[RED], MakeARGB(255, 90, 0, 0));

  // A library without palettes leaves the canvas on no palette at all.
  CPresentationLibrary empty;
  CGdiplusCanvas bare(&empty);
  EXPECT_EQ(bare.GetPaletteIndex(), -1);
}

TEST_F(GdiplusCanvasTest, OpaqueFillCoversItsCornersExactly) {
  CGdiplusCanvas& c = MakeCanvas(16, 16);
  c.FillPolygons({{{2, 2}, {12, 2}, {12, 12}, {2, 12}}}, RED, 255);
  for (int i = 2; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Pixel(i, 7), kRed);
    EXPECT_EQ(Pixel(7, i), kRed);
  }
  for (int edge : {1, 13}) {
    EXPECT_EQ(Pixel(edge, 7), kWhite);
    EXPECT_EQ(Pixel(7, edge), kWhite);
  }
  // The fill runs without smoothing and leaves it antialiased, also for a ring that is no polygon.
  EXPECT_EQ(c.Graphics()->GetSmoothingMode(), Canvas::SmoothingModeAntiAlias);
  c.FillPolygons({{{2, 2}, {12, 2}}}, RED, 255);
  EXPECT_EQ(c.Graphics()->GetSmoothingMode(), Canvas::SmoothingModeAntiAlias);
}

TEST_F(GdiplusCanvasTest, OpacityScalesTheFillAlpha) {
  CGdiplusCanvas& c = MakeCanvas(16, 16);
  c.SetOpacity(0.5f);
  c.FillPolygons({{{0, 0}, {16, 0}, {16, 16}, {0, 16}}}, RED, 200);
  // Alpha trunc(0.5 x 200) = 100 over white: 255 - 100 = 155 in green and blue.
  const ARGB p = Pixel(8, 8);
  EXPECT_EQ(Canvas::RedOf(p), 255);
  EXPECT_NEAR(Canvas::GreenOf(p), 155, 1);
  EXPECT_NEAR(Canvas::BlueOf(p), 155, 1);
}

TEST_F(GdiplusCanvasTest, HolesAreTakenOutWhereverTheyLie) {
  CGdiplusCanvas& c = MakeCanvas(40, 40);
  c.FillPolygons({{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                  {{2, 2}, {8, 2}, {8, 8}, {2, 8}},
                  {{5, 5}, {12, 5}, {12, 12}, {5, 12}},       // overlaps the first hole
                  {{25, 25}, {35, 25}, {35, 35}, {25, 35}}},  // outside the outer ring
                 BLUE, 128);
  const ARGB blue = Pixel(15, 3);
  EXPECT_EQ(Canvas::BlueOf(blue), 255);
  EXPECT_NEAR(Canvas::RedOf(blue), 127, 1);
  EXPECT_EQ(Pixel(3, 3), kWhite);
  EXPECT_EQ(Pixel(6, 6), kWhite);  // in both holes
  EXPECT_EQ(Pixel(10, 10), kWhite);
  EXPECT_EQ(Pixel(30, 30), kWhite);

  // The same through an area set: two outer rings and a hole outside both.
  Cad::CAreaSet area;
  area.rings.push_back({{{0, 22}, {10, 22}, {10, 32}, {0, 32}}, false});
  area.rings.push_back({{{12, 22}, {20, 22}, {20, 32}, {12, 32}}, false});
  area.rings.push_back({{{30, 0}, {38, 0}, {38, 8}, {30, 8}}, true});
  area.rings.push_back({{{14, 24}, {16, 24}, {16, 26}, {14, 26}}, true});
  c.FillAreaSet(area, RED, 255);
  EXPECT_EQ(Pixel(5, 27), kRed);
  EXPECT_EQ(Pixel(18, 30), kRed);
  EXPECT_EQ(Pixel(14, 24), kWhite);
  EXPECT_EQ(Pixel(11, 27), kWhite);
  EXPECT_EQ(Pixel(34, 4), kWhite);
}

TEST_F(GdiplusCanvasTest, ThinPolylineFadesByItsWidth) {
  CGdiplusCanvas& c = MakeCanvas(30, 10, false);
  c.ApplySmoothing(2);  // no antialiasing: a covered pixel shows the pen's own alpha
  const DevicePoint line[] = {{0, 5}, {29, 5}};
  c.DrawPolyline(line, BLACK, 0.5f, 200);
  EXPECT_EQ(Pixel(10, 5), MakeARGB(100, 0, 0, 0));
  EXPECT_EQ(Canvas::AlphaOf(Pixel(10, 4)), 0);
  EXPECT_EQ(Canvas::AlphaOf(Pixel(10, 6)), 0);
}

TEST_F(GdiplusCanvasTest, ArcRunsClockwiseFromItsStartBearing) {
  CGdiplusCanvas& c = MakeCanvas(100, 100, false);
  c.DrawArc(50, 50, 60, 60, 0.0f, 90.0f, RED, 2.0f, 255);
  // Only the upper right quarter, from the top (50, 20) to the right (80, 50).
  EXPECT_TRUE(InkOnlyWithin(48, 18, 82, 52));
  EXPECT_GT(Canvas::AlphaOf(Pixel(71, 28)), 0);  // 45 degrees: (50 + 21.2, 50 - 21.2)
  EXPECT_EQ(Canvas::AlphaOf(Pixel(28, 71)), 0);
}

TEST_F(GdiplusCanvasTest, ArcsOfNoWidthDrawNothingAndLeaveTheSurfaceUsable) {
  CGdiplusCanvas& c = MakeCanvas(40, 40, false);
  c.DrawArc(20, 20, 30, 30, 0.0f, 270.0f, RED, 0.0f, 255);
  c.DrawDashedArc(20, 20, 30, 30, 0.0f, 270.0f, DashStyleDashed, RED, 0.0f, 255);
  c.DrawEllipse(20, 20, 30, 30, RED, 0.0f, 255);
  EXPECT_TRUE(InkOnlyWithin(0, 0, -1, -1));
  EXPECT_EQ(c.Graphics()->GetLastStatus(), Canvas::Ok);
  c.FillPolygons({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, RED, 255);
  EXPECT_EQ(Pixel(5, 5), kRed);
}

struct IndexCase {
  const char* name;
  std::function<void(CGdiplusCanvas&)> draw;
};

class OutOfTableTest : public GdiplusCanvasTest, public ::testing::WithParamInterface<IndexCase> {};

// Indices outside their tables draw nothing (and do not read outside them).
TEST_P(OutOfTableTest, DrawsNothing) {
  CRaster& raster = library.rasters.GetOrInsert("R");
  raster.width = raster.height = 2;
  raster.pixels = {{99, 255}, {99, 255}, {99, 255}, {99, 255}};
  CGdiplusCanvas& c = MakeCanvas(20, 20, false);
  GetParam().draw(c);
  EXPECT_TRUE(InkOnlyWithin(0, 0, -1, -1));
}

const RingList kSquare = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
const DevicePoint kLine[] = {{0, 5}, {19, 5}};

const IndexCase kIndexCases[] = {
    {"fill colour past the table", [](CGdiplusCanvas& c) { c.FillPolygons(kSquare, 4, 255); }},
    {"negative colour", [](CGdiplusCanvas& c) { c.FillPolygons(kSquare, -1, 255); }},
    {"line colour", [](CGdiplusCanvas& c) { c.DrawPolyline(kLine, 17, 2.0f, 255); }},
    {"dashed line colour", [](CGdiplusCanvas& c) { c.DrawDashedPolyline(kLine, DashStyleSolid, -3, 2.0f, 255); }},
    {"ellipse colour", [](CGdiplusCanvas& c) { c.FillEllipse(10, 10, 8, 8, 4, 255); }},
    {"clear colour", [](CGdiplusCanvas& c) { c.Clear(99); }},
    {"text colour", [](CGdiplusCanvas& c) { c.DrawText({2, 2}, "Ab", FontSans, FontRegular, 10, 9, 0, 255); }},
    {"symbol", [](CGdiplusCanvas& c) { c.DrawSymbol({5, 5}, 3, 255); }},
    {"rotated symbol", [](CGdiplusCanvas& c) { c.DrawRotatedSymbol({5, 5}, 1.0f, -1, 255); }},
    {"pattern", [](CGdiplusCanvas& c) { c.FillPattern(kSquare, 2, 255); }},
    {"line style", [](CGdiplusCanvas& c) { c.DrawLineStyle(kLine, 5, 255); }},
    {"raster", [](CGdiplusCanvas& c) { c.DrawRaster({5, 5}, 1, 255); }},
    {"raster pixel colours", [](CGdiplusCanvas& c) { c.DrawRaster({5, 5}, 0, 255); }},
};
INSTANTIATE_TEST_SUITE_P(Indices, OutOfTableTest, ::testing::ValuesIn(kIndexCases), Test::NameOfCase());

TEST_F(GdiplusCanvasTest, RasterDrawsAroundItsPivotFromTheCache) {
  CRaster& raster = library.rasters.GetOrInsert("R");
  raster.width = 3;
  raster.height = 2;
  raster.pivotColumn = 1;
  raster.pivotRow = 1;
  raster.pixels = {{RED, 255}, {BLUE, 255}, {RED, 0}, {BLACK, 255}, {RED, 128}, {BLUE, 255}};
  CGdiplusCanvas& c = MakeCanvas(20, 20, false);
  c.DrawRaster({10, 10}, 0, 0);  // the alpha argument is not used
  EXPECT_EQ(Pixel(9, 9), kRed);
  EXPECT_EQ(Pixel(10, 9), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(Canvas::AlphaOf(Pixel(11, 9)), 0);
  EXPECT_EQ(Pixel(9, 10), MakeARGB(255, 0, 0, 0));
  EXPECT_EQ(Canvas::AlphaOf(Pixel(10, 10)), 128);
  EXPECT_TRUE(InkOnlyWithin(9, 9, 11, 10));
  EXPECT_EQ(c.CachedRasterCount(), 1u);

  // The same palette again keeps the cache; another palette, a new scale or a new surface empty it.
  c.SelectPaletteByIndex(0);
  EXPECT_EQ(c.CachedRasterCount(), 1u);
  c.SelectPaletteByIndex(1);
  EXPECT_EQ(c.CachedRasterCount(), 0u);
  c.DrawRaster({10, 10}, 0, 255);
  c.SetSymbolScale(2.0f);
  EXPECT_EQ(c.CachedRasterCount(), 0u);
  c.DrawRaster({10, 10}, 0, 255);
  c.SetRenderQuality(1);
  EXPECT_EQ(c.CachedRasterCount(), 0u);
  c.DrawRaster({10, 10}, 0, 255);
  c.Detach();
  EXPECT_EQ(c.CachedRasterCount(), 0u);
  EXPECT_FALSE(c.IsAttached());
  c.DrawRaster({10, 10}, 0, 255);  // unbound: nothing, no failure
}

// A pattern of one filled 1 mm square with a 1 mm gap. With 4 px/mm at symbol scale 1 / 3.78 x 4:
// W = H = trunc((1 + 1) x 4) = 8 pixels.
CVectorlet SquarePattern(bool staggered) {
  CVectorlet pattern;
  CVectorElement square;
  square.kind = 1;
  square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  square.fillColour = RED;
  square.fillAlpha = 255;
  square.lineAlpha = 0;
  pattern.elements.push_back(square);
  pattern.width = 1;
  pattern.height = 1;
  pattern.distance = 1;
  pattern.linear = !staggered;
  return pattern;
}

TEST_F(GdiplusCanvasTest, StaggeredPatternRepeatsEveryTwoTileHeights) {
  library.patterns.GetOrInsert("STAG") = SquarePattern(true);
  CGdiplusCanvas& c = MakeCanvas(64, 64);
  c.SetPixelsPerMillimetre(4.0f);
  c.FillPattern({{{0, 0}, {64, 0}, {64, 64}, {0, 64}}}, 0, 255);
  EXPECT_EQ(c.CachedPatternCount(), 1u);
  bool shifted = false;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(Pixel(x, y), Pixel(x, y + 16)) << x << "," << y;
      if (Pixel(x, y) != Pixel(x, y + 8)) shifted = true;
    }
  // The second row of squares sits half a tile along.
  EXPECT_TRUE(shifted);
  // Squares of 4 x 4 pixels.
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) red += Pixel(x, y) == kRed;
  EXPECT_GE(red, 16 * 2 - 8);
  EXPECT_LE(red, 25 * 2);
}

TEST_F(GdiplusCanvasTest, PatternUnderAPixelIsNeitherDrawnNorCached) {
  CVectorlet tiny = SquarePattern(false);
  tiny.width = tiny.height = 0.05f;
  tiny.distance = 0.1f;
  library.patterns.GetOrInsert("TINY") = tiny;
  CGdiplusCanvas& c = MakeCanvas(16, 16, false);
  c.FillPattern(kSquare, 0, 255);
  EXPECT_EQ(c.CachedPatternCount(), 0u);
  EXPECT_TRUE(InkOnlyWithin(0, 0, -1, -1));
}

TEST_F(GdiplusCanvasTest, TextWithoutSmoothingInksOneExactColour) {
  CGdiplusCanvas& c = MakeCanvas(120, 40, false);
  c.SetTextQuality(2);
  c.DrawText({4, 4}, "Hagx", FontSerif, FontBold, 14.0f, RED, JustifyTopLeft, 255);
  std::set<ARGB> inks;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (Canvas::AlphaOf(Pixel(x, y)) != 0) inks.insert(Pixel(x, y));
  EXPECT_EQ(inks, std::set<ARGB>{kRed});

  // Grey antialiasing mixes in partly covered pixels.
  CGdiplusCanvas& smooth = MakeCanvas(120, 40, false);
  smooth.SetTextQuality(1);
  smooth.DrawText({4, 4}, "Hagx", FontSerif, FontBold, 14.0f, RED, JustifyTopLeft, 255);
  inks.clear();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (Canvas::AlphaOf(Pixel(x, y)) != 0) inks.insert(Pixel(x, y));
  EXPECT_GT(inks.size(), 1u);
}

TEST_F(GdiplusCanvasTest, TextSizesHaveAFloorAndMeasuringIgnoresTheTextScale) {
  CGdiplusCanvas& c = MakeCanvas(10, 10);
  EXPECT_EQ(c.MeasureText("", FontSans, FontRegular, 10.0f), (TextSize{0, 0}));
  const TextSize eight = c.MeasureText("Measure", FontSans, FontRegular, 8.0f);
  EXPECT_GT(eight.width, 0);
  // Anything below 8 points is measured as 8.
  EXPECT_EQ(c.MeasureText("Measure", FontSans, FontRegular, 2.0f), eight);
  const TextSize ten = c.MeasureText("Measure", FontSans, FontRegular, 10.0f);
  EXPECT_GT(ten.width, eight.width);
  c.SetTextScale(0.6f);
  EXPECT_EQ(c.MeasureText("Measure", FontSans, FontRegular, 10.0f), ten);
  // Unbound canvases measure too.
  CGdiplusCanvas unbound(&library);
  EXPECT_EQ(unbound.MeasureText("Measure", FontSans, FontRegular, 10.0f), ten);
}

TEST_F(GdiplusCanvasTest, JustificationPutsThePointOnTheTextBox) {
  CGdiplusCanvas& c = MakeCanvas(200, 100, false);
  c.SetTextQuality(2);
  c.DrawText({100, 50}, "WWW", FontSans, FontRegular, 12.0f, BLACK, JustifyBottomRight, 255);
  EXPECT_TRUE(InkOnlyWithin(40, 20, 103, 52));
  CGdiplusCanvas& d = MakeCanvas(200, 100, false);
  d.SetTextQuality(2);
  d.DrawText({100, 50}, "WWW", FontSans, FontRegular, 12.0f, BLACK, JustifyTopLeft, 255);
  EXPECT_TRUE(InkOnlyWithin(99, 49, 170, 80));
  // Turned a quarter clockwise about the point, top-left text runs down the device.
  CGdiplusCanvas& r = MakeCanvas(200, 200, false);
  r.SetTextQuality(2);
  r.DrawRotatedText({100, 50}, 90.0f, "WWW", FontSans, FontRegular, 12.0f, BLACK, JustifyTopLeft, 255);
  EXPECT_TRUE(InkOnlyWithin(60, 49, 101, 120));
}

TEST_F(GdiplusCanvasTest, ClearPaintsThePaletteColour) {
  CGdiplusCanvas& c = MakeCanvas(4, 4, false);
  c.Clear(BLUE);
  EXPECT_EQ(Pixel(0, 0), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(Pixel(3, 3), MakeARGB(255, 0, 0, 255));
}

TEST(FontSetTest, FamiliesResolveToTheShippedFonts) {
  const CFontSet fonts;
  const std::string sans = Canvas::detail::ResolvedFamily(fonts.Family(FontSans));
  EXPECT_TRUE(sans == "Liberation Sans" || sans == "DejaVu Sans") << sans;
  EXPECT_EQ(Canvas::detail::ResolvedFamily(fonts.Family(FontSerif)), "Liberation Serif");
  EXPECT_EQ(Canvas::detail::ResolvedFamily(fonts.Family(FontMono)), "Liberation Mono");
  EXPECT_EQ(fonts.Family(7), fonts.Family(FontSans));
  EXPECT_TRUE(fonts.IsPointSized());
}

TEST_F(GdiplusCanvasTest, MovedCanvasKeepsSurfaceAndPalette) {
  CGdiplusCanvas& c = MakeCanvas(8, 8);
  c.SelectPaletteByIndex(1);
  CGdiplusCanvas moved(std::move(c));
  EXPECT_FALSE(c.IsAttached());
  EXPECT_TRUE(moved.IsAttached());
  EXPECT_EQ(moved.GetPaletteIndex(), 1);
  moved.Clear(RED);
  EXPECT_EQ(Pixel(1, 1), MakeARGB(255, 90, 0, 0));
}

}  // namespace
}  // namespace Vyk
