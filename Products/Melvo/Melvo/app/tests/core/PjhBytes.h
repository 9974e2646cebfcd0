#pragma once
// Project settings files laid out by hand for the tests, field by field as the format's tables
// give them (not through the reader's record layouts): little-endian numbers, archive strings
// with their one-byte length, zero-padded char[260] fields and 288-byte range entries.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteLists.h"

namespace PjhTest {

using Vyk::Test::Bytes;

inline Bytes U8(int v) { return {static_cast<uint8_t>(v)}; }
inline Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
inline Bytes I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
inline Bytes F64(double d) {
  const auto bits = std::bit_cast<uint64_t>(d);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return out;
}
// An archive string shorter than 255 bytes: its length byte, then the bytes.
inline Bytes Str(const std::string& text) {
  Bytes out;
  out.push_back(static_cast<uint8_t>(text.size()));
  for (char c : text) out.push_back(static_cast<uint8_t>(c));
  return out;
}
// A char[260] field: the text, then zeros to 260 bytes (the text may fill all 260).
inline Bytes Fixed(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.resize(260, 0);
  return out;
}
// A range entry: int32 flag, 4 padding bytes, double minimum, double maximum, char[260] name,
// 4 padding bytes.
inline Bytes Range(int32_t flag, double minimum, double maximum, const std::string& name) {
  return Vyk::Test::Cat({I32(flag), Bytes(4, 0), F64(minimum), F64(maximum), Fixed(name), Bytes(4, 0)});
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// The fields of a file of any version; each version writes the ones its table lists.
struct sFile {
  int version = 8;
  std::string projectFolder = "/old/project";  // version 1 only
  std::string sharedRoot = "/srv/shared";
  std::string secondString = "second";
  std::string databaseName = "survey.db";
  uint32_t mask = 0xF9FFFFFF;
  std::string lastString = "last";
  int32_t lastFlag = 0;
  // Project values 1 to 12 at [1] to [12] ([0] unused).
  int32_t values[13] = {0, 3, 4, 1, 0, 77, 2, 1, 0, 3, 2, 1, -13};
  int32_t singleMap = 0;
  std::string colourMapFolder = "/maps";
  std::string singleFile = "single.clr";
  std::string secondName = "name2";
  // The entry (table 2, entry 3) is given; every other entry is flag 0, range (t, e), "t_e.clr".
  std::string extraName = "extra";
  // Versions 4 to 6 and 1 to 3.
  std::string oldPath = "C:\\maps\\depth.clr";
  double minima[6] = {-30, -3, -1, 7, 8, -6};
  double maxima[6] = {1, 3, 2, 9, 10, 6};

  Bytes Build() const {
    Bytes b = U8(version);
    if (version == 1) Append(b, Str(projectFolder));
    Append(b, Str(sharedRoot));
    Append(b, Str(version >= 4 ? secondString : "ignored1"));
    Append(b, Str(version >= 4 ? "" : "ignored2"));
    Append(b, Str(databaseName));
    Append(b, U32(mask));
    if (version >= 3) {
      Append(b, Str(lastString));
      Append(b, I32(lastFlag));
    }
    if (version >= 7) {
      for (int n : {7, 8, 10, 1, 6, 4, 3, 9, 2, 5, 11, 12}) Append(b, I32(values[n]));
      Append(b, I32(singleMap));
      Append(b, Fixed(colourMapFolder));
      Append(b, Fixed(singleFile));
      Append(b, Fixed(secondName));
      for (int t = 0; t < 5; ++t)
        for (int e = 0; e < 7; ++e) {
          if (t == 2 && e == 3) Append(b, Range(1, -7.5, 42.25, "shallow.clr"));
          else Append(b, Range(0, t, e, std::to_string(t) + "_" + std::to_string(e) + ".clr"));
        }
      if (version == 8) {
        Append(b, Fixed(extraName));
        for (int i = 0; i < 2048; ++i) b.push_back(static_cast<uint8_t>(i * 7));
      }
    } else if (version >= 4) {
      if (version >= 5) {
        for (int n : {7, 8, 10, 1, 6, 4, 3, 9, 2, 5}) Append(b, I32(values[n]));
      } else {
        for (int n : {7, 8, 1, 6, 4, 3, 9, 2, 5}) Append(b, I32(values[n]));
      }
      for (double d : maxima) Append(b, F64(d));
      for (double d : minima) Append(b, F64(d));
      Append(b, Fixed(oldPath));
      if (version == 6) Append(b, Fixed("ignored"));
    } else {
      // The old block: values 1-5, path, six minima, six maxima, values 6-8, 4 bytes.
      for (int n = 1; n <= 5; ++n) Append(b, I32(values[n]));
      Append(b, Fixed(oldPath));
      for (double d : minima) Append(b, F64(d));
      for (double d : maxima) Append(b, F64(d));
      for (int n = 6; n <= 8; ++n) Append(b, I32(values[n]));
      Append(b, Bytes(4, 0));
    }
    return b;
  }
};

}  // namespace PjhTest
