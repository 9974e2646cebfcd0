/*
 * Checks the clipping of a polyline to an area made of outer rings and holes, first on hand-worked
 * cases and then against Boost.Geometry. The crossings of one segment with one ring are tested by
 * themselves on a square. A table of lines is then clipped to one fixed area, and the pieces must
 * match point for point. The random trials build the same rings as a CAreaSet and as a Boost
 * polygon, clip one line by both and compare total length and position.
 */
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include "PolylineClipping.h"
#include "BoostOracle.h"
#include "RingGeometry.h"
#include "TestNames.h"

using namespace Vyk::Cad;
using namespace Vyk::Cad::Test;
namespace bg = boost::geometry;

namespace {

using Pieces = std::vector<std::vector<Point>>;

// Corners run counter-clockwise from the lower left without repeating the first, so edge i starts
// at corner i and edge 3 closes the ring.
std::vector<Point> Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

TEST(SegmentRingCrossings, OneRecordPerMeetingAndTheEndsOfAnOverlap) {
  const std::vector<Point> square = Square(0, 0, 4);
  std::vector<RingCrossing> records;
  SegmentRingCrossings({-1, 2}, {5, 2}, square, records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].point, (Point{4, 2}));  // edge 1 (right side) comes first in ring order
  EXPECT_EQ(records[1].point, (Point{0, 2}));
  // The edge is reported as a pointer to its start point inside the caller's ring, so the ring
  // must outlive the records and must not reallocate.
  EXPECT_EQ(records[0].edge, &square[1]);

  // Through a corner: both edges meeting there give a record.
  records.clear();
  SegmentRingCrossings({-1, -1}, {1, 1}, square, records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].point, (Point{0, 0}));
  EXPECT_EQ(records[1].point, (Point{0, 0}));

  // Along the bottom edge from (-1, 0) to (2, 0): the overlap gives b and the edge's start
  // (0, 0); the left edge meets at (0, 0) too.
  records.clear();
  SegmentRingCrossings({-1, 0}, {2, 0}, square, records);
  std::vector<Point> points;
  for (const auto& r : records) points.push_back(r.point);
  EXPECT_EQ(points, (std::vector<Point>{{2, 0}, {0, 0}, {0, 0}}));
}

struct ClipCase {
  const char* name;
  std::vector<Point> line;
  // Pieces in the order and direction of the line; empty when nothing of it remains.
  Pieces expected;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// A square 0..4 with a hole 1..3 cut into its upper right, and a separate square 10..14.
CAreaSet Area() {
  CAreaSet set;
  set.rings.push_back({Square(0, 0, 4), false});
  // The hole covers 2..3 on both axes, so the square stays solid between it and the edges at 4.
  set.rings.push_back({Square(2, 2, 1), true});
  set.rings.push_back({Square(10, 0, 4), false});
  return set;
}

class ClipPolylineTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipPolylineTest, Pieces) {
  Pieces pieces;
  ClipPolylineByAreaSet(GetParam().line, Area(), pieces);
  EXPECT_EQ(pieces, GetParam().expected);
}

// Runs along the boundary count as inside, but a touch at a single point yields no piece. Crossing
// the hole from (1, 2.5) to (3.5, 2.5) leaves the area at x = 2 and returns at x = 3, hence two
// pieces. Repeated vertices are kept, so two equal points inside still form a piece, while a line
// of one point gives none.
const ClipCase kClipCases[] = {
    {"wholly inside", {{0.5, 0.5}, {1, 1.5}, {1.5, 0.5}}, {{{0.5, 0.5}, {1, 1.5}, {1.5, 0.5}}}},
    {"outside to outside", {{-1, 1}, {5, 1}}, {{{0, 1}, {4, 1}}}},
    {"leaving and re-entering", {{1, 1}, {6, 1}, {12, 1}}, {{{1, 1}, {4, 1}}, {{10, 1}, {12, 1}}}},
    {"through both squares", {{-2, 1}, {16, 1}}, {{{0, 1}, {4, 1}}, {{10, 1}, {14, 1}}}},
    {"starts on an edge and runs in", {{0, 1}, {1, 1}, {1, 0.5}}, {{{0, 1}, {1, 1}, {1, 0.5}}}},
    {"starts on an edge and runs out", {{0, 1}, {-1, 1}, {-1, 3}}, {}},
    {"through a corner", {{-1, -1}, {1, 1}}, {{{0, 0}, {1, 1}}}},
    {"touches a corner from outside", {{-1, 1}, {0, 0}, {1, -1}}, {}},
    {"touches a corner from outside with a vertex there", {{-1, 0}, {0, 4}, {-1, 5}}, {}},
    {"touches the hole from inside", {{1, 1}, {2, 2}, {3, 1}}, {{{1, 1}, {2, 2}, {3, 1}}}},
    {"crosses the hole", {{1, 2.5}, {3.5, 2.5}}, {{{1, 2.5}, {2, 2.5}}, {{3, 2.5}, {3.5, 2.5}}}},
    {"inside the hole", {{2.2, 2.2}, {2.8, 2.8}}, {}},
    {"segment ending on an edge", {{1, 1}, {4, 1}, {5, 1}}, {{{1, 1}, {4, 1}}}},
    {"segment ending on an edge and turning back", {{5, 1}, {4, 1}, {3, 1}}, {{{4, 1}, {3, 1}}}},
    {"along the boundary", {{-1, 0}, {5, 0}}, {{{0, 0}, {4, 0}}}},
    {"along the boundary and in", {{-1, 0}, {2, 0}, {2, 1}}, {{{0, 0}, {2, 0}, {2, 1}}}},
    {"repeated vertex inside", {{1, 1}, {1, 1}, {5, 1}}, {{{1, 1}, {1, 1}, {4, 1}}}},
    {"repeated vertex on the boundary", {{5, 1}, {4, 1}, {4, 1}, {3, 1}}, {{{4, 1}, {4, 1}, {3, 1}}}},
    {"all points equal inside", {{1, 1}, {1, 1}}, {{{1, 1}, {1, 1}}}},
    {"all points equal outside", {{5, 5}, {5, 5}}, {}},
    {"one point", {{1, 1}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Table, ClipPolylineTest, ::testing::ValuesIn(kClipCases), Vyk::Test::NameOfCase());

TEST(ClipPolyline, AnEmptyAreaClipsEverythingAway) {
  Pieces pieces;
  ClipPolylineByAreaSet(std::vector<Point>{{0, 0}, {1, 1}}, CAreaSet{}, pieces);
  EXPECT_TRUE(pieces.empty());
  CAreaSet emptyRings;
  emptyRings.rings.resize(2);
  ClipPolylineByAreaSet(std::vector<Point>{{0, 0}, {1, 1}}, emptyRings, pieces);
  EXPECT_TRUE(pieces.empty());
}

// --- Against Boost.Geometry -------------------------------------------------------------------

using BLine = bg::model::linestring<BPoint>;
using BMultiPolygon = bg::model::multi_polygon<BPolygon>;
using BMultiLine = bg::model::multi_linestring<BLine>;

double Length(const std::vector<Point>& line) {
  double sum = 0;
  // Writing i + 1 < size rather than i < size - 1 gives 0 for an empty line, where the unsigned
  // subtraction would wrap around.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) sum += std::sqrt(SquaredDistance(line[i], line[i + 1]));
  return sum;
}

TEST(ClipPolylineOracle, LengthsAgreeWithBoostGeometryIntersection) {
  // Two star areas, one with a hole; random polylines on the integer grid, so that many pass
  // through ring vertices, run along edges or touch the rings.
  std::mt19937 random(1504);
  int trials = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<Point> a = StarRing(random, 0, 0, 12, 20, 6, 20);
    const std::vector<Point> hole = StarRing(random, 0, 0, 3, 8, 6, 20);
    const std::vector<Point> b = StarRing(random, 30, 0, 5, 10, 6, 20);
    BMultiPolygon area;
    area.resize(2);
    area[0].outer() = ToBoost(a);
    // Boost wants holes to run opposite to the outer ring, while the area set takes the hole as
    // drawn and relies on its flag.
    area[0].inners().push_back(ToBoost(std::vector<Point>(hole.rbegin(), hole.rend())));
    area[1].outer() = ToBoost(b);
    if (!bg::is_valid(area)) continue;
    ++trials;
    CAreaSet set;
    set.rings.push_back({a, false});
    set.rings.push_back({hole, true});
    set.rings.push_back({b, false});

    std::vector<Point> line;
    BLine boostLine;
    std::uniform_int_distribution<int> x(-25, 45), y(-25, 25), count(2, 12);
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
      // Now and then a vertex of a ring, to make touches and runs along edges likely.
      Point p{double(x(random)), double(y(random))};
      if (random() % 3 == 0) p = a[random() % a.size()];
      line.push_back(p);
      boostLine.push_back(BPoint(p.x, p.y));
    }
    Pieces pieces;
    ClipPolylineByAreaSet(line, set, pieces);
    BMultiLine expected;
    bg::intersection(boostLine, area, expected);

    double ours = 0;
    for (const auto& piece : pieces) {
      ASSERT_GE(piece.size(), 2u) << "trial " << trial;
      ours += Length(piece);
      for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
        // Both ends of a segment can lie on the boundary while it cuts across a hole or a notch,
        // so its middle is tested. The distance is 0 inside and on the boundary; the tolerance
        // absorbs rounding in the crossings.
        const BPoint middle((piece[i].x + piece[i + 1].x) / 2, (piece[i].y + piece[i + 1].y) / 2);
        EXPECT_LT(bg::distance(middle, area), 1e-9) << "trial " << trial;
      }
    }
    const double theirs = bg::length(expected);
    // The limit is absolute near zero and relative for long results: 1e-9 when nothing remains,
    // 5.1e-8 at length 50.
    EXPECT_NEAR(ours, theirs, 1e-9 * (1 + theirs)) << "trial " << trial;
  }
  // Trials with an invalid area are skipped above, so this keeps the test from passing on few
  // comparisons.
  EXPECT_GT(trials, 200);
}

}  // namespace
