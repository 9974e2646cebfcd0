#pragma once
// A colour map sampled into 2, 16 or 256 entries for fast drawing. Entries from the first
// computed index on are filled by Build; the leading entries are left for fixed colours that
// the caller sets (the grid colouring starts computing at 3 and keeps 0-2 for its own colours).

#include <cstdint>
#include <vector>

#include "ColourMap.h"

namespace Vyk::Color {

class CColorMapLookupTable {
 public:
  // Mode 0: 2 entries, 1: 16, 2: 256; another mode returns false and changes nothing. The
  // entries from the first computed index on sample the map's value range in equal steps from
  // its minimum; each entry's value is the transform of the sampled value.
  bool Build(const ColourMapIntervals& map, int mode, const ColourMapValueTransform& transform);

  // False when the table was not built or the index is outside 0 .. count - 1.
  bool GetColor(int index, uint8_t& red, uint8_t& green, uint8_t& blue) const;
  // Sets one of the leading entries: 0 .. first computed index, and below the entry count.
  bool SetColor(int index, uint8_t red, uint8_t green, uint8_t blue);
  // The computed entry whose value is closest to value (the first of equals); -1 when none.
  int FindNearest(double value) const;

  void SetFirstComputedIndex(int index) { m_firstComputed = index < 0 ? 0 : index; }
  int FirstComputedIndex() const { return m_firstComputed; }
  int Count() const { return m_count; }
  // The value of an entry (0 for an entry that Build does not compute).
  double ValueAt(int index) const { return m_values.at(static_cast<std::size_t>(index)); }

 private:
  bool HasArrays() const { return !m_red.empty() && static_cast<int>(m_red.size()) == m_count; }

  int m_firstComputed = 0;
  int m_count = 256;
  std::vector<double> m_values;
  std::vector<uint8_t> m_red;
  std::vector<uint8_t> m_green;
  std::vector<uint8_t> m_blue;
};

}  // namespace Vyk::Color
