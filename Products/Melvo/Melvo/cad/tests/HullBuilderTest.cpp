// The surrounding polygon: the outline chaining and crossing split on hand-made cases, hulls of
// small hand-made surveys (a terrain model and its count grid in a temporary folder), and hulls
// of seeded random surveys against an independent one: CGAL's Delaunay triangulation of the
// unflagged soundings less the triangles with a side above the link distance, united by
// Boost.Geometry.

#include <gtest/gtest.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "HullBuilder.h"
#include "RingGeometry.h"
#include "TempFolder.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace bg = boost::geometry;
using namespace Vyk;
using namespace Vyk::Cad;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;  // clockwise, closed
using BMulti = bg::model::multi_polygon<BPolygon>;

sMelvoPoint Record(double x, double y) {
  sMelvoPoint p{};
  p.x = x;
  p.y = y;
  return p;
}

// --- chaining and crossings ---------------------------------------------------------------------

TEST(HullEdgeChainer, TwoTrianglesGiveOneClosedRingAndLongSidesDropTriangles) {
  // A unit square split along its diagonal, and a far point making a long thin triangle.
  std::vector<sMelvoPoint> r{Record(0, 0), Record(1, 0), Record(1, 1), Record(0, 1), Record(10, 0)};
  std::vector<sMelvoTriangle> t{{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
  HullEdgeChainer chainer(r.data(), 5, t);
  const auto& rings = chainer.Chain(2.0);
  ASSERT_EQ(rings.size(), 1u);
  ASSERT_EQ(rings[0].size(), 5u);
  EXPECT_EQ(rings[0].front(), rings[0].back());  // closes on its start vertex
  std::vector<int32_t> corners(rings[0].begin(), rings[0].end() - 1);
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (std::vector<int32_t>{0, 1, 2, 3}));
  // A link distance covering the far point keeps all three triangles.
  HullEdgeChainer wide(r.data(), 5, t);
  ASSERT_EQ(wide.Chain(20.0).size(), 1u);
  EXPECT_EQ(wide.Chain(20.0)[0].size(), 6u);
}

TEST(SplitSelfCrossings, BowTieBecomesTwoRings) {
  CAreaSet set;
  Ring bow;
  // (0,0) (2,2) (2,0) (0,2): the sides (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1); closed.
  bow.points = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
  set.rings.push_back(bow);
  SplitSelfCrossings(set);
  ASSERT_EQ(set.rings.size(), 2u);
  EXPECT_EQ(set.rings[1].points, (std::vector<Point>{{1, 1}, {2, 2}, {2, 0}}));
  EXPECT_EQ(set.rings[0].points, (std::vector<Point>{{0, 0}, {1, 1}, {0, 2}, {0, 0}}));
  EXPECT_NEAR(std::fabs(RingArea(set.rings[0].points)) + std::fabs(RingArea(set.rings[1].points)), 2.0, 1e-12);
}

// --- hand-made surveys ----------------------------------------------------------------------------

struct sSounding {
  double x, y;
  uint16_t flags;
};

// A survey on a jittered lattice of spacing 0.5 wherever `keep` says so.
std::vector<sSounding> Lattice(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& keep,
                               unsigned seed = 1, uint16_t flags = 0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-0.1, 0.1);
  std::vector<sSounding> out;
  for (double y = y0; y <= y1 + 1e-9; y += 0.5)
    for (double x = x0; x <= x1 + 1e-9; x += 0.5)
      if (keep(x, y)) out.push_back({x + jitter(random), y + jitter(random), flags});
  return out;
}

bool All(double, double) { return true; }

class HullSurvey : public testing::Test {
 protected:
  Vyk::Test::CTempFolder folder{"melvo-hull"};
  VYK::ZLD2::CZLD model;
  CVYKGrid counts;

  void Make(const std::vector<sSounding>& soundings) {
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    for (const sSounding& s : soundings) ASSERT_TRUE(model.AddSounding(s.x, s.y, -10.0, s.flags));
    ASSERT_TRUE(model.EndImport());
    ASSERT_TRUE(counts.Create(folder.File("survey.zlc"), 1.0, 0));
    ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
    CVYKGridLevelWriter w(counts, 0);
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) ASSERT_TRUE(w.Add(s.x, s.y, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
  }
  void TearDown() override {
    counts.Close();
    model.Close();
  }

  int rectangles = 0;
  std::vector<CAreaSet> Hull(double link, bool automatic, int maximumPoints = 1000000, double* used = nullptr) {
    HullBuilder builder;
    EXPECT_TRUE(builder.CalculateHull(counts, model, link, automatic, maximumPoints, nullptr));
    builder.FinishHull(0.0, 0.01);
    if (used) *used = builder.LastLinkDistance();
    rectangles = builder.RectangleCount();
    return builder.Result();
  }
};

// Outer rings counter-clockwise first in each set, holes clockwise and flagged.
void ExpectOriented(const std::vector<CAreaSet>& sets) {
  for (const CAreaSet& set : sets) {
    ASSERT_FALSE(set.rings.empty());
    EXPECT_FALSE(set.rings[0].hole);
    for (const Ring& ring : set.rings) EXPECT_EQ(RingArea(ring.points) > 0.0, !ring.hole);
  }
}

TEST_F(HullSurvey, DenseBlockGivesOneRingAroundIt) {
  ASSERT_NO_FATAL_FAILURE(Make(Lattice(0, 0, 20, 20, All)));
  // One rectangle, and (1681 soundings) several overlapping ones whose outlines unite.
  for (int maximumPoints : {1000000, 800, 300}) {
    SCOPED_TRACE(maximumPoints);
    const auto sets = Hull(2.0, false, maximumPoints);
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].rings.size(), 1u);
    ExpectOriented(sets);
    EXPECT_NEAR(AreaSetArea(sets[0]), 400.0, 10.0);
    if (maximumPoints == 300) {
      EXPECT_GT(rectangles, 2);
    }
  }
}

TEST_F(HullSurvey, OptimisedOutlineHasFewerVerticesAndEnclosesTheSoundingsWithinItsTolerance) {
  const std::vector<sSounding> s = Lattice(0, 0, 20, 20, [](double x, double y) { return y <= 10 + 5 * std::sin(x / 3); });
  ASSERT_NO_FATAL_FAILURE(Make(s));
  const auto plain = Hull(2.0, false);
  HullBuilder builder;
  ASSERT_TRUE(builder.CalculateHull(counts, model, 2.0, false, 1000000, nullptr));
  builder.FinishHull(1.0, 0.01);
  const auto& optimised = builder.Result();
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(optimised.size(), 1u);
  ASSERT_EQ(optimised[0].rings.size(), 1u);
  ExpectOriented(optimised);
  EXPECT_LT(optimised[0].rings[0].points.size(), plain[0].rings[0].points.size() / 2);
  // Simplification encloses the soundings up to its tolerance.
  const std::vector<Point>& ring = optimised[0].rings[0].points;
  int outside = 0;
  for (const sSounding& p : s) {
    if (PointInAreaSet({p.x, p.y}, optimised[0], false)) continue;
    ++outside;
    double nearest = 1e300;
    for (std::size_t i = 0; i < ring.size(); ++i)
      nearest = std::min(nearest, DistanceToSegment({p.x, p.y}, ring[i], ring[(i + 1) % ring.size()]));
    EXPECT_LE(nearest, 1.0) << p.x << " " << p.y;
  }
  EXPECT_LT(outside, static_cast<int>(s.size()) / 20);
}

TEST_F(HullSurvey, ClustersFartherApartThanTheLinkDistanceGiveTwoRings) {
  ASSERT_NO_FATAL_FAILURE(Make(Lattice(0, 0, 30, 10, [](double x, double) { return x <= 10 || x >= 20; })));
  const auto sets = Hull(2.0, false);
  ASSERT_EQ(sets.size(), 2u);
  ExpectOriented(sets);
  for (const CAreaSet& set : sets) {
    EXPECT_EQ(set.rings.size(), 1u);
    EXPECT_NEAR(AreaSetArea(set), 100.0, 5.0);
  }
  // A link distance across the gap makes them one.
  EXPECT_EQ(Hull(15.0, false).size(), 1u);
}

TEST_F(HullSurvey, AGapWiderThanTheLinkDistanceIsAHole) {
  ASSERT_NO_FATAL_FAILURE(
      Make(Lattice(0, 0, 30, 30, [](double x, double y) { return x < 10 || x > 20 || y < 10 || y > 20; })));
  const auto sets = Hull(2.0, false);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].rings.size(), 2u);
  ExpectOriented(sets);
  EXPECT_TRUE(sets[0].rings[1].hole);
  EXPECT_TRUE(PointInAreaSet({5, 5}, sets[0], true));
  EXPECT_FALSE(PointInAreaSet({15, 15}, sets[0], true));
}

TEST_F(HullSurvey, FlaggedSoundingsNeverCount) {
  std::vector<sSounding> s = Lattice(0, 0, 10, 10, All);
  // A flagged block beside it and flagged soundings filling the space between: left out.
  for (const sSounding& f : Lattice(10.5, 0, 25, 10, All, 2, 1)) s.push_back(f);
  ASSERT_NO_FATAL_FAILURE(Make(s));
  const auto sets = Hull(2.0, false);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].rings.size(), 1u);
  for (const Point& p : sets[0].rings[0].points) EXPECT_LT(p.x, 10.2);
}

TEST_F(HullSurvey, AutomaticLinkDistanceIsNeverBelowFiveCells) {
  // Soundings 0.5 apart: five mean sides are far below five cells of 1.0, so a gap of 3 is
  // still bridged, and one of 7 is not.
  ASSERT_NO_FATAL_FAILURE(Make(Lattice(0, 0, 27, 8, [](double x, double) { return x <= 8 || (x >= 11 && x <= 16) || x >= 23.5; })));
  double used = 0.0;
  const auto sets = Hull(0.0, true, 1000000, &used);
  EXPECT_EQ(used, 5.0);
  EXPECT_EQ(sets.size(), 2u);
}

TEST_F(HullSurvey, EmptyCountGridGivesFalse) {
  ASSERT_TRUE(model.Create(folder.File("survey.zld")));
  ASSERT_TRUE(model.EndImport());
  ASSERT_TRUE(counts.Create(folder.File("survey.zlc"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
  EXPECT_FALSE(HullBuilder::GridHasData(counts));
  HullBuilder builder;
  EXPECT_FALSE(builder.CalculateHull(counts, model, 2.0, false, 1000, nullptr));
  EXPECT_TRUE(builder.Accumulated().rings.empty());
}

// --- against the independent hull -------------------------------------------------------------------

BMulti IndependentHull(const std::vector<sSounding>& soundings, double link) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;
  Delaunay dt;
  for (const sSounding& s : soundings)
    if (!(s.flags & 1)) dt.insert(Delaunay::Point(s.x, s.y));
  BMulti hull;
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
    const auto &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
    if (CGAL::squared_distance(a, b) > link * link || CGAL::squared_distance(b, c) > link * link ||
        CGAL::squared_distance(c, a) > link * link)
      continue;
    BPolygon triangle;
    bg::append(triangle.outer(), BPoint(a.x(), a.y()));
    bg::append(triangle.outer(), BPoint(c.x(), c.y()));  // clockwise
    bg::append(triangle.outer(), BPoint(b.x(), b.y()));
    bg::append(triangle.outer(), BPoint(a.x(), a.y()));
    BMulti united;
    bg::union_(hull, triangle, united);
    hull = std::move(united);
  }
  return hull;
}

BMulti ToBoost(const std::vector<CAreaSet>& sets) {
  BMulti out;
  for (const CAreaSet& set : sets) {
    BPolygon polygon;
    for (const Ring& ring : set.rings) {
      std::vector<BPoint> points;
      for (const Point& p : ring.points) points.emplace_back(p.x, p.y);
      if (!ring.hole) {
        polygon.outer().assign(points.begin(), points.end());
      } else {
        polygon.inners().emplace_back(points.begin(), points.end());
      }
    }
    bg::correct(polygon);
    out.push_back(std::move(polygon));
  }
  return out;
}

TEST_F(HullSurvey, RandomSurveysMatchTheIndependentHull) {
  // Blobs of scattered soundings with a few flagged; one rectangle, so both triangulate the
  // same soundings: the hulls differ only by the merge step's hundredths.
  std::mt19937 random(46);
  std::vector<sSounding> s;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int blob = 0; blob < 4; ++blob) {
    const double cx = 10 + 40 * u(random), cy = 10 + 40 * u(random), r = 4 + 6 * u(random);
    for (int i = 0; i < 300; ++i) {
      const double a = 2 * M_PI * u(random), d = r * std::sqrt(u(random));
      s.push_back({cx + d * std::cos(a), cy + d * std::sin(a), static_cast<uint16_t>(u(random) < 0.1 ? 1 : 0)});
    }
  }
  ASSERT_NO_FATAL_FAILURE(Make(s));
  const double link = 3.0;
  const BMulti ours = ToBoost(Hull(link, false));
  const BMulti oracle = IndependentHull(s, link);
  BMulti difference;
  bg::sym_difference(ours, oracle, difference);
  const double total = bg::area(oracle);
  ASSERT_GT(total, 50.0);
  EXPECT_LT(bg::area(difference), 1e-3 * total);
}

}  // namespace
