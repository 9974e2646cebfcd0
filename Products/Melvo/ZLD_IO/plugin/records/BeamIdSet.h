#pragma once
// Vyk::KVD2::CBeamIdSet: the set of beam IDs that occur in a transducer's pings, one bit for
// each of the 65,536 possible 16-bit IDs (8 KiB). It answers like the ordered set of int16_t it
// stands for: iteration visits the IDs in ascending signed order (-32768 first), insert reports
// whether the ID was new, count is 0 or 1. Filling it from the footprints of millions of pings
// costs one bit operation per footprint instead of a tree insertion.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace Vyk::KVD2 {

class CBeamIdSet {
 public:
  static constexpr std::size_t kWords = 65536 / 64;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int16_t*;
    using reference = int16_t;

    const_iterator() = default;
    int16_t operator*() const { return CBeamIdSet::IdOf(m_bit); }
    const_iterator& operator++() {
      m_bit = m_set->NextFrom(m_bit + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& other) const { return m_bit == other.m_bit; }

   private:
    friend class CBeamIdSet;
    const_iterator(const CBeamIdSet* set, uint32_t bit) : m_set(set), m_bit(bit) {}
    const CBeamIdSet* m_set = nullptr;
    uint32_t m_bit = 65536;  // 65536: the end
  };
  using iterator = const_iterator;
  using value_type = int16_t;
  using key_type = int16_t;
  using size_type = std::size_t;

  std::pair<const_iterator, bool> insert(int16_t id) {
    const uint32_t bit = BitOf(id);
    uint64_t& word = m_words[bit >> 6];
    const uint64_t mask = uint64_t{1} << (bit & 63);
    const bool added = (word & mask) == 0;
    word |= mask;
    m_size += added ? 1 : 0;
    return {const_iterator(this, bit), added};
  }
  // Adds the beam IDs of `count` records, each with an int16_t member `beamID`.
  template <class Record>
  void InsertBeamIDs(const Record* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const uint32_t bit = BitOf(records[i].beamID);
      uint64_t& word = m_words[bit >> 6];
      const uint64_t mask = uint64_t{1} << (bit & 63);
      m_size += (word & mask) == 0 ? 1 : 0;
      word |= mask;
    }
  }
  // Adds every ID of `other` (sets filled apart, on several threads, joined).
  void InsertAll(const CBeamIdSet& other) {
    std::size_t size = 0;
    for (std::size_t w = 0; w < kWords; ++w) {
      m_words[w] |= other.m_words[w];
      size += static_cast<std::size_t>(std::popcount(m_words[w]));
    }
    m_size = size;
  }
  size_type erase(int16_t id) {
    const uint32_t bit = BitOf(id);
    uint64_t& word = m_words[bit >> 6];
    const uint64_t mask = uint64_t{1} << (bit & 63);
    if ((word & mask) == 0) return 0;
    word &= ~mask;
    --m_size;
    return 1;
  }
  bool contains(int16_t id) const {
    const uint32_t bit = BitOf(id);
    return (m_words[bit >> 6] >> (bit & 63)) & 1u;
  }
  size_type count(int16_t id) const { return contains(id) ? 1 : 0; }
  const_iterator find(int16_t id) const { return contains(id) ? const_iterator(this, BitOf(id)) : end(); }
  size_type size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void clear() {
    m_words.fill(0);
    m_size = 0;
  }
  const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
  const_iterator end() const { return const_iterator(this, 65536); }
  bool operator==(const CBeamIdSet& other) const { return m_size == other.m_size && m_words == other.m_words; }

 private:
  // Bit 0 is ID -32768, bit 65535 is ID 32767, so ascending bits are ascending IDs.
  static uint32_t BitOf(int16_t id) { return static_cast<uint16_t>(id) ^ 0x8000u; }
  static int16_t IdOf(uint32_t bit) { return static_cast<int16_t>(static_cast<uint16_t>(bit ^ 0x8000u)); }
  // The first set bit at or after `bit`, or 65536.
  uint32_t NextFrom(uint32_t bit) const {
    if (bit >= 65536) return 65536;
    std::size_t w = bit >> 6;
    uint64_t word = m_words[w] & (~uint64_t{0} << (bit & 63));
    while (word == 0) {
      if (++w == kWords) return 65536;
      word = m_words[w];
    }
    return static_cast<uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
  }

  std::array<uint64_t, kWords> m_words{};
  std::size_t m_size = 0;
};

}  // namespace Vyk::KVD2
