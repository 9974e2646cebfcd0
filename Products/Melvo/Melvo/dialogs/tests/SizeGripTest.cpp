// The size grip's pixels, checked by hand, and its corner's hit test.

#include "SizeGrip.h"

#include <gtest/gtest.h>

using namespace Vyk;
using Canvas::ArgbOf;
using Canvas::RGB;

namespace {

TEST(SizeGrip, RidgesRunDiagonallyFromTheCorner) {
  const sSizeGripColours colours{RGB(200, 200, 200), RGB(255, 255, 255), RGB(128, 128, 128)};
  Canvas::CImage image(18, 16);  // wider than high: the ridges fill the 16 x 16 square on the right
  DrawSizeGrip(image, colours);
  auto at = [&image](int x, int y) { return image.GetStraight(x, y); };
  const auto face = ArgbOf(colours.face), light = ArgbOf(colours.highlight), dark = ArgbOf(colours.shadow);
  // Along the bottom row, s = 17 - x: 0 face, 1 highlight, 2 and 3 shadow, then again.
  EXPECT_EQ(at(17, 15), face);
  EXPECT_EQ(at(16, 15), light);
  EXPECT_EQ(at(15, 15), dark);
  EXPECT_EQ(at(14, 15), dark);
  EXPECT_EQ(at(13, 15), face);
  EXPECT_EQ(at(12, 15), light);
  // The same ridge one row up is one pixel further right.
  EXPECT_EQ(at(17, 14), light);
  EXPECT_EQ(at(16, 14), dark);
  // s = 14 is the last ridge pixel (size - 1 = 15 and beyond stay face).
  EXPECT_EQ(at(17, 1), dark);   // s = 14
  EXPECT_EQ(at(17, 0), face);   // s = 15
  EXPECT_EQ(at(2, 15), face);   // s = 15
  // Left of the square: face only.
  EXPECT_EQ(at(0, 15), face);
  EXPECT_EQ(at(1, 15), face);
}

TEST(SizeGrip, HitTestCoversTheCornerOnly) {
  struct sCase {
    int x, y;
    bool inside;
  };
  for (const sCase& c : {sCase{399, 299, true}, sCase{384, 284, true}, sCase{383, 299, false},
                         sCase{399, 283, false}, sCase{400, 299, false}, sCase{0, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(InSizeGrip(400, 300, 16, 16, c.x, c.y), c.inside);
  }
}

}  // namespace
