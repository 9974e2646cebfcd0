#pragma once
// The records of the ZLD2 terrain-model file ("*.zld").
//
// Every integer is little-endian two's complement, floats are IEEE 754, wide characters are
// UTF-16 code units, records are packed. Offsets are absolute from the start of the file.
// Version stamps are decimal dates yyyymmdd.
//
// File header, offset 0, 1408 bytes
//   0    int32    magic: 20090618 (written), 20050315 (also accepted)
//   4    int32    block-type entries in use, 0..50
//   8    50 x block-type entry (28 bytes each); unused entries are zero
//
// Block-type entry, 28 bytes
//   0    int32    number of blocks in the chain
//   4    int32    block type
//   8    int32    version date of the type
//   12   int64    header offset of the first block (0 = none)
//   20   int64    header offset of the last block (0 = none)
//
// Block header, 28 bytes, directly followed by the payload (payload offset = header + 28)
//   0    int64    next block header of the same type (0 = last)
//   8    int64    previous block header (0 = first)
//   16   int32    block type
//   20   int32    version date
//   24   int32    payload size in bytes
//
// Block types (103 is not used)
//   type  content                version   payload
//   100   model header           20050225  82
//   101   section directory      20040427  34004  = int32 count + 1000 x section descriptor
//   102   section soundings      20050225  4 + size x 30 (150004 for 5000 soundings)
//   104   line files             20050225  128004 = int32 count + 50 x 2560
//   105   systems                20050225  5324   = int32 count + 10 x 532
//   106   transducers            20050225  364    = int32 count + 10 x 36
//   107   pings                  20050225  32004  = int32 count + 1000 x 32
//   108   validation nodes       20050908  3604   = int32 count + 100 x 36
//   109   strings                20060111  41044  = int32 count + 10 x 4104
//   110   transducer positions   20060606  32004  = int32 count + 1000 x 32
//   111   model information      20101021  256
//
// Model header (payload of type 100), 82 bytes
//   0    double   5000.0 (the "header value")
//   8    int32    section size (soundings per section, 5000)
//   12   double   smallest x      20 double largest x
//   28   double   smallest y      36 double largest y
//   44   double   smallest height 52 double largest height
//   60   double   sum of heights
//   68   uint8    deepest section level in use
//   69   int64    number of soundings
//   77   int32    number of sections
//   81   uint8    zero
//
// Model information (payload of type 111), 256 bytes
//   0    uint8    length of the Q-value name, 0..19 (0 = TPE model)
//   1    19 x UTF-16 Q-value name (not terminated)
//   39   2 bytes  zero
//   41   uint8    spot-sounding flag
//   42   214 bytes zero
//
// Section descriptor, 34 bytes
//   0    uint8    zero
//   1    int32    section id = 1000 x (directory block number) + slot
//   5    int32    parent section id, -1 for a root
//   9    double   x of the lower-left corner   17 double y of the lower-left corner
//   25   int64    payload offset of the section's sounding block (type 102)
//   33   uint8    level (0 = root square of 5000 x 5000)
//
// Sounding, 30 bytes
//   0    uint32   x fraction of the root square: x = 5000 floor(x / 5000) + v / 4294967295 x 5000
//   4    uint32   y fraction, the same way
//   8    float    height as added
//   12   int16    height correction in hundredths (x10 with attribute bit 23, x100 with bit 24)
//   14   uint32   quality: TPE model: low 16 bits horizontal, high 16 bits vertical TPE (signed,
//                 hundredths); Q model: the Q value as a float
//   18   int32    ping index (-1 = none)
//   22   int16    beam number
//   24   int32    attribute word
//   28   uint16   cleaning flags (bit 7 = changed in memory, never returned to callers)

#include <array>
#include <cstdint>
#include <limits>

#include "LittleEndian.h"

namespace VYK::ZLD2 {

inline constexpr int32_t kMagic = 20090618;         // written by this program
inline constexpr int32_t kMagicEarlier = 20050315;  // accepted when opening
inline constexpr bool IsKnownMagic(int32_t m) { return m == kMagic || m == kMagicEarlier; }

inline constexpr int kMaxBlockTypes = 50;
inline constexpr int kBlockTypeEntrySize = 28;
inline constexpr int kFileHeaderSize = 8 + kMaxBlockTypes * kBlockTypeEntrySize;  // 1408
inline constexpr int kBlockHeaderSize = 28;

inline constexpr int32_t kTypeModelHeader = 100;
inline constexpr int32_t kTypeDirectory = 101;
inline constexpr int32_t kTypeSoundings = 102;
inline constexpr int32_t kTypeLineFiles = 104;
inline constexpr int32_t kTypeSystems = 105;
inline constexpr int32_t kTypeTransducers = 106;
inline constexpr int32_t kTypePings = 107;
inline constexpr int32_t kTypeValidationNodes = 108;
inline constexpr int32_t kTypeStrings = 109;
inline constexpr int32_t kTypeTransducerPositions = 110;
inline constexpr int32_t kTypeModelInfo = 111;

inline constexpr int32_t kVersionModelHeader = 20050225;
inline constexpr int32_t kVersionDirectory = 20040427;
inline constexpr int32_t kVersionSoundings = 20050225;
inline constexpr int32_t kVersionLineFiles = 20050225;
inline constexpr int32_t kVersionSystems = 20050225;
inline constexpr int32_t kVersionTransducers = 20050225;
inline constexpr int32_t kVersionPings = 20050225;
inline constexpr int32_t kVersionValidationNodes = 20050908;
inline constexpr int32_t kVersionStrings = 20060111;
inline constexpr int32_t kVersionTransducerPositions = 20060606;
inline constexpr int32_t kVersionModelInfo = 20101021;

inline constexpr double kRootSide = 5000.0;
inline constexpr double kFractionScale = 4294967295.0;
inline constexpr double kLargest = std::numeric_limits<double>::max();

struct SBlockTypeEntry {
  int32_t blockCount = 0;
  int32_t type = 0;
  int32_t version = 0;
  int64_t first = 0;
  int64_t last = 0;

  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SFileHeader {
  int32_t magic = kMagic;
  int32_t typeCount = 0;
  std::array<SBlockTypeEntry, kMaxBlockTypes> entries{};

  void Read(const uint8_t* p);  // kFileHeaderSize bytes
  void Write(uint8_t* p) const;
};

struct SBlockHeader {
  int64_t next = 0;
  int64_t previous = 0;
  int32_t type = 0;
  int32_t version = 0;
  int32_t payloadSize = 0;

  void Read(const uint8_t* p);  // kBlockHeaderSize bytes
  void Write(uint8_t* p) const;
};

struct SModelHeader {
  static constexpr int kSize = 82;
  double headerValue = 0.0;
  int32_t sectionSize = 5000;
  double minX = kLargest, maxX = -kLargest;
  double minY = kLargest, maxY = -kLargest;
  double minZ = kLargest, maxZ = -kLargest;
  double sumZ = 0.0;
  uint8_t level = 0;
  int64_t soundingCount = 0;
  int32_t sectionCount = 0;
  uint8_t last = 0;

  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SModelInfo {
  static constexpr int kSize = 256;
  static constexpr int kMaxName = 19;
  uint8_t nameLength = 0;
  std::array<char16_t, kMaxName> name{};
  uint8_t spotSoundings = 0;
  // The stored bytes as read, so that bytes this program does not interpret (zero in every file
  // it writes) survive a rewrite unchanged.
  std::array<uint8_t, kSize> stored{};

  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

struct SSectionDescriptor {
  static constexpr int kSize = 34;
  int32_t id = -1;
  int32_t parent = -1;
  double x0 = 0.0;
  double y0 = 0.0;
  int64_t block = 0;  // payload offset of the sounding block
  uint8_t level = 0;

  void Read(const uint8_t* p);
  void Write(uint8_t* p) const;
};

inline constexpr int kDirectorySlots = 1000;
inline constexpr int kDirectoryPayload = 4 + kDirectorySlots * SSectionDescriptor::kSize;  // 34004

// A sounding is kept in memory as its 30 stored bytes, so loading and writing a section is one
// read or write of the block; these accessors read and write its fields in place.
namespace Sounding {
inline constexpr int kSize = 30;
inline constexpr int kX = 0, kY = 4, kHeight = 8, kCorrection = 12, kQuality = 14, kPing = 18,
                     kBeam = 22, kAttribute = 24, kFlags = 28;
inline constexpr uint16_t kChangedBit = 0x80;
inline constexpr int32_t kScale10Bit = 1 << 23;
inline constexpr int32_t kScale100Bit = 1 << 24;

// Payload of a section's sounding block (type 102): the int32 count and the slots. Section sizes
// are at most 65536, so the size fits 32 bits.
inline constexpr int32_t BlockPayload(int32_t sectionSize) { return 4 + sectionSize * kSize; }

inline uint32_t X(const uint8_t* s) { return Vyk::LE::Get<uint32_t>(s + kX); }
inline uint32_t Y(const uint8_t* s) { return Vyk::LE::Get<uint32_t>(s + kY); }
inline float Height(const uint8_t* s) { return Vyk::LE::Get<float>(s + kHeight); }
inline int16_t Correction(const uint8_t* s) { return Vyk::LE::Get<int16_t>(s + kCorrection); }
inline uint32_t Quality(const uint8_t* s) { return Vyk::LE::Get<uint32_t>(s + kQuality); }
inline int32_t Ping(const uint8_t* s) { return Vyk::LE::Get<int32_t>(s + kPing); }
inline int16_t Beam(const uint8_t* s) { return Vyk::LE::Get<int16_t>(s + kBeam); }
inline int32_t Attribute(const uint8_t* s) { return Vyk::LE::Get<int32_t>(s + kAttribute); }
inline uint16_t RawFlags(const uint8_t* s) { return Vyk::LE::Get<uint16_t>(s + kFlags); }
inline uint16_t Flags(const uint8_t* s) { return static_cast<uint16_t>(RawFlags(s) & ~kChangedBit); }

// The multiplier of the stored correction: x10 with bit 23, x100 with bit 24 (both: x1000).
inline int CorrectionScale(int32_t attribute) {
  int scale = 1;
  if (attribute & kScale10Bit) scale *= 10;
  if (attribute & kScale100Bit) scale *= 100;
  return scale;
}
// The current height: stored + correction x scale / 100. Without a correction the division is
// skipped; adding 0.0 keeps the formula's result (0 x scale / 100 is +0.0, so -0.0 becomes +0.0).
inline double CurrentHeight(float stored, int16_t correction, int32_t attribute) {
  return correction == 0 ? static_cast<double>(stored) + 0.0
                         : static_cast<double>(stored) +
                               static_cast<double>(correction) * CorrectionScale(attribute) / 100.0;
}
inline uint32_t Fraction(double value, double rootOrigin) {
  double f = (value - rootOrigin) / kRootSide * kFractionScale;
  if (!(f > 0.0)) return 0;
  if (f >= kFractionScale) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(f);
}
}  // namespace Sounding

}  // namespace VYK::ZLD2
