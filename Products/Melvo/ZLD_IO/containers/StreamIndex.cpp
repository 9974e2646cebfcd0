/*
 * Keeps stream entries in a map sorted by their three-part key and stores them as a block of fixed
 * size. Save and Load share one table of field offsets, so both follow the same layout. Lookups by
 * key use the map's order, while those by stream number or by k0 alone walk through all entries.
 */
#include "StreamIndex.h"

#include <algorithm>
#include <array>

#include "FieldTable.h"

namespace Vyk::GenBin2 {

namespace {

const char* const kTag = "STREAM INDEX";

// Changing an offset here changes the stored format for writing and reading alike. Bytes 28 to 55
// have no field and stay zero through the fill in Save.
constexpr auto kEntryFields = std::tuple(
    Field(0, &StreamEntry::streamNumber), Field(4, &StreamEntry::k0), Field(8, &StreamEntry::k1),
    Field(12, &StreamEntry::k2), Field(16, &StreamEntry::firstPosition), Field(20, &StreamEntry::lastPosition),
    Field(24, &StreamEntry::recordCount));

}  // namespace

void StreamIndex::Save(IArchive& archive, int32_t) const {
  // More than 256 entries cannot be stored: they would overrun the first record.
  if (m_entries.size() > kMaxStreams) archive.Error(7, kTag);
  archive.WriteInt32(kStreamIndexVersion);
  archive.WriteInt32(static_cast<int32_t>(m_entries.size()));
  std::array<uint8_t, kStreamEntrySize> bytes{};
  for (const auto& [key, entry] : m_entries) {
    bytes.fill(0);
    PutFields(kEntryFields, entry, bytes.data());
    archive.WriteBytes(bytes.data(), kStreamEntrySize);
  }
  bytes.fill(0);
  // Zero entries pad the block: 3 entries are followed by 253 empty ones, so data behind the index
  // keeps its place as the index grows.
  for (std::size_t i = m_entries.size(); i < kMaxStreams; ++i) archive.WriteBytes(bytes.data(), kStreamEntrySize);
}

void StreamIndex::Load(IArchive& archive) {
  // The old entries are gone even if the load then raises an error.
  m_entries.clear();
  int32_t version = 0;
  archive.ReadInt32(version);
  if (version != kStreamIndexVersion) archive.Error(7, kTag);
  int32_t count = 0;
  archive.ReadInt32(count);
  if (count < 0 || static_cast<uint32_t>(count) > kMaxStreams) archive.Error(7, kTag);
  std::array<uint8_t, kStreamEntrySize> bytes{};
  // Only the used entries are read, not the padding: with a count of 3 the archive stands 176
  // bytes (8 + 3 * 56) past the start.
  for (int32_t i = 0; i < count; ++i) {
    archive.ReadBytes(bytes.data(), kStreamEntrySize);
    StreamEntry entry;
    GetFields(kEntryFields, entry, bytes.data());
    if (entry.streamNumber == 0 || entry.k0 == 0) continue;
    entry.streamNumber &= 0xFFFF;
    // If two stored entries have the same key, the later one wins.
    m_entries[entry.Key()] = entry;
  }
}

const StreamEntry* StreamIndex::Find(const StreamKey& key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

// The pointer stays valid until its entry is removed or the map is cleared. Counts and positions
// may be changed through it, but not k0, k1 or k2, as the map would still file the entry under the
// old key.
StreamEntry* StreamIndex::Find(const StreamKey& key) {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

void StreamIndex::Put(const StreamEntry& entry) { m_entries[entry.Key()] = entry; }

std::vector<StreamEntry> StreamIndex::GetEntries() const {
  std::vector<StreamEntry> out;
  out.reserve(m_entries.size());
  for (const auto& [key, entry] : m_entries) out.push_back(entry);
  return out;
}

std::vector<StreamEntry> StreamIndex::GetEntries(uint32_t k0) const {
  std::vector<StreamEntry> out;
  for (const auto& [key, entry] : m_entries)
    if (key.k0 == k0) out.push_back(entry);
  return out;
}

bool StreamIndex::Remove(const StreamKey& key) { return m_entries.erase(key) > 0; }

// Removes the first match in key order only; numbers are not checked for being unique.
bool StreamIndex::RemoveNumber(uint32_t streamNumber) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if (it->second.streamNumber == streamNumber) {
      m_entries.erase(it);
      return true;
    }
  return false;
}

uint32_t StreamIndex::HighestNumber() const {
  uint32_t highest = 0;
  // The map is sorted by key, not by number, so every entry has to be looked at.
  for (const auto& [key, entry] : m_entries) highest = std::max(highest, entry.streamNumber);
  return highest;
}

}  // namespace Vyk::GenBin2
