#pragma once
// Helpers for the grid tests: byte puts into a buffer, and a hand-made grid file laid out from
// the record tables (independently of the grid's writer).

#include <cstdint>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "TempFolder.h"

namespace GridTest {

template <class T>
void Put(std::vector<uint8_t>& b, std::size_t at, T v) {
  Vyk::LE::Put<T>(b.data() + at, v);
}
template <class T>
T Get(const std::vector<uint8_t>& b, std::size_t at) {
  return Vyk::LE::Get<T>(b.data() + at);
}

// Main header, settings block at 168 (extension offset `extension`) and the five section
// entries with their magics; counts and chain offsets as given.
inline void PutSection(std::vector<uint8_t>& b, int k, int32_t count, int64_t first, int64_t last) {
  static const int32_t magics[5] = {20030828, 20031125, 20030827, 20031125, 20030820};
  const std::size_t at = 8 + 32 * k;
  Put<int32_t>(b, at, count);
  Put<int32_t>(b, at + 4, k);
  Put<int32_t>(b, at + 8, magics[k]);
  Put<int64_t>(b, at + 16, first);
  Put<int64_t>(b, at + 24, last);
}

inline void PutHeader(std::vector<uint8_t>& b, int64_t extension, double originX, double originY, double base,
                      int32_t minColumn = 32768, int32_t maxColumn = 32768, int32_t minRow = 32768,
                      int32_t maxRow = 32768) {
  Put<int32_t>(b, 0, 20031124);
  Put<int32_t>(b, 4, 5);
  PutSection(b, 0, 1, 168, 0);
  for (int k = 1; k < 5; ++k) PutSection(b, k, 0, 0, 0);
  Put<int64_t>(b, 168 + 0, extension);
  Put<int32_t>(b, 168 + 16, 0);
  Put<int32_t>(b, 168 + 20, 20030828);
  Put<int32_t>(b, 168 + 24, 80);
  Put<double>(b, 168 + 32, originX);
  Put<double>(b, 168 + 40, originY);
  Put<double>(b, 168 + 48, base);
  Put<int32_t>(b, 168 + 56, 0);
  Put<int32_t>(b, 168 + 60, minColumn);
  Put<int32_t>(b, 168 + 64, maxColumn);
  Put<int32_t>(b, 168 + 68, minRow);
  Put<int32_t>(b, 168 + 72, maxRow);
}

inline void PutExtension(std::vector<uint8_t>& b, std::size_t at) {
  Put<int64_t>(b, at + 8, 168);
  Put<int32_t>(b, at + 20, 20031008);
  Put<int32_t>(b, at + 24, 160);
}

inline void PutLayer(std::vector<uint8_t>& b, std::size_t at, const std::string& name,
                     const std::vector<uint8_t>& fields, int64_t next = 0) {
  Put<int64_t>(b, at, next);
  Put<int32_t>(b, at + 16, 2);
  Put<int32_t>(b, at + 20, 20030827);
  Put<int32_t>(b, at + 24, 136);
  for (std::size_t i = 0; i < name.size(); ++i) b[at + 32 + i] = static_cast<uint8_t>(name[i]);
  Put<int32_t>(b, at + 96, static_cast<int32_t>(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) b[at + 100 + i] = fields[i];
}

inline void PutIndexBlockHead(std::vector<uint8_t>& b, std::size_t at, int64_t next = 0) {
  Put<int64_t>(b, at, next);
  Put<int32_t>(b, at + 16, 1);
  Put<int32_t>(b, at + 20, 20031125);
  Put<int32_t>(b, at + 24, 18032);
}

inline void PutIndexEntry(std::vector<uint8_t>& b, std::size_t at, int32_t column, int32_t row, uint8_t level,
                          uint8_t layer, int64_t offset) {
  Put<int32_t>(b, at, column);
  Put<int32_t>(b, at + 4, row);
  b[at + 8] = level;
  b[at + 9] = layer;
  Put<int64_t>(b, at + 10, offset);
}

inline void PutPartitionHead(std::vector<uint8_t>& b, std::size_t at, int32_t size, uint8_t written,
                             int64_t next = 0, int64_t previous = 0) {
  Put<int64_t>(b, at, next);
  Put<int64_t>(b, at + 8, previous);
  Put<int32_t>(b, at + 16, 3);
  Put<int32_t>(b, at + 20, 20031125);
  Put<int32_t>(b, at + 24, size);
  b[at + 32] = written;
}

// The hand-made file of the tests: origin (500, 600), base cell 2, one layer "DEPTHS" with the
// fields 0 and 1 (5-byte records), one level-0 partition (32768, 32768) whose cell (3, 2)
// holds flags 1 and count 7, and cell (31, 31) flags 1 and count 2.
//   0 header | 168 settings | 248 extension | 408 layer | 544 index block | 18576 partition
//   (40 + 1024 x 5 = 5160 bytes) | 23736 end
struct sHandMade {
  static constexpr std::size_t kLayer = 408, kIndex = 544, kPartition = 18576, kPartitionSize = 5160;
  static constexpr std::size_t kLength = kPartition + kPartitionSize;
  static std::vector<uint8_t> Bytes() {
    std::vector<uint8_t> b(kLength, 0);
    PutHeader(b, 248, 500.0, 600.0, 2.0);
    PutSection(b, 1, 1, kIndex, kIndex);
    PutSection(b, 2, 1, kLayer, kLayer);
    PutSection(b, 3, 1, kPartition, kPartition);
    PutExtension(b, 248);
    PutLayer(b, kLayer, "DEPTHS", {0, 1});
    PutIndexBlockHead(b, kIndex);
    PutIndexEntry(b, kIndex + 32, 32768, 32768, 0, 0, kPartition);
    PutPartitionHead(b, kPartition, static_cast<int32_t>(kPartitionSize), 1);
    const std::size_t cell = kPartition + 40 + 5 * (3 + 32 * 2);
    b[cell] = 1;
    Put<int32_t>(b, cell + 1, 7);
    const std::size_t last = kPartition + 40 + 5 * (31 + 32 * 31);
    b[last] = 1;
    Put<int32_t>(b, last + 1, 2);
    return b;
  }
};

}  // namespace GridTest
