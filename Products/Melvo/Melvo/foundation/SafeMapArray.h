#pragma once
// A table from an unsigned code to a value, kept in one contiguous array sorted by code: the
// S-57 object and attribute catalogues. A missing code throws a typed bad_index instead of
// giving a default value.

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace Vyk {

template <class Code, class T>
class CSafeMapArray {
 public:
  using entry = std::pair<Code, T>;
  using iterator = typename std::vector<entry>::iterator;
  using const_iterator = typename std::vector<entry>::const_iterator;

  class bad_index : public std::exception {
   public:
    explicit bad_index(Code code)
        : m_code(code), m_message("CSafeMapArray: bad index '" + std::to_string(code) + "'") {}
    const char* what() const noexcept override { return m_message.c_str(); }
    Code code() const noexcept { return m_code; }

   private:
    Code m_code;
    std::string m_message;
  };

  // The first entry whose code is not less than code.
  iterator LowerBound(Code code) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), code,
                            [](const entry& e, Code key) { return e.first < key; });
  }
  const_iterator LowerBound(Code code) const { return const_cast<CSafeMapArray*>(this)->LowerBound(code); }

  bool Has(Code code) const {
    const auto it = LowerBound(code);
    return it != m_entries.end() && it->first == code;
  }

  // The value of that code; bad_index when it is missing.
  T& At(Code code) {
    const auto it = LowerBound(code);
    if (it == m_entries.end() || it->first != code) throw bad_index(code);
    return it->second;
  }
  const T& At(Code code) const { return const_cast<CSafeMapArray*>(this)->At(code); }

  // The value of that code, a default value being inserted at its sorted place when missing.
  T& GetOrInsert(Code code) {
    auto it = LowerBound(code);
    if (it == m_entries.end() || it->first != code) it = m_entries.insert(it, entry(code, T()));
    return it->second;
  }

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

 private:
  std::vector<entry> m_entries;
};

}  // namespace Vyk
