#pragma once
// The plug-in's identity and string table: type 8 (terrain-model import), actions 3, and the
// texts 1 to 11 that its exports and dialogs show. Constant data: the plug-in keeps no state.

#include <cstdint>

namespace VYK::ZLD2::PlugIn {

inline constexpr uint32_t kType = 8;
inline constexpr uint32_t kActions = 3;

// Entry n of the string table; null outside 1..11.
const char* String(int entry);

}  // namespace VYK::ZLD2::PlugIn
