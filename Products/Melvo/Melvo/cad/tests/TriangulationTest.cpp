// Triangulation of sounding records: the handle interface, the record helpers with their
// normals and mean side, and the triangles against CGAL's own Delaunay triangulation of the
// unflagged records.

#include <gtest/gtest.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Triangulation.h"

using namespace Vyk;

namespace {

sMelvoPoint Record(double x, double y, double z, uint16_t flags = 0) {
  sMelvoPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.flags = flags;
  p.normal[0] = p.normal[1] = p.normal[2] = 7.0f;  // stale values the helpers must not keep
  return p;
}

// A triangle as its record indices, rotated so the smallest comes first (orientation kept).
std::array<int32_t, 3> Canonical(int32_t a, int32_t b, int32_t c) {
  std::array<int32_t, 3> t{a, b, c};
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

struct sSmallCase {
  std::string name;
  std::vector<sMelvoPoint> records;
  bool success;
  int32_t triangles;
};

class SmallRecordSets : public testing::TestWithParam<sSmallCase> {};

TEST_P(SmallRecordSets, TriangleCountAndResult) {
  sSmallCase c = GetParam();
  CRecordTriangulation triangulation;
  int32_t count = -1;
  double mean = -1.0;
  std::vector<sMelvoTriangle> triangles{{1, 2, 3}};
  EXPECT_EQ(triangulation.TriangulateWithNormals(c.records.data(), static_cast<int32_t>(c.records.size()), count, mean,
                                                 triangles),
            c.success);
  EXPECT_EQ(count, c.triangles);
  EXPECT_EQ(static_cast<int32_t>(triangles.size()), c.triangles);
  if (c.triangles == 0) {
    EXPECT_EQ(mean, 0.0);  // never 0/0
  }
  for (const sMelvoPoint& r : c.records)
    for (float n : r.normal) EXPECT_FALSE(std::isnan(n));
}

INSTANTIATE_TEST_SUITE_P(
    Records, SmallRecordSets,
    testing::Values(
        sSmallCase{"FourRecords", {Record(0, 0, 0), Record(1, 0, 0), Record(0, 1, 0), Record(1, 1, 0)}, true, 0},
        sSmallCase{"FiveWithThreeFlagged",
                   {Record(0, 0, 0), Record(1, 0, 0, 1), Record(0, 1, 0, 1), Record(1, 1, 0, 1), Record(2, 2, 0)},
                   true,
                   0},
        sSmallCase{"Collinear",
                   {Record(0, 0, 0), Record(1, 1, 0), Record(2, 2, 0), Record(3, 3, 0), Record(4, 4, 0)},
                   true,
                   0},
        sSmallCase{"FiveCorners",
                   {Record(0, 0, 0), Record(2, 0, 0), Record(2, 2, 0), Record(0, 2, 0), Record(1, 1, 1)},
                   true,
                   4}),
    [](const testing::TestParamInfo<sSmallCase>& info) { return info.param.name; });

TEST(RecordTriangulation, TooFewRecordsForTriangulateRecordsFail) {
  std::vector<sMelvoPoint> two{Record(0, 0, 0), Record(1, 0, 0)};
  CRecordTriangulation triangulation;
  int32_t count = -1;
  EXPECT_FALSE(triangulation.TriangulateRecords(two.data(), 2, count));
  EXPECT_EQ(count, 0);
}

// A pyramid: four corners at height 0 and a top at height 1 over the centre. The top's normal
// is the normalised sum of the four faces' normals: straight up. A corner's is the sum of its
// two faces'.
TEST(RecordTriangulation, NormalsAreNormalisedSumsOfFaceNormalsAndMeanSideAveragesAllSides) {
  std::vector<sMelvoPoint> r{Record(0, 0, 0), Record(2, 0, 0), Record(2, 2, 0), Record(0, 2, 0), Record(1, 1, 1)};
  CRecordTriangulation triangulation;
  int32_t count = 0;
  double mean = 0.0;
  std::vector<sMelvoTriangle> triangles;
  ASSERT_TRUE(triangulation.TriangulateWithNormals(r.data(), 5, count, mean, triangles));
  ASSERT_EQ(count, 4);
  // Four outer sides of 2 and four half-diagonals of sqrt 2, each triangle counting its own.
  EXPECT_NEAR(mean, (4 * 2.0 + 8 * std::sqrt(2.0)) / 12.0, 1e-12);
  EXPECT_NEAR(r[4].normal[0], 0.0f, 1e-6);
  EXPECT_NEAR(r[4].normal[1], 0.0f, 1e-6);
  EXPECT_NEAR(r[4].normal[2], 1.0f, 1e-6);
  // Corner (0, 0): faces towards -y (normal (0, -2, 2)) and towards -x (normal (-2, 0, 2)).
  const float k = 1.0f / std::sqrt(6.0f);
  EXPECT_NEAR(r[0].normal[0], -k, 1e-6);
  EXPECT_NEAR(r[0].normal[1], -k, 1e-6);
  EXPECT_NEAR(r[0].normal[2], 2 * k, 1e-6);
}

TEST(RecordTriangulation, RecordsInNoTriangleGetZeroNormals) {
  std::vector<sMelvoPoint> r{Record(0, 0, 0), Record(2, 0, 0), Record(0, 2, 0), Record(5, 5, 0, 1), Record(2, 2, 0)};
  CRecordTriangulation triangulation;
  int32_t count = 0;
  double mean = 0.0;
  std::vector<sMelvoTriangle> triangles;
  ASSERT_TRUE(triangulation.TriangulateWithNormals(r.data(), 5, count, mean, triangles));
  EXPECT_EQ(count, 2);
  for (float n : r[3].normal) EXPECT_EQ(n, 0.0f);
  EXPECT_EQ(r[0].normal[2], 1.0f);
}

TEST(TriangulationHandleInterface, NullHandleAnswersZeroAndOutputIsOneBased) {
  EXPECT_EQ(TriangulationSetRecords(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(TriangulationSetInput(nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(TriangulationSetFlagFilter(nullptr, 0, 1), 0u);
  EXPECT_EQ(TriangulationSetPool(nullptr, nullptr), 0u);
  EXPECT_EQ(TriangulationRun(nullptr), 0u);
  EXPECT_EQ(TriangulationGetTriangles(nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(TriangulationGetVertices(nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(TriangulationFree(nullptr), 0u);

  // Record 0 is flagged; the others make one triangle, numbered from 1, mapped to records 1..3.
  std::vector<sMelvoPoint> r{Record(9, 9, 0, 1), Record(0, 0, 0), Record(1, 0, 0), Record(0, 1, 0)};
  sTriangulationPool pool;
  TriangulationHandle* h = TriangulationCreate();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TriangulationSetRecords(h, r.data(), 4), kTriangulationOk);
  EXPECT_EQ(TriangulationSetFlagFilter(h, 0, 1), kTriangulationOk);
  EXPECT_EQ(TriangulationSetPool(h, &pool), kTriangulationOk);
  ASSERT_EQ(TriangulationRun(h), kTriangulationOk);
  int32_t count = 0, vertices = 0;
  const int32_t *t = nullptr, *map = nullptr;
  const double* xy = nullptr;
  ASSERT_EQ(TriangulationGetTriangles(h, &count, &t, &map), kTriangulationOk);
  ASSERT_EQ(TriangulationGetVertices(h, &vertices, &xy), kTriangulationOk);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(vertices, 3);
  std::set<int32_t> records;
  for (int k = 0; k < 3; ++k) {
    ASSERT_GE(t[k], 1);
    ASSERT_LE(t[k], 3);
    const int32_t record = map[t[k] - 1];
    records.insert(record);
    EXPECT_EQ(xy[2 * (t[k] - 1)], r[static_cast<std::size_t>(record)].x);
    EXPECT_EQ(xy[2 * (t[k] - 1) + 1], r[static_cast<std::size_t>(record)].y);
  }
  EXPECT_EQ(records, (std::set<int32_t>{1, 2, 3}));
  EXPECT_EQ(TriangulationFree(h), kTriangulationOk);
  EXPECT_EQ(pool.triangles.size(), 3u);  // the output lives on in the caller's pool
}

// Seeded random record sets, about a third flagged: the helper's triangles are exactly CGAL's
// Delaunay triangles of the unflagged records, with vertices numbered back to record indices.
TEST(RecordTriangulationOracle, TrianglesEqualCgalDelaunayOfUnflaggedRecords) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;
  std::mt19937 random(46);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    std::uniform_int_distribution<int> size(5, 400);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::uniform_int_distribution<int> flag(0, 2);
    const int n = size(random);
    std::vector<sMelvoPoint> r;
    for (int i = 0; i < n; ++i) r.push_back(Record(coordinate(random), coordinate(random), 0.0, flag(random) == 0 ? 1 : 0));

    CRecordTriangulation triangulation;
    int32_t count = 0;
    double mean = 0.0;
    std::vector<sMelvoTriangle> ours;
    ASSERT_TRUE(triangulation.TriangulateWithNormals(r.data(), n, count, mean, ours));

    Delaunay oracle;
    std::map<std::pair<double, double>, int32_t> index;
    for (int i = 0; i < n; ++i) {
      if (r[i].flags & 1) continue;
      oracle.insert(Delaunay::Point(r[i].x, r[i].y));
      index.emplace(std::make_pair(r[i].x, r[i].y), i);
    }
    std::set<std::array<int32_t, 3>> expected, got;
    for (auto f = oracle.finite_faces_begin(); f != oracle.finite_faces_end(); ++f) {
      int32_t v[3];
      for (int k = 0; k < 3; ++k) v[k] = index.at({f->vertex(k)->point().x(), f->vertex(k)->point().y()});
      expected.insert(Canonical(v[0], v[1], v[2]));
    }
    for (const sMelvoTriangle& t : ours) got.insert(Canonical(t.a, t.b, t.c));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(count, static_cast<int32_t>(expected.size()));
  }
}

}  // namespace
