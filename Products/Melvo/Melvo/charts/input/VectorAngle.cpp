/*
 * Computes a vector's angle with atan2, first narrowing both components to float, which can round
 * magnitudes above 2^24.
 */
#include "VectorAngle.h"

#include <cmath>

namespace Vyk {

float VectorAngle(int32_t y, int32_t x) {
  const float fy = static_cast<float>(y);
  const float fx = static_cast<float>(x);
  return static_cast<float>(std::atan2(static_cast<double>(fy), static_cast<double>(fx)));
}

}  // namespace Vyk
