/*
 * Checks polygon geometry (containment, area, intersection, hull, offset) and the byte form in
 * which polygons are archived. The tests build their shapes with Poly or Square, mostly walk a
 * table of cases, and compare results with values worked out by hand. Vertex order matters
 * throughout: it sets the sign of the area and the order in which edges report their crossings.
 * The archive tests go through EncodeToBytes and DecodeFromBytes and fix the layout byte by byte.
 */
#include "RealPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Archive.h"
#include "ByteVectorArchive.h"

namespace {

using Point = CRealPolygon::sRealPoint;

// Keeps the points in the order given and does not repeat the first one at the end; the caller
// thereby chooses the orientation.
CRealPolygon Poly(std::initializer_list<Point> points) {
  CRealPolygon p;
  for (const Point& q : points) p.AddPoint(q);
  return p;
}

// Corners run counter-clockwise from the lower left, so the edges are bottom, right, top, left,
// numbered from 0. The signed area, the crossing order and the expected offsets below depend on
// this.
CRealPolygon Square(double x0, double y0, double size) {
  return Poly({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Looks for the point anywhere in the ring, for results whose starting corner is not fixed.
bool HasPoint(const CRealPolygon& p, double x, double y) {
  return std::any_of(p.GetPoints().begin(), p.GetPoints().end(),
                     [&](const Point& q) { return std::fabs(q.x - x) < 1e-9 && std::fabs(q.y - y) < 1e-9; });
}

// Order and starting point count here, unlike in HasPoint.
void ExpectPoints(const CRealPolygon& p, std::initializer_list<Point> expected) {
  // A wrong count returns from this helper before any index can run past the end; the calling test
  // itself goes on.
  ASSERT_EQ(p.GetCount(), expected.size());
  std::size_t i = 0;
  for (const Point& e : expected) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(p[i].x, e.x, 1e-9);
    EXPECT_NEAR(p[i].y, e.y, 1e-9);
    EXPECT_NEAR(p[i].z, e.z, 1e-9);
    ++i;
  }
}

}  // namespace

TEST(RealPolygon, EvenOddContainmentIsHalfOpen) {
  const CRealPolygon square = Square(0, 0, 10);
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {
      {5, 5, true},   {0, 5, true},    {5, 0, true},   {0, 0, true},  // left and bottom edges
      {10, 5, false}, {5, 10, false},  {10, 10, false},             // right and top edges
      {15, 5, false}, {-0.001, 5, false}, {9.999, 9.999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // With left and bottom edges in and right and top edges out, a point on the shared edge of two
    // adjoining squares belongs to exactly one of them: (10, 5) is outside here but inside
    // Square(10, 0, 10).
    EXPECT_EQ(square.Contains(c.x, c.y), c.inside);
  }
  EXPECT_FALSE(Poly({{0, 0}, {10, 10}}).Contains(5, 5));
  EXPECT_FALSE(CRealPolygon().Contains(0, 0));
}

TEST(RealPolygon, PointInPolygonAnswersTheBoundaryAsAsked) {
  const CRealPolygon square = Square(0, 0, 10);
  struct Case {
    double x, y;
    int expected;  // 0 outside, 1 inside, 2 on the boundary
  } cases[] = {
      {0, 0, 2},  {5, 0, 2},  {10, 5, 2}, {5, 10, 2}, {0, 5, 2}, {10, 10, 2},
      {5, 5, 1},  {0.5, 9.5, 1}, {15, 5, 0}, {5, -1, 0}, {10, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    for (bool onBoundary : {false, true}) {
      // The flag decides the answer for boundary points alone; inside and outside points must give
      // the same answer both times.
      const bool expected = c.expected == 2 ? onBoundary : c.expected == 1;
      EXPECT_EQ(PointInPolygon(square, Point(c.x, c.y), onBoundary), expected) << onBoundary;
    }
  }
  // An inside point straight below a vertex is inside, whatever the boundary answer.
  const CRealPolygon triangle = Poly({{0, 0}, {10, 0}, {5, 10}});
  // The apex (5, 10) lies right above (5, 5). A test line going up meets two edges in that one
  // vertex, and counting both would wrongly turn the point into an outside one.
  EXPECT_TRUE(PointInPolygon(triangle, Point(5, 5), false));
  EXPECT_TRUE(PointInPolygon(triangle, Point(5, 5), true));
  EXPECT_TRUE(PointInPolygon(triangle, Point(7.5, 5), true));   // on a slanted edge
  EXPECT_FALSE(PointInPolygon(triangle, Point(7.5, 5), false));
  EXPECT_FALSE(PointInPolygon(Poly({{0, 0}, {1, 1}}), Point(0, 0), true));
}

TEST(RealPolygon, WindingTestCountsOverlappingTurns) {
  // A pentagram: the centre is wound twice, so the even-odd rule calls it outside.
  CRealPolygon star;
  for (int k = 0; k < 5; ++k) {
    // Each step turns by 144 degrees, so five steps make 720 degrees: the outline runs around the
    // centre twice.
    const double a = M_PI / 2 + k * 4 * M_PI / 5;
    star.AddPoint(10 * std::cos(a), 10 * std::sin(a));
  }
  EXPECT_TRUE(PointInPolygonWinding(star, 0, 0));
  EXPECT_FALSE(star.Contains(0, 0));
  EXPECT_FALSE(PointInPolygonWinding(star, 20, 0));
  EXPECT_TRUE(PointInPolygonWinding(Square(0, 0, 10), 3, 3));
  // The same square run clockwise: the turn count changes its sign, and any count other than zero
  // means inside.
  EXPECT_TRUE(PointInPolygonWinding(Poly({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 3, 3));
}

TEST(RealPolygon, SignedAreaAndOrientation) {
  const CRealPolygon ccw = Square(0, 0, 10);
  const CRealPolygon cw = Poly({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
  // The sign of the area carries the orientation: positive for counter-clockwise, negative for
  // clockwise.
  EXPECT_DOUBLE_EQ(ccw.GetArea(), 100.0);
  EXPECT_FALSE(ccw.IsClockwise());
  EXPECT_DOUBLE_EQ(cw.GetArea(), -100.0);
  EXPECT_TRUE(cw.IsClockwise());
  EXPECT_DOUBLE_EQ(Poly({{0, 0}, {4, 0}, {0, 3}}).GetArea(), 6.0);
  EXPECT_EQ(Poly({{0, 0}, {4, 0}}).GetArea(), 0.0);
}

TEST(RealPolygon, SegmentIntersectionCodes) {
  // On segment a, z equals x, while the b segments lie at z = 0. A z of 5 at x = 5 therefore
  // proves that the height is interpolated along a.
  const Point a1(0, 0, 0), a2(10, 0, 10);
  struct Case {
    const char* name;
    Point b1, b2;
    // The low half tells whether and where the segments meet: 0 not at all, 1 between the ends, 2
    // at a1, 3 at a2, 4 at b1, 5 at b2. The high half may be nonzero without a meeting: in the
    // last row b stops at (10, -1), but its line runs through a2, which gives 3 above 0.
    uint32_t low, high;
    double x, y, z;
  } cases[] = {
      {"crossing", {5, -5}, {5, 5}, 1, 1, 5, 0, 5},
      {"at a2", {10, -5}, {10, 5}, 3, 3, 10, 0, 10},
      {"at a1", {0, -5}, {0, 5}, 2, 2, 0, 0, 0},
      {"at b1", {5, 0}, {5, 5}, 4, 4, 5, 0, 5},
      {"at b2", {5, -5}, {5, 0}, 5, 5, 5, 0, 5},
      {"parallel", {0, 1}, {10, 1}, 0, 1, -1, -1, -1},
      {"collinear", {2, 0}, {4, 0}, 0, 1, -1, -1, -1},
      {"beyond a", {20, -5}, {20, 5}, 0, 1, -1, -1, -1},
      {"beyond b at a2", {10, -5}, {10, -1}, 0, 3, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 values must survive in the rows without a meeting, where the output point is left
    // alone.
    Point out(-1, -1, -1);
    const uint64_t result = SegmentIntersection(a1, a2, c.b1, c.b2, out);
    EXPECT_EQ(SegmentIntersectionMeetCode(result), c.low);
    EXPECT_EQ(SegmentIntersectionCode(result), c.high);
    EXPECT_EQ(result, (uint64_t{c.high} << 32) | c.low);
    EXPECT_DOUBLE_EQ(out.x, c.x);
    EXPECT_DOUBLE_EQ(out.y, c.y);
    EXPECT_DOUBLE_EQ(out.z, c.z);
  }
  EXPECT_TRUE(SegmentsCross(0, 0, 10, 0, 5, -5, 5, 5));
  // Sharing just an end point, here (10, 0), already counts as crossing.
  EXPECT_TRUE(SegmentsCross(0, 0, 10, 0, 10, 0, 10, 5));
  EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 11, -5, 11, 5));
  EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 0, 1, 10, 1));
}

TEST(RealPolygon, EdgeIntersectionsReportASharedVertexOnce) {
  const CRealPolygon square = Square(0, 0, 10);
  std::vector<Point> out;
  EXPECT_EQ(PolygonEdgeIntersections(square, Point(-5, 5), Point(15, 5), out), 2);
  // Crossings come in the order of the polygon's edges, not along the segment: the right edge is
  // number 1 and the left one number 3, so x = 10 comes first although the segment starts on the
  // left.
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[1].x, 0);

  // The diagonal through (10, 10) meets the end of edge 1 and the start of edge 2 there.
  out.clear();
  PolygonEdgeIntersections(square, Point(5, 5), Point(15, 15), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].x, 10);
  EXPECT_DOUBLE_EQ(out[0].y, 10);

  // The result is the size of `out` afterwards, earlier entries included...
  std::vector<Point> kept{Point(1, 2)};
  EXPECT_EQ(PolygonEdgeIntersections(square, Point(-5, 5), Point(15, 5), kept), 3);
  // ...except for a polygon of fewer than three points: 0, and `out` is left alone.
  kept.resize(1);
  // The segment does cross the line between the two points, at (5, 5), so the 0 comes from the
  // point count and not from a miss.
  EXPECT_EQ(PolygonEdgeIntersections(Poly({{0, 0}, {10, 10}}), Point(0, 10), Point(10, 0), kept), 0);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].x, 1);
}

TEST(RealPolygon, OverlapAndContainmentOfPolygons) {
  const CRealPolygon square = Square(0, 0, 10);
  struct Case {
    const char* name;
    CRealPolygon other;
    // Touching is enough for an overlap but rules out containment, as the "touching inside" row
    // shows with its side on x = 0. In the cross row neither polygon has a vertex inside the
    // other, so testing vertices alone would miss the overlap.
    bool overlap, containsOther;
  } cases[] = {
      {"inside", Square(2, 2, 3), true, true},
      {"overlapping", Square(5, 5, 10), true, false},
      {"touching edge", Square(10, 0, 10), true, false},
      {"touching inside", Square(0, 2, 3), true, false},
      {"apart", Square(20, 0, 5), false, false},
      {"cross without vertices inside", Poly({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}), true, false},
      {"around", Square(-5, -5, 20), true, false},
      {"two points", Poly({{1, 1}, {2, 2}}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PolygonsOverlap(square, c.other), c.overlap);
    // Overlap must not depend on the order of the arguments; containment does, so it is asked in
    // one direction here.
    EXPECT_EQ(PolygonsOverlap(c.other, square), c.overlap);
    EXPECT_EQ(PolygonContainsPolygon(square, c.other), c.containsOther);
  }
  EXPECT_TRUE(PolygonContainsPolygon(Square(-5, -5, 20), square));
}

TEST(RealPolygon, IntersectionIsTheConvexOverlap) {
  struct Case {
    const char* name;
    CRealPolygon a, b;
    bool result;
    // Taken without its sign. In the diamond row each corner of the square loses a triangle with
    // legs of 3, an area of 4.5, which leaves 100 - 18 = 82.
    double area;
    std::vector<Point> corners;
  } cases[] = {
      {"overlapping squares", Square(0, 0, 10), Square(5, 5, 10), true, 25,
       {{5, 5}, {10, 5}, {10, 10}, {5, 10}}},
      {"contained", Square(0, 0, 10), Square(2, 3, 4), true, 16, {{2, 3}, {6, 3}, {6, 7}, {2, 7}}},
      {"diamond over square", Square(0, 0, 10), Poly({{5, -2}, {12, 5}, {5, 12}, {-2, 5}}), true,
       100 - 4 * 4.5, {{0, 3}, {3, 0}, {7, 0}, {10, 3}, {10, 7}, {7, 10}, {3, 10}, {0, 7}}},
      {"triangle with a corner on the hypotenuse", Poly({{0, 0}, {20, 0}, {0, 20}}), Square(0, 0, 10),
       true, 100, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // (2, 0) lies on the line through the first two gathered points and is a corner all
      // the same.
      {"collinear corner among the first points", Square(-100, -100, 200),
       Poly({{0, 0}, {1, 0}, {2, 0}, {0, 2}}), true, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 2}}},
      {"apart", Square(0, 0, 10), Square(20, 20, 5), false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with an unrelated square to show that old content is replaced, even in the "apart"
    // row, where the result is false and the ring must end up empty.
    CRealPolygon out = Square(100, 100, 1);
    EXPECT_EQ(IntersectPolygons(c.a, c.b, out), c.result);
    EXPECT_NEAR(std::fabs(out.GetArea()), c.area, 1e-9);
    EXPECT_EQ(out.GetCount(), c.corners.size());
    // Presence alone says nothing about order: (5,5), (10,5), (5,10), (10,10) would pass this loop
    // for the first row, but its edges cross and its signed area is 0.
    for (const Point& p : c.corners) EXPECT_TRUE(HasPoint(out, p.x, p.y)) << p.x << "," << p.y;
    // A ring, not a bow tie: its area equals that of its own convex hull.
    CRealPolygon hull;
    out.GetConvexHull(hull);
    EXPECT_NEAR(std::fabs(hull.GetArea()), std::fabs(out.GetArea()), 1e-9);
  }
  CRealPolygon out;
  EXPECT_FALSE(IntersectPolygons(Poly({{0, 0}, {1, 1}}), Square(0, 0, 10), out));
}

TEST(RealPolygon, IntersectionRingFollowsTheOrderingSteps) {
  // Square (0,0)-(10,10) with square (5,5)-(15,15). Gathered in order: the crossings of b's
  // edges with a's, (10,5) on b's first edge and (5,10) on its last; b's vertex (5,5) in a;
  // a's vertex (10,10) in b. Ring: P0 (10,5), P1 (5,10), P2 (5,5), kept in that order since
  // s(P0, P1, P2) = -0.5 * ((5-10)(5-5) - (10-5)(5-10)) = -12.5 < 0. Then (10,10):
  // s((10,5), (10,10), (5,10)) = -0.5 * ((5-10)(5-10) - 0) = -12.5 < 0 at the first edge, so
  // it goes in before (5,10).
  CRealPolygon out;
  ASSERT_TRUE(IntersectPolygons(Square(0, 0, 10), Square(5, 5, 10), out));
  ExpectPoints(out, {{10, 5}, {10, 10}, {5, 10}, {5, 5}});
  EXPECT_DOUBLE_EQ(out.GetArea(), 25.0);  // counter-clockwise

  // Gathered points that span no area leave the ring empty, and the result is still true.
  // Two squares sharing the edge x = 10 gather only points on that line.
  ASSERT_TRUE(IntersectPolygons(Square(0, 0, 10), Square(10, 0, 10), out));
  EXPECT_EQ(out.GetCount(), 0u);
}

TEST(RealPolygon, ConvexHullRunsCounterClockwiseFromTheLowestPoint) {
  const CRealPolygon points =
      Poly({{0, 0}, {5, 0}, {5, 5}, {10, 10}, {0, 10}, {10, 0}, {3, 7}, {10, 0}, {2, 2}});
  CRealPolygon hull;
  points.GetConvexHull(hull);
  // (10, 0) and (0, 0) are equally low, and the right one comes first. The second (10, 0), the
  // point (5, 0) on the bottom edge and the inner points are dropped.
  ExpectPoints(hull, {{10, 0}, {10, 10}, {0, 10}, {0, 0}});

  const CRealPolygon three = Poly({{0, 0}, {1, 0}, {0, 1}});
  three.GetConvexHull(hull);
  // Three points come back in their own order; by the tie rule above the ring would have started
  // at (1, 0).
  ExpectPoints(hull, {{0, 0}, {1, 0}, {0, 1}});

  const CRealPolygon same = Poly({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
  same.GetConvexHull(hull);
  // Equal points collapse into one, so a hull can have fewer than three points.
  ExpectPoints(hull, {{1, 1}});
}

TEST(RealPolygon, PseudoAngleIsMonotoneFromPlusX) {
  const Point origin(0, 0);
  struct Case {
    double x, y, angle;
  } cases[] = {{1, 0, 0},     {1, 1, 45},   {0, 1, 90},   {-1, 1, 135},
               {-1, 0, 180},  {-1, -1, 225}, {0, -1, 270}, {1, -1, 315}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // At multiples of 45 degrees the value equals the true angle. A point equal to the origin has
    // no direction and gives 0.
    EXPECT_DOUBLE_EQ(PseudoAngle(origin, Point(c.x, c.y)), c.angle);
  }
  // Between those directions the test asks for the right order alone, so the value suits sorting
  // but should not be read as degrees.
  EXPECT_LT(PseudoAngle(origin, Point(3, 1)), PseudoAngle(origin, Point(1, 1)));
}

TEST(RealPolygon, OffsetMovesEdgesOutward) {
  struct Case {
    const char* name;
    CRealPolygon polygon;
    // A positive distance grows the polygon and a negative one shrinks it, whichever way the
    // points run. The z values stay with their points, and a point in the middle of a straight
    // side moves squarely outward, from (5, 0) to (5, -1).
    double distance;
    std::initializer_list<Point> expected;
  } cases[] = {
      {"counter-clockwise out", Square(0, 0, 10), 1, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
      {"clockwise out", Poly({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 1,
       {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}}},
      {"inward", Square(0, 0, 10), -2, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}},
      {"collinear middle point", Poly({{0, 0, 1}, {5, 0, 2}, {10, 0, 3}, {10, 10, 4}, {0, 10, 5}}), 1,
       {{-1, -1, 1}, {5, -1, 2}, {11, -1, 3}, {11, 11, 4}, {-1, 11, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Offset changes the polygon in place, and the table rows are const, so it works on a copy.
    CRealPolygon p = c.polygon;
    p.Offset(c.distance);
    ExpectPoints(p, c.expected);
  }
}

TEST(RealPolygon, ReshapingHelpers) {
  CRealPolygon p = Poly({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The result is the number of points removed, here the one at (5, 0).
  EXPECT_EQ(p.RemoveCollinear(), 1);
  ExpectPoints(p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});

  CRealPolygon groups = Poly({{0, 0, 0}, {2, 0, 2}, {4, 4, 4}, {6, 4, 6}, {9, 9, 9}});
  // Each pair is replaced by its mean, z included: (4, 4, 4) and (6, 4, 6) give (5, 4, 5). The
  // fifth point has no partner and stays as it is.
  groups.AverageGroups(2);
  ExpectPoints(groups, {{1, 0, 1}, {5, 4, 5}, {9, 9, 9}});
  groups.AverageGroups(1);
  EXPECT_EQ(groups.GetCount(), 3u);

  CRealPolygon rect = Poly({{0, 0, 7}, {0, 0, 8}});
  // Points already present keep their z, here 7 and 8; the two that are added to make four corners
  // get z = 0.
  rect.SetRect(1, 2, 3, 4);
  ExpectPoints(rect, {{1, 2, 7}, {3, 2, 8}, {3, 4, 0}, {1, 4, 0}});
  EXPECT_TRUE(rect.SetPoint(3, 9, 9, 9));
  // Index 4 equals the count: SetPoint refuses it and does not extend the polygon.
  EXPECT_FALSE(rect.SetPoint(4, 9, 9, 9));
  EXPECT_EQ(rect.GetCount(), 4u);

  CRealPolygon chain = Poly({{1, 1}, {2, 2}});
  // Source and target are the same object, so the points to add must be the two that were there
  // before the list grew. The second argument adds them in reverse order.
  chain.Append(chain, true);
  ExpectPoints(chain, {{1, 1}, {2, 2}, {2, 2}, {1, 1}});
  EXPECT_EQ(CRealPolygon(3).GetCount(), 3u);
  // A negative count gives an empty polygon.
  EXPECT_EQ(CRealPolygon(-2).GetCount(), 0u);
}

TEST(RealPolygon, MeasuresAndQueries) {
  const CRealPolygon p = Poly({{0, 0, 1}, {3, 4, 5}, {3, 0, -3}});
  // Starting at 9, above every coordinate, shows that the extents are set afresh: a maximum merely
  // widened from its old value would stay 9.
  double minX = 9, minY = 9, maxX = 9, maxY = 9;
  EXPECT_TRUE(p.GetExtents(minX, minY, maxX, maxY));
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxX, 3);
  EXPECT_EQ(maxY, 4);
  double untouched = 42;
  EXPECT_FALSE(CRealPolygon().GetExtents(untouched, untouched, untouched, untouched));
  EXPECT_EQ(untouched, 42);

  // Lengths are measured in the plane: with z the first edge would be the root of 9 + 16 + 16,
  // about 6.4, and not 5.
  EXPECT_DOUBLE_EQ(p.GetLength(), 5 + 4);  // the closing edge is not counted
  double minZ = 0, maxZ = 0;
  // The result is the span from -3 to 5.
  EXPECT_DOUBLE_EQ(p.GetZRange(minZ, maxZ), 8);
  EXPECT_EQ(minZ, -3);
  double mx, my, mz;
  p.GetMean(mx, my, mz);
  EXPECT_DOUBLE_EQ(mx, 2);
  EXPECT_DOUBLE_EQ(my, 4.0 / 3);
  EXPECT_DOUBLE_EQ(mz, 1);

  const CRealPolygon square = Square(0, 0, 10);
  EXPECT_TRUE(square.ContainsAnyPoint(Poly({{20, 20}, {5, 5}})));
  EXPECT_FALSE(square.ContainsAnyPoint(Poly({{20, 20}, {10, 5}})));
  // Boundary points do not count here, not even on the left and bottom edges: Contains(0, 0) is
  // true for this square, yet none of its own corners is found inside it.
  EXPECT_FALSE(square.ContainsAnyPoint(square));
  // The open chain: the closing edge (0,10)-(0,0) does not count.
  EXPECT_TRUE(square.IntersectsSegment(5, -5, 5, 5));
  EXPECT_FALSE(square.IntersectsSegment(-1, 5, -0.5, 5));
  // The segment would meet the closing edge from (10, 10) to (0, 0) at (5, 5), but that edge is
  // not part of the chain. Lengthened to x = 12, it reaches the edge at x = 10.
  EXPECT_FALSE(Poly({{0, 0}, {10, 0}, {10, 10}}).IntersectsSegment(2, 5, 8, 5));
  EXPECT_TRUE(Poly({{0, 0}, {10, 0}, {10, 10}}).IntersectsSegment(2, 5, 12, 5));
}

// ---------------------------------------------------------------------------------------------
// Archive forms: sRealPoint is x, y, z; the polygon is int32 version 1, archive count, points.

TEST(RealPolygonArchive, SavesBytesComputedByHand) {
  // Doubles are stored as eight bytes, lowest first: 1.5 is 3FF8000000000000 in hex, so its bytes
  // end in F8 3F. A single point carries no version or count and takes 24 bytes.
  std::vector<uint8_t> point;
  Vyk::EncodeToBytes(point, Point(1.5, -2.0, 10.0), 64);
  EXPECT_EQ(point, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F,     // 1.5
                          0, 0, 0, 0, 0, 0, 0x00, 0xC0,     // -2.0
                          0, 0, 0, 0, 0, 0, 0x24, 0x40}));  // 10.0

  const CRealPolygon p = Poly({{1.5, -2.0, 10.0}, {0.25, 0, 0}});
  std::vector<uint8_t> bytes;
  Vyk::EncodeToBytes(bytes, p, 1024);
  EXPECT_EQ(bytes, Bytes({0x01, 0x00, 0x00, 0x00,  // version 1
                          0x02, 0x00,              // count 2
                          0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0,
                          0, 0, 0, 0, 0, 0, 0x24, 0x40,
                          0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RealPolygonArchive, LoadsHandMadeBytes) {
  // version 1, count 1, point (10.0, 0.25, -2.0)
  const std::vector<uint8_t> bytes = Bytes({1, 0, 0, 0, 1, 0,
                                            0, 0, 0, 0, 0, 0, 0x24, 0x40,
                                            0, 0, 0, 0, 0, 0, 0xD0, 0x3F,
                                            0, 0, 0, 0, 0, 0, 0x00, 0xC0});
  // The four points already there must be replaced by the loaded one, not added to.
  CRealPolygon p = Square(0, 0, 1);
  Vyk::DecodeFromBytes(p, bytes);
  ExpectPoints(p, {{10.0, 0.25, -2.0}});
}

TEST(RealPolygonArchive, ReadsTheLongCountFormForAnyCount) {
  // version 1, count 1 written as FFFF then the 32-bit count, point (1.0, 2.0, 0.0)
  const std::vector<uint8_t> bytes = Bytes({1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                            0, 0, 0, 0, 0, 0, 0x00, 0x40,
                                            0, 0, 0, 0, 0, 0, 0, 0});
  CRealPolygon p;
  // The saver uses the short form for such a small count, but the loader has to accept both.
  Vyk::DecodeFromBytes(p, bytes);
  ExpectPoints(p, {{1.0, 2.0, 0.0}});
}

TEST(RealPolygonArchive, SeventyThousandPointsUseTheLongCount) {
  CRealPolygon p;
  for (int i = 0; i < 70000; ++i) p.AddPoint(i, -i, i * 0.5);
  std::vector<uint8_t> bytes;
  Vyk::EncodeToBytes(bytes, p, 1024);
  // Version, FFFF marker, 32-bit count, then 24 bytes a point: 1,680,010 bytes in all.
  ASSERT_EQ(bytes.size(), 4u + 2u + 4u + 70000u * 24u);
  // 70000 = 0x00011170
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 10),
            Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));
  CRealPolygon back;
  Vyk::DecodeFromBytes(back, bytes);
  ASSERT_EQ(back.GetCount(), 70000u);
  EXPECT_EQ(back[69999].x, 69999);
  EXPECT_EQ(back[69999].y, -69999);
  EXPECT_EQ(back[69999].z, 69999 * 0.5);

  // 65534 still fits the short form; 65535 does not.
  for (uint32_t n : {65534u, 65535u}) {
    SCOPED_TRACE(n);
    CRealPolygon q(static_cast<int>(n));
    Vyk::EncodeToBytes(bytes, q, 0);
    // 65535 is FFFF, the very value that announces the long form, so it cannot stand for a count
    // in two bytes. The vector still holds the previous encoding, and the exact size shows that it
    // is replaced.
    const std::size_t countBytes = n == 65534u ? 2 : 6;
    EXPECT_EQ(bytes.size(), 4u + countBytes + n * 24u);
  }
}

TEST(RealPolygonArchive, RefusesBadInputUnchanged) {
  const struct {
    const char* name;
    // The second row announces two points, 48 bytes, but holds 8; the third announces 4294967295
    // points and holds none. Both must end in the archive's own exception.
    std::vector<uint8_t> bytes;
    const char* tag;
  } cases[] = {
      {"version 2", Bytes({2, 0, 0, 0, 0, 0}), "Real Polygon"},
      {"points missing", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
       "Tried to serialize outside block"},
      {"absurd count", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       "Tried to serialize outside block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRealPolygon p = Square(0, 0, 10);
    try {
      Vyk::DecodeFromBytes(p, c.bytes);
      ADD_FAILURE() << "no exception";
    } catch (const Vyk::IArchiveException& e) {
      EXPECT_EQ(e.code(), 7);
      EXPECT_NE(std::string(e.what()).find(c.tag), std::string::npos) << e.what();
    }
    // A failed load leaves the target as it was, even when the version and the count had been read
    // without trouble.
    ExpectPoints(p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  }
}
