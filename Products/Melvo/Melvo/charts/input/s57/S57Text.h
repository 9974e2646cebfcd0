#pragma once
// Text conversions of the S-57 readers: Latin-1 (lexical levels 0 and 1) and UCS-2
// little-endian (lexical level 2) to UTF-8.

#include <string>

#include "Unicode.h"

namespace Vyk::S57 {

// UCS-2 little-endian bytes to UTF-8; false (out unchanged) for an odd byte count or an
// unpaired surrogate.
inline bool Ucs2ToUtf8(const std::string& bytes, std::string& out) {
  if (bytes.size() % 2 != 0) return false;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  try {
    out = utf16_to_utf8(units);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace Vyk::S57
