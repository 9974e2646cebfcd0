/*
 * Decides how a typed grid cell looks and behaves, and converts between cell text and values,
 * without touching a window. PlanCell turns type bits into a complete sCellPlan in a fixed order:
 * class first, then format and content, then buttons, then colours and read-only state. Later
 * steps read or override earlier ones, so their order is part of the result. The parsers, combo
 * lookups and column fitting keep no shared state with it; a combo cell holds two parallel lists
 * matched by index.
 */
#include "GridCellTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Vyk::GridCells {

namespace {

bool Any(uint32_t bits, uint32_t mask) { return (bits & mask) != 0; }

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool OnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

sButtonSetup PushButton(EButtonPlace place, int width, std::string text) {
  sButtonSetup button;
  button.placement = place;
  button.width = width;
  button.text = std::move(text);
  return button;
}

}  // namespace

std::optional<int> ImageFromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The leading integer as the C library reads it: blanks, a sign, digits; nothing gives 0.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;  // the absolute value is taken
  int64_t value = 0;
  // Reducing at every digit gives the same remainder as reducing the whole number, and keeps any
  // length of digits from overflowing. "-37" goes 3, then 37 % 16 = 5.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) % 16;
  return static_cast<int>(value % 16);
}

// The two setters differ in links, full buttons, default margin, format, empty text, colours and
// read-only bits, so a change for one needs checking against the other.
sCellPlan PlanCell(ESetter setter, uint32_t bits, bool fixed, std::string_view text, uint32_t format, int margin,
                   bool sorted, int scrollBarWidth) {
  const bool grid = setter == ESetter::GridControl;
  sCellPlan plan;
  plan.fixed = fixed;

  // The cell class: a later bit of the table replaces the cell an earlier one made.
  uint32_t buttonBit = 0;
  if (Any(bits, kPlain | kHighlight)) plan.cellClass = ECellClass::Plain;
  if (Any(bits, kCheck)) plan.cellClass = ECellClass::Check;
  if (Any(bits, kCombo)) plan.cellClass = ECellClass::Combo;
  // buttonBit records which bit made the button, for the switch further down. A later class may
  // replace the button and leave it set, which is harmless because it is read only while the class
  // is Button.
  if (Any(bits, kBrowseButton)) plan.cellClass = ECellClass::Button, buttonBit = kBrowseButton;
  if (Any(bits, kScrollButtons)) plan.cellClass = ECellClass::Button, buttonBit = kScrollButtons;
  if (Any(bits, kTime)) plan.cellClass = ECellClass::DateTime;
  if (Any(bits, kShortDate)) plan.cellClass = ECellClass::DateTime;
  if (Any(bits, kMaskedEdit)) plan.cellClass = ECellClass::MaskedEdit;
  if (Any(bits, kLink)) {
    if (grid) {
      plan.cellClass = ECellClass::Hyperlink;
    } else {
      plan.cellClass = ECellClass::Button, buttonBit = kLink;
    }
  }
  if (grid && Any(bits, kFullButton)) plan.cellClass = ECellClass::Button, buttonBit = kFullButton;

  // A fixed cell stops here: its format, margin, text colour and buttons keep their defaults, even
  // when the bits chose the Button class.
  if (fixed) {
    plan.background = Any(bits, kFixedTooltip) ? ESysColour::InfoBackground : ESysColour::InactiveBorder;
    plan.readOnly = true;
    return plan;
  }

  const bool dateTime = plan.cellClass == ECellClass::DateTime;
  // The free setter uses the date-time base for every class, the grid control only for date cells.
  // A right-aligned plain grid cell gets 0x2 | 0x824 = 0x826.
  plan.format = format | (grid && !dateTime ? kFormatCellBase : kFormatDateTime);
  // Only the free setter gives check cells a margin of 20 when none is passed; elsewhere 0 leaves
  // the default cell's margin.
  if (plan.cellClass == ECellClass::Check && !grid) {
    plan.margin = margin != 0 ? margin : 20;
  } else if (margin != 0) {
    plan.margin = margin;
  }
  plan.checkEnabled = !Any(bits, kDisabled);
  if (plan.cellClass == ECellClass::Combo) plan.comboStyle = sorted ? 0x103 : 3;
  if (dateTime) plan.dateStyle = Any(bits, kShortDate) ? EDateStyle::ShortDate : EDateStyle::Time;
  if (Any(bits, kImageFromText)) plan.imageFromText = ImageFromText(text);
  // The free setter leaves the cell's text alone when given none, while the grid control also
  // writes an empty text.
  plan.setText = grid || !text.empty();

  if (plan.cellClass == ECellClass::Button) {
    switch (buttonBit) {
      case kBrowseButton:
        // With a scroll bar 17 pixels wide, the small button is 18 wide and leaves the rest of the
        // cell to the text.
        plan.buttons.push_back(Any(bits, kHighlight | kTooltipReadOnly)
                                   ? PushButton(EButtonPlace::Right, scrollBarWidth + 1, "...")
                                   : PushButton(EButtonPlace::WholeCell, 0, "Browse..."));
        break;
      case kScrollButtons:
        for (int i = 0; i < 2; ++i) {
          sButtonSetup arrow;
          arrow.index = i;
          arrow.frameType = kFrameScroll;
          arrow.state = i == 0 ? kStateScrollUp : kStateScrollDown;
          arrow.placement = EButtonPlace::Right;
          arrow.width = 16;
          plan.buttons.push_back(arrow);
        }
        break;
      // Reached for the free setter only, since the grid control makes a hyperlink cell from this
      // bit.
      case kLink:
        plan.buttons.push_back(PushButton(EButtonPlace::WholeCell, 0, text.empty() ? "..." : std::string(text)));
        break;
      default:
        plan.buttons.push_back(PushButton(EButtonPlace::WholeCell, 0, std::string(text)));
        break;
    }
    // A disabled cell's push button is drawn inactive.
    const uint32_t pushBits = grid ? (kBrowseButton | kFullButton) : (kBrowseButton | kLink);
    // The scroll arrows are left out, so disabling does not change their state. Each push-button
    // case above added exactly one button, so index 0 exists.
    if (Any(buttonBit, pushBits) && Any(bits, kDisabled)) plan.buttons[0].state = kStatePush | kStateInactive;
  }

  // Colours, each step overriding the earlier ones.
  plan.textColour = Any(bits, kDisabled) ? ESysColour::GrayText : ESysColour::ButtonText;
  // For a grid cell with kCombo and kTooltipReadOnly the background goes from ButtonHighlight to
  // InfoBackground and ends as ButtonFace; the free setter ends at InfoBackground.
  if (Any(bits, kHighlight | kShortDate | kMaskedEdit | kTime | kImageFromText | kCombo))
    plan.background = ESysColour::ButtonHighlight;
  if (Any(bits, kCaptionReadOnly)) plan.background = ESysColour::InactiveCaption;
  if (Any(bits, kCheck)) plan.background = ESysColour::InfoBackground;
  if (grid && Any(bits, kTooltipReadOnly)) plan.background = ESysColour::InfoBackground;
  if (Any(bits, kPlain | kDisabled)) plan.background = ESysColour::ButtonFace;
  if (grid && Any(bits, kTooltipReadOnly)) {
    if (Any(bits, kCombo)) plan.background = ESysColour::ButtonFace;
    if (Any(bits, kBrowseButton)) plan.background = ESysColour::ButtonHighlight;
    if (Any(bits, kFullButton)) plan.background = ESysColour::ButtonHighlight;
    if (Any(bits, kMaskedEdit)) plan.background = ESysColour::ButtonFace;
  }
  // Placed after the plain and disabled step, so in the free setter the tooltip colour wins over
  // both.
  if (!grid && Any(bits, kTooltipReadOnly)) plan.background = ESysColour::InfoBackground;
  uint32_t readOnlyBits = kCheck | kTooltipReadOnly | kCaptionReadOnly | kDisabled;
  if (!grid) readOnlyBits |= kPlain;
  plan.readOnly = Any(bits, readOnlyBits);
  return plan;
}

// The value is also written when the result is Negative, so "-7" with negatives refused still
// yields -7. On Bad it is left unchanged. "12-5" reads as 12.
EParse ParseIntText(std::string_view text, bool allowNegative, int32_t& value) {
  text = TrimSpaces(text);
  if (text.empty() || !OnlyOf(text, "0123456789-")) return EParse::Bad;
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, 10);
  (void)end;
  if (ec != std::errc()) return EParse::Bad;  // no leading number, or one past 32 bits
  value = number;
  return allowNegative || number >= 0 ? EParse::Good : EParse::Negative;
}

EParse ParseFloatText(std::string_view text, float& value) {
  text = TrimSpaces(text);
  if (text.empty() || !OnlyOf(text, "0123456789.-")) return EParse::Bad;
  float number = 0;
  // Parsing stops at the first character that cannot continue the number, so "1.5.2" reads as 1.5.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  (void)end;
  if (ec != std::errc() || !std::isfinite(number)) return EParse::Bad;  // none, or past a float's range
  value = number;
  return EParse::Good;
}

std::string FormatIntValue(int32_t value) { return std::to_string(value); }

std::string FormatFloatValue(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  return std::string(buffer, end);
}

bool CGridCellCombo::SetOptions(const std::vector<std::string>& texts, const std::vector<int32_t>& data) {
  // Cleared before the length check, so a mismatch also drops the previous options.
  m_texts.clear();
  m_data.clear();
  if (texts.size() != data.size()) return false;
  m_texts = texts;
  m_data = data;
  return true;
}

int32_t CGridCellCombo::DataOfText(std::string_view text) const {
  if (m_texts.size() != m_data.size()) return -1;
  const auto same = [&](const std::string& option) {
    // Sizes are compared first because this form of std::equal would otherwise read past a shorter
    // text. Case is folded for A to Z only; other bytes must match exactly.
    return option.size() == text.size() && std::equal(option.begin(), option.end(), text.begin(), [](char a, char b) {
             const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
             return lower(a) == lower(b);
           });
  };
  for (std::size_t i = 0; i < m_texts.size(); ++i)
    if (same(m_texts[i])) return m_data[i];
  return -1;
}

std::string CGridCellCombo::TextOfData(int32_t data) const {
  const int index = IndexOfData(data);
  return index < 0 || static_cast<std::size_t>(index) >= m_texts.size() ? std::string() : m_texts[index];
}

int CGridCellCombo::IndexOfData(int32_t data) const {
  for (std::size_t i = 0; i < m_data.size(); ++i)
    if (m_data[i] == data) return static_cast<int>(i);
  return -1;
}

std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& natural, int clientWidth,
                                 int fixedColumns, bool expandFixed, bool proportional) {
  std::vector<int> result = widths;
  const int columns = static_cast<int>(widths.size());
  const int first = expandFixed ? 0 : std::max(fixedColumns, 1);
  // With no column to fit the widths come back unchanged, which also keeps the divisions by count
  // below from dividing by zero.
  if (first >= columns) return result;
  const int count = columns - first;

  // Spreads a difference smaller than count one pixel per column from the first.
  const auto spread = [&](int64_t difference) {
    const int step = difference < 0 ? -1 : 1;
    for (int64_t i = 0; i < std::min<int64_t>(std::llabs(difference), count); ++i) result[first + i] += step;
  };

  if (!proportional) {
    int64_t total = 0;
    for (int w : widths) total += w;
    const int64_t difference = clientWidth - total;
    // Division truncates toward zero and the remainder keeps the sign, so shrinking works like
    // growing. Widths 40, 50, 50 with one fixed column and a client width of 147 differ by 7: each
    // gains 3, the first one more, giving 40, 54, 53.
    for (int c = first; c < columns; ++c) result[c] = static_cast<int>(result[c] + difference / count);
    spread(difference % count);
  } else {
    int64_t before = 0;
    for (int c = 0; c < first; ++c) before += widths[c];
    const int64_t available = clientWidth - before;
    int64_t naturalSum = 0;
    // A missing or negative natural width counts as 0.
    for (int c = first; c < columns; ++c) naturalSum += c < static_cast<int>(natural.size()) ? std::max(natural[c], 0) : 0;
    int64_t newSum = 0;
    for (int c = first; c < columns; ++c) {
      if (naturalSum > 0) {
        const double factor = static_cast<double>(available) / static_cast<double>(naturalSum);
        const int n = c < static_cast<int>(natural.size()) ? std::max(natural[c], 0) : 0;
        result[c] = static_cast<int>(std::trunc(n * factor));
      } else {
        result[c] = static_cast<int>(available / count);  // nothing to weigh by: widen evenly
      }
      newSum += result[c];
    }
    // Hands out the pixels lost to truncation. With 100 available and natural widths 10 and 20,
    // the columns get 33 and 66, and the spare pixel makes the first 34.
    spread(available - newSum);
  }
  // Clamping comes last, so when the client area is narrower than the columns kept as they are,
  // the total exceeds clientWidth.
  for (int c = first; c < columns; ++c) result[c] = std::max(result[c], 0);
  return result;
}

}  // namespace Vyk::GridCells
