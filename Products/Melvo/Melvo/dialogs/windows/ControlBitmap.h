#pragma once
// Canvas images of the small controls (check combo items, colour menu swatches) turned into
// bitmaps the toolkit shows, with their transparency.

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
