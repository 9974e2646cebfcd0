#pragma once
// A point of three doubles: x, y and z. Geographic points carry x = longitude and y = latitude in
// degrees, grid points x = easting and y = northing; z is the height.

namespace Vyk {

struct CVertex3D {
  double x = 0.0, y = 0.0, z = 0.0;
  bool operator==(const CVertex3D&) const = default;
};

}  // namespace Vyk
