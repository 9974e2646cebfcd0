/*
 * Converts the fixed-size records of a ZLD2 file between their packed bytes and the structs the
 * program works with. Compile-time tables pair members with byte offsets, and each Read or Write
 * hands its buffer to the matching table. The block-type entry table is also nested in the file
 * header's. Model information differs: it carries its raw bytes along and lays the interpreted
 * fields over them. The caller does the file access and supplies a buffer of the record's full
 * size.
 */
#include "ZLDRecords.h"

#include <cstring>

#include "RecordLayout.h"

namespace VYK::ZLD2 {

namespace {

using Vyk::Record::ArrayField;
using Vyk::Record::Field;
using Vyk::Record::Layout;
using Vyk::Record::RecordArray;
using Vyk::Record::Zeros;

// Each record's fields, as laid out in the table at the top of ZLDRecords.h: one table per
// record drives both its reading and its writing.

constexpr auto kBlockTypeEntry = Layout<SBlockTypeEntry>(kBlockTypeEntrySize,
    Field(&SBlockTypeEntry::blockCount, 0), Field(&SBlockTypeEntry::type, 4), Field(&SBlockTypeEntry::version, 8),
    Field(&SBlockTypeEntry::first, 12), Field(&SBlockTypeEntry::last, 20));
// The last field ends at 20 + 8 = 28, the entry size. The struct itself may be padded before its
// int64 members, so it cannot simply be copied as bytes.
static_assert(kBlockTypeEntry.Covers());

// Entry i starts at 8 + 28 x i, so entry 49 starts at 1380 and ends at 1408. The layout does not
// depend on typeCount.
constexpr auto kFileHeader = Layout<SFileHeader>(kFileHeaderSize,
    Field(&SFileHeader::magic, 0), Field(&SFileHeader::typeCount, 4),
    RecordArray(&SFileHeader::entries, 8, kBlockTypeEntry));
static_assert(kFileHeader.Covers());

constexpr auto kBlockHeader = Layout<SBlockHeader>(kBlockHeaderSize,
    Field(&SBlockHeader::next, 0), Field(&SBlockHeader::previous, 8), Field(&SBlockHeader::type, 16),
    Field(&SBlockHeader::version, 20), Field(&SBlockHeader::payloadSize, 24));
static_assert(kBlockHeader.Covers());

constexpr auto kModelHeader = Layout<SModelHeader>(SModelHeader::kSize,
    Field(&SModelHeader::headerValue, 0), Field(&SModelHeader::sectionSize, 8),
    Field(&SModelHeader::minX, 12), Field(&SModelHeader::maxX, 20),
    Field(&SModelHeader::minY, 28), Field(&SModelHeader::maxY, 36),
    Field(&SModelHeader::minZ, 44), Field(&SModelHeader::maxZ, 52), Field(&SModelHeader::sumZ, 60),
    Field(&SModelHeader::level, 68), Field(&SModelHeader::soundingCount, 69),
    Field(&SModelHeader::sectionCount, 77), Field(&SModelHeader::last, 81));
// Packing leaves fields unaligned: soundingCount takes bytes 69 to 76 and sectionCount starts at
// 77.
static_assert(kModelHeader.Covers());

// The interpreted fields; the other bytes are kept as read (SModelInfo::stored).
constexpr auto kModelInfo = Layout<SModelInfo>(SModelInfo::kSize,
    Field(&SModelInfo::nameLength, 0), ArrayField(&SModelInfo::name, 1), Field(&SModelInfo::spotSoundings, 41));
// The name ends at 1 + 19 x 2 = 39, so bytes 39, 40 and 42 to 255 belong to no field here.
static_assert(kModelInfo.Fits());

// Byte 0 has no member in the struct, which is why id starts at 1.
constexpr auto kSectionDescriptor = Layout<SSectionDescriptor>(SSectionDescriptor::kSize,
    Zeros<SSectionDescriptor>(0, 1), Field(&SSectionDescriptor::id, 1), Field(&SSectionDescriptor::parent, 5),
    Field(&SSectionDescriptor::x0, 9), Field(&SSectionDescriptor::y0, 17), Field(&SSectionDescriptor::block, 25),
    Field(&SSectionDescriptor::level, 33));
static_assert(kSectionDescriptor.Covers());

}  // namespace

void SBlockTypeEntry::Read(const uint8_t* p) { kBlockTypeEntry.Read(p, *this); }
void SBlockTypeEntry::Write(uint8_t* p) const { kBlockTypeEntry.Write(p, *this); }

void SFileHeader::Read(const uint8_t* p) { kFileHeader.Read(p, *this); }
void SFileHeader::Write(uint8_t* p) const { kFileHeader.Write(p, *this); }

void SBlockHeader::Read(const uint8_t* p) { kBlockHeader.Read(p, *this); }
void SBlockHeader::Write(uint8_t* p) const { kBlockHeader.Write(p, *this); }

void SModelHeader::Read(const uint8_t* p) { kModelHeader.Read(p, *this); }
void SModelHeader::Write(uint8_t* p) const { kModelHeader.Write(p, *this); }

void SModelInfo::Read(const uint8_t* p) {
  std::memcpy(stored.data(), p, kSize);
  kModelInfo.Read(p, *this);
}

void SModelInfo::Write(uint8_t* p) const {
  // The stored bytes must go first: copied after the fields, they would undo a name or flag
  // changed since Read.
  std::memcpy(p, stored.data(), kSize);
  kModelInfo.Write(p, *this);
}

void SSectionDescriptor::Read(const uint8_t* p) { kSectionDescriptor.Read(p, *this); }
void SSectionDescriptor::Write(uint8_t* p) const { kSectionDescriptor.Write(p, *this); }

}  // namespace VYK::ZLD2
