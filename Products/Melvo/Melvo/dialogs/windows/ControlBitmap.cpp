#include "ControlBitmap.h"

#include <wx/image.h>
#include <wx/window.h>

namespace Vyk::Controls {

using namespace Canvas;

wxBitmap ImageToBitmap(const CImage& image) {
  const int width = image.Width(), height = image.Height();
  if (width <= 0 || height <= 0) return wxBitmap();
  wxImage out(width, height);
  out.InitAlpha();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const ARGB p = image.GetStraight(x, y);
      out.SetRGB(x, y, RedOf(p), GreenOf(p), BlueOf(p));
      out.SetAlpha(x, y, AlphaOf(p));
    }
  }
  return wxBitmap(out, 32);
}

COLORREF ToColorRef(const wxColour& colour) {
  return colour.IsOk() ? RGB(colour.Red(), colour.Green(), colour.Blue()) : 0;
}

CFont CanvasFontOf(const wxWindow& window) {
  // The canvas resolves faces through its own font set; the pixel height follows the window's
  // font so that items keep the toolkit's line height.
  const int height = window.GetCharHeight();
  return CFont("DejaVu Sans", height > 4 ? height - 2 : 12);
}

}  // namespace Vyk::Controls
