#pragma once
// The splash screen's drawing, on the canvas: its bitmap (263) and the text over it.

#include <string>

#include "Image.h"

namespace Vyk::Splash {

inline constexpr unsigned kMelvoSplashBitmap = 263;
// The text drawn when the window has none.
inline constexpr char kDefaultSplashText[] = "v1.0.0.0";
// The text: "Tahoma" 8 point (11 pixels at 96 dpi), light grey, at x = 5 with its bottom 5 pixels
// above the bitmap's bottom edge.
inline constexpr Canvas::COLORREF kSplashTextColour = 0xC8C8C8;
inline constexpr int kSplashTextMargin = 5;
inline constexpr int kSplashTextPixels = 11;

// The bitmap of a resource identifier; an empty image when there is none.
Canvas::CImage LoadSplashBitmap(unsigned resource);
// The bitmap with the text drawn over it (lines split at '\n'; empty text draws "v1.0.0.0").
Canvas::CImage PaintSplash(const Canvas::CImage& bitmap, const std::string& text);
// Where PaintSplash puts the text on a bitmap of that height.
Canvas::RECT SplashTextRect(const std::string& text, int bitmapHeight);

}  // namespace Vyk::Splash
