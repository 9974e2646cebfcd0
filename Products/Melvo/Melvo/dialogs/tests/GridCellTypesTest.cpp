/*
 * Pins how a cell's bits become a plan of class, buttons, colours and read-only state, how typed
 * text is read as a number, how a combo maps texts to data, and how columns share the client
 * width. Plans come from PlanCell for two setters, the grid control and the free function, which
 * differ on links, full buttons, backgrounds, margins and empty text; several checks therefore run
 * the same bits through both. The parsers report a result and write the value through a reference,
 * so the number tests give it a known start value. Inputs are built inside each test, and no test
 * depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GridCellTypes.h"
#include "ScopedLocale.h"

using namespace Vyk::GridCells;

namespace {

// Passed to PlanCell as the scroll bar width, so the expected sizes do not depend on the desktop's
// settings. A browse button beside text comes out one pixel wider, at 18.
constexpr int kScrollBar = 17;

// Grid and Free pass the same arguments except for the setter, so any difference between their
// plans comes from the setter alone.
sCellPlan Grid(uint32_t bits, const std::string& text = "", int margin = 0) {
  return PlanCell(ESetter::GridControl, bits, false, text, 0, margin, false, kScrollBar);
}
sCellPlan Free(uint32_t bits, const std::string& text = "", int margin = 0) {
  return PlanCell(ESetter::FreeFunction, bits, false, text, 0, margin, false, kScrollBar);
}

// Fills in only what the cases vary; the remaining fields keep the defaults of sButtonSetup.
sButtonSetup Push(EButtonPlace place, int width, const std::string& text, unsigned state = kStatePush) {
  sButtonSetup b;
  b.placement = place;
  b.width = width;
  b.text = text;
  b.state = state;
  return b;
}

TEST(GridCellPlanTest, ButtonCellsFromTheBits) {
  struct sCase {
    const char* name;
    ESetter setter;
    uint32_t bits;
    std::string text;
    ECellClass cellClass;
    std::vector<sButtonSetup> buttons;
  };
  // A browse button shrinks to "..." at the right edge only when a highlight or tooltip bit comes
  // with it; alone it fills the cell and hides the text "a". Where bits compete, masked edit wins
  // over browse. The free function ignores the full-button bit, so the combo bit next to it
  // decides the class.
  const std::vector<sCase> cases = {
      {"browse beside text", ESetter::GridControl, kBrowseButton | kHighlight, "a", ECellClass::Button,
       {Push(EButtonPlace::Right, kScrollBar + 1, "...")}},
      {"browse on tooltip", ESetter::GridControl, kBrowseButton | kTooltipReadOnly, "a", ECellClass::Button,
       {Push(EButtonPlace::Right, kScrollBar + 1, "...")}},
      {"browse alone", ESetter::GridControl, kBrowseButton, "a", ECellClass::Button,
       {Push(EButtonPlace::WholeCell, 0, "Browse...")}},
      {"browse disabled", ESetter::GridControl, kBrowseButton | kDisabled, "", ECellClass::Button,
       {Push(EButtonPlace::WholeCell, 0, "Browse...", 0x110)}},
      {"link in grid", ESetter::GridControl, kLink, "", ECellClass::Hyperlink, {}},
      {"link free, empty", ESetter::FreeFunction, kLink, "", ECellClass::Button,
       {Push(EButtonPlace::WholeCell, 0, "...")}},
      {"link free, text", ESetter::FreeFunction, kLink | kDisabled, "Go", ECellClass::Button,
       {Push(EButtonPlace::WholeCell, 0, "Go", 0x110)}},
      {"full button in grid", ESetter::GridControl, kFullButton, "Run", ECellClass::Button,
       {Push(EButtonPlace::WholeCell, 0, "Run")}},
      {"full button free means nothing", ESetter::FreeFunction, kFullButton | kCombo, "", ECellClass::Combo, {}},
      {"masked replaces browse", ESetter::GridControl, kBrowseButton | kMaskedEdit, "", ECellClass::MaskedEdit, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sCellPlan plan = PlanCell(c.setter, c.bits, false, c.text, 0, 0, false, kScrollBar);
    EXPECT_EQ(plan.cellClass, c.cellClass);
    EXPECT_EQ(plan.buttons, c.buttons);
  }
}

TEST(GridCellPlanTest, ScrollArrowsAndOtherSettings) {
  // One bit yields two buttons, told apart by state 0 and 1. The size is asserted first because
  // the lines below index into the vector.
  const sCellPlan arrows = Grid(kScrollButtons);
  ASSERT_EQ(arrows.buttons.size(), 2u);
  EXPECT_EQ(arrows.buttons[0].frameType, kFrameScroll);
  EXPECT_EQ(arrows.buttons[0].state, 0u);
  EXPECT_EQ(arrows.buttons[1].state, 1u);
  EXPECT_EQ(arrows.buttons[1].index, 1);
  EXPECT_EQ(arrows.buttons[1].width, 16);
  EXPECT_EQ(arrows.buttons[1].placement, EButtonPlace::Right);

  // A negative number still gives an image index that is not negative. Empty text gives no image
  // at all, and without the bit the "7" is plain text.
  EXPECT_EQ(Grid(kImageFromText, "-21").imageFromText, 5);
  EXPECT_EQ(Grid(kImageFromText, "").imageFromText, std::nullopt);
  EXPECT_EQ(Grid(kPlain, "7").imageFromText, std::nullopt);
  // The lowest int32_t has no positive counterpart in that type, so negating it would overflow; it
  // gives 0, as text without a number does.
  EXPECT_EQ(ImageFromText("-2147483648"), 0);
  EXPECT_EQ(ImageFromText("x"), 0);

  EXPECT_EQ(Grid(kCombo).comboStyle, 3);
  EXPECT_EQ(PlanCell(ESetter::GridControl, kCombo, false, "", 0, 0, true, kScrollBar).comboStyle, 0x103);
  EXPECT_EQ(Grid(kTime).dateStyle, EDateStyle::Time);
  // With both bits set the short date wins over the time.
  EXPECT_EQ(Grid(kTime | kShortDate).dateStyle, EDateStyle::ShortDate);
  EXPECT_EQ(Grid(kTime).format, static_cast<uint32_t>(kFormatDateTime));
  EXPECT_EQ(Grid(kPlain).format, static_cast<uint32_t>(kFormatCellBase));
  EXPECT_EQ(Free(kPlain).format, static_cast<uint32_t>(kFormatDateTime));
  EXPECT_FALSE(Grid(kCheck | kDisabled).checkEnabled);
  // A margin of 0 means "not given". The grid then leaves the margin unset, while the free
  // function gives check cells 20 pixels; a margin that is given, such as 5, wins over that
  // default.
  EXPECT_EQ(Grid(kCheck).margin, std::nullopt);
  EXPECT_EQ(Free(kCheck).margin, 20);
  EXPECT_EQ(Free(kCheck, "", 5).margin, 5);
  EXPECT_EQ(Grid(kPlain, "", 3).margin, 3);
  // With an empty text the free function leaves the cell's text alone, while the grid control
  // writes the empty text and so clears the cell.
  EXPECT_FALSE(Free(kPlain, "").setText);
  EXPECT_TRUE(Grid(kPlain, "").setText);

  // A fixed cell takes its background from the fixed-cell rules and ignores the combo bit, which
  // is why the combo style stays 0.
  const sCellPlan fixedCell = PlanCell(ESetter::GridControl, kFixedTooltip | kCombo, true, "x", 0, 0, false, kScrollBar);
  EXPECT_EQ(fixedCell.background, ESysColour::InfoBackground);
  EXPECT_EQ(fixedCell.comboStyle, 0);
  EXPECT_EQ(PlanCell(ESetter::GridControl, 0, true, "", 0, 0, false, kScrollBar).background, ESysColour::InactiveBorder);
}

TEST(GridCellPlanTest, ColoursAndReadOnlySteps) {
  using C = ESysColour;
  struct sCase {
    const char* name;
    uint32_t bits;
    C gridText, gridBack;
    bool gridReadOnly;
    C freeBack;
    bool freeReadOnly;
  };
  // The tooltip rows show where the setters part. The free function gives all five InfoBackground;
  // in the grid only the date cell keeps it, browse turns to ButtonHighlight, and combo, masked
  // and plain turn to ButtonFace. A plain cell is read-only for the free function but not in the
  // grid.
  const sCase cases[] = {
      {"none", 0, C::ButtonText, C::Unset, false, C::Unset, false},
      {"plain", kPlain, C::ButtonText, C::ButtonFace, false, C::ButtonFace, true},
      {"highlight", kHighlight, C::ButtonText, C::ButtonHighlight, false, C::ButtonHighlight, false},
      {"check", kCheck, C::ButtonText, C::InfoBackground, true, C::InfoBackground, true},
      {"caption", kCaptionReadOnly | kCombo, C::ButtonText, C::InactiveCaption, true, C::InactiveCaption, true},
      {"disabled", kDisabled | kCombo, C::GrayText, C::ButtonFace, true, C::ButtonFace, true},
      {"tooltip combo", kTooltipReadOnly | kCombo, C::ButtonText, C::ButtonFace, true, C::InfoBackground, true},
      {"tooltip browse", kTooltipReadOnly | kBrowseButton, C::ButtonText, C::ButtonHighlight, true, C::InfoBackground,
       true},
      {"tooltip masked", kTooltipReadOnly | kMaskedEdit, C::ButtonText, C::ButtonFace, true, C::InfoBackground, true},
      {"tooltip plain", kTooltipReadOnly | kPlain, C::ButtonText, C::ButtonFace, true, C::InfoBackground, true},
      {"tooltip date", kTooltipReadOnly | kShortDate, C::ButtonText, C::InfoBackground, true, C::InfoBackground, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sCellPlan grid = Grid(c.bits);
    EXPECT_EQ(grid.textColour, c.gridText);
    EXPECT_EQ(grid.background, c.gridBack);
    EXPECT_EQ(grid.readOnly, c.gridReadOnly);
    const sCellPlan free = Free(c.bits);
    EXPECT_EQ(free.background, c.freeBack);
    EXPECT_EQ(free.readOnly, c.freeReadOnly);
  }
}

TEST(GridValueParseTest, Integers) {
  struct sCase {
    const char* text;
    bool allowNegative;
    EParse result;
    int32_t value;  // after the call, starting from 7
  };
  // A stray letter or point spoils the whole text, but a minus after digits merely ends the
  // number: "12-5" reads as 12. Values outside int32_t are Bad and are neither clamped nor
  // wrapped. Negative is a result of its own: the -3 is still written, so a caller must look at
  // the result before using the value.
  const sCase cases[] = {
      {" 42 ", false, EParse::Good, 42},
      {"42", true, EParse::Good, 42},
      {"4a", true, EParse::Bad, 7},
      {"", true, EParse::Bad, 7},
      {"   ", true, EParse::Bad, 7},
      {"-3", false, EParse::Negative, -3},
      {"-3", true, EParse::Good, -3},
      {"12-5", true, EParse::Good, 12},
      {"-", true, EParse::Bad, 7},
      {"--3", true, EParse::Bad, 7},
      {"2147483647", true, EParse::Good, 2147483647},
      {"2147483648", true, EParse::Bad, 7},
      {"-2147483649", true, EParse::Bad, 7},
      {"99999999999999999999", true, EParse::Bad, 7},
      {"1.5", true, EParse::Bad, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 7 to show that a Bad text leaves the caller's value untouched.
    int32_t value = 7;
    EXPECT_EQ(ParseIntText(c.text, c.allowNegative, value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(GridValueParseTest, FloatsAndTheirRepairText) {
  struct sCase {
    std::string text;
    EParse result;
    float value;  // starting from 1.5
  };
  // A second point ends the number, so "1.2.3" gives 1.2, while an exponent letter makes the text
  // Bad. Fifty nines are about 1e50, beyond the largest float of about 3.4e38, and are refused
  // instead of becoming infinity.
  const sCase cases[] = {
      {"abc", EParse::Bad, 1.5f},   {" 2.25 ", EParse::Good, 2.25f}, {"-0.5", EParse::Good, -0.5f},
      {".5", EParse::Good, 0.5f},   {"1.2.3", EParse::Good, 1.2f},   {"1e3", EParse::Bad, 1.5f},
      {"-", EParse::Bad, 1.5f},     {".", EParse::Bad, 1.5f},        {std::string(50, '9'), EParse::Bad, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    float value = 1.5f;
    EXPECT_EQ(ParseFloatText(c.text, value), c.result);
    EXPECT_FLOAT_EQ(value, c.value);
  }
  EXPECT_EQ(FormatFloatValue(1.5f), "1.50");
  // -0.125 is exact in binary and lies halfway between two results; the tie goes to the even
  // digit, giving -0.12 and not -0.13.
  EXPECT_EQ(FormatFloatValue(-0.125f), "-0.12");
  EXPECT_EQ(FormatIntValue(-3), "-3");
}

TEST(GridValueParseTest, NumbersIgnoreTheProcessLocale) {
  // German uses a comma as its decimal sign. A parser or formatter that followed the global locale
  // would take "2,5" and write "1234,50".
  Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
  if (!german.Ok()) GTEST_SKIP() << "no German locale on this machine";
  float value = 0;
  EXPECT_EQ(ParseFloatText("2.5", value), EParse::Good);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(ParseFloatText("2,5", value), EParse::Bad);
  EXPECT_EQ(FormatFloatValue(1234.5f), "1234.50");
}

TEST(GridComboTest, OptionsWithDataAndLookUps) {
  CGridCellCombo combo;
  // Two texts differ only in case. Looking up a text ignores case and stops at the first match, so
  // "FEET" gives 2; the entry with 3 can be reached only through its data.
  EXPECT_TRUE(combo.SetOptions({"Metres", "Feet", "feet"}, {1, 2, 3}));
  EXPECT_EQ(combo.DataOfText("FEET"), 2);
  EXPECT_EQ(combo.DataOfText("Yards"), -1);
  EXPECT_EQ(combo.TextOfData(3), "feet");
  EXPECT_EQ(combo.TextOfData(9), "");
  EXPECT_EQ(combo.IndexOfData(2), 1);
  EXPECT_EQ(combo.IndexOfData(9), -1);
  // Lists of unequal length are refused, and the options set before are cleared as well, so texts
  // and data never get out of step.
  EXPECT_FALSE(combo.SetOptions({"a", "b"}, {1}));
  EXPECT_TRUE(combo.GetOptions().empty());
  EXPECT_TRUE(combo.GetOptionData().empty());
  EXPECT_EQ(combo.DataOfText("a"), -1);
}

TEST(GridColumnFitTest, Widths) {
  struct sCase {
    const char* name;
    std::vector<int> widths, natural;
    int client, fixed;
    bool expandFixed, proportional;
    std::vector<int> expected;
  };
  // Even mode: 53 - 30 leaves 23 for columns 1 and 2, so 11 each and the odd pixel to the first,
  // giving 22 and 21. Shrinking works alike: -5 is -2 each and one more off the first, giving 17
  // and 18. Proportional mode shares what the fixed columns leave: 130 - 30 = 100 split 10:30
  // gives 25 and 75. In the last case column 0 keeps its 50 and the other stops at 0, so the total
  // may exceed the client width.
  const sCase cases[] = {
      {"even, no fixed columns: column 0 stays", {10, 10, 10}, {}, 53, 0, false, false, {10, 22, 21}},
      {"even, expanding fixed", {10, 10, 10}, {}, 53, 0, true, false, {18, 18, 17}},
      {"even, one fixed column", {20, 10, 10}, {}, 40, 1, false, false, {20, 10, 10}},
      {"even, shrink spreads a pixel less", {20, 20, 20}, {}, 55, 1, false, false, {20, 17, 18}},
      {"proportional", {30, 5, 5}, {30, 10, 30}, 130, 1, false, true, {30, 25, 75}},
      {"proportional with remainder", {10, 1, 1, 1}, {0, 1, 1, 1}, 20, 0, false, true, {10, 4, 3, 3}},
      {"proportional, no fixed columns: column 0 stays", {10, 1, 1}, {40, 1, 1}, 30, 0, false, true, {10, 10, 10}},
      {"proportional all zero: evenly", {10, 1, 1}, {0, 0, 0}, 51, 0, false, true, {10, 21, 20}},
      {"only column 0: nothing to widen", {10}, {10}, 100, 0, false, true, {10}},
      {"never below zero", {50, 10}, {50, 10}, 20, 0, false, false, {50, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitColumnWidths(c.widths, c.natural, c.client, c.fixed, c.expandFixed, c.proportional), c.expected);
  }
}

}  // namespace
