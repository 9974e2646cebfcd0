#pragma once
// A list of fixed-size records kept in blocks of one type of the terrain-model file: each block
// is an int32 count followed by N item slots. Records are appended, read by index and rewritten
// in place; a list never shrinks. One block is kept in memory for appending (always the last
// block of the chain) and one for reading, so reading a list in index order reads each block once.
//
// Items are copied in and out as records (Item::Read / Item::Write, field by field), so a caller
// never holds a pointer into a block buffer.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "LittleEndian.h"
#include "ZLDFile.h"

namespace VYK::ZLD2 {

template <class Item, int N, int32_t T, int32_t V>
class CZLDBlockManager {
 public:
  static constexpr int kItemsPerBlock = N;
  static constexpr int32_t kBlockType = T;
  static constexpr int32_t kVersion = V;
  static constexpr int32_t kPayloadSize = 4 + N * Item::kSize;

  explicit CZLDBlockManager(CZLDFile& file) : m_file(file) {}
  // Writes nothing: the model flushes every list when it saves (EndImport, Close), where a
  // failed write can reach the caller.
  ~CZLDBlockManager() = default;
  CZLDBlockManager(const CZLDBlockManager&) = delete;
  CZLDBlockManager& operator=(const CZLDBlockManager&) = delete;

  // Appends an item; returns its index, or -1 when the file is not writable or a new block
  // cannot be made (the list then stays as it was).
  int AppendItem(const Item& item) {
    if (!m_file.IsWritable() || m_total == std::numeric_limits<int>::max()) return -1;
    m_readBlock = -1;  // every append invalidates the read block
    if (m_append.empty() || m_appendItems >= N) {
      if (!m_append.empty() && m_dirty && !Flush()) return -1;
      int64_t at = m_file.AppendBlock(T, V, kPayloadSize);
      if (at == 0) return -1;
      m_offsets.push_back(at);
      m_append.assign(kPayloadSize, 0);
      m_appendOffset = at;
      m_appendItems = 0;
      m_appendBlock = static_cast<int>(m_offsets.size()) - 1;
    }
    item.Write(m_append.data() + 4 + m_appendItems * Item::kSize);
    ++m_appendItems;
    Vyk::LE::Put<int32_t>(m_append.data(), m_appendItems);
    m_dirty = true;
    return m_total++;
  }

  // Writes the append block when it changed. True when nothing had to be written or the write
  // succeeded.
  bool Flush() {
    if (!m_dirty) return true;
    if (!m_file.WriteAt(m_appendOffset, m_append.data(), m_append.size())) return false;
    m_dirty = false;
    return true;
  }

  int GetCount() const { return m_total; }

  bool GetItem(int index, Item& out) {
    const uint8_t* slot = Slot(index);
    if (!slot) return false;
    out.Read(slot);
    return true;
  }

  // Rewrites an item in place and writes its block back at once.
  bool SetItem(int index, const Item& item) {
    if (!m_file.IsWritable()) return false;
    uint8_t* slot = Slot(index);
    if (!slot) return false;
    item.Write(slot);
    if (index / N == m_appendBlock) {
      m_dirty = true;
      return Flush();
    }
    return WriteBack();
  }

  // Writes the read block back to its place.
  bool WriteBack() {
    if (m_readBlock < 0) return false;
    return m_file.WriteAt(m_offsets[m_readBlock], m_read.data(), m_read.size());
  }

  // Rebuilds the state from the file. The chain is checked as it is walked; the total is
  // (blocks - 1) x N + the count of the last block, and appending continues after the last
  // stored item. Throws Vyk::File::FormatError for a damaged chain or count.
  void Load() {
    Clear();
    std::vector<int64_t> offsets = m_file.CollectBlocks(T, kPayloadSize);
    if (offsets.empty()) return;
    std::vector<uint8_t> last(kPayloadSize, 0);
    if (!m_file.ReadAt(offsets.back(), last.data(), last.size()))
      m_file.Corrupt("cannot read block of type " + std::to_string(T));
    const int32_t count = Vyk::LE::Get<int32_t>(last.data());
    if (count < 0 || count > N)
      m_file.Corrupt("block of type " + std::to_string(T) + " holds " + std::to_string(count) +
                     " items, its capacity is " + std::to_string(N));
    const int64_t total = static_cast<int64_t>(offsets.size() - 1) * N + count;
    if (total > std::numeric_limits<int>::max()) m_file.Corrupt("too many items of type " + std::to_string(T));
    m_offsets = std::move(offsets);
    m_append = std::move(last);
    m_appendOffset = m_offsets.back();
    m_appendItems = count;
    m_appendBlock = static_cast<int>(m_offsets.size()) - 1;
    m_total = static_cast<int>(total);
  }

  // Forgets everything; nothing is written.
  void Clear() {
    m_append.clear();
    m_append.shrink_to_fit();
    m_read.clear();
    m_read.shrink_to_fit();
    m_readBlock = -1;
    m_appendOffset = 0;
    m_appendItems = 0;
    m_appendBlock = -1;
    m_dirty = false;
    m_total = 0;
    m_offsets.clear();
  }

  int GetBlockCount() const { return static_cast<int>(m_offsets.size()); }

 private:
  uint8_t* Slot(int index) {
    if (index < 0 || index >= m_total) return nullptr;
    const int b = index / N;
    const int i = index % N;
    if (b == m_appendBlock) return m_append.data() + 4 + i * Item::kSize;
    if (b != m_readBlock) {
      m_read.resize(kPayloadSize);
      if (!m_file.ReadAt(m_offsets[b], m_read.data(), m_read.size())) {
        m_readBlock = -1;
        return nullptr;
      }
      m_readBlock = b;
    }
    return m_read.data() + 4 + i * Item::kSize;
  }

  CZLDFile& m_file;
  std::vector<uint8_t> m_append;  // the last block of the chain
  std::vector<uint8_t> m_read;    // a copy of one other block
  int m_readBlock = -1;
  int64_t m_appendOffset = 0;
  int m_appendItems = 0;
  int m_appendBlock = -1;
  bool m_dirty = false;
  int m_total = 0;
  std::vector<int64_t> m_offsets;  // payload offsets of all blocks, chain order
};

}  // namespace VYK::ZLD2
