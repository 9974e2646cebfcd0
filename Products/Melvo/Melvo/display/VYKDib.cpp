/*
 * Allocates a bitmap's header and pixel blocks and reads interpolated pixels from them. Create
 * sets the dimensions that all addressing depends on; Sample then takes its pixels through
 * PixelAt, which turns top-based rows into the bottom-up memory order. The sampler choice is
 * separate from the image and outlives Clear and Create.
 */
#include "VYKDib.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "LittleEndian.h"

namespace Vyk {

void CVYKDib::Clear() {
  // Clearing a vector alone keeps its capacity; shrink_to_fit asks for the memory back.
  m_header.clear();
  m_header.shrink_to_fit();
  m_pixels.clear();
  m_pixels.shrink_to_fit();
  m_width = m_height = m_bytesPerRow = m_bytesPerPixel = m_imageSize = m_colorCount = 0;
}

bool CVYKDib::Create(int width, int height, int bitsPerPixel) {
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  if (width <= 0 || height <= 0) return false;
  // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 4
  // units or 16 bytes, one of them padding.
  const int64_t bytesPerRow = (static_cast<int64_t>(bitsPerPixel) * width + 31) / 32 * 4;
  const int64_t imageSize = bytesPerRow * height;
  if (imageSize > std::numeric_limits<int32_t>::max()) return false;
  // Every refusal lies above this call, so a rejected request leaves the old image intact.
  Clear();
  m_colorCount = bitsPerPixel == 8 ? 256 : 0;
  m_header.assign(kHeaderSize + 4 * static_cast<std::size_t>(m_colorCount), 0);
  uint8_t* h = m_header.data();
  LE::Put<int32_t>(h + 0, kHeaderSize);
  LE::Put<int32_t>(h + 4, width);
  LE::Put<int32_t>(h + 8, height);
  LE::Put<int16_t>(h + 12, 1);
  LE::Put<int16_t>(h + 14, static_cast<int16_t>(bitsPerPixel));
  LE::Put<int32_t>(h + 32, m_colorCount);  // compression, image size, resolutions, important: 0
  m_width = width;
  m_height = height;
  m_bytesPerRow = static_cast<int32_t>(bytesPerRow);
  m_bytesPerPixel = bitsPerPixel / 8;
  m_imageSize = static_cast<int32_t>(imageSize);
  m_pixels.assign(static_cast<std::size_t>(imageSize), 0);
  return true;
}

void CVYKDib::SetSampler(int mode) { m_samplerMode = mode == 1 || mode == 2 ? mode : 0; }

// The stored mode is only masked for 8-bit images, and applies again once a deeper image is
// created.
int CVYKDib::GetSamplerMode() const { return m_bytesPerPixel >= 3 ? m_samplerMode : 0; }

namespace {

// Rounds halves up before limiting to a byte: 124.5 becomes 125, and 255.5 stays at 255 instead of
// wrapping to 0.
uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(std::trunc(v + 0.5), 0.0, 255.0)); }

// Weight of a pixel at distance t. On a pixel centre the three nearest in a row weigh 1/6, 2/3 and
// 1/6, so this mode smooths even there.
double Spline(double t) {
  t = std::fabs(t);
  if (t <= 1) return 2.0 / 3.0 - t * t + t * t * t / 2;
  if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
  return 0;
}

}  // namespace

bool CVYKDib::Sample(double x, double y, uint8_t* out) const {
  // The comparisons are negated as a group so that a NaN coordinate is refused too.
  if (IsEmpty() || !(x >= 0 && y >= 0 && x <= m_width - 1 && y <= m_height - 1)) return false;
  const int n = m_bytesPerPixel;
  const int mode = GetSamplerMode();
  if (mode == 0) {
    const int i = std::min(static_cast<int>(x + 0.5), m_width - 1), j = std::min(static_cast<int>(y + 0.5), m_height - 1);
    std::copy_n(PixelAt(i, j), n, out);
    return true;
  }
  const int i = static_cast<int>(x), j = static_cast<int>(y);
  const double fx = x - i, fy = y - j;
  if (mode == 1) {
    // On the last column or row the neighbour is the pixel itself, which avoids reading past the
    // image.
    const int i1 = std::min(i + 1, m_width - 1), j1 = std::min(j + 1, m_height - 1);
    const uint8_t *a = PixelAt(i, j), *b = PixelAt(i1, j), *c = PixelAt(i, j1), *d = PixelAt(i1, j1);
    for (int k = 0; k < n; ++k)
      out[k] = Channel(a[k] * (1 - fx) * (1 - fy) + b[k] * fx * (1 - fy) + c[k] * (1 - fx) * fy + d[k] * fx * fy);
    return true;
  }
  double sum[4] = {0, 0, 0, 0};
  for (int v = -1; v <= 2; ++v) {
    const double wy = Spline(fy - v);
    // Border pixels are repeated rather than dropped, so the weights still add up to 1 and edges
    // do not darken.
    const int row = std::clamp(j + v, 0, m_height - 1);
    for (int u = -1; u <= 2; ++u) {
      const double w = wy * Spline(fx - u);
      const uint8_t* p = PixelAt(std::clamp(i + u, 0, m_width - 1), row);
      for (int k = 0; k < n; ++k) sum[k] += p[k] * w;
    }
  }
  for (int k = 0; k < n; ++k) out[k] = Channel(sum[k]);
  return true;
}

}  // namespace Vyk
