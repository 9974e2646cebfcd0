/*
 * Checks how font names resolve to families, and how CDrawContext measures, places and clips text,
 * judged by the ink left on a white image. The Text fixture selects a 20-high Arial and a
 * transparent background, so that only glyphs change pixels until a test asks for more. Positions
 * are compared with the extents and metrics reported by the same context, mostly within
 * tolerances, because the ink depends on the shapes of the glyphs.
 */
#include <gtest/gtest.h>

#include "CairoSupport.h"
#include "DrawContext.h"
#include "PixelHelpers.h"

using namespace Vyk::Canvas;
using namespace Vyk::Canvas::Test;

namespace {

TEST(Fonts, AnyFaceResolvesToTheProgramsOwnFonts) {
  // The list holds the face asked for, its substitute if it has one, then the two general
  // fallbacks. For Arial the substitute is also the first fallback, hence the repeated name.
  EXPECT_EQ(detail::FamilyList("Arial"), "Arial,Liberation Sans,Liberation Sans,DejaVu Sans");
  EXPECT_EQ(detail::FamilyList("Times New Roman"), "Times New Roman,Liberation Serif,Liberation Sans,DejaVu Sans");
  // The comma separates families in the list, so one inside a face name is dropped; kept, it would
  // split the name in two.
  EXPECT_EQ(detail::FamilyList("a,b"), "ab,Liberation Sans,DejaVu Sans");
  EXPECT_EQ(detail::FamilyList(""), "Liberation Sans,DejaVu Sans");
  struct sCase {
    const char* face;
    const char* resolved;
  } cases[] = {
      {"Arial", "Liberation Sans"},
      {"Arial Unicode MS", "Liberation Sans"},
      {"No Such Face At All", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
      {"Times New Roman", "Liberation Serif"},
      {"DejaVu Sans", "DejaVu Sans"},
  };
  for (const sCase& c : cases) EXPECT_EQ(detail::ResolvedFamily(c.face), c.resolved) << c.face;
}

class Text : public testing::Test {
 protected:
  CImage image = WhiteImage(200, 100);
  // Holds a pointer to the image, which must therefore be declared first and outlive it.
  CDrawContext dc{&image};
  void SetUp() override {
    dc.SelectFont(CFont("Arial", 20));
    dc.SetBkMode(TRANSPARENT);
  }
};

TEST_F(Text, InkIsTheTextColourInsideTheExtentFromTheTopLeft) {
  const SIZE extent = dc.GetTextExtent("Hello");
  EXPECT_GT(extent.cx, 20);
  EXPECT_GT(extent.cy, 15);
  EXPECT_LT(extent.cy, 40);
  dc.SetTextColor(RGB(0, 0, 255));
  EXPECT_TRUE(dc.TextOut(10, 20, "Hello"));
  const PixelSet ink = PixelsNot(image, kWhite);
  // Guards the checks below: with no ink at all the comparison of the two sets would pass for
  // nothing.
  ASSERT_GT(ink.size(), 50u);
  EXPECT_EQ(PixelsOf(image, kBlue), ink);  // not antialiased: every touched pixel is the text colour
  const sBounds b = BoundsOf(ink);
  EXPECT_GE(b.left, 10);
  EXPECT_GE(b.top, 20);
  EXPECT_LE(b.right, 10 + extent.cx);
  EXPECT_LE(b.bottom, 20 + extent.cy);
  // The extent grows with the text and with the font.
  EXPECT_GT(dc.GetTextExtent("Hello, world").cx, extent.cx);
  dc.SelectFont(CFont("Arial", 40));
  // Twice the font size should give about twice the width; asking for one and a half times leaves
  // room for rounded glyph widths.
  EXPECT_GT(dc.GetTextExtent("Hello").cx, extent.cx * 3 / 2);
  EXPECT_EQ(dc.GetTextExtent("").cx, 0);
}

TEST_F(Text, AlignmentPlacesTheReferencePoint) {
  const sTextMetrics m = dc.GetTextMetrics();
  EXPECT_GT(m.ascent, 10);
  EXPECT_GT(m.descent, 0);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  // Centre and baseline: ink on both sides of x = 100, capitals standing on y = 50.
  dc.SetTextAlign(TA_CENTER | TA_BASELINE);
  dc.TextOut(100, 50, "HHHH");
  sBounds b = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_LT(b.left, 95);
  EXPECT_GT(b.right, 105);
  EXPECT_NEAR((b.left + b.right) / 2.0, 100, 2);
  // Bottom lies outside the ink, so the last inked row is 49 and the capitals stand right on the
  // baseline.
  EXPECT_EQ(b.bottom, 50);
  EXPECT_GT(b.top, 50 - m.ascent - 1);
  // Right and bottom: all ink left of and above the point.
  image.Clear(kWhite);
  dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  // The g reaches below the baseline, so the ink comes near the bottom line and the lower bound of
  // 70 can be asked for.
  dc.TextOut(150, 80, "Hg");
  b = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_LE(b.right, 150);
  EXPECT_GT(b.right, 140);
  EXPECT_LE(b.bottom, 80);
  EXPECT_GT(b.bottom, 70);
}

TEST_F(Text, OpaqueBackgroundFillsTheTextBoxAndEscapementTurnsTheText) {
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(255, 0, 0));
  dc.TextOut(5, 5, "Wide text");
  const SIZE extent = dc.GetTextExtent("Wide text");
  // The glyphs are drawn in black over the red, but inside the box, so the outermost red pixels
  // still mark its full size.
  const sBounds box = BoundsOf(PixelsOf(image, kRed));
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 5 + extent.cx);
  EXPECT_EQ(box.bottom, 5 + extent.cy);
  EXPECT_FALSE(PixelsOf(image, kBlack).empty());

  // 90 degrees counter-clockwise: the text runs upwards from the point.
  image.Clear(kWhite);
  dc.SetBkMode(TRANSPARENT);
  // The last argument is the escapement in tenths of a degree: 900 is 90 degrees.
  dc.SelectFont(CFont("Arial", 20, FW_BOLD, false, false, 900));
  dc.TextOut(50, 90, "Wide text");
  const sBounds up = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_GT(up.bottom - up.top, 2 * (up.right - up.left));
  EXPECT_LE(up.bottom, 91);
  EXPECT_GE(up.left, 50 - 1);
}

TEST_F(Text, TextAnchoredFarAwayDrawsNothing) {
  // Both values and their negatives fit a 32-bit int, so the far anchors reach TextOut unchanged:
  // one far to the right, the other far above.
  for (int far : {16777216 + 20, 2000000000}) {
    dc.TextOut(far, 20, "Hello");
    dc.TextOut(20, -far, "Hello");
  }
  EXPECT_TRUE(PixelsNot(image, kWhite).empty());
}

TEST_F(Text, DrawTextLaysTextOutInARectangle) {
  // Starts without any size; measuring keeps the left and top and moves only the right and bottom.
  RECT measure{10, 10, 10, 10};
  const int height = dc.DrawText("Range 12 m", measure, DT_CALCRECT | DT_SINGLELINE);
  const SIZE extent = dc.GetTextExtent("Range 12 m");
  EXPECT_EQ(height, extent.cy);
  EXPECT_EQ(measure, (RECT{10, 10, 10 + extent.cx, 10 + extent.cy}));
  EXPECT_TRUE(PixelsNot(image, kWhite).empty());  // measuring draws nothing

  // Centred both ways on one line.
  RECT box{20, 10, 180, 90};
  // The single-line flag keeps the newline from breaking the text, which the height check below
  // relies on. The box's middle is ((20 + 180) / 2, (10 + 90) / 2) = (100, 50).
  dc.DrawText("Range\n12 m", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const sBounds ink = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);
  EXPECT_LT(ink.bottom - ink.top, extent.cy + 1);  // one line
  // Right and bottom, clipped to a rectangle narrower than the text; the clip comes back after.
  image.Clear(kWhite);
  RECT narrow{50, 10, 80, 60};
  dc.DrawText("Range 12 m", narrow, DT_RIGHT | DT_BOTTOM);
  // The rectangle is only 30 wide, so ink between 50 and 80 shows that the overhang on the left
  // was cut off.
  const sBounds clipped = BoundsOf(PixelsNot(image, kWhite));
  EXPECT_GE(clipped.left, 50);
  EXPECT_LE(clipped.right, 80);
  EXPECT_LE(clipped.bottom, 60);
  EXPECT_GT(clipped.bottom, 50);
  EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 200, 100}));
}

}  // namespace
