#pragma once
// The masked-edit cell of the grid control: the mask, its kind and options that the cell hands
// to its in-place editor, and an optional font record of its own. What a mask accepts is asked of
// an IGridEditMask made by the installed factory; until the masked-edit field installs its own,
// every mask accepts any text unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vyk::GridCells {

class IGridEditMask {
 public:
  virtual ~IGridEditMask() = default;
  // Whether ch may be typed at position pos of text.
  virtual bool AcceptChar(const std::string& text, std::size_t pos, char ch) const = 0;
  // The text the cell keeps when the edit ends.
  virtual std::string Complete(const std::string& text) const = 0;
};

using GridEditMaskFactory =
    std::function<std::unique_ptr<IGridEditMask>(const std::string& mask, int kind, uint32_t options)>;

// Installs the factory masked-edit cells use (an empty one restores the pass-through mask).
void SetGridEditMaskFactory(GridEditMaskFactory factory);
std::unique_ptr<IGridEditMask> MakeGridEditMask(const std::string& mask, int kind, uint32_t options);

// A font description of the cell's own: a copy of 60 bytes, as the caller stored it.
using GridFontRecord = std::array<uint8_t, 60>;

// What a font record says: the layout of a Windows LOGFONTA (five little-endian 32-bit numbers:
// height, width, escapement, orientation, weight; eight bytes: italic, underline, strike-out,
// character set, three precision bytes, pitch and family; then a face name of 32 bytes ending in 0).
struct sGridFontDescription {
  int height = 0;  // pixels; the record's height without its sign
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string face;
};
sGridFontDescription DecodeGridFontRecord(const GridFontRecord& record);

struct CGridCellMaskedEdit {
  std::string mask;
  int kind = 0;
  uint32_t options = 0;
  std::optional<GridFontRecord> font;  // unset: the grid's default font
};

}  // namespace Vyk::GridCells
