#pragma once
// For the chart tests: little-endian values laid out as a format table gives them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ChartTest {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void I16(Bytes& b, int v) { Put(b, static_cast<uint16_t>(v), 2); }
inline void I32(Bytes& b, int64_t v) { Put(b, static_cast<uint32_t>(v), 4); }
inline void F32(Bytes& b, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  Put(b, u, 4);
}
inline void F64(Bytes& b, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Put(b, u, 8);
}
// An archive string shorter than 255 bytes: a length byte, then the characters.
inline void Str(Bytes& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// The tag of a class written for the first time: 0xFFFF, schema, name length, name.
inline void NewClass(Bytes& b, int schema, const std::string& name) {
  I16(b, 0xFFFF);
  I16(b, schema);
  I16(b, static_cast<int>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}

}  // namespace ChartTest
