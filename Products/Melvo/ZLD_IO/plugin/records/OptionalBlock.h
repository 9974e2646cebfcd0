#pragma once
// Vyk::KVD2::COptionalBlock<T>: a record's rarely used parts, kept in one heap block of their
// own that is made the first time one of them takes a value. Until then the parts read as a
// default T shared by every record without the block. Copies copy the block.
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
  COptionalBlock& operator=(const COptionalBlock& other) {
    if (!other.m_block) m_block.reset();
    else if (m_block) *m_block = *other.m_block;
    else m_block = std::make_unique<T>(*other.m_block);
    return *this;
  }
  COptionalBlock(COptionalBlock&&) noexcept = default;
  COptionalBlock& operator=(COptionalBlock&&) noexcept = default;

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
  void Reset() { m_block.reset(); }

 private:
  static const T& Default() {
    static const T value{};
    return value;
  }
  std::unique_ptr<T> m_block;
};

}  // namespace Vyk::KVD2
