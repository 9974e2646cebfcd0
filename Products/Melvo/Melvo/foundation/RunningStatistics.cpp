/*
 * Accumulates deviations from the first value, so the mean is reference + sumDeviations / count:
 * 10 and 14 give 12.
 */
#include "RunningStatistics.h"

namespace Vyk {

int32_t RunningStatistics::Add(double value) {
  if (count == 0) *this = RunningStatistics{0, value, 0, 0, 0, 0};
  const double d = value - reference;
  sumDeviations += d;
  sumSquares += d * d;
  if (count == 0 || d < smallestDeviation) smallestDeviation = d;
  if (count == 0 || d > largestDeviation) largestDeviation = d;
  return ++count;
}

}  // namespace Vyk
