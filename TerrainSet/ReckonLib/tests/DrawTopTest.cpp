// The centre line drawn on the canvas through the plan-view transform: its pixels worked out by
// hand.

#include "Centerline.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Image.h"
#include "OnScreenWorld.h"
#include "PenDefinition.h"

using namespace Vyk::Canvas;

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Drawn(const CImage& image, ARGB colour) {
  Pixels out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const ARGB c = image.GetStraight(x, y);
      if (c != 0xFFFFFFFF) {
        EXPECT_EQ(c, colour) << x << "," << y;
        out.insert({x, y});
      }
    }
  return out;
}

}  // namespace

// At 2540 dots per inch one unit of 0.01 mm is one pixel; the transform puts logical (0, 0) at
// the area's lower-left corner with y upwards, and an area whose top lies 1171 pixels above the
// image's puts logical (x, y) on pixel (x, 99 - y). At 1:125 a metre is 800 units. A 1270-pixel
// area is 1270 units, 0.79375 m, so centring it on (0.79375, 0.79375) puts the lower-left corner
// at (0, 0). The pixels below are worked out in logical units and then turned over.
// The arc of radius 1/32 m about (0.0625, 0.0625) runs clockwise from north (50, 75) to south
// (50, 25): step = 2 acos(0.68) = 1.646, n = round(pi / 1.646) = 2, so its chords pass east
// (75, 50); then a straight element east to (75, 25). GDI leaves out each line's last pixel.
TEST(CenterlineDrawing, DrawTopDrawsArcChordsAndStraightElements) {
  COldCenterline line;
  ASSERT_NE(line.add(0.0625, 0.09375, 0.0625, 0.0625), nullptr);
  ASSERT_NE(line.add(0.0625, 0.03125, 0.0625, 0.03125), nullptr);
  ASSERT_NE(line.add(0.09375, 0.03125, 0.09375, 0.03125), nullptr);

  CImage image(100, 100);
  image.Clear(0xFFFFFFFF);
  CDrawContext dc(&image);
  dc.SetResolution(2540, 2540);
  const COLORREF blue = RGB(0, 0, 255);
  dc.SetTextColor(blue);
  CPenDefinitionList pens(1);
  pens.Set(0, RGB(255, 0, 0), 0, 1.0f);
  {
    COnScreenWorld world(&dc, 0, -1171, 1270, 1270, 0.79375, 0.79375, 0, 125);
    EXPECT_EQ(world.WorldToScreen(0.0625, 0.09375, 0), (POINT{50, 75}));
    EXPECT_TRUE(line.DrawTop(&dc, world, pens));
  }
  Pixels expected;
  for (int k = 0; k < 25; ++k) {
    expected.insert({50 + k, 99 - (75 - k)});  // north to east
    expected.insert({75 - k, 99 - (50 - k)});  // east to south
    expected.insert({50 + k, 99 - 25});        // south, then east along the straight element
  }
  EXPECT_EQ(Drawn(image, 0xFFFF0000), expected);
  // The context's pen, text colour and background mode are as they were.
  EXPECT_EQ(dc.GetTextColor(), blue);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.GetPen().Colour(), 0u);
}

TEST(CenterlineDrawing, SmallRadiiHugeArcsAndTooFewVertices) {
  CImage image(100, 100);
  image.Clear(0xFFFFFFFF);
  CDrawContext dc(&image);
  dc.SetResolution(2540, 2540);
  CPenDefinitionList pens(1);
  pens.Set(0, RGB(0, 128, 0), 0, 1.0f);
  COnScreenWorld world(&dc, 0, -1171, 1270, 1270, 0.79375, 0.79375, 0, 125);

  COldCenterline one;
  one.add(0, 0, 0, 0);
  EXPECT_FALSE(one.DrawTop(&dc, world, pens));

  // A radius of 0.005 m: one straight line, (0, 0) to (8, 0): the bottom row.
  COldCenterline tiny;
  tiny.precision(1);
  tiny.add(0, 0, 0.005, 0);
  tiny.add(0.01, 0, 0.01, 0);
  EXPECT_TRUE(tiny.DrawTop(&dc, world, pens));
  Pixels expected;
  for (int x = 0; x < 8; ++x) expected.insert({x, 99});
  EXPECT_EQ(Drawn(image, 0xFF008000), expected);

  // A radius of 10^7 m: at most 200 chords, far off the image; it ends.
  COldCenterline huge;
  huge.add(0, 1e7, 0, 0);
  huge.add(1e7, 0, 1e7, 0);
  EXPECT_TRUE(huge.DrawTop(&dc, world, pens));
  EXPECT_FALSE(huge.DrawTop(nullptr, world, pens));
}
