#pragma once
// The caption of a pane frame drawn on the canvas: background (a gradient when the frame is
// active, the button face with shadow lines when not), the text at (20, 1) and the caption
// buttons right-aligned. The buttons' glyphs keep the characters the frame is given ("1"
// maximise, "2" restore, "v" collapse, "6" expand, "4" side by side, "3" stacked) and are drawn
// as simple pictograms, so the caption looks the same whatever fonts are installed.

#include <string>
#include <vector>

#include "DrawContext.h"
#include "Font.h"
#include "Image.h"

namespace Vyk {

struct sCaptionColours {
  Canvas::COLORREF activeBack = Canvas::RGB(0, 84, 227);
  Canvas::COLORREF activeGradient = Canvas::RGB(61, 149, 255);
  Canvas::COLORREF activeText = Canvas::RGB(255, 255, 255);
  Canvas::COLORREF face = Canvas::RGB(236, 233, 216);
  Canvas::COLORREF shadow = Canvas::RGB(172, 168, 153);
  Canvas::COLORREF greyText = Canvas::RGB(128, 128, 128);
};

// A caption button's left and right x (right exclusive).
struct sCaptionButton {
  int left = 0, right = 0;
  bool operator==(const sCaptionButton&) const = default;
};

inline constexpr int kCaptionTextX = 20, kCaptionTextY = 1;
inline constexpr int kCaptionRightMargin = 3, kCaptionButtonGap = 5;

// The caption height for a font: its text height plus 3.
int CaptionHeight(const Canvas::CFont& font);
// Where the buttons lie in a caption of this width and height: squares of height - 2, the last
// ending 3 pixels from the right edge, 5 pixels apart, in the order of the glyphs.
std::vector<sCaptionButton> CaptionButtonPlaces(int width, int height, std::size_t count);
// The button under x (and a y inside the caption), -1 for none.
int CaptionButtonAt(const std::vector<sCaptionButton>& places, int x);

// Paints the whole image as the caption.
void PaintCaption(Canvas::CImage& image, const std::string& text, const std::string& glyphs, bool active,
                  const Canvas::CFont& font, const sCaptionColours& colours = {});

}  // namespace Vyk
