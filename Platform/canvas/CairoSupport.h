// Shared by the drawing classes (not for callers): text layouts on the program's private font
// set, hatch patterns and colours as Cairo sources.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "GdiTypes.h"

namespace Vyk::Canvas::detail {

struct sTextStyle {
  std::string face = "Arial";
  double pixelSize = 16.0;  // em height in device pixels
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool antialias = false;
};

// The families tried for a face, first to last, as a Pango family list.
std::string FamilyList(const std::string& face);

// A layout of the UTF-8 text (invalid bytes are shown as replacement characters) for drawing on
// `cr` with its current transform. The caller unrefs it.
PangoLayout* MakeLayout(cairo_t* cr, std::string_view text, const sTextStyle& style);

struct sTextBox {
  double width = 0, height = 0, baseline = 0;  // pixels, from the layout's top-left
};
sTextBox MeasureLayout(PangoLayout* layout);

// An 8 x 8 repeating pattern of a hatch style, aligned to the origin of user space.
cairo_pattern_t* HatchPattern(int style, ARGB ink, ARGB background);

void SetSourceArgb(cairo_t* cr, ARGB colour);

// Cairo keeps coordinates in 24.8 fixed point, so fills reaching beyond about 8 million pixels
// go wrong. A ring to be filled is first cut to the window of +-2^21 pixels around the origin
// (which keeps the winding number of every point inside the window), when it reaches out of it.
struct sPointD {
  double x, y;
};
constexpr double kFillLimit = 2097152.0;
void AppendFillRing(cairo_t* cr, std::vector<sPointD>& ring);

}  // namespace Vyk::Canvas::detail

namespace Vyk::Canvas::detail {
// The family of the font that draws the first character of the face's text (for tests and
// diagnostics).
std::string ResolvedFamily(const std::string& face);
}  // namespace Vyk::Canvas::detail
