#include "ZLDRecords.h"

#include <cstring>

using Vyk::LE::Get;
using Vyk::LE::Put;

namespace VYK::ZLD2 {

void SBlockTypeEntry::Read(const uint8_t* p) {
  blockCount = Get<int32_t>(p + 0);
  type = Get<int32_t>(p + 4);
  version = Get<int32_t>(p + 8);
  first = Get<int64_t>(p + 12);
  last = Get<int64_t>(p + 20);
}

void SBlockTypeEntry::Write(uint8_t* p) const {
  Put<int32_t>(p + 0, blockCount);
  Put<int32_t>(p + 4, type);
  Put<int32_t>(p + 8, version);
  Put<int64_t>(p + 12, first);
  Put<int64_t>(p + 20, last);
}

void SFileHeader::Read(const uint8_t* p) {
  magic = Get<int32_t>(p + 0);
  typeCount = Get<int32_t>(p + 4);
  for (int i = 0; i < kMaxBlockTypes; ++i) entries[i].Read(p + 8 + i * kBlockTypeEntrySize);
}

void SFileHeader::Write(uint8_t* p) const {
  Put<int32_t>(p + 0, magic);
  Put<int32_t>(p + 4, typeCount);
  for (int i = 0; i < kMaxBlockTypes; ++i) entries[i].Write(p + 8 + i * kBlockTypeEntrySize);
}

void SBlockHeader::Read(const uint8_t* p) {
  next = Get<int64_t>(p + 0);
  previous = Get<int64_t>(p + 8);
  type = Get<int32_t>(p + 16);
  version = Get<int32_t>(p + 20);
  payloadSize = Get<int32_t>(p + 24);
}

void SBlockHeader::Write(uint8_t* p) const {
  Put<int64_t>(p + 0, next);
  Put<int64_t>(p + 8, previous);
  Put<int32_t>(p + 16, type);
  Put<int32_t>(p + 20, version);
  Put<int32_t>(p + 24, payloadSize);
}

void SModelHeader::Read(const uint8_t* p) {
  headerValue = Get<double>(p + 0);
  sectionSize = Get<int32_t>(p + 8);
  minX = Get<double>(p + 12);
  maxX = Get<double>(p + 20);
  minY = Get<double>(p + 28);
  maxY = Get<double>(p + 36);
  minZ = Get<double>(p + 44);
  maxZ = Get<double>(p + 52);
  sumZ = Get<double>(p + 60);
  level = Get<uint8_t>(p + 68);
  soundingCount = Get<int64_t>(p + 69);
  sectionCount = Get<int32_t>(p + 77);
  last = Get<uint8_t>(p + 81);
}

void SModelHeader::Write(uint8_t* p) const {
  Put<double>(p + 0, headerValue);
  Put<int32_t>(p + 8, sectionSize);
  Put<double>(p + 12, minX);
  Put<double>(p + 20, maxX);
  Put<double>(p + 28, minY);
  Put<double>(p + 36, maxY);
  Put<double>(p + 44, minZ);
  Put<double>(p + 52, maxZ);
  Put<double>(p + 60, sumZ);
  Put<uint8_t>(p + 68, level);
  Put<int64_t>(p + 69, soundingCount);
  Put<int32_t>(p + 77, sectionCount);
  Put<uint8_t>(p + 81, last);
}

void SModelInfo::Read(const uint8_t* p) {
  std::memcpy(stored.data(), p, kSize);
  nameLength = Get<uint8_t>(p + 0);
  for (int i = 0; i < kMaxName; ++i) name[i] = Get<char16_t>(p + 1 + 2 * i);
  spotSoundings = Get<uint8_t>(p + 41);
}

void SModelInfo::Write(uint8_t* p) const {
  std::memcpy(p, stored.data(), kSize);
  Put<uint8_t>(p + 0, nameLength);
  for (int i = 0; i < kMaxName; ++i) Put<char16_t>(p + 1 + 2 * i, name[i]);
  Put<uint8_t>(p + 41, spotSoundings);
}

void SSectionDescriptor::Read(const uint8_t* p) {
  id = Get<int32_t>(p + 1);
  parent = Get<int32_t>(p + 5);
  x0 = Get<double>(p + 9);
  y0 = Get<double>(p + 17);
  block = Get<int64_t>(p + 25);
  level = Get<uint8_t>(p + 33);
}

void SSectionDescriptor::Write(uint8_t* p) const {
  Put<uint8_t>(p + 0, 0);
  Put<int32_t>(p + 1, id);
  Put<int32_t>(p + 5, parent);
  Put<double>(p + 9, x0);
  Put<double>(p + 17, y0);
  Put<int64_t>(p + 25, block);
  Put<uint8_t>(p + 33, level);
}

}  // namespace VYK::ZLD2
