// Reference-node definitions with their node-data series and the node list; the coverage
// container in its two versions.

#include <gtest/gtest.h>

#include "CoverageContainer.h"
#include "KVDNode.h"
#include "RecordBytes.h"
#include "Transducer.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;
using RecordTest::CBody;

namespace {

// Raw and validated position are set alike, and x and y are the same for all records, so z alone
// tells one record's position from another's.
CKVDNodeData Record(double seconds, double z) {
  CKVDNodeData r;
  CVYKTime t;
  t.SetSeconds(seconds);
  r.SetTime(t);
  r.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, 100.0, 200.0, z);
  r.UpdateValid();  // as Load leaves it
  return r;
}

// A version-1 node-data body laid out by hand: time, zero positions, tide, attitude, status.
CBody& OldRecord(CBody& b, double seconds, float heading) {
  // The 36 zero bytes are nine 32-bit integers: the raw position, the validated position and the
  // applied shift. A record therefore takes 1 + 8 + 36 + 2 + 16 + 4 = 67 bytes. The heading is a
  // free argument so that records sharing a time can still be told apart.
  return b.U8(1).F64(seconds).Zeros(36).I16(0).F32(heading).F32(0).F32(0).F32(0).U32(0);
}

// Each record's z equals its time in seconds, so a test can read off which record, or which blend
// of two, it was given. Times must differ: AddNodeData refuses a repeat, and its result is not
// looked at here.
CKVDNode Series(uint32_t object, uint32_t node, std::initializer_list<double> times) {
  CKVDNode n;
  n.SetObjectID(object);
  n.SetNodeID(node);
  for (double t : times) n.AddNodeData(Record(t, t));
  return n;
}

}  // namespace

// The form of the node decides the form of the records inside it. Forms 0 and 2 both write version
// 2 with records in their newest form, while form 1 writes version 1 with records in form 3.
TEST(KVDNode, WritesForms2And1) {
  const CKVDNode n = Series(3, 7, {10.0, 20.0});
  CBody form2;
  form2.U8(2).U32(3).U32(7).I32(2);
  form2.Raw(RecordTest::SaveBytes(n.NodeData()[0], 0)).Raw(RecordTest::SaveBytes(n.NodeData()[1], 0));
  EXPECT_EQ(RecordTest::SaveBytes(n, 0), form2.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(n, 2), form2.bytes());
  CBody form1;
  form1.U8(1).U32(3).U32(7).I32(2);
  form1.Raw(RecordTest::SaveBytes(n.NodeData()[0], 3)).Raw(RecordTest::SaveBytes(n.NodeData()[1], 3));
  EXPECT_EQ(RecordTest::SaveBytes(n, 1), form1.bytes());
  EXPECT_NE(form1.bytes(), form2.bytes());

  for (const Bytes* body : {&form2.bytes(), &form1.bytes()}) {
    CKVDNode back;
    EXPECT_EQ(RecordTest::LoadBytes(back, *body), 0u);
    // Version 1 carries the records in their older form: compare what that form keeps.
    ASSERT_EQ(back.NodeData().size(), 2u);
    EXPECT_EQ(back.GetObjectID(), 3u);
    EXPECT_EQ(back.GetNodeID(), 7u);
    EXPECT_EQ(back.NodeData()[1].GetTime(), n.NodeData()[1].GetTime());
    EXPECT_NEAR(back.NodeData()[1].GetPosition().z, 20.0, 1e-9);
    // Records of form 3 carry no IDs, no depth below waterline and no update value, so full
    // equality is asked of the newer body alone.
    if (body == &form2.bytes()) {
      EXPECT_EQ(back, n);
    }
    RecordTest::ExpectEveryTruncationRefused<CKVDNode>(*body);
  }
  // The error text depends on the direction: "KVDNODE" when saving, "KVD NODE" with a space when
  // loading.
  RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(n, 4); }, 7, "KVDNODE");
  CKVDNode x;
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().U8(3)); }, 7, "KVD NODE");
  for (int32_t count : {-1, 2}) {  // negative, or more records than the body holds
    CBody b;
    b.U8(2).U32(1).U32(1).I32(count);
    OldRecord(b, 1.0, 0.0f);
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, b); }, 7, "KVD NODE");
  }
}

// A time is checked against all records kept so far, not just the one before it. The times 10, 20,
// 10, 30, 10 with headings 1 to 5 leave headings 1, 2 and 4.
TEST(KVDNode, LoadDropsLaterRecordsOfATimeAlreadyRead) {
  CBody b;
  b.U8(1).U32(4).U32(9).I32(5);
  OldRecord(b, 10.0, 1.0f);
  OldRecord(b, 20.0, 2.0f);
  OldRecord(b, 10.0, 3.0f);
  OldRecord(b, 30.0, 4.0f);
  OldRecord(b, 10.0, 5.0f);
  CKVDNode n;
  EXPECT_EQ(RecordTest::LoadBytes(n, b), 0u);
  ASSERT_EQ(n.NodeData().size(), 3u);
  EXPECT_EQ(n.TimeIndex().size(), 3u);
  EXPECT_EQ(n.NodeData()[0].GetHeading(), 1.0f);  // the first of its time is kept
  EXPECT_EQ(n.NodeData()[1].GetHeading(), 2.0f);
  EXPECT_EQ(n.NodeData()[2].GetHeading(), 4.0f);
  // Indexes count kept records, not records in the body: time 30 stood fourth there but is found
  // at 2, because the second record of time 10 was dropped.
  EXPECT_EQ(n.FindIndexAtTime(30.0), 2);
}

TEST(KVDNode, AddFindAndTimeLookups) {
  CKVDNode n = Series(1, 2, {10.0, 20.0, 30.0});
  EXPECT_FALSE(n.AddNodeData(Record(20.0, 0.0)));
  EXPECT_EQ(n.NodeData().size(), 3u);
  EXPECT_TRUE(n.AddNodeData(Record(5.0, 5.0)));  // appended at the end, whatever its time
  EXPECT_EQ(n.NodeData().back().GetTime().GetSeconds(), 5.0);

  CKVDNode direct;
  // Assigning through NodeData() goes past AddNodeData, so the time index knows nothing of these
  // records until a lookup builds it.
  direct.NodeData() = {Record(10.0, 1.0), Record(20.0, 2.0)};
  EXPECT_TRUE(direct.TimeIndex().empty());
  EXPECT_EQ(direct.FindIndexAtTime(20.0), 1);  // the index is built first
  // The lookup wants an exact time. 15 lies between two records and gives -1, not a neighbour.
  EXPECT_EQ(direct.FindIndexAtTime(15.0), -1);
}

// Times outside the series are clamped and not extrapolated: 5 gives the first record's z of 10,
// and 35 the last one's 30. Between two records the neighbours are blended: 25 is halfway from 20
// to 30, so z is 25.
TEST(KVDNode, NodeDataAtTime) {
  const CKVDNode n = Series(1, 2, {10.0, 20.0, 30.0});
  struct Case {
    double t;
    double z;
  } cases[] = {{5.0, 10.0}, {10.0, 10.0}, {20.0, 20.0}, {25.0, 25.0}, {30.0, 30.0}, {35.0, 30.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(n.GetNodeDataAtTime(c.t).GetPosition().z, c.z, 1e-9);
  }
  EXPECT_TRUE(n.GetNodeDataAtTime(20.0).IsEqual(n.NodeData()[1]));
  EXPECT_TRUE(n.GetNodeDataAtTime(35.0).IsEqual(n.NodeData()[2]));
  EXPECT_TRUE(n.GetNodeDataAtTime(25.0).IsEqual(InterpolateNodeData(25.0, n.NodeData()[1], n.NodeData()[2])));
  EXPECT_TRUE(CKVDNode().GetNodeDataAtTime(3.0).IsEqual(CKVDNodeData()));  // empty: a default record
}

// Add returns whether anything was taken in, not whether the list grew. Times {20, 30} merged into
// {10, 20} add just 30 and return true; {10, 30} afterwards add nothing and return false.
TEST(NodeList, MergesByNodeIDOnly) {
  NodeList list;
  EXPECT_TRUE(list.Add(Series(1, 7, {10.0, 20.0})));
  EXPECT_TRUE(list.Add(Series(2, 8, {10.0})));
  // Same node ID, other object ID: merged, the list does not grow, the object ID stays.
  EXPECT_TRUE(list.Add(Series(99, 7, {20.0, 30.0})));
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.FindByNodeId(7)->GetObjectID(), 1u);
  EXPECT_EQ(list.FindByNodeId(7)->NodeData().size(), 3u);
  EXPECT_FALSE(list.Add(Series(5, 7, {10.0, 30.0})));  // nothing new
  // FindById goes by object ID, unlike FindByNodeId. 99 is not found because the merged series
  // gave up its own object ID for the 1 already in the list.
  EXPECT_EQ(list.FindById(2)->GetNodeID(), 8u);
  EXPECT_EQ(list.FindById(99), nullptr);

  CTransducer t;
  t.MutableHeader().nodeID = 8;
  CTransducer none;
  none.MutableHeader().nodeID = 50;
  EXPECT_EQ(list.FindNodeOfTransducer(t), list.FindByNodeId(8));
  // The search passes over a null pointer and over a transducer whose node is not in the list, and
  // goes on to the next entry.
  EXPECT_EQ(list.FindNodeOfTransducers({nullptr, &none, &t}), list.FindByNodeId(8));
  EXPECT_EQ(list.FindNodeOfTransducers({nullptr, &none}), nullptr);
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// --- coverage ----------------------------------------------------------------------------------

namespace {
// Polygons are created out of order on purpose, so that the expected bodies show the sorting.
// Calling Polygon for an unknown pair of IDs creates the entry, which is why the last call needs
// no assignment.
CKVDCoverageContainer SampleCoverage() {
  CKVDCoverageContainer c;
  c.Polygon(3, 2) = {{1.0, 2.0}, {3.0, 4.0}};
  c.Polygon(3, 1) = {{-1.5, 0.5}};
  c.Polygon(1, 0);  // empty polygon
  return c;
}
}  // namespace

// Entries are written in ascending order of the first ID, then the second: (1,0), (3,1), (3,2).
// Version 1 differs from version 2 in a signed entry count, an extra 1 before the points, a 16-bit
// point count and a third coordinate of 0, making 24 bytes a point where version 2 has 16.
TEST(Coverage, WritesVersions2And1) {
  const CKVDCoverageContainer c = SampleCoverage();
  CBody v2;
  v2.I32(2).U32(3);
  v2.I32(1).I32(0).U32(0);
  v2.I32(3).I32(1).U32(1).F64(-1.5).F64(0.5);
  v2.I32(3).I32(2).U32(2).F64(1.0).F64(2.0).F64(3.0).F64(4.0);
  EXPECT_EQ(RecordTest::SaveBytes(c, 0), v2.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(c, 2), v2.bytes());
  CBody v1;
  v1.I32(1).I32(3);
  v1.I32(1).I32(0).I32(1).U16(0);
  v1.I32(3).I32(1).I32(1).U16(1).F64(-1.5).F64(0.5).F64(0.0);
  v1.I32(3).I32(2).I32(1).U16(2).F64(1.0).F64(2.0).F64(0.0).F64(3.0).F64(4.0).F64(0.0);
  EXPECT_EQ(RecordTest::SaveBytes(c, 1), v1.bytes());

  for (const Bytes* body : {&v2.bytes(), &v1.bytes()}) {
    CKVDCoverageContainer back;
    back.Polygon(9, 9) = {{5.0, 5.0}};  // emptied by Load
    EXPECT_EQ(RecordTest::LoadBytes(back, *body), 0u);
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.GetPolygonCount(), 3u);
    RecordTest::ExpectEveryTruncationRefused<CKVDCoverageContainer>(*body);
  }
  CBody empty;
  empty.I32(2).U32(0);
  EXPECT_EQ(RecordTest::SaveBytes(CKVDCoverageContainer()), empty.bytes());
}

TEST(Coverage, EntriesOfTheSameIDsJoinAndOddBodies) {
  CBody b;
  b.I32(2).U32(2);
  b.I32(1).I32(1).U32(1).F64(1.0).F64(1.0);
  b.I32(1).I32(1).U32(1).F64(2.0).F64(2.0);
  CKVDCoverageContainer c;
  EXPECT_EQ(RecordTest::LoadBytes(c, b), 0u);
  EXPECT_EQ(c.Polygons().at(1).at(1), (CoveragePolygon{{1.0, 1.0}, {2.0, 2.0}}));

  // The entry count of version 1 is signed, and zero or less simply means no entries. A negative
  // record count in a node is refused instead.
  for (int32_t e : {0, -4}) {
    CKVDCoverageContainer v;
    EXPECT_EQ(RecordTest::LoadBytes(v, CBody().I32(1).I32(e)), 0u);
    EXPECT_TRUE(v.IsEmpty());
  }
  // An entry without points is enough to make the container non-empty.
  CKVDCoverageContainer one;
  one.Polygon(4, 4);
  EXPECT_FALSE(one.IsEmpty());

  CKVDCoverageContainer x = SampleCoverage();
  RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(x, 3); }, 7, "KVD Coverage data");
  for (int32_t version : {0, 3}) {
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().I32(version)); }, 7, "KVD Coverage data");
    // A refused version still costs the container its old content: the sample polygons are gone
    // after the first failed load.
    EXPECT_TRUE(x.IsEmpty());
  }
  // Counts beyond the bytes held are refused before any list is sized.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().I32(2).U32(0xFFFFFFF0u)); }, 7,
                                 "KVD Coverage data");
  // 0x10000000 points of 16 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic. A size check
  // done in that width would let this count through.
  RecordTest::ExpectArchiveError(
      [&] { RecordTest::LoadBytes(x, CBody().I32(2).U32(1).I32(1).I32(1).U32(0x10000000u).F64(0).F64(0)); }, 7,
      "KVD Coverage data");
  // The version 1 point count has 16 bits, so 0xFFFF is its largest value: 65535 points of 24
  // bytes need 1572840 bytes, and four are left.
  RecordTest::ExpectArchiveError(
      [&] { RecordTest::LoadBytes(x, CBody().I32(1).I32(1).I32(1).I32(1).I32(1).U16(0xFFFF).U32(5000000)); }, 7,
      "KVD Coverage data");

  CoveragePolygon p = {{1, 2}};
  NoCoverageReducer reducer;
  reducer.Reduce(p);
  EXPECT_EQ(p.size(), 1u);
}
