/*
 * Copies a canvas image pixel by pixel into a toolkit bitmap, reading straight colours because the
 * toolkit keeps colour and alpha in two separate planes; an image without area gives an invalid
 * bitmap.
 */
#include "CanvasImageBitmap.h"

#include <wx/image.h>

namespace Vyk::Dialogs {

wxBitmap ToBitmap(const Canvas::CImage& image) {
  if (image.Width() <= 0 || image.Height() <= 0) return wxBitmap();
  wxImage converted(image.Width(), image.Height(), false);
  // Without this call the image has no alpha plane and GetAlpha returns null.
  converted.InitAlpha();
  unsigned char* rgb = converted.GetData();
  unsigned char* alpha = converted.GetAlpha();
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Canvas::ARGB pixel = image.GetStraight(x, y);
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(x);
      rgb[3 * at] = Canvas::RedOf(pixel);
      rgb[3 * at + 1] = Canvas::GreenOf(pixel);
      rgb[3 * at + 2] = Canvas::BlueOf(pixel);
      alpha[at] = Canvas::AlphaOf(pixel);
    }
  }
  return wxBitmap(converted);
}

}  // namespace Vyk::Dialogs
