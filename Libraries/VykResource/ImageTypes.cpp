/*
 * Stores 32-bit pixels in rows, converts them to canvas images and cuts bitmaps into lists of
 * equally sized images. CImageList::Add copies a bitmap into one or more cells and stores the mask
 * colour beside each cell. GetImage later hands that stored colour to ToMaskedImage, which turns
 * it into transparency. The alpha byte of a bitmap pixel plays no part in either conversion: a
 * result pixel is opaque or 0.
 */
#include "ImageTypes.h"

#include <algorithm>

namespace Vyk::ImageProcessing {

CBitmap32::CBitmap32(int width, int height) {
  // One bad dimension empties both, so 5 x 0 gives a 0 x 0 bitmap.
  if (width > 0 && height > 0) {
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * height, RGBA{});
  }
}

Canvas::COLORREF CBitmap32::ColorAt(int x, int y) const {
  const RGBA& p = At(x, y);
  return Canvas::RGB(p.red, p.green, p.blue);
}

void CBitmap32::Assign(int width, int height, std::vector<RGBA> pixels) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  m_pixels = std::move(pixels);
  // A short vector is padded with zero pixels and a long one is cut, because At indexes by width
  // and height without a check.
  m_pixels.resize(static_cast<std::size_t>(m_width) * m_height);
}

namespace {
constexpr uint32_t Opaque(const RGBA& p) {
  return 0xFF000000u | (static_cast<uint32_t>(p.red) << 16) | (static_cast<uint32_t>(p.green) << 8) | p.blue;
}
}  // namespace

Canvas::CImage CBitmap32::ToImage() const {
  Canvas::CImage image(m_width, m_height);
  for (int y = 0; y < m_height; ++y) {
    uint32_t* row = image.Row(y);
    for (int x = 0; x < m_width; ++x) row[x] = Opaque(At(x, y));
  }
  return image;
}

Canvas::CImage CBitmap32::ToMaskedImage(Canvas::COLORREF mask) const {
  Canvas::CImage image(m_width, m_height);
  for (int y = 0; y < m_height; ++y) {
    uint32_t* row = image.Row(y);
    for (int x = 0; x < m_width; ++x) {
      const RGBA& p = At(x, y);
      // The comparison uses colour alone, so the top byte of the mask is dropped to match what RGB
      // builds.
      row[x] = Canvas::RGB(p.red, p.green, p.blue) == (mask & 0xFFFFFF) ? 0u : Opaque(p);
    }
  }
  return image;
}

}  // namespace Vyk::ImageProcessing

namespace Vyk::Resource {

using ImageProcessing::CBitmap32;
using ImageProcessing::RGBA;

CImageList::CImageList(int width, int height, int initial, int /*grow*/)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  if (initial > 0) m_images.reserve(static_cast<std::size_t>(initial));
}

CImageList::~CImageList() = default;

int CImageList::Add(const CBitmap32& bitmap, Canvas::COLORREF mask) {
  if (bitmap.IsNull() || m_width == 0 || m_height == 0) return -1;
  mask &= 0xFFFFFF;
  const RGBA maskPixel{Canvas::GetBValue(mask), Canvas::GetGValue(mask), Canvas::GetRValue(mask), 0};
  const int first = GetImageCount();
  // A strip wider than the list gives one image per list width; a last partial piece is padded.
  const int count = std::max(1, (bitmap.Width() + m_width - 1) / m_width);
  // For a list 16 wide and a bitmap 40 wide, count is (40 + 15) / 16 = 3; the last piece takes
  // columns 32 to 39 and pads 8 more. Padding in the mask colour comes out transparent in
  // GetImage.
  for (int i = 0; i < count; ++i) {
    CBitmap32 piece(m_width, m_height);
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        const int sx = i * m_width + x;
        piece.At(x, y) = (sx < bitmap.Width() && y < bitmap.Height()) ? bitmap.At(sx, y) : maskPixel;
      }
    }
    m_images.push_back({std::move(piece), mask});
  }
  return first;
}

Canvas::CImage CImageList::GetImage(int index) const {
  if (index < 0 || index >= GetImageCount()) return {};
  const sEntry& entry = m_images[static_cast<std::size_t>(index)];
  return entry.bitmap.ToMaskedImage(entry.mask);
}

}  // namespace Vyk::Resource
