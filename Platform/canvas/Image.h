// An image of 32-bit premultiplied ARGB pixels: the bitmap that every drawing call writes into.
#pragma once

#include <cstdint>

#include "GdiTypes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Vyk::Canvas {

// Pixels are premultiplied ARGB in native 32-bit words, so the bytes in memory are blue, green,
// red, alpha (GDI+'s premultiplied ARGB, 0xE200B); rows run top-down, `Stride` bytes apart. The
// image owns its pixels; copies are deep. A 0 x 0 image is valid and draws nothing.
class CImage {
 public:
  CImage() : CImage(0, 0) {}
  // Every pixel 0 (fully transparent); negative sizes count as 0. More than 32767 pixels a side
  // throws std::length_error, memory running out std::bad_alloc.
  CImage(int width, int height);
  CImage(const CImage& other);
  CImage(CImage&& other) noexcept;
  CImage& operator=(CImage other) noexcept;
  ~CImage();

  // Straight (not premultiplied) BGRA bytes turned into an image, as a bitmap of 32-bit ARGB
  // pixels is drawn; `bottomUp` for device-independent bitmaps whose first row is the bottom one.
  static CImage FromStraightBgra(const uint8_t* pixels, int width, int height, int stride, bool bottomUp);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }

  // The pixel bytes (null for an image moved from). Drawing is finished when a drawing call
  // returns, and what is written here is seen by the next one.
  uint8_t* Data() { return m_data; }
  const uint8_t* Data() const { return m_data; }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(m_data + static_cast<std::ptrdiff_t>(y) * m_stride); }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(m_data + static_cast<std::ptrdiff_t>(y) * m_stride);
  }

  // Premultiplied ARGB of a pixel; 0 outside the image.
  uint32_t GetPixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t premultiplied);  // nothing outside the image
  // Straight ARGB (the GDI+ Bitmap::GetPixel/SetPixel view).
  ARGB GetStraight(int x, int y) const { return Unpremultiply(GetPixel(x, y)); }
  void SetStraight(int x, int y, ARGB straight) { SetPixel(x, y, Premultiply(straight)); }
  void Clear(ARGB straight);

  // c' = round(c * a / 255) for each colour channel, halves rounded up.
  static uint32_t Premultiply(ARGB straight);
  // c = round(c' * 255 / a), at most 255; alpha 0 gives 0.
  static ARGB Unpremultiply(uint32_t premultiplied);

  // For the drawing classes: the Cairo surface over the pixels (owned by the image; null for an
  // image moved from), told that the pixels may have been written directly.
  cairo_surface_t* Surface() const;

 private:
  int m_width = 0, m_height = 0, m_stride = 0;
  cairo_surface_t* m_surface = nullptr;
  uint8_t* m_data = nullptr;
};

}  // namespace Vyk::Canvas
