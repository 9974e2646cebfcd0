#pragma once
// Vyk::KVD2::COptionalBlock<T>: a record's rarely used parts, kept in one heap block of their
// own that is made the first time one of them takes a value. Until then the parts read as a
// default T shared by every record without the block. Copies copy the block. A block once made
// stays with its owner (assignments and Reset set its contents), so a reference into it stays
// valid as long as the owner, as it would for a plain member.
//
// A survey holds millions of pings and TPU containers: members that are empty in most of them
// still cost their size in each one; behind this they cost one pointer.

#include <memory>

namespace Vyk::KVD2 {

template <class T>
class COptionalBlock {
 public:
  COptionalBlock() = default;
  COptionalBlock(const COptionalBlock& other)
      : m_block(other.m_block ? std::make_unique<T>(*other.m_block) : nullptr) {}
  COptionalBlock(COptionalBlock&&) noexcept = default;
  COptionalBlock& operator=(const COptionalBlock& other) {
    if (this == &other) return *this;
    if (other.m_block) Make() = *other.m_block;
    else Reset();
    return *this;
  }
  COptionalBlock& operator=(COptionalBlock&& other) noexcept {
    if (this == &other) return *this;
    if (!m_block) m_block = std::move(other.m_block);
    else if (other.m_block) *m_block = std::move(*other.m_block);
    else Reset();
    return *this;
  }

  // Null while there is no block.
  const T* Get() const { return m_block.get(); }
  T* Get() { return m_block.get(); }
  // The block, made (default) on first use.
  T& Make() {
    if (!m_block) m_block = std::make_unique<T>();
    return *m_block;
  }
  // The block, or the shared default one.
  const T& OrDefault() const { return m_block ? *m_block : Default(); }
  // Sets the parts back to their defaults.
  void Reset() {
    if (m_block) *m_block = T();
  }

 private:
  static const T& Default() {
    static const T value{};
    return value;
  }
  std::unique_ptr<T> m_block;
};

}  // namespace Vyk::KVD2
