#pragma once
// Shows a canvas drawing in a window: the image's premultiplied pixels turned into a bitmap the
// toolkit draws.

#include <wx/bitmap.h>

#include "Image.h"

namespace Vyk::Dialogs {

// A bitmap of the image's size with its colours and alpha (straight, as the toolkit wants them).
wxBitmap ToBitmap(const Canvas::CImage& image);

}  // namespace Vyk::Dialogs
