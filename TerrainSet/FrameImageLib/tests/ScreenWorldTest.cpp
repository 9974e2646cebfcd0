// The plan-view transform and the pen list.

#include "OnScreenWorld.h"
#include "PenDefinition.h"

#include <gtest/gtest.h>

using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::Canvas::POINT;

namespace {

// The display's 96 dots per inch: 480 pixels are 480 * 2540 / 96 = 12700 units of 0.01 mm.
struct Display96 : ::testing::Test {
  CImage image{4, 4};
  CDrawContext dc{&image};
};

}  // namespace

TEST_F(Display96, PlanViewCentredOnAPoint) {
  // Half the area is 6350 units, 63.5 m at 1:1000.
  COnScreenWorld world(&dc, 0, 0, 480, 480, 500, 500, 0, 1000);
  EXPECT_EQ(world.GetHMSize(), (POINT{12700, 12700}));
  double x, y, z;
  EXPECT_EQ(world.GetLLC(x, y, z), (POINT{0, 0}));
  EXPECT_EQ(x, 436.5);
  EXPECT_EQ(y, 436.5);
  EXPECT_EQ(world.WorldToScreen(500, 500, 0), (POINT{6350, 6350}));
  EXPECT_EQ(world.WorldToScreen(1e30, -1e30, 0), (POINT{2147483647, -2147483647}));
}

TEST_F(Display96, RoundingHalvesAwayFromZero) {
  COnScreenWorld world(&dc, 0, 0, 480, 480, 6350, 6350, 0, 100000);  // lower left at (0, 0)
  EXPECT_EQ(world.WorldToScreen(0.5, 0, 0).x, 1);
  EXPECT_EQ(world.WorldToScreen(-0.5, 0, 0).x, -1);
  EXPECT_EQ(world.WorldToScreen(0.49, 0, 0).x, 0);
}

TEST_F(Display96, RotationAndDrawProperties) {
  COnScreenWorld world(&dc, 0, 0, 480, 480, 500, 500, 90, 1000);
  double x, y, z;
  world.GetLLC(x, y, z);
  const POINT p = world.WorldToScreen(x + 10, y, 0);
  EXPECT_EQ(p, (POINT{0, 1000}));
  COnScreenWorld odd(&dc, 0, 0, 10, 10, 0, 0, 0, 2500.9);
  int scale;
  double rotation;
  EXPECT_TRUE(odd.GetDrawProperties(scale, rotation, x, y));
  EXPECT_EQ(scale, 2500);
  COnScreenWorld plain(&dc, 0, 0, 10, 10);
  scale = 7, rotation = 7, x = 7, y = 7;
  EXPECT_FALSE(plain.GetDrawProperties(scale, rotation, x, y));
  EXPECT_EQ(scale + rotation + x + y, 0);
}

TEST(PenDefinitionList, IndexChecks) {
  CPenDefinitionList pens(2);
  EXPECT_EQ(pens.GetSize(), 2);
  EXPECT_EQ(pens.GetWidth(0), 1.0f);
  EXPECT_TRUE(pens.Set(1, 0x0000FF, 2, 3.5f));
  EXPECT_FALSE(pens.Set(2, 0x0000FF, 2, 3.5f));
  EXPECT_EQ(pens.GetColor(1), 0x0000FFu);
  EXPECT_EQ(pens.GetStyle(1), 2);
  EXPECT_EQ(pens.GetWidth(1), 3.5f);
  EXPECT_EQ(pens.GetWidth(-1), 0.0f);
  EXPECT_EQ(pens.GetPenDefinition(2), nullptr);
  pens.Clean();
  EXPECT_EQ(pens.GetSize(), 0);
  CPenDefinitionList none(0);
  EXPECT_EQ(none.GetPenDefinition(0), nullptr);
}
