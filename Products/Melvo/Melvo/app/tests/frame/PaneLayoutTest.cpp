// The pane arrangement of the main window, the splitters' first sizes and the auto-move rate.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PaneLayout.h"

using namespace Vyk;

namespace {

// A size of -1 means none is given, so a default is worked out: a third of the width, a third of
// the height, and the height less that third. 1200 by 900 gives 400, 300 and 600. Sizes other than
// -1 come back unchanged.
TEST(InitialSplits, MinusOneTakesTheDefaults) {
  EXPECT_EQ(InitialSplits(1200, 900, -1, -1, -1), (sSplitSizes{400, 300, 600}));
  EXPECT_EQ(InitialSplits(1200, 900, 250, 120, 700), (sSplitSizes{250, 120, 700}));
  // "The height less a third": 901 / 3 is 300, so 601.
  EXPECT_EQ(InitialSplits(1000, 901, -1, -1, -1), (sSplitSizes{333, 300, 601}));
}

TEST(AutoMoveRate, TextGivesTheDelay) {
  struct Case {
    const char* text;
    std::optional<int32_t> delay;
  };
  // The delay is 1000 divided by the rate, rounded down and at least 1: "5" gives 200, "7" gives
  // 142, and "3000" would give 0 and becomes 1. A negative rate or one too large for 32 bits also
  // ends at 1. Zero and text without a number give no delay.
  for (const Case& c :
       {Case{"3000", 1}, Case{"0", std::nullopt}, Case{"", std::nullopt}, Case{"5", 200}, Case{" 7x", 142},
        Case{"abc", std::nullopt}, Case{"-4", 1}, Case{"99999999999", 1}, Case{"1000", 1}, Case{"1", 1000}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AutoMoveDelayFromText(c.text), c.delay);
  }
  EXPECT_EQ(AutoMoveRateText(200), "5");
  // A delay of 0 cannot be divided by, yet it still has a text, the rate 1000.
  EXPECT_EQ(AutoMoveRateText(0), "1000");
}

// A sequence of caption buttons pressed (button, pane) and what the splitters show then.
struct PressCase {
  const char* name;
  std::vector<std::pair<int, int>> presses;
  // The first splitter chooses between panes 0 and 1 and panes 2 and 3, the second between 0 and
  // 1, the third between 2 and 3. Maximising pane 3 therefore needs Second on the first and the
  // third.
  sPaneArrangement arrangement;
  // One character per caption button: a maximised pane has "2" first, a collapsed one "6" second,
  // and pane 1's third turns from "4" to "3" when side by side.
  std::vector<std::string> glyphs;  // panes 0 to 3
};

class PaneButtons : public ::testing::TestWithParam<PressCase> {};

TEST_P(PaneButtons, ArrangeTheSplitters) {
  const PressCase& c = GetParam();
  CPaneLayout layout;
  for (const auto& [button, pane] : c.presses) layout.PressButton(button, pane);
  EXPECT_EQ(layout.Arrange(), c.arrangement);
  for (int pane = 0; pane < 4; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(layout.CaptionButtons(static_cast<Pane>(pane)), c.glyphs[pane]);
  }
}

using S = SplitShow;
// Panes 0 and 1 share a splitter, so collapsing 1 brings 0 back. A collapsed pane keeps its "6"
// while another is maximised.
INSTANTIATE_TEST_SUITE_P(
    PaneLayout, PaneButtons,
    ::testing::Values(
        PressCase{"Nothing", {}, {S::Both, S::Both, S::Both, false}, {"1v", "1v4", "1v", "1v"}},
        PressCase{"ZoomGridMaximised", {{0, 1}}, {S::First, S::Second, S::Both, false}, {"1v", "2v4", "1v", "1v"}},
        PressCase{
            "OnlyOneMaximised", {{0, 1}, {0, 3}}, {S::Second, S::Both, S::Second, false}, {"1v", "1v4", "1v", "2v"}},
        PressCase{"MaximiseToggles", {{0, 2}, {0, 2}}, {S::Both, S::Both, S::Both, false}, {"1v", "1v4", "1v", "1v"}},
        PressCase{"CollapsedGivesItsRow", {{1, 0}}, {S::Both, S::Second, S::Both, false}, {"16", "1v4", "1v", "1v"}},
        PressCase{"OneCollapsedPerSplitter",
                  {{1, 0}, {1, 1}, {1, 3}},
                  {S::Both, S::First, S::First, false},
                  {"1v", "164", "1v", "16"}},
        PressCase{"SideBySide", {{2, 1}}, {S::Both, S::Both, S::Both, true}, {"1v", "1v3", "1v", "1v"}},
        PressCase{"OnlyTheZoomGridTurns",
                  {{2, 0}, {2, 2}, {3, 1}, {0, 4}},
                  {S::Both, S::Both, S::Both, false},
                  {"1v", "1v4", "1v", "1v"}},
        PressCase{"MaximisedOverCollapsed",
                  {{1, 2}, {0, 3}},
                  {S::Second, S::Both, S::Second, false},
                  {"1v", "1v4", "16", "2v"}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

}  // namespace
