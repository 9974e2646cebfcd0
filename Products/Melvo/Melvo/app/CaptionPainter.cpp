/*
 * Draws a pane caption into an image and works out where its buttons lie. Painting and hit testing
 * share one layout: PaintCaption places its glyphs with CaptionButtonPlaces, and CaptionButtonAt
 * searches the list that function returns, so a caller that passes the same width, height and
 * count hits what was drawn. No state is kept between calls.
 */
#include "CaptionPainter.h"

#include <algorithm>
#include <array>

#include "Brush.h"
#include "Pen.h"

namespace Vyk {

using namespace Canvas;

int CaptionHeight(const CFont& font) {
  // The one-pixel image is there just to give the font a context to be measured in; nothing is
  // drawn on it.
  CImage probe(1, 1);
  CDrawContext dc(&probe);
  dc.SelectFont(font);
  return dc.GetTextExtent("Ag").cy + 3;
}

std::vector<sCaptionButton> CaptionButtonPlaces(int width, int height, std::size_t count) {
  std::vector<sCaptionButton> places(count);
  // Keeps a button at least one pixel wide when the caption is lower than 3 pixels.
  const int side = std::max(height - 2, 1);
  int right = width - kCaptionRightMargin;
  // Runs from the last button to the first, since the right edge is the fixed one. Width 200,
  // height 18 and two buttons give a side of 16: the last spans 181 to 197, the one before it 160
  // to 176.
  for (std::size_t i = count; i-- > 0;) {
    places[i] = {right - side, right};
    right -= side + kCaptionButtonGap;
  }
  return places;
}

// The right edge is exclusive, so an x in the gap between two buttons gives -1.
int CaptionButtonAt(const std::vector<sCaptionButton>& places, int x) {
  for (std::size_t i = 0; i < places.size(); ++i)
    if (x >= places[i].left && x < places[i].right) return static_cast<int>(i);
  return -1;
}

namespace {

// Linear step i of n from a to b. The difference is taken as int, so a falling channel works too;
// the max avoids a division by zero for a caption one pixel wide.
uint8_t Mix(uint8_t a, uint8_t b, int i, int n) { return static_cast<uint8_t>(a + (b - a) * i / std::max(n, 1)); }

void Box(CDrawContext& dc, int l, int t, int r, int b, COLORREF c) {
  const CBrush brush(c);
  dc.FillRect({l, t, r, t + 2}, brush);  // title bar of the window pictogram
  dc.FillRect({l, t, l + 1, b}, brush);
  dc.FillRect({r - 1, t, r, b}, brush);
  dc.FillRect({l, b - 1, r, b}, brush);
}

void Triangle(CDrawContext& dc, std::array<POINT, 3> points, COLORREF c) {
  dc.SelectPen(CPen(PS_SOLID, 1, c));
  dc.SelectBrush(CBrush(c));
  dc.Polygon(points);
}

// One glyph in the square (x, y, side).
void Glyph(CDrawContext& dc, char glyph, int x, int y, int side, COLORREF c) {
  // A side of 16 gives a margin of 3 and a drawing area 10 pixels wide.
  const int m = std::max(side / 5, 1);  // margin inside the square
  const int l = x + m, t = y + m, r = x + side - m, b = y + side - m;
  const int cx = (l + r) / 2, cy = (t + b) / 2;
  switch (glyph) {
    case '1':  // maximise: one window
      Box(dc, l, t, r, b, c);
      break;
    case '2': {  // restore: two windows
      // The offset is a third of the width, at least 2 so that the second title bar clears the
      // first. Box draws outlines alone, so both windows show where they overlap.
      const int d = std::max((r - l) / 3, 2);
      Box(dc, l + d, t, r, b - d, c);
      Box(dc, l, t + d, r - d, b, c);
      break;
    }
    case 'v':  // collapse: pointing up
      // Polygon corners name pixels, while r and b are exclusive edges, hence the - 1 here and in
      // the other triangles.
      Triangle(dc, {POINT{l, b - 1}, POINT{r - 1, b - 1}, POINT{cx, t}}, c);
      break;
    case '6':  // expand: pointing down
      Triangle(dc, {POINT{l, t}, POINT{r - 1, t}, POINT{cx, b - 1}}, c);
      break;
    case '4':  // side by side: pointing right
      Triangle(dc, {POINT{l, t}, POINT{l, b - 1}, POINT{r - 1, cy}}, c);
      break;
    case '3':  // stacked: pointing left
      Triangle(dc, {POINT{r - 1, t}, POINT{r - 1, b - 1}, POINT{l, cy}}, c);
      break;
    default:
      break;
  }
}

}  // namespace

void PaintCaption(CImage& image, const std::string& text, const std::string& glyphs, bool active, const CFont& font,
                  const sCaptionColours& colours) {
  const int width = image.Width(), height = image.Height();
  CDrawContext dc(&image);
  if (active) {
    for (int x = 0; x < width; ++x) {
      const COLORREF a = colours.activeBack, b = colours.activeGradient;
      const COLORREF c =
          RGB(Mix(GetRValue(a), GetRValue(b), x, width - 1), Mix(GetGValue(a), GetGValue(b), x, width - 1),
              Mix(GetBValue(a), GetBValue(b), x, width - 1));
      dc.FillRect({x, 0, x + 1, height}, CBrush(c));
    }
  } else {
    dc.FillRect({0, 0, width, height}, CBrush(colours.face));
    dc.FillRect({0, 0, width, 1}, CBrush(colours.shadow));
    dc.FillRect({0, height - 1, width, height}, CBrush(colours.shadow));
  }
  const COLORREF ink = active ? colours.activeText : colours.greyText;
  dc.SelectFont(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(ink);
  dc.TextOut(kCaptionTextX, kCaptionTextY, text);
  const auto places = CaptionButtonPlaces(width, height, glyphs.size());
  // Starting at y = 1 with a side of height - 2 leaves one pixel row free above and below the
  // glyph.
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    Glyph(dc, glyphs[i], places[i].left, 1, places[i].right - places[i].left, ink);
}

}  // namespace Vyk
