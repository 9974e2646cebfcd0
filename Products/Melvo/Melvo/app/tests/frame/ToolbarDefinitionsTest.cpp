// The toolbar, image and menu tables of the frame.

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "FrameMessages.h"
#include "MainMenu.h"
#include "ToolbarDefinitions.h"

using namespace Vyk;

namespace {

TEST(ToolbarDefinitions, SizesAndFontsFollowTheButtonSize) {
  struct Case {
    int32_t size;
    sToolbarSize expected;
    int selectorFont, autoMoveFont;
  };
  // Size 7 is outside the table of 0 to 3 and gets the measures and fonts of size 0.
  for (const Case& c :
       {Case{0, {23, 22, 16, 15}, 14, 14}, Case{1, {31, 31, 24, 24}, 16, 17}, Case{2, {39, 39, 32, 32}, 20, 24},
        Case{3, {55, 55, 48, 48}, 24, 40}, Case{7, {23, 22, 16, 15}, 14, 14}}) {
    SCOPED_TRACE(c.size);
    const sToolbarSize s = GetToolbarSize(c.size);
    EXPECT_EQ(s.buttonWidth, c.expected.buttonWidth);
    EXPECT_EQ(s.buttonHeight, c.expected.buttonHeight);
    EXPECT_EQ(s.imageWidth, c.expected.imageWidth);
    EXPECT_EQ(s.imageHeight, c.expected.imageHeight);
    EXPECT_EQ(SelectorFontHeight(c.size), c.selectorFont);
    EXPECT_EQ(AutoMoveFontHeight(c.size), c.autoMoveFont);
  }
}

TEST(ToolbarDefinitions, TablesHoldEveryToolbarAndPicture) {
  // Comparing whole vectors fixes the order of the toolbars as well as their ids.
  EXPECT_EQ(ToolbarIds(), (std::vector<int>{257, 258, 259, 513, 514, 769, 771, 772, 773, 774, 775, 776, 1025, 1028,
                                            1029, 1030, 1281, 1282, 1284}));
  // Buttons name their picture by its index in this table, so an icon added or dropped in the
  // middle would shift the pictures after it. The first, one inner and the last entry are pinned
  // to catch that.
  EXPECT_EQ(kToolbarImageIcons.front(), 12041);
  EXPECT_EQ(kToolbarImageIcons[49], 3006);
  EXPECT_EQ(kToolbarImageIcons.back(), 2006);
  // The main frame's bars: the places of the embedded controls and the hidden buttons.
  const auto& cleaning = ToolbarButtons(258);
  // This stops the test before the indexing below could read past a shorter table.
  ASSERT_EQ(cleaning.size(), 6u);
  EXPECT_EQ(cleaning[1].image, kEmbeddedControl);
  EXPECT_EQ(cleaning[2].image, kEmbeddedControl);
  EXPECT_EQ(cleaning[3].image, kEmbeddedControl);
  EXPECT_EQ(ToolbarButtons(259)[1].image, kEmbeddedControl);
  EXPECT_FALSE(ToolbarButtons(257)[1].shownByDefault);
  EXPECT_STREQ(ToolbarButtons(257)[1].name, "Show annotation markers in 2D/3D views");
  EXPECT_EQ(ToolbarButtons(773).size(), 10u);
  // An unknown toolbar id gives an empty list, so callers can loop over it without a check.
  EXPECT_TRUE(ToolbarButtons(999).empty());
  // Every picture index is one of the table's or none.
  for (int id : ToolbarIds())
    for (const sToolbarButton& b : ToolbarButtons(id)) {
      SCOPED_TRACE(b.commandId);
      EXPECT_TRUE(b.image == kEmbeddedControl || b.image == kNoImage || (b.image >= 0 && b.image < kToolbarImageCount));
    }
}

TEST(MainMenu, CommandIdsFitTheToolkitAndComeBack) {
  std::set<int> toolkitIds;
  std::vector<int> commands;
  // Entries with id 0 carry no command and are left out, as a toolkit id must be above 0.
  for (const sMenuEntry& e : MainMenuTable())
    if (e.id != 0) commands.push_back(e.id);
  for (int id : ToolbarIds())
    for (const sToolbarButton& b : ToolbarButtons(id))
      if (b.commandId != 0) commands.push_back(b.commandId);
  // One loop covers the open and the import ids, which relies on the open range lying below the
  // import range.
  for (int id = kCmdOpenPlugInFirst; id <= kCmdImportPlugInLast; ++id) commands.push_back(id);
  for (int id : {int(kCmdProfileFirst), int(kCmdProfileLast), int(kCmdCustomizeToolbar), 59393}) commands.push_back(id);
  for (int command : commands) {
    SCOPED_TRACE(command);
    const int toolkit = ToolkitId(command);
    EXPECT_GT(toolkit, 0);
    // Command ids such as 33085 or 59393 are above 0x7FFF (32767), so they cannot serve as toolkit
    // ids unchanged.
    EXPECT_LT(toolkit, 0x7FFF);
    EXPECT_FALSE(toolkit >= 4999 && toolkit <= 5999);  // the toolkit's stock ids
    // Getting each command back also proves that no two of them share a toolkit id.
    EXPECT_EQ(CommandOf(toolkit), command);
  }
}

TEST(MainMenu, FileMenuHoldsImportAtItsPlace) {
  // The File pop-up first, its third item the "&Import" pop-up.
  const auto& table = MainMenuTable();
  // The table is flat: a pop-up is followed by its items, so index 3 is the third item of the File
  // pop-up at index 0.
  ASSERT_GE(table.size(), 4u);
  EXPECT_STREQ(table[0].text, "&File");
  EXPECT_EQ(table[3].kind, sMenuEntry::kPopup);
  EXPECT_STREQ(table[3].text, "&Import");
  // "Review &surface spline points" is followed by the separator that goes with it.
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i].id == kCmdReviewSplinePoints) {
      EXPECT_EQ(table[i + 1].kind, sMenuEntry::kSeparator);
    }
  }
}

}  // namespace

namespace {

// Each coordinate takes 16 bits, x low and y high, as a magnitude with the sign in bit 15 and not
// as two's complement: -10 is packed as 0x800A.
TEST(FrameMessages, DropDownPointKeepsTheSignInBit15) {
  EXPECT_EQ(Vyk::PackScreenPoint(10, 20), (20 << 16) | 10);
  EXPECT_EQ(Vyk::PackScreenPoint(-10, 20), (20 << 16) | 0x8000 | 10);
  // A negative y sets bit 31, so the value no longer fits a signed 32-bit integer and is compared
  // as 64-bit.
  EXPECT_EQ(Vyk::PackScreenPoint(5, -3), int64_t{0x80030005});
}

TEST(ToolbarDefinitions, DropDownArrowsOnTheViewsMenuAndColourButtons) {
  struct sCase {
    int toolbar, command;
    bool arrow;
  };
  // The arrow depends on toolbar and command together: 33085 has one on 0x501 but not on 0x502,
  // and 33020 on 772 but not on 771.
  for (const sCase& c : {sCase{0x501, 33085, true}, sCase{0x501, 33083, false}, sCase{0x504, 33102, true},
                         sCase{0x504, 33103, true}, sCase{0x504, 33104, true}, sCase{0x504, 33098, false},
                         sCase{0x502, 33085, false}, sCase{772, 33020, true}, sCase{772, 33298, true},
                         sCase{773, 33133, true}, sCase{773, 33224, true}, sCase{773, 33225, false},
                         sCase{771, 33020, false}}) {
    SCOPED_TRACE(std::to_string(c.toolbar) + " " + std::to_string(c.command));
    EXPECT_EQ(Vyk::HasDropDownArrow(c.toolbar, c.command), c.arrow);
    // Every arrow sits on a button of its toolbar.
    if (c.arrow) {
      const auto& buttons = Vyk::ToolbarButtons(c.toolbar);
      // Without this check an arrow could be declared for a command that its toolbar does not
      // hold.
      EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&c](const auto& b) { return b.commandId == c.command; }));
    }
  }
}

TEST(FrameMessages, DropDownPointUnpacksToTheScreenPosition) {
  // Negative positions occur on monitors left of or above the primary one, so both signs have to
  // survive the round trip.
  for (const auto& [x, y] : {std::pair{10, 20}, std::pair{-10, 20}, std::pair{5, -3}, std::pair{0, 0}, std::pair{-1920, -1080}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    // 99 is none of the expected coordinates, so an output that is left unwritten fails the
    // comparison.
    int outX = 99, outY = 99;
    Vyk::UnpackScreenPoint(Vyk::PackScreenPoint(x, y), outX, outY);
    EXPECT_EQ(outX, x);
    EXPECT_EQ(outY, y);
  }
}

}  // namespace
