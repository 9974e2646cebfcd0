/*
 * Keeps a grid image in an off-screen bitmap, one pixel per cell, and maps it onto a parallelogram
 * in a drawing. The factory picks the renderer, CreateCompatibleBitmap sizes the bitmap to the
 * screen's depth, SetPixel stores cells in that depth's form, and BlitBitmap draws them while
 * leaving out no-data cells. Each renderer marks no-data its own way: a separate one-bit mask, a
 * colour key or zero alpha, or a pixel value of 0. SetPixel and BlitBitmap must agree on that
 * mark, so a change to one needs a matching change to the other. CreateCompatibleBitmap starts
 * with DestroyObject, so a renderer can be reused at another size.
 */
#include "MatrixBitmap.h"

#include <agg_basics.h>
#include <agg_gamma_functions.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "BitmapKit.h"
#include "DrawingBuffers.h"
#include "Graphics.h"
#include "UserInterface.h"

using Vyk::Canvas::ARGB;
using Vyk::Canvas::CBitmap;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::COLORREF;

namespace {

constexpr char kNoMemory[] = "Not enough memory for creation of matrix bitmap\nNo bitmap will be displayed.";
constexpr char kCreateError[] = "Error creating matrix bitmap\nNo bitmap will be displayed.";
constexpr char kNoAggBitmap[] = "Not a valid bitmap created, to attach to AGG buffer.";
constexpr char kNoDestination[] = "Not a valid destination device context to blit bitmap.";

void Show(const std::string& text) { Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Error); }

// A bitmap of a plausible size that could not be made ran out of memory.
void ShowCreationFailure(int width, int height) {
  // Both sides must lie in 1 to 32767 for the memory message. A failed 20000 x 20000 bitmap
  // reports lack of memory, a failed 40000 x 10 one the general creation error.
  const bool plausible = width > 0 && height > 0 && width <= 32767 && height <= 32767;
  Show(plausible ? kNoMemory : kCreateError);
}

void Export(const CBitmap& bitmap, const char* fileName) {
  const std::string name = fileName ? fileName : "";
  // A null bitmap ends the export without a file or a message.
  if (bitmap.IsNull()) return;
  Vyk::Canvas::HDIB dib = Vyk::Canvas::BitmapToDIB(bitmap);
  std::string error;
  if (!dib) error = "Cannot write \"" + name + "\": not enough memory for the bitmap.";
  else if (!Vyk::Canvas::SaveDIB(dib, name, error)) { /* error names the file */ }
  // The DIB is released on the failing path too, before any message is shown.
  Vyk::Canvas::DestroyDIB(dib);
  if (!error.empty()) Show(error);
}

// The first counter holds the started guards now alive; the other two count its moves from 0 to 1
// and from 1 to 0. With guards A and B started and then destroyed, followed by a started C, they
// read 1, 2 and 1.
std::atomic<long> g_gdiplusCount{0};
std::atomic<long> g_startups{0};
std::atomic<long> g_shutdowns{0};

}  // namespace

// ---- GDI+ start-up guard ------------------------------------------------------------------

CInitGDIPlus::CInitGDIPlus(int start) {
  // With start 0 the guard stays uncounted until Init is called, which is how CMatrixBitmapGdiPlus
  // holds it.
  if (start) Init();
}

CInitGDIPlus::~CInitGDIPlus() {
  // A guard that was never started must not lower the count, or it would end the start-up held by
  // another guard.
  if (m_bStarted && --g_gdiplusCount == 0) ++g_shutdowns;
}

void CInitGDIPlus::Init() {
  // A second Init on the same object changes nothing, so each object adds at most 1 and its
  // destructor takes off the same 1.
  if (m_bStarted) return;
  // The test uses the value returned by the atomic increment. Reading the counter in a separate
  // step could let two threads both miss the value 1.
  if (++g_gdiplusCount == 1) ++g_startups;
  m_bStarted = true;
}

long CInitGDIPlus::Count() { return g_gdiplusCount; }
long CInitGDIPlus::Startups() { return g_startups; }
long CInitGDIPlus::Shutdowns() { return g_shutdowns; }

// ---- base ---------------------------------------------------------------------------------

CMatrixBitmap::~CMatrixBitmap() = default;
// The base versions do nothing and GetPixel answers 0, so a renderer that leaves one out still
// links and runs, but silently has no effect there.
void CMatrixBitmap::CreateCompatibleBitmap(int, int, COLORREF, int) {}
void CMatrixBitmap::DestroyObject() {}
void CMatrixBitmap::SetPixel(int32_t, int32_t, COLORREF, bool) {}
COLORREF CMatrixBitmap::GetPixel(int32_t, int32_t) { return 0; }
void CMatrixBitmap::ExportBitmap(const char*) {}
void CMatrixBitmap::BlitBitmap(CDrawContext*, int, int, int, int, int, int, int, int, int, int) {}

CMatrixBitmap* CMatrixBitmap::CreateCMatrixBitmap(MATRIX_BITMAP_TYPE type) {
  // The switch works on the plain integer, so MATRIX_BITMAP_GDI and values outside the enum alike
  // reach the default and give the GDI renderer without DIB sections.
  switch (static_cast<int>(type)) {
    case MATRIX_BITMAP_GDI_DIB: return new (std::nothrow) CMatrixBitmapGdi(1);
    case MATRIX_BITMAP_GDIPLUS: return new (std::nothrow) CMatrixBitmapGdiPlus;
    case MATRIX_BITMAP_AGG3: return new (std::nothrow) CMatrixBitmapAgg3;
    case MATRIX_BITMAP_AGG4: return new (std::nothrow) CMatrixBitmapAgg4;
    default: return new (std::nothrow) CMatrixBitmapGdi(0);
  }
}

// ---- GDI ----------------------------------------------------------------------------------

CMatrixBitmapGdi::CMatrixBitmapGdi(int dibSection)
    : m_bDibSection(dibSection),
      m_crMaskTransparent(dibSection ? 0xFFFFFF : 0),
      m_crMaskOpaque(dibSection ? 0 : 0xFFFFFF) {}

// A virtual call in a destructor resolves to this class's own version, so DestroyObject here
// releases exactly the members declared at this level.
CMatrixBitmapGdi::~CMatrixBitmapGdi() { DestroyObject(); }

void CMatrixBitmapGdi::CreateCompatibleBitmap(int width, int height, COLORREF colour, int mask) {
  DestroyObject();
  m_dc = std::make_unique<CDrawContext>();
  m_dcMask = std::make_unique<CDrawContext>();
  // The context has just been made and has no bitmap of ours selected, so its depth decides the
  // format of the new bitmap.
  const int depth = m_dc->GetDeviceCaps(Vyk::Canvas::BITSPIXEL);
  CCreateBitmap::CreateBitmap(m_bitmap, width, height, depth, m_bDibSection);
  if (m_bitmap.IsNull()) {
    ShowCreationFailure(width, height);
    return;
  }
  if (mask) {
    CCreateBitmap::CreateBitmap(m_mask, width, height, 1, m_bDibSection);
    if (m_mask.IsNull()) return;
  }
  // The flag is set only once the mask bitmap exists. SetPixel and BlitBitmap rely on this when
  // they use m_dcMask.
  m_bMask = mask != 0;
  m_dc->SelectBitmap(&m_bitmap);
  if (m_bMask) m_dcMask->SelectBitmap(&m_mask);
  m_dc->FillSolidRect(0, 0, width, height, colour);
  // The whole mask starts as transparent, so a cell that SetPixel never reaches stays invisible,
  // whatever fill colour lies beneath it.
  if (m_bMask) m_dcMask->FillSolidRect(0, 0, width, height, m_crMaskTransparent);
  m_bitmap.SetBitmapDimension(width, height);
  m_mask.SetBitmapDimension(width, height);
}

void CMatrixBitmapGdi::DestroyObject() {
  m_bMask = false;
  // The contexts go before the bitmaps because they were handed pointers to them through
  // SelectBitmap.
  m_dc.reset();
  m_dcMask.reset();
  m_bitmap.Destroy();
  m_mask.Destroy();
}

void CMatrixBitmapGdi::SetPixel(int32_t x, int32_t y, COLORREF colour, bool transparent) {
  if (!m_dc) return;
  m_dc->SetPixelV(x, y, colour);  // nothing outside the bitmap
  // The colour is written even for a no-data cell; the mask alone decides whether it shows.
  // Without a mask the transparent flag has no effect and the cell appears in the given colour.
  if (m_bMask) m_dcMask->SetPixelV(x, y, transparent ? m_crMaskTransparent : m_crMaskOpaque);
}

COLORREF CMatrixBitmapGdi::GetPixel(int32_t x, int32_t y) {
  if (!m_dc) return 0;
  const COLORREF c = m_dc->GetPixel(x, y);
  // The invalid marker is turned into 0, so callers get the same answer as for a black cell and
  // cannot tell the two apart.
  return c == Vyk::Canvas::CLR_INVALID ? 0 : c;
}

void CMatrixBitmapGdi::ExportBitmap(const char* fileName) { Export(m_bitmap, fileName); }

void CMatrixBitmapGdi::BlitBitmap(CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc, int ySrc,
                                  int width, int height) {
  if (!dc || !m_dc || !m_dc->GetCurrentBitmap()) return;
  Vyk::Canvas::POINT corners[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  // Declared outside the block because PlgBlt still needs the mask copy after the context that
  // filled it has gone. If it stays null, the blit is unmasked.
  CBitmap temporary;
  if (m_bMask && !m_mask.IsNull()) {
    // Text mode and a zero window origin make xSrc and ySrc count mask pixels, matching the cells
    // of the colour bitmap.
    m_dcMask->SetMapMode(Vyk::Canvas::MM_TEXT);
    m_dcMask->SetWindowOrg(0, 0);
    CDrawContext copy;
    CCreateBitmap::CreateBitmap(temporary, width, height, 1, m_bDibSection);
    copy.SelectBitmap(&temporary);
    // The copy's bit 1 lets a pixel through: the opaque mask value, whichever colour it is.
    copy.BitBlt(0, 0, width, height, m_dcMask.get(), xSrc, ySrc,
                m_crMaskOpaque == 0 ? Vyk::Canvas::NOTSRCCOPY : Vyk::Canvas::SRCCOPY);
    // All three corners move by the same logical unit, so the parallelogram keeps its shape and
    // size and only its position changes.
    for (auto& c : corners) ++c.x, ++c.y;
  }
  dc->PlgBlt(corners, m_dc.get(), xSrc, ySrc, width, height, temporary.IsNull() ? nullptr : &temporary, 0, 0);
}

// ---- GDI+ ---------------------------------------------------------------------------------

CMatrixBitmapGdiPlus::CMatrixBitmapGdiPlus() { m_gdiplus.Init(); }

// The release must happen here. m_gdiplus is declared after the image and the attributes, so it is
// destroyed before them, and without this call the start-up count would drop while they still
// existed.
CMatrixBitmapGdiPlus::~CMatrixBitmapGdiPlus() { DestroyObject(); }

// Reduces a colour to what m_format could hold. The image itself is created from width and height
// alone, so this step is what makes stored pixels look like the chosen format. In 5-6-5, for
// example, 0xFF123456 becomes 0xFF103450.
ARGB CMatrixBitmapGdiPlus::Quantised(ARGB c) const {
  using namespace Vyk::Canvas;
  switch (m_format) {
    case kFormat16Rgb565:
      return MakeARGB(255, RedOf(c) & 0xF8, GreenOf(c) & 0xFC, BlueOf(c) & 0xF8);
    case kFormat16Argb1555: {
      // five bits a channel, widened again as GDI+ reads them
      auto widen = [](uint8_t v) { return static_cast<uint8_t>((v & 0xF8) | (v >> 5)); };
      return AlphaOf(c) < 128 ? 0 : MakeARGB(255, widen(RedOf(c)), widen(GreenOf(c)), widen(BlueOf(c)));
    }
    case kFormat24Rgb:
    case kFormat32Rgb: return c | 0xFF000000u;
    default: return c;
  }
}

void CMatrixBitmapGdiPlus::CreateCompatibleBitmap(int width, int height, COLORREF colour, int mask) {
  DestroyObject();
  // Made even when no colour key is needed, because BlitBitmap draws nothing without it.
  m_pAttributes = std::make_unique<Vyk::Canvas::CImageAttributes>();
  m_bMask = mask != 0;
  CDrawContext probe;
  int depth = probe.GetDeviceCaps(Vyk::Canvas::BITSPIXEL);
  if (depth == 8) depth = 24;  // no 8-bit displays here: their rows act as 24-bit ones
  ARGB fill = 0;
  switch (depth) {
    case 24:
      m_format = kFormat24Rgb;
      if (m_bMask) {
        fill = 0xFF000000u;
        // Lower and upper bound are equal, so only exactly opaque black is keyed out. The fill has
        // that same value, which keeps cells that were never set invisible.
        m_pAttributes->SetColorKey(0xFF000000u, 0xFF000000u);
      } else {
        fill = Vyk::Canvas::ArgbOf(colour);
      }
      break;
    case 16:
      m_format = m_bMask ? kFormat16Argb1555 : kFormat16Rgb565;
      fill = m_bMask ? 0 : Vyk::Canvas::ArgbOf(colour);
      break;
    case 32:
      m_format = m_bMask ? kFormat32Argb : kFormat32Rgb;
      fill = m_bMask ? 0 : Vyk::Canvas::ArgbOf(colour);
      break;
    // The remaining depths keep fill at 0, so the image starts fully transparent with or without a
    // mask.
    default: m_format = kFormat16Argb1555; break;
  }
  try {
    m_pBitmap = std::make_unique<Vyk::Canvas::CImage>(width, height);
  } catch (const std::exception&) {
    // The failure is not reported here. The other methods test m_pBitmap and do nothing, except
    // GetPixel, which then answers white.
    m_pBitmap.reset();
    return;
  }
  m_pBitmap->Clear(Quantised(fill));
}

void CMatrixBitmapGdiPlus::DestroyObject() {
  m_bMask = false;
  m_pBitmap.reset();
  if (m_pAttributes) m_pAttributes->ClearColorKey();
  m_pAttributes.reset();
}

void CMatrixBitmapGdiPlus::SetPixel(int32_t x, int32_t y, COLORREF colour, bool transparent) {
  if (!m_pBitmap || x < 0 || y < 0 || x >= m_pBitmap->Width() || y >= m_pBitmap->Height()) return;
  // A no-data pixel is the key colour, opaque black, where a colour key marks transparency (24
  // bits); in the formats with alpha (masked 16 and 32 bits, which have no key) it is written
  // fully transparent, as the bitmap's fill is, so that it does not show black.
  const bool alphaFormat = m_format == kFormat16Argb1555 || m_format == kFormat32Argb;
  ARGB argb = Vyk::Canvas::ArgbOf(colour);
  if (transparent && m_bMask) argb = alphaFormat ? 0 : 0xFF000000u;
  m_pBitmap->SetStraight(x, y, Quantised(argb));
}

COLORREF CMatrixBitmapGdiPlus::GetPixel(int32_t x, int32_t y) {
  // White means there is no image at all, while a position outside an existing image gives 0.
  // Alpha is dropped from the answer, so a fully transparent cell stored as 0 reads as black.
  if (!m_pBitmap) return 0xFFFFFF;
  if (x < 0 || y < 0 || x >= m_pBitmap->Width() || y >= m_pBitmap->Height()) return 0;
  const ARGB c = m_pBitmap->GetStraight(x, y);
  return Vyk::Canvas::RGB(Vyk::Canvas::RedOf(c), Vyk::Canvas::GreenOf(c), Vyk::Canvas::BlueOf(c));
}

void CMatrixBitmapGdiPlus::ExportBitmap(const char* fileName) {
  if (!m_pBitmap) return;
  // A GDI bitmap of the screen's depth over the background: transparent black when masked,
  // else opaque black.
  CDrawContext probe;
  CBitmap bitmap;
  CCreateBitmap::CreateBitmap(bitmap, m_pBitmap->Width(), m_pBitmap->Height(),
                              probe.GetDeviceCaps(Vyk::Canvas::BITSPIXEL), 1);
  if (bitmap.IsNull()) {
    Show("Cannot write \"" + std::string(fileName ? fileName : "") + "\": not enough memory for the bitmap.");
    return;
  }
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const ARGB c = m_pBitmap->GetStraight(x, y);
      if (Vyk::Canvas::AlphaOf(c) == 0) {
        bitmap.SetRaw(x, y, 0);
        continue;
      }
      bitmap.SetColour(x, y, Vyk::Canvas::RGB(Vyk::Canvas::RedOf(c), Vyk::Canvas::GreenOf(c), Vyk::Canvas::BlueOf(c)));
    }
  Export(bitmap, fileName);
}

void CMatrixBitmapGdiPlus::BlitBitmap(CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc,
                                      int ySrc, int width, int height) {
  if (!dc || !m_pBitmap || !m_pAttributes) return;
  // The graphics object works in device pixels: the corners go through the context's mapping.
  Vyk::Canvas::POINT p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  for (auto& c : p) dc->LPtoDP(c);
  // The viewport origin is taken off again, leaving the corners relative to that origin.
  const Vyk::Canvas::POINT vp = dc->GetViewportOrg();
  const Vyk::Canvas::PointF points[3] = {{float(p[0].x - vp.x), float(p[0].y - vp.y)},
                                         {float(p[1].x - vp.x), float(p[1].y - vp.y)},
                                         {float(p[2].x - vp.x), float(p[2].y - vp.y)}};
  Vyk::Canvas::CGraphics graphics(*dc);
  graphics.SetSmoothingMode(Vyk::Canvas::SmoothingModeHighSpeed);
  // Nearest neighbour keeps cell colours unmixed. Blending would create shades beside no-data
  // cells that no longer equal the key colour and would therefore be drawn.
  graphics.SetInterpolationMode(Vyk::Canvas::InterpolationModeNearestNeighbor);
  // One pixel less than the given size, as the renderer has always drawn it.
  const Vyk::Canvas::RectF source{float(xSrc), float(ySrc), float(width - 1), float(height - 1)};
  graphics.DrawImage(*m_pBitmap, points, source, m_pAttributes.get());
}

// ---- AGG ----------------------------------------------------------------------------------

struct CMatrixBitmapAgg::sRaster {
  agg::rasterizer_scanline_aa<> rasterizer;
  // This scanline type stores one cover value for each pixel and gives spans a positive length,
  // which the loop in BlitBitmap depends on. AGG's packed scanline marks solid runs with a
  // negative length and a single cover.
  agg::scanline_u8 scanline;
};

CMatrixBitmapAgg::CMatrixBitmapAgg(bool four) : m_four(four), m_raster(std::make_unique<sRaster>()) {}

// Defined in this source file because destroying m_raster needs the complete sRaster type, which
// the header only declares.
CMatrixBitmapAgg::~CMatrixBitmapAgg() { DestroyObject(); }

void CMatrixBitmapAgg::CreateCompatibleBitmap(int width, int height, COLORREF, int mask) {
  DestroyObject();
  m_dc = std::make_unique<CDrawContext>();
  const int depth = m_dc->GetDeviceCaps(Vyk::Canvas::BITSPIXEL);
  CCreateBitmap::CreateBitmap(m_bitmap, width, height, depth, 1);
  if (m_bitmap.IsNull()) {
    ShowCreationFailure(width, height);
    return;
  }
  uint8_t* bits = m_bitmap.Bits();
  // The cast comes before the multiplication, so the byte count of a large bitmap is not computed
  // in int.
  const std::size_t bytes = static_cast<std::size_t>(m_bitmap.Stride()) * m_bitmap.Height();
  // Both variants accept 32 and 16 bits and clear the pixels to 0, the value BlitBitmap skips, so
  // unset cells stay invisible. For another depth m_nPixelFormat stays 0, which turns SetPixel and
  // BlitBitmap into no-ops. The variants differ in the message: AGG4 reports such a depth, AGG3
  // reports only missing pixel memory.
  if (!m_four) {
    if (!bits) {
      Show(kNoAggBitmap);
    } else if (depth == 32) {
      m_nPixelFormat = 15;
      std::memset(bits, 0, bytes);
    } else if (depth == 16) {
      m_nPixelFormat = 4;
      std::memset(bits, 0, bytes);
    }
  } else {
    if (bits && depth == 32) {
      m_nPixelFormat = 15;
      std::memset(bits, 0, bytes);
    } else if (bits && depth == 16) {
      m_nPixelFormat = 4;
      std::memset(bits, 0, bytes);
    } else {
      Show(kNoAggBitmap);
    }
  }
  m_bMask = mask != 0;
  m_dc->SelectBitmap(&m_bitmap);
  m_bitmap.SetBitmapDimension(width, height);
}

void CMatrixBitmapAgg::DestroyObject() {
  m_bMask = false;
  m_nPixelFormat = 0;
  m_dc.reset();
  m_bitmap.Destroy();
}

void CMatrixBitmapAgg::SetPixel(int32_t x, int32_t y, COLORREF colour, bool transparent) {
  if (x < 0 || y < 0 || x >= m_bitmap.Width() || y >= m_bitmap.Height()) return;
  uint8_t* row = m_bitmap.Bits() + static_cast<std::ptrdiff_t>(y) * m_bitmap.Stride();
  // A COLORREF holds red in its lowest byte, while the 32-bit bitmap stores blue first, hence the
  // reversed order below.
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  if (m_nPixelFormat == 15) {
    uint8_t* p = row + 4 * x;
    if (transparent) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      // Alpha 255 keeps an opaque black cell different from 0, so BlitBitmap still draws it.
      p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r), p[3] = 255;
    }
  } else if (m_nPixelFormat == 4) {
    // Five bits per channel remain under bit 15, which is set for every opaque cell so that black
    // does not become 0. Pure red gives 0x8000 | 31 << 10 = 0xFC00, stored low byte first as 00
    // FC.
    const uint16_t v = transparent ? (m_four ? 0x8000 : 0)
                                   : static_cast<uint16_t>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    row[2 * x] = static_cast<uint8_t>(v & 0xFF);
    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
  }
}

COLORREF CMatrixBitmapAgg::GetPixel(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= m_bitmap.Width() || y >= m_bitmap.Height()) return 0;
  const uint8_t* row = m_bitmap.Bits() + static_cast<std::ptrdiff_t>(y) * m_bitmap.Stride();
  if (m_nPixelFormat == 15) {
    const uint8_t* p = row + 4 * x;
    return Vyk::Canvas::RGB(p[2], p[1], p[0]);
  }
  if (m_nPixelFormat == 4) {
    const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
    // The three lost bits come back as zeros, so a channel written as 255 is read as 31 << 3 =
    // 248.
    return Vyk::Canvas::RGB(((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
  }
  return 0;  // no pixel format attached
}

void CMatrixBitmapAgg::ExportBitmap(const char* fileName) { Export(m_bitmap, fileName); }

void CMatrixBitmapAgg::BlitBitmap(CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc, int ySrc,
                                  int width, int height) {
  if (!dc || m_bitmap.IsNull()) return;
  // 0.01-mm corners to device pixels as sizes (no origin offset); y then runs down from the
  // window origin's row.
  auto toDevice = [dc](int x, int y) {
    Vyk::Canvas::SIZE s{x, y};
    dc->HIMETRICtoDP(s);
    return Vyk::Canvas::POINT{s.cx, s.cy};
  };
  Vyk::Canvas::POINT p1 = toDevice(x1, y1), p2 = toDevice(x2, y2), p3 = toDevice(x3, y3);
  // The comparison follows the conversion to device pixels, so AGG3 also drops a parallelogram
  // that is merely too small to keep its corners apart.
  if (!m_four && (p1 == p2 || p1 == p3 || p2 == p3)) return;
  const Vyk::Canvas::POINT origin = dc->GetWindowOrg();
  const int oy = toDevice(origin.x, origin.y).y;
  // The fourth corner completes the parallelogram: (0, 0), (100, 0) and (0, 50) give (100, 50).
  // The transform takes three consecutive corners, so it needs this one in place of p3.
  const Vyk::Canvas::POINT p4{p3.x - p1.x + p2.x, p3.y - p1.y + p2.y};
  // With oy = 400, a corner whose converted y is 100 lands in row 300.
  auto flip = [oy](Vyk::Canvas::POINT p) { return agg::point_d(p.x, double(oy) - p.y); };
  const agg::point_d d1 = flip(p1), d2 = flip(p2), d3 = flip(p3), d4 = flip(p4);
  // Device pixels to source pixels: the parallelogram (p1, p2, p4) onto the source rectangle.
  const double parallelogram[6] = {d1.x, d1.y, d2.x, d2.y, d4.x, d4.y};
  agg::trans_affine transform;
  // The mapping runs from target to source. Each covered target pixel looks up its own cell, so
  // enlarging or rotating the image leaves no holes.
  transform.parl_to_rect(parallelogram, xSrc, ySrc, xSrc + width, ySrc + height);

  CBitmap* target = dc->GetCurrentBitmap();
  if (!target) return;
  const Vyk::Canvas::RECT clip = dc->GetClipBox();
  const Vyk::Canvas::POINT c1 = toDevice(clip.left, clip.top), c2 = toDevice(clip.right, clip.bottom);
  // The smaller and larger values are sorted out explicitly because flipping y can swap the top
  // and bottom of the clip box.
  double cx1 = std::min(c1.x, c2.x), cx2 = std::max(c1.x, c2.x);
  double cy1 = std::min(oy - c1.y, oy - c2.y), cy2 = std::max(oy - c1.y, oy - c2.y);
  if (!target->Bits()) {
    Show(kNoDestination);
    return;
  }
  const int depth = target->BitsPerPixel();
  // Pixels are copied as raw bytes without conversion, so the target must have the same depth as
  // the source; otherwise nothing is drawn.
  if (!((m_nPixelFormat == 4 && depth == 16) || (m_nPixelFormat == 15 && depth == 32))) return;
  // Limits the clip box to the target bitmap. The drawing loop takes its bounds from these values,
  // which keeps its writes inside the pixel memory.
  cx1 = std::max(cx1, 0.0), cy1 = std::max(cy1, 0.0);
  cx2 = std::min(cx2, double(target->Width())), cy2 = std::min(cy2, double(target->Height()));
  if (cx1 >= cx2 || cy1 >= cy2) return;
  // The polygon p1 -> p2 -> p4 -> p3 in 24.8 fixed point, clipped to the clip box.
  auto& ras = m_raster->rasterizer;
  // The rasterizer is kept between blits, so the previous outline and clip box must be cleared
  // before a new polygon is added.
  ras.reset();
  ras.reset_clipping();
  ras.clip_box(cx1, cy1, cx2, cy2);
  ras.gamma(agg::gamma_none());
  // The rasterizer counts in 1/256 pixel: 10.5 becomes 2688.
  auto fixed = [](double v) { return static_cast<int>(v * 256.0); };
  ras.move_to(fixed(d1.x), fixed(d1.y));
  ras.line_to(fixed(d2.x), fixed(d2.y));
  ras.line_to(fixed(d4.x), fixed(d4.y));
  ras.line_to(fixed(d3.x), fixed(d3.y));
  ras.close_polygon();

  const int bytesPerPixel = depth / 8;
  const int srcWidth = m_bitmap.Width(), srcHeight = m_bitmap.Height();
  const uint8_t* srcBits = m_bitmap.Bits();
  const int srcStride = m_bitmap.Stride();
  uint8_t* dstBits = target->Bits();
  const int dstStride = target->Stride();
  const int right = static_cast<int>(cx2), bottom = static_cast<int>(cy2);
  const int left = static_cast<int>(cx1), top = static_cast<int>(cy1);
  using Interpolator = agg::span_interpolator_linear<>;
  Interpolator interpolator(transform);
  auto& sl = m_raster->scanline;
  // Must come before min_x and max_x are read, as it finishes the outline and sorts its cells. It
  // returns false when the clipped polygon covers nothing.
  if (!ras.rewind_scanlines()) return;
  // Sizes the cover array for the full width of the outline; the sweep writes into it.
  sl.reset(ras.min_x(), ras.max_x());
  while (ras.sweep_scanline(sl)) {
    const int y = sl.y();
    if (y < top || y >= bottom) continue;
    uint8_t* dstRow = dstBits + static_cast<std::ptrdiff_t>(y) * dstStride;
    unsigned spans = sl.num_spans();
    for (auto span = sl.begin(); spans; --spans, ++span) {
      const int x0 = span->x, length = span->len;
      interpolator.begin(x0, y, static_cast<unsigned>(length));
      // The interpolator advances in the loop header, so it keeps step with x even when a pixel is
      // skipped by continue.
      for (int i = 0; i < length; ++i, ++interpolator) {
        const int x = x0 + i;
        // Coverage is only a yes or no here: a pixel touched at the edge is copied whole and never
        // blended, so cell colours stay exact.
        if (span->covers[i] == 0 || x < left || x >= right) continue;
        int sx, sy;
        interpolator.coordinates(&sx, &sy);
        // A coordinate of 384 is 1.5 cells and gives cell 1, while -1 gives -1 and is rejected
        // below. Division would round it to 0 and draw the first cell outside its edge.
        sx >>= Interpolator::subpixel_shift;  // floor: the shift is arithmetic
        sy >>= Interpolator::subpixel_shift;
        // The transform already includes xSrc and ySrc, so the result indexes the whole bitmap and
        // is checked against its full size.
        if (sx < 0 || sy < 0 || sx >= srcWidth || sy >= srcHeight) continue;
        const uint8_t* from = srcBits + static_cast<std::ptrdiff_t>(sy) * srcStride + sx * bytesPerPixel;
        uint8_t* to = dstRow + x * bytesPerPixel;
        if (bytesPerPixel == 4) {
          uint32_t v;
          std::memcpy(&v, from, 4);
          // A source value of 0 leaves the target as it was, so the drawing beneath shows through.
          // The memcpy into v avoids reading a byte buffer through a 32-bit pointer.
          if (v != 0) std::memcpy(to, from, 4);
        } else if (from[0] | from[1]) {
          to[0] = from[0], to[1] = from[1];
        }
      }
    }
  }
}
