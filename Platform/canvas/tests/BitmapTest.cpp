// Bitmaps of every depth in a device context, the 0.01-mm mapping mode, PlgBlt and BMP files.

#include "Bitmap.h"
#include "BitmapKit.h"
#include "DrawContext.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ByteLists.h"
#include "TempFolder.h"

using namespace Vyk::Canvas;
using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;

namespace {

struct sDepthCase {
  const char* name;
  int bpp;
  uint32_t raw;         // red 0x40, green 0x80, blue 0xFF as stored
  COLORREF readBack;    // and read back
  COLORREF white;       // white read back
};

class BitmapDepth : public ::testing::TestWithParam<sDepthCase> {};

}  // namespace

TEST_P(BitmapDepth, PixelLayoutAndDrawing) {
  const sDepthCase& c = GetParam();
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(5, 3, c.bpp));
  EXPECT_EQ(bitmap.Stride() % 4, 0);
  CDrawContext dc;
  dc.SelectBitmap(&bitmap);
  EXPECT_TRUE(dc.SetPixelV(1, 2, RGB(0x40, 0x80, 0xFF)));
  EXPECT_EQ(bitmap.GetRaw(1, 2), c.raw);
  EXPECT_EQ(dc.GetPixel(1, 2), c.readBack);
  // Row 0 is the top row of the bits.
  const uint8_t* row2 = bitmap.Bits() + 2 * bitmap.Stride();
  if (c.bpp == 16) {
    EXPECT_EQ(row2[2] | (row2[3] << 8), static_cast<int>(c.raw));
  }
  // A line drawn through Cairo lands in the bits and keeps the pixel set before.
  dc.SelectPen(CPen(PS_SOLID, 1, RGB(255, 255, 255)));
  dc.MoveTo(0, 0);
  dc.LineTo(5, 0);
  EXPECT_EQ(dc.GetPixel(4, 0), c.white);
  EXPECT_EQ(dc.GetPixel(1, 2), c.readBack);
  EXPECT_TRUE(dc.FillSolidRect(0, 1, 2, 1, RGB(255, 255, 255)));
  EXPECT_EQ(dc.GetPixel(1, 1), c.white);
  EXPECT_EQ(dc.GetPixel(2, 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepth,
                         ::testing::Values(sDepthCase{"Bits32", 32, 0xFF4080FF, RGB(0x40, 0x80, 0xFF), 0xFFFFFF},
                                           sDepthCase{"Bits24", 24, 0x4080FF, RGB(0x40, 0x80, 0xFF), 0xFFFFFF},
                                           sDepthCase{"Bits16", 16, 0x221F, RGB(0x40, 0x80, 0xF8), 0xF8F8F8},
                                           // the channels sum to more than half of white's
                                           sDepthCase{"Bits1", 1, 1, 0xFFFFFF, 0xFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bitmap, RefusesOtherDepthsAndAbsurdSizes) {
  CBitmap b;
  for (int bpp : {0, 8, 15, 33}) EXPECT_FALSE(b.Create(2, 2, bpp)) << bpp;
  EXPECT_FALSE(b.Create(0, 2, 32));
  EXPECT_FALSE(b.Create(40000, 2, 32));
  EXPECT_TRUE(b.IsNull());
  CDrawContext dc;
  dc.SelectBitmap(&b);
  EXPECT_FALSE(dc.SetPixelV(0, 0, 0));
  EXPECT_FALSE(dc.FillSolidRect(0, 0, 1, 1, 0));
}

// HIMETRIC at 96 dpi: 2540 units are 96 pixels. The window origin (-l, t + h) puts logical (0, 0)
// at the lower-left corner of the area and y upwards.
TEST(MappingMode, HimetricWithWindowOrigin) {
  CImage image(200, 200);
  CDrawContext dc(&image);
  SIZE s{480, 96};
  dc.DPtoHIMETRIC(s);
  EXPECT_EQ(s, (SIZE{12700, 2540}));
  dc.HIMETRICtoDP(s);
  EXPECT_EQ(s, (SIZE{480, 96}));
  const int saved = dc.SaveDC();
  EXPECT_EQ(dc.SetMapMode(MM_HIMETRIC), MM_TEXT);
  dc.SetWindowOrg(-2540 / 96 * 10, 2540 + 2540 / 96 * 10);  // area at (10, 10), 96 pixels high
  POINT p{0, 0};
  dc.LPtoDP(p);
  EXPECT_EQ(p, (POINT{10, 106}));
  p = {2540, 2540};
  dc.LPtoDP(p);
  EXPECT_EQ(p, (POINT{106, 10}));
  dc.DPtoLP(p);
  EXPECT_NEAR(p.x, 2540, 13);
  EXPECT_NEAR(p.y, 2540, 13);
  EXPECT_EQ(dc.SetPixel(0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(CImage::Unpremultiply(image.GetPixel(10, 106)) & 0xFFFFFF, 0x010203u);
  dc.RestoreDC(saved);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc.GetWindowOrg(), (POINT{}));
  dc.SetResolution(254, 254);
  s = {100, 100};
  dc.DPtoHIMETRIC(s);
  EXPECT_EQ(s, (SIZE{1000, 1000}));
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 254);
  dc.SetBitsPerPixel(16);
  EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 16);
  dc.SetBitsPerPixel(0);
  EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
}

TEST(MappingMode, ClipBoxInHimetric) {
  CImage image(96, 96);
  CDrawContext dc(&image);
  dc.SetMapMode(MM_HIMETRIC);
  dc.SetWindowOrg(0, 2540);
  const RECT box = dc.GetClipBox();
  EXPECT_EQ(box, (RECT{0, 2540, 2540, 0}));
}

namespace {
// A 3 x 2 source of distinct colours.
COLORREF SourceColour(int x, int y) { return RGB(10 + 40 * x, 20 + 100 * y, 7); }

struct PlgFixture : ::testing::Test {
  CBitmap src, dst;
  CDrawContext sdc, ddc;
  void SetUp() override {
    ASSERT_TRUE(src.Create(3, 2, 32));
    ASSERT_TRUE(dst.Create(8, 8, 32));
    sdc.SelectBitmap(&src);
    ddc.SelectBitmap(&dst);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) sdc.SetPixelV(x, y, SourceColour(x, y));
    ddc.FillSolidRect(0, 0, 8, 8, RGB(1, 1, 1));
  }
};
}  // namespace

// The destination pixel takes the source pixel under its centre: computed here by hand.
TEST_F(PlgFixture, ScaledByTwoAndTurnedAQuarter) {
  const POINT scaled[3] = {{1, 1}, {7, 1}, {1, 5}};
  ASSERT_TRUE(ddc.PlgBlt(scaled, &sdc, 0, 0, 3, 2, nullptr, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
      EXPECT_EQ(ddc.GetPixel(x, y), inside ? SourceColour((x - 1) / 2, (y - 1) / 2) : RGB(1, 1, 1));
    }
  // A quarter turn: the source's top row runs down column 6, its left column along row 0 leftwards.
  ddc.FillSolidRect(0, 0, 8, 8, RGB(1, 1, 1));
  const POINT turned[3] = {{7, 0}, {7, 3}, {5, 0}};
  ASSERT_TRUE(ddc.PlgBlt(turned, &sdc, 0, 0, 3, 2, nullptr, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const bool inside = x >= 5 && x < 7 && y >= 0 && y < 3;
      EXPECT_EQ(ddc.GetPixel(x, y), inside ? SourceColour(y, 6 - x) : RGB(1, 1, 1));
    }
}

TEST_F(PlgFixture, MaskBitOneCopies) {
  CBitmap mask;
  ASSERT_TRUE(mask.Create(3, 2, 1));
  CDrawContext mdc;
  mdc.SelectBitmap(&mask);
  mdc.FillSolidRect(0, 0, 3, 2, RGB(255, 255, 255));
  mdc.SetPixelV(1, 0, 0);
  const POINT same[3] = {{0, 0}, {3, 0}, {0, 2}};
  ASSERT_TRUE(ddc.PlgBlt(same, &sdc, 0, 0, 3, 2, &mask, 0, 0));
  EXPECT_EQ(ddc.GetPixel(0, 0), SourceColour(0, 0));
  EXPECT_EQ(ddc.GetPixel(1, 0), RGB(1, 1, 1));
  EXPECT_EQ(ddc.GetPixel(2, 1), SourceColour(2, 1));
  const POINT flat[3] = {{0, 0}, {3, 0}, {6, 0}};
  EXPECT_FALSE(ddc.PlgBlt(flat, &sdc, 0, 0, 3, 2, nullptr, 0, 0));
}

TEST(BitBltDepths, MaskInvertedCopyAndSixteenBits) {
  CBitmap one, other;
  ASSERT_TRUE(one.Create(9, 1, 1));
  ASSERT_TRUE(other.Create(9, 1, 1));
  CDrawContext a, b;
  a.SelectBitmap(&one);
  b.SelectBitmap(&other);
  a.SetPixelV(8, 0, RGB(255, 255, 255));
  ASSERT_TRUE(b.BitBlt(0, 0, 9, 1, &a, 0, 0, NOTSRCCOPY));
  EXPECT_EQ(other.GetRaw(8, 0), 0u);
  EXPECT_EQ(other.GetRaw(0, 0), 1u);
  CBitmap sixteen;
  ASSERT_TRUE(sixteen.Create(2, 1, 16));
  CDrawContext c;
  c.SelectBitmap(&sixteen);
  ASSERT_TRUE(c.BitBlt(0, 0, 2, 1, &a, 7, 0, SRCCOPY));
  EXPECT_EQ(sixteen.GetRaw(0, 0), 0u);
  EXPECT_EQ(sixteen.GetRaw(1, 0), 0x7FFFu);
}

// Golden files: 2 x 2 bitmaps, laid out here from the BMP format's tables.
TEST(BmpFile, SixteenAndThirtyTwoBitsByHand) {
  Vyk::Test::CTempFolder folder("canvas-bmp");
  CBitmap b16;
  ASSERT_TRUE(b16.Create(2, 2, 16));
  b16.SetColour(0, 0, RGB(0xFF, 0, 0));  // top-left red: 0x7C00
  b16.SetColour(1, 1, RGB(0, 0, 0xFF));  // bottom-right blue: 0x001F
  HDIB dib = BitmapToDIB(b16);
  ASSERT_NE(dib, nullptr);
  std::string error;
  ASSERT_TRUE(SaveDIB(dib, folder.File("b16.bmp"), error)) << error;
  DestroyDIB(dib);
  const Bytes header16 = Cat({B({'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}),
                              B({40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 8, 0, 0, 0}),
                              Vyk::Test::Repeat(0, 16)});
  // Rows bottom-up, each 4 bytes: bottom row (0, blue), then top row (red, 0).
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("b16.bmp")),
            Cat({header16, B({0, 0, 0x1F, 0x00}), B({0x00, 0x7C, 0, 0})}));

  CBitmap b32;
  ASSERT_TRUE(b32.Create(2, 2, 32));
  CDrawContext dc;
  dc.SelectBitmap(&b32);
  dc.SetPixelV(1, 0, RGB(0x11, 0x22, 0x33));
  dib = BitmapToDIB(b32);
  ASSERT_TRUE(SaveDIB(dib, folder.File("b32.bmp"), error)) << error;
  DestroyDIB(dib);
  const Bytes header32 = Cat({B({'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}),
                              B({40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 16, 0, 0, 0}),
                              Vyk::Test::Repeat(0, 16)});
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("b32.bmp")),
            Cat({header32, Vyk::Test::Repeat(0, 8), B({0, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF})}));
}

TEST(BmpFile, FailureNamesTheFileAndLeavesNoTrace) {
  Vyk::Test::CTempFolder folder("canvas-bmp");
  CBitmap b;
  ASSERT_TRUE(b.Create(1, 1, 24));
  HDIB dib = BitmapToDIB(b);
  std::string error;
  const std::string missing = folder.File("no-such-folder/x.bmp");
  EXPECT_FALSE(SaveDIB(dib, missing, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_FALSE(SaveDIB(nullptr, folder.File("y.bmp"), error));
  EXPECT_NE(error.find("y.bmp"), std::string::npos);
  DestroyDIB(dib);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Shapes map both corners: in 0.01 mm at 254 dpi (ten units a pixel, y up from row 20) the
// rectangle (10, 150)-(60, 100) covers pixels 1..5 x 5..9.
TEST(MappingMode, ShapesMapBothCorners) {
  CImage image(20, 20);
  CDrawContext dc(&image);
  dc.SetResolution(254, 254);
  dc.FillSolidRect(0, 0, 20, 20, 0xFFFFFF);
  dc.SetMapMode(MM_HIMETRIC);
  dc.SetWindowOrg(0, 200);
  ASSERT_TRUE(dc.FillRect({10, 150, 60, 100}, CBrush(RGB(1, 2, 3))));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const bool inside = x >= 1 && x < 6 && y >= 5 && y < 10;
      EXPECT_EQ(dc.GetPixel(x * 10, 200 - y * 10), inside ? RGB(1, 2, 3) : 0xFFFFFFu);
    }
  dc.SelectPen(CPen(PS_NULL, 1, 0));
  dc.SelectBrush(CBrush(RGB(9, 9, 9)));
  ASSERT_TRUE(dc.Ellipse(100, 200, 200, 100));  // pixels 10..19 x 0..9
  EXPECT_EQ(dc.GetPixel(150, 150), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetPixel(100, 200), 0xFFFFFFu);  // the box's corner lies outside the ellipse
}
