/*
 * Colours a value by finding its segment and interpolating linearly between that segment's end
 * colours. AddSegment only appends, so whoever fills a map calls SortByFromValue and ComputeSlopes
 * afterwards. GetColor works from the end values and colours and does not use the stored slopes.
 */
#include "ColorMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vyk::colormap {

namespace {

uint8_t Interpolate(uint8_t from, uint8_t to, double t) {
  // Truncation pulls the change toward the start colour in both directions: from 200 to 100 at t =
  // 0.125 the change of -12.5 becomes -12, giving 188.
  const double change = std::trunc((static_cast<double>(to) - static_cast<double>(from)) * t);
  return static_cast<uint8_t>(static_cast<int>(from) + static_cast<int>(change));
}

}  // namespace

void segment::ComputeSlopes() {
  const double span = toValue - fromValue;
  // Equal end values would divide by zero below.
  if (span == 0) return;
  redSlope = (static_cast<double>(toColor.red) - fromColor.red) / span;
  greenSlope = (static_cast<double>(toColor.green) - fromColor.green) / span;
  blueSlope = (static_cast<double>(toColor.blue) - fromColor.blue) / span;
}

// GetRange relies on this exchange, since it takes the minimum from from values and the maximum
// from to values alone.
void colormap::AddSegment(segment s) {
  if (s.toValue < s.fromValue) {
    std::swap(s.fromValue, s.toValue);
    std::swap(s.fromColor, s.toColor);
  }
  m_segments.push_back(s);
}

bool colormap::FindSegment(double value, segment& out) const {
  // Where segments touch, the later one wins: with 0 to 10 followed by 10 to 20, the value 10
  // belongs to the second. NaN fails both comparisons and matches nothing.
  for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it) {
    const double low = std::min(it->fromValue, it->toValue);
    const double high = std::max(it->fromValue, it->toValue);
    if (low <= value && value <= high) {
      out = *it;
      return true;
    }
  }
  return false;
}

bool colormap::GetColor(double value, RGB& out) const {
  segment s;
  if (!FindSegment(value, s)) return false;
  const double span = s.toValue - s.fromValue;
  // t lies within [0, 1] because the segment encloses the value, so every component stays a byte.
  const double t = span != 0 ? (value - s.fromValue) / span : 0.0;
  out.red = Interpolate(s.fromColor.red, s.toColor.red, t);
  out.green = Interpolate(s.fromColor.green, s.toColor.green, t);
  out.blue = Interpolate(s.fromColor.blue, s.toColor.blue, t);
  return true;
}

void colormap::GetRange(double& minimum, double& maximum) const {
  if (m_segments.empty()) return;
  double low = m_segments.front().fromValue;
  double high = m_segments.front().toValue;
  for (const segment& s : m_segments) {
    low = std::min(low, s.fromValue);
    high = std::max(high, s.toValue);
  }
  minimum = low;
  maximum = high;
}

void colormap::ComputeSlopes() {
  for (segment& s : m_segments) s.ComputeSlopes();
}

colormap colormap::Reversed() const {
  colormap out;
  out.m_version = m_version;
  const std::size_t n = m_segments.size();
  out.m_segments.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    segment s = m_segments[i];
    // Black to red on 0 to 10 and red to white on 10 to 20 become white to red and red to black.
    // The pairing goes by list position, before the sort.
    const segment& mirror = m_segments[n - 1 - i];
    s.fromColor = mirror.toColor;
    s.toColor = mirror.fromColor;
    out.m_segments.push_back(s);
  }
  out.SortByFromValue();
  // The copied slopes still describe the old colours.
  out.ComputeSlopes();
  return out;
}

void colormap::SortByFromValue() {
  std::stable_sort(m_segments.begin(), m_segments.end(),
                   [](const segment& a, const segment& b) { return a.fromValue < b.fromValue; });
}

}  // namespace Vyk::colormap
