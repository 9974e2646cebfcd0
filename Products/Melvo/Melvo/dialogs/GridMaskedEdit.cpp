/*
 * Decodes a cell's font record and makes edit masks through one factory shared by the whole
 * process. MakeGridEditMask falls back to a pass-through mask when no factory is installed or the
 * factory returns null, so callers need no null check.
 */
#include "GridMaskedEdit.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace Vyk::GridCells {

namespace {

class CPassThroughMask : public IGridEditMask {
 public:
  bool AcceptChar(const std::string&, std::size_t, char) const override { return true; }
  std::string Complete(const std::string& text) const override { return text; }
};

// The mutex and factory are built on first use, so even a static initialiser elsewhere can install
// a factory.
std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}
GridEditMaskFactory& Factory() {
  static GridEditMaskFactory factory;
  return factory;
}

}  // namespace

sGridFontDescription DecodeGridFontRecord(const GridFontRecord& record) {
  const auto number = [&record](std::size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(record[at]) | static_cast<uint32_t>(record[at + 1]) << 8 |
                                static_cast<uint32_t>(record[at + 2]) << 16 | static_cast<uint32_t>(record[at + 3]) << 24);
  };
  sGridFontDescription font;
  // Widened to 64 bits because the lowest 32-bit number has no positive counterpart; -12 gives 12.
  const int64_t height = number(0);
  font.height = static_cast<int>(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX));
  font.weight = number(16);
  font.italic = record[20] != 0;
  font.underline = record[21] != 0;
  font.strikeOut = record[22] != 0;
  std::size_t length = 0;
  while (length < 32 && record[28 + length] != 0) ++length;  // a face without its 0 stops at the record's end
  font.face.assign(reinterpret_cast<const char*>(record.data() + 28), length);
  return font;
}

void SetGridEditMaskFactory(GridEditMaskFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

std::unique_ptr<IGridEditMask> MakeGridEditMask(const std::string& mask, int kind, uint32_t options) {
  GridEditMaskFactory factory;
  {
    // Only the copy is made under the lock, so a factory may call SetGridEditMaskFactory without
    // deadlock.
    std::lock_guard lock(FactoryMutex());
    factory = Factory();
  }
  if (factory) {
    if (auto made = factory(mask, kind, options)) return made;
  }
  return std::make_unique<CPassThroughMask>();
}

}  // namespace Vyk::GridCells
