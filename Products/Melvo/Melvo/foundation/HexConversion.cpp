/*
 * Turns hex text into a number, most significant digit first: "1F" gives 1 * 16 + 15 = 31.
 */
#include "HexConversion.h"

namespace Vyk {

unsigned HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  throw hex_error();
}

uint32_t hex_to_unsigned(const std::string& text) {
  // Eight digits fill exactly 32 bits, so the loop cannot overflow.
  if (text.size() > 8) throw hex_overflow();
  uint32_t value = 0;
  for (const char c : text) value = value * 16u + HexDigitValue(c);
  return value;
}

}  // namespace Vyk
