/*
 * Keeps lists of value and flag entries under four nested integer keys, stores them as a tree of
 * counts and keys, and walks them as flat records. Add and Load fill the same maps, and
 * ContainerIterator then visits the entries in ascending key order and, within a list, in
 * insertion order. The iterator points into the container, so the container must outlive it and
 * must not be loaded again during the walk.
 */
#include "FootPrintInfo.h"

#include "RecordFields.h"

namespace Vyk::KVD2::FootPrintInfo {

namespace {

const char* const kTag = "KVD PIPE MARKER SOURCE INFO";

// Smallest number of bytes one item of a level occupies: its key and its count.
constexpr std::size_t kLevelItemBytes = 8;
// A 16-bit value and an 8-bit flag.
constexpr std::size_t kEntryBytes = 3;

int32_t ReadLevelCount(IArchive& archive) {
  int32_t n = 0;
  archive.ReadInt32(n);
  // Each item needs at least its key and count, so 10 items claim 80 bytes or more; a count beyond
  // what the archive holds is caught before the loop starts.
  CheckCount(archive, n, kLevelItemBytes, 7, kTag);
  return n;
}

int32_t ReadKey(IArchive& archive) {
  int32_t key = 0;
  archive.ReadInt32(key);
  return key;
}

void WriteSize(IArchive& archive, std::size_t n) { archive.WriteInt32(static_cast<int32_t>(n)); }

}  // namespace

void Container::Add(const Record& r, uint8_t flag) {
  // The index operators create missing levels on the way down. Equal records aren't merged: each
  // call appends another entry.
  m_levels[r.first][r.second][r.third][r.fourth].push_back({r.value, flag});
}

void Container::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  WriteSize(archive, m_levels.size());
  for (const auto& [k1, l2] : m_levels) {
    archive.WriteInt32(k1);
    WriteSize(archive, l2.size());
    for (const auto& [k2, l3] : l2) {
      archive.WriteInt32(k2);
      WriteSize(archive, l3.size());
      for (const auto& [k3, l4] : l3) {
        archive.WriteInt32(k3);
        WriteSize(archive, l4.size());
        for (const auto& [k4, list] : l4) {
          archive.WriteInt32(k4);
          WriteSize(archive, list.size());
          for (const Entry& e : list) {
            archive.WriteUInt16(e.value);
            archive.WriteUInt8(e.flag);
          }
        }
      }
    }
  }
}

void Container::Load(IArchive& archive) {
  m_levels.clear();
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, kTag);
  for (int32_t n1 = ReadLevelCount(archive); n1 > 0; --n1) {
    // Only the low byte of the stored key counts and is taken as signed: 255 and -1 both become
    // -1, and 200 becomes -56.
    Level2& l2 = m_levels[static_cast<int8_t>(ReadKey(archive) & 0xFF)];
    for (int32_t n2 = ReadLevelCount(archive); n2 > 0; --n2) {
      Level3& l3 = l2[ReadKey(archive)];
      for (int32_t n3 = ReadLevelCount(archive); n3 > 0; --n3) {
        Level4& l4 = l3[ReadKey(archive)];
        for (int32_t n4 = ReadLevelCount(archive); n4 > 0; --n4) {
          EntryList& list = l4[ReadKey(archive)];
          int32_t n = 0;
          archive.ReadInt32(n);
          const std::size_t count = CheckCount(archive, n, kEntryBytes, 7, kTag);
          // A key that occurs twice in the body leads to the same list, so new entries are added
          // to those already there.
          list.reserve(list.size() + count);
          for (std::size_t i = 0; i < count; ++i) {
            Entry e;
            archive.ReadUInt16(e.value);
            archive.ReadUInt8(e.flag);
            list.push_back(e);
          }
        }
      }
    }
  }
}

ContainerIterator::ContainerIterator(const Container& container) : m_container(&container) {
  const Level1& l1 = container.Levels();
  m_i1 = l1.begin();
  if (m_i1 == l1.end()) {
    m_done = true;
    return;
  }
  m_i2 = m_i1->second.begin();
  // Each level is tested before its first element is used, since dereferencing the end of an empty
  // map is undefined.
  if (m_i2 != m_i1->second.end()) {
    m_i3 = m_i2->second.begin();
    if (m_i3 != m_i2->second.end()) m_i4 = m_i3->second.begin();
  }
  // The first list may be missing or empty, so the start position has to be moved to a real entry,
  // or to the end, before Next is called.
  Settle();
}

void ContainerIterator::Settle() {
  // Invariant on entry: m_i1 is valid; each deeper iterator is valid when every iterator above
  // it is not at its end. Climb out of exhausted levels and descend into the next non-empty
  // ones until an entry is found or the first level runs out.
  const Level1& l1 = m_container->Levels();
  while (m_i1 != l1.end()) {
    const Level2& l2 = m_i1->second;
    // Each pass moves one level at most. After the last entry of a list m_i4 advances; if that
    // level is used up, the next pass advances m_i3, then m_i2, and finally m_i1.
    if (m_i2 == l2.end()) {
      if (++m_i1 == l1.end()) break;
      m_i2 = m_i1->second.begin();
      if (m_i2 != m_i1->second.end()) {
        m_i3 = m_i2->second.begin();
        if (m_i3 != m_i2->second.end()) m_i4 = m_i3->second.begin();
      }
      m_entry = 0;
      continue;
    }
    const Level3& l3 = m_i2->second;
    if (m_i3 == l3.end()) {
      if (++m_i2 != l2.end()) {
        m_i3 = m_i2->second.begin();
        if (m_i3 != m_i2->second.end()) m_i4 = m_i3->second.begin();
      }
      m_entry = 0;
      continue;
    }
    const Level4& l4 = m_i3->second;
    if (m_i4 == l4.end()) {
      if (++m_i3 != l3.end()) m_i4 = m_i3->second.begin();
      m_entry = 0;
      continue;
    }
    // This also steps over empty lists, where entry 0 already equals the size.
    if (m_entry >= m_i4->second.size()) {
      ++m_i4;
      m_entry = 0;
      continue;
    }
    return;  // at an entry
  }
  m_done = true;
}

bool ContainerIterator::Next(Record& record, uint8_t& flag) {
  if (m_done) return false;
  const Entry& e = m_i4->second[m_entry];
  // The keys and value are copied before Settle runs, because it may move all four iterators to
  // another branch. At the end of the walk Next returns false and leaves both outputs unchanged.
  record = {m_i1->first, m_i2->first, m_i3->first, m_i4->first, e.value};
  flag = e.flag;
  ++m_entry;
  Settle();
  return true;
}

}  // namespace Vyk::KVD2::FootPrintInfo
