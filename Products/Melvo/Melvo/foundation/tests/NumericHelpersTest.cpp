// Numeric, angle and navigation helpers: flag words, rounding, interpolation, angles, plane
// geometry, great circles, regression, running statistics and confidence factors.

#include <gtest/gtest.h>

#include <cmath>

#include "GreatCircle.h"
#include "LinearRegression.h"
#include "NumericHelpers.h"
#include "PlaneGeometry.h"
#include "RunningStatistics.h"

using namespace Vyk;

namespace {

TEST(FlagBits, HasFlagBitsTreatsZeroAsItsOwnValue) {
  struct Case {
    int32_t value, mask;
    bool has;
  } cases[] = {{0, 0, true}, {5, 0, false}, {0, 5, false}, {7, 5, true}, {6, 5, false}, {-1, 0x40000000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " & " << c.mask);
    EXPECT_EQ(HasFlagBits(c.value, c.mask), c.has);
    EXPECT_EQ(TestFlags(c.value, c.mask), c.has);
  }
}

TEST(FlagBits, SetAndToggle) {
  int32_t word = 0x10;
  SetFlagBits(word, 0x3, true);
  EXPECT_EQ(word, 0x13);
  SetFlagBits(word, 0x11, false);
  EXPECT_EQ(word, 0x2);
  EXPECT_TRUE(ToggleFlagBits(word, 0x6));  // partly set: all get set
  EXPECT_EQ(word, 0x6);
  EXPECT_FALSE(ToggleFlagBits(word, 0x6));  // all set: all cleared
  EXPECT_EQ(word, 0x0);
}

TEST(Rounding, HalvesGoAwayFromZero) {
  struct Case {
    double x;
    int rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49999, 2}, {-2.49999, -2}, {0.5, 1}, {-0.5, -1}, {0.0, 0}, {1e9 + 0.5, 1000000001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundToInt(c.x), c.rounded);
  }
}

TEST(Rounding, ScaledAndDecimals) {
  EXPECT_DOUBLE_EQ(RoundScaled(2.345, 10), 2.3);
  EXPECT_DOUBLE_EQ(RoundScaled(-1.25, 10), -1.3);
  EXPECT_DOUBLE_EQ(RoundScaled(1.005e9, 100), 1.005e9);  // scaled to 1.005e11: returned unchanged
  // Scaled to 2147483647.2: at the limit, so unchanged (rounding would give 21474836.47).
  EXPECT_EQ(RoundScaled(21474836.472, 100), 21474836.472);
  EXPECT_DOUBLE_EQ(RoundScaled(21474836.462, 100), 21474836.46);  // 2147483646.2: rounded
  EXPECT_EQ(RoundScaled(-21474836.482, 100), -21474836.482);
  EXPECT_DOUBLE_EQ(RoundDecimals(2.345, 1), 2.3);
  EXPECT_DOUBLE_EQ(RoundDecimals(-2.25, 1), -2.3);
  EXPECT_DOUBLE_EQ(RoundDecimals(1234.0, -2), 1200.0);
  EXPECT_FALSE(std::signbit(RoundDecimals(-0.0004, 2)));  // rounds to +0
}

TEST(Rounding, IntegerPowerBySquaring) {
  struct Case {
    double x;
    int n;
    double expected;
  } cases[] = {{2, 0, 1}, {2, 10, 1024}, {2, -2, 0.25}, {-3, 3, -27}, {10, 5, 1e5}, {0.5, -3, 8}, {7, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "^" << c.n);
    EXPECT_DOUBLE_EQ(IntegerPower(c.x, c.n), c.expected);
  }
}

TEST(Interpolation, ClampedAndInRange) {
  EXPECT_DOUBLE_EQ(InterpolateClamped(0, 10, 0, 100, 5, false), 50);
  EXPECT_DOUBLE_EQ(InterpolateClamped(0, 10, 0, 100, 20, false), 100);
  EXPECT_DOUBLE_EQ(InterpolateClamped(0, 10, 0, 100, 20, true), 200);
  EXPECT_DOUBLE_EQ(InterpolateLinear(0, 10, 100, 0, -10, false), 100);
  EXPECT_DOUBLE_EQ(InterpolateClamped(3, 3, 2, 4, 99, false), 3);

  double r = 0;
  EXPECT_TRUE(InterpolateInRange(0, 10, 0, 100, 2.5, r));
  EXPECT_DOUBLE_EQ(r, 25);
  EXPECT_FALSE(InterpolateInRange(0, 10, 0, 100, 11, r));
  EXPECT_DOUBLE_EQ(r, 110);  // written even when outside
  EXPECT_TRUE(InterpolateInRange(1, 1, 2, 6, 7, r));
  EXPECT_DOUBLE_EQ(r, 4);
}

TEST(Angles, NormalisationAndDifference) {
  struct Case {
    double a, n360, n180;
  } cases[] = {{-90, 270, -90}, {720, 0, 0}, {180, 180, 180}, {-180, 180, 180}, {370, 10, 10}, {-370, 350, -10}, {359.5, 359.5, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_NEAR(NormalizeAngle360(c.a), c.n360, 1e-12);
    EXPECT_NEAR(NormalizeAngle180(c.a), c.n180, 1e-12);
  }
  // A tiny negative angle would give 360.0 after adding 360: it stays inside [0, 360).
  EXPECT_GE(NormalizeAngle360(-1e-14), 0.0);
  EXPECT_LT(NormalizeAngle360(-1e-14), 360.0);
  EXPECT_DOUBLE_EQ(AngleDifference(10, 350), 20);
  EXPECT_DOUBLE_EQ(AngleDifference(350, 10), -20);
  EXPECT_DOUBLE_EQ(AngleDifference(90, 30), 60);
}

TEST(PlaneGeometry, RotationsAndSides) {
  double x = 1, y = 2;
  RotateQuarterClockwise(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, -1);
  RotateQuarterCounterClockwise(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  x = 1, y = 0;
  RotatePoint(x, y, 90);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);

  EXPECT_EQ(PointSide(0, 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(PointSide(0, 0, 0, 1, -1, 0), -1);
  EXPECT_EQ(PointSide(0, 0, 0, 1, 0, 5), 0);
}

TEST(PlaneGeometry, BearingsOfVectorsAndArcs) {
  struct Case {
    double dx, dy, bearing;
  } cases[] = {{1, 0, 90}, {0, -1, 180}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 270}, {1, 1, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_NEAR(BearingOfVector(c.dx, c.dy), c.bearing, 1e-12);
    EXPECT_NEAR(BearingDegrees(5, 5, 5 + c.dx, 5 + c.dy, 0, true), c.bearing, 1e-12);
  }
  // A half circle of radius 1 from (0,0) to (2,0): the tangent at the start turns by 90 degrees.
  EXPECT_NEAR(BearingDegrees(0, 0, 2, 0, 1, true), 0, 1e-6);
  EXPECT_NEAR(BearingDegrees(0, 0, 2, 0, -1, true), 180, 1e-6);
  // Chord (0,0)-(2,0) with |radius| 2: plain bearing 90, q = 0.5, acos(q) = 60, so the turn is
  // 30 degrees; positive radius subtracts it, negative adds it; side false turns the other way.
  // Chord (0,0)-(0,2): plain bearing 0, 0 - 30 wraps to 330.
  struct Arc {
    double x2, y2, radius;
    bool side;
    double bearing;
  } arcs[] = {
      {2, 0, 2, true, 60},  {2, 0, 2, false, 120}, {2, 0, -2, true, 120}, {2, 0, -2, false, 60},
      {0, 2, 2, true, 330}, {0, 2, -2, false, 330}, {0, 2, -2, true, 30},
  };
  for (const Arc& a : arcs) {
    SCOPED_TRACE(testing::Message() << a.x2 << "," << a.y2 << " r " << a.radius << " side " << a.side);
    EXPECT_NEAR(BearingDegrees(0, 0, a.x2, a.y2, a.radius, a.side), a.bearing, 1e-9);
    EXPECT_NEAR(BearingRadians(0, 0, a.x2, a.y2, a.radius, a.side), a.bearing * M_PI / 180, 1e-11);
    EXPECT_NEAR(BearingDegreesOfVector(a.x2, a.y2, a.radius, a.side), a.bearing, 1e-9);
  }
  // A radius too small for the chord gives the plain direction.
  EXPECT_NEAR(BearingDegrees(0, 0, 10, 0, 1, true), 90, 1e-12);
}

TEST(PlaneGeometry, DistancesAlongArcs) {
  EXPECT_DOUBLE_EQ(Distance2D(0, 0, 3, 4, 0), 5);
  EXPECT_DOUBLE_EQ(Distance3D(0, 0, 0, 3, 4, 12, 0), 13);
  EXPECT_NEAR(Distance2D(0, 0, 2, 0, 1), M_PI, 1e-12);      // half circle of radius 1
  // radius * 2 * asin(chord / 2 / radius): the sign of the radius cancels out.
  EXPECT_NEAR(Distance2D(0, 0, 2, 0, -1), M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(Distance2D(0, 0, 10, 0, 1), 10);          // chord too long: straight
  EXPECT_NEAR(Distance3D(0, 0, 0, 2, 0, 1, 1), std::hypot(M_PI, 1.0), 1e-12);
}

TEST(PlaneGeometry, PolarPointsAndMoves) {
  double x = 0, y = 0;
  PolarPoint(1, 1, 2, 90, x, y);
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  x = 0, y = 0;
  EXPECT_FALSE(MovePointScaled(x, y, 5, 0, 0));
  EXPECT_TRUE(MovePointScaled(x, y, 5, 0, 2));
  EXPECT_NEAR(y, 10, 1e-12);
}

TEST(PlaneGeometry, LineIntersections) {
  double x = 1, y = 1;
  EXPECT_FALSE(LineIntersectionByBearings(0, 0, 10, 5, 5, 190, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(LineIntersectionByBearings(0, 0, 0, 5, 5, 90, x, y));
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 5, 1e-12);
  EXPECT_TRUE(LineIntersectionByBearings(5, 5, 90, 0, 0, 0, x, y));  // second line north-south
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 5, 1e-12);
  EXPECT_TRUE(LineIntersectionByBearings(0, 0, 45, 10, 0, 315, x, y));
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);

  double ix = 0;
  EXPECT_TRUE(LineIntersection(0, 0, 10, 10, 0, 10, 10, 0, &ix, nullptr));
  EXPECT_NEAR(ix, 5, 1e-9);
  EXPECT_FALSE(LineIntersection(0, 0, 1, 1, 0, 1, 1, 2, nullptr, nullptr));
}

TEST(PlaneGeometry, VertexBisectorAndArcs) {
  EXPECT_EQ(VertexBisector(0, 0, 1, 1, 1, 2, 3, 3), -1);
  // Straight on north: back direction 180, forward 0 -> the bisector is perpendicular (90 or 270).
  // b1 = bearing 1->2 + 180, d = bearing 3->4, e = (b1 + d) / 2; e when (e - d) mod 360 < 180,
  // else e + 180.
  struct Bisector {
    double x1, y1, x4, y4;  // the vertex is (0, 0) for the first row, (1, 0) for the others
    double bisector;
  } bisectors[] = {
      {0, -1, 0, 1, 90},               // b1 180, d 0: e 90
      {0, 0, 1, 1, 135},               // b1 270, d 0: e 135
      {0, 0, 1, -1, 225},              // b1 270, d 180: e 225
      {0, 0, 1 - std::sqrt(3.0), 1, 105},  // b1 270, d 300: e 285, 285 - 300 -> 345: 285 + 180 -> 105
  };
  for (std::size_t i = 0; i < std::size(bisectors); ++i) {
    const Bisector& c = bisectors[i];
    SCOPED_TRACE(i);
    const double vx = i == 0 ? 0 : 1;
    EXPECT_NEAR(VertexBisector(c.x1, c.y1, vx, 0, vx, 0, c.x4, c.y4), c.bisector, 1e-9);
  }

  double cx = 0, cy = 0;
  ArcCentre(0, 0, 2, 0, 1, cx, cy);
  EXPECT_NEAR(cx, 1, 1e-9);
  EXPECT_NEAR(cy, 0, 1e-7);
  // Chord 2 along bearing 90, |radius| 2: a = acos(0.5) = 60; the centre lies at bearing 150
  // from point 1 for a positive radius, at 30 for a negative one.
  ArcCentre(0, 0, 2, 0, 2, cx, cy);
  EXPECT_NEAR(cx, 1, 1e-12);
  EXPECT_NEAR(cy, -std::sqrt(3.0), 1e-12);
  ArcCentre(0, 0, 2, 0, -2, cx, cy);
  EXPECT_NEAR(cx, 1, 1e-12);
  EXPECT_NEAR(cy, std::sqrt(3.0), 1e-12);

  double start = 0, end = 0;
  EXPECT_FALSE(ArcBearings(0, 1, 1, 0, 0, 0, start, end));  // 0 -> 90
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_NEAR(end, 90, 1e-12);
  // 90 -> 0 would sweep 270 degrees: swapped to 360 -> 450, the short way round.
  EXPECT_TRUE(ArcBearings(1, 0, 0, 1, 0, 0, start, end));
  EXPECT_NEAR(start, 360, 1e-12);
  EXPECT_NEAR(end, 450, 1e-12);

  EXPECT_DOUBLE_EQ(ArcStepAngle(0, 90, 100, 1, 1e9), 90);     // one step
  EXPECT_DOUBLE_EQ(ArcStepAngle(0, 0, 100, 4, 1e9), 90);       // full circle, four steps
  EXPECT_DOUBLE_EQ(ArcStepAngle(0, 90, 1e6, 1, 1e-3), 0.1);    // never below 0.1
  // A quarter of radius 100 is 157.08 long: floor(15.708) = 15 chords of at most 10.
  EXPECT_DOUBLE_EQ(ArcStepAngle(0, 90, 100, 1, 10), 6);
  // 350 -> 10 sweeps 20 degrees, 34.9 long: 3 chords.
  EXPECT_DOUBLE_EQ(ArcStepAngle(350, 10, 100, 1, 10), 20.0 / 3);
  EXPECT_DOUBLE_EQ(ArcStepAngle(0, 90, 100, 20, 1000), 4.5);  // raised to minSteps
}

TEST(PlaneGeometry, PointToLine3D) {
  struct P {
    double x, y, z;
  };
  double d = 0, t = 0;
  PointToLine3D(P{1, 1, 0}, P{0, 0, 0}, P{2, 0, 0}, d, t);
  EXPECT_DOUBLE_EQ(d, 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  PointToLine3D(P{4, 0, 3}, P{0, 0, 0}, P{2, 0, 0}, d, t);
  EXPECT_DOUBLE_EQ(d, 3);
  EXPECT_DOUBLE_EQ(t, 2);
}

TEST(GreatCircle, InverseAndDestination) {
  double dist = -1, course = -1, lat = 0, lon = 0, final = -1;
  GreatCircleInverse(0, 0, 0, 1, dist, course);
  EXPECT_NEAR(dist, 60, 1e-9);
  EXPECT_NEAR(course, 90, 1e-9);
  GreatCircleInverse(10, 20, 10, 20, dist, course);
  EXPECT_EQ(dist, 0);
  EXPECT_EQ(course, 0);
  GreatCircleInverse(0, 179.5, 0, -179.5, dist, course);  // across the date line
  EXPECT_NEAR(dist, 60, 1e-9);
  EXPECT_NEAR(course, 90, 1e-9);

  GreatCircleDestination(0, 0, 0, 60, lat, lon, final);
  EXPECT_NEAR(lat, 1, 1e-12);
  EXPECT_NEAR(lon, 0, 1e-12);
  EXPECT_NEAR(final, 0, 1e-9);

  // Against the spherical law of cosines and the usual initial-course formula:
  // (52 N, 4 E) -> (53 N, 5 E) is 70.2417110924' at 30.9357161857, back at 211.7291071983.
  GreatCircleCourses(52, 4, 53, 5, dist, course, final);
  EXPECT_NEAR(dist, 70.2417110924, 1e-8);
  EXPECT_NEAR(course, 30.9357161857, 1e-8);
  EXPECT_NEAR(final, NormalizeAngle360(211.7291071983 + 180), 1e-8);
  GreatCircleInverse(-33.9, 18.4, 51.5, -0.1, dist, course);
  EXPECT_NEAR(dist, 5215.9994935292, 1e-6);
  EXPECT_NEAR(course, 348.5910732284, 1e-8);
  GreatCircleDestination(52, 4, 45, 120, lat, lon, final);
  EXPECT_NEAR(lat, 53.3909999465, 1e-8);
  EXPECT_NEAR(lon, 6.3716406766, 1e-8);
  EXPECT_NEAR(final, 46.8867022902, 1e-8);
  GreatCircleDestination(0, 179.5, 90, 60, lat, lon, final);  // across the date line
  EXPECT_NEAR(lat, 0, 1e-12);
  EXPECT_NEAR(lon, -179.5, 1e-9);
  EXPECT_NEAR(final, 90, 1e-9);

  // Round trip at mid latitude.
  GreatCircleDestination(52, 4, 60, 300, lat, lon, final);
  double back = 0, courseOut = 0, finalOut = 0;
  GreatCircleCourses(52, 4, lat, lon, back, courseOut, finalOut);
  EXPECT_NEAR(back, 300, 1e-6);
  EXPECT_NEAR(courseOut, 60, 1e-6);
  EXPECT_NEAR(finalOut, final, 1e-6);
}

TEST(LinearRegression, FitsALineAndNeedsThreePoints) {
  const CLinearRegression::sPair three[] = {{0, 1}, {1, 3}, {2, 5}};
  CLinearRegression fit(three, 3);
  fit.Compute();
  EXPECT_NEAR(fit.GetSlope(), 2, 1e-12);
  EXPECT_NEAR(fit.GetIntercept(), 1, 1e-12);
  EXPECT_NEAR(fit.GetR2(), 1, 1e-12);
  EXPECT_NEAR(fit.Estimate(10), 21, 1e-12);

  CLinearRegression two(three, 2);
  two.Compute();
  EXPECT_EQ(two.GetSlope(), 0);
  EXPECT_EQ(two.GetIntercept(), 0);
  EXPECT_EQ(two.GetR2(), 0);

  // (0,0), (1,1), (2,1), (3,2): n 4, sums x 6, y 4, x2 14, y2 6, xy 9; d = 56 - 36 = 20,
  // slope = (36 - 24) / 20 = 0.6, intercept = (4 - 3.6) / 4 = 0.1, SSR = (9 - 6) * 0.6 = 1.8,
  // SST = 6 - 4 = 2, r2 = 0.9, standard error = sqrt(0.2 / 2).
  const CLinearRegression::sPair four[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}};
  CLinearRegression noisy(four, 4);
  EXPECT_EQ(noisy.GetSlope(), 0);  // nothing fitted before Compute
  noisy.Compute();
  EXPECT_NEAR(noisy.GetSlope(), 0.6, 1e-12);
  EXPECT_NEAR(noisy.GetIntercept(), 0.1, 1e-12);
  EXPECT_NEAR(noisy.GetR2(), 0.9, 1e-12);
  EXPECT_NEAR(noisy.GetR(), std::sqrt(0.9), 1e-12);
  EXPECT_NEAR(noisy.GetStandardError(), std::sqrt(0.1), 1e-12);
  EXPECT_NEAR(noisy.Estimate(5), 3.1, 1e-12);

  CLinearRegression vertical;
  for (int i = 0; i < 4; ++i) vertical.AddPoint(1, i);
  vertical.Compute();
  EXPECT_EQ(vertical.GetSlope(), 0);
  EXPECT_EQ(vertical.GetStandardError(), 0);
}

TEST(RunningStatistics, DeviationsFromTheFirstValue) {
  RunningStatistics s;
  EXPECT_EQ(s.Add(10), 1);
  EXPECT_EQ(s.Add(12), 2);
  EXPECT_EQ(s.Add(7), 3);
  EXPECT_EQ(s.reference, 10);
  EXPECT_DOUBLE_EQ(s.sumDeviations, -1);
  EXPECT_DOUBLE_EQ(s.sumSquares, 13);
  EXPECT_DOUBLE_EQ(s.smallestDeviation, -3);
  EXPECT_DOUBLE_EQ(s.largestDeviation, 2);
}

TEST(ConfidenceFactor, LiteralFactorsByDimension) {
  struct Case {
    int dims;
    double factor;
  } cases[] = {{0, 1}, {1, 1.95996428539}, {2, 2.44774794454}, {3, 2.79548385794}, {4, 3.08021590152}, {5, 1}, {-1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dims);
    EXPECT_EQ(ConfidenceFactor(c.dims), c.factor);
  }
  EXPECT_DOUBLE_EQ(ScaleToConfidence(2, 1), 3.91992857078);
  EXPECT_DOUBLE_EQ(ScaleFromConfidence(2.44774794454, 2), 1);
}

}  // namespace
