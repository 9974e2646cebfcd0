#pragma once
// The stream index of a GenBin2 file and the small records around it.
//
// Stream entry, 56 bytes, stored in the index:
//   0 uint32 stream number (16-bit value)   4 uint32 k0   8 uint32 k1   12 uint32 k2
//   16 uint32 first record position   20 uint32 last record position   24 uint32 record count
//   28 28 bytes reserved, zero
//
// Serialised index (always 14,344 bytes): int32 version 1, int32 N (0..256), the N entries in
// key order, then zero entries up to 256. Reading takes N entries; entries with stream number
// 0 or k0 0 are skipped. A version other than 1 or an N outside 0..256 raises the archive error
// with code 7 and the tag "STREAM INDEX".

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include "Archive.h"

namespace Vyk::GenBin2 {

// The three-part key of a stream, ordered by k0, then k1, then k2 (unsigned).
struct StreamKey {
  uint32_t k0 = 0;
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  auto operator<=>(const StreamKey&) const = default;
};

struct StreamEntry {
  uint32_t streamNumber = 0;
  uint32_t k0 = 0;
  uint32_t k1 = 0;
  uint32_t k2 = 0;
  uint32_t firstPosition = 0;
  uint32_t lastPosition = 0;
  uint32_t recordCount = 0;

  StreamKey Key() const { return {k0, k1, k2}; }
  bool operator==(const StreamEntry&) const = default;
};

constexpr uint32_t kStreamEntrySize = 56;
constexpr uint32_t kMaxStreams = 256;
constexpr int32_t kStreamIndexVersion = 1;
constexpr uint32_t kStreamIndexSize = 8 + kMaxStreams * kStreamEntrySize;  // 14,344

class StreamIndex : public ISerializable {
 public:
  // `form` is not used: the index has one layout.
  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  const StreamEntry* Find(const StreamKey& key) const;
  StreamEntry* Find(const StreamKey& key);
  // Inserts or replaces the entry under its key.
  void Put(const StreamEntry& entry);
  // All entries in key order.
  std::vector<StreamEntry> GetEntries() const;
  std::vector<StreamEntry> GetEntries(uint32_t k0) const;
  bool Remove(const StreamKey& key);
  bool RemoveNumber(uint32_t streamNumber);
  // The highest stream number in the index (0 when empty).
  uint32_t HighestNumber() const;
  std::size_t Size() const { return m_entries.size(); }
  bool Empty() const { return m_entries.empty(); }
  void Clear() { m_entries.clear(); }
  const std::map<StreamKey, StreamEntry>& Entries() const { return m_entries; }

 private:
  std::map<StreamKey, StreamEntry> m_entries;
};

}  // namespace Vyk::GenBin2
