// The plan-view transform and the pen list.

#include "OnScreenWorld.h"
#include "PenDefinition.h"

#include <gtest/gtest.h>

#include <utility>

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
  // The area is 480 device pixels each way but its size is reported in 0.01 mm, so later positions
  // compare against 12700, not 480.
  EXPECT_EQ(world.GetHMSize(), (POINT{12700, 12700}));
  double x, y, z;
  EXPECT_EQ(world.GetLLC(x, y, z), (POINT{0, 0}));
  // 500 - 63.5 = 436.5 is exact in binary, which allows EXPECT_EQ on a double here.
  EXPECT_EQ(x, 436.5);
  EXPECT_EQ(y, 436.5);
  // The centre is 63.5 m from the corner: 63.5 * 100000 / 1000 = 6350 units.
  EXPECT_EQ(world.WorldToScreen(500, 500, 0), (POINT{6350, 6350}));
  // Results beyond the int range are clamped to plus or minus 2147483647, the same magnitude on
  // both sides, instead of overflowing in the conversion.
  EXPECT_EQ(world.WorldToScreen(1e30, -1e30, 0), (POINT{2147483647, -2147483647}));
}

TEST_F(Display96, RoundingHalvesAwayFromZero) {
  // At 1:100000 one unit of 0.01 mm is one metre, so half the area is 6350 m and world metres read
  // directly as screen units.
  COnScreenWorld world(&dc, 0, 0, 480, 480, 6350, 6350, 0, 100000);  // lower left at (0, 0)
  EXPECT_EQ(world.WorldToScreen(0.5, 0, 0).x, 1);
  // Adding 0.5 and taking the floor would give 0 here; -1 shows that the rounding is symmetric
  // about zero.
  EXPECT_EQ(world.WorldToScreen(-0.5, 0, 0).x, -1);
  EXPECT_EQ(world.WorldToScreen(0.49, 0, 0).x, 0);
}

TEST_F(Display96, RotationAndDrawProperties) {
  COnScreenWorld world(&dc, 0, 0, 480, 480, 500, 500, 90, 1000);
  double x, y, z;
  world.GetLLC(x, y, z);
  // The offset starts from the corner the world itself reports, so the expected point depends only
  // on the turn and the scale. Ten metres east at 1:1000 are 1000 units, which a rotation of 90
  // carries onto the vertical axis.
  const POINT p = world.WorldToScreen(x + 10, y, 0);
  EXPECT_EQ(p, (POINT{0, 1000}));
  COnScreenWorld odd(&dc, 0, 0, 10, 10, 0, 0, 0, 2500.9);
  int scale;
  double rotation;
  EXPECT_TRUE(odd.GetDrawProperties(scale, rotation, x, y));
  // The fraction of the scale is cut off, not rounded: 2500.9 gives 2500, not 2501.
  EXPECT_EQ(scale, 2500);
  COnScreenWorld plain(&dc, 0, 0, 10, 10);
  // Non-zero starting values prove that the failing call below clears its outputs rather than
  // leaving them untouched.
  scale = 7, rotation = 7, x = 7, y = 7;
  EXPECT_FALSE(plain.GetDrawProperties(scale, rotation, x, y));
  EXPECT_EQ(scale + rotation + x + y, 0);
}

namespace {
// 254 dots per inch: one device pixel is 10 units of 0.01 mm, so areas come out exact.
struct Display254 : ::testing::Test {
  CImage image{1000, 1000};
  CDrawContext dc{&image};
  // The resolution must be set before a COnScreenWorld is built on the context, since the expected
  // sizes follow from it: 2540 / 254 = 10 units a pixel.
  void SetUp() override { dc.SetResolution(254, 254); }
};

struct sMapCase {
  const char* name;
  double x, y;
  POINT expected;
};
}  // namespace

// A plan view of a 10000 x 10000 area (0.01 mm) on (500, 500) at 1:1000.
TEST_F(Display254, PlanViewTable) {
  // 10000 units are 100 mm, or 100 m at 1:1000, so the view runs from 450 to 550 on both axes.
  COnScreenWorld world(&dc, 0, 0, 1000, 1000, 500, 500, 0, 1000);
  EXPECT_EQ(world.GetHMSize(), (POINT{10000, 10000}));
  const sMapCase cases[] = {
      {"lower left", 450, 450, {0, 0}},
      {"centre", 500, 500, {5000, 5000}},
      {"upper right", 550, 550, {10000, 10000}},
      {"far east", 1e300, 500, {2147483647, 5000}},
      {"far south west", -1e300, -1e300, {-2147483647, -2147483647}},
  };
  for (const sMapCase& c : cases) {
    // Puts the row's name into a failure message, as the rows share one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(world.WorldToScreen(c.x, c.y, 0), c.expected);
  }
}

TEST_F(Display254, HalvesAwayFromZeroAtOneUnitPerMetre) {
  COnScreenWorld world(&dc, 0, 0, 1000, 1000, 5000, 5000, 0, 100000);  // lower left (0, 0)
  // Each value is paired with its negative, so a rounding rule that favours one direction fails on
  // one of the two.
  const std::pair<double, int> cases[] = {{0.5, 1}, {-0.5, -1}, {0.49, 0}, {-0.49, 0}, {1.5, 2}, {-1.5, -2}};
  for (const auto& [x, expected] : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(world.WorldToScreen(x, 0, 0).x, expected);
  }
}

// The transform selects 0.01 mm with logical (0, 0) at the area's lower-left corner, y upwards,
// and gives the context back as it was.
TEST_F(Display254, LowerLeftCornerOfTheAreaAndStateRestored) {
  {
    // The inner block ends the world's life before the context is checked again; the restoring
    // happens when it is destroyed.
    COnScreenWorld world(&dc, 100, 50, 300, 200, 0, 0, 0, 1000);
    EXPECT_EQ(dc.GetMapMode(), Vyk::Canvas::MM_HIMETRIC);
    POINT p{0, 0};
    dc.LPtoDP(p);
    // Logical (0, 0) is the left edge, 100, and the bottom edge, 50 + 200 = 250, because device y
    // grows downwards.
    EXPECT_EQ(p, (POINT{100, 250}));
    p = world.GetHMSize();
    dc.LPtoDP(p);
    // The far corner lies 300 pixels right and 200 up: (100 + 300, 250 - 200) = (400, 50).
    EXPECT_EQ(p, (POINT{400, 50}));
  }
  EXPECT_EQ(dc.GetMapMode(), Vyk::Canvas::MM_TEXT);
  EXPECT_EQ(dc.GetWindowOrg(), (POINT{}));
}

TEST_F(Display254, SectionViews) {
  COnScreenWorld world(&dc, 0, 0, 1000, 1000);
  // Size based, from -50 to 150 along north, heights -10 to 10.
  world.InitSide_size_based(0, 0, -50, 10, 150, -10, 0, 1);
  EXPECT_EQ(world.GetMode(), 2);
  // 200 m across 10000 units of 0.01 mm, which is 0.1 m, gives a scale of 1:2000.
  EXPECT_DOUBLE_EQ(world.GetScale(), 200 * 100000.0 / 10000);
  double x, y, z;
  world.GetLLC(x, y, z);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, -50, 1e-9);
  EXPECT_EQ(z, -10);
  world.GetURC(x, y, z);
  EXPECT_NEAR(y, 150, 1e-9);
  // North 0 is 50 m from the left end: 50 * 100000 / 2000 = 2500. Heights have a scale of their
  // own, 20 m over 10000 units, so height 0 falls at 5000.
  EXPECT_EQ(world.WorldToScreen(0, 0, 0), (POINT{static_cast<int>(50 * 100000 / world.GetScale() + 0.5), 5000}));
  // A point off the line is projected onto it.
  EXPECT_EQ(world.WorldToScreen(30, 0, 10).x, world.WorldToScreen(0, 0, 0).x);
  EXPECT_EQ(world.WorldToScreen(0, 0, 10).y, 10000);
  // Seen from the other side the line turns round.
  world.InitSide_size_based(0, 0, -50, 10, 150, -10, 0, 0);
  world.GetLLC(x, y, z);
  EXPECT_NEAR(y, 50, 1e-6);
  world.GetURC(x, y, z);
  EXPECT_NEAR(y, -150, 1e-6);
  int scale;
  double rotation;
  // A section has no plan-view properties to report, so the call fails although the world has been
  // set up.
  EXPECT_FALSE(world.GetDrawProperties(scale, rotation, x, y));
  // Scale based: 10000 units at 1:1000 are 100 m; the point at a quarter from the left.
  world.InitSide_scale_based(0, 0, 0.25, 0, 5, 0.5, 1000, 1);
  world.GetLLC(x, y, z);
  EXPECT_NEAR(y, -25, 1e-9);
  // The 5 counts as a depth, so height -5 sits half-way up the 100 m area: -5 - 50 = -55 and -5 +
  // 50 = 45.
  EXPECT_DOUBLE_EQ(z, -55);
  world.GetURC(x, y, z);
  EXPECT_NEAR(y, 75, 1e-9);
  EXPECT_DOUBLE_EQ(z, 45);
  double zMin, zMax;
  // The static function reaches the same limits from the context alone, without a world object.
  COnScreenWorld::GetMinAndMaxDepth(&dc, 1000, 5, 0.5, 1000, zMin, zMax);
  EXPECT_DOUBLE_EQ(zMin, -55);
  EXPECT_DOUBLE_EQ(zMax, 45);
}

TEST_F(Display254, StaticSizesRestoreTheContext) {
  // An origin other than the default shows that the static functions put back the caller's state
  // rather than reset it.
  dc.SetWindowOrg(3, 4);
  double w, h;
  COnScreenWorld::GetScreenInMeters(&dc, 500, 200, 1000, w, h);
  EXPECT_DOUBLE_EQ(w, 50);
  EXPECT_DOUBLE_EQ(h, 20);
  double first, second;
  COnScreenWorld::GetMinAndMaxHorizontal(&dc, 1000, 1, 100, 0.25, 1000, first, second);
  // 1000 pixels are 100 m at 1:1000; a quarter of that lies before the position 100, giving 75 and
  // 175.
  EXPECT_DOUBLE_EQ(first, 75);
  EXPECT_DOUBLE_EQ(second, 175);
  // With 0 the same two ends are swapped; the quarter is not measured from the other side, which
  // would give 125 and 25.
  COnScreenWorld::GetMinAndMaxHorizontal(&dc, 1000, 0, 100, 0.25, 1000, first, second);
  EXPECT_DOUBLE_EQ(first, 175);
  EXPECT_DOUBLE_EQ(second, 75);
  EXPECT_EQ(dc.GetMapMode(), Vyk::Canvas::MM_TEXT);
  EXPECT_EQ(dc.GetWindowOrg(), (POINT{3, 4}));
}

TEST(PenDefinitionList, IndexChecks) {
  CPenDefinitionList pens(2);
  EXPECT_EQ(pens.GetSize(), 2);
  EXPECT_EQ(pens.GetWidth(0), 1.0f);
  EXPECT_TRUE(pens.Set(1, 0x0000FF, 2, 3.5f));
  // Index 2 is one past the end of a list of two, so nothing is set and the call reports it.
  EXPECT_FALSE(pens.Set(2, 0x0000FF, 2, 3.5f));
  EXPECT_EQ(pens.GetColor(1), 0x0000FFu);
  EXPECT_EQ(pens.GetStyle(1), 2);
  EXPECT_EQ(pens.GetWidth(1), 3.5f);
  EXPECT_EQ(pens.GetWidth(-1), 0.0f);
  EXPECT_EQ(pens.GetPenDefinition(2), nullptr);
  pens.Clean();
  EXPECT_EQ(pens.GetSize(), 0);
  // An empty list must answer index 0 like any other index outside it.
  CPenDefinitionList none(0);
  EXPECT_EQ(none.GetPenDefinition(0), nullptr);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(none.GetColor(0), 0u);
  EXPECT_FALSE(none.Set(0, 1, 1, 1));
  CPenDefinitionList three(3);
  // A new pen is 1.0 wide, so 0.0 here can only be the answer for a bad index.
  EXPECT_EQ(three.GetWidth(5), 0.0f);
}
