// Grid drawing: colour table and limit codes, hill shading, cell-by-cell updates, the blit of a
// rotated grid, printer polygons, depth labels and visibility, with pixels worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "DTM.h"
#include "CrossSection.h"
#include "DTMdiff.h"
#include "QuadTree.h"
#include "DrawContext.h"
#include "GuideStepLib.h"
#include "MatrixBitmap.h"
#include "TempFolder.h"

using Vyk::Canvas::CBitmap;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::COLORREF;
using Vyk::Canvas::POINT;
using Vyk::Canvas::RGB;

namespace {

// A palette from a list of (depth, colour), linear between them.
class CListPalette : public CDepthPaletteBase {
 public:
  CListPalette(std::initializer_list<TDepthColor> colours) { m_colours = colours; }
};

constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kNoColour = 0x123456;

// Coding -8..8 by 0.5 m, so code v is depth v / 2 - 8 exactly; the palette spans depths 0..4,
// codes 16..24: code 15 is the low limit code, 25 the high one.
std::unique_ptr<CDTM> Grid(unsigned long columns, unsigned long rows, double cell = 1.0, double rotation = 0) {
  auto grid = std::make_unique<CDTM>(nullptr, Gridpt(0, 0, 0), columns, rows, cell, cell, rotation, 0);
  grid->SetMinMaxDepth(-8, 8, 0.5, 0);
  return grid;
}

double DepthOf(int code) { return code * 0.5 - 8.0; }

void SetCode(CDTM& grid, unsigned long x, unsigned long y, int code) {
  bool ok = true;
  grid.Update(x + 0.5, y + 0.5, DepthOf(code), &ok, CGPM::UPD_OVERWRITE);
  ASSERT_TRUE(ok) << "code " << code;
}

// The renderer's raw pixel: 0 is a transparent pixel of the 32-bit AGG image.
uint32_t Raw(CDTM& grid, int x, int y) {
  auto* agg = dynamic_cast<CMatrixBitmapAgg*>(grid.GetMatrixBitmap());
  return agg ? agg->m_bitmap.GetRaw(x, y) : 0xDEADBEEF;
}

// A 32-bit target in the 0.01-mm mode at 254 dpi (a pixel is ten units), logical (0, 0) at
// device (0, oy): the screen transform's set-up, which the renderers rely on.
struct sTarget {
  CBitmap bitmap;
  CDrawContext dc;
  static constexpr COLORREF kBackground = RGB(8, 16, 24);
  sTarget(int width, int height, int oy) {
    bitmap.Create(width, height, 32);
    dc.SelectBitmap(&bitmap);
    dc.FillSolidRect(0, 0, width, height, kBackground);
    dc.SetResolution(254, 254);
    dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
    dc.SetWindowOrg(0, 10 * oy);
  }
  COLORREF At(int x, int y) const { return bitmap.GetColour(x, y); }
  POINT Device(POINT logical) const {
    dc.LPtoDP(logical);
    return logical;
  }
};

}  // namespace

// ---- colour table ----

struct sMaskCase {
  const char* name;
  bool mask;
  COLORREF fill;
};
class ColourTable : public ::testing::TestWithParam<sMaskCase> {};

TEST_P(ColourTable, PaletteMinimumLimitCodesAndFill) {
  const sMaskCase& c = GetParam();
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(6, 1);
  grid->SetNoColor(kNoColour);
  grid->SetMask(c.mask);
  grid->SetPalette(&palette);
  // Codes: palette minimum, the low limit code, one below it, palette maximum, high limit, empty.
  const int codes[6] = {16, 15, 14, 24, 25, 0};
  for (int x = 0; x < 5; ++x) SetCode(*grid, x, 0, codes[x]);
  ASSERT_TRUE(grid->BitmapOK(false));
  EXPECT_EQ(grid->GetLowLimitCode(), 15);
  EXPECT_EQ(grid->GetHighLimitCode(), 25);
  const auto& table = grid->GetColorTable();
  EXPECT_EQ(table[16], kRed);
  EXPECT_EQ(table[24], kBlue);
  EXPECT_EQ(table[15], c.fill);
  EXPECT_EQ(table[14], c.fill);
  EXPECT_EQ(table[25], c.fill);
  EXPECT_EQ(table[0], c.fill);
  bool t = false;
  EXPECT_EQ(grid->GetColorWithDepth(15, &t), c.fill);
  EXPECT_FALSE(t) << "the low limit code is opaque";
  grid->GetColorWithDepth(14, &t);
  EXPECT_TRUE(t);
  grid->GetColorWithDepth(26, &t);
  EXPECT_TRUE(t);
  grid->GetColorWithDepth(0, &t);
  EXPECT_TRUE(t);
  // The image: the palette minimum red, the low limit opaque in the fill colour (AGG's 32-bit
  // pixels are blue, green, red, alpha), the code below it left as built.
  CMatrixBitmap* image = grid->GetMatrixBitmap();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetPixel(0, 0), kRed);
  EXPECT_EQ(image->GetPixel(1, 0), c.fill);
  EXPECT_NE(Raw(*grid, 1, 0) >> 24, 0u);
  EXPECT_EQ(Raw(*grid, 2, 0), Raw(*grid, 5, 0)) << "a code below the low limit is drawn as an empty cell";
  EXPECT_EQ(image->GetPixel(3, 0), kBlue);
  EXPECT_EQ(image->GetPixel(4, 0), c.fill);
}

INSTANTIATE_TEST_SUITE_P(Mask, ColourTable,
                         ::testing::Values(sMaskCase{"MaskOnFillsWhite", true, 0xFFFFFF},
                                           sMaskCase{"MaskOffFillsNoColour", false, kNoColour}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourTable, TideCorrectionShiftsCodesOnlyAfterRebuild) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(1, 1);
  grid->SetPalette(&palette);
  SetCode(*grid, 0, 0, 15);  // depth -0.5: below the palette, the low limit code
  ASSERT_TRUE(grid->BitmapOK(false));
  const COLORREF before = grid->GetMatrixBitmap()->GetPixel(0, 0);
  EXPECT_EQ(before, 0xFFFFFFu);
  grid->SetTideCorrection(true);
  grid->SetTideValue(0.5);
  EXPECT_TRUE(grid->BitmapOK(false)) << "no rebuild is due after the tide setters";
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(0, 0), before);
  grid->RebuildBitmap();
  ASSERT_TRUE(grid->BitmapOK(false));
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(0, 0), kRed) << "-0.5 + 0.5 is the palette minimum";
  EXPECT_EQ(grid->GetLowLimitCode(), 14);
}

TEST(ColourTable, NoPaletteDrawsNothing) {
  auto grid = Grid(2, 2);
  EXPECT_FALSE(grid->BitmapOK(false));
  EXPECT_EQ(grid->GetMatrixBitmap(), nullptr);
  CListPalette one{{0.0, kRed}};
  grid->SetPalette(&one);
  EXPECT_TRUE(grid->BitmapOK(false)) << "a one-colour palette keeps the old table but builds";
}

// ---- hill shading ----

// Cells 4 m square, interval 0.5 m: half a cell is 4 codes, so a drop of d codes darkens by d/4,
// at most 0.8. Red 255 times (1 - k), truncated.
TEST(Lighting, NorthDarkensByDropOverHalfACell) {
  CListPalette palette{{-8.0, kRed}, {8.0, kRed}};
  struct sColumn {
    const char* name;
    int codes[3];  // rows 0, 1, 2 (0: empty)
    int red[3];    // expected red byte of rows 0, 1, 2; -1: left as built (empty)
  } columns[] = {
      {"depths grow towards +y: none darkened", {10, 11, 12}, {255, 255, 255}},
      {"a drop of one code: 0.25", {12, 11, 10}, {191, 191, 255}},
      {"a drop of two codes: 0.5", {14, 12, 10}, {127, 127, 255}},
      {"a drop of nine codes: clamped at 0.8", {28, 19, 10}, {50, 50, 255}},
      {"an empty neighbour: no shade", {12, 0, 10}, {255, -1, 255}},
  };
  auto grid = Grid(5, 3, 4.0);
  grid->SetPalette(&palette);
  grid->SetLighting(CDTM::LIGHTING_NORTH);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y)
      if (columns[x].codes[y]) SetCode(*grid, x, y, columns[x].codes[y]);
  ASSERT_TRUE(grid->BitmapOK(false));
  for (int x = 0; x < 5; ++x) {
    SCOPED_TRACE(columns[x].name);
    for (int y = 0; y < 3; ++y) {
      SCOPED_TRACE(y);
      if (columns[x].red[y] < 0) {
        EXPECT_EQ(Raw(*grid, x, y) >> 24, 0u);
        continue;
      }
      EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(x, y), RGB(uint8_t(columns[x].red[y]), 0, 0));
    }
  }
  // The same grid lit from the south shades the other way: row 2 of the first column drops to row 1.
  grid->SetLighting(CDTM::LIGHTING_SOUTH);
  ASSERT_TRUE(grid->BitmapOK(false));
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(0, 2), RGB(191, 0, 0));
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(0, 0), RGB(255, 0, 0));
}

// ---- keeping the image up to date ----

TEST(Updates, WritesFollowTheColourTableWithoutShading) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(70, 2, 4.0);
  grid->SetPalette(&palette);
  grid->SetLighting(CDTM::LIGHTING_NORTH);
  SetCode(*grid, 0, 1, 16);
  ASSERT_TRUE(grid->BitmapOK(false));
  SetCode(*grid, 0, 0, 24);  // deeper than its +y neighbour, but updates do not shade
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(0, 0), kBlue);
  SetCode(*grid, 1, 0, 15);
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(1, 0), 0xFFFFFFu);
  EXPECT_NE(Raw(*grid, 1, 0) >> 24, 0u);
  SetCode(*grid, 2, 0, 14);
  EXPECT_EQ(Raw(*grid, 2, 0) >> 24, 0u);
  // While a rebuild is due, writes leave the image alone.
  grid->RebuildBitmap();
  SetCode(*grid, 3, 0, 16);
  EXPECT_EQ(Raw(*grid, 3, 0) >> 24, 0u);
  ASSERT_TRUE(grid->BitmapOK(false));
  EXPECT_EQ(grid->GetMatrixBitmap()->GetPixel(3, 0), kRed);
}

TEST(Updates, DifferenceGridRedrawsItsBlock) {
  CListPalette palette{{-2.0, kRed}, {2.0, kBlue}};
  auto survey = Grid(3, 1), reference = Grid(3, 1);
  for (int x = 0; x < 3; ++x) {
    SetCode(*survey, x, 0, 20);
    SetCode(*reference, x, 0, 20);
  }
  CDTMdiff diff(*survey, *reference);
  ASSERT_TRUE(diff.Create(nullptr, nullptr, 0));
  diff.SetPalette(&palette);
  ASSERT_TRUE(diff.BitmapOK(false));
  // The survey deepens by 2 m at cell 1 behind the difference grid's back; the block follows.
  SetCode(*survey, 1, 0, 24);
  diff.UpdateByCell(0, 0);
  EXPECT_EQ(diff.GetMatrixBitmap()->GetPixel(1, 0), kBlue);
  diff.UpdateByCell(1, 0);  // beyond the grid: nothing
}

// ---- views ----

// One cell of 5 m at scale 1:1000 is 500 units, 50 pixels; a 4 x 3 grid turned 30 degrees.
TEST(DrawView, RotatedGridLandsWhereItsCornersMap) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(4, 3, 5.0, 30.0);
  grid->SetPalette(&palette);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) SetCode(*grid, x, y, 16 + 2 * x + (y == 1 ? 1 : 0));
  sTarget target(400, 400, 300);
  const Gridpt origin(-15, 0, 0);
  grid->Draw(&target.dc, 0.0, 1000, origin, false);
  ASSERT_NE(grid->GetMatrixBitmap(), nullptr);
  // Each cell's centre shows that cell's colour.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
      const POINT d = target.Device(grid->ScreenPosition(x + 0.5, y + 0.5, 0.0, 1000, origin));
      EXPECT_EQ(target.At(d.x, d.y), grid->GetMatrixBitmap()->GetPixel(x, y));
    }
  // Corners: two pixels inside the grid is drawn, two pixels outside is not (±1 px).
  const double corners[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (const auto& c : corners) {
    SCOPED_TRACE(::testing::Message() << "corner " << c[0] << "," << c[1]);
    const double inX = c[0] == 0 ? 0.05 : c[0] - 0.05, inY = c[1] == 0 ? 0.05 : c[1] - 0.05;
    const double outX = c[0] == 0 ? -0.05 : c[0] + 0.05, outY = c[1] == 0 ? -0.05 : c[1] + 0.05;
    const POINT in = target.Device(grid->ScreenPosition(inX, inY, 0.0, 1000, origin));
    const POINT out = target.Device(grid->ScreenPosition(outX, outY, 0.0, 1000, origin));
    EXPECT_NE(target.At(in.x, in.y), sTarget::kBackground);
    EXPECT_EQ(target.At(out.x, out.y), sTarget::kBackground);
  }
  // A view turned the other way by 30 degrees puts the grid square to the screen.
  sTarget square(400, 400, 300);
  const Gridpt squareOrigin(-10, -10, 0);
  grid->Draw(&square.dc, -30.0, 1000, squareOrigin, false);
  const POINT p = square.Device(grid->ScreenPosition(0, 0, -30.0, 1000, squareOrigin));
  const POINT q = square.Device(grid->ScreenPosition(4, 3, -30.0, 1000, squareOrigin));
  EXPECT_EQ(square.At(p.x + 100, p.y - 75), grid->GetMatrixBitmap()->GetPixel(2, 1));
  EXPECT_NEAR(q.x - p.x, 200, 1);
  EXPECT_NEAR(p.y - q.y, 150, 1);
}

TEST(DrawView, VisibilityOfTheClipBox) {
  auto grid = Grid(10, 10, 1.0);
  sTarget target(100, 100, 100);  // logical 0..1000 both ways: 10 m at 1:1000
  unsigned long c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  const struct {
    const char* name;
    double e, n;  // world point at the logical origin
    bool visible;
    unsigned long c0, c1, r0, r1;
  } cases[] = {
      {"whole grid", 0, 0, true, 0, 9, 0, 9},
      {"grid half out to the right", 5, 0, true, 5, 9, 0, 9},
      {"clip box left of the grid", 20, 0, false, 0, 0, 0, 0},
      {"clip box above the grid", 0, -30, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Gridpt origin(c.e, c.n, 0);
    ASSERT_EQ(grid->GetVisibleRect(&target.dc, c0, c1, r0, r1, 0.0, 1000, origin), c.visible);
    EXPECT_EQ(grid->IsOnScreen(&target.dc, 0.0, 1000, origin), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(c0, c.c0);
    EXPECT_EQ(c1, c.c1);
    EXPECT_EQ(r0, c.r0);
    EXPECT_EQ(r1, c.r1);
  }
}

// On a printing context the cells become polygons: a row A A B gives an A area across two cells
// and a B area; the last visible column and row are not drawn.
TEST(DrawView, PrintingDrawsRunsOfEqualColour) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(4, 2, 5.0);
  grid->SetPalette(&palette);
  const int row0[4] = {16, 16, 24, 16};
  for (int x = 0; x < 4; ++x) {
    SetCode(*grid, x, 0, row0[x]);
    SetCode(*grid, x, 1, 24);
  }
  CDrawContext::SetDisplayCaps(2000, 2000, 254, 254);
  sTarget target(300, 200, 150);
  target.dc.SetPrinting(true);
  grid->Draw(&target.dc, 0.0, 1000, Gridpt(0, 0, 0), false);
  CDrawContext::ResetDisplayCaps();
  const COLORREF expected[4] = {kRed, kRed, kBlue, sTarget::kBackground};
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    const POINT d = target.Device(grid->ScreenPosition(x + 0.5, 0.5, 0.0, 1000, Gridpt(0, 0, 0)));
    EXPECT_EQ(target.At(d.x, d.y), expected[x]);
  }
  const POINT top = target.Device(grid->ScreenPosition(0.5, 1.5, 0.0, 1000, Gridpt(0, 0, 0)));
  EXPECT_EQ(target.At(top.x, top.y), sTarget::kBackground) << "the last visible row is not drawn";
  // The A run is one area: no seam between cells 0 and 1 (pens are the fill colour too).
  const POINT seam = target.Device(grid->ScreenPosition(1.0, 0.5, 0.0, 1000, Gridpt(0, 0, 0)));
  EXPECT_EQ(target.At(seam.x, seam.y), kRed);
}

// Labels in the coloured mode: text pixels near the corners of every labelled cell, none in the
// last visible row or column.
TEST(DrawView, LabelsAtCellCornersButNotInTheLastRowOrColumn) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(3, 3, 20.0);  // 20 m at 1:1000 is 200 pixels a cell
  grid->SetPalette(&palette);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) SetCode(*grid, x, y, 16);
  sTarget target(600, 600, 600);
  grid->DrawBathimetric(&target.dc, 0.0, 1000, Gridpt(0, 0, 0), true, false);
  auto inked = [&](int x, int y) {
    // The label's baseline starts at the corner: look in the 150 x 30 pixels above and right.
    const POINT d = target.Device(grid->ScreenPosition(x, y, 0.0, 1000, Gridpt(0, 0, 0)));
    int count = 0;
    for (int dy = 1; dy <= 30; ++dy)
      for (int dx = 0; dx < 150; ++dx)
        if (d.x + dx < 600 && d.y - dy >= 0 && target.At(d.x + dx, d.y - dy) == kRed) ++count;
    return count;
  };
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      if (x < 2 && y < 2)
        EXPECT_GT(inked(x, y), 20);
      else
        EXPECT_EQ(inked(x, y), 0);
    }
}

TEST(DrawView, OutlineThroughTheFourCorners) {
  auto grid = Grid(4, 2, 5.0);
  sTarget target(300, 200, 150);
  target.dc.SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, kRed));
  grid->DrawOutline(&target.dc, 0.0, 1000, Gridpt(0, 0, 0));
  const POINT a = target.Device(grid->ScreenPosition(0, 0, 0.0, 1000, Gridpt(0, 0, 0)));
  const POINT c = target.Device(grid->ScreenPosition(4, 2, 0.0, 1000, Gridpt(0, 0, 0)));
  EXPECT_EQ(target.At(a.x, (a.y + c.y) / 2), kRed);
  EXPECT_EQ(target.At((a.x + c.x) / 2, c.y), kRed);
  EXPECT_EQ(target.At((a.x + c.x) / 2, (a.y + c.y) / 2), sTarget::kBackground) << "the null brush leaves it hollow";
}

// ---- texture export ----

namespace {
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(TextureExport, RaxNamesTheBmpThatGdalReadsWithTheImagePixels) {
  CListPalette palette{{0.0, kRed}, {4.0, kBlue}};
  auto grid = Grid(3, 2, 1.0);
  grid->SetPalette(&palette);
  const int codes[2][3] = {{16, 24, 20}, {24, 16, 16}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetCode(*grid, x, y, codes[y][x]);
  Vyk::Test::CTempFolder folder;
  // Not drawn yet: no image, no texture line.
  ASSERT_TRUE(grid->ExportTriangles(folder.File("plain.rax").c_str(), false, true));
  EXPECT_NE(ReadAll(folder.File("plain.rax")).rfind("Texture=", 0), 0u);
  ASSERT_TRUE(grid->BitmapOK(false));
  const std::string rax = folder.File("model.RAX");
  ASSERT_TRUE(grid->ExportTriangles(rax.c_str(), false, true));
  const std::string text = ReadAll(rax);
  ASSERT_EQ(text.rfind("Texture=model.bmp\n", 0), 0u) << text.substr(0, 60);
  const std::string bmp = folder.File("model.bmp");
  ASSERT_TRUE(std::filesystem::exists(bmp));
  if (std::system("gdalinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const std::string out = folder.File("pixel.txt");
      // GDAL counts rows from the top of the picture; the image's row 0 is its first row.
      const std::string command = "gdallocationinfo -valonly '" + bmp + "' " + std::to_string(x) + " " +
                                  std::to_string(y) + " > '" + out + "' 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(out);
      const COLORREF c = grid->GetMatrixBitmap()->GetPixel(x, y);
      const std::string expected = std::to_string(Vyk::Canvas::GetRValue(c)) + "\n" +
                                   std::to_string(Vyk::Canvas::GetGValue(c)) + "\n" +
                                   std::to_string(Vyk::Canvas::GetBValue(c)) + "\n";
      EXPECT_EQ(ReadAll(out).substr(0, expected.size()), expected);
    }
}

// ---- cross sections and mesh outlines ----

// A fan of two triangles at 1:1000 (1 m is 100 units, ten pixels): outlines in the current pen,
// hollow inside.
TEST(MeshOutline, FanTrianglesDrawnHollowWhereTheViewPutsThem) {
  sTarget target(200, 200, 200);
  target.dc.SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, kRed));
  CTriangleDisplayExporter exporter(&target.dc, 0.0, 1000, Gridpt(0, 0, 0));
  exporter.BeginList(IVertexExporter::EXPORT_FAN);
  exporter.AddVertex(2, 2, 0, 0, 0);
  exporter.AddVertex(12, 2, 0, 0, 0);
  exporter.AddVertex(12, 12, 0, 0, 0);
  exporter.AddVertex(2, 12, 0, 0, 0);
  exporter.EndList();
  EXPECT_EQ(exporter.TrianglesExported(), 2);
  // World (x, y) m is device (10 x, 200 - 10 y).
  EXPECT_EQ(target.At(70, 180), kRed) << "bottom edge";
  EXPECT_EQ(target.At(120, 130), kRed) << "right edge";
  EXPECT_EQ(target.At(70, 130), kRed) << "the shared diagonal";
  EXPECT_EQ(target.At(90, 160), sTarget::kBackground) << "inside";
  // A quarter turn: (dx, dy) goes to (-dy, dx), so world (0, -10), (10, -10), (10, -2) m land on
  // device (100, 200), (100, 100), (20, 100).
  sTarget turned(200, 200, 200);
  turned.dc.SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, kBlue));
  CTriangleDisplayExporter quarter(&turned.dc, 90.0, 1000, Gridpt(0, 0, 0));
  quarter.BeginList(IVertexExporter::EXPORT_FAN);
  quarter.AddVertex(0, -10, 0, 0, 0);
  quarter.AddVertex(10, -10, 0, 0, 0);
  quarter.AddVertex(10, -2, 0, 0, 0);
  quarter.EndList();
  EXPECT_EQ(turned.At(100, 150), kBlue);
  EXPECT_EQ(turned.At(60, 100), kBlue);
  EXPECT_EQ(turned.At(80, 120), sTarget::kBackground);
}

TEST(CrossSectionDraw, PolylineThroughTheFilledPoints) {
  auto grid = Grid(6, 6, 1.0);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; ++y) SetCode(*grid, x, y, 20);
  CCrossSection section;
  Gridpt from(0.5, 0.5, 0), to(4.5, 4.5, 0);
  section.Initialize(grid.get(), from, to, CDTM::INTERPOLATION_FIRST_SET);
  ASSERT_GE(section.GetNrOfElements(), 2);
  const int n = section.GetNrOfElements();
  for (int i = 0; i < n; ++i) section.GetPointArray()[i] = CPoint{100 + 1000 * i / (n - 1), 1000};
  sTarget target(200, 200, 200);
  target.dc.SelectPen(Vyk::Canvas::CPen(Vyk::Canvas::PS_SOLID, 1, kBlue));
  section.Draw(&target.dc);
  EXPECT_EQ(target.At(10, 100), kBlue);
  EXPECT_EQ(target.At(50, 100), kBlue);
  EXPECT_EQ(target.At(50, 110), sTarget::kBackground);
}
