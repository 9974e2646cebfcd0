#pragma once
// Shared by the tests that check the area-set operations against Boost.Geometry: the Boost
// types in the rings' orientation (outer counter-clockwise, open) and seeded random rings.

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Primitives.h"

namespace Vyk::Cad::Test {

namespace bg = boost::geometry;

using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, false, false>;
using BPolygon = bg::model::polygon<BPoint, false, false>;

// A star-shaped ring of minCount to maxCount vertices about (cx, cy), radii in [rMin, rMax],
// on whole coordinates.
inline std::vector<Point> StarRing(std::mt19937& random, double cx, double cy, double rMin, double rMax,
                                   int minCount, int maxCount) {
  std::uniform_int_distribution<int> count(minCount, maxCount);
  std::uniform_real_distribution<double> radius(rMin, rMax), jitter(0.0, 0.8);
  const int n = count(random);
  std::vector<Point> ring;
  for (int i = 0; i < n; ++i) {
    const double angle = (i + jitter(random)) * 2.0 * std::numbers::pi / n;
    const double r = radius(random);
    ring.push_back({std::round(cx + r * std::cos(angle)), std::round(cy + r * std::sin(angle))});
  }
  return ring;
}

inline BRing ToBoost(const std::vector<Point>& points) {
  BRing ring;
  for (const Point& p : points) ring.push_back(BPoint(p.x, p.y));
  return ring;
}

}  // namespace Vyk::Cad::Test
