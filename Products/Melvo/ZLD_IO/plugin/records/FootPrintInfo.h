#pragma once
// Vyk::KVD2::FootPrintInfo::Container: the footprint source information of a validated ping, a
// four-level keyed collection of small entries (value, flag), and its iterator.
//
// Stored body, version 1:
//   uint8  version 1
//   int32  number of first keys, then per first key (ascending):
//     int32 key (the 8-bit key sign-extended), int32 number of second keys, then per second key:
//       int32 key, int32 number of third keys, then per third key:
//         int32 key, int32 number of fourth keys, then per fourth key:
//           int32 key, int32 entry count n, then n x (uint16 value, uint8 flag)
//
// Add never leaves an inner level empty, but a file may hold empty levels: they are kept as
// read (so the bytes survive a round trip) and the iterator steps over them.

#include <cstdint>
#include <map>
#include <vector>

#include "Archive.h"

namespace Vyk::KVD2::FootPrintInfo {

struct Record {
  int8_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  int32_t fourth = 0;
  uint16_t value = 0;
};

struct Entry {
  uint16_t value = 0;
  uint8_t flag = 0;
  bool operator==(const Entry&) const = default;
};

using EntryList = std::vector<Entry>;
using Level4 = std::map<int32_t, EntryList>;
using Level3 = std::map<int32_t, Level4>;
using Level2 = std::map<int32_t, Level3>;
using Level1 = std::map<int8_t, Level2>;

class Container : public ISerializable {
 public:
  Container() = default;
  ~Container() override = default;
  Container(const Container&) = default;
  Container& operator=(const Container&) = default;
  Container(Container&&) noexcept = default;
  Container& operator=(Container&&) noexcept = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Version 1 only; another raises error 7 "KVD PIPE MARKER SOURCE INFO" with the container
  // empty. Counts are checked against the bytes the archive still holds.
  void Load(IArchive& archive) override;

  void Clear() { m_levels.clear(); }
  bool IsEmpty() const { return m_levels.empty(); }
  void Add(const Record& record, uint8_t flag);
  bool operator==(const Container& other) const { return m_levels == other.m_levels; }
  bool operator!=(const Container& other) const { return !(m_levels == other.m_levels); }

  const Level1& Levels() const { return m_levels; }

 private:
  Level1 m_levels;
};

// Walks the entries in key order. Must not outlive its container, and the container must not
// change while it is walked.
class ContainerIterator {
 public:
  explicit ContainerIterator(const Container& container);
  virtual ~ContainerIterator() = default;
  // False when done; else fills the current entry's keys, value and flag and moves on.
  bool Next(Record& record, uint8_t& flag);

 private:
  // Moves forward from the current position to the next entry, skipping empty levels.
  void Settle();

  bool m_done = false;
  const Container* m_container;
  Level1::const_iterator m_i1;
  Level2::const_iterator m_i2;
  Level3::const_iterator m_i3;
  Level4::const_iterator m_i4;
  std::size_t m_entry = 0;
};

}  // namespace Vyk::KVD2::FootPrintInfo
