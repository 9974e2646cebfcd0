#pragma once
// The colour drop-down cells of the grid control, without the toolkit: their values, names and
// swatch colours, the list they fill, their measured width, the "Rgb.txt" colour-name table, and
// the drawing of one cell or list entry on the canvas (the grid and its drop-down list show the
// image).

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "DrawContext.h"
#include "GridCellTypes.h"

namespace Vyk::GridCells {

// An entry of a colour list: its text and its value (the item data).
struct sColourEntry {
  std::string text;
  int32_t value = 0;
  bool operator==(const sColourEntry&) const = default;
};

// An item added before, between or after a variant's own values: a value from -10 to -1.
struct ExtraItem {
  int position = 0;
  std::string text;
  int value = 0;
};

// Measures a text in the grid's font (pixels).
using TextWidth = std::function<int(std::string_view)>;

class CGridCellComboColor : public CGridCellCombo {
 public:
  ~CGridCellComboColor() override = default;

  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  int GetMeasuredWidth() const { return m_measuredWidth; }
  const std::vector<ExtraItem>& GetExtraItems() const { return m_extraItems; }
  bool GetExtraWithoutSwatch() const { return m_extraWithoutSwatch; }
  void SetExtraWithoutSwatch(bool on) { m_extraWithoutSwatch = on; }

  // Appends the item; values outside -10 to -1 are ignored.
  void AddExtraItem(int position, const std::string& text, int value);
  const ExtraItem* FindExtraItem(int32_t value) const;

  virtual uint32_t GetItemColor(int32_t /*value*/) const { return 0; }
  virtual std::string GetItemName(int32_t /*value*/) const { return {}; }
  // The widest name or extra text + 32 pixels.
  virtual void MeasureItems(const TextWidth& width);
  // Fills the list with the variant's values; the index to select when no entry holds the
  // current value.
  virtual int FillList(std::vector<sColourEntry>& list) const;

  // The list the drop-down shows: FillList, then each extra item inserted at its position (clamped
  // to the list), and the index to select: the entry holding the current value, else FillList's.
  std::vector<sColourEntry> BuildList(int& selected) const;
  // The text the cell shows for a value.
  std::string TextOf(int32_t value) const;

 protected:
  // Fills a list with the names of values first..last in order; returns the current value's index or 0.
  int FillRange(std::vector<sColourEntry>& list, int32_t first, int32_t last) const;
  int MeasureNames(const TextWidth& width, const std::vector<std::string>& names) const;

  int32_t m_value = 0;
  int m_measuredWidth = 0;
  std::vector<ExtraItem> m_extraItems;
  bool m_extraWithoutSwatch = false;
};

// The sixteen VGA colours, 0 to 15.
class CGridCellComboColorVGA : public CGridCellComboColor {
 public:
  uint32_t GetItemColor(int32_t value) const override;
  std::string GetItemName(int32_t value) const override;
  void MeasureItems(const TextWidth& width) override;
  int FillList(std::vector<sColourEntry>& list) const override;
};

// The VGA colours with "<Use own color>" (-1) first: the option pages' colour choice.
class CVgaCombo : public CGridCellComboColorVGA {
 public:
  static constexpr int kUseOwnColourStringId = 2165;
  static constexpr const char* kUseOwnColour = "<Use own color>";
  CVgaCombo();
};

// The 24 chart colours in one of the chart palettes (1 unless set).
class CGridCellComboColorS52 : public CGridCellComboColor {
 public:
  int32_t GetPalette() const { return m_palette; }
  void SetPalette(int32_t palette) { m_palette = palette; }
  uint32_t GetItemColor(int32_t value) const override;
  std::string GetItemName(int32_t value) const override;
  void MeasureItems(const TextWidth& width) override;
  int FillList(std::vector<sColourEntry>& list) const override;

 private:
  int32_t m_palette = 1;
};

// A named colour of the colour-name table.
struct RgbInfo {
  std::string name;
  uint32_t colour = 0;  // 0x00BBGGRR
  bool operator==(const RgbInfo&) const = default;
};

// Reads a colour-name table in the X Window System layout: red, green and blue in characters
// 0-2, 4-6 and 8-10, the name from character 12; empty lines, lines starting with '!' and lines
// without a name are skipped.
std::vector<RgbInfo> ReadRgbTable(std::istream& in);
// "Rgb.txt" from the settings folders; empty when there is none.
std::vector<RgbInfo> LoadRgbTable();

// Any colour; named from "Rgb.txt" (loaded when made), "?" when the table has no such colour.
class CGridCellComboColorRGB : public CGridCellComboColor {
 public:
  CGridCellComboColorRGB();
  explicit CGridCellComboColorRGB(std::vector<RgbInfo> table) : m_table(std::move(table)) {}
  const std::vector<RgbInfo>& GetTable() const { return m_table; }
  void SetTable(std::vector<RgbInfo> table) { m_table = std::move(table); }
  uint32_t GetItemColor(int32_t value) const override;
  std::string GetItemName(int32_t value) const override;
  void MeasureItems(const TextWidth& width) override;
  int FillList(std::vector<sColourEntry>& list) const override;

 protected:
  std::vector<RgbInfo> m_table;
};

// As the RGB cell, but starting with an empty table that its user fills.
class CGridCellComboColorRGBCustom : public CGridCellComboColorRGB {
 public:
  CGridCellComboColorRGBCustom() : CGridCellComboColorRGB(std::vector<RgbInfo>{}) {}
};

// The colours a colour item is drawn with (the system colours of the moment).
struct sColourItemColours {
  uint32_t windowText = 0x000000;
  uint32_t highlight = 0xD77800;
  uint32_t inactiveCaptionText = 0x808080;
};

// How a colour item is drawn.
struct sColourItemState {
  bool inList = false;    // an entry of the drop-down list (else the grid cell)
  bool selected = false;  // list: on the highlight colour
  bool focused = false;   // list: with a focus rectangle
  bool disabled = false;  // list: text and swatch in the inactive-caption-text colour
  uint32_t format = kFormatCellBase;
};

// The dotted line under a list entry whose data is -1.
constexpr uint32_t kSeparatorColour = 0x00FF901E;
constexpr uint32_t kExtraSwatchColour = 0x808080;

// Draws a value of the cell into rect: the swatch in the first quarter, the name beside it.
void DrawColourItem(Canvas::CDrawContext& dc, const Canvas::RECT& rect, const CGridCellComboColor& cell, int32_t value,
                    const sColourItemState& state, const sColourItemColours& colours = {});

}  // namespace Vyk::GridCells
