// The KVD data model: clearing, systems and their records, fixes, node-data links, distances
// along the survey line, the recording interval, copies and equality.

#include <gtest/gtest.h>

#include "KVD.h"

using namespace Vyk::KVD2;

namespace {

// Builds a ping whose raw and validated positions are equal. The valid bit is not set by hand:
// ApplyValidityRule derives it from the status, so a rejected ping comes out without it.
CPing PingAt(double seconds, double x, double y, bool accepted, std::initializer_list<int16_t> beams = {}) {
  CPing p;
  p.SetTimeSeconds(seconds);
  p.SetPosition(CPing::kRaw | CPing::kValidated, x, y, -5.0);
  for (int16_t b : beams) {
    Footprint f;
    f.beamID = b;
    p.AddFootprint(f);
  }
  p.SetStatus(accepted ? 0 : kStatusReject1);
  p.SetStatus(ApplyValidityRule(p.GetStatus()));
  return p;
}

// A model with one system (ID 3) and one transducer (ID 1, node 7) holding the given pings.
void AddPings(CKVD& kvd, std::vector<CPing> pings, uint32_t node = 7) {
  CSystem system;
  system.SetSystemID(3);
  system.SetType(CSystem::kMultibeam);
  kvd.AddSystem(system);
  CTransducer t;
  // Must equal the system's ID, since AddTransducer finds the system by it.
  t.MutableHeader().systemID = 3;
  t.MutableHeader().transducerID = 1;
  t.MutableHeader().nodeID = node;
  t.Pings() = std::move(pings);
  kvd.AddTransducer(t);
}

// Sets the raw and validated positions alike, so a test gets the same coordinates whichever of
// them is read.
CKVDNodeData NodeRecord(double seconds, double x, double y, double z) {
  CKVDNodeData r;
  CVYKTime t;
  t.SetSeconds(seconds);
  r.SetTime(t);
  r.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, x, y, z);
  return r;
}

CKVDNode Node(uint32_t nodeID, std::vector<CKVDNodeData> records) {
  CKVDNode n;
  n.SetObjectID(1);
  n.SetNodeID(nodeID);
  for (const CKVDNodeData& r : records) n.AddNodeData(r);
  return n;
}

CFixData Fix(int32_t number, double seconds) {
  CFixData f;
  f.Set(number, seconds);
  return f;
}

// The line runs along the x axis from 0 to 100, so the distance of a point along it is simply its
// x.
CSurveyLine StraightLine() {
  CSurveyLine line;
  EXPECT_TRUE(line.SetStraight(0, 0, 0, 100, 0, 0, 0.0, 100.0));
  return line;
}

}  // namespace

TEST(KVDModel, FreshModel) {
  CKVD kvd;
  EXPECT_EQ(kvd.GetVersion(), 9);
  EXPECT_FALSE(kvd.IsOlderGeneration());
  EXPECT_EQ(kvd.GetSystemCount(), 0u);
  EXPECT_EQ(kvd.GetSystem(0), nullptr);
  EXPECT_EQ(kvd.GetSystem(-1), nullptr);
  EXPECT_EQ(kvd.GetFirstFixNumber(), -1);
  EXPECT_EQ(kvd.GetLastFixNumber(), -1);
  EXPECT_FALSE(kvd.IsModified());
  EXPECT_FALSE(kvd.HasHeader());
  EXPECT_EQ(kvd.GetConfiguration().GetFirstVehicleName(), "Undefined");
  EXPECT_TRUE(kvd.GetGeodetic().Numbers().empty());
  kvd.SetOlderVersion();
  EXPECT_TRUE(kvd.IsOlderGeneration());

  // Both kinds of slash separate folders, even mixed in one path, and a path that ends in a slash
  // gives a dot.
  struct {
    const char* path;
    const char* shortName;
  } names[] = {{"", ""}, {"a.kvd", "a.kvd"}, {"/data/b.kvd", "b.kvd"}, {"C:\\survey\\c.kvd", "c.kvd"},
               {"mixed/dir\\d.kvd", "d.kvd"}, {"folder/", "."}};
  for (const auto& n : names) {
    kvd.SetFileName(n.path);
    EXPECT_EQ(kvd.GetShortFileName(), n.shortName) << n.path;
  }
  // Setting a file name does not count as a change of the model.
  EXPECT_FALSE(kvd.IsModified());
}

TEST(KVDModel, FixesWidenTheNumberRange) {
  CKVD kvd;
  for (auto [n, t] : {std::pair{5, 50.0}, {2, 20.0}, {9, 90.0}}) kvd.AddFix(Fix(n, t));
  EXPECT_EQ(kvd.GetFirstFixNumber(), 2);
  EXPECT_EQ(kvd.GetLastFixNumber(), 9);
  EXPECT_TRUE(kvd.IsModified());
  // Fixes stay in the order added: times 50, 20, 90.
  EXPECT_EQ(kvd.FindFixAtOrBefore(60.0, -1), 1);
  // The search runs backwards from the end, so for 60 it meets 20 at index 1 before it gets to 50
  // at index 0. For 10 no fix is early enough.
  EXPECT_EQ(kvd.FindFixAtOrBefore(10.0, -1), -1);
  EXPECT_EQ(kvd.FindFixAtOrBefore(95.0, 7), 2);  // a start beyond the list starts at the end
  EXPECT_EQ(kvd.FindFixAtOrAfter(30.0, -1), 0);
  // From index 1 the time 20 is too early and 90 is the first that fits.
  EXPECT_EQ(kvd.FindFixAtOrAfter(60.0, 1), 2);
  EXPECT_EQ(kvd.FindFixAtOrAfter(100.0, -1), -1);
  // Forwards, a start beyond the list finds nothing, whereas the backward search begins at the
  // end.
  EXPECT_EQ(kvd.FindFixAtOrAfter(10.0, 3), -1);
  EXPECT_EQ(CKVD().FindFixAtOrBefore(1.0, -1), -1);
}

TEST(KVDModel, RecordsGoToTheSystemOfTheirID) {
  CKVD kvd;
  AddPings(kvd, {PingAt(1, 0, 0, true, {1, 2}), PingAt(2, 0, 0, true, {1})});
  kvd.SetModified(false);
  CTransducer stray;
  stray.MutableHeader().systemID = 8;
  // No system has ID 8, so the transducer is dropped and the model stays unmodified.
  kvd.AddTransducer(stray);
  EXPECT_FALSE(kvd.IsModified());
  CPointData point;
  point.MutableValues().systemID = 8;
  kvd.AddPointData(point);
  EXPECT_FALSE(kvd.IsModified());
  EXPECT_EQ(kvd.GetSystemForPointData(2, point), nullptr);
  point.MutableValues().systemID = 3;
  kvd.AddPointData(point);
  EXPECT_TRUE(kvd.IsModified());
  CSystem* s = kvd.GetSystemForPointData(2, point);
  ASSERT_EQ(s, kvd.FindSystemById(3));
  // One record was added, but asking for index 2 lengthened the list to three so that the index
  // exists.
  EXPECT_EQ(s->PointData().size(), 3u);
  point.MutableValues().time = 4.0;
  kvd.SetPointData(*s, 2, point);
  EXPECT_EQ(s->PointData()[2].Values().time, 4.0);

  EXPECT_EQ(kvd.GetPingCount(), 2u);
  EXPECT_EQ(kvd.GetMaxPingCount(), 2u);
  // Two beams in the first ping and one in the second.
  EXPECT_EQ(kvd.GetFootprintCount(), 3u);
  EXPECT_EQ(kvd.FindPipeTrackerSystem(), nullptr);
  std::vector<CSystem> headers;
  kvd.CopySystems(headers, false);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].GetPingCount(), 0u);
  // The copied transducer must link to the copied system in the vector, not to the one in the
  // model.
  EXPECT_EQ(headers[0].GetTransducer(0)->GetSystem(), &headers[0]);
  kvd.CopySystems(headers, true);
  EXPECT_EQ(headers[0].GetPingCount(), 2u);

  CSystem empty;
  empty.SetSystemID(4);
  kvd.AddSystem(empty);
  kvd.MarkEmptySystems();
  EXPECT_FALSE(kvd.FindSystemById(3)->IsEmpty());
  EXPECT_TRUE(kvd.FindSystemById(4)->IsEmpty());
}

// Points and positions are added loose, and FinishLoadingSystems turns them into pings and
// footprints. The system type follows from how many points share a time and whether positions
// exist at all.
TEST(KVDModel, FinishLoadingThroughTheModel) {
  struct Case {
    const char* what;
    int positions;
    int pointsPerTime;
    int32_t type;
  } cases[] = {{"one to one", 3, 1, 1}, {"two points per time", 3, 2, 2}, {"points only", 0, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKVD kvd;
    CSystem s;
    s.SetSystemID(2);
    kvd.AddSystem(s);
    for (int i = 0; i < 3; ++i) {
      CTransducerData d;
      d.MutableValues() = {10.0 + i, 2, 1, {100 * i, 0, 0}};
      // With no positions, the pings have to come from the point times alone.
      if (i < c.positions) kvd.AddTransducerData(d);
      for (int k = 0; k < c.pointsPerTime; ++k) {
        CPointData p;
        p.MutableValues().time = 10.0 + i;
        p.MutableValues().systemID = 2;
        p.MutableValues().transducerID = 1;
        kvd.AddPointData(p);
      }
    }
    kvd.FinishLoadingSystems();
    const CSystem& done = *kvd.GetSystem(0);
    EXPECT_EQ(done.GetType(), c.type);
    EXPECT_EQ(done.GetPingCount(), 3u);
    // Each of the three times becomes one ping that holds its points, so two points per time give
    // 6 footprints.
    EXPECT_EQ(done.GetFootprintCount(), 3u * c.pointsPerTime);
    // The loose points are used up once they have become footprints.
    EXPECT_TRUE(done.PointData().empty());
  }
}

// Linking turns a ping's position into an offset from the node record. With the link on, the
// stored value is converted; with it off, the stored value is taken as an offset already.
TEST(KVDModel, PingsLinkToNodeDataOfExactlyTheirTime) {
  for (bool linkOn : {true, false}) {
    SCOPED_TRACE(linkOn ? "link on" : "link off");
    CKVD kvd;
    AddPings(kvd, {PingAt(10, 1000, 2000, true), PingAt(15, 1000, 2000, true), PingAt(20, 1000, 2000, true)});
    CKVDNodeData rejected = NodeRecord(20, 990, 1990, 0);
    // This record matches the ping at 20, so its rejection can be seen to pass to that ping.
    rejected.SetStatus(rejected.GetStatus() | kStatusReject2);
    EXPECT_TRUE(kvd.AddNode(Node(7, {NodeRecord(10, 990, 1990, 0), rejected})));
    kvd.LinkPingsToNodeData(linkOn);
    const auto& pings = kvd.GetSystem(0)->GetTransducer(0)->Pings();
    EXPECT_NE(pings[0].GetNodeData(), nullptr);
    EXPECT_EQ(pings[1].GetNodeData(), nullptr);  // no record at 15
    if (linkOn) {
      EXPECT_NEAR(pings[0].GetPosition().x, 1000.0, 1e-6);  // absolute positions kept
      // The node is at 990, so 1000 is stored as the offset 10.
      EXPECT_NEAR(pings[0].Header().validatedPosition[0], 10.0, 1e-6);
    } else {
      EXPECT_NEAR(pings[0].Header().validatedPosition[0], 1000.0, 1e-6);  // stored values kept
      // The untouched 1000 is added to the node's 990.
      EXPECT_NEAR(pings[0].GetPosition().x, 1990.0, 1e-6);
      EXPECT_TRUE(pings[2].GetStatus() & kStatusReject2);  // took the node status
    }
    // A status set on a record reaches the ping linked to it.
    CKVDNodeData& first = kvd.Nodes().FindByNodeId(7)->NodeData()[0];
    // Goes through the model because the linked pings have to follow. The ping at 15 has no link
    // and so keeps its status.
    kvd.SetNodeDataStatus(first, kStatusReject1);
    EXPECT_FALSE(first.GetStatus() & kStatusValid);
    EXPECT_TRUE(pings[0].GetStatus() & kStatusReject1);
    EXPECT_FALSE(pings[0].GetStatus() & kStatusValid);
    EXPECT_FALSE(pings[1].GetStatus() & kStatusReject1);
  }
}

TEST(KVDModel, FixPositionsFromPingsAndFromTheNode) {
  CKVD kvd;
  AddPings(kvd, {PingAt(10, 0, 0, true), PingAt(20, 100, 10, true), PingAt(25, 999, 999, false),
                 PingAt(30, 200, 20, true)});
  // There is only one system with one transducer, so index 1 fails in either place.
  EXPECT_FALSE(kvd.InterpolateFixPositions(1, 0));
  EXPECT_FALSE(kvd.InterpolateFixPositions(0, 1));
  EXPECT_TRUE(kvd.InterpolateFixPositions(0, 0));  // no fixes
  for (auto [n, t] : {std::pair{1, 5.0}, {2, 15.0}, {3, 20.0}, {4, 27.5}, {5, 40.0}}) {
    CFixData f = Fix(n, t);
    // The value -1 shows afterwards which fixes were left alone.
    f.SetPosition(-1, -1, -1);
    kvd.AddFix(f);
  }
  ASSERT_TRUE(kvd.InterpolateFixPositions(0, 0));
  const auto& fixes = kvd.Fixes();
  // The line through (10, 0) and (20, 100) gives 0 + (5 - 10) / 10 * 100 = -50.
  EXPECT_DOUBLE_EQ(fixes[0].Values().x, -50.0);  // before the first ping: pings 0 and 1, extrapolated
  EXPECT_DOUBLE_EQ(fixes[1].Values().x, 50.0);   // between 10 and 20
  EXPECT_DOUBLE_EQ(fixes[2].Values().x, 100.0);  // exactly at 20
  // The search stops at the accepted ping at 30; its neighbour before it is the ping at 25,
  // accepted or not: 999 + (27.5 - 25) / 5 * (200 - 999).
  EXPECT_DOUBLE_EQ(fixes[3].Values().x, 599.5);
  // The same half way in y: 999 + 0.5 * (20 - 999) = 509.5.
  EXPECT_DOUBLE_EQ(fixes[3].Values().y, 509.5);
  EXPECT_DOUBLE_EQ(fixes[4].Values().x, -1.0);   // after the last ping: kept

  CKVD withNode;
  withNode.AddNode(Node(7, {NodeRecord(10, 0, 0, 0), NodeRecord(20, 100, 0, 2)}));
  withNode.AddFix(Fix(1, 15.0));
  withNode.AddFix(Fix(2, 50.0));
  withNode.SetFixPositionsFromNode();
  EXPECT_NEAR(withNode.Fixes()[0].Values().x, 50.0, 1e-6);
  EXPECT_NEAR(withNode.Fixes()[0].Values().z, 1.0, 1e-6);
  // After the last node record the fix takes that record's position, while the ping method leaves
  // such a fix unchanged.
  EXPECT_NEAR(withNode.Fixes()[1].Values().x, 100.0, 1e-6);
}

TEST(KVDModel, AlongLineRange) {
  CKVD none;
  none.SurveyLine() = StraightLine();
  // Without pings there is no range, and the model is not marked as modified.
  EXPECT_FALSE(none.ComputeAlongLineRange(nullptr, false));
  EXPECT_FALSE(none.IsModified());

  CKVD kvd;
  kvd.SurveyLine() = StraightLine();
  AddPings(kvd, {PingAt(1, 30, 5, true), PingAt(2, 30, -5, true), PingAt(3, 80, 0, false)});
  EXPECT_EQ(kvd.GetSystem(0)->GetValidPingCount(), 2u);
  EXPECT_EQ(kvd.GetSystem(0)->GetRejectedPingCount(), 1u);
  kvd.SetModified(false);
  // The second argument limits the range to accepted pings. Both lie at 30, so the limits are
  // stored but the result is false, as the range has no length.
  EXPECT_FALSE(kvd.ComputeAlongLineRange(nullptr, true));  // all accepted pings at one distance
  EXPECT_NEAR(kvd.GetAlongLineMin(), 30.0, 1e-9);
  EXPECT_NEAR(kvd.GetAlongLineMax(), 30.0, 1e-9);
  EXPECT_TRUE(kvd.IsModified());
  // Now the rejected ping at 80 counts too, and the range is 30 to 80.
  EXPECT_TRUE(kvd.ComputeAlongLineRange(nullptr, false));
  EXPECT_NEAR(kvd.GetAlongLineMax(), 80.0, 1e-9);

  CSurveyLine other;
  // The same line the other way round, so a distance is 100 - x: 80 gives 20 and 30 gives 70.
  ASSERT_TRUE(other.SetStraight(100, 0, 0, 0, 0, 0, 0.0, 100.0));
  kvd.SetModified(false);
  EXPECT_TRUE(kvd.ComputeAlongLineRange(&other, false));
  EXPECT_NEAR(kvd.GetOtherLineMin(), 20.0, 1e-9);
  EXPECT_NEAR(kvd.GetOtherLineMax(), 70.0, 1e-9);
  // The range along another line is kept apart from the model's own and does not mark it as
  // modified.
  EXPECT_FALSE(kvd.IsModified());

  // Pings sorted by their distance along the line.
  kvd.SortPingsByDistance();
  const auto& pings = kvd.GetSystem(0)->GetTransducer(0)->Pings();
  EXPECT_EQ(pings[0].GetTimeSeconds(), 1.0);  // equal distances keep their order
  EXPECT_EQ(pings[2].GetTimeSeconds(), 3.0);
}

TEST(KVDModel, RecordingInterval) {
  CKVD kvd;
  // An interval needs at least one ping; without any, no history item is made.
  EXPECT_FALSE(kvd.UpdateRecordingInterval());
  EXPECT_FALSE(kvd.HasRecordingInterval());
  CPing tided = PingAt(30, 0, 0, true);
  tided.SetStatus(tided.GetStatus() | kStatusTide);
  // The times are out of order, so the interval must come from the smallest and largest, not from
  // the first and last ping. One ping with the tide status is enough for the tide comment.
  AddPings(kvd, {tided, PingAt(10, 0, 0, true), PingAt(50, 0, 0, true)});
  ASSERT_TRUE(kvd.UpdateRecordingInterval());
  const CHistoryItem* item = kvd.History().FindByAction(1, -1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetComment(), "Online Tide Applied");
  EXPECT_EQ(item->GetStartTime().GetSeconds(), 10.0);
  EXPECT_EQ(item->GetEndTime().GetSeconds(), 50.0);
  EXPECT_TRUE(kvd.HasRecordingInterval());
  // A second update moves the present item.
  kvd.GetSystem(0)->GetTransducer(0)->Pings().push_back(PingAt(70, 0, 0, true));
  ASSERT_TRUE(kvd.UpdateRecordingInterval());
  // The present item gets the new end time of 70, and no second one is added.
  EXPECT_EQ(kvd.History().Items().size(), 1u);
  EXPECT_EQ(kvd.History().FindByAction(1, -1)->GetEndTime().GetSeconds(), 70.0);
}

TEST(KVDModel, ClearEmptiesEverythingTheCoverageIncluded) {
  CKVD kvd;
  AddPings(kvd, {PingAt(1, 0, 0, true)});
  CKVDCoverageContainer coverage;
  coverage.Polygon(3, 1) = {{1.0, 2.0}};
  kvd.SetCoverage(coverage);
  kvd.AddFix(Fix(4, 1.0));
  kvd.AddNode(Node(7, {NodeRecord(1, 0, 0, 0)}));
  CConfiguration c;
  c.AddVehicle("Boat");
  kvd.SetConfiguration(c);
  kvd.SetFileName("x.kvd");
  EXPECT_TRUE(kvd.HasHeader());
  EXPECT_EQ(kvd.GetCoverage(), coverage);

  // Only the measurements go: the system stays without transducers, and the fix number range still
  // begins at 4 though the fixes are gone.
  kvd.ClearMeasurements();
  EXPECT_EQ(kvd.GetSystemCount(), 1u);
  EXPECT_EQ(kvd.GetSystem(0)->GetTransducerCount(), 0u);
  EXPECT_TRUE(kvd.Fixes().empty());
  EXPECT_EQ(kvd.GetFirstFixNumber(), 4);

  kvd.Clear();
  EXPECT_TRUE(kvd.GetCoverage().IsEmpty());
  EXPECT_EQ(kvd.GetSystemCount(), 0u);
  EXPECT_TRUE(kvd.Nodes().Empty());
  EXPECT_FALSE(kvd.HasHeader());
  EXPECT_FALSE(kvd.IsModified());
  EXPECT_EQ(kvd.GetFileName(), "");
  EXPECT_EQ(kvd.GetFirstFixNumber(), -1);
  // Clear has to reset every compared member, or this comparison with a new model fails.
  EXPECT_TRUE(kvd == CKVD());
}

TEST(KVDModel, CopiesCompareByValueAndOwnTheirNodeLinks) {
  CKVD a;
  AddPings(a, {PingAt(10, 1000, 0, true, {1, 2}), PingAt(20, 1100, 0, true, {1, 2})});
  a.AddNode(Node(7, {NodeRecord(10, 900, 0, 0), NodeRecord(20, 950, 0, 0)}));
  // The pings now hold pointers to node records, which is what makes the copy below more than a
  // plain copy of values.
  a.LinkPingsToNodeData(true);
  a.AddFix(Fix(1, 10.0));
  a.CollectSwathEdges();
  a.SetFileName("a.kvd");

  CKVD b;
  b.SetFileName("b.kvd");
  AddPings(b, {PingAt(1, 0, 0, true)});
  AddPings(b, {PingAt(1, 0, 0, true)});  // two systems: one is deleted by the copy
  b = a;
  // The target keeps its own file name, and the equality below does not look at it.
  EXPECT_EQ(b.GetFileName(), "b.kvd");
  EXPECT_EQ(b.GetSystemCount(), 1u);
  EXPECT_TRUE(b == a);
  const CPing& copied = b.GetSystem(0)->GetTransducer(0)->Pings()[1];
  // The copied ping has to point into the nodes of b. A pointer into a would dangle once a is
  // destroyed.
  EXPECT_EQ(copied.GetNodeData(), &b.Nodes().At(0)->NodeData()[1]);
  EXPECT_NEAR(copied.GetPosition().x, 1100.0, 1e-6);

  b.GetSystem(0)->SetName("changed");
  EXPECT_FALSE(b == a);
  // Copying again before each change leaves a single difference for the next comparison to detect.
  b = a;
  b.Nodes().At(0)->AddNodeData(NodeRecord(30, 0, 0, 0));
  EXPECT_TRUE(b != a);
  b = a;
  b.AddFix(Fix(2, 11.0));
  EXPECT_FALSE(b == a);
}
