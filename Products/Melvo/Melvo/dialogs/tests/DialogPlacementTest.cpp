// Where a dialog reopens: the stored rectangle and placement under its settings key, the
// layout version that must match, the primary-screen rule, and the transparency's alpha.

#include "DialogPlacement.h"

#include <gtest/gtest.h>

#include "LittleEndian.h"
#include "ScopedRegistryFolder.h"
#include "VYKRegistry.h"

using namespace Vyk;

namespace {

// A 1280 x 1024 primary screen at the origin and a second 1024 x 768 one to its right.
const sScreens kTwoScreens{{{0, 0, 1280, 1024}, {1280, 0, 2304, 768}}, 0};

// One rectangle and where it must end up. The name becomes part of the test's name, so it has to
// be unique and made of letters, digits or underscores.
struct sMoveCase {
  const char* name;
  sScreenRect rect;
  sScreenRect expected;
};

class MoveOntoPrimaryScreenTest : public ::testing::TestWithParam<sMoveCase> {};

// The top-left corner decides. If it lies on one of the screens the rectangle stays as it is;
// otherwise it is shifted onto the primary screen without being resized, which the width and
// height checks confirm separately.
TEST_P(MoveOntoPrimaryScreenTest, KeepsTheSizeAndComesBackToTheEdge) {
  const sMoveCase& c = GetParam();
  const sScreenRect moved = MoveOntoPrimaryScreen(c.rect, kTwoScreens);
  EXPECT_EQ(moved, c.expected);
  EXPECT_EQ(moved.Width(), c.rect.Width());
  EXPECT_EQ(moved.Height(), c.rect.Height());
}

// Right and bottom edges are exclusive, so (1280, 768) is on neither screen. In that case the 100
// wide rectangle is pulled back to 1280 - 100 = 1180, while its top stays, since 768 + 100 is
// still above 1024. A 300 x 200 rectangle too far right and down lands at 1280 - 300 = 980 and
// 1024 - 200 = 824.
INSTANTIATE_TEST_SUITE_P(
    Rule, MoveOntoPrimaryScreenTest,
    ::testing::Values(
        sMoveCase{"OnPrimary", {100, 100, 400, 300}, {100, 100, 400, 300}},
        // The top-left corner on the second monitor: left alone, even reaching past its end.
        sMoveCase{"OnSecondMonitor", {2000, 500, 2600, 900}, {2000, 500, 2600, 900}},
        sMoveCase{"LeftOfEverything", {-500, 100, -200, 300}, {0, 100, 300, 300}},
        sMoveCase{"AboveEverything", {100, -400, 400, -100}, {100, 0, 400, 300}},
        // Below the second monitor's bottom, right of the primary: ends at the primary's edges.
        sMoveCase{"BelowSecondMonitor", {1500, 900, 1800, 1100}, {980, 824, 1280, 1024}},
        sMoveCase{"FarRightAndDown", {5000, 5000, 5300, 5200}, {980, 824, 1280, 1024}},
        sMoveCase{"CornerJustPastTheScreen", {1280, 768, 1380, 868}, {1180, 768, 1280, 868}}),
    [](const ::testing::TestParamInfo<sMoveCase>& info) { return std::string(info.param.name); });

class DialogPlacementStore : public ::testing::Test {
 protected:
  // Declared before the settings so that it is set up first and torn down last; members are
  // destroyed in reverse order.
  Registry::CScopedRegistryFolder folder;
  CVYKRegistry settings{"Test Dialog", kProductMelvo, kAreaCore};
};

TEST_F(DialogPlacementStore, RectangleRoundTripsAsSixteenLittleEndianBytes) {
  ASSERT_TRUE(SaveDialogRectangle(settings, {10, 20, 310, 220}, false, false));
  uint32_t version = 0;
  ASSERT_TRUE(settings.ReadDWord("Version", version));
  EXPECT_EQ(version, 1u);
  uint8_t bytes[32];
  // Goes in as the buffer's capacity and comes back as the stored length. The buffer is larger
  // than the 16 bytes expected, so a longer value would be noticed.
  uint32_t size = sizeof bytes;
  ASSERT_TRUE(settings.ReadBinary("Dialog Rectangle", bytes, size));
  ASSERT_EQ(size, 16u);
  // Left, top, right and bottom as 32-bit values, low byte first: 310 is 0x136 and is stored as
  // 0x36, 1; 220 is 0xDC.
  const uint8_t expected[16] = {10, 0, 0, 0, 20, 0, 0, 0, 0x36, 1, 0, 0, 0xDC, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), std::vector<uint8_t>(expected, expected + 16));
  sScreenRect rect;
  ASSERT_TRUE(RestoreDialogRectangle(settings, kTwoScreens, rect));
  EXPECT_EQ(rect, (sScreenRect{10, 20, 310, 220}));
}

TEST_F(DialogPlacementStore, MinimisedOrMaximisedKeepsThePositionSavedBefore) {
  ASSERT_TRUE(SaveDialogRectangle(settings, {10, 20, 310, 220}, false, false));
  // The last two arguments say minimised and maximised. With either set, nothing is saved and
  // false comes back, so the rectangle written first must still be there.
  EXPECT_FALSE(SaveDialogRectangle(settings, {0, 0, 1280, 1024}, false, true));
  EXPECT_FALSE(SaveDialogRectangle(settings, {0, 0, 40, 20}, true, false));
  sScreenRect rect;
  ASSERT_TRUE(RestoreDialogRectangle(settings, kTwoScreens, rect));
  EXPECT_EQ(rect, (sScreenRect{10, 20, 310, 220}));
}

TEST_F(DialogPlacementStore, AnotherVersionOrABadValueIsIgnored) {
  sWindowPlacement placement;
  placement.showCmd = kShowNormal;
  placement.left = 10, placement.top = 20, placement.right = 310, placement.bottom = 220;
  ASSERT_TRUE(SaveDialogRectangle(settings, {10, 20, 310, 220}, false, false));
  ASSERT_TRUE(SaveDialogPlacement(settings, placement));

  // Recognisable values, to show that a refused restore leaves the caller's rectangle alone.
  const sScreenRect untouched{1, 2, 3, 4};
  // Versions on both sides of the current 1 are refused, for the rectangle and the placement
  // alike, although both values are stored and valid.
  for (uint32_t version : {0u, 2u}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(settings.WriteDWord("Version", version));
    sScreenRect rect = untouched;
    EXPECT_FALSE(RestoreDialogRectangle(settings, kTwoScreens, rect));
    EXPECT_EQ(rect, untouched);
    sWindowPlacement read;
    EXPECT_FALSE(RestoreDialogPlacement(settings, kTwoScreens, true, {0, 0, 10, 10}, read));
    EXPECT_EQ(read.left, 0);
  }
  ASSERT_TRUE(settings.WriteDWord("Version", 1));
  // A missing version counts as a foreign one; the rectangle itself is still stored at this point.
  ASSERT_TRUE(settings.DeleteValue("Version"));
  sScreenRect rect = untouched;
  EXPECT_FALSE(RestoreDialogRectangle(settings, kTwoScreens, rect));

  // A rectangle of the wrong size or an empty one.
  ASSERT_TRUE(settings.WriteDWord("Version", 1));
  const uint8_t twelve[12] = {};
  ASSERT_TRUE(settings.WriteBinary("Dialog Rectangle", twelve, sizeof twelve));
  EXPECT_FALSE(RestoreDialogRectangle(settings, kTwoScreens, rect));
  // Left equals right, so the width is 0. Saving accepts this; the check is made when restoring.
  ASSERT_TRUE(SaveDialogRectangle(settings, {50, 50, 50, 300}, false, false));
  EXPECT_FALSE(RestoreDialogRectangle(settings, kTwoScreens, rect));
  EXPECT_EQ(rect, untouched);
}

TEST_F(DialogPlacementStore, PlacementComesBackOnScreenAndRespectsTheSizeRule) {
  sWindowPlacement placement;
  placement.showCmd = kShowMaximised;
  // Lies wholly left of both screens, so the restored placement is shifted to start at x = 0 and
  // keeps its size. The maximised state must survive the shift.
  placement.left = -900, placement.top = 100, placement.right = -500, placement.bottom = 400;  // 400 x 300
  ASSERT_TRUE(SaveDialogPlacement(settings, placement));

  sWindowPlacement read;
  // With true the stored size is taken whatever the current window's size, here 400 x 300 against
  // 800 x 600. The loop below passes false, and then the stored size must be at least the current
  // one in both directions: a window 500 wide refuses it even though it is only 200 high.
  ASSERT_TRUE(RestoreDialogPlacement(settings, kTwoScreens, true, {0, 0, 800, 600}, read));
  EXPECT_EQ(read.showCmd, kShowMaximised);
  EXPECT_EQ((sScreenRect{read.left, read.top, read.right, read.bottom}), (sScreenRect{0, 100, 400, 400}));

  struct sCase {
    const char* name;
    sScreenRect current;
    bool applied;
  };
  for (const sCase& c : {sCase{"narrower than the window", {0, 0, 500, 200}, false},
                         sCase{"lower than the window", {0, 0, 300, 350}, false},
                         sCase{"as large as the window", {0, 0, 400, 300}, true},
                         sCase{"larger than the window", {0, 0, 200, 100}, true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RestoreDialogPlacement(settings, kTwoScreens, false, c.current, read), c.applied);
  }
}

// The part taken away is 255 * percent / 100 cut to a whole number. For 1 percent that is 2.55,
// cut to 2, leaving 253; for 50 it is 127, leaving 128. Percentages outside 0 to 100 are clamped
// first, so 150 gives 0 and -20 gives 255.
TEST(DialogTransparency, AlphaFromPercent) {
  struct sCase {
    int percent, clamped, alpha;
  };
  for (const sCase& c : {sCase{0, 0, 255}, sCase{1, 1, 253}, sCase{50, 50, 128}, sCase{99, 99, 3},
                         sCase{100, 100, 0}, sCase{150, 100, 0}, sCase{-20, 0, 255}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(ClampTransparency(c.percent), c.clamped);
    EXPECT_EQ(AlphaForTransparency(c.percent), c.alpha);
  }
}

}  // namespace
