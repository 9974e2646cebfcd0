#pragma once
// The grid views' cursors, painted: 197 the zoom grid view's grid cursor (a cross with a cell
// square at its centre), 194 the overview's select cursor (a cross with a rectangle's corner),
// 145 its recentre cursor (a cross in a circle). 32 x 32, black with a white outline one pixel
// out so they show on any background; the hot spot is the centre of the cross.

#include "GdiTypes.h"
#include "Image.h"

namespace Vyk::Views {

inline constexpr int kCursorGrid = 197, kCursorSelect = 194, kCursorRecentre = 145;

// The cursor's image (transparent where nothing is drawn) and its hot spot; an empty image for
// an id that is none of the three.
Canvas::CImage PaintViewCursor(int id, Canvas::POINT& hotSpot);

}  // namespace Vyk::Views
