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
  bool operator==(const sTextStyle&) const = default;
};

// The families tried for a face, first to last, as a Pango family list.
std::string FamilyList(const std::string& face);

// A layout of the UTF-8 text (invalid bytes are shown as replacement characters) for drawing on
// `cr` with its current transform. The caller unrefs it.
PangoLayout* MakeLayout(cairo_t* cr, std::string_view text, const sTextStyle& style);

// Laid-out texts, kept per thread (Pango objects are not shared between threads) so that text
// measured and then drawn, or drawn again, is shaped once. The key holds everything a layout
// depends on: the text, its style, the turn and scale of the transform it is drawn with (a move
// changes nothing) and the wrapping width and alignment. The least recently used layouts go
// beyond kLayoutCacheSize.
struct sLayoutKey {
  std::string text;
  sTextStyle style;
  double xx = 1, yx = 0, xy = 0, yy = 1;  // the linear part of the user-to-device transform
  int width = -1;                         // the wrapping width in Pango units; -1 none
  int alignment = 0;                      // a PangoAlignment, used with a width
  bool operator==(const sLayoutKey&) const = default;
};
struct sCachedLayout {
  PangoLayout* layout = nullptr;  // owned by the cache
  PangoRectangle logical{};       // pixel extents
};
constexpr std::size_t kLayoutCacheSize = 1024;
// Texts longer than this (bytes) are not kept.
constexpr std::size_t kLongestKeptText = 1024;
// The key's numbers must be finite. The layout of the key, or null. Valid until the next AddLayout on this thread.
const sCachedLayout* FindLayout(const sLayoutKey& key);
// Takes the layout (made for the key) into the cache and returns its entry.
const sCachedLayout& AddLayout(sLayoutKey key, PangoLayout* layout);
// How many layouts this thread keeps (tests).
std::size_t CachedLayoutCount();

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
