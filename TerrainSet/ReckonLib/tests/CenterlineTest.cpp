// Centre lines: chainage and offset both ways, arcs, extrapolation, corners, nearest vertices,
// hit test and extent.

#include "Centerline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kEps = 1e-9;

// North from (0, 0) to (0, 100), chainage from 1000.
struct StraightLine : ::testing::Test {
  COldCenterline line;
  void SetUp() override {
    line.StartKP(1000);
    ASSERT_NE(line.add(0, 0, 0, 0), nullptr);
    ASSERT_NE(line.add(0, 100, 0, 100), nullptr);
  }
};

}  // namespace

TEST_F(StraightLine, ChainageAndOffsetBothWays) {
  EXPECT_EQ(line.GetAt(1)->kp, 1100);
  EXPECT_EQ(line.GetAt(0)->kp, 1000);
  double dal = 0, dol = 0;
  line.ENtoDalDol(10, 50, dal, dol);
  EXPECT_NEAR(dal, 1050, kEps);
  EXPECT_NEAR(dol, 10, kEps);
  std::unique_ptr<CCenterPoint> back(line.DalDoltoEN(1050, 10));
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->easting, 10, kEps);
  EXPECT_NEAR(back->northing, 50, kEps);
  EXPECT_EQ(back->kp, 1050);

  EXPECT_EQ(line.mirror(1), 0);
  line.ENtoDalDol(10, 50, dal, dol);
  EXPECT_NEAR(dal, 1050, kEps);
  EXPECT_NEAR(dol, -10, kEps);
  back.reset(line.DalDoltoEN(1050, -10));
  EXPECT_NEAR(back->easting, 10, kEps);

  // Before the start and after the end: along the end headings.
  line.mirror(0);
  back.reset(line.DalDoltoEN(990, 0));
  EXPECT_NEAR(back->northing, -10, kEps);
  back.reset(line.DalDoltoEN(1120, 3));
  EXPECT_NEAR(back->northing, 120, kEps);
  EXPECT_NEAR(back->easting, 3, kEps);
  line.ENtoDalDol(-2, 130, dal, dol);
  EXPECT_NEAR(dal, 1130, kEps);
  EXPECT_NEAR(dol, -2, kEps);
  line.ENtoDalDol(0, -5, dal, dol);
  EXPECT_NEAR(dal, 995, kEps);
  EXPECT_NEAR(line.Heading(3, 40), 0, kEps);
}

TEST_F(StraightLine, NearestVerticesHitTestAndExtent) {
  ASSERT_NE(line.add(50, 100, 50, 100), nullptr);
  POSITION first = nullptr, second = nullptr;
  EXPECT_NEAR(line.NearestPoints(90, 1, first, second), std::hypot(1, 10), kEps);
  EXPECT_EQ(line.GetAt(first), line.GetAt(1));
  EXPECT_EQ(line.GetAt(second), line.GetAt(2));
  EXPECT_NEAR(line.NearestPoints(10, 0, first, second), 10, kEps);
  EXPECT_EQ(line.GetAt(first), line.GetAt(0));
  EXPECT_EQ(line.GetAt(second), line.GetAt(1));
  EXPECT_NEAR(line.NearestPoints(100, 60, first, second), 10, kEps);
  EXPECT_EQ(line.GetAt(first), line.GetAt(1));
  EXPECT_EQ(line.GetAt(second), line.GetAt(2));

  POSITION hit = nullptr;
  EXPECT_NE(line.PointHit(&hit, Point(1, 0), 2.0f), 0);  // x northing, y easting: next to the first vertex
  EXPECT_EQ(line.GetAt(hit), line.GetAt(0));
  EXPECT_EQ(line.PointHit(&hit, Point(50, 20), 2.0f), 0);
  EXPECT_EQ(hit, nullptr);

  Point lo, hi;
  EXPECT_EQ(line.GetMinMax(&lo, &hi), 1);
  EXPECT_EQ(lo, Point(0, 0));
  EXPECT_EQ(hi, Point(100, 50));

  COldCenterline empty;
  EXPECT_EQ(empty.GetMinMax(&lo, &hi), 0);
  EXPECT_EQ(empty.NearestPoints(0, 0, first, second), -1);
  empty.add(1, 1, 1, 1);
  EXPECT_EQ(empty.NearestPoints(0, 0, first, second), -1);
  double dal = 5, dol = 5;
  empty.ENtoDalDol(0, 0, dal, dol);
  EXPECT_EQ(dal, 0);
  EXPECT_EQ(dol, 0);
  EXPECT_EQ(empty.DalDoltoEN(0, 0), nullptr);
  EXPECT_EQ(empty.Heading(0, 0), 0);
}

TEST(Centerline, QuarterCircleClockwise) {
  COldCenterline line;
  ASSERT_NE(line.add(0, 50, 0, 0), nullptr);
  ASSERT_NE(line.add(50, 0, 50, 0), nullptr);
  EXPECT_NEAR(line.GetAt(1)->kp, 25 * M_PI, 1e-9);
  EXPECT_NEAR(line.GetAt(0)->heading, M_PI / 2, kEps);  // east at the top of a clockwise arc
  EXPECT_NEAR(line.GetAt(1)->heading, M_PI, kEps);      // south at its east end
  // Half way round, 5 m inside the arc (to the right of a clockwise turn).
  const double half = 25 * M_PI / 2, s = std::sqrt(0.5);
  double dal, dol;
  line.ENtoDalDol(45 * s, 45 * s, dal, dol);
  EXPECT_NEAR(dal, half, 1e-9);
  EXPECT_NEAR(dol, 5, 1e-9);
  std::unique_ptr<CCenterPoint> p(line.DalDoltoEN(half, 5));
  EXPECT_NEAR(p->easting, 45 * s, 1e-9);
  EXPECT_NEAR(p->northing, 45 * s, 1e-9);
  EXPECT_NEAR(line.Heading(50 * s, 50 * s), 3 * M_PI / 4, 1e-9);
}

TEST(Centerline, ArcVerticesMustLieOnTheArc) {
  COldCenterline line;
  line.precision(0);
  ASSERT_NE(line.add(0, 50, 0, 0), nullptr);
  EXPECT_EQ(line.add(50.001, 0, 50.001, 0), nullptr);
  EXPECT_EQ(line.GetCount(), 1);
  ASSERT_NE(line.add(50, 0, 50, 0), nullptr);
  COldCenterline loose;
  loose.precision(0.01);
  loose.add(0, 50, 0, 0);
  EXPECT_NE(loose.add(50.005, 0, 50.005, 0), nullptr);
}

TEST(Centerline, AnArcOfMoreThanHalfACircleIsTakenTheShortWay) {
  COldCenterline line;
  // From north to west around the origin: three quarters clockwise, or a quarter anticlockwise.
  line.add(0, 10, 0, 0);
  line.add(-10, 0, -10, 0);
  EXPECT_NEAR(line.GetAt(1)->kp, 10 * M_PI / 2, 1e-9);
  EXPECT_NEAR(line.GetAt(0)->heading, -M_PI / 2, kEps);  // heading west: anticlockwise
}

TEST(Centerline, OutsideAClockwiseCornerTheOffsetIsNegative) {
  // Heading 350 degrees, then 10 degrees: a clockwise turn across north.
  const double a = 10 * M_PI / 180;
  COldCenterline line;
  line.StartKP(0);
  line.add(100 * std::sin(a), -100 * std::cos(a), 100 * std::sin(a), -100 * std::cos(a));
  line.add(0, 0, 0, 0);
  line.add(100 * std::sin(a), 100 * std::cos(a), 100 * std::sin(a), 100 * std::cos(a));
  ASSERT_EQ(line.GetCount(), 3);
  // Left of the corner, in the wedge that neither straight element reaches.
  double dal, dol;
  line.ENtoDalDol(-3, 0, dal, dol);
  EXPECT_NEAR(dal, 100, 1e-9);
  EXPECT_NEAR(dol, -3, 1e-9);
  line.mirror(1);
  line.ENtoDalDol(-3, 0, dal, dol);
  EXPECT_NEAR(dol, 3, 1e-9);
}

TEST(Centerline, DegenerateElementsGiveNumbersNotNaN) {
  // Two vertices at one place: an element of length 0.
  COldCenterline line;
  line.StartKP(10);
  line.add(0, 0, 0, 0);
  line.add(0, 0, 0, 0);
  line.add(0, 10, 0, 10);
  std::unique_ptr<CCenterPoint> p(line.DalDoltoEN(10, 0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->easting, 0);
  EXPECT_EQ(p->northing, 0);
  double dal, dol;
  line.ENtoDalDol(1, 5, dal, dol);
  EXPECT_NEAR(dal, 15, kEps);
  EXPECT_NEAR(dol, 1, kEps);
}
