// The grid bitmap renderers: pixel layouts, transparency, blits against maps worked out by hand,
// messages, BMP export and the GDI+ start-up count.

#include "MatrixBitmap.h"

#include "FrameImageDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TempFolder.h"
#include "UserInterface.h"

using Vyk::Canvas::CBitmap;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::COLORREF;
using Vyk::Canvas::RGB;
using Vyk::Canvas::GetBValue;
using Vyk::Canvas::GetGValue;
using Vyk::Canvas::GetRValue;

namespace {

// The display's depth for one test, in the library's canvas and in this program's.
struct sDisplayDepth {
  explicit sDisplayDepth(int bits) {
    CFrameImageDisplay::SetBitsPerPixel(bits);
    CDrawContext::SetDisplayBitsPerPixel(bits);
  }
  ~sDisplayDepth() {
    CFrameImageDisplay::SetBitsPerPixel(32);
    CDrawContext::SetDisplayBitsPerPixel(32);
  }
};

// A 3 x 2 grid of distinct colours; cell (1, 0) is no-data (transparent).
COLORREF Cell(int x, int y) { return RGB(static_cast<uint8_t>(40 + 60 * x), static_cast<uint8_t>(80 + 100 * y), 200); }

std::unique_ptr<CMatrixBitmap> Grid(MATRIX_BITMAP_TYPE type, int mask = 1) {
  std::unique_ptr<CMatrixBitmap> m(CMatrixBitmap::CreateCMatrixBitmap(type));
  m->CreateCompatibleBitmap(3, 2, 0xFFFFFF, mask);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) m->SetPixel(x, y, Cell(x, y), x == 1 && y == 0);
  return m;
}

// A destination of the given depth, drawn on through the 0.01-mm mode at 254 dpi (one pixel is
// ten units) with logical (0, 0) at the bottom-left corner, as the screen transform sets it up.
struct sTarget {
  CBitmap bitmap;
  CDrawContext dc;
  static constexpr COLORREF kBackground = RGB(8, 16, 24);
  explicit sTarget(int bits, bool himetric = true) {
    bitmap.Create(8, 8, bits);
    dc.SelectBitmap(&bitmap);
    dc.FillSolidRect(0, 0, 8, 8, kBackground);
    dc.SetResolution(254, 254);
    if (himetric) {
      dc.SetMapMode(Vyk::Canvas::MM_HIMETRIC);
      dc.SetWindowOrg(0, 80);
    }
  }
  // Logical units of device pixel corner (x, y).
  static int X(int x) { return 10 * x; }
  static int Y(int y) { return 10 * (8 - y); }
  COLORREF At(int x, int y) const { return bitmap.GetColour(x, y); }
};

COLORREF At16(COLORREF c) { return RGB(GetRValue(c) & 0xF8, GetGValue(c) & 0xF8, GetBValue(c) & 0xF8); }

}  // namespace

TEST(MatrixBitmapFactory, TypesAndMaskColours) {
  const struct {
    const char* name;
    int type;
    int dib;
  } gdi[] = {{"0: device-dependent", 0, 0}, {"1: DIB sections", 1, 1}, {"5: device-dependent", 5, 0}};
  for (const auto& c : gdi) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CMatrixBitmap> m(CMatrixBitmap::CreateCMatrixBitmap(static_cast<MATRIX_BITMAP_TYPE>(c.type)));
    auto* g = dynamic_cast<CMatrixBitmapGdi*>(m.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_bDibSection, c.dib);
    EXPECT_EQ(g->m_crMaskTransparent, c.dib ? 0xFFFFFFu : 0u);
    EXPECT_EQ(g->m_crMaskOpaque, c.dib ? 0u : 0xFFFFFFu);
    EXPECT_FALSE(m->m_bMask);
  }
  std::unique_ptr<CMatrixBitmap> plus(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_GDIPLUS));
  std::unique_ptr<CMatrixBitmap> agg3(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_AGG3));
  std::unique_ptr<CMatrixBitmap> agg4(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_AGG4));
  EXPECT_NE(dynamic_cast<CMatrixBitmapGdiPlus*>(plus.get()), nullptr);
  EXPECT_NE(dynamic_cast<CMatrixBitmapAgg3*>(agg3.get()), nullptr);
  EXPECT_NE(dynamic_cast<CMatrixBitmapAgg4*>(agg4.get()), nullptr);
}

TEST(AggPixels, SixteenBitLayout) {
  sDisplayDepth depth(16);
  for (MATRIX_BITMAP_TYPE type : {MATRIX_BITMAP_AGG3, MATRIX_BITMAP_AGG4}) {
    SCOPED_TRACE(type);
    std::unique_ptr<CMatrixBitmap> m(CMatrixBitmap::CreateCMatrixBitmap(type));
    m->CreateCompatibleBitmap(4, 4, 0, 0);
    auto* agg = static_cast<CMatrixBitmapAgg*>(m.get());
    ASSERT_EQ(agg->m_nPixelFormat, 4);
    m->SetPixel(2, 1, RGB(0x40, 0x80, 0xFF), false);
    EXPECT_EQ(agg->m_bitmap.GetRaw(2, 1), 0xA21Fu);
    EXPECT_EQ(m->GetPixel(2, 1), RGB(0x40, 0x80, 0xF8));
    m->SetPixel(3, 1, 0xFFFFFF, true);
    EXPECT_EQ(agg->m_bitmap.GetRaw(3, 1), type == MATRIX_BITMAP_AGG4 ? 0x8000u : 0u);
    // Outside the bitmap: nothing written, 0 read.
    m->SetPixel(4, 0, 0xFFFFFF, false);
    m->SetPixel(-1, 3, 0xFFFFFF, false);
    EXPECT_EQ(m->GetPixel(4, 0), 0u);
    EXPECT_EQ(m->GetPixel(0, -7), 0u);
  }
}

TEST(AggPixels, ThirtyTwoBitLayout) {
  std::unique_ptr<CMatrixBitmap> m(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_AGG3));
  m->CreateCompatibleBitmap(2, 1, 0, 0);
  auto* agg = static_cast<CMatrixBitmapAgg*>(m.get());
  ASSERT_EQ(agg->m_nPixelFormat, 15);
  m->SetPixel(0, 0, RGB(0x11, 0x22, 0x33), false);
  const uint8_t* bits = agg->m_bitmap.Bits();
  EXPECT_EQ(bits[0], 0x33);
  EXPECT_EQ(bits[1], 0x22);
  EXPECT_EQ(bits[2], 0x11);
  EXPECT_EQ(bits[3], 0xFF);
  m->SetPixel(0, 0, RGB(0x11, 0x22, 0x33), true);
  EXPECT_EQ(agg->m_bitmap.GetRaw(0, 0), 0u);
}

namespace {
struct sBlitCase {
  const char* name;
  MATRIX_BITMAP_TYPE type;
  int bits;
  bool transparentPaintsBlack;
};
class AggBlit : public ::testing::TestWithParam<sBlitCase> {};
}  // namespace

// Corners on pixel corners: the parallelogram (1, 1)-(7, 1)-(1, 5) covers pixels 1..6 x 1..4,
// and each takes the source pixel under its top-left corner: ((x - 1) / 2, (y - 1) / 2).
TEST_P(AggBlit, ScaledByTwoAgainstAHandMadeMap) {
  const sBlitCase& c = GetParam();
  sDisplayDepth depth(c.bits);
  std::unique_ptr<CMatrixBitmap> m = Grid(c.type);
  sTarget target(c.bits);
  m->BlitBitmap(&target.dc, sTarget::X(1), sTarget::Y(1), sTarget::X(7), sTarget::Y(1), sTarget::X(1), sTarget::Y(5),
                0, 0, 3, 2);
  const COLORREF background = c.bits == 16 ? At16(sTarget::kBackground) : sTarget::kBackground;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      COLORREF expected = background;
      if (x >= 1 && x < 7 && y >= 1 && y < 5) {
        const int sx = (x - 1) / 2, sy = (y - 1) / 2;
        if (sx == 1 && sy == 0) expected = c.transparentPaintsBlack ? 0 : background;
        else expected = c.bits == 16 ? At16(Cell(sx, sy)) : Cell(sx, sy);
      }
      EXPECT_EQ(target.At(x, y), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, AggBlit,
                         ::testing::Values(sBlitCase{"Agg3_16", MATRIX_BITMAP_AGG3, 16, false},
                                           sBlitCase{"Agg4_16", MATRIX_BITMAP_AGG4, 16, true},
                                           sBlitCase{"Agg3_32", MATRIX_BITMAP_AGG3, 32, false},
                                           sBlitCase{"Agg4_32", MATRIX_BITMAP_AGG4, 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A quarter turn: the source's rows run down and its columns leftwards, so a pixel's top-left
// corner (x, y) lies at source (y, 7 - x); column 5 falls on source row 2, outside the grid.
TEST(AggBlitTurned, QuarterTurnSamplesTopLeftCorners) {
  std::unique_ptr<CMatrixBitmap> m = Grid(MATRIX_BITMAP_AGG3, 0);
  m->SetPixel(1, 0, Cell(1, 0), false);
  sTarget target(32);
  m->BlitBitmap(&target.dc, sTarget::X(7), sTarget::Y(0), sTarget::X(7), sTarget::Y(3), sTarget::X(5), sTarget::Y(0),
                0, 0, 3, 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      EXPECT_EQ(target.At(x, y), x == 6 && y < 3 ? Cell(y, 1) : sTarget::kBackground);
    }
}

TEST(AggBlitTurned, CollapsedCornersAndOtherDepths) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  for (MATRIX_BITMAP_TYPE type : {MATRIX_BITMAP_AGG3, MATRIX_BITMAP_AGG4}) {
    SCOPED_TRACE(type);
    std::unique_ptr<CMatrixBitmap> m = Grid(type, 0);
    sTarget target(32);
    // The first two corners on one device point: an empty area either way.
    m->BlitBitmap(&target.dc, 10, 70, 12, 71, 10, 30, 0, 0, 3, 2);
    // A 16-bit destination for a 32-bit renderer: nothing drawn, no message.
    sTarget other(16);
    m->BlitBitmap(&other.dc, sTarget::X(0), sTarget::Y(0), sTarget::X(8), sTarget::Y(0), sTarget::X(0),
                  sTarget::Y(8), 0, 0, 3, 2);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(target.At(x, y), sTarget::kBackground);
        EXPECT_EQ(other.At(x, y), At16(sTarget::kBackground));
      }
  }
  EXPECT_TRUE(sink.Messages().empty());
}

// On a 24-bit display the 3 variant makes its bitmap quietly and draws nothing; the 4 variant
// says the bitmap cannot take the AGG buffer.
TEST(AggBlitTurned, TwentyFourBitDisplay) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  sDisplayDepth depth(24);
  std::unique_ptr<CMatrixBitmap> agg3 = Grid(MATRIX_BITMAP_AGG3);
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(static_cast<CMatrixBitmapAgg*>(agg3.get())->m_nPixelFormat, 0);
  sTarget target(24);
  agg3->BlitBitmap(&target.dc, sTarget::X(0), sTarget::Y(0), sTarget::X(8), sTarget::Y(0), sTarget::X(0),
                   sTarget::Y(8), 0, 0, 3, 2);
  EXPECT_EQ(target.At(0, 0), sTarget::kBackground);
  std::unique_ptr<CMatrixBitmap> agg4 = Grid(MATRIX_BITMAP_AGG4);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text, "Not a valid bitmap created, to attach to AGG buffer.");
}

TEST(AggBlitTurned, DestinationWithoutBitsIsNamed) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  std::unique_ptr<CMatrixBitmap> m = Grid(MATRIX_BITMAP_AGG3);
  CDrawContext none;  // no bitmap selected: nothing, quietly
  m->BlitBitmap(&none, 0, 10, 10, 10, 0, 0, 0, 0, 3, 2);
  EXPECT_TRUE(sink.Messages().empty());
}

namespace {
struct sGdiCase {
  const char* name;
  MATRIX_BITMAP_TYPE type;
  int mask;
};
class GdiBlit : public ::testing::TestWithParam<sGdiCase> {};
}  // namespace

// A one-to-one transfer at (2, 2) in pixel units: with a mask the corners move one unit right
// and down and no-data cells keep the destination.
TEST_P(GdiBlit, MaskMovesCornersAndKeepsTheDestination) {
  const sGdiCase& c = GetParam();
  std::unique_ptr<CMatrixBitmap> m = Grid(c.type, c.mask);
  EXPECT_EQ(m->GetPixel(2, 1), Cell(2, 1));
  EXPECT_EQ(m->GetPixel(3, 0), 0u);
  sTarget target(32, false);
  m->BlitBitmap(&target.dc, 2, 2, 5, 2, 2, 4, 0, 0, 3, 2);
  const int shift = c.mask ? 1 : 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const int sx = x - 2 - shift, sy = y - 2 - shift;
      COLORREF expected = sTarget::kBackground;
      if (sx >= 0 && sx < 3 && sy >= 0 && sy < 2) expected = c.mask && sx == 1 && sy == 0 ? expected : Cell(sx, sy);
      EXPECT_EQ(target.At(x, y), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, GdiBlit,
                         ::testing::Values(sGdiCase{"DeviceDependentMasked", MATRIX_BITMAP_GDI, 1},
                                           sGdiCase{"DibSectionMasked", MATRIX_BITMAP_GDI_DIB, 1},
                                           sGdiCase{"DeviceDependentPlain", MATRIX_BITMAP_GDI, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdiPlusPixels, FormatPrecisionAndColourKey) {
  {
    sDisplayDepth depth(16);
    std::unique_ptr<CMatrixBitmap> m(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_GDIPLUS));
    m->CreateCompatibleBitmap(2, 2, RGB(1, 2, 3), 0);
    EXPECT_EQ(static_cast<CMatrixBitmapGdiPlus*>(m.get())->Format(), CMatrixBitmapGdiPlus::kFormat16Rgb565);
    m->SetPixel(0, 0, RGB(0x47, 0x83, 0xFF), false);
    EXPECT_EQ(m->GetPixel(0, 0), RGB(0x40, 0x80, 0xF8));
    EXPECT_EQ(m->GetPixel(1, 1), RGB(0, 0, 0));  // the fill at 5-6-5 precision
  }
  {
    sDisplayDepth depth(24);
    std::unique_ptr<CMatrixBitmap> m = Grid(MATRIX_BITMAP_GDIPLUS);
    EXPECT_EQ(static_cast<CMatrixBitmapGdiPlus*>(m.get())->Format(), CMatrixBitmapGdiPlus::kFormat24Rgb);
    EXPECT_EQ(m->GetPixel(1, 0), 0u);  // transparent: the key colour, black
    sTarget target(32, false);
    // The source rectangle is one pixel less than asked: 2 x 1 source pixels over 6 x 4.
    m->BlitBitmap(&target.dc, 0, 0, 6, 0, 0, 4, 0, 0, 3, 2);
    EXPECT_EQ(target.At(2, 0), Cell(0, 0));
    EXPECT_EQ(target.At(4, 0), sTarget::kBackground);  // keyed out
    EXPECT_EQ(target.At(2, 3), Cell(0, 0));  // the last source row does not show
    EXPECT_EQ(target.At(6, 0), sTarget::kBackground);
  }
  // Masked 16 and 32 bits have no colour key: a no-data cell is fully transparent and keeps the
  // destination; colours keep five bits a channel at 16 bits.
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    sDisplayDepth depth(bits);
    std::unique_ptr<CMatrixBitmap> m = Grid(MATRIX_BITMAP_GDIPLUS);
    EXPECT_EQ(static_cast<CMatrixBitmapGdiPlus*>(m.get())->Format(),
              bits == 16 ? CMatrixBitmapGdiPlus::kFormat16Argb1555 : CMatrixBitmapGdiPlus::kFormat32Argb);
    sTarget target(32, false);
    m->BlitBitmap(&target.dc, 0, 0, 6, 0, 0, 4, 0, 0, 3, 2);
    EXPECT_EQ(target.At(4, 0), sTarget::kBackground);
    const COLORREF c = target.At(2, 0);
    EXPECT_EQ(bits == 16 ? At16(c) : c, bits == 16 ? At16(Cell(0, 0)) : Cell(0, 0));
  }
  std::unique_ptr<CMatrixBitmap> none(CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_GDIPLUS));
  EXPECT_EQ(none->GetPixel(0, 0), 0xFFFFFFu);
}

TEST(InitGdiPlus, StartsOnceAndStopsWithTheLast) {
  const long startups = CInitGDIPlus::Startups(), shutdowns = CInitGDIPlus::Shutdowns();
  {
    CInitGDIPlus a(1), b(1);
    CInitGDIPlus quiet(0);
    EXPECT_EQ(CInitGDIPlus::Startups(), startups + 1);
    EXPECT_EQ(CInitGDIPlus::Count(), 2);
    {
      CInitGDIPlus c(1);
      c.Init();
      EXPECT_EQ(CInitGDIPlus::Count(), 3);
    }
    EXPECT_EQ(CInitGDIPlus::Shutdowns(), shutdowns);
  }
  EXPECT_EQ(CInitGDIPlus::Shutdowns(), shutdowns + 1);
  EXPECT_EQ(CInitGDIPlus::Count(), 0);
}

TEST(ExportBitmap, WritesThroughATemporaryFileAndNamesAFailure) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  Vyk::Test::CTempFolder folder("matrix-export");
  for (MATRIX_BITMAP_TYPE type : {MATRIX_BITMAP_GDI, MATRIX_BITMAP_GDIPLUS, MATRIX_BITMAP_AGG3}) {
    SCOPED_TRACE(type);
    std::unique_ptr<CMatrixBitmap> m = Grid(type);
    const std::string good = folder.File("grid" + std::to_string(type) + ".bmp");
    m->ExportBitmap(good.c_str());
    const auto bytes = Vyk::Test::ReadBytes(good);
    ASSERT_EQ(bytes.size(), 14u + 40u + 2 * 12u);  // 3 pixels of 32 bits a row
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[28], 32);
    // The bottom row first: cell (0, 1) at the start of the bits.
    EXPECT_EQ(bytes[54], GetBValue(Cell(0, 1)));
    EXPECT_EQ(bytes[55], GetGValue(Cell(0, 1)));
    EXPECT_EQ(bytes[56], GetRValue(Cell(0, 1)));
    const std::string bad = folder.File("missing/grid.bmp");
    m->ExportBitmap(bad.c_str());
    ASSERT_FALSE(sink.Messages().empty());
    EXPECT_NE(sink.Messages().back().text.find(bad), std::string::npos);
    sink.Clear();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);
}
