#pragma once
// The family-wide string table.

#include <cstddef>

namespace Ulmet {

inline constexpr unsigned kStringSeparator = 20190;  // "Separator"
inline constexpr unsigned kStringEmptyToolbar = 20191;  // "A toolbar must contain at least one item. ..."

// The text of the identifier; null when the table has none.
const char* StringOf(unsigned identifier);
std::size_t StringCount();

}  // namespace Ulmet
