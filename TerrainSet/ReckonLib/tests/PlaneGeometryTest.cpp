// Plane geometry: angles, bearings, arcs, crossings, polygon and ring-sector tests, the screen
// mapping, and the arc drawn on the canvas (its pixels worked out by hand).

#include "PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "Image.h"
#include "TestNames.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Both angles are in degrees from 0 up to 360: `mathAngle` runs anticlockwise from east, `bearing`
// clockwise from north. For distinct points the bearing is 90 - mathAngle, plus 360 when negative:
// north west is 90 - 135 = -45, so 315. Coincident points have no direction and give 0 for both.
struct AngleCase {
  const char* name;
  Point to;
  double mathAngle;
  double bearing;
};

const AngleCase kAngles[] = {
    {"north", {0, 1}, 90, 0},      {"east", {1, 0}, 0, 90},           {"south", {0, -1}, 270, 180},
    {"west", {-1, 0}, 180, 270},   {"north east", {1, 1}, 45, 45},    {"north west", {-1, 1}, 135, 315},
    {"south west", {-1, -1}, 225, 225}, {"same point", {0, 0}, 0, 0},
};

class AngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTest, MathAngleAndGridBearingFromTheOrigin) {
  const AngleCase& c = GetParam();
  EXPECT_NEAR(CalculateAngle({0, 0}, c.to), c.mathAngle, 1e-12);
  EXPECT_NEAR(CalculateGridBearing({0, 0}, c.to), c.bearing, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, AngleTest, ::testing::ValuesIn(kAngles), Vyk::Test::NameOfCase());

// Point at an angle counted anticlockwise from the x axis, unlike `atBearing` in the ring-sector
// test. Sine and cosine round, so coordinates derived from it are compared with a tolerance.
Point AtDegrees(double degrees, double r = 1) {
  const double a = degrees * M_PI / 180;
  return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace

TEST(PlaneGeometry, NormAngle) {
  // Compared exactly, so the expected value has to use the same 14-digit constant for a whole
  // turn. `2 * M_PI` differs from it in the later digits and would not match.
  EXPECT_EQ(NormAngle(7.0), 7.0 - 6.2831853071796);
  EXPECT_EQ(NormAngle(3.1415926535898), 3.1415926535898);
  EXPECT_EQ(NormAngle(-3.1415926535898), 3.1415926535898);
  // Values that are not finite or are too large give 0. The limit lies between the 6.28e11 reduced
  // correctly below and the 2e12 rejected here.
  for (double bad : {kInf, -kInf, kNan, 2e12, -2e12}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(NormAngle(bad), 0);
  }
  // Near 6.28e11 neighbouring doubles are about 1.2e-4 apart, so the added 0.5 survives only
  // roughly. That is why the tolerance is 1e-3.
  EXPECT_NEAR(NormAngle(1e11 * 6.2831853071796 + 0.5), 0.5, 1e-3);
}

TEST(PlaneGeometry, CircleDirectionAndPointsOnArcs) {
  const Point c(0, 0);
  EXPECT_EQ(GetCircleDirection({1, 0}, {0, 1}, c), 0);
  EXPECT_EQ(GetCircleDirection({0, 1}, {1, 0}, c), 1);
  // The direction is that of the shorter way round, 0 anticlockwise and 1 clockwise. From 10 to
  // 350 degrees it is 20 degrees clockwise through 0, not 340 anticlockwise.
  EXPECT_EQ(GetCircleDirection(AtDegrees(10), AtDegrees(350), c), 1);
  EXPECT_EQ(GetCircleDirection(AtDegrees(350), AtDegrees(10), c), 0);
  // Both points lie in the same direction from the centre, so there is no shorter way; this tie
  // counts as clockwise.
  EXPECT_EQ(GetCircleDirection(AtDegrees(30), AtDegrees(30, 2), c), 1);

  // The arc passes through 0 degrees, where the start angle is larger than the end angle. A plain
  // test of start <= angle <= end would reject the point at 0. Both end points belong to the arc.
  const Point start = AtDegrees(350), end = AtDegrees(10);
  EXPECT_EQ(PointOnCurvedSegment(start, end, c, 0, AtDegrees(0)), 1);
  EXPECT_EQ(PointOnCurvedSegment(start, end, c, 0, AtDegrees(180)), 0);
  EXPECT_EQ(PointOnCurvedSegment(start, end, c, 0, start), 1);
  EXPECT_EQ(PointOnCurvedSegment(start, end, c, 0, end), 1);
  // Clockwise from 10 to 350 is the same short arc.
  EXPECT_EQ(PointOnCurvedSegment(end, start, c, 1, AtDegrees(0)), 1);
  EXPECT_EQ(PointOnCurvedSegment(end, start, c, 1, AtDegrees(90)), 0);

  const Point mid = GetMiddlePoint(Point(0, 2), Point(4, 6));
  EXPECT_EQ(mid, Point(2, 4));
  // Averaging the angles 350 and 10 would give 180 and the point (-2, 0) on the far side. The
  // middle has to be taken along the arc, at 0 degrees.
  const Point arcMid = GetMiddlePoint(AtDegrees(350, 2), AtDegrees(10, 2), c, 0);
  EXPECT_NEAR(arcMid.x, 2, 1e-12);
  EXPECT_NEAR(arcMid.y, 0, 1e-12);
  const Point cwMid = GetMiddlePoint(AtDegrees(10, 2), AtDegrees(350, 2), c, 1);
  EXPECT_NEAR(cwMid.x, 2, 1e-12);
  EXPECT_NEAR(cwMid.y, 0, 1e-12);
}

TEST(PlaneGeometry, LineAndCircleCrossings) {
  const Point c(0, 0);
  Point first(99, 99), second(99, 99);
  EXPECT_EQ(CalculateCrossPoint({-2, 0}, {2, 0}, c, 1, &first, &second, 0), 2);
  EXPECT_EQ(first, Point(1, 0));  // nearer to p2
  EXPECT_EQ(second, Point(-1, 0));
  first = Point(99, 99);
  // With no place for a second crossing this overload returns 1, although the line cuts the circle
  // twice. The one delivered is still the one nearer to p2.
  EXPECT_EQ(CalculateCrossPoint({-2, 0}, {2, 0}, c, 1, &first, nullptr, 0), 1);
  EXPECT_EQ(first, Point(1, 0));
  // A segment that ends inside the circle: only the crossing on it.
  EXPECT_EQ(CalculateCrossPoint({-2, 0}, {0.5, 0}, c, 1, &first, &second, 1), 1);
  EXPECT_EQ(first, Point(-1, 0));
  // Sloped, vertical and tangent lines.
  EXPECT_EQ(CalculateCrossPoint({-2, -2}, {2, 2}, c, std::sqrt(2.0), &first, &second, 1), 2);
  EXPECT_NEAR(first.x, 1, 1e-12);
  EXPECT_NEAR(first.y, 1, 1e-12);
  EXPECT_EQ(CalculateCrossPoint({0.5, -3}, {0.5, 3}, c, 1, &first, &second, 1), 2);
  EXPECT_NEAR(first.y, std::sqrt(0.75), 1e-12);
  // At a tangent the two solutions coincide, and the point is reported once.
  EXPECT_EQ(CalculateCrossPoint({-2, 1}, {2, 1}, c, 1, &first, &second, 0), 1);
  EXPECT_EQ(first, Point(0, 1));
  // Nothing found: untouched outputs.
  first = second = Point(7, 7);
  // A radius of 0 counts as no circle, even though this line runs through the centre.
  EXPECT_EQ(CalculateCrossPoint({-2, 0}, {2, 0}, c, 0, &first, &second, 0), 0);
  EXPECT_EQ(CalculateCrossPoint({-2, 5}, {2, 5}, c, 1, &first, &second, 0), 0);
  // A line of length 0 has no crossing (it would divide 0 by 0).
  EXPECT_EQ(CalculateCrossPoint({1, 0}, {1, 0}, c, 1, &first, &second, 0), 0);
  EXPECT_EQ(CalculateCrossPoint({0, 0}, {0, 0}, c, 1, &first, &second, 1), 0);
  EXPECT_EQ(CalculateCrossPoint({-2, 0}, {2, 0}, c, kNan, &first, &second, 0), 0);
  EXPECT_EQ(first, Point(7, 7));
  EXPECT_EQ(second, Point(7, 7));
}

TEST(PlaneGeometry, CircleAndCircleCrossings) {
  Point first(9, 9), second(9, 9);
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(2, 0), 1, &first, Point(0, 0), &second), 1);
  EXPECT_EQ(first, Point(1, 0));
  EXPECT_EQ(second, Point(9, 9));
  // The point argument between the two outputs picks the order: the crossing nearer to it goes
  // into `first`. The circles cross at x = 0.5, y = +-sqrt(0.75); (0.5, 5) selects the upper one,
  // and (0.5, -5) below selects the lower one.
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(1, 0), 1, &first, Point(0.5, 5), &second), 2);
  EXPECT_NEAR(first.x, 0.5, 1e-12);
  EXPECT_NEAR(first.y, std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(second.y, -std::sqrt(0.75), 1e-12);
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(1, 0), 1, &first, Point(0.5, -5), &second), 2);
  EXPECT_NEAR(first.y, -std::sqrt(0.75), 1e-12);
  // Vertical chord (h != 0).
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(0, 1), 1, &first, Point(5, 0.5), nullptr), 2);
  EXPECT_NEAR(first.x, std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(first.y, 0.5, 1e-12);
  first = Point(9, 9);
  // Circles about one centre have no line between centres to work along, and the distance 0 must
  // not become a divisor.
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(0, 0), 2, &first, Point(0, 0), &second), 0);
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), 1, Point(5, 0), 1, &first, Point(0, 0), &second), 0);
  EXPECT_EQ(first, Point(9, 9));
}

TEST(PlaneGeometry, SegmentCrossings) {
  Point x(9, 9);
  // Segments that merely share an end point do cross.
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(1, 1), Point(1, 1), Point(2, 0), &x), 1);
  EXPECT_EQ(x, Point(1, 1));
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(2, 2), Point(0, 2), Point(2, 0), &x), 1);
  EXPECT_EQ(x, Point(1, 1));
  x = Point(9, 9);
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(1, 1), Point(0, 1), Point(1, 2), &x), 0);  // parallel
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(1, 1), Point(2, 2), Point(3, 3), &x), 0);  // one line
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(0, 0), Point(-1, 0), Point(1, 0), &x), 0);  // length 0
  EXPECT_EQ(x, Point(9, 9));
  const Point v1(1, -2), v2(1, 2), h1(-3, 0.5), h2(3, 0.5);
  // The same crossing with the vertical segment first, with it second, and with both segments
  // reversed. The answer must not depend on the order or on a slope that is infinite for the
  // vertical one.
  for (auto [a1, a2, b1, b2] : {std::tuple{v1, v2, h1, h2}, std::tuple{h1, h2, v1, v2}, std::tuple{v2, v1, h2, h1}}) {
    x = Point(9, 9);
    EXPECT_EQ(CalculateCrossPoint(a1, a2, b1, b2, &x), 1);
    EXPECT_EQ(x, Point(1, 0.5));
  }
  // Vertical against sloped, and horizontal against sloped, either way round.
  EXPECT_EQ(CalculateCrossPoint(Point(1, -5), Point(1, 5), Point(0, 0), Point(2, 4), &x), 1);
  EXPECT_EQ(x, Point(1, 2));
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(2, 4), Point(1, -5), Point(1, 5), &x), 1);
  EXPECT_EQ(x, Point(1, 2));
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(2, 4), Point(-5, 2), Point(5, 2), &x), 1);
  EXPECT_EQ(x, Point(1, 2));
  // The line through (0, 0) and (2, 4) reaches y = 5 at x = 2.5, past the end of the segment, so
  // this is no crossing.
  EXPECT_EQ(CalculateCrossPoint(Point(0, 0), Point(2, 4), Point(-5, 5), Point(5, 5), &x), 0);

  Point r;
  // The segment is tested against a ray from the third argument towards larger x. The segment at x
  // = -2 lies behind the origin and is not hit, and one lying along the ray gives 0 too.
  EXPECT_EQ(CheckForCross(Point(2, -1), Point(2, 1), Point(0, 0), &r), 1);
  EXPECT_EQ(r, Point(2, 0));
  EXPECT_EQ(CheckForCross(Point(-2, -1), Point(-2, 1), Point(0, 0), &r), 0);
  EXPECT_EQ(CheckForCross(Point(0, 0), Point(5, 0), Point(1, 0), &r), 0);
  EXPECT_EQ(CheckForCross(Point(1, -1), Point(3, 1), Point(0, 0), &r), 1);
  EXPECT_EQ(r, Point(2, 0));
}

TEST(PlaneGeometry, InsideTests) {
  // Of the border, the left and top edges count as inside and the right and bottom ones as
  // outside. A point on the edge shared by two neighbouring squares thus falls in one of them, not
  // in both or neither.
  double square[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  struct Case {
    const char* name;
    double x, y;
    bool inside;
  } cases[] = {{"centre", 0.5, 0.5, true},     {"right of it", 1.5, 0.5, false}, {"above it", 0.5, 1.5, false},
               {"top edge", 0.5, 1, true},     {"left edge", 0, 0.5, true},      {"bottom edge", 0.5, 0, false},
               {"right edge", 1, 0.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckInside(square, 4, c.x, c.y), c.inside);
  }
  EXPECT_FALSE(CheckInside(square, 0, 0.5, 0.5));

  const Point open[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Repeating the first vertex adds an edge of length 0, which must not change the result.
  const Point closed[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPointInPoly(Point(c.x, c.y), open, 4), c.inside ? 1 : 0);
    EXPECT_EQ(IsPointInPoly(Point(c.x, c.y), closed, 5), c.inside ? 1 : 0);
  }
  EXPECT_EQ(IsPointInPoly(Point(0.5, 0.5), open, 2), 0);

  const Point big[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Point small[] = {{4, 4}, {5, 4}, {5, 5}, {4, 5}};
  const Point across[] = {{-1, 4}, {11, 4}, {11, 5}, {-1, 5}};
  const Point upright[] = {{4.5, -1}, {5.5, -1}, {5.5, 11}, {4.5, 11}};
  const Point far[] = {{50, 50}, {51, 50}, {51, 51}, {50, 51}};
  // No edges cross when one polygon encloses the other, so a vertex has to be tested for being
  // inside. Doing so both ways round makes the argument order irrelevant.
  EXPECT_EQ(IsPolyInPartOfReg(small, 4, big, 4), 1);
  EXPECT_EQ(IsPolyInPartOfReg(big, 4, small, 4), 1);
  EXPECT_EQ(IsPolyInPartOfReg(across, 4, upright, 4), 1);  // a plus sign: edges only
  EXPECT_EQ(IsPolyInPartOfReg(big, 4, far, 4), 0);
}

TEST(PlaneGeometry, RingSectors) {
  Point c(0, 0);
  // Ring sectors are given in bearings, clockwise from north, so x takes the sine: bearing 90 is
  // (r, 0).
  auto atBearing = [](double b, double r) {
    const double a = b * M_PI / 180;
    return Point(r * std::sin(a), r * std::cos(a));
  };
  // Variables rather than literals, because the function takes both by reference and may rewrite
  // them. This sector runs from 350 through north to 370, so bearing 5 has to be seen as 365.
  double start = 350, sweep = 20;
  Point p355 = atBearing(355, 5), p5 = atBearing(5, 5), p20 = atBearing(20, 5);
  EXPECT_EQ(IsPointInPartOfDonut(p355, c, 2, 10, start, sweep), 1);
  EXPECT_EQ(IsPointInPartOfDonut(p5, c, 2, 10, start, sweep), 1);
  EXPECT_EQ(IsPointInPartOfDonut(p20, c, 2, 10, start, sweep), 0);
  // A negative sweep is turned round in the caller's variables: 10 and -20 become -10 and 20, the
  // same sector. The later call with `p5` works on the rewritten pair, and the next case has to
  // set both again.
  start = 10, sweep = -20;
  EXPECT_EQ(IsPointInPartOfDonut(p355, c, 2, 10, start, sweep), 1);
  EXPECT_EQ(start, -10);
  EXPECT_EQ(sweep, 20);
  EXPECT_EQ(IsPointInPartOfDonut(p5, c, 2, 10, start, sweep), 1);
  Point onInner(0, 2), onOuter(0, 10), beyond(0, 10.001);
  start = 350, sweep = 20;
  EXPECT_EQ(IsPointInPartOfDonut(onInner, c, 2, 10, start, sweep), 1);
  EXPECT_EQ(IsPointInPartOfDonut(onOuter, c, 2, 10, start, sweep), 1);
  EXPECT_EQ(IsPointInPartOfDonut(beyond, c, 2, 10, start, sweep), 0);
  // Huge and infinite angles end (they are not stepped down by whole turns).
  for (double s : {1e300, -1e300, kInf, kNan}) {
    double st = s, sw = 20;
    SCOPED_TRACE(s);
    const int r = IsPointInPartOfDonut(p5, c, 2, 10, st, sw);
    // At 1e300 doubles lie far more than 360 apart, so the angle holds no usable direction and
    // either answer is accepted. Infinity and NaN have to give 0.
    if (!std::isfinite(s)) {
      EXPECT_EQ(r, 0);
    }
  }
  // 360000005 is exact in a double, so a million turns come off without loss and leave 5. `p5`
  // then lies on the starting side of the sector, which counts as inside.
  double st = 5 + 360 * 1e6, sw = 1;
  EXPECT_EQ(IsPointInPartOfDonut(p5, c, 2, 10, st, sw), 1);

  double rMin = 2, rMax = 10;
  start = 0, sweep = 90;
  Point inside[] = {atBearing(40, 5), atBearing(45, 6), atBearing(50, 5)};
  // A polygon wholly within the sector gives 0: the result tells whether its edges meet the
  // sector's border, not whether it lies inside.
  EXPECT_EQ(IsPolyInPartOfDonut(inside, 3, c, rMin, rMax, start, sweep), 0);
  Point acrossOuter[] = {atBearing(40, 8), atBearing(45, 12), atBearing(50, 8)};
  EXPECT_EQ(IsPolyInPartOfDonut(acrossOuter, 3, c, rMin, rMax, start, sweep), 1);
  // The edge from (-1, 5) to (1, 5) cuts the side at bearing 0 at distance 5, between the radii 2
  // and 10.
  Point acrossSide[] = {Point(-1, 5), Point(1, 5), Point(1, 6)};
  EXPECT_EQ(IsPolyInPartOfDonut(acrossSide, 3, c, rMin, rMax, start, sweep), 1);
  start = 90, sweep = -90;
  EXPECT_EQ(IsPolyInPartOfDonut(acrossOuter, 3, c, rMin, rMax, start, sweep), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(sweep, 90);
  EXPECT_EQ(IsPolyInPartOfDonut(acrossOuter, 2, c, rMin, rMax, start, sweep), 0);
}

TEST(PlaneGeometry, ScreenCoordinates) {
  // Metres become units of 0.01 mm on paper: 10 * 100000 / 1000 = 1000. Turning by 90 degrees
  // anticlockwise moves that from the x axis to the y axis.
  EXPECT_EQ(GetScreenCoordinates(Point(10, 0), Point(0, 0), 1000, 90), (Vyk::Canvas::POINT{0, 1000}));
  EXPECT_EQ(GetScreenCoordinates(Point(-0.004, 0), Point(0, 0), 1, 0), (Vyk::Canvas::POINT{-400, 0}));
  // The fraction is cut off towards zero; rounding to the nearest unit would give -1.
  EXPECT_EQ(GetScreenCoordinates(Point(-0.007, 0), Point(0, 0), 1000, 0), (Vyk::Canvas::POINT{0, 0}));  // -0.7
  EXPECT_EQ(GetScreenCoordinates(Point(105, 207), Point(100, 200), 100000, 0), (Vyk::Canvas::POINT{5, 7}));
  // Far away: limited as the screen transform limits, never an undefined conversion.
  EXPECT_EQ(GetScreenCoordinates(Point(1e12, -1e12), Point(0, 0), 1, 0),
            (Vyk::Canvas::POINT{2147483647, -2147483647}));
  EXPECT_EQ(GetScreenCoordinates(Point(kInf, 0), Point(0, 0), 1, 0), (Vyk::Canvas::POINT{2147483647, 0}));
  // A scale of 0 gives (0, 0) instead of a division by zero.
  EXPECT_EQ(GetScreenCoordinates(Point(5, 5), Point(0, 0), 0, 0), (Vyk::Canvas::POINT{0, 0}));
}

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of the image that are not white.
Pixels Drawn(const Vyk::Canvas::CImage& image) {
  // A set makes the drawing order and repeated painting of a pixel irrelevant, and one comparison
  // finds missing as well as surplus pixels.
  Pixels out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetStraight(x, y) != 0xFFFFFFFF) out.insert({x, y});
  return out;
}

}  // namespace

// A half circle of radius 1/32 m at scale 1:125 (25 units of 0.01 mm, one pixel each here):
// step = 2 acos(0.68) = 1.646, n = round(pi / 1.646) = 2, so the arc is drawn as the chords from
// north (0, 25) to east (25, 0) and on to south (0, -25): two diagonals of 25 pixels each, the
// last pixel (the end point) left out as GDI leaves it out.
TEST(PlaneGeometry, DrawCircleSegmentDrawsTheArcsChordsOnTheCanvas) {
  Vyk::Canvas::CImage image(60, 60);
  image.Clear(0xFFFFFFFF);
  Vyk::Canvas::CDrawContext dc(&image);
  // Puts logical (0, 0) on pixel (30, 30). The y axis is not turned over here, so the northern
  // point (0, 25) lands on row 55, below the middle.
  dc.SetViewportOrg(30, 30);
  const double r = 0.03125;
  // The end points lie opposite each other, so both ways round are equally long; the expected
  // pixels require the clockwise one through east.
  DrawCircleSegment(&dc, Point(0, 0), Point(0, r), Point(0, -r), Point(0, 0), 125, 0);
  Pixels expected;
  // k stops at 24 because a line omits its end pixel. The corner (25, 0) still appears as the
  // first pixel of the second chord, while (0, -25) stays white.
  for (int k = 0; k < 25; ++k) {
    expected.insert({30 + k, 30 + 25 - k});  // (0, 25) to (25, 0)
    expected.insert({30 + 25 - k, 30 - k});  // (25, 0) to (0, -25)
  }
  EXPECT_EQ(Drawn(image), expected);
  // The current position is the arc's end although that pixel is not painted, so a following line
  // can continue from there.
  EXPECT_EQ(dc.GetCurrentPosition(), (Vyk::Canvas::POINT{0, -25}));

  // A radius of at most 0.01 is one straight line: (0, 0) to (4, 0) at 1:250.
  image.Clear(0xFFFFFFFF);
  DrawCircleSegment(&dc, Point(0.005, 0.0), Point(0, 0), Point(0.01, 0), Point(0, 0), 250, 0);
  EXPECT_EQ(Drawn(image), (Pixels{{30, 30}, {31, 30}, {32, 30}, {33, 30}}));

  // A huge radius is drawn in at most 200 steps; a null context draws nothing.
  image.Clear(0xFFFFFFFF);
  // Neither call has its result checked: the test passes when both return. At this scale the
  // radius is 1e9 * 100000 / 1e9 = 100000 units, far larger than the image.
  DrawCircleSegment(&dc, Point(0, 0), Point(0, 1e9), Point(1e9, 0), Point(0, 0), 1000000000, 0);
  DrawCircleSegment(nullptr, Point(0, 0), Point(0, 1), Point(1, 0), Point(0, 0), 1, 0);
}
