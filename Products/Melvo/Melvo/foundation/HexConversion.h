#pragma once
// Short hexadecimal texts to numbers, for the text readers (presentation lookups use it for
// single character codes). Nothing is partly converted: a bad text throws.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vyk {

class hex_error : public std::runtime_error {
 public:
  hex_error() : std::runtime_error("illegal character in hex conversion") {}
};

class hex_overflow : public std::runtime_error {
 public:
  hex_overflow() : std::runtime_error("value overflow in hex conversion") {}
};

// '0'-'9', 'a'-'f', 'A'-'F' to 0-15; any other character throws hex_error.
unsigned HexDigitValue(char c);
// Up to 8 hex digits to a 32-bit value ("" gives 0); more than 8 characters throw hex_overflow
// whatever they are, a character that is no hex digit (the x of "0x" too) throws hex_error.
uint32_t hex_to_unsigned(const std::string& text);

}  // namespace Vyk
