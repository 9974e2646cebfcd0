#pragma once
// CCheckComboItems: the items of the check combo box (a drop-down list whose items may carry a
// check box and a colour swatch, and whose shown text lists the ticked items), and how one item
// is drawn. The window (CCheckComboBox in dialogs/windows) keeps one of these and draws its items
// through DrawCheckComboItem into an image.
//
// Per item a 32-bit state: bit 0 ticked, bit 1 has a check box, bits 8 to 23 the item's colour
// number + 1 (0: no colour). The colour number indexes the colour list given with SetColors.

#include <cstdint>
#include <string>
#include <vector>

#include "DrawContext.h"

namespace Vyk {

class CCheckComboItems {
 public:
  static constexpr uint32_t StateTicked = 0x1;
  static constexpr uint32_t StateCheckable = 0x2;

  // Items added or inserted are not ticked and have no check box. Insert at an index past the
  // end appends. Both answer the new item's index.
  int Add(const std::string& text);
  int Insert(int index, const std::string& text);
  void Delete(int index);
  // Empties the list: the states and the selection go too.
  void Reset();
  int Count() const { return static_cast<int>(m_items.size()); }
  const std::string& Text(int index) const;

  // Indices outside the list are ignored (setters) or answer false / 0 / -1 (getters).
  void SetCheckable(int index, bool checkable);
  bool IsCheckable(int index) const;
  void SetCheck(int index, bool ticked);
  bool GetCheck(int index) const;
  // A negative colour number takes the colour away; numbers above 65534 do not fit the state.
  void SetItemColor(int index, int colourNumber);
  int GetItemColorNumber(int index) const;  // -1: no colour
  uint32_t State(int index) const;

  void SetColors(const std::vector<Canvas::COLORREF>& colours);
  const std::vector<Canvas::COLORREF>& Colors() const { return m_colours; }
  // Whether the item shows a swatch, and its colour: only when the colour list is not empty, the
  // item has a colour and its number lies inside the list. Otherwise false and colour 0.
  bool ItemSwatch(int index, Canvas::COLORREF& colour) const;

  int GetCurSel() const { return m_curSel; }
  void SetCurSel(int index) { m_curSel = index >= 0 && index < Count() ? index : -1; }

  // The space bar or a click on an item in the dropped list: an item with a check box toggles
  // its tick and the selection is cleared; another item becomes the selection. Answers whether
  // the parent is told of a selection change (false only for an index outside the list).
  bool Activate(int index);

  // The texts of the ticked items in list order, joined by the separator; rebuilt after a change
  // when next asked for.
  const std::string& JoinedText() const;
  // The joining separator from the locale's list separator: trimmed, ";" when empty, followed
  // by one blank. Linux locales have no list separator, so the control passes "" and joins with
  // "; ".
  static std::string JoinSeparator(const std::string& localeListSeparator);
  void SetListSeparator(const std::string& localeListSeparator);

 private:
  struct sItem {
    std::string text;
    uint32_t state = 0;
  };
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  void Changed() { m_textValid = false; }

  std::vector<sItem> m_items;
  std::vector<Canvas::COLORREF> m_colours;
  int m_curSel = -1;
  std::string m_separator = "; ";
  mutable std::string m_text;
  mutable bool m_textValid = false;
};

// The system colours an item is drawn with.
struct sCheckComboColours {
  Canvas::COLORREF window = Canvas::RGB(255, 255, 255);
  Canvas::COLORREF windowText = Canvas::RGB(0, 0, 0);
  Canvas::COLORREF highlight = Canvas::RGB(0, 120, 215);
  Canvas::COLORREF highlightText = Canvas::RGB(255, 255, 255);
};

struct sCheckComboItemLook {
  std::string text;
  uint32_t state = 0;        // the item's state bits (tick, check box)
  bool swatch = false;       // draw a colour swatch
  Canvas::COLORREF swatchColour = 0;
  bool selected = false;
  bool focused = false;
  int externalLeading = 0;   // of the font selected into the context
};

// Item height: the font's height + its external leading + 2.
int CheckComboItemHeight(const Canvas::CDrawContext& dc, int externalLeading);

// Draws one item (or the closed control's field) into rect with the font selected in dc: a check
// box at the left as wide as the font height + external leading + 6, one pixel inside the item's
// top and bottom, when the item has one; then a square swatch as wide as the item is high
// (background, a black frame 2 pixels in, the colour 1 pixel further in); then the text after one
// blank on the window colour (the highlight when selected), on one line, vertically centred, cut
// with an ellipsis; a dotted focus frame when selected and focused. Without a check box the text
// starts 2 pixels from the left.
void DrawCheckComboItem(Canvas::CDrawContext& dc, const Canvas::RECT& rect, const sCheckComboItemLook& look,
                        const sCheckComboColours& colours);

// The text cut with "..." so that it fits width pixels in the selected font.
std::string FitWithEllipsis(const Canvas::CDrawContext& dc, const std::string& text, int width);

}  // namespace Vyk
