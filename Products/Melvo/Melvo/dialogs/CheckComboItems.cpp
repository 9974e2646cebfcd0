/*
 * Keeps the items with one packed state word each and draws a single item from a look the caller
 * fills in. Every change to the items or the separator goes through Changed(), which only marks
 * the joined text stale; JoinedText builds it again when asked. The selection is an index that
 * Insert and Delete keep on the same item. Drawing reads nothing from the list: it works from left
 * to right, and each part moves the x at which the next one starts.
 */
#include "CheckComboItems.h"

#include <algorithm>

namespace Vyk {

using namespace Canvas;

namespace {

// The colour field is 16 bits wide and holds the number + 1, so that a state of 0 means no colour
// as well as no tick and no check box.
constexpr uint32_t ColourShift = 8;
constexpr uint32_t ColourBits = 0x00FFFF00;  // bits 8 to 23

// Text returns a reference, so an index outside the list needs a string that outlives the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

int CCheckComboItems::Add(const std::string& text) {
  m_items.push_back({text, 0});
  Changed();
  return Count() - 1;
}

// A negative index appends too, as does one equal to the count.
int CCheckComboItems::Insert(int index, const std::string& text) {
  if (index < 0 || index >= Count()) return Add(text);
  m_items.insert(m_items.begin() + index, sItem{text, 0});
  // Keeps the selection on the same item: with item 2 selected, inserting at 1 or at 2 makes it 3.
  // A selection of -1 is below every index that gets here and stays.
  if (m_curSel >= index) ++m_curSel;
  Changed();
  return index;
}

void CCheckComboItems::Delete(int index) {
  if (!Valid(index)) return;
  m_items.erase(m_items.begin() + index);
  // Deleting the selected item leaves no selection; deleting one before it moves it down, so
  // selection 3 becomes 2 when item 1 goes.
  if (m_curSel == index) {
    m_curSel = -1;
  } else if (m_curSel > index) {
    --m_curSel;
  }
  Changed();
}

// The colour list and the separator stay as they were.
void CCheckComboItems::Reset() {
  m_items.clear();
  m_curSel = -1;
  Changed();
}

const std::string& CCheckComboItems::Text(int index) const {
  return Valid(index) ? m_items[static_cast<size_t>(index)].text : EmptyText();
}

void CCheckComboItems::SetCheckable(int index, bool checkable) {
  if (!Valid(index)) return;
  uint32_t& state = m_items[static_cast<size_t>(index)].state;
  state = checkable ? state | StateCheckable : state & ~StateCheckable;
  Changed();
}

bool CCheckComboItems::IsCheckable(int index) const { return (State(index) & StateCheckable) != 0; }

void CCheckComboItems::SetCheck(int index, bool ticked) {
  if (!Valid(index)) return;
  uint32_t& state = m_items[static_cast<size_t>(index)].state;
  state = ticked ? state | StateTicked : state & ~StateTicked;
  Changed();
}

bool CCheckComboItems::GetCheck(int index) const { return (State(index) & StateTicked) != 0; }

void CCheckComboItems::SetItemColor(int index, int colourNumber) {
  if (!Valid(index)) return;
  uint32_t& state = m_items[static_cast<size_t>(index)].state;
  // The old number must be cleared first, since the new one is or-ed in. Number 5 is stored as 6
  // << 8 = 0x600. 65535 would become 0x10000 and spill into bit 24, so it and larger numbers leave
  // the item without a colour.
  state &= ~ColourBits;
  if (colourNumber >= 0 && colourNumber < 0xFFFF) state |= (static_cast<uint32_t>(colourNumber) + 1) << ColourShift;
  Changed();
}

int CCheckComboItems::GetItemColorNumber(int index) const {
  // 0x600 gives 6 and so number 5; an empty field gives -1, and so does an index outside the list,
  // whose State is 0.
  const uint32_t stored = (State(index) & ColourBits) >> ColourShift;
  return static_cast<int>(stored) - 1;
}

uint32_t CCheckComboItems::State(int index) const { return Valid(index) ? m_items[static_cast<size_t>(index)].state : 0; }

void CCheckComboItems::SetColors(const std::vector<COLORREF>& colours) {
  m_colours = colours;
  Changed();
}

bool CCheckComboItems::ItemSwatch(int index, COLORREF& colour) const {
  colour = 0;
  const int number = GetItemColorNumber(index);
  // The number comes from the caller and is not tied to the list: past its end there is no swatch.
  if (m_colours.empty() || number < 0 || static_cast<size_t>(number) >= m_colours.size()) return false;
  colour = m_colours[static_cast<size_t>(number)];
  return true;
}

bool CCheckComboItems::Activate(int index) {
  if (!Valid(index)) return false;
  if (IsCheckable(index)) {
    // SetCheck marks the joined text stale; the other branch need not, because the selection plays
    // no part in that text.
    SetCheck(index, !GetCheck(index));
    m_curSel = -1;
  } else {
    m_curSel = index;
  }
  return true;
}

// Only the tick bit counts here, so an item ticked through SetCheck is listed even without a check
// box. The reference is to the cached string, whose content changes with the next rebuild.
const std::string& CCheckComboItems::JoinedText() const {
  if (!m_textValid) {
    m_text.clear();
    bool first = true;
    for (const sItem& item : m_items) {
      if ((item.state & StateTicked) == 0) continue;
      // The flag, not an empty m_text, decides on the separator: a first ticked item with an empty
      // text, followed by "B", gives "; B".
      if (!first) m_text += m_separator;
      m_text += item.text;
      first = false;
    }
    m_textValid = true;
  }
  return m_text;
}

// Blanks and tabs are trimmed at both ends: " , " becomes "," and then ", ". A string of nothing
// else counts as empty.
std::string CCheckComboItems::JoinSeparator(const std::string& localeListSeparator) {
  const size_t first = localeListSeparator.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string("; ");
  const size_t last = localeListSeparator.find_last_not_of(" \t");
  std::string separator(localeListSeparator, first, last - first + 1);
  separator.push_back(' ');
  return separator;
}

void CCheckComboItems::SetListSeparator(const std::string& localeListSeparator) {
  m_separator = JoinSeparator(localeListSeparator);
  Changed();
}

int CheckComboItemHeight(const CDrawContext& dc, int externalLeading) {
  return dc.GetTextMetrics().height + externalLeading + 2;
}

// Shortens from the end and measures again with the dots each time. Bytes of the form 10xxxxxx
// continue a UTF-8 character, so the inner loop steps back over them to the lead byte and no
// character is split. When not even the dots fit, they are returned all the same, wider than
// width.
std::string FitWithEllipsis(const CDrawContext& dc, const std::string& text, int width) {
  if (dc.GetTextExtent(text).cx <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // Drop one whole UTF-8 character.
    size_t end = cut.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
    cut.resize(end);
    if (dc.GetTextExtent(cut + "...").cx <= width) return cut + "...";
  }
  return "...";
}

void DrawCheckComboItem(CDrawContext& dc, const RECT& rect, const sCheckComboItemLook& look,
                        const sCheckComboColours& colours) {
  const int height = rect.Height();
  const COLORREF background = look.selected ? colours.highlight : colours.window;
  const COLORREF foreground = look.selected ? colours.highlightText : colours.windowText;
  dc.FillRect(rect, CBrush(background));

  int x = rect.left;
  if (look.state & CCheckComboItems::StateCheckable) {
    // The width comes from the font, not from rect. With a font height of 13 and no leading it is
    // 19; in an item 15 high the area is then 19 x 13 and the box side 11.
    const int boxWidth = dc.GetTextMetrics().height + look.externalLeading + 6;
    const RECT area{rect.left, rect.top + 1, rect.left + boxWidth, rect.bottom - 1};
    // A square box, centred in its area, framed in the text colour on the window colour.
    const int side = std::max(0, std::min(area.Width(), area.Height()) - 2);
    // For that side of 11 the box starts 4 pixels into the area from the left and 1 from the top.
    const int boxLeft = area.left + (area.Width() - side) / 2;
    const int boxTop = area.top + (area.Height() - side) / 2;
    dc.SelectPen(CPen(PS_SOLID, 1, colours.windowText));
    dc.SelectBrush(CBrush(colours.window));
    dc.Rectangle(boxLeft, boxTop, boxLeft + side, boxTop + side);
    if ((look.state & CCheckComboItems::StateTicked) && side >= 7) {
      // The tick: down from the left middle to the bottom third, then up to the top right.
      dc.SelectPen(CPen(PS_SOLID, 2, colours.windowText));
      // With side 11 the inset is 2, and the tick runs from (2, 5) through (4, 8) to (8, 2) within
      // the box. Below a side of 7 no tick is drawn.
      const int l = boxLeft + side / 5, r = boxLeft + side - side / 5 - 1;
      const int t = boxTop + side / 5, b = boxTop + side - side / 5 - 1;
      dc.MoveTo(l, boxTop + side / 2);
      dc.LineTo(boxLeft + side * 2 / 5, b);
      dc.LineTo(r, t);
    }
    x = area.right;
  } else {
    x = rect.left + 2;
  }

  if (look.swatch) {
    const RECT square{x, rect.top, x + height, rect.bottom};
    dc.FillRect(square, CBrush(background));
    dc.SelectPen(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
    // The null brush keeps the frame from filling its inside; the colour is filled in separately,
    // one pixel further in.
    dc.SelectBrush(CBrush::NullBrush());
    dc.Rectangle(square.left + 2, square.top + 2, square.right - 2, square.bottom - 2);
    dc.FillRect(RECT{square.left + 3, square.top + 3, square.right - 3, square.bottom - 3}, CBrush(look.swatchColour));
    x = square.right;
  }

  RECT textRect{x, rect.top, rect.right, rect.bottom};
  // Check box and swatch can use up the whole width, leaving no room for text.
  if (!textRect.IsEmpty()) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(foreground);
    // The leading blank is measured with the text, so it counts towards the width.
    const std::string shown = FitWithEllipsis(dc, " " + look.text, textRect.Width());
    dc.DrawText(shown, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }

  // Drawn last so that the fills above cannot cover it, and with a null brush so that it does not
  // cover them.
  if (look.selected && look.focused) {
    dc.SelectPen(CPen(PS_DOT, 1, foreground));
    dc.SelectBrush(CBrush::NullBrush());
    dc.SetBkMode(TRANSPARENT);
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}

}  // namespace Vyk
