#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "RingGeometry.h"
#include "TestNames.h"

using namespace Vyk::Cad;

namespace {

const std::vector<Point> kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};  // counter-clockwise, area 16

std::vector<Point> Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

std::vector<Point> Reversed(std::vector<Point> points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// --- Segments -------------------------------------------------------------------------------

struct SegmentCase {
  const char* name;
  Point a1, a2, b1, b2;
  SegmentIntersection expected;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class IntersectSegmentsTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(IntersectSegmentsTest, KindAndPoint) {
  const SegmentCase& c = GetParam();
  const SegmentIntersection r = IntersectSegments(c.a1, c.a2, c.b1, c.b2);
  EXPECT_EQ(r.kind, c.expected.kind);
  EXPECT_EQ(r.point, c.expected.point);
}

const SegmentCase kSegmentCases[] = {
    {"crossing in the middle", {0, 0}, {4, 4}, {0, 4}, {4, 0}, {2, {2, 2}}},
    {"shared end a2 b2", {0, 0}, {2, 2}, {4, 0}, {2, 2}, {2, {2, 2}}},
    {"shared end a1 b1", {1, 1}, {3, 0}, {1, 1}, {0, 5}, {2, {1, 1}}},
    {"shared end collinear", {0, 0}, {2, 0}, {2, 0}, {5, 0}, {2, {2, 0}}},
    {"shared end collinear overlapping back", {0, 0}, {4, 0}, {4, 0}, {1, 0}, {2, {4, 0}}},
    {"collinear overlap", {0, 0}, {4, 0}, {2, 0}, {6, 0}, {1, {0, 0}}},
    {"collinear one inside the other", {0, 0}, {10, 0}, {2, 0}, {3, 0}, {1, {0, 0}}},
    {"collinear disjoint", {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, {0, 0}}},
    {"parallel apart", {0, 0}, {4, 0}, {0, 1}, {4, 1}, {0, {0, 0}}},
    {"touching at an interior end", {0, 0}, {4, 0}, {2, 0}, {2, 3}, {2, {2, 0}}},
    {"lines cross outside the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, {0, {0, 0}}},
    {"zero length on the other", {1, 0}, {1, 0}, {0, 0}, {2, 0}, {1, {0, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Table, IntersectSegmentsTest, ::testing::ValuesIn(kSegmentCases), Vyk::Test::NameOfCase());

TEST(RingGeometry, PointOnSegmentAndHorizontalLine) {
  EXPECT_TRUE(PointOnSegment({2, 2}, {0, 0}, {4, 4}));
  EXPECT_TRUE(PointOnSegment({4, 4}, {0, 0}, {4, 4}));
  EXPECT_FALSE(PointOnSegment({5, 5}, {0, 0}, {4, 4}));
  EXPECT_FALSE(PointOnSegment({2, 2.0000001}, {0, 0}, {4, 4}));
  EXPECT_TRUE(PointOnSegment({1, 3}, {1, 5}, {1, 0}));  // vertical: judged by y
  EXPECT_FALSE(PointOnSegment({1, 6}, {1, 5}, {1, 0}));
  EXPECT_TRUE(PointOnSegment({1, 1}, {1, 1}, {1, 1}));  // a point segment holds only itself
  EXPECT_FALSE(PointOnSegment({1, 2}, {1, 1}, {1, 1}));

  EXPECT_EQ(IntersectWithHorizontal({0, 0}, {4, 8}, 2), (HorizontalIntersection{true, 1}));
  EXPECT_EQ(IntersectWithHorizontal({0, 0}, {4, 8}, 8), (HorizontalIntersection{true, 4}));
  EXPECT_EQ(IntersectWithHorizontal({0, 0}, {4, 8}, 9), (HorizontalIntersection{}));
  EXPECT_EQ(IntersectWithHorizontal({0, 1}, {4, 8}, 0.5), (HorizontalIntersection{}));
  EXPECT_EQ(IntersectWithHorizontal({3, 2}, {7, 2}, 2), (HorizontalIntersection{true, 3}));
}

TEST(RingGeometry, DistancesAndProjection) {
  EXPECT_DOUBLE_EQ(DistanceToLine({5, 3}, {0, 0}, {4, 0}), 3);
  EXPECT_DOUBLE_EQ(DistanceToSegment({5, 3}, {0, 0}, {4, 0}), std::hypot(1, 3));
  EXPECT_DOUBLE_EQ(DistanceToSegment({-3, 4}, {0, 0}, {4, 0}), 5);
  EXPECT_DOUBLE_EQ(DistanceToSegment({2, -2}, {0, 0}, {4, 0}), 2);
  EXPECT_TRUE(ProjectsOntoSegment({2, 7}, {0, 0}, {4, 0}));
  EXPECT_TRUE(ProjectsOntoSegment({4, 7}, {0, 0}, {4, 0}));
  EXPECT_FALSE(ProjectsOntoSegment({4.5, 7}, {0, 0}, {4, 0}));
  // A degenerate line is measured from its point, never 0/0.
  EXPECT_DOUBLE_EQ(DistanceToLine({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_DOUBLE_EQ(DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_EQ(PointSum({1, 2}, {3, 5}), (Point{4, 7}));
  EXPECT_EQ(PointDifference({1, 2}, {3, 5}), (Point{-2, -3}));
  EXPECT_EQ(SquaredDistance({1, 2}, {4, 6}), 25);
}

// --- Point in ring ----------------------------------------------------------------------------

struct InRingCase {
  const char* name;
  std::vector<Point> ring;
  Point pt;
  bool inside;    // with excludeBoundary true
  bool boundary;  // on the boundary: the result is !excludeBoundary
};

void PrintTo(const InRingCase& c, std::ostream* os) { *os << c.name; }

class PointInRingTest : public ::testing::TestWithParam<InRingCase> {};

TEST_P(PointInRingTest, BothBoundaryFlagsAndBothOrientations) {
  const InRingCase& c = GetParam();
  for (const auto& ring : {c.ring, Reversed(c.ring)}) {
    for (bool exclude : {false, true}) {
      SCOPED_TRACE(exclude ? "exclude boundary" : "include boundary");
      EXPECT_EQ(PointInRing(c.pt, ring, exclude), c.boundary ? !exclude : c.inside);
    }
  }
}

// A diamond with a vertex at each height 0, 2, 4 on the left, so that rays pass through vertices.
const std::vector<Point> kValley = {{0, 4}, {2, 0}, {4, 4}, {6, 0}, {8, 4}, {8, 8}, {0, 8}};  // local max at (4, 4)
const std::vector<Point> kPeak = {{0, 0}, {8, 0}, {8, 4}, {6, 6}, {4, 2}, {2, 6}, {0, 4}};    // local min at (4, 2)

const InRingCase kInRingCases[] = {
    {"inside", kSquare, {1, 1}, true, false},
    {"outside left", kSquare, {-1, 1}, false, false},
    {"outside right", kSquare, {5, 1}, false, false},
    {"on a vertex", kSquare, {4, 4}, false, true},
    {"on a horizontal edge", kSquare, {2, 0}, false, true},
    {"on a vertical edge", kSquare, {0, 3}, false, true},
    {"on a slanted edge", {{0, 0}, {4, 0}, {0, 4}}, {2, 2}, false, true},
    {"ray through a pass through vertex", {{0, 0}, {4, 2}, {0, 4}, {-4, 2}}, {1, 2}, true, false},
    {"ray through a pass through vertex outside", {{0, 0}, {4, 2}, {0, 4}, {-4, 2}}, {5, 2}, false, false},
    // The ray from (7, 4) leftwards meets the local maximum (4, 4) of kValley's bottom: two
    // toggles there, one at the left side: inside.
    {"ray through a local maximum", kValley, {7, 4}, true, false},
    {"below a local maximum", kValley, {4, 3.5}, false, false},
    // The ray from (7, 2) meets the local minimum (4, 2): no toggle there.
    {"ray through a local minimum", kPeak, {7, 2}, true, false},
    {"point at a local minimum", kPeak, {4, 2}, false, true},
    {"ray along a horizontal edge at the point height", {{0, 0}, {6, 0}, {6, 4}, {3, 4}, {3, 2}, {1, 2}, {1, 4}, {0, 4}}, {4, 2}, true, false},
    {"two points contain nothing", {{0, 0}, {4, 4}}, {2, 2}, false, false},
    {"empty ring", {}, {0, 0}, false, false},
};
INSTANTIATE_TEST_SUITE_P(Table, PointInRingTest, ::testing::ValuesIn(kInRingCases), Vyk::Test::NameOfCase());

TEST(RingGeometry, VertexRaysToggleZeroOnceOrTwice) {
  // Crossing counts seen through the inside flag: a single edge pair forming a minimum (V) and a
  // maximum (inverted V) left of the point, closed far to the right so that only these toggle.
  // Local minimum: both edges go up from the ray's height: no toggle, the flag stays false.
  const std::vector<Point> minimum = {{0, 0}, {10, 10}, {20, 10}, {20, 20}, {-10, 20}, {-10, 10}};
  EXPECT_FALSE(PointInRing({5, 0}, minimum, true));
  // Local maximum: both edges go down from the ray's height: two toggles, the flag stays false.
  const std::vector<Point> maximum = {{0, 0}, {10, -10}, {20, -10}, {20, -20}, {-10, -20}, {-10, -10}};
  EXPECT_FALSE(PointInRing({5, 0}, maximum, true));
  // Passing through: one toggle.
  const std::vector<Point> through = {{0, 0}, {-10, 10}, {20, 10}, {20, -10}, {10, -10}};
  EXPECT_TRUE(PointInRing({5, 0}, through, true));
}

TEST(RingGeometry, RingAreaSignAndDegenerateRings) {
  EXPECT_EQ(RingArea(kSquare), 16);
  EXPECT_EQ(RingArea(Reversed(kSquare)), -16);
  EXPECT_EQ(RingArea(std::vector<Point>{{0, 0}, {4, 4}}), 0);
  EXPECT_EQ(RingArea(std::vector<Point>{}), 0);
  EXPECT_EQ(RingArea(std::vector<Point>{{0, 0}, {2, 2}, {4, 4}}), 0);
  // A bow-tie: the two lobes cancel.
  EXPECT_EQ(RingArea(std::vector<Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}), 0);
}

// --- Area sets --------------------------------------------------------------------------------

CAreaSet SquareWithHole() {
  CAreaSet set;
  set.rings.push_back({kSquare, false});
  set.rings.push_back({Square(1, 1, 2), true});
  return set;
}

TEST(RingGeometry, PointInAreaSetCountsBoundaryOfOuterAndHoleAlike) {
  const CAreaSet set = SquareWithHole();
  struct Case {
    const char* name;
    Point pt;
    bool withBoundary, withoutBoundary;
  };
  const Case cases[] = {
      {"in the ring", {0.5, 0.5}, true, true},
      {"in the hole", {2, 2}, false, false},
      {"on the hole boundary", {1, 2}, true, false},
      {"on the hole corner", {3, 3}, true, false},
      {"on the outer boundary", {4, 2}, true, false},
      {"outside", {5, 5}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInAreaSet(c.pt, set, false), c.withBoundary);
    EXPECT_EQ(PointInAreaSet(c.pt, set, true), c.withoutBoundary);
  }
  EXPECT_FALSE(PointInAreaSet({0, 0}, CAreaSet{}, false));
  EXPECT_EQ(AreaSetArea(set), 16 + 4);  // signed areas as they stand: the hole runs the same way
}

TEST(RingGeometry, RemoveSmallRingsKeepsOrder) {
  CAreaSet set;
  set.rings.push_back({Square(0, 0, 1)});
  set.rings.push_back({{{0, 0}, {1, 1}, {2, 2}}});  // area 0
  set.rings.push_back({Reversed(Square(0, 0, 3))});
  set.rings.push_back({{{0, 0}, {1, 0}}});
  set.rings.push_back({Square(5, 5, 2)});
  RemoveSmallRings(set, 0);
  ASSERT_EQ(set.rings.size(), 3u);
  EXPECT_EQ(RingArea(set.rings[0].points), 1);
  EXPECT_EQ(RingArea(set.rings[1].points), -9);
  EXPECT_EQ(RingArea(set.rings[2].points), 4);
  RemoveSmallRings(set, 4);  // |area| not above the limit goes
  ASSERT_EQ(set.rings.size(), 1u);
  EXPECT_EQ(RingArea(set.rings[0].points), -9);
}

TEST(RingGeometry, NormaliseRingNestingOrdersBySizeAndAlternates) {
  {
    SCOPED_TRACE("three nested rings, given small first with mixed orientation");
    CAreaSet set;
    set.rings.push_back({Square(2, 2, 2), true});
    set.rings.push_back({Reversed(Square(0, 0, 10)), true});
    set.rings.push_back({Square(1, 1, 6), false});
    NormaliseRingNesting(set);
    ASSERT_EQ(set.rings.size(), 3u);
    EXPECT_EQ(RingArea(set.rings[0].points), 100);
    EXPECT_FALSE(set.rings[0].hole);
    EXPECT_EQ(RingArea(set.rings[1].points), -36);
    EXPECT_TRUE(set.rings[1].hole);
    EXPECT_EQ(RingArea(set.rings[2].points), 4);
    EXPECT_FALSE(set.rings[2].hole);
  }
  {
    SCOPED_TRACE("two disjoint rings");
    CAreaSet set;
    set.rings.push_back({Reversed(Square(0, 0, 1)), true});
    set.rings.push_back({Square(5, 0, 2), true});
    NormaliseRingNesting(set);
    ASSERT_EQ(set.rings.size(), 2u);
    EXPECT_EQ(RingArea(set.rings[0].points), 4);
    EXPECT_EQ(RingArea(set.rings[1].points), 1);
    EXPECT_FALSE(set.rings[0].hole);
    EXPECT_FALSE(set.rings[1].hole);
  }
  {
    SCOPED_TRACE("a ring whose first point lies on a larger ring's boundary is not inside it");
    CAreaSet set;
    set.rings.push_back({Square(0, 0, 4)});
    set.rings.push_back({{{0, 1}, {1, 1}, {1, 2}}});  // starts on the outer boundary, lies inside
    NormaliseRingNesting(set);
    EXPECT_FALSE(set.rings[1].hole);
  }
}

struct RedundantCase {
  const char* name;
  std::vector<Point> ring;
  std::vector<Point> expected;
};

void PrintTo(const RedundantCase& c, std::ostream* os) { *os << c.name; }

class RemoveRedundantVerticesTest : public ::testing::TestWithParam<RedundantCase> {};

TEST_P(RemoveRedundantVerticesTest, Table) {
  std::vector<Point> ring = GetParam().ring;
  RemoveRedundantVertices(ring, 1e-9);
  EXPECT_EQ(ring, GetParam().expected);
}

const RedundantCase kRedundantCases[] = {
    {"doubled corner and mid edge point", {{0, 0}, {0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    {"clean square unchanged", kSquare, kSquare},
    {"closing point repeated", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
    {"spike", {{0, 0}, {4, 0}, {4, 4}, {4, 6}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    {"collinear on the closing edge", {{0, 2}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    {"two points unchanged", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Table, RemoveRedundantVerticesTest, ::testing::ValuesIn(kRedundantCases),
                         Vyk::Test::NameOfCase());

TEST(RingGeometry, RemoveRedundantVerticesReturnsTheNewEndInPlace) {
  std::vector<Point> ring = {{0, 0}, {0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::size_t kept = RemoveRedundantVertices(std::span<Point>(ring), 1e-9);
  EXPECT_EQ(kept, 4u);
  EXPECT_EQ(ring.size(), 6u);
  EXPECT_EQ(std::vector<Point>(ring.begin(), ring.begin() + 4), (std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
}

TEST(RingGeometry, SplitIntoSimpleAreasGivesOneOuterRingWithItsHolesEach) {
  CAreaSet set;
  set.identifier = 7;
  set.attributes[2000000] = int32_t{1};
  set.rings.push_back({Square(20, 0, 1), true});   // orphan hole: inside no outer ring
  set.rings.push_back({Square(11, 1, 2), true});   // hole of the second outer ring, listed before it
  set.rings.push_back({Square(0, 0, 4), false});
  set.rings.push_back({Square(10, 0, 4), false});
  CAreaSet second;
  second.rings.push_back({Square(1, 1, 1), true});  // inside the first set's ring, not its own
  second.rings.push_back({Square(30, 0, 4), false});
  std::vector<CAreaSet> sets = {set, second};
  SplitIntoSimpleAreas(sets);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].rings.size(), 1u);
  EXPECT_EQ(sets[0].rings[0].points, Square(0, 0, 4));
  ASSERT_EQ(sets[1].rings.size(), 2u);
  EXPECT_EQ(sets[1].rings[0].points, Square(10, 0, 4));
  EXPECT_EQ(sets[1].rings[1].points, Square(11, 1, 2));
  EXPECT_TRUE(sets[1].rings[1].hole);
  EXPECT_EQ(sets[2].rings.size(), 1u);
  EXPECT_EQ(sets[2].rings[0].points, Square(30, 0, 4));
  for (const CAreaSet& s : sets) {
    EXPECT_EQ(s.identifier, 0);
    EXPECT_TRUE(s.attributes.empty());
  }
}

TEST(RingGeometry, SimplifyPolyline) {
  std::vector<Point> straight;
  for (int i = 0; i <= 100; ++i) straight.push_back({i * 0.5, i * 0.25});
  std::vector<Point> out;
  SimplifyPolyline(straight, 0.1, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}, {50, 25}}));

  // Douglas-Peucker keeps the corner only when it lies farther than the tolerance.
  const std::vector<Point> corner = {{0, 0}, {1, 0.05}, {2, 1}, {3, 0.05}, {4, 0}};
  out.clear();
  SimplifyPolyline(corner, 0.5, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}, {2, 1}, {4, 0}}));
  out.clear();
  SimplifyPolyline(corner, 1.5, out);
  EXPECT_EQ(out, (std::vector<Point>{{0, 0}, {4, 0}}));

  // The radial pass drops (0.25, 0), closer than the tolerance to (0.2, 0), yet the last point
  // always stays; Douglas-Peucker then drops (0.2, 0). The output is appended to.
  out = {{9, 9}};
  SimplifyPolyline(std::vector<Point>{{0, 0}, {0.1, 3}, {0.2, 0}, {0.25, 0}}, 0.3, out);
  EXPECT_EQ(out, (std::vector<Point>{{9, 9}, {0, 0}, {0.1, 3}, {0.25, 0}}));

  out.clear();
  SimplifyPolyline(std::vector<Point>{{1, 1}}, 0.3, out);
  EXPECT_EQ(out, (std::vector<Point>{{1, 1}}));
  out.clear();
  SimplifyPolyline(std::vector<Point>{}, 0.3, out);
  EXPECT_TRUE(out.empty());
}

TEST(RingGeometry, SimplifyRingEnclosingPutsBackPointsOnTheChosenSide) {
  // A shallow bump up at x=2 and a dip down at x=6 between (0, 0) and (8, 0), both within the
  // tolerance, so plain simplification drops them.
  const std::vector<Point> ring = {{0, 0}, {2, 0.2}, {4, 0}, {6, -0.2}, {8, 0}};
  std::vector<Point> plain;
  SimplifyPolyline(ring, 0.5, plain);
  EXPECT_EQ(plain, (std::vector<Point>{{0, 0}, {8, 0}}));
  std::vector<Point> left;
  SimplifyRingEnclosing(ring, left, true, 0.5);
  EXPECT_EQ(left, (std::vector<Point>{{0, 0}, {2, 0.2}, {8, 0}}));
  // (4, 0) lies on the chord: on the right side too, but at angle 0 it is never chosen.
  std::vector<Point> right;
  SimplifyRingEnclosing(ring, right, false, 0.5);
  EXPECT_EQ(right, (std::vector<Point>{{0, 0}, {6, -0.2}, {8, 0}}));

  // After an insertion the pair (inserted, next) is examined again: (6, 0.2) lies left of
  // (2, 0.2)->(8, 0) and is put back; (4, 0.1) lies right of it.
  const std::vector<Point> twoBumps = {{0, 0}, {2, 0.2}, {4, 0.1}, {6, 0.2}, {8, 0}};
  std::vector<Point> both;
  SimplifyRingEnclosing(twoBumps, both, true, 0.5);
  EXPECT_EQ(both, (std::vector<Point>{{0, 0}, {2, 0.2}, {6, 0.2}, {8, 0}}));
}

TEST(RingGeometry, ClusterVerticesMovesNearPointsToTheirMean) {
  CAreaSet set;
  set.rings.push_back({{{0, 0}, {10, 0}, {10, 10}}});
  set.rings.push_back({{{0.02, 0.04}, {20, 0}, {10.04, 10}}});
  ClusterVertices(set, 0.1);
  EXPECT_EQ(set.rings[0].points[0], (Point{0.01, 0.02}));
  EXPECT_EQ(set.rings[1].points[0], (Point{0.01, 0.02}));
  EXPECT_EQ(set.rings[0].points[2], (Point{10.02, 10}));
  EXPECT_EQ(set.rings[1].points[2], (Point{10.02, 10}));
  EXPECT_EQ(set.rings[0].points[1], (Point{10, 0}));
  EXPECT_EQ(set.rings[1].points[1], (Point{20, 0}));
}

TEST(RingGeometry, SnapAreaSetInsertsAVertexIntoTheNeighbouringSide) {
  // Two squares side by side; the right one is split in two along its left side, so (4, 2)
  // lies in the middle of the left square's right side.
  CAreaSet set;
  set.rings.push_back({Square(0, 0, 4)});
  set.rings.push_back({{{4, 0}, {8, 0}, {8, 4}, {4, 4}, {4, 2}}});
  SnapAreaSet(set, 1e-6);
  EXPECT_EQ(set.rings[0].points, (std::vector<Point>{{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}));
  EXPECT_EQ(set.rings[1].points, (std::vector<Point>{{4, 0}, {8, 0}, {8, 4}, {4, 4}, {4, 2}}));

  // Vertices closer than the tolerance end up at their common mean, once in each ring.
  CAreaSet near;
  near.rings.push_back({Square(0, 0, 4)});
  near.rings.push_back({{{4.5, 0}, {8, 0}, {8, 4}, {3.5, 4}}});
  SnapAreaSet(near, 0.6);
  EXPECT_EQ(near.rings[0].points, (std::vector<Point>{{0, 0}, {4.25, 0}, {3.75, 4}, {0, 4}}));
  EXPECT_EQ(near.rings[1].points, (std::vector<Point>{{4.25, 0}, {8, 0}, {8, 4}, {3.75, 4}}));
}

}  // namespace
