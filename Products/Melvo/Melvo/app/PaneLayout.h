#pragma once
// The arrangement of the main window's four panes, without the toolkit: which pane is
// maximised or collapsed, whether the left splitter lays its two rows side by side, what the
// three splitters show and which glyphs the pane captions carry. The frame keeps one of these,
// changes it on a caption button and lays the splitters out from Arrange().
//
// Panes: 0 overview, 1 zoom grid (left splitter, rows 0 and 1), 2 3-D view, 3 side view (right
// splitter, rows 0 and 1). The outer splitter holds the left splitter in column 0 and the right
// one in column 1.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Vyk {

enum class Pane : int { Overview = 0, ZoomGrid = 1, View3D = 2, Side = 3 };

// What one splitter shows: both panes, or the one given alone.
enum class SplitShow : int { Both = -1, First = 0, Second = 1 };

struct sPaneArrangement {
  SplitShow outer = SplitShow::Both;  // First: the left column alone
  SplitShow left = SplitShow::Both;   // First: overview alone
  SplitShow right = SplitShow::Both;  // First: 3-D view alone
  bool leftSideBySide = false;        // the left splitter's rows laid out as columns
  bool operator==(const sPaneArrangement&) const = default;
};

class CPaneLayout {
 public:
  static constexpr uint32_t kMaximised = 1, kCollapsed = 2, kSideBySide = 4;
  // The caption buttons, in the order the pane frames number them.
  enum Button : int { kButtonMaximise = 0, kButtonCollapse = 1, kButtonTranspose = 2 };

  // A caption button of a pane pressed (message 2560: word = button, long = pane). False for a
  // button or pane out of range (nothing changes).
  bool PressButton(int button, int pane);

  uint32_t State(Pane pane) const { return m_states[static_cast<int>(pane)]; }
  void SetState(Pane pane, uint32_t state) { m_states[static_cast<int>(pane)] = state; }

  sPaneArrangement Arrange() const;
  // The glyphs of the pane's caption buttons (characters of the symbol font): maximise "1" or
  // restore "2", collapse "v" or expand "6"; the zoom grid also "4" (stacked) or "3" (side by side).
  std::string CaptionButtons(Pane pane) const;

 private:
  std::array<uint32_t, 4> m_states{};
};

// The first sizes of the splitters in a client area: the outer column 0 width ("XSplit"),
// the left splitter's row 0 height ("YSplitA") and the right splitter's ("YSplitB"); -1 (or any
// negative value) takes the default: a third of the width, a third of the height, the height
// less a third.
struct sSplitSizes {
  int x = 0, yLeft = 0, yRight = 0;
  bool operator==(const sSplitSizes&) const = default;
};
sSplitSizes InitialSplits(int clientWidth, int clientHeight, int32_t xSplit, int32_t ySplitA, int32_t ySplitB);

// The auto-move edit's text: the slice steps per second, 1000 / delay (a delay below 1 counts as 1).
std::string AutoMoveRateText(int32_t delayMs);
// The delay for an edit's text: n = the text as an integer (leading blanks and a sign allowed,
// reading stops at the first non-digit, no digits is 0); n = 0 changes nothing (no value),
// otherwise 1000 / n, at least 1.
std::optional<int32_t> AutoMoveDelayFromText(const std::string& text);

}  // namespace Vyk
