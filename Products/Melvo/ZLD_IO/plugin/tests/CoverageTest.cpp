// Coverage hulls: the hull's growth, its edge cases, the widening of single-beam pings, the
// covered system types, and the filling of the container.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Coverage.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"

using namespace Vyk::KVD2;

namespace {

[[maybe_unused]] CoveragePolygon HullOf(std::initializer_list<sCoveragePoint> points) {
  CoverageHull hull;
  for (const auto& p : points) hull.AddPoint(p.x, p.y);
  return hull.Vertices();
}

CPing PingAt(std::initializer_list<sCoveragePoint> footprints, uint32_t status = 0x40000) {
  CPing p;
  p.SetStatus(status);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 100.0, 200.0, 0.0);
  for (std::size_t i = 0; i < footprints.size(); ++i) {
    Footprint f;
    f.beamID = static_cast<int16_t>(i + 1);
    f.status = 0x40000;
    p.AddFootprint(f);
  }
  std::size_t i = 0;
  for (const auto& fp : footprints) p.SetFootprintPosition(i++, fp.x, fp.y, -10.0, false);
  return p;
}

}  // namespace

// Vertices come out in ascending angle about the centre of the first three points, the angle
// counted from east, counter-clockwise.
TEST(CoverageHull, GrowsCounterClockwiseAroundItsPoints) {
  struct sCase {
    const char* name;
    std::vector<sCoveragePoint> points;
    CoveragePolygon expected;
  } cases[] = {
      {"two distinct points: not begun", {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, {}},
      {"triangle", {{0, 0}, {4, 0}, {0, 4}}, {{0, 4}, {0, 0}, {4, 0}}},
      {"a point inside is dropped", {{0, 0}, {4, 0}, {0, 4}, {1, 1}}, {{0, 4}, {0, 0}, {4, 0}}},
      {"a point on an edge is dropped", {{0, 0}, {4, 0}, {0, 4}, {2, 2}}, {{0, 4}, {0, 0}, {4, 0}}},
      {"a point outside replaces what it sees", {{0, 0}, {4, 0}, {0, 4}, {4, 4}, {8, 8}},
       {{8, 8}, {0, 4}, {0, 0}, {4, 0}}},
      {"collinear vertices are removed", {{0, 0}, {4, 0}, {0, 4}, {2, -1}, {8, -4}},
       {{0, 4}, {0, 0}, {8, -4}}},
      {"points that are not finite are dropped",
       {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {4, 0}, {INFINITY, 0}, {0, 4}},
       {{0, 4}, {0, 0}, {4, 0}}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CoverageHull hull;
    for (const auto& p : c.points) hull.AddPoint(p.x, p.y);
    EXPECT_EQ(hull.Vertices(), c.expected);
  }
}

// A hull begun on three collinear points has its centre on their line; the walks stay bounded
// and every point lands in a finite hull.
TEST(CoverageHull, CollinearStartDoesNotLoop) {
  CoverageHull hull;
  for (double x : {0.0, 1.0, 2.0}) hull.AddPoint(x, 0.0);
  for (int k = 0; k < 50; ++k) hull.AddPoint(std::cos(k) * 10.0, std::sin(k) * 10.0);
  EXPECT_GE(hull.Vertices().size(), 3u);
  EXPECT_LE(hull.Vertices().size(), 53u);
}

TEST(CoverageHullSet, SingleBeamPingIsWidenedAcrossTheTrack) {
  CoverageHullSet set;
  CPing ping = PingAt({{110.0, 220.0}});
  ping.GetTpuInput().Set(0, 0, 0, 0, 0, 0);  // heading 0
  set.AddPing(1, 2, ping);
  CKVDCoverageContainer container;
  NoCoverageReducer reducer;
  set.FillContainer(container, reducer);
  EXPECT_TRUE(container.Polygon(1, 2).empty());  // two seed points, not begun
  CoverageHull hull = set.Hulls().at(1).at(2);
  hull.AddPoint(110.0, 230.0);
  auto vertices = hull.Vertices();
  ASSERT_EQ(vertices.size(), 3u);
  bool left = false, right = false;
  for (const auto& v : vertices) {
    left |= std::abs(v.x - 109.5) < 1e-9 && std::abs(v.y - 220.0) < 1e-9;
    right |= std::abs(v.x - 110.5) < 1e-9 && std::abs(v.y - 220.0) < 1e-9;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

// Pings without the valid bit or without footprints add nothing, but their hull exists.
TEST(CoverageHullSet, InvalidPingsLeaveAnEmptyPolygon) {
  CoverageHullSet set;
  set.AddPing(4, 1, PingAt({{1, 1}, {2, 2}}, 0));
  set.AddPing(4, 1, PingAt({}));
  CKVDCoverageContainer container;
  NoCoverageReducer reducer;
  set.FillContainer(container, reducer);
  EXPECT_FALSE(container.IsEmpty());
  EXPECT_TRUE(container.Polygon(4, 1).empty());
}

// Only systems of covered types contribute; progress counts pings over all of them.
TEST(CoverageHullSet, AddPingsCoversTheCoveredTypesOnly) {
  struct sProgress : IProgress {
    bool Update(ProgressInfo info) override {
      last = info;
      ++count;
      return true;
    }
    ProgressInfo last;
    int count = 0;
  } progress;
  std::vector<std::unique_ptr<CSystem>> systems;
  for (int32_t type : {1, 4, 5, 6, 10}) {
    auto s = std::make_unique<CSystem>();
    s->SetSystemID(type);
    s->SetType(type);
    CTransducer t;
    t.MutableHeader().systemID = type;
    t.MutableHeader().transducerID = 1;
    t.Pings().push_back(PingAt({{0, 0}, {10, 0}}));
    t.Pings().push_back(PingAt({{0, 10}, {10, 10}}));
    s->AddTransducer(t);
    systems.push_back(std::move(s));
  }
  std::vector<const CSystem*> list;
  for (auto& s : systems) list.push_back(s.get());
  CoverageHullSet set;
  set.AddPings(list, progress);
  EXPECT_EQ(progress.count, 4);
  EXPECT_EQ(progress.last.status, "Processing ping 4 of 4");
  EXPECT_EQ(progress.last.title, "Determining coverage");
  EXPECT_DOUBLE_EQ(progress.last.fraction, 1.0);
  EXPECT_EQ(set.Hulls().size(), 2u);
  EXPECT_TRUE(set.Hulls().count(1) && set.Hulls().count(10));
  EXPECT_EQ(set.Hulls().at(1).at(1).Vertices().size(), 4u);
}
