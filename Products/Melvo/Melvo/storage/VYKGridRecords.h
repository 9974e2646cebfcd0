#pragma once
// The records of the grid file ("*.grd", also ".zlg").
//
// All integers little-endian, int32 signed 32-bit, int64 signed 64-bit, doubles IEEE 754. File
// offsets are int64 from the start of the file. Every block begins with the offset of the next
// block of its chain (0 at the end).
//
// Main header, offset 0, 168 bytes
//   0    int32    magic 20031124
//   4    int32    number of section entries: 5
//   8    5 x section entry (32 bytes)
//
// Section entry, 32 bytes (entry k at 8 + 32 k)
//   0    int32    number of items         4  int32  section number k
//   8    int32    section magic          12  int32  reserved
//   16   int64    first block (0 = none) 24  int64  last block (0 = none)
//
//   k  magic     counts                     blocks
//   0  20030828  1                          settings block (first 168, last 0)
//   1  20031125  partition-index blocks     18032 bytes, 1000 entries each
//   2  20030827  layers                     136 bytes each
//   3  20031125  partitions                 40 + 1024 x record size each
//   4  20030820  0                          reserved
//
// Settings block, offset 168, 80 bytes
//   0    int64    extension block offset   8  int64  reserved
//   16   int32    kind 0                  20  int32  magic 20030828
//   24   int32    size 80                 28  int32  reserved
//   32   double   origin x                40  double origin y
//   48   double   base cell size          56  int32  index mode (1: columns counted from x = 0)
//   60   int32    smallest level-0 partition column   64 int32 largest column
//   68   int32    smallest level-0 partition row      72 int32 largest row
//   76   int32    reserved
//
// Extension block, 160 bytes
//   0    int64    further block (0)       8  int64  settings block offset, 168
//   16   int32    kind 0                  20  int32  magic 20031008
//   24   int32    size 160                28  132 bytes zero
//
// Layer block, 136 bytes
//   0    int64    next layer block        8  int64  reserved
//   16   int32    kind 2                  20  int32  magic 20030827
//   24   int32    size 136                28  int32  reserved
//   32   char[64] name, zero-terminated, at most 63 characters
//   96   int32    number of record fields (1 to 36)
//   100  uint8[36] field numbers (0 to 11) in record order, the rest 0
//
// Partition-index block, 18032 bytes
//   0    int64    next index block        8  int64  reserved
//   16   int32    kind 1                  20  int32  magic 20031125
//   24   int32    size 18032              28  int32  reserved
//   32   1000 x index entry (18 bytes, packed): entry i of the list is entry i mod 1000 of
//        block i div 1000
//
// Partition-index entry, 18 bytes
//   0    int32    partition column (0 to 65535)   4 int32 partition row (0 to 65535)
//   8    uint8    level (0 to 5)                  9 uint8 layer number
//   10   int64    partition block offset
//
// Partition block, 40 + 1024 x record size
//   0    int64    next partition block    8  int64  previous partition block (0 = first)
//   16   int32    kind 3                  20  int32  magic 20031125
//   24   int32    block size              28  int32  reserved
//   32   uint8    records written (0 when created, 1 after the first write-back)
//   33   3 bytes  reserved                36  int32  reserved
//   40   1024 records: cell (c, r) (c west to east, r south to north, 0..31) is record c + 32 r
//
// Each fixed-field record below lists its fields once, in Fields(); that one list drives both
// reading and writing (ReadFields / WriteFields).

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "LittleEndian.h"

namespace Vyk::Grid {

inline constexpr int32_t kFileMagic = 20031124;
inline constexpr int32_t kSettingsMagic = 20030828;
inline constexpr int32_t kExtensionMagic = 20031008;
inline constexpr int32_t kLayerMagic = 20030827;
inline constexpr int32_t kPartitionMagic = 20031125;  // index blocks and partition blocks
inline constexpr int32_t kReservedSectionMagic = 20030820;

inline constexpr int kSectionCount = 5;
inline constexpr int kSectionEntrySize = 32;
inline constexpr int kMainHeaderSize = 8 + kSectionCount * kSectionEntrySize;  // 168
inline constexpr int kSettingsOffset = kMainHeaderSize;                        // 168
inline constexpr int kSettingsSize = 80;
inline constexpr int kExtensionSize = 160;
inline constexpr int kLayerBlockSize = 136;
inline constexpr int kIndexEntrySize = 18;
inline constexpr int kIndexEntriesPerBlock = 1000;
inline constexpr int kIndexBlockHeadSize = 32;
inline constexpr int kIndexBlockSize = kIndexBlockHeadSize + kIndexEntriesPerBlock * kIndexEntrySize;  // 18032
inline constexpr int kPartitionHeadSize = 40;
inline constexpr int kPartitionSide = 32;
inline constexpr int kPartitionCells = kPartitionSide * kPartitionSide;  // 1024
inline constexpr int kLayerNameSize = 64;
inline constexpr int kMaxLayerFields = 36;
inline constexpr int32_t kCentreIndex = 32768;
inline constexpr int32_t kMaxIndex = 65535;

enum eSection : int { kSectionSettings = 0, kSectionIndex = 1, kSectionLayers = 2, kSectionPartitions = 3, kSectionReserved = 4 };
inline constexpr std::array<int32_t, kSectionCount> kSectionMagics = {kSettingsMagic, kPartitionMagic, kLayerMagic,
                                                                      kPartitionMagic, kReservedSectionMagic};

enum eBlockKind : int32_t { kKindSettings = 0, kKindIndex = 1, kKindLayer = 2, kKindPartition = 3 };

// Reads or writes every field a record lists in Fields(r, f): f(offset, member). Arithmetic
// members go through the little-endian helpers; byte arrays are copied as they stand.
template <class R>
void ReadFields(R& record, const uint8_t* p) {
  R::Fields(record, [p](int offset, auto& member) {
    using T = std::remove_reference_t<decltype(member)>;
    if constexpr (std::is_arithmetic_v<T>) member = LE::Get<T>(p + offset);
    else for (std::size_t i = 0; i < member.size(); ++i) member[i] = static_cast<typename T::value_type>(p[offset + i]);
  });
}

template <class R>
void WriteFields(const R& record, uint8_t* p) {
  R::Fields(record, [p](int offset, const auto& member) {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(member)>>;
    if constexpr (std::is_arithmetic_v<T>) LE::Put<T>(p + offset, member);
    else for (std::size_t i = 0; i < member.size(); ++i) p[offset + i] = static_cast<uint8_t>(member[i]);
  });
}

struct sSectionEntry {
  int32_t count = 0;
  int32_t number = 0;
  int32_t magic = 0;
  int32_t reserved = 0;
  int64_t first = 0;
  int64_t last = 0;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f(0, r.count), f(4, r.number), f(8, r.magic), f(12, r.reserved), f(16, r.first), f(24, r.last);
  }
};

// The block head shared by settings, extension, layer and index blocks (32 bytes).
struct sBlockHead {
  int64_t next = 0;
  int64_t second = 0;  // reserved; the extension block keeps the settings offset here
  int32_t kind = 0;
  int32_t magic = 0;
  int32_t size = 0;
  int32_t reserved = 0;

  static constexpr int kSize = 32;
  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f(0, r.next), f(8, r.second), f(16, r.kind), f(20, r.magic), f(24, r.size), f(28, r.reserved);
  }
};

struct sMainHeader {
  int32_t magic = kFileMagic;
  int32_t sectionCount = kSectionCount;
  std::array<sSectionEntry, kSectionCount> sections{};

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f(0, r.magic), f(4, r.sectionCount);
    for (int k = 0; k < kSectionCount; ++k)
      sSectionEntry::Fields(r.sections[k], [&](int offset, auto& m) { f(8 + kSectionEntrySize * k + offset, m); });
  }
};

struct sSettingsBlock {
  sBlockHead head{0, 0, kKindSettings, kSettingsMagic, kSettingsSize, 0};  // head.next: extension offset
  double originX = 0.0;
  double originY = 0.0;
  double baseCellSize = 1.0;
  int32_t indexMode = 0;
  int32_t minColumn = kCentreIndex;
  int32_t maxColumn = kCentreIndex;
  int32_t minRow = kCentreIndex;
  int32_t maxRow = kCentreIndex;
  int32_t reserved = 0;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    sBlockHead::Fields(r.head, f);
    f(32, r.originX), f(40, r.originY), f(48, r.baseCellSize), f(56, r.indexMode), f(60, r.minColumn),
        f(64, r.maxColumn), f(68, r.minRow), f(72, r.maxRow), f(76, r.reserved);
  }
};

struct sExtensionBlock {
  sBlockHead head{0, kSettingsOffset, kKindSettings, kExtensionMagic, kExtensionSize, 0};
  // bytes 28..159 are reserved zeros (the head's reserved word is the first four of them)
  template <class R, class F>
  static void Fields(R& r, F&& f) {
    sBlockHead::Fields(r.head, f);
  }
};

struct sLayerBlock {
  sBlockHead head{0, 0, kKindLayer, kLayerMagic, kLayerBlockSize, 0};
  std::array<char, kLayerNameSize> name{};
  int32_t fieldCount = 0;
  std::array<uint8_t, kMaxLayerFields> fields{};

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    sBlockHead::Fields(r.head, f);
    f(32, r.name), f(96, r.fieldCount), f(100, r.fields);
  }
};

struct sIndexEntry {
  int32_t column = 0;
  int32_t row = 0;
  uint8_t level = 0;
  uint8_t layer = 0;
  int64_t offset = 0;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f(0, r.column), f(4, r.row), f(8, r.level), f(9, r.layer), f(10, r.offset);
  }
};

struct sPartitionHead {
  int64_t next = 0;
  int64_t previous = 0;
  int32_t kind = kKindPartition;
  int32_t magic = kPartitionMagic;
  int32_t size = 0;
  int32_t reserved = 0;
  uint8_t written = 0;
  std::array<uint8_t, 3> reserved2{};
  int32_t reserved3 = 0;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f(0, r.next), f(8, r.previous), f(16, r.kind), f(20, r.magic), f(24, r.size), f(28, r.reserved),
        f(32, r.written), f(33, r.reserved2), f(36, r.reserved3);
  }
};

}  // namespace Vyk::Grid
