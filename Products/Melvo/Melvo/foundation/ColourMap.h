#pragma once
// What the colour lookup table needs of a colour map: its value range, the colour of a value,
// and a transform of the values stored in the table. A colour map is here its plain list of
// value intervals, each with a start and an end colour; the colour-map file reader of the
// display subsystem builds such lists.

#include <cstdint>
#include <vector>

namespace Vyk::Color {

struct sColourMapInterval {
  double start = 0;
  double end = 0;
  uint32_t startColour = 0;  // 0x00BBGGRR
  uint32_t endColour = 0;    // 0x00BBGGRR
};

using ColourMapIntervals = std::vector<sColourMapInterval>;

// The smallest start and the largest end over the intervals; false (nothing written) for an
// empty map.
bool ColourMapValueRange(const ColourMapIntervals& map, double& minimum, double& maximum);

// The colour of a value: the first interval with start <= value <= end, its two colours
// interpolated per channel as start + round((end - start) * t), t = (value - start) /
// (end - start), t = 0 for an empty interval. False, nothing written, when no interval holds it.
bool ColourMapColourOf(const ColourMapIntervals& map, double value, uint8_t& red, uint8_t& green, uint8_t& blue);

// Maps a value of the colour map to the value stored in a lookup-table entry (for example a
// depth shown with another sign or unit). The base keeps the value as it is.
class ColourMapValueTransform {
 public:
  virtual ~ColourMapValueTransform() = default;
  virtual double Transform(double value) const { return value; }
};

}  // namespace Vyk::Color
