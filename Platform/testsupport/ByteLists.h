#pragma once
// For tests: expected bytes written as lists in the test, as a file's bytes are laid out on paper.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Vyk::Test {

using Bytes = std::vector<uint8_t>;

// B({0xFF, 0x01}): bytes from a list of values 0-255.
inline Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The parts one after the other.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Repeat(uint8_t value, std::size_t count) { return Bytes(count, value); }

// The bytes of a text, without a terminator.
inline Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace Vyk::Test
