#pragma once
// A colour map: an ordered list of value segments, each running from a start colour at its from
// value to an end colour at its to value. The grid colouring, the colour bar and the 3-D and
// graph views colour values through it. Colour maps are read from ".xml" and ".clr" files
// (ColorMapFile.h) or built in memory.

#include <cstdint>
#include <vector>

namespace Vyk::colormap {

struct RGB {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  // The 0x00BBGGRR reference of the colour.
  uint32_t ToColorRef() const { return red | (uint32_t{green} << 8) | (uint32_t{blue} << 16); }
  bool operator==(const RGB&) const = default;
};

// One value interval of a map. The slopes are the colour change per unit of value, computed
// after a map is read or reversed; they stay as they are when the two values are equal.
struct segment {
  double fromValue = 0;
  double toValue = 0;
  RGB fromColor;
  RGB toColor;
  double redSlope = 0;
  double greenSlope = 0;
  double blueSlope = 0;

  void ComputeSlopes();
  bool operator==(const segment&) const = default;
};

class colormap {
 public:
  // The version of a map made in memory; a map read from an XML file takes the file's.
  static constexpr int32_t kVersion = 20060531;

  colormap() = default;
  colormap(const colormap&) = default;
  colormap& operator=(const colormap&) = default;
  virtual ~colormap() = default;

  void Assign(const colormap& other) { *this = other; }

  // Appends the segment; a segment whose to value is below its from value has its two values
  // and its two colours exchanged first.
  void AddSegment(segment s);
  // The last segment (searching from the end) whose values enclose the value, both ends
  // included and in either order. False when none does.
  bool FindSegment(double value, segment& out) const;
  // The colour of the value in its segment: t = (value - from) / (to - from), 0 for equal
  // values; each component from + (to - from) * t, the product truncated toward zero. False
  // when no segment encloses the value.
  bool GetColor(double value, RGB& out) const;
  // The smallest from value and the largest to value; both untouched for an empty map.
  void GetRange(double& minimum, double& maximum) const;
  void ComputeSlopes();
  // The same value segments with the colours running the other way: segment i takes the
  // colours of segment n - 1 - i, each exchanged; sorted by from value, slopes computed.
  colormap Reversed() const;

  // Stable sort by from value: segments with equal from values keep their order, so the one
  // that comes later still wins FindSegment.
  void SortByFromValue();
  void Clear() { m_segments.clear(); }

  int32_t Version() const { return m_version; }
  void SetVersion(int32_t version) { m_version = version; }
  const std::vector<segment>& Segments() const { return m_segments; }
  bool Empty() const { return m_segments.empty(); }

  bool operator==(const colormap&) const = default;

 private:
  int32_t m_version = kVersion;
  std::vector<segment> m_segments;
};

}  // namespace Vyk::colormap
