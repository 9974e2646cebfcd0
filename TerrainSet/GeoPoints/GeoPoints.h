#pragma once
// The plane and grid points that every library of the terrain set passes around: `DPoint`
// (three plain doubles) and `Gridpt` (easting E in x, northing N in y, height H in z, positive
// up). Value classes, inline, so each library builds them in; their archive form is the three
// doubles x, y, z little-endian (24 bytes).

#include <cmath>

class DPoint {
 public:
  double x = 0, y = 0, z = 0;

  DPoint() = default;
  DPoint(double x_, double y_) : x(x_), y(y_) {}
  DPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  double GetX() const { return x; }
  void SetX(double v) { x = v; }
  void SetY(double v) { y = v; }
  // Counter-clockwise by the angle whose cosine and sine are given; z unchanged.
  void Rotate(double cosA, double sinA) {
    const double nx = x * cosA - y * sinA;
    y = x * sinA + y * cosA;
    x = nx;
  }
  // The inverse of Rotate.
  void RotateBack(double cosA, double sinA) {
    const double nx = x * cosA + y * sinA;
    y = y * cosA - x * sinA;
    x = nx;
  }
  bool operator==(const DPoint&) const = default;
};

class Gridpt : public DPoint {
 public:
  Gridpt() = default;
  Gridpt(double e, double n, double h) : DPoint(e, n, h) {}
  // Three-dimensional distance, height included.
  double Distance(const Gridpt& o) const {
    const double de = x - o.x, dn = y - o.y, dh = z - o.z;
    return std::sqrt(de * de + dn * dn + dh * dh);
  }
};
