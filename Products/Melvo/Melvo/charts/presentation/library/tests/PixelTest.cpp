// The library's drawings in pixels, checked by hand: a filled vector triangle and the raster
// OBSTRN11 of the shipped library, drawn onto a plain device context at 10 pixels per
// millimetre (vector) and one pixel per cell (raster) with the DAY_BRIGHT palette.

#include <gtest/gtest.h>

#include <fstream>

#include "DrawContext.h"
#include "IHOReader.h"
#include "PresentationTestSupport.h"
#include "TempFolder.h"

using namespace Vyk;
using Vyk::Canvas::CBrush;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::Canvas::CPen;
using Vyk::Canvas::POINT;
using Vyk::Canvas::RGB;

namespace {

Canvas::COLORREF Ref(const CColor& c) { return RGB(c.red, c.green, c.blue); }

// Fills every filled polyline of the symbol with its fill colour; outlines with alpha 0 are not
// drawn. Pivot at (x0, y0).
void DrawFills(CDrawContext& dc, const CVectorlet& symbol, const CPalette& palette, int x0, int y0) {
  for (const CVectorElement& e : symbol.elements) {
    if (e.kind != ElementPolyline || e.fillAlpha == 0) continue;
    std::vector<POINT> points;
    for (const auto& [x, y] : e.points) points.push_back(POINT{x0 + static_cast<int>(x * 10), y0 + static_cast<int>(y * 10)});
    dc.SelectBrush(CBrush(Ref(palette[e.fillColour])));
    dc.SelectPen(CPen(Canvas::PS_NULL, 0, RGB(0, 0, 0)));
    dc.Polygon(points);
  }
}

void DrawRaster(CDrawContext& dc, const CRaster& raster, const CPalette& palette, int x0, int y0) {
  for (int row = 0; row < raster.height; ++row)
    for (int column = 0; column < raster.width; ++column) {
      const CRasterPixel& cell = raster.At(column, row);
      if (cell.alpha) dc.SetPixel(x0 - raster.pivotColumn + column, y0 - raster.pivotRow + row, Ref(palette[cell.colour]));
    }
}

TEST(Pixels, FilledTriangleAndObstruction) {
  Vyk::Test::ResetPresentationState();
  if (!Vyk::Test::LoadGdalCatalogue()) GTEST_SKIP() << "gdal-data's S-57 catalogue is not installed";
  CPresentationLibrary library;
  CLookupTables tables;
  CIHOReader reader(library, tables);
  reader.ReadDai(MELVO_S52_LIBRARY);
  // The triangle of the vector language: PM0, PU0,0, PD0,100,100,100,0,0, PM2, FP in CHRED.
  Vyk::Test::CTempFolder folder("pixels");
  const std::string path = folder.File("t.dai");
  std::ofstream(path, std::ios::binary) << "SYMD   39TRIANGLEV000000000000100001000000000000\r\n"
                                        << "SCRF    6ACHRED\r\n"
                                        << "SVCT   35SPA;PM0;PU0,0;PD0,100,100,100,0,0;PM2;FP;\r\n";
  reader.ReadDai(path);
  const CPalette& day = library.palettes.Get("DAY_BRIGHT");

  CImage image(40, 40);
  CDrawContext dc(&image);
  dc.SelectBrush(CBrush(RGB(255, 255, 255)));
  dc.SelectPen(CPen(Canvas::PS_NULL, 0, RGB(0, 0, 0)));
  dc.FillRect({0, 0, 40, 40}, CBrush(RGB(255, 255, 255)));
  DrawFills(dc, library.symbols.Get("TRIANGLE"), day, 0, 0);
  DrawRaster(dc, library.rasters.Get("OBSTRN11"), day, 20, 20);

  const Canvas::COLORREF white = RGB(255, 255, 255), red = Ref(day.Get("CHRED"));
  const Canvas::COLORREF coast = Ref(day.Get("CSTLN")), land = Ref(day.Get("LANDA"));
  // Triangle (0,0), (0,10), (10,10): pixel centres below the diagonal.
  EXPECT_EQ(dc.GetPixel(2, 7), red);
  EXPECT_EQ(dc.GetPixel(0, 9), red);
  EXPECT_EQ(dc.GetPixel(7, 2), white);
  EXPECT_EQ(dc.GetPixel(10, 10), white);  // right and bottom excluded, no outline
  // OBSTRN11 at pivot (20, 20): its 9 x 9 cells from (17, 17), a two-pixel coastline ring
  // round five by five pixels of land.
  EXPECT_EQ(dc.GetPixel(16, 16), white);
  EXPECT_EQ(dc.GetPixel(17, 17), coast);
  EXPECT_EQ(dc.GetPixel(18, 22), coast);
  EXPECT_EQ(dc.GetPixel(19, 19), land);
  EXPECT_EQ(dc.GetPixel(20, 20), land);
  EXPECT_EQ(dc.GetPixel(23, 23), land);
  EXPECT_EQ(dc.GetPixel(24, 23), coast);
  EXPECT_EQ(dc.GetPixel(25, 25), coast);
  EXPECT_EQ(dc.GetPixel(26, 26), white);
  SymbolizationRegistry::Instance().Reset();
  S57::CCatalog::ResetInstance();
}

}  // namespace
