#pragma once
// Canvas drawings shown in windows (size grip, grid cells, shortcut bar, check combo items, colour
// menu swatches): the image turned into a bitmap the toolkit draws, with its transparency, and the
// toolkit's colours and fonts as the canvas takes them.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/window.h>

#include "GdiTypes.h"
#include "Font.h"
#include "Image.h"

namespace Vyk::Controls {

wxBitmap ImageToBitmap(const Canvas::CImage& image);
Canvas::COLORREF ToColorRef(const wxColour& colour);
// The face and pixel height the canvas draws a control's text with.
Canvas::CFont CanvasFontOf(const wxWindow& window);

}  // namespace Vyk::Controls
