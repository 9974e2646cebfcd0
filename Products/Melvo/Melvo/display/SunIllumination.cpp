#include "SunIllumination.h"

#include <algorithm>
#include <cmath>

#include "NumericHelpers.h"

namespace Vyk {

// Lengths are exact square roots: an iteration of a few Newton steps from a fixed first guess
// is far off for small squared lengths (fine cells give normals of length 0.02 and less), which
// would darken flat ground under a high sun.

void CSunIllumination::SetSunPosition(double azimuth, double elevation, bool radians) {
  if (!radians) {
    azimuth *= DegreesToRadians;
    elevation *= DegreesToRadians;
  }
  SetDirection(std::sin(azimuth) * std::cos(elevation), std::cos(azimuth) * std::cos(elevation),
               std::sin(elevation));
}

void CSunIllumination::SetDirection(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length > 0) {
    x /= length;
    y /= length;
    z /= length;
  }
  m_x = x;
  m_y = y;
  m_z = z;
}

void CSunIllumination::SetSlopeFactor(double factor) { m_slopeFactor = std::fabs(factor); }

double CSunIllumination::Illuminate(double north, double east, double south, double west) const {
  const double dx = (west - east) * m_slopeFactor;
  const double dy = (north - south) * m_slopeFactor;
  const double dz = 2 * m_cellSize;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(length > 0)) return 0.0;
  const double light = (dx * m_x + dy * m_y + dz * m_z) / length;
  return light > 0 ? std::min(light, 1.0) : 0.0;  // also 0 for a height that is not a number
}

}  // namespace Vyk
