#pragma once
// A table from name to value, kept in one contiguous array sorted by name (plain byte order:
// case-sensitive, no locale), that hands out stable position indexes. The chart system resolves
// a name once (a colour token, a symbol, a procedure) and then addresses the entry by index.
// An index stays valid as long as nothing is inserted before it; the tables are filled while
// the presentation library and catalogues are read, and only read afterwards.

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace Vyk {

template <class T>
class CIndexableMap {
 public:
  using entry = std::pair<std::string, T>;
  using iterator = typename std::vector<entry>::iterator;
  using const_iterator = typename std::vector<entry>::const_iterator;

  class bad_index : public std::exception {
   public:
    explicit bad_index(const std::string& name) : m_message("CIndexableMap: bad index '" + name + "'") {}
    const char* what() const noexcept override { return m_message.c_str(); }

   private:
    std::string m_message;
  };

  // The entry with that name, or end().
  iterator FindNode(const std::string& name) {
    const auto it = LowerBound(name);
    return it != m_entries.end() && it->first == name ? it : m_entries.end();
  }
  const_iterator FindNode(const std::string& name) const {
    return const_cast<CIndexableMap*>(this)->FindNode(name);
  }

  // The position of the entry with that name; bad_index when there is none.
  int IndexOf(const std::string& name) const {
    const auto it = FindNode(name);
    if (it == m_entries.end()) throw bad_index(name);
    return static_cast<int>(it - m_entries.begin());
  }

  // The value of that name; bad_index when there is none.
  T& Get(const std::string& name) { return m_entries[static_cast<std::size_t>(IndexOf(name))].second; }
  const T& Get(const std::string& name) const { return m_entries[static_cast<std::size_t>(IndexOf(name))].second; }

  // The value of that name, a default value being inserted at its sorted place when missing
  // (later entries then move up by one). inserted, when given, says which happened.
  T& GetOrInsert(const std::string& name, bool* inserted = nullptr) {
    auto it = LowerBound(name);
    const bool missing = it == m_entries.end() || it->first != name;
    if (missing) it = m_entries.insert(it, entry(name, T()));
    if (inserted) *inserted = missing;
    return it->second;
  }

  // Access by position, as handed out by IndexOf.
  T& operator[](int index) { return m_entries.at(static_cast<std::size_t>(index)).second; }
  const T& operator[](int index) const { return m_entries.at(static_cast<std::size_t>(index)).second; }
  const std::string& NameAt(int index) const { return m_entries.at(static_cast<std::size_t>(index)).first; }

  int size() const { return static_cast<int>(m_entries.size()); }
  bool empty() const { return m_entries.empty(); }
  void clear() { m_entries.clear(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

 private:
  iterator LowerBound(const std::string& name) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), name,
                            [](const entry& e, const std::string& key) { return e.first < key; });
  }

  std::vector<entry> m_entries;
};

}  // namespace Vyk
