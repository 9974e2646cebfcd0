#include "DrawContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PixelHelpers.h"

using namespace Vyk::Canvas;
using namespace Vyk::Canvas::Test;

namespace {

class DrawContext : public testing::Test {
 protected:
  CImage image = WhiteImage(24, 16);
  CDrawContext dc{&image};
};

TEST_F(DrawContext, OnePixelLinesIncludeTheFirstPixelAndExcludeTheLast) {
  struct sCase {
    const char* what;
    POINT from, to;
    PixelSet expected;
  } cases[] = {
      {"right", {2, 3}, {7, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"left", {7, 3}, {2, 3}, {{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"down", {5, 1}, {5, 4}, {{5, 1}, {5, 2}, {5, 3}}},
      {"diagonal", {0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"steep", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"one point", {3, 3}, {3, 3}, {}},
  };
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    image.Clear(kWhite);
    dc.MoveTo(c.from.x, c.from.y);
    EXPECT_TRUE(dc.LineTo(c.to.x, c.to.y));
    EXPECT_EQ(dc.GetCurrentPosition(), c.to);
    EXPECT_EQ(PixelsNot(image, kWhite), c.expected);
    EXPECT_EQ(PixelsOf(image, kBlue), c.expected);
  }
}

TEST_F(DrawContext, LinesFromFarAwayCostOnlyTheirVisiblePixels) {
  // Four thousand million steps each if walked whole.
  dc.SelectPen(CPen(PS_DOT, 1, RGB(0, 0, 0)));
  dc.SetBkMode(TRANSPARENT);
  dc.MoveTo(-2000000000, 3);
  EXPECT_TRUE(dc.LineTo(2000000000, 3));
  // The dots keep their places: step i from the start is on when i mod 6 < 3.
  for (int x = 0; x < 24; ++x) {
    const int64_t i = int64_t{x} + 2000000000;
    EXPECT_EQ(image.GetPixel(x, 3), i % 6 < 3 ? kBlack : kWhite) << x;
  }
  image.Clear(kWhite);
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
  dc.MoveTo(5, -2000000000);
  dc.LineTo(5, 2000000000);
  EXPECT_EQ(PixelsNot(image, kWhite), Box(5, 0, 6, 16));
  // A steep line far from the image crosses it where its equation says.
  image.Clear(kWhite);
  dc.MoveTo(0, -1000000000);
  dc.LineTo(20, 1000000000);  // x = 10 at y = 0
  EXPECT_EQ(PixelsNot(image, kWhite), Box(10, 0, 11, 16));
}

TEST_F(DrawContext, PolylinesJoinAndTheViewportOriginMovesThem) {
  dc.SelectPen(CPen(PS_SOLID, 0, RGB(0, 0, 0)));
  dc.SetViewportOrg(10, 5);
  const POINT points[] = {{0, 0}, {3, 0}, {3, 2}, {6, 2}};
  EXPECT_TRUE(dc.Polyline(points));
  EXPECT_EQ(PixelsNot(image, kWhite), (PixelSet{{10, 5}, {11, 5}, {12, 5}, {13, 5}, {13, 6}, {13, 7}, {14, 7}, {15, 7}}));
  // Two polylines in one call; a count below 2 refuses the whole call.
  image.Clear(kWhite);
  dc.SetViewportOrg(0, 0);
  const POINT two[] = {{0, 0}, {2, 0}, {0, 4}, {0, 6}};
  const int counts[] = {2, 2};
  EXPECT_TRUE(dc.PolyPolyline(two, counts));
  EXPECT_EQ(PixelsNot(image, kWhite), (PixelSet{{0, 0}, {1, 0}, {0, 4}, {0, 5}}));
  const int bad[] = {1, 3};
  EXPECT_FALSE(dc.PolyPolyline(two, bad));
  const int tooMany[] = {2, 3};
  EXPECT_FALSE(dc.PolyPolyline(two, tooMany));
}

TEST_F(DrawContext, StyledPensRunTheirPatternAndFillGapsOnlyWhenOpaque) {
  struct sCase {
    const char* what;
    int style;
    int bkMode;
    std::string row;  // '#' pen, 'r' background colour, '.' untouched
  } cases[] = {
      {"dot opaque", PS_DOT, OPAQUE, "###rrr###rrr###rrr###rrr"},
      {"dot transparent", PS_DOT, TRANSPARENT, "###...###...###...###..."},
      {"dash", PS_DASH, TRANSPARENT, "##################......"},
      {"dash dot", PS_DASHDOT, OPAQUE, "#########rrrrrr###rrrrrr"},
      {"null", PS_NULL, OPAQUE, "........................"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    image.Clear(kWhite);
    dc.SelectPen(CPen(c.style, 1, RGB(0, 0, 0)));
    dc.SetBkMode(c.bkMode);
    dc.SetBkColor(RGB(255, 0, 0));
    dc.MoveTo(0, 2);
    dc.LineTo(24, 2);
    std::string row;
    for (int x = 0; x < 24; ++x) {
      const uint32_t p = image.GetPixel(x, 2);
      row += p == kBlack ? '#' : p == kRed ? 'r' : '.';
    }
    EXPECT_EQ(row, c.row);
    for (auto [x, y] : PixelsNot(image, kWhite)) EXPECT_EQ(y, 2) << x;
  }
}

TEST_F(DrawContext, FillRectAndRectangleExcludeTheRightAndBottomEdges) {
  EXPECT_TRUE(dc.FillRect({2, 3, 6, 8}, CBrush(RGB(255, 0, 0))));
  EXPECT_EQ(PixelsNot(image, kWhite), Box(2, 3, 6, 8));
  EXPECT_EQ(PixelsOf(image, kRed), Box(2, 3, 6, 8));
  // Reversed corners are put in order, as GDI does.
  image.Clear(kWhite);
  dc.FillRect({6, 8, 2, 3}, CBrush(RGB(255, 0, 0)));
  EXPECT_EQ(PixelsOf(image, kRed), Box(2, 3, 6, 8));

  // Rectangle: the one-pixel outline on the outer pixels, the brush inside.
  image.Clear(kWhite);
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
  dc.SelectBrush(CBrush(RGB(255, 0, 0)));
  EXPECT_TRUE(dc.Rectangle(2, 3, 8, 9));
  EXPECT_EQ(PixelsNot(image, kWhite), Box(2, 3, 8, 9));
  EXPECT_EQ(PixelsOf(image, kRed), Box(3, 4, 7, 8));
  // A wide pen lies inside the box, its width inwards; a null brush leaves the inside.
  image.Clear(kWhite);
  dc.SelectPen(CPen(PS_SOLID, 2, RGB(0, 0, 255)));
  dc.SelectBrush(CBrush::NullBrush());
  dc.Rectangle(2, 3, 10, 11);
  PixelSet ring = Box(2, 3, 10, 11);
  for (const auto& p : Box(4, 5, 8, 9)) ring.erase(p);
  EXPECT_EQ(PixelsOf(image, kBlue), ring);
  EXPECT_EQ(PixelsNot(image, kWhite), ring);
}

TEST(HatchBits, SixStylesOnAnEightByEightGrid) {
  struct sCase {
    const char* what;
    int style;
    uint8_t rows[8];
  } cases[] = {
      {"horizontal", HS_HORIZONTAL, {0, 0, 0, 0, 0xFF, 0, 0, 0}},
      {"vertical", HS_VERTICAL, {8, 8, 8, 8, 8, 8, 8, 8}},
      {"forward diagonal", HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {"backward diagonal", HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {"cross", HS_CROSS, {8, 8, 8, 8, 0xFF, 8, 8, 8}},
      {"diagonal cross", HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
      {"unknown", 6, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const sCase& c : cases)
    for (int y = 0; y < 8; ++y) EXPECT_EQ(CBrush::HatchBits(c.style, y), c.rows[y]) << c.what << " row " << y;
}

TEST_F(DrawContext, HatchBrushesRepeatFromTheDeviceOrigin) {
  for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
    SCOPED_TRACE(style);
    image.Clear(kRed);
    dc.SetViewportOrg(3, 1);  // moves the rectangle, not the pattern
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.FillRect({-3, -1, 21, 15}, CBrush(style, RGB(0, 0, 0)));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool ink = CBrush::HatchBits(style, y % 8) & (0x80 >> (x % 8));
        ASSERT_EQ(image.GetPixel(x, y), ink ? kBlack : kWhite) << x << "," << y;
      }
    // Transparent: the spaces between the lines keep what was there.
    image.Clear(kRed);
    dc.SetBkMode(TRANSPARENT);
    dc.FillRect({-3, -1, 21, 15}, CBrush(style, RGB(0, 0, 0)));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool ink = CBrush::HatchBits(style, y % 8) & (0x80 >> (x % 8));
        ASSERT_EQ(image.GetPixel(x, y), ink ? kBlack : kRed) << x << "," << y;
      }
    dc.SetViewportOrg(0, 0);
  }
}

TEST_F(DrawContext, PatternBrushTilesItsImage) {
  CImage tile(2, 2);
  tile.SetPixel(0, 0, kBlack);
  tile.SetPixel(1, 0, kRed);
  tile.SetPixel(0, 1, kBlue);
  tile.SetPixel(1, 1, kWhite);
  dc.SetViewportOrg(1, 0);  // the pattern stays on the device grid
  dc.FillRect({0, 1, 4, 4}, CBrush(tile));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(image.GetPixel(x, y), inside ? tile.GetPixel(x % 2, y % 2) : kWhite) << x << "," << y;
    }
}

TEST_F(DrawContext, PolygonsFillPixelCentresInsideByTheFillMode) {
  dc.SelectPen(CPen(PS_NULL, 1, 0));
  dc.SelectBrush(CBrush(RGB(0, 0, 0)));
  const POINT square[] = {{1, 1}, {11, 1}, {11, 11}, {1, 11}};
  EXPECT_TRUE(dc.Polygon(square));
  EXPECT_EQ(PixelsOf(image, kBlack), Box(1, 1, 11, 11));
  // The pen outlines every vertex: column and row 11 join.
  image.Clear(kWhite);
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
  dc.Polygon(square);
  EXPECT_EQ(PixelsNot(image, kWhite), Box(1, 1, 12, 12));
  EXPECT_EQ(PixelsOf(image, kBlack), Box(2, 2, 11, 11));

  // Two overlapping squares drawn the same way round: alternate leaves the overlap, winding fills it.
  const POINT rings[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {4, 4}, {12, 4}, {12, 12}, {4, 12}};
  const int counts[] = {4, 4};
  dc.SelectPen(CPen(PS_NULL, 1, 0));
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode);
    image.Clear(kWhite);
    dc.SetPolyFillMode(mode);
    EXPECT_TRUE(dc.PolyPolygon(rings, counts));
    PixelSet expected = Box(0, 0, 8, 8);
    for (const auto& p : Box(4, 4, 12, 12)) expected.insert(p);
    if (mode == ALTERNATE)
      for (const auto& p : Box(4, 4, 8, 8)) expected.erase(p);
    EXPECT_EQ(PixelsOf(image, kBlack), expected);
  }
}

TEST_F(DrawContext, PolygonsReachingFarOutsideStillFillTheirInside) {
  // Far beyond the 24.8 fixed point of the rasteriser: a triangle whose inside covers the image
  // and a square ring around it whose inside does not.
  dc.SelectPen(CPen(PS_NULL, 1, 0));
  dc.SelectBrush(CBrush(RGB(0, 0, 0)));
  const int far = 100000000;
  const POINT triangle[] = {{-far, -4}, {far, -4}, {0, far}};
  EXPECT_TRUE(dc.Polygon(triangle));
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 0, 24, 16));
  image.Clear(kWhite);
  const POINT rings[] = {{-far, -far}, {far, -far}, {far, far}, {-far, far}, {-5, -5}, {30, -5}, {30, 30}, {-5, 30}};
  const int counts[] = {4, 4};
  dc.PolyPolygon(rings, counts);
  EXPECT_EQ(PixelsOf(image, kBlack), PixelSet{});
  dc.SetPolyFillMode(WINDING);
  dc.PolyPolygon(rings, counts);  // both rings the same way round: winding 2 inside
  EXPECT_EQ(PixelsOf(image, kBlack), Box(0, 0, 24, 16));
}

TEST_F(DrawContext, EllipsesArcsAndPiesStayInsideTheirBox) {
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
  dc.SelectBrush(CBrush(RGB(255, 0, 0)));
  EXPECT_TRUE(dc.Ellipse(2, 3, 22, 13));
  const PixelSet touched = PixelsNot(image, kWhite);
  const sBounds b = BoundsOf(touched);
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.top, 3);
  EXPECT_EQ(b.right, 22);
  EXPECT_EQ(b.bottom, 13);
  EXPECT_EQ(image.GetPixel(12, 8), kRed);  // the brush inside
  EXPECT_EQ(image.GetPixel(2, 8), kBlue);  // the outline on the box's edges
  EXPECT_EQ(image.GetPixel(21, 8), kBlue);
  EXPECT_EQ(image.GetPixel(12, 3), kBlue);
  EXPECT_EQ(image.GetPixel(12, 12), kBlue);
  EXPECT_EQ(image.GetPixel(2, 3), kWhite);  // the corners stay

  // A pie from east to north, counter-clockwise: the upper right quarter.
  CImage big = WhiteImage(20, 20);
  CDrawContext pieDc(&big);
  pieDc.SelectPen(CPen(PS_NULL, 1, 0));
  pieDc.SelectBrush(CBrush(RGB(255, 0, 0)));
  EXPECT_TRUE(pieDc.Pie(0, 0, 20, 20, 20, 10, 10, 0));
  EXPECT_EQ(big.GetPixel(14, 5), kRed);
  EXPECT_EQ(big.GetPixel(5, 5), kWhite);
  EXPECT_EQ(big.GetPixel(5, 14), kWhite);
  EXPECT_EQ(big.GetPixel(14, 14), kWhite);
  // From north to east the other way round: three quarters.
  big.Clear(kWhite);
  pieDc.Pie(0, 0, 20, 20, 10, 0, 20, 10);
  EXPECT_EQ(big.GetPixel(14, 5), kWhite);
  EXPECT_EQ(big.GetPixel(5, 5), kRed);
  EXPECT_EQ(big.GetPixel(5, 14), kRed);
  EXPECT_EQ(big.GetPixel(14, 14), kRed);
  // An arc draws only the outline band, in the same quarter.
  big.Clear(kWhite);
  pieDc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
  EXPECT_TRUE(pieDc.Arc(0, 0, 20, 20, 20, 10, 10, 0));
  const PixelSet arc = PixelsNot(big, kWhite);
  ASSERT_FALSE(arc.empty());
  EXPECT_EQ(PixelsOf(big, kBlue), arc);
  for (auto [x, y] : arc) {
    EXPECT_GE(x, 9) << x << "," << y;
    EXPECT_LE(y, 10) << x << "," << y;
  }
  EXPECT_TRUE(arc.count({19, 9}) || arc.count({19, 10}));
  EXPECT_TRUE(arc.count({9, 0}) || arc.count({10, 0}));
}

TEST_F(DrawContext, ClipRectangleLimitsEveryCall) {
  dc.IntersectClipRect({4, 4, 10, 8});
  EXPECT_EQ(dc.GetClipBox(), (RECT{4, 4, 10, 8}));
  dc.FillRect({0, 0, 24, 16}, CBrush(RGB(255, 0, 0)));
  dc.SelectPen(CPen(PS_SOLID, 1, 0));
  dc.MoveTo(0, 5);
  dc.LineTo(24, 5);
  EXPECT_EQ(PixelsNot(image, kWhite), Box(4, 4, 10, 8));
  EXPECT_EQ(PixelsOf(image, kBlack), Box(4, 5, 10, 6));
  EXPECT_EQ(dc.SetPixel(0, 0, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_EQ(dc.SetPixel(5, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(5, 4), RGB(1, 2, 3));
  EXPECT_EQ(image.GetPixel(5, 4), 0xFF010203u);
  // The viewport origin moves the clip box's logical coordinates, not the clip.
  dc.SetViewportOrg(2, 0);
  EXPECT_EQ(dc.GetClipBox(), (RECT{2, 4, 8, 8}));
  dc.SelectClipRect(nullptr);
  EXPECT_EQ(dc.GetClipBox(), (RECT{-2, 0, 22, 16}));
  // SaveDC and RestoreDC bring the clip and objects back.
  dc.SetViewportOrg(0, 0);
  const int saved = dc.SaveDC();
  dc.IntersectClipRect({0, 0, 1, 1});
  dc.SetTextColor(RGB(9, 9, 9));
  EXPECT_TRUE(dc.RestoreDC(saved));
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 24, 16}));
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST_F(DrawContext, BlitsCopyExactPixelsAndCombineBitwise) {
  CImage source(4, 4);
  source.SetStraight(0, 0, 0x80FF0000);  // half-transparent red
  source.SetPixel(1, 0, 0xFF00FF00);
  source.SetPixel(0, 1, 0x00000000);
  source.SetPixel(1, 1, 0xFF123456);
  CDrawContext sourceDc(&source);
  EXPECT_TRUE(dc.BitBlt(5, 6, 2, 2, &sourceDc, 0, 0, SRCCOPY));
  EXPECT_EQ(image.GetPixel(5, 6), 0x80800000u);  // all four premultiplied bytes copied
  EXPECT_EQ(image.GetPixel(6, 6), 0xFF00FF00u);
  EXPECT_EQ(image.GetPixel(5, 7), 0x00000000u);
  EXPECT_EQ(image.GetPixel(6, 7), 0xFF123456u);
  EXPECT_EQ(PixelsNot(image, kWhite), Box(5, 6, 7, 8));
  // SRCINVERT: exclusive-or of the colours; DSTINVERT; BLACKNESS.
  EXPECT_TRUE(dc.BitBlt(6, 7, 1, 1, &sourceDc, 1, 1, SRCINVERT));
  EXPECT_EQ(image.GetPixel(6, 7), 0xFF000000u);
  EXPECT_TRUE(dc.BitBlt(0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
  EXPECT_EQ(image.GetPixel(0, 0), kBlack);
  EXPECT_TRUE(dc.BitBlt(1, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(image.GetPixel(1, 0), kBlack);
  EXPECT_FALSE(dc.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  // Overlapping copy within one image reads the source first.
  CImage strip(4, 1);
  for (int x = 0; x < 4; ++x) strip.SetPixel(x, 0, 0xFF000000u | x);
  CDrawContext stripDc(&strip);
  stripDc.BitBlt(1, 0, 3, 1, &stripDc, 0, 0, SRCCOPY);
  EXPECT_EQ(strip.GetPixel(1, 0), 0xFF000000u);
  EXPECT_EQ(strip.GetPixel(3, 0), 0xFF000002u);
}

TEST_F(DrawContext, StretchAndAlphaBlend) {
  CImage source(2, 2);
  source.SetPixel(0, 0, kBlack);
  source.SetPixel(1, 0, kRed);
  source.SetPixel(0, 1, kBlue);
  source.SetPixel(1, 1, 0xFF00FF00);
  CDrawContext sourceDc(&source);
  EXPECT_TRUE(dc.StretchBlt(0, 0, 4, 4, &sourceDc, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetPixel(x, y), source.GetPixel(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(image.GetPixel(4, 0), kWhite);
  // A negative width mirrors.
  EXPECT_TRUE(dc.StretchBlt(10, 0, -2, 2, &sourceDc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(image.GetPixel(8, 0), kRed);
  EXPECT_EQ(image.GetPixel(9, 0), kBlack);

  // Opaque black at constant alpha 128 over white: 255 x 127 / 255 = 127 left of white.
  image.Clear(kWhite);
  EXPECT_TRUE(dc.AlphaBlend(0, 0, 1, 1, &sourceDc, 0, 0, 1, 1, 128, true));
  const uint32_t p = image.GetPixel(0, 0);
  EXPECT_EQ(AlphaOf(p), 255);
  EXPECT_NEAR(RedOf(p), 127, 1);
  EXPECT_EQ(RedOf(p), GreenOf(p));
  // A transparent source pixel leaves the destination with its own alpha, not without it.
  CImage clear(1, 1);
  CDrawContext clearDc(&clear);
  dc.AlphaBlend(1, 0, 1, 1, &clearDc, 0, 0, 1, 1, 255, true);
  EXPECT_EQ(image.GetPixel(1, 0), kWhite);
  dc.AlphaBlend(2, 0, 1, 1, &clearDc, 0, 0, 1, 1, 255, false);
  EXPECT_EQ(image.GetPixel(2, 0), kBlack);
}

TEST(DrawContextCaps, DisplayAt96DpiUnlessTheApplicationSetsIt) {
  CDrawContext dc;  // no image: the display's figures all the same
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 1920);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 1080);
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 508);  // 1920 / 96 x 25.4
  EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 286);  // 285.75
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
  CDrawContext::SetDisplayCaps(2560, 1440, 144, 144);
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 452);  // 451.56
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 144);
  CDrawContext::SetDisplayCaps(0, 1440, 144, 144);  // refused
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 2560);
  CDrawContext::ResetDisplayCaps();
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
  // Without an image nothing is drawn and nothing fails.
  EXPECT_TRUE(dc.FillRect({0, 0, 10, 10}, CBrush(0)));
  EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
}

}  // namespace
