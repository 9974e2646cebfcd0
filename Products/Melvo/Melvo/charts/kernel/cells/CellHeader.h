#pragma once
// Reading a cell's header values as the kernel's cell code needs them: a value that is absent or
// of another type counts as missing, and a missing usage or compilation scale reads as 0, so a
// damaged header never throws out of the selection.

#include <cstdint>
#include <optional>
#include <string>

#include "Cell.h"

namespace Vyk::S57 {

inline constexpr int HeaderCodeINTU = 64004;
inline constexpr int HeaderCodeCSCL = 64105;

inline std::optional<int32_t> CellHeaderInteger(const CCell& cell, int code) {
  const auto it = cell.Header().find(code);
  if (it == cell.Header().end()) return std::nullopt;
  if (const auto* value = std::get_if<int32_t>(&it->second)) return *value;
  return std::nullopt;
}

inline int32_t CellUsageValue(const CCell& cell) { return CellHeaderInteger(cell, HeaderCodeINTU).value_or(0); }
inline int32_t CellCompilationScale(const CCell& cell) { return CellHeaderInteger(cell, HeaderCodeCSCL).value_or(0); }

}  // namespace Vyk::S57
