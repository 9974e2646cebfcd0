/*
 * Hands the display's size, resolution and depth on to the static settings of CDrawContext, so
 * they hold for the library, not for one context.
 */
#include "FrameImageDisplay.h"

#include "DrawContext.h"

void CFrameImageDisplay::SetDisplayCaps(int widthPixels, int heightPixels, double dpiX, double dpiY) {
  Vyk::Canvas::CDrawContext::SetDisplayCaps(widthPixels, heightPixels, dpiX, dpiY);
}

void CFrameImageDisplay::SetBitsPerPixel(int bitsPerPixel) {
  Vyk::Canvas::CDrawContext::SetDisplayBitsPerPixel(bitsPerPixel);
}

void CFrameImageDisplay::Reset() { Vyk::Canvas::CDrawContext::ResetDisplayCaps(); }
