#pragma once
// The size grip a resizable dialog draws in its bottom-right corner: diagonal ridges, drawn
// into an image so that the drawing is checked by its pixels, and the corner's hit test.

#include "GdiTypes.h"
#include "Image.h"

namespace Vyk {

struct sSizeGripColours {
  Canvas::COLORREF face, highlight, shadow;
};

// Fills the image with the face colour and draws the ridges in the largest square at its
// bottom-right corner. A pixel at diagonal distance s = (w-1-x) + (h-1-y) from the corner is,
// inside the square and for s < size - 1: highlight when s % 4 == 1, shadow when s % 4 is 2 or
// 3, face otherwise.
void DrawSizeGrip(Canvas::CImage& image, const sSizeGripColours& colours);

// Whether the client point lies in the grip, gripWidth x gripHeight at the bottom-right of a
// client area of clientWidth x clientHeight.
bool InSizeGrip(int clientWidth, int clientHeight, int gripWidth, int gripHeight, int x, int y);

}  // namespace Vyk
