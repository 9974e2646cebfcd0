/*
 * Samples a colour map into parallel arrays of values and colours that share one index. The first
 * computed index must be set before Build, which reads it to place the samples. SetColor comes
 * after Build, because Build resets every entry to black. FindNearest and GetColor then turn a
 * value into an index and the index into a colour.
 */
#include "ColorMapLookupTable.h"

#include <cmath>

namespace Vyk::Color {

bool CColorMapLookupTable::Build(const ColourMapIntervals& map, int mode, const ColourMapValueTransform& transform) {
  int count = 0;
  switch (mode) {
    case 0: count = 2; break;
    case 1: count = 16; break;
    case 2: count = 256; break;
    default: return false;
  }
  m_count = count;
  m_values.assign(static_cast<std::size_t>(count), 0.0);
  m_red.assign(static_cast<std::size_t>(count), 0);
  m_green.assign(static_cast<std::size_t>(count), 0);
  m_blue.assign(static_cast<std::size_t>(count), 0);

  double minimum = 0;
  double maximum = 0;
  // An empty map leaves both limits at 0, so the computed entries stay black and hold the
  // transform of 0.
  ColourMapValueRange(map, minimum, maximum);
  const int computed = count - m_firstComputed;
  if (computed <= 0) return true;  // every entry is a fixed one
  // The maximum itself is not sampled: with 16 entries, first computed index 3 and a range of 0 to
  // 26, the step is 2 and entries 3 to 15 sample 0 to 24.
  const double step = (maximum - minimum) / computed;
  double v = minimum;
  for (int i = m_firstComputed; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // A sample in a gap between intervals writes nothing and keeps the black from assign.
    ColourMapColourOf(map, v, m_red[at], m_green[at], m_blue[at]);
    m_values[at] = transform.Transform(v);
    v += step;
  }
  return true;
}

bool CColorMapLookupTable::GetColor(int index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
  if (!HasArrays() || index < 0 || index >= m_count) return false;
  const auto at = static_cast<std::size_t>(index);
  red = m_red[at];
  green = m_green[at];
  blue = m_blue[at];
  return true;
}

bool CColorMapLookupTable::SetColor(int index, uint8_t red, uint8_t green, uint8_t blue) {
  // The entry must exist as well as lie among the leading ones: mode 0 has two entries even
  // when the computed ones start at 3.
  if (!HasArrays() || index < 0 || index > m_firstComputed || index >= m_count) return false;
  const auto at = static_cast<std::size_t>(index);
  m_red[at] = red;
  m_green[at] = green;
  m_blue[at] = blue;
  return true;
}

int CColorMapLookupTable::FindNearest(double value) const {
  if (!HasArrays()) return -1;
  int best = -1;
  double bestDistance = 0;
  for (int i = m_firstComputed < 0 ? 0 : m_firstComputed; i < m_count; ++i) {
    const double distance = std::fabs(m_values[static_cast<std::size_t>(i)] - value);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace Vyk::Color
