/*
 * Fills and measures the drop-down lists of the colour cells and draws one value as a swatch with
 * a label. BuildList takes the variant's own entries from FillList, inserts the extra items and
 * settles the selected index. Values from -10 to -1 take their text from m_extraItems, while other
 * values go through the virtual GetItemName and GetItemColor. MeasureItems stores a width that
 * later changes to the extra items or a colour table do not update, so it must run again after
 * them.
 */
#include "GridColourCells.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "ChartColours.h"
#include "DataFolders.h"

namespace Vyk::GridCells {

using namespace Vyk::Canvas;

namespace {

// Both ends count: -10 and -1 are extra values, -11 and 0 are not. AddExtraItem, TextOf and
// DrawColourItem share this test so that they agree.
bool IsExtraValue(int32_t value) { return value >= -10 && value <= -1; }

// The index is the colour value, so the order is fixed: value 4 is "Dark red".
const std::array<const char*, 16> kVgaNames = {"Black",      "Dark blue",   "Green",       "Light blue",
                                               "Dark red",   "Magenta",     "Brown",       "Light gray",
                                               "Gray",       "Blue",        "Light green", "Light cyan",
                                               "Red",        "Light Magenta", "Yellow",    "White"};

// The C library's reading of an integer field: blanks, a sign, digits; 0 when there are none.
int FieldInteger(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  int value = 0;
  // Cutting to 16 bits after each digit keeps a long run of digits from overflowing int, and
  // leaves the low byte that ReadRgbTable uses unchanged.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = (value * 10 + (field[i] - '0')) & 0xFFFF;
  return negative ? -value : value;
}

// The result is a view into text and lasts no longer than the characters behind it.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// The position is stored as given and clamped only in BuildList. Duplicate values are kept.
void CGridCellComboColor::AddExtraItem(int position, const std::string& text, int value) {
  if (!IsExtraValue(value)) return;
  m_extraItems.push_back({position, text, value});
}

// With duplicate values the first added wins. The pointer goes into m_extraItems, so a later
// AddExtraItem may leave it dangling.
const ExtraItem* CGridCellComboColor::FindExtraItem(int32_t value) const {
  for (const auto& item : m_extraItems)
    if (item.value == value) return &item;
  return nullptr;
}

int CGridCellComboColor::MeasureNames(const TextWidth& width, const std::vector<std::string>& names) const {
  // With neither names nor extra items the width is 0, without the 32 pixels of padding.
  int widest = 0;
  for (const auto& name : names) widest = std::max(widest, width(name) + 32);
  for (const auto& item : m_extraItems) widest = std::max(widest, width(item.text) + 32);
  return widest;
}

void CGridCellComboColor::MeasureItems(const TextWidth& width) { m_measuredWidth = MeasureNames(width, {}); }

int CGridCellComboColor::FillList(std::vector<sColourEntry>& list) const {
  list.clear();
  // No entry is selected unless BuildList finds an extra item that holds the current value.
  return -1;
}

// Both ends are included: 0 to 15 with a current value of 7 gives sixteen entries and returns 7.
// last must stay below the largest int32_t, or the loop counter overflows.
int CGridCellComboColor::FillRange(std::vector<sColourEntry>& list, int32_t first, int32_t last) const {
  list.clear();
  int selected = 0;
  for (int32_t value = first; value <= last; ++value) {
    if (value == m_value) selected = static_cast<int>(list.size());
    list.push_back({GetItemName(value), value});
  }
  return selected;
}

std::vector<sColourEntry> CGridCellComboColor::BuildList(int& selected) const {
  std::vector<sColourEntry> list;
  selected = FillList(list);
  for (const auto& item : m_extraItems) {
    // A position counts in the list as already grown by earlier items, so of two items at position
    // 0 the later one comes first.
    const auto at = static_cast<std::size_t>(std::clamp<int64_t>(item.position, 0, static_cast<int64_t>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), {item.text, item.value});
  }
  // Insertions shift the index FillList gave, so the value is searched again: in CVgaCombo value 3
  // moves from index 3 to 4. If several entries hold the value, the last one wins.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].value == m_value) selected = static_cast<int>(i);
  return list;
}

std::string CGridCellComboColor::TextOf(int32_t value) const {
  if (IsExtraValue(value)) {
    const ExtraItem* item = FindExtraItem(value);
    // An extra value without an item shows as empty text and is not passed on to GetItemName.
    return item != nullptr ? item->text : std::string();
  }
  return GetItemName(value);
}

// VGA

uint32_t CGridCellComboColorVGA::GetItemColor(int32_t value) const { return DisplayManagers::Vga16Colour(value); }

std::string CGridCellComboColorVGA::GetItemName(int32_t value) const {
  return value >= 0 && value < 16 ? kVgaNames[static_cast<std::size_t>(value)] : "";
}

void CGridCellComboColorVGA::MeasureItems(const TextWidth& width) {
  m_measuredWidth = MeasureNames(width, {kVgaNames.begin(), kVgaNames.end()});
}

int CGridCellComboColorVGA::FillList(std::vector<sColourEntry>& list) const { return FillRange(list, 0, 15); }

// Position 0 puts the item above "Black", so colour v stands at index v + 1 in the built list.
CVgaCombo::CVgaCombo() { AddExtraItem(0, kUseOwnColour, -1); }

// Chart colours

uint32_t CGridCellComboColorS52::GetItemColor(int32_t value) const {
  return DisplayManagers::ChartPaletteColour(value, m_palette);
}

std::string CGridCellComboColorS52::GetItemName(int32_t value) const { return DisplayManagers::ChartColourName(value); }

// The names do not depend on the palette, so SetPalette needs no new measuring.
void CGridCellComboColorS52::MeasureItems(const TextWidth& width) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < DisplayManagers::kChartColourCount; ++i) names.push_back(GetItemName(i));
  m_measuredWidth = MeasureNames(width, names);
}

int CGridCellComboColorS52::FillList(std::vector<sColourEntry>& list) const {
  return FillRange(list, 0, DisplayManagers::kChartColourCount - 1);
}

// RGB

std::vector<RgbInfo> ReadRgbTable(std::istream& in) {
  std::vector<RgbInfo> table;
  std::string line;
  while (std::getline(in, line)) {
    // LoadRgbTable opens the file in binary mode, so a Windows line end leaves its '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '!') continue;
    const std::string_view view(line);
    // substr throws when it starts past the end, so a short line gets an empty field, which reads
    // as 0.
    const auto field = [&](std::size_t from) { return from < view.size() ? view.substr(from, 3) : std::string_view(); };
    // Components wrap to a byte instead of being clamped: 300 becomes 44.
    const uint32_t red = static_cast<uint32_t>(FieldInteger(field(0))) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(FieldInteger(field(4))) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(FieldInteger(field(8))) & 0xFF;
    const std::string_view name = view.size() > 12 ? Trim(view.substr(12)) : std::string_view();
    if (name.empty()) continue;
    // Red goes in the lowest byte: 255, 128, 0 gives 0x000080FF.
    table.push_back({std::string(name), red | green << 8 | blue << 16});
  }
  return table;
}

std::vector<RgbInfo> LoadRgbTable() {
  std::string path;
  if (!FindSettingsFile(path, "Rgb.txt")) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return ReadRgbTable(in);
}

// Each cell made this way reads the file itself and keeps its own table.
CGridCellComboColorRGB::CGridCellComboColorRGB() : m_table(LoadRgbTable()) {}

uint32_t CGridCellComboColorRGB::GetItemColor(int32_t value) const { return static_cast<uint32_t>(value); }

// The first entry of that colour gives the name when several names share it.
std::string CGridCellComboColorRGB::GetItemName(int32_t value) const {
  for (const auto& entry : m_table)
    if (entry.colour == static_cast<uint32_t>(value)) return entry.name;
  return "?";
}

void CGridCellComboColorRGB::MeasureItems(const TextWidth& width) {
  std::vector<std::string> names;
  for (const auto& entry : m_table) names.push_back(entry.name);
  m_measuredWidth = MeasureNames(width, names);
}

int CGridCellComboColorRGB::FillList(std::vector<sColourEntry>& list) const {
  list.clear();
  int selected = 0;
  for (const auto& entry : m_table) {
    if (static_cast<int32_t>(entry.colour) == m_value && selected == 0) selected = static_cast<int>(list.size());
    list.push_back({entry.name, static_cast<int32_t>(entry.colour)});
  }
  return selected;
}

// Drawing

void DrawColourItem(CDrawContext& dc, const RECT& rect, const CGridCellComboColor& cell, int32_t value,
                    const sColourItemState& state, const sColourItemColours& colours) {
  const int saved = dc.SaveDC();
  // In a rect from 0 to 100 the quarter is 25, the swatch runs from 2 to 23 and the text starts at
  // 27.
  const int quarter = rect.Width() / 4;
  uint32_t textColour = colours.windowText;
  if (state.inList && state.selected) {
    dc.FillRect(rect, CBrush(colours.highlight));
    // The complement contrasts with the normal text colour, and the mask keeps the top byte 0:
    // black turns into 0x00FFFFFF.
    textColour = ~colours.windowText & 0x00FFFFFF;
  }
  // Set after the selection colour so that a disabled entry keeps its grey text even when
  // selected.
  if (state.inList && state.disabled) textColour = colours.inactiveCaptionText;

  int textLeft = rect.left + 2 + quarter;
  const RECT swatch{rect.left + 2, rect.top + 2, rect.left + quarter - 2, rect.bottom - 2};
  std::string label;
  if (IsExtraValue(value)) {
    label = cell.TextOf(value);
    if (cell.GetExtraWithoutSwatch()) {
      textLeft = rect.left + 4;
    } else {
      const uint32_t grey = state.inList && state.disabled ? colours.inactiveCaptionText : kExtraSwatchColour;
      dc.FillRect(swatch, CBrush(grey));
      // With a transparent background the hatch brush leaves the grey fill visible between its
      // lines.
      dc.SetBkMode(TRANSPARENT);
      dc.SelectPen(CPen(PS_SOLID, 1, 0x000000));
      dc.SelectBrush(CBrush(HS_BDIAGONAL, 0x000000));
      dc.Rectangle(swatch.left, swatch.top, swatch.right, swatch.bottom);
    }
  } else {
    label = cell.GetItemName(value);
    const uint32_t fill = state.inList && state.disabled ? colours.inactiveCaptionText : cell.GetItemColor(value);
    dc.SelectPen(CPen(PS_SOLID, 1, 0x000000));
    // The RGB cell returns its value unchanged as the colour, so any bits above the three colour
    // bytes are dropped here.
    dc.SelectBrush(CBrush(fill & 0x00FFFFFF));
    dc.Rectangle(swatch.left, swatch.top, swatch.right, swatch.bottom);
  }

  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(textColour);
  RECT textRect{textLeft, rect.top + 2, rect.right, rect.bottom};
  dc.DrawText(label, textRect, state.format);

  // The test is on the value, not the position, so the line follows the -1 entry wherever it was
  // inserted.
  if (state.inList && value == -1) {
    dc.SelectPen(CPen(PS_DOT, 1, kSeparatorColour));
    dc.MoveTo(rect.left, rect.bottom - 1);
    dc.LineTo(rect.right, rect.bottom - 1);
  }
  if (state.inList && state.selected && state.focused) {
    dc.SelectPen(CPen(PS_DOT, 1, textColour));
    // The null brush makes Rectangle draw only the outline; a filled one would cover the swatch
    // and label.
    dc.SelectBrush(CBrush::NullBrush());
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
  // Undoes the pens, brushes, text colour and background mode set above, so the next item starts
  // from the caller's state.
  dc.RestoreDC(saved);
}

}  // namespace Vyk::GridCells
