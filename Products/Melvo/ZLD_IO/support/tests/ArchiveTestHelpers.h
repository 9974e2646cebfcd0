#pragma once
// Small helpers for the archive tests: byte vectors written as hex lists.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ArchiveTest {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Repeat(uint8_t value, std::size_t count) { return Bytes(count, value); }

inline Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace ArchiveTest
