/*
 * Paints the diagonal ridges of a dialog's corner grip pixel by pixel and tests points against
 * that corner, keeping no state between calls.
 */
#include "SizeGrip.h"

#include <algorithm>

namespace Vyk {

void DrawSizeGrip(Canvas::CImage& image, const sSizeGripColours& colours) {
  using Canvas::ArgbOf;
  const int w = image.Width(), h = image.Height();
  image.Clear(ArgbOf(colours.face));
  const int size = std::min(w, h);
  for (int y = h - size; y < h; ++y) {
    for (int x = w - size; x < w; ++x) {
      // Pixels with equal s lie on one diagonal; in a 12 x 12 image (9, 11) has s = 2 and takes
      // the shadow.
      const int s = (w - 1 - x) + (h - 1 - y);
      if (s >= size - 1) continue;
      const int phase = s % 4;
      if (phase == 1) image.SetStraight(x, y, ArgbOf(colours.highlight));
      else if (phase >= 2) image.SetStraight(x, y, ArgbOf(colours.shadow));
    }
  }
}

bool InSizeGrip(int clientWidth, int clientHeight, int gripWidth, int gripHeight, int x, int y) {
  return x >= clientWidth - gripWidth && x < clientWidth && y >= clientHeight - gripHeight && y < clientHeight;
}

}  // namespace Vyk
