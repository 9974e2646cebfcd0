// A GDI bitmap of 1, 16, 24 or 32 bits per pixel whose bits callers may read and write.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GdiTypes.h"
#include "Image.h"

namespace Vyk::Canvas {

// Rows run top-down (row 0 is the top row), `Stride` bytes apart, a multiple of 4 as in a DIB.
// Pixel layouts, the ones GDI gives its DIB sections:
// - 32 bits: bytes blue, green, red, alpha; GDI drawing writes alpha 255. The bits are those of a
//   CImage, so drawing calls work on them directly.
// - 24 bits: bytes blue, green, red.
// - 16 bits: 1-5-5-5, red in bits 10-14, green 5-9, blue 0-4 (the top five bits of each channel);
//   read back, each channel is shifted left by 3. Bit 15 is not written by GDI calls.
// - 1 bit: the most significant bit is the leftmost pixel; 1 is white, 0 black. A colour is
//   written as white when its channels sum to more than half of white's, else black.
// Drawing calls other than the pixel calls (lines, shapes, text) on 1, 16 and 24 bits work on a
// 32-bit copy that is taken before and written back after each call.
class CBitmap {
 public:
  CBitmap() = default;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Makes a width x height bitmap of all-zero bits. False (and no bitmap) for another depth, a
  // size below 1 or above 32767 a side, or when memory runs out.
  bool Create(int width, int height, int bitsPerPixel);
  void Destroy();
  bool IsNull() const { return m_bpp == 0; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitsPerPixel() const { return m_bpp; }
  int Stride() const { return m_stride; }
  uint8_t* Bits();
  const uint8_t* Bits() const;

  // Colour of a pixel through its layout; nothing (CLR_INVALID) outside the bitmap.
  void SetColour(int x, int y, COLORREF colour);
  COLORREF GetColour(int x, int y) const;
  // The pixel's raw value (at most 32 bits); 0 outside.
  uint32_t GetRaw(int x, int y) const;
  void SetRaw(int x, int y, uint32_t value);
  void Fill(COLORREF colour);

  // The dimension recorded with the bitmap (SetBitmapDimensionEx); not used for drawing.
  SIZE SetBitmapDimension(int cx, int cy);
  SIZE GetBitmapDimension() const { return m_dimension; }

  // For the device context: the 32-bit image that drawing calls work on, and the copies
  // between it and the bits of the other depths.
  CImage* Image() { return m_bpp ? &m_image : nullptr; }
  void BitsToImage();
  void ImageToBits();

 private:
  int m_width = 0, m_height = 0, m_bpp = 0, m_stride = 0;
  std::vector<uint8_t> m_bits;  // 1, 16 and 24 bits
  CImage m_image;               // the 32-bit pixels, or the drawing copy of the others
  SIZE m_dimension{};
};

}  // namespace Vyk::Canvas
