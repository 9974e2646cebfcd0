#pragma once
// Colours and segments shared by the colour map and colour bar tests.

#include "ColorMap.h"

namespace ColorTest {

inline constexpr Vyk::colormap::RGB kRed{255, 0, 0};
inline constexpr Vyk::colormap::RGB kGreen{0, 255, 0};
inline constexpr Vyk::colormap::RGB kBlue{0, 0, 255};

inline Vyk::colormap::segment Segment(double from, Vyk::colormap::RGB fromColor, double to, Vyk::colormap::RGB toColor) {
  Vyk::colormap::segment s;
  s.fromValue = from;
  s.toValue = to;
  s.fromColor = fromColor;
  s.toColor = toColor;
  return s;
}

}  // namespace ColorTest
