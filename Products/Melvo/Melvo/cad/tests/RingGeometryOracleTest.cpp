// Point-in-ring, point-in-area-set and ring area against Boost.Geometry on seeded random
// star-shaped rings with integer corners. With small integer coordinates both sides compute
// exactly, so points on edges and vertices (many, on the integer and half-integer grid) must be
// judged alike too.

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "RingGeometry.h"

namespace bg = boost::geometry;
using Vyk::Cad::CAreaSet;
using Vyk::Cad::Point;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, false, false>;        // counter-clockwise, open
using BPolygon = bg::model::polygon<BPoint, false, false>;  // outer counter-clockwise, holes clockwise

// A star-shaped ring around (cx, cy): vertex angles spaced at most 60 degrees apart, radii in
// [rMin, rMax], corners rounded to integers; counter-clockwise.
std::vector<Point> StarRing(std::mt19937& random, double cx, double cy, double rMin, double rMax) {
  std::uniform_int_distribution<int> count(6, 30);
  std::uniform_real_distribution<double> radius(rMin, rMax);
  const int n = std::max(count(random), 6);
  std::vector<Point> ring;
  for (int i = 0; i < n; ++i) {
    std::uniform_real_distribution<double> jitter(0.0, 0.8);
    const double angle = (i + jitter(random)) * 2.0 * std::numbers::pi / n;
    const double r = radius(random);
    ring.push_back({std::round(cx + r * std::cos(angle)), std::round(cy + r * std::sin(angle))});
  }
  return ring;
}

BRing ToBoost(const std::vector<Point>& points) {
  BRing ring;
  for (const Point& p : points) ring.push_back(BPoint(p.x, p.y));
  return ring;
}

TEST(RingGeometryOracle, PointInRingAndAreaAgreeWithBoostGeometry) {
  std::mt19937 random(20261218);
  int rings = 0, boundaryPoints = 0, insidePoints = 0;
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<Point> ring = StarRing(random, 0, 0, 5, 40);
    BRing boostRing = ToBoost(ring);
    if (!bg::is_valid(boostRing)) continue;  // rounding may fold a ring; judge only valid ones
    ++rings;
    if (trial % 2 == 1) {  // clockwise half the time: Boost's area then turns negative too
      std::reverse(ring.begin(), ring.end());
      std::reverse(boostRing.begin(), boostRing.end());
    }
    EXPECT_EQ(Vyk::Cad::RingArea(ring), bg::area(boostRing)) << "trial " << trial;
    const BPolygon polygon{trial % 2 == 1 ? ToBoost(std::vector<Point>(ring.rbegin(), ring.rend())) : boostRing};
    for (double y = -42; y <= 42; y += 0.5) {
      for (double x = -42; x <= 42; x += 0.5) {
        const Point pt{x, y};
        const BPoint bp(x, y);
        const bool within = bg::within(bp, polygon);
        const bool covered = bg::covered_by(bp, polygon);
        boundaryPoints += covered && !within;
        insidePoints += within;
        ASSERT_EQ(Vyk::Cad::PointInRing(pt, ring, true), within) << "trial " << trial << " at " << x << ", " << y;
        ASSERT_EQ(Vyk::Cad::PointInRing(pt, ring, false), covered) << "trial " << trial << " at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(rings, 60);
  EXPECT_GT(boundaryPoints, 3000);  // the boundary cases are many, not a lucky few
  EXPECT_GT(insidePoints, 30000);
}

TEST(RingGeometryOracle, PointInAreaSetWithAHoleAgreesWithBoostGeometry) {
  std::mt19937 random(461);
  int sets = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const std::vector<Point> outer = StarRing(random, 0, 0, 30, 45);
    std::vector<Point> hole = StarRing(random, 0, 0, 4, 15);
    BPolygon polygon;
    polygon.outer() = ToBoost(outer);
    std::vector<Point> holeClockwise(hole.rbegin(), hole.rend());
    polygon.inners().push_back(ToBoost(holeClockwise));
    if (!bg::is_valid(polygon)) continue;
    ++sets;
    CAreaSet set;
    // Orientation and order do not matter to the area set: give the hole first, as drawn.
    set.rings.push_back({hole, true});
    set.rings.push_back({outer, false});
    for (double y = -46; y <= 46; y += 0.5) {
      for (double x = -46; x <= 46; x += 0.5) {
        const BPoint bp(x, y);
        ASSERT_EQ(Vyk::Cad::PointInAreaSet({x, y}, set, true), bg::within(bp, polygon)) << trial << ": " << x << ", " << y;
        ASSERT_EQ(Vyk::Cad::PointInAreaSet({x, y}, set, false), bg::covered_by(bp, polygon)) << trial << ": " << x << ", " << y;
      }
    }
    EXPECT_EQ(std::abs(Vyk::Cad::RingArea(outer)) - std::abs(Vyk::Cad::RingArea(hole)), bg::area(polygon));
  }
  EXPECT_GT(sets, 30);
}

TEST(RingGeometryOracle, NormalisedNestingGivesBoostGeometryTheSameArea) {
  // Rings around one centre, nested alternately by size but given in random order and random
  // orientation: after normalising, outer rings are counter-clockwise and holes clockwise, so
  // the signed sum is the area of the even-odd region, which Boost computes from the polygons.
  std::mt19937 random(97);
  for (int trial = 0; trial < 50; ++trial) {
    const std::vector<Point> a = StarRing(random, 0, 0, 90, 100);
    const std::vector<Point> b = StarRing(random, 0, 0, 60, 70);
    const std::vector<Point> c = StarRing(random, 0, 0, 30, 40);
    BPolygon outer, inner;
    outer.outer() = ToBoost(a);
    outer.inners().push_back(ToBoost(std::vector<Point>(b.rbegin(), b.rend())));
    inner.outer() = ToBoost(c);
    if (!bg::is_valid(outer) || !bg::is_valid(inner)) continue;
    CAreaSet set;
    std::vector<std::vector<Point>> rings = {a, b, c};
    std::shuffle(rings.begin(), rings.end(), random);
    for (auto& r : rings) {
      if (random() % 2) std::reverse(r.begin(), r.end());
      set.rings.push_back({r, random() % 2 == 0});
    }
    Vyk::Cad::NormaliseRingNesting(set);
    ASSERT_EQ(set.rings.size(), 3u);
    EXPECT_FALSE(set.rings[0].hole);
    EXPECT_TRUE(set.rings[1].hole);
    EXPECT_FALSE(set.rings[2].hole);
    EXPECT_GT(Vyk::Cad::RingArea(set.rings[0].points), 0);
    EXPECT_LT(Vyk::Cad::RingArea(set.rings[1].points), 0);
    EXPECT_GT(Vyk::Cad::RingArea(set.rings[2].points), 0);
    EXPECT_EQ(Vyk::Cad::AreaSetArea(set), bg::area(outer) + bg::area(inner));
  }
}

}  // namespace
