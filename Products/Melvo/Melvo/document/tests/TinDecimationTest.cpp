// TIN decimation: the greedy triangulation against CGAL's Delaunay triangulation of the same
// accepted points, the tolerance of every rejected sounding, spot soundings, long-edge
// refinement, degenerate input (duplicates, collinear soundings), and the run over a model.

#include <gtest/gtest.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "DocumentTestSupport.h"
#include "TempFolder.h"
#include "TinDecimation.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

// A tin that records the decimation's decisions, so tests can see them.
class TestTin : public CDecimationTin<CAbsoluteAndRelativeDifferenceSoundingSkip> {
 public:
  TestTin(double absolute, double relative, double maxLink)
      : CDecimationTin({absolute, relative}, maxLink * maxLink) {}
};

// Soundings on a surface with planted shoals and spikes at random positions.
std::vector<sTinVertex> RandomSurvey(int count, unsigned seed, double size = 100.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, size);
  std::vector<sTinVertex> v;
  for (int i = 0; i < count; ++i) {
    const double x = u(rng), y = u(rng);
    double z = -20.0 + 0.05 * x - 0.03 * y + 0.8 * std::sin(x / 7.0) * std::cos(y / 9.0);
    if (i % 97 == 0) z += 3.0;   // spikes
    if (i % 131 == 0) z -= 2.0;
    v.push_back({x, y, z, 0, i / 1000, static_cast<uint16_t>(i % 1000)});
  }
  return v;
}

// Every rejected sounding lies within its tolerance of CGAL's triangulation of the accepted
// soundings and the start corners; the triangle sets are the same.
void CheckAgainstCgal(const TestTin& tin, double absolute, double relative) {
  const auto& v = tin.Vertices();
  std::vector<std::pair<K::Point_2, int>> points;
  for (int i = 0; i < static_cast<int>(v.size()); ++i)
    if (tin.State(i) == CGreedyTin::kAccepted) points.emplace_back(K::Point_2(v[i].x, v[i].y), i);
  Delaunay dt(points.begin(), points.end());
  // Same triangles.
  std::set<std::array<int, 3>> ours, theirs;
  for (const auto& t : tin.Triangles()) {
    std::array<int, 3> a{t.v[0], t.v[1], t.v[2]};
    std::sort(a.begin(), a.end());
    ours.insert(a);
  }
  for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
    std::array<int, 3> a{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
    std::sort(a.begin(), a.end());
    theirs.insert(a);
  }
  EXPECT_EQ(ours, theirs);
  // Tolerance of the rejected.
  int rejected = 0;
  for (int i = 0; i < static_cast<int>(tin.SoundingCount()); ++i) {
    if (tin.State(i) != CGreedyTin::kPending) continue;
    ++rejected;
    const auto f = dt.locate(K::Point_2(v[i].x, v[i].y));
    ASSERT_FALSE(dt.is_infinite(f));
    const sTinVertex &a = v[f->vertex(0)->info()], &b = v[f->vertex(1)->info()], &c = v[f->vertex(2)->info()];
    const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    const double l1 = ((b.x - v[i].x) * (c.y - v[i].y) - (c.x - v[i].x) * (b.y - v[i].y)) / det;
    const double l2 = ((c.x - v[i].x) * (a.y - v[i].y) - (a.x - v[i].x) * (c.y - v[i].y)) / det;
    const double h = l1 * a.z + l2 * b.z + (1 - l1 - l2) * c.z;
    EXPECT_LE(std::fabs(h - v[i].z), absolute + std::fabs(relative * v[i].z) + 1e-6) << i;
  }
  EXPECT_GT(rejected, 0);
}

TEST(GreedyTin, RandomSurveyMatchesCgalAndKeepsEveryRejectedWithinTolerance) {
  struct Case {
    double absolute, relative, link;
  };
  for (const Case c : {Case{0.5, 0.0, 1000.0}, Case{0.2, 0.01, 1000.0}, Case{0.5, 0.0, 10.0}}) {
    SCOPED_TRACE(testing::Message() << c.absolute << " " << c.relative << " " << c.link);
    TestTin tin(c.absolute, c.relative, c.link);
    auto survey = RandomSurvey(5000, 11);
    const double highest = std::max_element(survey.begin(), survey.end(), [](auto& a, auto& b) { return a.z < b.z; })->z;
    tin.Run(survey, 0, 0, 100, 100);
    ASSERT_FALSE(tin.Accepted().empty());
    EXPECT_EQ(tin.Vertices()[tin.Accepted().front()].z, highest);
    CheckAgainstCgal(tin, c.absolute, c.relative);
    for (const auto& t : tin.Triangles()) {
      EXPECT_TRUE(std::isfinite(t.a) && std::isfinite(t.b));
    }
  }
}

TEST(GreedyTin, SpotSoundingsAreAlwaysKept) {
  auto survey = RandomSurvey(3000, 5);
  for (std::size_t i = 0; i < survey.size(); i += 17) survey[i].flags |= 0x0200;
  TestTin tin(5.0, 0.0, 1000.0);  // a loose tolerance rejects nearly everything else
  tin.Run(survey, 0, 0, 100, 100);
  int rejected = 0;
  for (std::size_t i = 0; i < survey.size(); ++i) {
    if (survey[i].flags & 0x0200)
      EXPECT_EQ(tin.State(static_cast<int>(i)), CGreedyTin::kAccepted) << i;
    else
      rejected += tin.State(static_cast<int>(i)) == CGreedyTin::kPending;
  }
  EXPECT_GT(rejected, 2000);
}

TEST(GreedyTin, LinkDistanceBelowTheSpacingRefinesAFlatArea) {
  // A flat 20 x 20 grid 1 m apart: within tolerance everywhere.
  std::vector<sTinVertex> flat;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) flat.push_back({i + 0.5, j + 0.5, -10.0, 0, 0, static_cast<uint16_t>(i * 20 + j)});
  TestTin loose(0.1, 0.0, 1000.0);
  loose.Run(flat, 0, 0, 20, 20);
  EXPECT_LT(loose.Accepted().size(), 20u);  // the hull's few soundings carry the flat surface
  TestTin fine(0.1, 0.0, 0.9);
  fine.Run(flat, 0, 0, 20, 20);
  EXPECT_EQ(fine.Accepted().size(), flat.size());
  TestTin medium(0.1, 0.0, 3.0);
  medium.Run(flat, 0, 0, 20, 20);
  EXPECT_GT(medium.Accepted().size(), loose.Accepted().size());
  EXPECT_LT(medium.Accepted().size(), flat.size());
  // No edge between two accepted soundings is longer than the link distance where a
  // rejected sounding lies in one of its triangles.
  for (const auto& t : medium.Triangles()) {
    bool corner = false;
    for (int k = 0; k < 3; ++k) corner |= medium.IsCorner(t.v[k]);
    if (corner) continue;
    if (t.pending.empty()) continue;
    for (int k = 0; k < 3; ++k) {
      const auto &a = medium.Vertices()[t.v[k]], &b = medium.Vertices()[t.v[(k + 1) % 3]];
      EXPECT_LE((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y), 9.0);
    }
  }
}

TEST(GreedyTin, DuplicatesAndCollinearSoundingsAreTriangulatedOrKept) {
  // A line of soundings (all collinear) alternating +-5 m, each twice at the same position
  // (the second 3 m higher), plus a regular grid whose soundings lie on shared edges and
  // common circles, plus an exact duplicate.
  std::vector<sTinVertex> v;
  for (int i = 0; i < 50; ++i) {
    const double z = i % 2 ? 5.0 : -5.0;
    v.push_back({i * 1.0, 70.0, z, 0, 1, static_cast<uint16_t>(2 * i)});
    v.push_back({i * 1.0, 70.0, z + 3.0, 0, 1, static_cast<uint16_t>(2 * i + 1)});
  }
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j)
      v.push_back({i * 2.0, j * 2.0, ((i * 7 + j * 3) % 5) * 0.9, 0, 2, static_cast<uint16_t>(i * 30 + j)});
  v.push_back(v.back());
  TestTin tin(0.1, 0.0, 1000.0);
  tin.Run(v, 0, 0, 60, 70);
  int kept = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_NE(tin.State(i), CGreedyTin::kPending) << i;  // the line is far outside 0.1 everywhere
    kept += tin.State(i) == CGreedyTin::kKept;
  }
  EXPECT_EQ(kept, 50);  // one of each pair
  const int last = static_cast<int>(v.size()) - 1;
  if (tin.State(last - 1) == CGreedyTin::kAccepted) {
    EXPECT_EQ(tin.State(last), CGreedyTin::kKept);
  }
  const auto& tv = tin.Vertices();
  for (const auto& t : tin.Triangles()) {
    const auto &a = tv[t.v[0]], &b = tv[t.v[1]], &c = tv[t.v[2]];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0.0);
    EXPECT_TRUE(std::isfinite(t.a) && std::isfinite(t.b));
  }
  // Every rejected grid sounding lies within tolerance of a triangle that holds it.
  for (int i = 100; i < static_cast<int>(tin.SoundingCount()); ++i) {
    if (tin.State(i) != CGreedyTin::kPending) continue;
    bool within = false;
    for (const auto& t : tin.Triangles()) {
      const auto &a = tv[t.v[0]], &b = tv[t.v[1]], &c = tv[t.v[2]], &p = tv[i];
      auto side = [](const sTinVertex& u, const sTinVertex& w, const sTinVertex& q) {
        return (w.x - u.x) * (q.y - u.y) - (q.x - u.x) * (w.y - u.y);
      };
      if (side(a, b, p) < 0 || side(b, c, p) < 0 || side(c, a, p) < 0) continue;
      within |= std::fabs(tin.PlaneHeight(t, p.x, p.y) - p.z) <= 0.1 + 1e-9;
    }
    EXPECT_TRUE(within) << i;
  }
}

TEST(GreedyTin, LatticeWithManyDuplicatesAndCollinearSoundingsStaysSound) {
  // Soundings on a 12 x 12 lattice: every position many times, rows, columns and diagonals
  // collinear. Each sounding ends inserted, kept (its position taken) or within tolerance of
  // the final TIN; no triangle is flat or has a NaN plane.
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(0, 11);
    std::uniform_real_distribution<double> z(-12.0, -8.0);
    std::vector<sTinVertex> v;
    for (int i = 0; i < 1500; ++i) v.push_back({cell(rng) * 1.0, cell(rng) * 1.0, z(rng), 0, 0, static_cast<uint16_t>(i)});
    TestTin tin(0.3, 0.0, 5.0);
    tin.Run(v, 0, 0, 11, 11);
    const auto& tv = tin.Vertices();
    std::set<std::pair<double, double>> inserted;
    for (const int a : tin.Accepted()) EXPECT_TRUE(inserted.insert({tv[a].x, tv[a].y}).second);  // one per position
    for (const auto& t : tin.Triangles()) {
      const auto &a = tv[t.v[0]], &b = tv[t.v[1]], &c = tv[t.v[2]];
      EXPECT_GT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0.0);
      EXPECT_TRUE(std::isfinite(t.a) && std::isfinite(t.b));
    }
    for (int i = 0; i < static_cast<int>(tin.SoundingCount()); ++i) {
      if (tin.State(i) == CGreedyTin::kKept) {
        EXPECT_TRUE(inserted.count({tv[i].x, tv[i].y}));
      }
      if (tin.State(i) != CGreedyTin::kPending) continue;
      EXPECT_FALSE(inserted.count({tv[i].x, tv[i].y})) << i;
    }
  }
}

TEST(GreedyTin, EmptyAndSingleSounding) {
  TestTin none(0.5, 0, 50);
  none.Run({}, 0, 0, 10, 10);
  EXPECT_TRUE(none.Accepted().empty());
  TestTin one(0.5, 0, 50);
  one.Run({{5, 5, -3, 0, 0, 0}}, 5, 5, 5, 5);  // a rectangle without extent
  EXPECT_EQ(one.Accepted().size(), 1u);
}

// --- the run over a model ---------------------------------------------------------------------

struct ModelFixture : ::testing::Test {
  Vyk::Test::CTempFolder folder;
  CZLD model;
  std::string path = folder.File("tin.zld");
  void SetUp() override {
    ASSERT_TRUE(model.Create(path));
    auto survey = RandomSurvey(20000, 3, 200.0);
    for (std::size_t i = 0; i < survey.size(); ++i) {
      const auto& s = survey[i];
      ASSERT_TRUE(model.AddSounding(s.x, s.y, s.z, i % 500 == 0 ? 0x0200 : (i % 333 == 0 ? 1 : 0)));
    }
    ASSERT_TRUE(model.EndImport());
  }
  std::vector<CRealRectPosUp> Quarters() const {
    return {CRealRectPosUp(0, 100, 100, 0), CRealRectPosUp(100, 100, 200, 0), CRealRectPosUp(0, 200, 100, 100),
            CRealRectPosUp(100, 200, 200, 100)};
  }
  int64_t Rejected() {
    int64_t n = 0;
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      n += s.flags & 1;
      if (s.flags & 0x0200) {
        EXPECT_FALSE(s.flags & 1);
      }
    }
    return n;
  }
};

TEST_F(ModelFixture, RunRejectsQueuedSoundingsAndASecondRunNothingNew) {
  const int64_t before = Rejected();
  EXPECT_EQ(before, 60);  // every 333rd of 20000 (61), less sounding 0, a spot sounding
  sDecimationSettings settings;
  CZLDDecimationHelper helper(model, settings);
  ASSERT_TRUE(helper.Run(Quarters()));
  const int64_t first = Rejected();
  EXPECT_EQ(first - before, helper.GetRejected());
  EXPECT_EQ(helper.GetRead(), 20000 - before);
  EXPECT_EQ(helper.GetAccepted() + helper.GetRejected(), helper.GetRead());
  EXPECT_GT(helper.GetRejected(), 5000);
  CZLDDecimationHelper again(model, settings);
  ASSERT_TRUE(again.Run(Quarters()));
  EXPECT_EQ(Rejected(), first);
  EXPECT_EQ(again.GetRejected(), 0);

  std::string error;
  ASSERT_TRUE(helper.WriteReport(error)) << error;
  std::string trr = path;
  trr.replace(trr.size() - 3, 3, "trr");
  const auto bytes = Vyk::Test::ReadBytes(trr);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "Total Points: 20000\nAccepted Points: " + std::to_string(helper.GetAccepted()) +
                "\nVertical Tolerance: 0.5\nRelative Tolerance: 0\nMaximum Link Distance: 50\n");
}

struct StopAfter : IProgress {
  int left;
  explicit StopAfter(int n) : left(n) {}
  bool Update(ProgressInfo) override { return --left > 0; }
};

TEST_F(ModelFixture, StopEndsTheRunAfterWholeRectanglesAndReportsFailure) {
  const int64_t before = Rejected();
  CZLDDecimationHelper helper(model, {});
  StopAfter stop(3);  // two opening reports, then the first rectangle's asks to stop
  helper.SetProgress(&stop);
  EXPECT_FALSE(helper.Run(Quarters()));
  // The rectangle that had started is finished whole; the rest are untouched.
  CZLDIterator it(model);
  SZLDSounding s;
  int64_t inFirst = 0, elsewhere = 0;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (s.flags & 1) (s.x < 100 && s.y < 100 ? inFirst : elsewhere)++;
  EXPECT_GT(inFirst, 1000);
  EXPECT_EQ(Rejected(), before + helper.GetRejected());
  EXPECT_LE(elsewhere, before);
}

TEST_F(ModelFixture, RectanglesFromTheCountGrid) {
  CVYKGrid counts;
  ASSERT_TRUE(counts.Create(folder.File("tin.zlc"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
  {
    CVYKGridLevelWriter w(counts, 0);  // every level, as the document's count grid
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) ASSERT_TRUE(w.Add(s.x, s.y, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
  }
  std::vector<CRealRectPosUp> parts;
  ASSERT_TRUE(CZLDDecimationHelper::Rectangles(counts, 5000, parts));
  EXPECT_GE(parts.size(), 4u);
  CZLDDecimationHelper helper(model, {});
  ASSERT_TRUE(helper.Run(parts));
  EXPECT_EQ(helper.GetRead(), 20000 - 60);
}

}  // namespace
