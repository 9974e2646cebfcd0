// The writing side over a model in memory: coverage determination and TPE computation.

#include <gtest/gtest.h>

#include "Coverage.h"
#include "FootprintTpe.h"
#include "KVD.h"
#include "KvdStore.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"

using namespace Vyk::KVD2;

namespace {

// Each footprint lies at the ping's own y, at x = 90, 110, 130 and so on, so pings with rising y
// form a straight swath that is 20 wide with the default two footprints. Passing 0 gives a ping
// that has a position but no footprints.
CPing SwathPing(double y, double time, std::size_t footprints = 2) {
  CPing p;
  p.SetStatus(0x40000);
  p.SetTimeSeconds(time);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 100.0, y, 0.0);
  for (std::size_t i = 0; i < footprints; ++i) {
    Footprint f;
    f.beamID = static_cast<int16_t>(i + 1);
    f.status = 0x40000;
    p.AddFootprint(f);
    p.SetFootprintPosition(i, 90.0 + 20.0 * static_cast<double>(i), y, -10.0, false);
  }
  return p;
}

// The single transducer has ID 1, so a system's coverage is looked up as Polygons().at(id).at(1).
void AddSystem(CKVD& kvd, int32_t id, int32_t type, std::vector<CPing> pings) {
  CSystem system;
  system.SetSystemID(id);
  system.SetType(type);
  CTransducer t;
  t.MutableHeader().systemID = id;
  t.MutableHeader().transducerID = 1;
  t.Pings() = std::move(pings);
  system.AddTransducer(t);
  kvd.AddSystem(system);
}

}  // namespace

TEST(DetermineCoverage, UncoveredTypesGetNone) {
  CKVD kvd;
  // The type doubles as the system ID, which keeps the three systems apart. Each has pings with
  // footprints, so the empty coverage is not for want of data.
  for (int32_t type : {4, 5, 6}) AddSystem(kvd, type, type, {SwathPing(0, 10), SwathPing(50, 20)});
  DetermineCoverage(kvd);
  EXPECT_TRUE(kvd.GetCoverage().IsEmpty());
  EXPECT_EQ(kvd.History().CountByAction(1), 1);  // the recording item is still completed
}

TEST(DetermineCoverage, CoveredSystemGetsItsHullAndExistingCoverageStays) {
  CKVD kvd;
  AddSystem(kvd, 2, 1, {SwathPing(0, 10), SwathPing(50, 20), SwathPing(100, 30)});
  DetermineCoverage(kvd);
  ASSERT_FALSE(kvd.GetCoverage().IsEmpty());
  auto polygons = kvd.GetCoverage().Polygons();
  // The six footprints lie at x 90 and 110 for y 0, 50 and 100. The pair at y 50 falls on the
  // straight sides, so only the four outer points remain, and the first is not repeated at the
  // end.
  ASSERT_EQ(polygons.at(2).at(1).size(), 4u);  // the corners of the swath
  EXPECT_EQ(kvd.History().CountByAction(1), 1);

  // More pings later: the coverage is not computed again.
  kvd.GetSystem(0)->GetTransducer(0)->Pings().push_back(SwathPing(500, 40));
  DetermineCoverage(kvd);
  EXPECT_EQ(kvd.GetCoverage().Polygons().at(2).at(1).size(), 4u);
}

TEST(ComputeTPE, FillsEveryFootprintAndKeepsTheRest) {
  CKVD kvd;
  CPing with = SwathPing(0, 10, 2);
  // Three values for two footprints: the third has no footprint to be computed from.
  with.Tpu().MutableHorizontal() = {1.0f, 2.0f, 3.0f};
  with.Tpu().MutableVertical() = {4.0f, 5.0f, 6.0f};
  CPing without = SwathPing(10, 20, 0);
  CPing longer = SwathPing(20, 30, 3);
  AddSystem(kvd, 2, 1, {with, without, longer});
  ComputeTPE(kvd);

  const auto& pings = kvd.GetSystem(0)->GetTransducer(0)->Pings();
  CFootprintTpe oracle;
  oracle.SetSystem(*kvd.GetSystem(0));
  oracle.SetPing(pings[0]);
  double h, v;
  // Index 1 is the second footprint, whose preset 2.0 and 5.0 must be replaced. The result is a
  // double but the ping stores floats, hence the cast before the exact comparison.
  oracle.Compute(pings[0], 1, h, v);
  EXPECT_EQ(pings[0].Tpu().Horizontal()[1], static_cast<float>(h));
  EXPECT_EQ(pings[0].Tpu().Vertical()[1], static_cast<float>(v));
  EXPECT_EQ(pings[0].Tpu().Horizontal()[2], 3.0f);  // beyond the footprints: kept
  EXPECT_EQ(pings[0].Tpu().Vertical()[2], 6.0f);
  EXPECT_TRUE(pings[1].Tpu().Horizontal().empty());  // no footprints: unchanged
  EXPECT_EQ(pings[2].Tpu().Horizontal().size(), 3u);  // grown to the footprints
  EXPECT_EQ(pings[2].Tpu().Vertical().size(), 3u);
}
