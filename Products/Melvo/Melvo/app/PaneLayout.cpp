/*
 * Keeps a set of state bits for each of four panes and derives from them what the splitters show
 * and which glyphs the captions carry. PressButton changes the bits and holds the limits between
 * panes; Arrange and CaptionButtons only read them, so a caller asks both again after a press. The
 * free functions give the first splitter sizes and convert between a step rate as text and a
 * delay.
 */
#include "PaneLayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

namespace Vyk {

bool CPaneLayout::PressButton(int button, int pane) {
  if (pane < 0 || pane > 3) return false;
  uint32_t& state = m_states[pane];
  switch (button) {
    case kButtonMaximise:
      if (state & kMaximised) {
        state &= ~kMaximised;
      } else {
        // Only one pane maximised at a time.
        for (uint32_t& other : m_states) other &= ~kMaximised;
        state |= kMaximised;
      }
      return true;
    case kButtonCollapse:
      // `pane ^ 1` below is the other row of the same splitter: 0 pairs with 1, and 2 with 3.
      if (state & kCollapsed) {
        state &= ~kCollapsed;
      } else {
        // At most one of the two panes of a splitter collapsed.
        m_states[pane ^ 1] &= ~kCollapsed;
        state |= kCollapsed;
      }
      return true;
    case kButtonTranspose:
      if (pane != static_cast<int>(Pane::ZoomGrid)) return false;
      state ^= kSideBySide;
      return true;
    default:
      return false;
  }
}

sPaneArrangement CPaneLayout::Arrange() const {
  sPaneArrangement a;
  a.leftSideBySide = (m_states[1] & kSideBySide) != 0;
  // A maximised pane outranks collapsed ones. Pane 3 gives outer Second and right Second, so the
  // side view stands alone; `left` stays Both, hidden with its column.
  for (int pane = 0; pane < 4; ++pane) {
    if (!(m_states[pane] & kMaximised)) continue;
    const SplitShow row = pane % 2 == 0 ? SplitShow::First : SplitShow::Second;
    if (pane < 2) {
      a.outer = SplitShow::First;
      a.left = row;
    } else {
      a.outer = SplitShow::Second;
      a.right = row;
    }
    return a;
  }
  // A collapsed pane gives its row to the other one.
  auto collapsed = [&](int first) {
    if (m_states[first] & kCollapsed) return SplitShow::Second;
    if (m_states[first + 1] & kCollapsed) return SplitShow::First;
    return SplitShow::Both;
  };
  a.left = collapsed(0);
  a.right = collapsed(2);
  return a;
}

std::string CPaneLayout::CaptionButtons(Pane pane) const {
  const uint32_t state = State(pane);
  std::string glyphs;
  glyphs += (state & kMaximised) ? '2' : '1';
  glyphs += (state & kCollapsed) ? '6' : 'v';
  if (pane == Pane::ZoomGrid) glyphs += (state & kSideBySide) ? '3' : '4';
  return glyphs;
}

sSplitSizes InitialSplits(int clientWidth, int clientHeight, int32_t xSplit, int32_t ySplitA, int32_t ySplitB) {
  sSplitSizes s;
  // A client area of 900 by 600 with three negative settings gives 300, 200 and 400.
  s.x = xSplit >= 0 ? xSplit : clientWidth / 3;
  s.yLeft = ySplitA >= 0 ? ySplitA : clientHeight / 3;
  s.yRight = ySplitB >= 0 ? ySplitB : clientHeight - clientHeight / 3;
  return s;
}

std::string AutoMoveRateText(int32_t delayMs) { return std::to_string(1000 / std::max<int32_t>(delayMs, 1)); }

std::optional<int32_t> AutoMoveDelayFromText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > INT_MAX) n = INT_MAX;  // a huge rate is as fast as it gets
  }
  if (negative) n = -n;
  if (n == 0) return std::nullopt;
  // The division truncates: "3" gives 333, while "2000" gives 0 and is raised to 1, as is a
  // negative rate.
  return std::max<int32_t>(1, static_cast<int32_t>(1000 / n));
}

}  // namespace Vyk
