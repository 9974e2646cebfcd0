#pragma once
// The library's artwork: which bitmaps, icons and cursors it has and the pictograms that draw them.

#include "ImageTypes.h"
#include "UlmetResource.h"

namespace Ulmet::Art {

// The bitmap, drawn on its own background colour; a null bitmap when the library has none.
Vyk::ImageProcessing::CBitmap32 LoadBitmap(unsigned identifier);
// The icon at `size` pixels square; empty when the library has none.
Vyk::Canvas::CImage LoadIcon(unsigned identifier, int size = 32);
// The cursor (32 x 32); empty when the library has none.
TVRS_Cursor LoadCursor(unsigned identifier);

}  // namespace Ulmet::Art
