#pragma once
// CMatrix<T>: a bounds-checked two-dimensional array. Element (i, j) lies at j + i * second.
// It either owns its elements or adopts a caller's array (a block of a grid's cells).

#include <cstdint>
#include <cstring>
#include <new>

#include "MatrixException.h"

template <class T>
class CMatrix {
 public:
  CMatrix() = default;
  CMatrix(const CMatrix&) = delete;
  ~CMatrix() { Destroy(); }

  // Allocates first x second elements (or adopts external without owning it), zero-filled when
  // clear is set. Does nothing when already created.
  void Create(uint32_t first, uint32_t second, T* external = nullptr, bool clear = false) {
    if (m_created) return;
    if (external) {
      m_data = external;
      m_owns = false;
    } else {
      const uint64_t n = uint64_t(first) * second;
      m_data = n ? new (std::nothrow) T[n]() : nullptr;
      if (n && !m_data) throw new CMatrixException("CMatrix/Create", 493, "Heap allocation error", 2);
      m_owns = true;
    }
    m_first = first;
    m_second = second;
    m_created = true;
    if (clear) Init(T());
  }
  void Init(const T& value) {
    const uint64_t n = uint64_t(m_first) * m_second;
    for (uint64_t k = 0; k < n; ++k) m_data[k] = value;
  }
  const T& operator()(uint32_t i, uint32_t j) const {
    if (!m_created || i >= m_first || j >= m_second)
      throw new CMatrixException("CMatrix/operator() [1]", 574, "Bounds error", 3);
    return m_data[j + uint64_t(i) * m_second];
  }
  T& operator()(uint32_t i, uint32_t j) {
    if (!m_created || i >= m_first || j >= m_second)
      throw new CMatrixException("CMatrix/operator() [1]", 582, "Bounds error", 3);
    m_modified = 1;
    return m_data[j + uint64_t(i) * m_second];
  }
  CMatrix& operator=(const CMatrix& other) {
    if (this == &other) return *this;
    if (m_first != other.m_first || m_second != other.m_second || !m_created) {
      if (m_created && !m_owns) throw new CMatrixException("CMatrix/operator=", 553, "Bounds error", 3);
      Destroy();
      Create(other.m_first, other.m_second);
    }
    const uint64_t n = uint64_t(m_first) * m_second;
    for (uint64_t k = 0; k < n; ++k) m_data[k] = other.m_data[k];
    m_modified = 1;
    return *this;
  }
  void Destroy() {
    if (m_owns) delete[] m_data;
    m_data = nullptr;
    m_first = m_second = 0;
    m_created = m_owns = false;
    m_modified = 0;
  }

  uint32_t First() const { return m_first; }
  uint32_t Second() const { return m_second; }
  bool IsCreated() const { return m_created; }
  int& Modified() { return m_modified; }
  T* Data() { return m_data; }

 private:
  uint32_t m_first = 0;
  uint32_t m_second = 0;
  int m_modified = 0;
  T* m_data = nullptr;
  bool m_created = false;
  bool m_owns = false;
};
