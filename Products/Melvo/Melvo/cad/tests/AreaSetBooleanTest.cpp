/*
 * Checks CombineAreaSets first on small shapes whose areas can be worked out by hand, then on
 * seeded random operands. One random test compares areas and sampled points with Boost.Geometry;
 * the other derives the expected membership of a point from the two operands alone. Results should
 * have clockwise outer rings and counter-clockwise, flagged holes, so their signed area is negated
 * before it is compared with a covered area. Both random tests run the four operations with tidy
 * off and on, and count useful cases so that they can't pass on skipped or empty ones.
 */
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "AreaSetBoolean.h"
#include "BoostOracle.h"
#include "RingGeometry.h"

using namespace Vyk::Cad;
using namespace Vyk::Cad::Test;
namespace bg = boost::geometry;

namespace {

// Runs counter-clockwise from the lower-left corner, opposite to the direction expected of a
// result's outer rings. A result that merely copied its operand would therefore fail the signed
// checks: Square(0, 0, 4) has area 16, its ring in a result -16.
std::vector<Point> Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

CAreaSet Set(std::vector<std::vector<Point>> rings) {
  CAreaSet set;
  for (auto& r : rings) set.rings.push_back({std::move(r), false});
  return set;
}

// The area covered by a result: outer rings run clockwise (negative), holes counter-clockwise.
double CoveredArea(const CAreaSet& set) { return -AreaSetArea(set); }

TEST(CombineAreaSets, SquareMinusInnerSquareGivesAClockwiseOuterRingAndAFlaggedHole) {
  CAreaSet result;
  ASSERT_TRUE(CombineAreaSets(AreaSetDifference, Set({Square(0, 0, 10)}), Set({Square(3, 3, 4)}), result, true));
  ASSERT_EQ(result.rings.size(), 2u);
  // The order of the two rings is left open, so they are told apart by flag. If neither or both
  // were flagged, one of the two flag checks below would fail.
  const Ring& outer = result.rings[0].hole ? result.rings[1] : result.rings[0];
  const Ring& hole = result.rings[0].hole ? result.rings[0] : result.rings[1];
  EXPECT_FALSE(outer.hole);
  EXPECT_TRUE(hole.hole);
  EXPECT_EQ(RingArea(outer.points), -100);
  EXPECT_EQ(RingArea(hole.points), 16);
  EXPECT_EQ(outer.points.size(), 4u);
  EXPECT_EQ(hole.points.size(), 4u);
}

TEST(CombineAreaSets, SquaresSharingAnEdge) {
  const CAreaSet a = Set({Square(0, 0, 4)});
  const CAreaSet b = Set({Square(4, 0, 4)});
  CAreaSet result;
  ASSERT_TRUE(CombineAreaSets(AreaSetUnion, a, b, result, true));
  ASSERT_EQ(result.rings.size(), 1u);
  EXPECT_EQ(result.rings[0].points.size(), 4u);  // the shared edge's ends are gone
  EXPECT_EQ(RingArea(result.rings[0].points), -32);
  ASSERT_TRUE(CombineAreaSets(AreaSetIntersection, a, b, result, true));
  EXPECT_TRUE(result.rings.empty());
  EXPECT_FALSE(AreaSetsIntersect(a, b));
  // These two overlap in the unit square from (3, 3) to (4, 4), unlike the pair above, which has
  // only an edge in common.
  EXPECT_TRUE(AreaSetsIntersect(a, Set({Square(3, 3, 4)})));
}

TEST(CombineAreaSets, EmptyOperands) {
  const CAreaSet square = Set({Square(0, 0, 4)});
  const CAreaSet empty;
  // Starts with an unrelated ring, which must be gone after the first call: the output is
  // replaced, not added to.
  CAreaSet result = Set({Square(50, 50, 1)});
  CombineAreaSets(AreaSetUnion, square, empty, result, true);
  ASSERT_EQ(result.rings.size(), 1u);
  EXPECT_EQ(CoveredArea(result), 16);
  CombineAreaSets(AreaSetUnion, empty, square, result, true);
  EXPECT_EQ(CoveredArea(result), 16);
  CombineAreaSets(AreaSetDifference, square, empty, result, true);
  EXPECT_EQ(CoveredArea(result), 16);
  CombineAreaSets(AreaSetIntersection, square, empty, result, true);
  EXPECT_TRUE(result.rings.empty());
  // Refilled because the intersection left it empty; otherwise the last check would pass even if
  // the call did nothing.
  result = square;
  CombineAreaSets(AreaSetDifference, empty, square, result, true);
  EXPECT_TRUE(result.rings.empty());
}

TEST(CombineAreaSets, ExclusiveOrAndBowTie) {
  CAreaSet result;
  CombineAreaSets(AreaSetExclusiveOr, Set({Square(0, 0, 4)}), Set({Square(2, 2, 4)}), result, true);
  // The 2 by 2 overlap is taken out of both squares, hence twice its area of 4: 32 - 8 = 24.
  EXPECT_EQ(CoveredArea(result), 16 + 16 - 2 * 4);
  EXPECT_TRUE(PointInAreaSet({1, 1}, result, true));
  EXPECT_FALSE(PointInAreaSet({3, 3}, result, true));
  EXPECT_TRUE(PointInAreaSet({5, 5}, result, true));

  // A bow-tie is read by the even-odd rule: two triangles of area 4 each.
  CombineAreaSets(AreaSetUnion, Set({{{0, 0}, {4, 4}, {4, 0}, {0, 4}}}), CAreaSet{}, result, true);
  // The sides cross at (2, 2), and the two halves run in opposite directions, so the signed area
  // of the input ring is 0. Only a split at the crossing, with both halves turned clockwise, gives
  // 8.
  EXPECT_EQ(result.rings.size(), 2u);
  EXPECT_EQ(CoveredArea(result), 8);
}

TEST(CombineAreaSets, FigureEightWithTidyGivesTwoClockwiseOuterRings) {
  // Two squares touching at (2, 2), drawn as one ring.
  const CAreaSet eight = Set({{{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}});
  CAreaSet result;
  // The ring passes through (2, 2) twice. Tidying has to cut it there, giving two rings of -4
  // instead of one of -8.
  ASSERT_TRUE(CombineAreaSets(AreaSetUnion, eight, CAreaSet{}, result, true));
  ASSERT_EQ(result.rings.size(), 2u);
  for (const Ring& ring : result.rings) {
    EXPECT_FALSE(ring.hole);
    EXPECT_EQ(RingArea(ring.points), -4);
  }
}

TEST(CombineAreaSets, ResultMayBeTheSubjectAndKeepsItsAttributes) {
  CAreaSet subject = Set({Square(0, 0, 4)});
  subject.identifier = 9;
  subject.attributes[2000000] = int32_t{3};
  // The subject is also the output, so its rings must be read before they are overwritten. The
  // squares span x from 0 to 4 and from 2 to 6, which unite to 6 by 4 = 24.
  CombineAreaSets(AreaSetUnion, subject, Set({Square(2, 0, 4)}), subject, true);
  ASSERT_EQ(subject.rings.size(), 1u);
  EXPECT_EQ(CoveredArea(subject), 24);
  EXPECT_EQ(subject.identifier, 9);
  EXPECT_EQ(subject.attributes.size(), 1u);
}

// --- Against Boost.Geometry -------------------------------------------------------------------

using BMulti = bg::model::multi_polygon<BPolygon>;

// A star with a star-shaped hole around a random centre, as our set and as Boost's polygon.
bool RandomArea(std::mt19937& random, CAreaSet& set, BMulti& multi) {
  std::uniform_int_distribution<int> centre(-10, 10);
  const double cx = centre(random), cy = centre(random);
  const std::vector<Point> outer = StarRing(random, cx, cy, 25, 40, 5, 25);
  const std::vector<Point> hole = StarRing(random, cx, cy, 4, 15, 5, 25);
  BPolygon polygon;
  polygon.outer() = ToBoost(outer);
  // StarRing goes round counter-clockwise, but Boost wants inner rings to run against the outer
  // one, so only Boost's copy is reversed; in our set the flag alone marks the hole.
  polygon.inners().push_back(ToBoost(std::vector<Point>(hole.rbegin(), hole.rend())));
  // With few vertices a long side of the outer star can cut into the hole, and Boost's operations
  // require valid input. The caller skips such a draw.
  if (!bg::is_valid(polygon)) return false;
  set.rings = {{outer, false}, {hole, true}};
  multi = {polygon};
  return true;
}

TEST(CombineAreaSetsOracle, AllFourOperationsAgreeWithBoostGeometry) {
  std::mt19937 random(4610);
  int runs = 0;
  for (int trial = 0; trial < 300; ++trial) {
    CAreaSet a, b;
    BMulti ba, bb;
    if (!RandomArea(random, a, ba) || !RandomArea(random, b, bb)) continue;
    ++runs;
    // Makes the tolerance relative to the size of the operands: with areas of 3000 each, the
    // results may differ by 6e-6.
    const double scale = bg::area(ba) + bg::area(bb);
    for (uint32_t operation = 0; operation < 4; ++operation) {
      for (bool tidy : {false, true}) {
        SCOPED_TRACE(testing::Message() << "trial " << trial << " operation " << operation << " tidy " << tidy);
        CAreaSet ours;
        ASSERT_TRUE(CombineAreaSets(operation, a, b, ours, tidy));
        // Exclusive-or is judged as union less intersection: Boost's own sym_difference loses
        // slivers of about 1e-8 of the area on some of these inputs, where its union and
        // intersection agree with ours.
        BMulti theirs, intersection;
        // The cases fix the operation numbers: 0 intersection, 1 difference, 2 exclusive-or, and 3
        // union by default. Except for 2, the second set stays empty, so it takes nothing from the
        // area or the membership test below.
        switch (operation) {
          case 0: bg::intersection(ba, bb, theirs); break;
          case 1: bg::difference(ba, bb, theirs); break;
          case 2:
            bg::union_(ba, bb, theirs);
            bg::intersection(ba, bb, intersection);
            break;
          default: bg::union_(ba, bb, theirs); break;
        }
        EXPECT_NEAR(CoveredArea(ours), bg::area(theirs) - bg::area(intersection), 1e-9 * scale);
        for (const Ring& ring : ours.rings) {
          EXPECT_EQ(RingArea(ring.points) > 0, ring.hole);  // outer clockwise, holes counter-clockwise
        }
        // The same points inside, sampled off the integer grid (never on an edge).
        std::uniform_real_distribution<double> coordinate(-55, 55);
        // The window holds every shape with room to spare: a centre is at most 10 from the origin
        // on each axis and a radius at most 40.
        for (int k = 0; k < 100; ++k) {
          const Point p{coordinate(random), coordinate(random)};
          const BPoint bp(p.x, p.y);
          const bool expected = bg::within(bp, theirs) && !bg::within(bp, intersection);
          ASSERT_EQ(PointInAreaSet(p, ours, false), expected) << p.x << ", " << p.y;
        }
      }
    }
  }
  // More than two thirds of the 300 trials must have produced valid operands.
  EXPECT_GT(runs, 200);
}

// Operands of overlapping, self-crossing rings and grid rectangles with coincident edges, read
// by the even-odd rule: a point off every edge lies in the result exactly when the operation of
// its parities in the two operands says so.
TEST(CombineAreaSetsOracle, EvenOddOperandsAgreeWithTheParityOfSampledPoints) {
  std::mt19937 random(2847);
  std::uniform_int_distribution<int> coordinate(-10, 10), rings(1, 4), corners(3, 9);
  auto operand = [&] {
    CAreaSet set;
    const int n = rings(random);
    for (int r = 0; r < n; ++r) {
      Ring ring;
      if (random() % 2) {
        const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
        // Drops a rectangle without area. If that happens to every ring, the operand is empty,
        // which is a case worth having too.
        if (x0 == x1 || y0 == y1) continue;
        ring.points = {{double(x0), double(y0)}, {double(x1), double(y0)}, {double(x1), double(y1)}, {double(x0), double(y1)}};
      } else {
        const int k = corners(random);
        for (int i = 0; i < k; ++i) ring.points.push_back({double(coordinate(random)), double(coordinate(random))});
      }
      // Set without regard to the ring's direction or position, so the flag can't be relied on to
      // tell holes from outer rings.
      ring.hole = random() % 2;
      set.rings.push_back(ring);
    }
    return set;
  };
  int nonEmpty = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const CAreaSet a = operand(), b = operand();
    for (uint32_t operation = 0; operation < 4; ++operation) {
      for (bool tidy : {false, true}) {
        SCOPED_TRACE(testing::Message() << "trial " << trial << " operation " << operation << " tidy " << tidy);
        CAreaSet ours;
        ASSERT_TRUE(CombineAreaSets(operation, a, b, ours, tidy));
        nonEmpty += !ours.rings.empty();
        std::uniform_real_distribution<double> sample(-11, 11);
        for (int k = 0; k < 100; ++k) {
          const Point p{sample(random), sample(random)};
          // The last argument asks for the even-odd reading, needed here because the rings overlap
          // and cross themselves.
          const bool inA = PointInAreaSet(p, a, true), inB = PointInAreaSet(p, b, true);
          const bool expected = operation == 0 ? inA && inB : operation == 1 ? inA && !inB : operation == 2 ? inA != inB : inA || inB;
          ASSERT_EQ(PointInAreaSet(p, ours, true), expected) << p.x << ", " << p.y;
        }
      }
    }
  }
  // Out of 600 * 4 * 2 = 4800 results; empty ones would agree too easily wherever nothing is
  // expected.
  EXPECT_GT(nonEmpty, 1500);
}

}  // namespace
