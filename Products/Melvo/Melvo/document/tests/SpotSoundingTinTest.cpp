// The spot-sounding triangulation against a reference that scores every pending sounding on its
// own (the spacing test of each sounding looking up the triangle and its neighbours again): the
// same soundings are taken in the same order. And the soundings each triangle still holds lie
// inside it, after the splits and flips that pass them on with some edge tests spared.

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "SpotSoundingGeneration.h"

using namespace Vyk;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// Scores as the definition reads: every pending sounding through Score.
class CReferenceTin : public CSpotSoundingTin {
 public:
  using CSpotSoundingTin::CSpotSoundingTin;

 protected:
  sScore ScoreTriangle(int tri) override {
    sScore best;
    for (const int q : m_t[tri].pending) {
      const double s = Score(q, tri);
      if (s > best.score) best = {q, s};
    }
    return best;
  }
};

struct sSurveyCase {
  std::string name;
  unsigned seed;
  int count;
  bool lattice;  // soundings on a lattice: duplicates, shared edges, common circles
};

std::vector<sTinVertex> Soundings(const sSurveyCase& c) {
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<double> u(0.0, 200.0), noise(-1.0, 1.0);
  std::uniform_int_distribution<int> node(0, 40);
  std::vector<sTinVertex> v;
  for (int i = 0; i < c.count; ++i) {
    const double x = c.lattice ? node(rng) * 5.0 : u(rng), y = c.lattice ? node(rng) * 5.0 : u(rng);
    const double z = -35.0 + 25.0 * std::sin(x / 40.0) * std::cos(y / 55.0) + noise(rng);
    // A few shallow marks, which are always taken.
    const uint16_t flags = i % 211 == 0 ? static_cast<uint16_t>(kShallowMark) : 0;
    v.push_back({x, y, z, flags, i / 1000, static_cast<uint16_t>(i % 1000)});
  }
  return v;
}

void PrintTo(const sSurveyCase& c, std::ostream* out) { *out << c.name; }

class SpotSoundingTin : public ::testing::TestWithParam<sSurveyCase> {};

TEST_P(SpotSoundingTin, TakesWhatTheReferenceTakesAndKeepsPendingSoundingsInside) {
  const std::vector<sTinVertex> v = Soundings(GetParam());
  const CRealRectPosUp rect(0.0, 200.0, 200.0, 0.0);
  for (const double scale : {0.2, 1.0}) {
    SCOPED_TRACE(testing::Message() << "spacing scale " << scale);
    const spacing_map spacing = SpacingTable(scale);
    CSpotSoundingTin tin(spacing);
    CReferenceTin reference(spacing);
    tin.RunSpaced(v, rect);
    reference.RunSpaced(v, rect);
    EXPECT_EQ(tin.Accepted(), reference.Accepted());
    ASSERT_EQ(tin.SoundingCount(), reference.SoundingCount());
    for (int i = 0; i < static_cast<int>(tin.SoundingCount()); ++i) ASSERT_EQ(tin.State(i), reference.State(i)) << i;
    EXPECT_GT(tin.Accepted().size(), 20u);

    const auto& tv = tin.Vertices();
    std::size_t pending = 0;
    for (const auto& t : tin.Triangles()) {
      if (!t.alive) continue;
      const K::Point_2 a(tv[t.v[0]].x, tv[t.v[0]].y), b(tv[t.v[1]].x, tv[t.v[1]].y), c(tv[t.v[2]].x, tv[t.v[2]].y);
      for (const int q : t.pending) {
        const K::Point_2 p(tv[q].x, tv[q].y);
        ASSERT_NE(CGAL::orientation(b, c, p), CGAL::RIGHT_TURN) << q;
        ASSERT_NE(CGAL::orientation(c, a, p), CGAL::RIGHT_TURN) << q;
        ASSERT_NE(CGAL::orientation(a, b, p), CGAL::RIGHT_TURN) << q;
        ASSERT_EQ(tin.State(q), CGreedyTin::kPending);
        ++pending;
      }
    }
    std::size_t notTaken = 0;
    for (int i = 0; i < static_cast<int>(tin.SoundingCount()); ++i) notTaken += tin.State(i) == CGreedyTin::kPending;
    EXPECT_EQ(pending, notTaken);  // every sounding not taken is held by exactly one triangle
  }
}

INSTANTIATE_TEST_SUITE_P(Surveys, SpotSoundingTin,
                         ::testing::Values(sSurveyCase{"Random", 11u, 6000, false},
                                           sSurveyCase{"RandomDense", 12u, 20000, false},
                                           sSurveyCase{"LatticeWithDuplicates", 13u, 6000, true}),
                         [](const ::testing::TestParamInfo<sSurveyCase>& info) { return info.param.name; });

}  // namespace
