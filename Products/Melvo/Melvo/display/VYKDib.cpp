#include "VYKDib.h"

#include <limits>

#include "LittleEndian.h"

namespace Vyk {

void CVYKDib::Clear() {
  m_header.clear();
  m_header.shrink_to_fit();
  m_pixels.clear();
  m_pixels.shrink_to_fit();
  m_width = m_height = m_bytesPerRow = m_bytesPerPixel = m_imageSize = m_colorCount = 0;
}

bool CVYKDib::Create(int width, int height, int bitsPerPixel) {
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  if (width <= 0 || height <= 0) return false;
  const int64_t bytesPerRow = (static_cast<int64_t>(bitsPerPixel) * width + 31) / 32 * 4;
  const int64_t imageSize = bytesPerRow * height;
  if (imageSize > std::numeric_limits<int32_t>::max()) return false;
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

int CVYKDib::GetSamplerMode() const { return m_bytesPerPixel >= 3 ? m_samplerMode : 0; }

}  // namespace Vyk
