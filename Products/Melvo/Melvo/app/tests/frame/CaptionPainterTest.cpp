// The pane captions drawn on the canvas, checked pixel by pixel.

#include <gtest/gtest.h>

#include "CaptionPainter.h"
#include "DrawContext.h"

using namespace Vyk;
using namespace Vyk::Canvas;

namespace {

COLORREF At(const CImage& image, int x, int y) {
  CImage copy = image;
  CDrawContext dc(&copy);
  return dc.GetPixel(x, y);
}

TEST(CaptionPainter, ButtonsLieRightAlignedFiveApart) {
  // Height 18: squares of 16, the last ending 3 from the right edge.
  const auto places = CaptionButtonPlaces(200, 18, 3);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[2], (sCaptionButton{181, 197}));
  EXPECT_EQ(places[1], (sCaptionButton{160, 176}));
  EXPECT_EQ(places[0], (sCaptionButton{139, 155}));
  EXPECT_EQ(CaptionButtonAt(places, 139), 0);
  EXPECT_EQ(CaptionButtonAt(places, 155), -1);  // in the gap
  EXPECT_EQ(CaptionButtonAt(places, 196), 2);
  EXPECT_EQ(CaptionButtonAt(places, 197), -1);
  EXPECT_TRUE(CaptionButtonPlaces(200, 18, 0).empty());
}

TEST(CaptionPainter, InactiveAndActiveCaptions) {
  sCaptionColours colours;
  colours.face = RGB(200, 200, 200);
  colours.shadow = RGB(100, 100, 100);
  colours.greyText = RGB(0, 0, 255);
  colours.activeBack = RGB(0, 0, 0);
  colours.activeGradient = RGB(200, 100, 0);
  colours.activeText = RGB(255, 255, 0);
  const CFont font("DejaVu Sans", 12);
  const int height = CaptionHeight(font);
  ASSERT_GE(height, 12 + 3);

  CImage inactive(200, height);
  PaintCaption(inactive, "", "1", false, font, colours);
  EXPECT_EQ(At(inactive, 5, 0), colours.shadow);           // shadow line along the top
  EXPECT_EQ(At(inactive, 5, height - 1), colours.shadow);  // and the bottom
  EXPECT_EQ(At(inactive, 5, height / 2), colours.face);
  // "1" (maximise): a window outline in the text colour, its frame inset by a fifth of the square.
  const auto places = CaptionButtonPlaces(200, height, 1);
  const int side = places[0].right - places[0].left, m = std::max(side / 5, 1);
  EXPECT_EQ(At(inactive, places[0].left + m, 1 + m), colours.greyText);
  EXPECT_EQ(At(inactive, places[0].left + m, 1 + side - m - 1), colours.greyText);
  EXPECT_EQ(At(inactive, places[0].left + side / 2, 1 + side / 2), colours.face);  // hollow

  CImage active(201, height);
  PaintCaption(active, "", "", true, font, colours);
  EXPECT_EQ(At(active, 0, height / 2), colours.activeBack);
  EXPECT_EQ(At(active, 200, height / 2), colours.activeGradient);
  EXPECT_EQ(At(active, 100, height / 2), RGB(100, 50, 0));

  // The text starts at x = 20: nothing of it left of there.
  CImage titled(200, height);
  PaintCaption(titled, "Overview", "", false, font, colours);
  int inked = 0;
  for (int y = 1; y < height - 1; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_EQ(At(titled, x, y), colours.face);
    for (int x = 20; x < 80; ++x) inked += At(titled, x, y) != colours.face;
  }
  EXPECT_GT(inked, 20);
}

}  // namespace
