/*
 * Stores pixels in one of four depths and converts between their packed raw values and colours.
 * Colour calls pass through RawOf or ColourOf for the layout and through GetRaw or SetRaw for the
 * bytes. At 32 bits the image itself is the storage; at the other depths m_bits is, and
 * BitsToImage and ImageToBits carry the pixels to the image and back around a drawing call.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace Vyk::Canvas {

// The old bitmap goes first, so a refused size or depth also leaves the object empty. Width,
// height and depth are set last, once both allocations have succeeded.
bool CBitmap::Create(int width, int height, int bitsPerPixel) {
  Destroy();
  if (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
  try {
    m_image = CImage(width, height);
    if (bitsPerPixel != 32) {
      const int rowBits = width * bitsPerPixel;
      // Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which gives 8
      // words or 32 bytes.
      m_stride = ((rowBits + 31) / 32) * 4;
      m_bits.assign(static_cast<std::size_t>(m_stride) * height, 0);
    } else {
      m_stride = m_image.Stride();
    }
  } catch (const std::bad_alloc&) {
    Destroy();
    return false;
  } catch (const std::length_error&) {
    Destroy();
    return false;
  }
  m_width = width, m_height = height, m_bpp = bitsPerPixel;
  return true;
}

void CBitmap::Destroy() {
  m_image = CImage();
  // Swapping with a temporary releases the memory; clear would keep the capacity.
  std::vector<uint8_t>().swap(m_bits);
  m_width = m_height = m_bpp = m_stride = 0;
  m_dimension = {};
}

uint8_t* CBitmap::Bits() {
  if (m_bpp == 32) return m_image.Data();
  return m_bits.empty() ? nullptr : m_bits.data();
}

const uint8_t* CBitmap::Bits() const {
  if (m_bpp == 32) return m_image.Data();
  return m_bits.empty() ? nullptr : m_bits.data();
}

uint32_t CBitmap::GetRaw(int x, int y) const {
  // Also covers the empty bitmap, whose width of 0 rejects every x before the null bits are used.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const uint8_t* row = Bits() + static_cast<std::ptrdiff_t>(y) * m_stride;
  switch (m_bpp) {
    case 32: return reinterpret_cast<const uint32_t*>(row)[x];
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    // Pixel 10 is in byte 1 and is shifted down by 7 - 2 = 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    default: return 0;
  }
}

void CBitmap::SetRaw(int x, int y, uint32_t value) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t* row = Bits() + static_cast<std::ptrdiff_t>(y) * m_stride;
  switch (m_bpp) {
    case 32: reinterpret_cast<uint32_t*>(row)[x] = value; break;
    case 24:
      row[3 * x] = value & 0xFF, row[3 * x + 1] = (value >> 8) & 0xFF, row[3 * x + 2] = (value >> 16) & 0xFF;
      break;
    case 16: row[2 * x] = value & 0xFF, row[2 * x + 1] = (value >> 8) & 0xFF; break;
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
      if (value & 1u) row[x / 8] |= bit;
      else row[x / 8] &= static_cast<uint8_t>(~bit);
      break;
    }
    default: break;
  }
}

namespace {
uint32_t RawOf(int bpp, COLORREF c) {
  const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (bpp) {
    case 32: return 0xFF000000u | (r << 16) | (g << 8) | b;
    case 24: return (r << 16) | (g << 8) | b;
    // Drops the low three bits of each channel: 255 becomes 31, which ColourOf reads back as 248.
    case 16: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    // White sums to 765, so grey 128 (384) turns white and grey 127 (381) black.
    case 1: return r + g + b > 382 ? 1u : 0u;
    default: return 0;
  }
}
COLORREF ColourOf(int bpp, uint32_t v) {
  switch (bpp) {
    case 32:
    case 24: return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    case 16: return RGB(((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3);
    case 1: return v ? 0xFFFFFFu : 0u;
    default: return 0;
  }
}
}  // namespace

void CBitmap::SetColour(int x, int y, COLORREF colour) { SetRaw(x, y, RawOf(m_bpp, colour)); }

COLORREF CBitmap::GetColour(int x, int y) const {
  // Tested here because the 0 that GetRaw gives outside would read as black.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  return ColourOf(m_bpp, GetRaw(x, y));
}

void CBitmap::Fill(COLORREF colour) {
  const uint32_t raw = RawOf(m_bpp, colour);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) SetRaw(x, y, raw);
}

SIZE CBitmap::SetBitmapDimension(int cx, int cy) { return std::exchange(m_dimension, SIZE{cx, cy}); }

void CBitmap::BitsToImage() {
  if (m_bpp == 0 || m_bpp == 32) return;
  for (int y = 0; y < m_height; ++y) {
    uint32_t* row = m_image.Row(y);
    for (int x = 0; x < m_width; ++x) {
      const COLORREF c = ColourOf(m_bpp, GetRaw(x, y));
      row[x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
}

void CBitmap::ImageToBits() {
  if (m_bpp == 0 || m_bpp == 32) return;
  for (int y = 0; y < m_height; ++y) {
    const uint32_t* row = m_image.Row(y);
    for (int x = 0; x < m_width; ++x) {
      // Image pixels are premultiplied; without this step a half-transparent colour would be
      // stored darkened.
      const ARGB s = CImage::Unpremultiply(row[x]);
      SetRaw(x, y, RawOf(m_bpp, RGB(RedOf(s), GreenOf(s), BlueOf(s))));
    }
  }
}

}  // namespace Vyk::Canvas
