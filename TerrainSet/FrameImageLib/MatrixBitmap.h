#pragma once
// Grid images: one pixel per grid cell in an off-screen bitmap, then the bitmap mapped rotated
// and scaled onto a drawing. Four renderers share the interface: plain GDI (device-dependent
// bitmaps or DIB sections, with a one-bit mask for no-data cells), GDI+ (an image of the
// screen's format with a colour key) and two that draw through Anti-Grain Geometry straight into
// the 16- or 32-bit bitmap selected into the target context.
//
// Calling order: CreateCMatrixBitmap, CreateCompatibleBitmap, then any number of SetPixel,
// GetPixel, BlitBitmap and ExportBitmap. Pixels outside the bitmap are neither written nor read
// (GetPixel answers 0). Failures are shown through the user-interface sink.

#include <memory>

#include "Bitmap.h"
#include "DrawContext.h"
#include "FrameImageApi.h"
#include "GdiTypes.h"
#include "Image.h"
#include "ImageAttributes.h"

enum MATRIX_BITMAP_TYPE {
  MATRIX_BITMAP_GDI = 0,
  MATRIX_BITMAP_GDI_DIB = 1,
  MATRIX_BITMAP_GDIPLUS = 2,
  MATRIX_BITMAP_AGG3 = 3,
  MATRIX_BITMAP_AGG4 = 4,
};

// Starts GDI+ for the process once: the first started object counts 1 and "starts" it, the
// last one destroyed "stops" it. Here there is nothing to start; the count is kept so callers
// can rely on the same lifetime rules.
class FRAMEIMAGE_API CInitGDIPlus {
 public:
  explicit CInitGDIPlus(int start = 1);
  virtual ~CInitGDIPlus();
  CInitGDIPlus(const CInitGDIPlus&) = delete;
  CInitGDIPlus& operator=(const CInitGDIPlus&) = delete;
  void Init();
  bool Started() const { return m_bStarted; }
  // The number of started objects, and how often GDI+ was started and stopped (for tests).
  static long Count();
  static long Startups();
  static long Shutdowns();

 private:
  bool m_bStarted = false;
};

class FRAMEIMAGE_API CMatrixBitmap {
 public:
  CMatrixBitmap() = default;
  CMatrixBitmap(const CMatrixBitmap&) = default;
  CMatrixBitmap& operator=(const CMatrixBitmap&) = default;
  virtual ~CMatrixBitmap();

  // A width x height bitmap in the screen's depth (GDI filled with colour, GDI+ as its format
  // table says, AGG with 0); mask != 0 keeps no-data pixels transparent.
  virtual void CreateCompatibleBitmap(int width, int height, Vyk::Canvas::COLORREF colour, int mask);
  virtual void DestroyObject();
  virtual void SetPixel(int32_t x, int32_t y, Vyk::Canvas::COLORREF colour, bool transparent);
  virtual Vyk::Canvas::COLORREF GetPixel(int32_t x, int32_t y);
  // Writes the bitmap as a BMP file through a temporary file; a failure is shown naming the file.
  virtual void ExportBitmap(const char* fileName);
  // Maps the source rectangle onto the parallelogram whose corners for its upper-left,
  // upper-right and lower-left corners are (x1, y1), (x2, y2), (x3, y3), logical units of dc.
  virtual void BlitBitmap(Vyk::Canvas::CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc,
                          int ySrc, int width, int height);

  // A new renderer, owned by the caller; null when it cannot be made.
  static CMatrixBitmap* CreateCMatrixBitmap(MATRIX_BITMAP_TYPE type);

  bool m_bMask = false;
};

class FRAMEIMAGE_API CMatrixBitmapGdi : public CMatrixBitmap {
 public:
  explicit CMatrixBitmapGdi(int dibSection);
  ~CMatrixBitmapGdi() override;
  void CreateCompatibleBitmap(int width, int height, Vyk::Canvas::COLORREF colour, int mask) override;
  void DestroyObject() override;
  void SetPixel(int32_t x, int32_t y, Vyk::Canvas::COLORREF colour, bool transparent) override;
  Vyk::Canvas::COLORREF GetPixel(int32_t x, int32_t y) override;
  void ExportBitmap(const char* fileName) override;
  void BlitBitmap(Vyk::Canvas::CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc, int ySrc,
                  int width, int height) override;

  int m_bDibSection;
  Vyk::Canvas::COLORREF m_crMaskTransparent, m_crMaskOpaque;
  Vyk::Canvas::CBitmap m_bitmap, m_mask;
  std::unique_ptr<Vyk::Canvas::CDrawContext> m_dc, m_dcMask;
};

class FRAMEIMAGE_API CMatrixBitmapGdiPlus : public CMatrixBitmap {
 public:
  CMatrixBitmapGdiPlus();
  ~CMatrixBitmapGdiPlus() override;
  void CreateCompatibleBitmap(int width, int height, Vyk::Canvas::COLORREF colour, int mask) override;
  void DestroyObject() override;
  void SetPixel(int32_t x, int32_t y, Vyk::Canvas::COLORREF colour, bool transparent) override;
  Vyk::Canvas::COLORREF GetPixel(int32_t x, int32_t y) override;
  void ExportBitmap(const char* fileName) override;
  void BlitBitmap(Vyk::Canvas::CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc, int ySrc,
                  int width, int height) override;

  // GDI+ pixel formats the renderer picks by screen depth and mask.
  enum : uint32_t {
    kFormat16Rgb565 = 0x00021006,
    kFormat16Argb1555 = 0x00061007,
    kFormat24Rgb = 0x00021808,
    kFormat32Rgb = 0x00022009,
    kFormat32Argb = 0x0026200A,
  };
  uint32_t Format() const { return m_format; }

  std::unique_ptr<Vyk::Canvas::CImage> m_pBitmap;
  std::unique_ptr<Vyk::Canvas::CImageAttributes> m_pAttributes;
  CInitGDIPlus m_gdiplus{0};

 private:
  Vyk::Canvas::ARGB Quantised(Vyk::Canvas::ARGB argb) const;
  uint32_t m_format = 0;
};

// Shared by the two AGG renderers; they differ in the transparent 16-bit value, the depths they
// accept and whether a collapsed parallelogram is drawn.
class FRAMEIMAGE_API CMatrixBitmapAgg : public CMatrixBitmap {
 public:
  ~CMatrixBitmapAgg() override;
  void CreateCompatibleBitmap(int width, int height, Vyk::Canvas::COLORREF colour, int mask) override;
  void DestroyObject() override;
  void SetPixel(int32_t x, int32_t y, Vyk::Canvas::COLORREF colour, bool transparent) override;
  Vyk::Canvas::COLORREF GetPixel(int32_t x, int32_t y) override;
  void ExportBitmap(const char* fileName) override;
  void BlitBitmap(Vyk::Canvas::CDrawContext* dc, int x1, int y1, int x2, int y2, int x3, int y3, int xSrc, int ySrc,
                  int width, int height) override;

  int m_nPixelFormat = 0;  // 0 none, 4 16 bits (1-5-5-5), 15 32 bits (blue, green, red, alpha)
  Vyk::Canvas::CBitmap m_bitmap;
  std::unique_ptr<Vyk::Canvas::CDrawContext> m_dc;

 protected:
  explicit CMatrixBitmapAgg(bool four);

 private:
  struct sRaster;
  bool m_four;
  std::unique_ptr<sRaster> m_raster;  // rasterizer and scanline, kept between blits
};

class FRAMEIMAGE_API CMatrixBitmapAgg3 : public CMatrixBitmapAgg {
 public:
  CMatrixBitmapAgg3() : CMatrixBitmapAgg(false) {}
};

class FRAMEIMAGE_API CMatrixBitmapAgg4 : public CMatrixBitmapAgg {
 public:
  CMatrixBitmapAgg4() : CMatrixBitmapAgg(true) {}
};
