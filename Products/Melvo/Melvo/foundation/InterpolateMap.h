#pragma once
// An ordered map from key to value that is read by piecewise linear interpolation: between two
// keys the value runs linearly, below the smallest key and above the largest the end values
// hold. The spot-sounding spacing table (distance by height) and the colour transfer curves of
// the chart presentation (output value by luminance) are such maps.

#include <iterator>
#include <map>
#include <stdexcept>

namespace Vyk {

class empty_error : public std::runtime_error {
 public:
  empty_error() : std::runtime_error("cannot query empty interpolate_map") {}
};

template <class Key, class Value>
class interpolate_map {
 public:
  using map_type = std::map<Key, Value>;
  using const_iterator = typename map_type::const_iterator;

  // Stores value under key, replacing what was there.
  void insert(Key key, Value value) { m_map[key] = value; }
  bool empty() const { return m_map.empty(); }
  std::size_t size() const { return m_map.size(); }
  const_iterator begin() const { return m_map.begin(); }
  const_iterator end() const { return m_map.end(); }

  // The interpolated value at v: with (lowKey, lowValue) and (highKey, highValue) the entries
  // around v and t = (v - lowKey) / (highKey - lowKey), highValue * t + lowValue - t * lowValue.
  // empty_error on an empty map.
  Value query(Key v) const {
    if (m_map.empty()) throw empty_error();
    const auto high = m_map.lower_bound(v);
    if (high == m_map.begin()) return high->second;
    if (high == m_map.end()) return std::prev(high)->second;
    const auto low = std::prev(high);
    const Value t = static_cast<Value>((v - low->first) / (high->first - low->first));
    return high->second * t + low->second - t * low->second;
  }

  // The same interpolation written as low + t * (high - low), a key itself giving its own value
  // exactly. The spot-sounding spacing reads the table this way.
  Value operator()(Key v) const {
    if (m_map.empty()) throw empty_error();
    const auto high = m_map.lower_bound(v);
    if (high == m_map.begin()) return high->second;
    if (high == m_map.end()) return std::prev(high)->second;
    if (high->first == v) return high->second;
    const auto low = std::prev(high);
    const Value t = static_cast<Value>((v - low->first) / (high->first - low->first));
    return low->second + t * (high->second - low->second);
  }

 private:
  map_type m_map;
};

}  // namespace Vyk
