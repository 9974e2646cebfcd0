// Reading pixels back in the canvas tests.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "Image.h"

namespace Vyk::Canvas::Test {

// Premultiplied values; being opaque, they are the same as the straight colours.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

using PixelSet = std::set<std::pair<int, int>>;

inline CImage WhiteImage(int width, int height) {
  CImage image(width, height);
  image.Clear(kWhite);
  return image;
}

// The pixels holding exactly `value` (premultiplied).
inline PixelSet PixelsOf(const CImage& image, uint32_t value) {
  PixelSet set;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetPixel(x, y) == value) set.insert({x, y});
  return set;
}

// Finds every trace of drawing, blended pixels included. When it equals PixelsOf for the ink
// colour, no other colour was left behind.
inline PixelSet PixelsNot(const CImage& image, uint32_t value) {
  PixelSet set;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetPixel(x, y) != value) set.insert({x, y});
  return set;
}

// Right and bottom are excluded: Box(0, 5, 10, 6) is ten pixels of row 5. If right <= left or
// bottom <= top, the set is empty.
inline PixelSet Box(int left, int top, int right, int bottom) {
  PixelSet set;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) set.insert({x, y});
  return set;
}

struct sBounds {
  // The limits start inside out, so the first pixel replaces all four, and an empty set leaves
  // them so that Empty() is true.
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);  // right, bottom outside
  bool Empty() const { return right <= left; }
};
inline sBounds BoundsOf(const PixelSet& set) {
  sBounds b;
  for (auto [x, y] : set) {
    b.left = std::min(b.left, x), b.top = std::min(b.top, y);
    // One is added because these sides lie outside: the single pixel (3, 4) gives 3, 4, 4, 5.
    b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
  }
  return b;
}

// A picture of a small image: '#' for `ink`, '.' for anything else, one row per line.
inline std::string Picture(const CImage& image, uint32_t ink) {
  std::string s;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) s += image.GetPixel(x, y) == ink ? '#' : '.';
    s += '\n';
  }
  return s;
}

}  // namespace Vyk::Canvas::Test
