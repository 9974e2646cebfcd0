/*
 * Chooses the angle between points when an arc is cut into straight pieces.
 */
#include "ArcStep.h"

#include <algorithm>
#include <cmath>

namespace Vyk::CadLib {

// For 360 degrees and radius 1000, 314.2 rounds up to 315 segments: about 1.14 degrees.
double ArcStepDegrees(double sweep, double r) {
  const double segments = std::max(24.0, std::ceil(sweep / 360.0 * 2.0 * M_PI * std::fabs(r) / 20.0));
  return std::max(sweep / segments, 0.1);
}

}  // namespace Vyk::CadLib
