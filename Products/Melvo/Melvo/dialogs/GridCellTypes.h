#pragma once
// The typed cells of the program's grid control, without the toolkit: which cell a set of type
// bits makes, with its buttons, colours and read-only state; the typed value getters' parsing;
// the combo cell's options with their data; column fitting. The grid window (dialogs/windows)
// applies what these decide.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vyk::GridCells {

// Type bits of a cell; several may be combined.
enum : uint32_t {
  kPlain = 0x0001,           // plain cell, margin
  kHighlight = 0x0002,       // plain cell on the button-highlight background
  kCheck = 0x0004,           // check box
  kCombo = 0x0008,           // drop-down list
  kImageFromText = 0x0010,   // image index from the text
  kBrowseButton = 0x0020,    // one push button ("..." beside the text, or "Browse...")
  kScrollButtons = 0x0040,   // up and down arrows at the right
  kTime = 0x0080,            // time picker
  kShortDate = 0x0100,       // short-date picker
  kMaskedEdit = 0x0200,      // masked edit
  kTooltipReadOnly = 0x0400, // read-only on the tooltip background
  kDisabled = 0x0800,        // grey, read-only, buttons inactive
  kCaptionReadOnly = 0x1000, // read-only on the inactive-caption colour
  kFixedTooltip = 0x2000,    // a fixed cell on the tooltip background
  kLink = 0x4000,            // hyperlink (grid control) or full-cell button (free setter)
  kFullButton = 0x8000,      // full-cell button with the cell text (grid control only)
};

// Text format bits of a cell (the drawing flags of DrawText).
enum : uint32_t { kFormatCellBase = 0x824, kFormatDateTime = 0x8824, kFormatRight = 0x2, kFormatCentre = 0x1 };

// Which of the two setters decides: the grid control's own, or the free one for any grid whose
// button cells share the caller's button data.
enum class ESetter { GridControl, FreeFunction };

enum class ECellClass { Plain, Check, Combo, Button, DateTime, MaskedEdit, Hyperlink };
enum class EDateStyle { None, Time, ShortDate };

// The system colours a cell may take.
enum class ESysColour { Unset, ButtonText, GrayText, ButtonHighlight, ButtonFace, InactiveCaption, InfoBackground, InactiveBorder };

// One button of a button cell, in the order it is set up.
enum : int { kFramePush = 4, kFrameScroll = 3 };
enum : unsigned { kStatePush = 0x10, kStateInactive = 0x100, kStateScrollUp = 0, kStateScrollDown = 1 };
enum class EButtonPlace : int { WholeCell = 0, Left = 1, Right = 2 };
struct sButtonSetup {
  int index = 0;
  int frameType = kFramePush;
  unsigned state = kStatePush;
  EButtonPlace placement = EButtonPlace::WholeCell;
  int width = 0;  // 0: the whole cell
  bool radioGroup = false;
  std::string text;
  bool operator==(const sButtonSetup&) const = default;
};

// Everything a setter decides for one cell.
struct sCellPlan {
  ECellClass cellClass = ECellClass::Plain;
  bool fixed = false;
  uint32_t format = 0;
  std::optional<int> margin;      // unset: the default cell's
  bool checkEnabled = true;
  int comboStyle = 0;             // 3, or 0x103 sorted; 0 when not a combo
  std::vector<sButtonSetup> buttons;
  EDateStyle dateStyle = EDateStyle::None;
  std::optional<int> imageFromText;
  bool setText = true;
  ESysColour textColour = ESysColour::Unset;
  ESysColour background = ESysColour::Unset;
  bool readOnly = false;
};

// The cell the bits make. scrollBarWidth is the width of a vertical scroll bar (the small
// "..." button is one pixel wider).
sCellPlan PlanCell(ESetter setter, uint32_t bits, bool fixed, std::string_view text, uint32_t format, int margin,
                   bool sorted, int scrollBarWidth);

// The image index that the text of a kImageFromText cell gives: the absolute value of its
// leading integer modulo 16; none for an empty text.
std::optional<int> ImageFromText(std::string_view text);

// The typed getters' parsing. Spaces around the text are ignored; the text may hold only digits
// and '-' (and '.' for the float), and its leading number is taken. A number that does not fit
// the type is bad text like a letter.
enum class EParse { Good, Bad, Negative };
EParse ParseIntText(std::string_view text, bool allowNegative, int32_t& value);
EParse ParseFloatText(std::string_view text, float& value);
// How a repaired cell shows its value: "%d" and "%0.2f", never in the process locale.
std::string FormatIntValue(int32_t value);
std::string FormatFloatValue(float value);

// The options of a combo cell with their 32-bit data.
class CGridCellCombo {
 public:
  virtual ~CGridCellCombo() = default;
  // Both lists, the same length; otherwise the cell is left without options and false returned.
  bool SetOptions(const std::vector<std::string>& texts, const std::vector<int32_t>& data);
  const std::vector<std::string>& GetOptions() const { return m_texts; }
  const std::vector<int32_t>& GetOptionData() const { return m_data; }
  // The data of the first option with this text, ignoring case; -1 when none.
  int32_t DataOfText(std::string_view text) const;
  // The text of the first option with this data; empty when none.
  std::string TextOfData(int32_t data) const;
  // The index of the first option with this data; -1 when none.
  int IndexOfData(int32_t data) const;

 private:
  std::vector<std::string> m_texts;
  std::vector<int32_t> m_data;
};

// Column fitting. widths: the current widths of all columns; natural: each column's widest
// cell (used when proportional). Returns the new widths. Columns before the first one widened
// keep their width: the first is 0 when fixed columns are expanded, else the fixed column count
// but never before column 1. Proportional fitting over columns whose natural widths are all 0
// widens them evenly. No width falls below 0.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& natural, int clientWidth,
                                 int fixedColumns, bool expandFixed, bool proportional);

}  // namespace Vyk::GridCells
