#include "GridMaskedEdit.h"

#include <mutex>

namespace Vyk::GridCells {

namespace {

class CPassThroughMask : public IGridEditMask {
 public:
  bool AcceptChar(const std::string&, std::size_t, char) const override { return true; }
  std::string Complete(const std::string& text) const override { return text; }
};

std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}
GridEditMaskFactory& Factory() {
  static GridEditMaskFactory factory;
  return factory;
}

}  // namespace

void SetGridEditMaskFactory(GridEditMaskFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

std::unique_ptr<IGridEditMask> MakeGridEditMask(const std::string& mask, int kind, uint32_t options) {
  GridEditMaskFactory factory;
  {
    std::lock_guard lock(FactoryMutex());
    factory = Factory();
  }
  if (factory) {
    if (auto made = factory(mask, kind, options)) return made;
  }
  return std::make_unique<CPassThroughMask>();
}

}  // namespace Vyk::GridCells
