/*
 * Checks how CTransducer is archived, indexed, searched and copied. Sample and PingAt build
 * objects in memory, while CBody spells out the expected bytes by hand, so a layout test can
 * compare a save with them and then load them back. Pings() hands out the vector itself, and tests
 * that edit it call RebuildIndexes before they read the beam list, beam set or ping map. Loading
 * and assignment bring those indexes up to date without that call.
 */
#include "Transducer.h"

#include <gtest/gtest.h>

#include <thread>

#include "RecordBytes.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;
using RecordTest::CBody;

namespace {

// Gives every header field a distinct value, so that two fields swapped in the archive show up.
// The negative and all-ones values also reveal a wrong sign or width.
CTransducer Sample() {
  CTransducer t;
  sTransducerHeader& h = t.MutableHeader();
  h.systemID = 3;
  h.transducerID = -1;
  h.nodeID = 7;
  h.carriedA = -5;
  h.carriedB = 0xFFFFFFFFu;
  h.carriedReal = 0.25f;
  t.SetOffsets(1.0, 2.0, 3.0);
  t.SetMountAngles(4.0, 5.0, 6.0);
  return t;
}

// Footprints and status must both be in place before PropagateStatus runs, hence the order here.
// With valid false the ping gets status 0x10000, which the counts and courses below leave out.
CPing PingAt(double seconds, uint32_t id, double x, double y, bool valid, std::initializer_list<int16_t> beams = {}) {
  CPing p;
  p.SetTimeSeconds(seconds);
  p.SetPingID(id);
  p.SetPosition(CPing::kRaw | CPing::kValidated, x, y, 0.0);
  for (int16_t b : beams) {
    Footprint f;
    f.beamID = b;
    p.AddFootprint(f);
  }
  p.SetStatus(valid ? 0 : 0x10000);
  p.PropagateStatus();
  return p;
}

// A version-1 ping body without footprints.
CBody& OldPing(CBody& b, double seconds) { return b.U8(1).F64(seconds).Zeros(24).I16(0).U32(0).I32(0); }

}  // namespace

TEST(Transducer, WritesVersion6WithoutPings) {
  CTransducer t = Sample();
  // This ping must leave no trace in the bytes: version 6 ends with a ping count of 0 although the
  // transducer holds one.
  t.Pings().push_back(PingAt(1.0, 0, 0, 0, true));
  CBody b;
  b.U8(6).I32(3).I32(-1).U32(7).I32(-5).U32(0xFFFFFFFFu);
  // The first two values of each triple change places on disk: SetOffsets(1, 2, 3) is stored as 2,
  // 1, 3, and SetMountAngles(4, 5, 6) as 5, 4, 6. The getters must undo this.
  b.F64(2.0).F64(1.0).F64(3.0);  // offsets in their stored order
  b.F64(5.0).F64(4.0).F64(6.0);  // roll, pitch, heading
  b.F32(0.25f).I32(0);
  // Form 0 selects the same layout as an explicit 6.
  EXPECT_EQ(RecordTest::SaveBytes(t, 0), b.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(t, 6), b.bytes());

  CTransducer back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, Sample());
  EXPECT_TRUE(back.Pings().empty());
  double a = 0, c = 0, d = 0;
  EXPECT_TRUE(back.GetOffsets(a, c, d));
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(d, 3.0);
  EXPECT_TRUE(back.GetMountAngles(a, c, d));
  EXPECT_EQ(a, 4.0);
  EXPECT_EQ(c, 5.0);
  // A transducer whose offsets were never set reports false instead of handing out zeros as if
  // they were measured.
  EXPECT_FALSE(CTransducer().GetOffsets(a, c, d));
}

TEST(Transducer, WritesVersion5WithItsPings) {
  CTransducer t = Sample();
  t.Pings() = {PingAt(1.0, 4, 10, 20, true, {1, 2}), PingAt(2.0, 9, 11, 21, true, {2, 3})};
  CBody b;
  // Version 5 goes straight from the node ID to the offsets, without carriedA and carriedB, but
  // still stores carriedReal and then the real ping count.
  b.U8(5).I32(3).I32(-1).U32(7).F64(2.0).F64(1.0).F64(3.0).F64(5.0).F64(4.0).F64(6.0).F32(0.25f).I32(2);
  // The pings follow one another with nothing between them. Their bytes come from the ping's own
  // writer, so this test fixes their place and form, not their inner layout.
  for (const CPing& p : t.Pings()) b.Raw(RecordTest::SaveBytes(p, 5));
  EXPECT_EQ(RecordTest::SaveBytes(t, 5), b.bytes());

  CTransducer back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  ASSERT_EQ(back.Pings().size(), 2u);
  EXPECT_EQ(back.Pings()[1].GetPingID(), 9u);
  EXPECT_EQ(back.Header().carriedA, 0);  // not in version 5
  // The map leads from ping ID to position in Pings(): ID 9 belongs to the second ping, so it
  // gives 1.
  EXPECT_EQ(back.PingMap().at(9), 1);
  // Beams {1, 2} and {2, 3} merge into one ascending list in which the shared beam 2 appears once.
  EXPECT_EQ(back.BeamList(), (std::vector<sBeamEntry>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(back.BeamMap().at(3), 2);
  RecordTest::ExpectEveryTruncationRefused<CTransducer>(b);
}

TEST(Transducer, ReadsHandMadeVersions1To4AndNumbersThePings) {
  // The older versions differ in what follows the two ID bytes: no doubles in version 1, three
  // offsets in version 2, offsets and angles in version 3, and a node ID ahead of them in version
  // 4.
  struct sCase {
    uint8_t version;
    int offsets;  // doubles stored
    bool node;
  } const cases[] = {{1, 0, false}, {2, 3, false}, {3, 6, false}, {4, 6, true}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CBody b;
    // The system ID is one unsigned byte here; 200 would come back as -56 if it were read as
    // signed.
    b.U8(c.version).U8(200).U8(3);
    if (c.node) b.U32(11);
    // The doubles run 1, 2, 3 and so on, so offsets[1] must be 2 and angles[2], the sixth, must be
    // 6.
    for (int i = 0; i < c.offsets; ++i) b.F64(i + 1.0);
    b.I32(3);
    OldPing(b, 1.0);
    OldPing(b, 2.0);
    OldPing(b, 3.0);
    // Loading into a filled object shows that fields absent from the old version are reset to zero
    // and do not keep Sample's values.
    CTransducer t = Sample();
    EXPECT_EQ(RecordTest::LoadBytes(t, b), 0u);
    EXPECT_EQ(t.GetSystemID(), 200);
    EXPECT_EQ(t.GetTransducerID(), 3);
    EXPECT_EQ(t.GetNodeID(), c.node ? 11u : 0u);
    EXPECT_EQ(t.Header().offsets[1], c.offsets >= 3 ? 2.0 : 0.0);
    EXPECT_EQ(t.Header().angles[2], c.offsets == 6 ? 6.0 : 0.0);
    EXPECT_EQ(t.Header().carriedReal, 0.0f);
    ASSERT_EQ(t.Pings().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      // Loading numbers the pings 0, 1, 2, and the raw footprints and the Tpu data must carry the
      // same ID as their ping.
      EXPECT_EQ(t.Pings()[i].GetPingID(), i);
      EXPECT_EQ(t.Pings()[i].RawFootprints().GetPingID(), i);
      EXPECT_EQ(t.Pings()[i].Tpu().GetPingID(), i);
    }
  }
}

TEST(Transducer, KeepsPingIDsUnlessFirstAndLastAreZero) {
  CTransducer t;
  t.Pings() = {PingAt(1, 0, 0, 0, true), PingAt(2, 5, 0, 0, true), PingAt(3, 7, 0, 0, true)};
  // IDs 0, 5, 7 stay because the last is not zero. Once it is, 0, 5, 0 becomes 0, 1, 2: the middle
  // ID is overwritten without being considered.
  t.NumberPings();
  EXPECT_EQ(t.Pings()[2].GetPingID(), 7u);
  t.Pings()[2].SetPingID(0);
  t.NumberPings();
  EXPECT_EQ(t.Pings()[1].GetPingID(), 1u);
  EXPECT_EQ(t.Pings()[2].GetPingID(), 2u);
}

TEST(Transducer, RefusesUnknownVersionsFormsAndImpossiblePingCounts) {
  CTransducer t;
  for (uint8_t v : {0, 7}) RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(t, CBody().U8(v)); }, 7, "KVD TRANSDUCER");
  for (int32_t form : {1, 4, 7}) RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(t, form); }, 7, "KVD TRANSDUCER");
  // Only one ping follows the count, so 2 is already too many. The negative and the largest count
  // must end in the same archive error.
  for (int32_t n : {-1, 2, 0x7FFFFFFF}) {
    SCOPED_TRACE(n);
    CBody b;
    b.U8(1).U8(1).U8(1).I32(n);
    OldPing(b, 1.0);
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(t, b); }, 7, "KVD TRANSDUCER");
  }
}

TEST(Transducer, BeamListsAndFlags) {
  CTransducer t;
  t.Pings() = {PingAt(1, 0, 0, 0, true, {6, 5})};
  t.RebuildIndexes();
  EXPECT_EQ(t.BeamList(), (std::vector<sBeamEntry>{{5, 0}, {6, 0}}));
  EXPECT_EQ(t.SetBeamFlag(6, 3), 1);
  EXPECT_EQ(t.SetBeamFlag(9, 3), -1);
  // Merging never changes a beam already listed: 5 keeps flag 0 although the argument says 1. Only
  // 7 is new and brings its flag along.
  t.MergeBeamList({{5, 1}, {7, 2}});
  EXPECT_EQ(t.BeamList(), (std::vector<sBeamEntry>{{5, 0}, {6, 3}, {7, 2}}));
  // Beam 6 now has flag 3, so it gets no entry and uses up no number; 7 maps to 1 although it is
  // third in the list.
  EXPECT_EQ(t.BeamMap(), (std::map<int16_t, int32_t>{{5, 0}, {7, 1}}));

  // This ping is never put into Pings(), so its beam 8 lives in the indexes only, and the
  // assignment below loses it together with the merged beam 7.
  CPing extra = PingAt(2, 1, 0, 0, true, {6, 8});
  t.AddPingBeams(&extra);
  t.AddPingBeams(nullptr);
  EXPECT_EQ(t.BeamList().back(), (sBeamEntry{8, 0}));
  EXPECT_EQ(t.BeamSet().count(8), 1u);

  // Assignment rebuilds the beam list from the pings, every flag 0.
  CTransducer copy;
  copy = t;
  EXPECT_EQ(copy.BeamList(), (std::vector<sBeamEntry>{{5, 0}, {6, 0}}));
}

TEST(Transducer, CountsAndSearches) {
  CTransducer t;
  t.Pings() = {PingAt(10, 0, 0, 0, true, {1}), PingAt(20, 1, 0, 10, false, {1}), PingAt(30, 2, 0, 20, true, {1, 2}),
               PingAt(40, 3, 10, 20, true)};
  // Both bounds are inclusive indexes. -1, -1 means all pings, a reversed range counts nothing,
  // and an end beyond the last ping is clipped. Ping 1 is the invalid one, so 1 to 2 counts one.
  EXPECT_EQ(t.CountValidPings(-1, -1), 3);
  EXPECT_EQ(t.CountValidPings(1, 2), 1);
  EXPECT_EQ(t.CountValidPings(2, 1), 0);
  EXPECT_EQ(t.CountValidPings(0, 99), 3);
  EXPECT_EQ(t.GetFootprintCount(), 4u);
  EXPECT_EQ(t.GetValidFootprintCount(), 3u);
  EXPECT_EQ(t.GetFirstPing(true), &t.Pings()[0]);
  EXPECT_EQ(t.GetLastPing(true), &t.Pings()[2]);  // the last has no valid footprint
  EXPECT_EQ(t.GetLastPing(false), &t.Pings()[3]);
  EXPECT_EQ(CTransducer().GetFirstPing(false), nullptr);

  CVYKTime at;
  // 25 s lies between ping 1 at 20 s and ping 2 at 30 s. For the search forward the second
  // argument is the index to start from, so 3 skips ping 2 and 4 finds nothing.
  at.SetSeconds(25.0);
  EXPECT_EQ(t.FindPingAtOrBefore(at, -1), 1);
  EXPECT_EQ(t.FindPingAtOrAfter(at, -1), 2);
  EXPECT_EQ(t.FindPingAtOrAfter(at, 3), 3);
  EXPECT_EQ(t.FindPingAtOrAfter(at, 4), -1);
  at.SetSeconds(5.0);
  EXPECT_EQ(t.FindPingAtOrBefore(at, -1), -1);
  EXPECT_EQ(t.FindPingAtOrBefore(at, -2), -1);

  t.SetMark21();
  EXPECT_EQ(t.Pings()[2].GetMarkCounter(), 2);
  t.ClearMark21();
  EXPECT_EQ(t.Pings()[2].GetMarkCounter(), 0);

  // The bit is set by hand first, to show that ClearOffsets also removes it from the pings.
  t.Pings()[0].SetStatus(t.Pings()[0].GetStatus() | CTransducer::kOffsetStatusBit);
  t.SetOffsets(1, 2, 3);
  t.ClearOffsets();
  double a, b, c;
  EXPECT_FALSE(t.GetOffsets(a, b, c));
  EXPECT_EQ(t.Pings()[0].GetStatus() & CTransducer::kOffsetStatusBit, 0u);
}

TEST(Transducer, CoursesOverGround) {
  CTransducer t;
  t.Pings() = {PingAt(1, 0, 0, 0, true), PingAt(2, 1, 0, 10, true), PingAt(3, 2, 0, 20, false),
               PingAt(4, 3, 0, 30, true), PingAt(5, 4, 10, 30, true)};
  std::vector<double> courses{99.0};
  // Courses come newest first, in degrees clockwise from north: (0, 30) to (10, 30) is 90, and (0,
  // 10) to (0, 30) is 0. The old content, 99, must be gone.
  t.GetCourses(courses, 4, 3);
  ASSERT_EQ(courses.size(), 2u);
  EXPECT_NEAR(courses[0], 90.0, 1e-12);  // from ping 3 to ping 4
  EXPECT_NEAR(courses[1], 0.0, 1e-12);   // from ping 1 to ping 3, skipping the invalid one
  t.GetCourses(courses, 0, 1);
  ASSERT_EQ(courses.size(), 1u);
  EXPECT_NEAR(courses[0], 0.0, 1e-12);
  t.GetCourses(courses, 0, 6);  // more wanted than pings
  EXPECT_TRUE(courses.empty());
  t.GetCourses(courses, 9, 2);
  EXPECT_TRUE(courses.empty());
}

TEST(Transducer, CopyHeaderEqualityAndReset) {
  CTransducer t = Sample();
  t.Pings() = {PingAt(1, 0, 0, 0, true, {1})};
  t.RebuildIndexes();
  // CopyHeader keeps the offsets but neither the carried values nor the pings.
  const CTransducer head = t.CopyHeader();
  EXPECT_EQ(head.Header().carriedA, 0);
  EXPECT_EQ(head.Header().offsets, t.Header().offsets);
  EXPECT_TRUE(head.Pings().empty());

  CTransducer same = t;
  EXPECT_EQ(same, t);
  same.Pings()[0].SetTimeSeconds(2.0);
  EXPECT_NE(same, t);
  same = t;
  same.MutableHeader().carriedReal = 0.5f;
  EXPECT_NE(same, t);

  t.Reset();
  EXPECT_EQ(t, CTransducer());
  EXPECT_TRUE(t.PingMap().empty());
}

// The index by ping ID is made when first asked for (by several threads at once, here), from the
// pings' IDs as they were at the last rebuild; the last ping of an ID wins.
TEST(Transducer, PingMapHoldsThePingsOfTheLastRebuild) {
  CTransducer t;
  for (uint32_t id : {7u, 3u, 7u}) {
    CPing p;
    p.SetPingID(id);
    t.Pings().push_back(p);
  }
  t.RebuildIndexes();
  t.Pings()[0].SetPingID(99);  // not indexed before the next rebuild
  const std::map<uint32_t, int32_t> before{{3, 1}, {7, 2}};
  std::vector<std::thread> readers;
  // Nothing has asked for the map since the rebuild, so the threads compete for its first
  // construction, not just for reading it.
  for (int i = 0; i < 4; ++i) readers.emplace_back([&] { EXPECT_EQ(t.PingMap(), before); });
  for (std::thread& r : readers) r.join();
  t.RebuildIndexes();
  const std::map<uint32_t, int32_t> after{{3, 1}, {7, 2}, {99, 0}};
  EXPECT_EQ(t.PingMap(), after);
  const CTransducer copy = t;
  EXPECT_EQ(copy.PingMap(), after);
}

// The beam IDs of the pings in ascending signed order, as an ordered set of int16_t gives them:
// negative IDs (beam keys above 32767) first, both ends of the range included, duplicates once.
TEST(Transducer, BeamSetIsOrderedBySignedBeamID) {
  CTransducer t;
  // The IDs include both ends of the range and a 7 in each ping, so sorting, limits and duplicates
  // are tested together.
  t.Pings() = {PingAt(1, 0, 0, 0, true, {7, -1, 32767}), PingAt(2, 1, 0, 0, true, {-32768, 7, 0, -300})};
  t.RebuildIndexes();
  const std::vector<int16_t> expected = {-32768, -300, -1, 0, 7, 32767};
  EXPECT_EQ(std::vector<int16_t>(t.BeamSet().begin(), t.BeamSet().end()), expected);
  EXPECT_EQ(t.BeamSet().size(), expected.size());
  std::vector<sBeamEntry> list;
  for (int16_t id : expected) list.push_back({id, 0});
  EXPECT_EQ(t.BeamList(), list);
  EXPECT_EQ(t.BeamMap().at(-300), 1);
  EXPECT_EQ(t.BeamMap().at(32767), 5);
  // Each of these is a direct neighbour of an ID in the set, which catches a position that is off
  // by one.
  for (int16_t id : {int16_t{-32767}, int16_t{1}, int16_t{32766}}) EXPECT_EQ(t.BeamSet().count(id), 0u) << id;

  CBeamIdSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.begin() == set.end());
  EXPECT_TRUE(set.insert(-5).second);
  EXPECT_FALSE(set.insert(-5).second);
  EXPECT_EQ(*set.insert(40).first, 40);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(*set.find(-5), -5);
  EXPECT_TRUE(set.find(6) == set.end());
  CBeamIdSet other;
  other.insert(40);
  EXPECT_FALSE(set == other);
  EXPECT_EQ(set.erase(-5), 1u);
  EXPECT_EQ(set.erase(-5), 0u);
  // The two sets were filled differently; equality depends only on the IDs they hold now.
  EXPECT_TRUE(set == other);
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.begin() == set.end());
}

// Sets filled apart and joined hold every ID once, in order, with the right size.
TEST(Transducer, BeamSetsJoinWithoutCountingAnIdTwice) {
  CBeamIdSet a, b;
  for (int16_t id : {int16_t{-32768}, int16_t{-2}, int16_t{64}, int16_t{32767}}) a.insert(id);
  // -2 and 64 are in both sets, so the joined size is 4 + 4 - 2 = 6.
  for (int16_t id : {int16_t{-2}, int16_t{63}, int16_t{64}, int16_t{65}}) b.insert(id);
  a.InsertAll(b);
  const std::vector<int16_t> expected = {-32768, -2, 63, 64, 65, 32767};
  EXPECT_EQ(std::vector<int16_t>(a.begin(), a.end()), expected);
  EXPECT_EQ(a.size(), expected.size());
  a.InsertAll(CBeamIdSet());
  EXPECT_EQ(a.size(), expected.size());
  CBeamIdSet empty;
  empty.InsertAll(a);
  EXPECT_TRUE(empty == a);
}
