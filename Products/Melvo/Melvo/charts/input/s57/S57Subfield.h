#pragma once
// One subfield as the S-57 readers see it: its definition, its packed label, and its value as a
// number (binary subfields) or a text (the bytes as stored).

#include <cstdint>
#include <string>

#include "ISO8211Reader.h"
#include "S57Enumerations.h"

namespace Vyk {

struct S57Subfield {
  const SubfieldDefinition& definition;
  uint32_t label;             // packed label
  int64_t number = 0;         // signed or unsigned binary value
  const std::string* text = nullptr;  // text subfields only

  bool IsText() const { return text != nullptr; }
  uint32_t Unsigned() const { return static_cast<uint32_t>(number); }
  int32_t Signed() const { return static_cast<int32_t>(number); }
};

// Little-endian fields of a bit-string subfield (NAME, LNAM): empty string gives 0.
inline uint32_t BitsLittle(const std::string& bytes, std::size_t at, std::size_t width) {
  uint32_t v = 0;
  for (std::size_t k = 0; k < width && at + k < bytes.size(); ++k) v |= uint32_t(uint8_t(bytes[at + k])) << (8 * k);
  return v;
}

}  // namespace Vyk
