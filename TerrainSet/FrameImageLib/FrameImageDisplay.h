#pragma once
// The display that FrameImageLib's device contexts describe. The library keeps its own copy of
// the canvas (as each shared library of the set does), so the program tells it the display's
// size, resolution and depth through this class, as it tells its own canvas.

#include "FrameImageApi.h"

class FRAMEIMAGE_API CFrameImageDisplay {
 public:
  static void SetDisplayCaps(int widthPixels, int heightPixels, double dpiX, double dpiY);
  // 16, 24 or 32 bits per pixel; other values are ignored.
  static void SetBitsPerPixel(int bitsPerPixel);
  // Back to 1920 x 1080 at 96 dpi and 32 bits.
  static void Reset();
};
