/*
 * Answers range and colour queries by scanning the interval list, which need not be sorted for the
 * range.
 */
#include "ColourMap.h"

#include <cmath>

namespace Vyk::Color {

bool ColourMapValueRange(const ColourMapIntervals& map, double& minimum, double& maximum) {
  if (map.empty()) return false;
  double lo = map.front().start;
  double hi = map.front().end;
  for (const auto& interval : map) {
    if (interval.start < lo) lo = interval.start;
    if (interval.end > hi) hi = interval.end;
  }
  minimum = lo;
  maximum = hi;
  return true;
}

bool ColourMapColourOf(const ColourMapIntervals& map, double value, uint8_t& red, uint8_t& green, uint8_t& blue) {
  for (const auto& interval : map) {
    // Both ends are inclusive, so at a boundary shared by two intervals the earlier one in the
    // list decides the colour.
    if (!(interval.start <= value && value <= interval.end)) continue;
    const double length = interval.end - interval.start;
    const double t = length != 0 ? (value - interval.start) / length : 0.0;
    auto channel = [t](uint32_t from, uint32_t to, int shift) {
      const double a = static_cast<double>((from >> shift) & 0xFF);
      const double b = static_cast<double>((to >> shift) & 0xFF);
      // The change is rounded, not the sum, and halves go away from zero: at t 0.5, 0 to 255 gives
      // 128 but 255 to 0 gives 127.
      return static_cast<uint8_t>(a + std::round((b - a) * t));
    };
    red = channel(interval.startColour, interval.endColour, 0);
    green = channel(interval.startColour, interval.endColour, 8);
    blue = channel(interval.startColour, interval.endColour, 16);
    return true;
  }
  return false;
}

}  // namespace Vyk::Color
