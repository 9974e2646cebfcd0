#pragma once
// The library's image types: a plain 32-bit bitmap, an icon (an image with transparency) and an
// image list of equally sized bitmaps sharing one mask colour. They carry no toolkit: windows turn
// an image into their own bitmap (dialogs/windows/ControlBitmap.h).

#include <cstdint>
#include <vector>

#include "GdiTypes.h"
#include "Image.h"
#include "VykResourceApi.h"

namespace Vyk::ImageProcessing {

// One pixel of a top-down 32-bit device-independent bitmap: blue, green, red, alpha bytes in this
// order (straight, not premultiplied).
struct RGBA {
  uint8_t blue = 0, green = 0, red = 0, alpha = 0;
  bool operator==(const RGBA&) const = default;
};
static_assert(sizeof(RGBA) == 4);

// A bitmap of RGBA pixels, rows top-down without padding. A 0 x 0 bitmap is "no bitmap".
class VYKRESOURCE_API CBitmap32 {
 public:
  CBitmap32() = default;
  // Every pixel 0; negative sizes count as 0.
  CBitmap32(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool IsNull() const { return m_width == 0 || m_height == 0; }
  RGBA* Pixels() { return m_pixels.data(); }
  const RGBA* Pixels() const { return m_pixels.data(); }
  RGBA& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  const RGBA& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  // The colour of a pixel as 0x00BBGGRR.
  Canvas::COLORREF ColorAt(int x, int y) const;
  // Replaces size and pixels (the result of an image processor run).
  void Assign(int width, int height, std::vector<RGBA> pixels);

  // The image drawn as the toolkit draws a 32-bit bitmap: alpha ignored, every pixel opaque.
  Canvas::CImage ToImage() const;
  // The image with every pixel of the mask colour fully transparent, the rest opaque.
  Canvas::CImage ToMaskedImage(Canvas::COLORREF mask) const;

 private:
  int m_width = 0, m_height = 0;
  std::vector<RGBA> m_pixels;
};

}  // namespace Vyk::ImageProcessing

namespace Vyk::Resource {

// An icon: a square image with transparency (premultiplied ARGB, as the canvas draws). Empty
// (0 x 0) when nothing is loaded.
struct VYKRESOURCE_API CIcon {
  Canvas::CImage image;
  bool IsNull() const { return image.Width() == 0 || image.Height() == 0; }
};

// An image list: images of one size, each kept as its bitmap with the mask colour it was added
// with; pixels of that colour are transparent when an image is drawn.
class VYKRESOURCE_API CImageList {
 public:
  // `initial` and `grow` are the capacity hints of the framework's image list (reserved only).
  CImageList(int width, int height, int initial = 0, int grow = 1);
  virtual ~CImageList();
  CImageList(const CImageList&) = default;
  CImageList& operator=(const CImageList&) = default;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  // Adds the bitmap with the mask colour; a bitmap of another size is cut or padded (with the mask
  // colour) to the list's size, a wider bitmap adds one image per list width, as a strip does.
  // Returns the index of the first image added, -1 for a null bitmap.
  int Add(const ImageProcessing::CBitmap32& bitmap, Canvas::COLORREF mask);
  // Removes every image.
  void RemoveAll() { m_images.clear(); }

  const ImageProcessing::CBitmap32& GetBitmap(int index) const { return m_images.at(index).bitmap; }
  Canvas::COLORREF GetMaskColor(int index) const { return m_images.at(index).mask; }
  // The image with its mask colour transparent; an empty image for an index out of range.
  Canvas::CImage GetImage(int index) const;

 private:
  struct sEntry {
    ImageProcessing::CBitmap32 bitmap;
    Canvas::COLORREF mask = 0;
  };
  int m_width, m_height;
  std::vector<sEntry> m_images;
};

}  // namespace Vyk::Resource
