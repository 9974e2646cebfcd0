// Arc direction: clockwise arcs and pies cover the other part of the ellipse.
#include <gtest/gtest.h>

#include "DrawContext.h"
#include "PixelHelpers.h"

using namespace Vyk::Canvas;
using namespace Vyk::Canvas::Test;

TEST(ArcDirection, ClockwiseTakesTheOtherWayRound) {
  CImage image = WhiteImage(20, 20);
  CDrawContext dc(&image);
  EXPECT_EQ(dc.GetArcDirection(), AD_COUNTERCLOCKWISE);
  EXPECT_EQ(dc.SetArcDirection(7), 0);
  EXPECT_EQ(dc.SetArcDirection(AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
  dc.SelectBrush(CBrush(RGB(255, 0, 0)));
  dc.SelectPen(CPen(PS_NULL, 1, 0));
  // East to north clockwise: three quarters, the north-east quarter left white.
  dc.Pie(0, 0, 20, 20, 20, 10, 10, 0);
  const uint32_t white = image.GetPixel(14, 5);
  EXPECT_EQ(white, image.GetPixel(0, 0));
  EXPECT_NE(image.GetPixel(5, 5), white);
  EXPECT_NE(image.GetPixel(5, 14), white);
  EXPECT_NE(image.GetPixel(14, 14), white);
  // Saved and restored with the rest of the state.
  const int saved = dc.SaveDC();
  dc.SetArcDirection(AD_COUNTERCLOCKWISE);
  dc.RestoreDC(saved);
  EXPECT_EQ(dc.GetArcDirection(), AD_CLOCKWISE);
}
