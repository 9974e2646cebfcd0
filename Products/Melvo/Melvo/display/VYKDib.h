#pragma once
// A device-independent bitmap in memory: the 40-byte Windows bitmap information header with its
// colour table, and the pixel rows, stored bottom-up (the first row in memory is the bottom row
// of the image), each padded to a multiple of 4 bytes. 32-bit pixels are B, G, R, A bytes with
// straight (not premultiplied) alpha. It is the image buffer of the grid image and of the raster
// backgrounds.
//
// Header block, little-endian:
//   0  int32  size 40          4  int32  width          8  int32  height
//   12 int16  planes 1         14 int16  bits per pixel 16 int32  compression 0 (RGB)
//   20 int32  image size 0     24 int32  x resolution   28 int32  y resolution
//   32 int32  colours used     36 int32  important colours
//   40 colour table: 4 bytes per entry (blue, green, red, 0)

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vyk {

class CVYKDib {
 public:
  static constexpr int kHeaderSize = 40;

  // Empty: no blocks, every figure 0, sampler mode 0.
  CVYKDib() = default;

  // Frees both blocks and sets every figure to 0; the sampler stays.
  void Clear();
  // Refuses 1, 4 and 16 bits per pixel, non-positive sizes and images whose byte count does not
  // fit 32 bits (false, nothing changed). Otherwise clears and allocates the header block (with
  // a 256-entry colour table for 8 bits, none otherwise) and the pixels; 32-bit pixels are
  // zeroed (fully transparent black), other depths too (never left undefined).
  bool Create(int width, int height, int bitsPerPixel);

  // 0 nearest, 1 bilinear, 2 cubic B-spline (another value: 0). Any mode other than 0 needs at
  // least 24 bits per pixel; GetSamplerMode answers the mode in use, 0 for smaller depths.
  void SetSampler(int mode);
  int GetSamplerMode() const;

  // The pixel at (x, y), in pixels with row 0 at the top, by the sampler in use, into out (bytes
  // per pixel bytes). Nearest takes the pixel at (trunc(x + 0.5), trunc(y + 0.5)); bilinear
  // weighs the four neighbours from (trunc x, trunc y), the last column and row standing in for
  // those beyond; cubic B-spline weighs the 4 x 4 neighbours, clamped to the border. Channels
  // are rounded. False, out untouched, for an empty bitmap or a point outside it.
  bool Sample(double x, double y, uint8_t* out) const;

  bool IsEmpty() const { return m_pixels.empty(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitsPerPixel() const { return m_bytesPerPixel * 8; }
  int BytesPerRow() const { return m_bytesPerRow; }
  int BytesPerPixel() const { return m_bytesPerPixel; }
  int ImageSize() const { return m_imageSize; }
  int ColorCount() const { return m_colorCount; }
  const std::vector<uint8_t>& HeaderBlock() const { return m_header; }

  // The row `memoryRow` counted in memory order (0 is the bottom row of the image).
  uint8_t* Row(int memoryRow) { return m_pixels.data() + static_cast<std::size_t>(memoryRow) * m_bytesPerRow; }
  const uint8_t* Row(int memoryRow) const {
    return m_pixels.data() + static_cast<std::size_t>(memoryRow) * m_bytesPerRow;
  }
  // The pixel at (column, row) with row 0 at the top of the image.
  uint8_t* PixelAt(int column, int topRow) {
    return Row(m_height - 1 - topRow) + static_cast<std::size_t>(column) * m_bytesPerPixel;
  }
  const uint8_t* PixelAt(int column, int topRow) const {
    return Row(m_height - 1 - topRow) + static_cast<std::size_t>(column) * m_bytesPerPixel;
  }
  uint8_t* Pixels() { return m_pixels.data(); }
  const uint8_t* Pixels() const { return m_pixels.data(); }

 private:
  std::vector<uint8_t> m_header;
  std::vector<uint8_t> m_pixels;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bytesPerRow = 0;
  int32_t m_bytesPerPixel = 0;
  int32_t m_imageSize = 0;
  int32_t m_colorCount = 0;
  int32_t m_samplerMode = 0;
};

}  // namespace Vyk
