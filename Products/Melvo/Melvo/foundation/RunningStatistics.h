#pragma once
// Running sums of deviations from the first value added, for mean and spread of a stream.

#include <cstdint>

namespace Vyk {

struct RunningStatistics {
  int32_t count = 0;
  double reference = 0;        // the first value added
  double sumDeviations = 0;    // sum of (value - reference)
  double sumSquares = 0;       // sum of (value - reference)^2
  double smallestDeviation = 0;
  double largestDeviation = 0;

  // Adds a value; returns the new count.
  int32_t Add(double value);
};

}  // namespace Vyk
