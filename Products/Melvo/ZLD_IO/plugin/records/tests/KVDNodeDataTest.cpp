/*
 * Checks the node-data record first as bytes and then as a value in memory. Bodies laid out by
 * hand are compared with what saving gives and are fed back through loading, for the older
 * versions as well as the newest. The later tests work on positions, which are stored as integers
 * in a unit chosen by the mode bits of the status, and follow them through tide, shift, a change
 * of unit and interpolation. Sample and the body helpers must agree value for value, so a change
 * to one needs the same change in the other. Each test builds its own records, so their order does
 * not matter.
 */
#include "KVDNodeData.h"

#include <gtest/gtest.h>

#include "RecordBytes.h"

using namespace Vyk::KVD2;
using RecordTest::CBody;

namespace {

CVYKTime TimeOf(double seconds) {
  CVYKTime t;
  t.SetSeconds(seconds);
  return t;
}

// A record with a distinct value in every field.
CKVDNodeData Sample() {
  // Apart from the time, the fields are written straight into the stored values, so no packing or
  // unit choice comes between these numbers and the expected bytes.
  CKVDNodeData d;
  d.SetTime(TimeOf(5184003600.5));
  sNodeDataValues& v = d.MutableValues();
  v.objectID = 258;
  v.adjustmentID = -2;
  v.nodeID = 7;
  v.rawPosition = {1, 2, 3};
  v.validatedPosition = {4, 5, 6};
  v.appliedShift = {7, 8, 9};
  v.tide = -150;
  v.heading = 1.5f;
  v.pitch = 2.5f;
  v.roll = 3.5f;
  v.heave = -0.25f;
  v.depthBelowWaterline = 4.75f;
  // Bit 0x40000 is set here because loading turns it on for a status without 0x10000. A sample
  // lacking it would not come back equal. The 0x10000 in nodeStatus is a separate word and has no
  // part in that rule.
  v.status = 0x40000u | kModeDecimetres;
  v.nodeStatus = 0x10000u;
  v.positionMode = 3;
  v.update = 9;
  return d;
}

// The nine integers run through raw position, validated position and applied shift, in the order
// and with the values Sample gives them.
CBody Triples(CBody b) {
  for (int i = 1; i <= 9; ++i) b.I32(i);
  return b;
}

// Version-3 body of Sample(), laid out from the table.
CBody Version3Body(uint8_t version) {
  // The body stops after the heave, the stretch that versions 1 to 3 share. The caller adds the
  // rest: the status for version 1, the node status as well for version 2, and the position mode
  // on top for version 3.
  CBody b;
  b.U8(version).F64(5184003600.5);
  b = Triples(b);
  b.I16(-150).F32(1.5f).F32(2.5f).F32(3.5f).F32(-0.25f);
  return b;
}

}  // namespace

// Form 0 stands for the newest version, so it gives the same bytes as form 4. The size adds up as
// 9 for version and time, 8 for the IDs, 36 for the triples, 2 for the tide, 20 for five floats,
// 12 for three 32-bit words and 1 for the update value: 88.
TEST(KVDNodeData, WritesVersion4ByteForByte) {
  CBody b;
  b.U8(4).F64(5184003600.5).U16(258).I16(-2).I32(7);
  b = Triples(b);
  b.I16(-150).F32(1.5f).F32(2.5f).F32(3.5f).F32(-0.25f).F32(4.75f);
  b.U32(0x40000u | kModeDecimetres).U32(0x10000u).I32(3).U8(9);
  EXPECT_EQ(b.bytes().size(), 88u);
  EXPECT_EQ(RecordTest::SaveBytes(Sample(), 0), b.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(Sample(), 4), b.bytes());

  CKVDNodeData back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_TRUE(back.IsEqual(Sample()));
}

// Version 3 leaves out 8 bytes of IDs, the 4 of the depth and the 1 of the update value, which
// makes 75 bytes. The missing adjustment ID reads as -1, the other missing fields as 0.
TEST(KVDNodeData, WritesVersion3WithoutIDsAndReadsItBack) {
  CBody b = Version3Body(3);
  b.U32(0x40000u | kModeDecimetres).U32(0x10000u).I32(3);
  EXPECT_EQ(RecordTest::SaveBytes(Sample(), 3), b.bytes());

  CKVDNodeData back = Sample();  // the reader resets what version 3 lacks
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back.GetObjectID(), 0);
  EXPECT_EQ(back.GetAdjustmentID(), -1);
  EXPECT_EQ(back.GetNodeID(), 0);
  EXPECT_EQ(back.Values().depthBelowWaterline, 0.0f);
  EXPECT_EQ(back.Values().update, 0);
  EXPECT_EQ(back.Values().positionMode, 3);
  EXPECT_EQ(back.Values().validatedPosition, (std::array<int32_t, 3>{4, 5, 6}));
  EXPECT_EQ(back.GetTime(), Sample().GetTime());
}

TEST(KVDNodeData, ReadsHandMadeVersions1And2) {
  // Version 1 stops after the status (here rejected: the valid bit is cleared on reading).
  CBody v1 = Version3Body(1);
  v1.U32(0x10000u | 0x40000u | kModeDecimetres);
  CKVDNodeData a;
  a.SetNodeStatus(0x20000000u);
  EXPECT_EQ(RecordTest::LoadBytes(a, v1), 0u);
  // Bit 0x10000 in the status makes loading clear 0x40000, even though the body has it set.
  EXPECT_EQ(a.GetStatus(), 0x10000u | kModeDecimetres);
  EXPECT_EQ(a.GetNodeStatus(), 0x20000000u);  // absent in version 1: kept
  EXPECT_EQ(a.GetAdjustmentID(), -1);
  EXPECT_EQ(a.Values().positionMode, 0);
  // GetPosition reads the validated triple: its x is stored as 4, and 4 decimetres are 0.4 m.
  EXPECT_NEAR(a.GetPosition().x, 0.4, 1e-12);
  EXPECT_EQ(a.GetTide(), -150);

  CBody v2 = Version3Body(2);
  v2.U32(0).U32(1);
  CKVDNodeData b;
  EXPECT_EQ(RecordTest::LoadBytes(b, v2), 0u);
  // A status of 0 lacks 0x10000, so loading turns 0x40000 on.
  EXPECT_EQ(b.GetStatus(), 0x40000u);  // validity rule applied
  EXPECT_EQ(b.GetNodeStatus(), 1u);
  // The text comes from the node status, here 1, and not from the status word.
  EXPECT_EQ(b.GetStatusText(), "Bad Data");
  EXPECT_EQ(b.Values().positionMode, 0);
  EXPECT_EQ(b.GetAdjustmentID(), -1);
}

TEST(KVDNodeData, RefusesUnknownVersionsFormsAndTruncatedBodies) {
  for (uint8_t version : {0, 5, 255}) {
    SCOPED_TRACE(version);
    CKVDNodeData d;
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(d, CBody().U8(version).F64(0)); }, 7, "KVD NODE DATA");
  }
  // Versions 1 and 2 can be read but not written: as forms for saving they are refused just like
  // unknown numbers.
  for (int32_t form : {1, 2, 5, 7, -1}) {
    SCOPED_TRACE(form);
    RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(Sample(), form); }, 7, "KVDNODEDATA");
  }
  RecordTest::ExpectEveryTruncationRefused<CKVDNodeData>(RecordTest::SaveBytes(Sample(), 0));
  RecordTest::ExpectEveryTruncationRefused<CKVDNodeData>(RecordTest::SaveBytes(Sample(), 3));
}

// The whole value is matched, not single bits. 0x30000 combines the bits of "Old Data" and "No
// Data" and gets neither text.
TEST(KVDNodeData, StatusTexts) {
  const std::pair<uint32_t, const char*> texts[] = {
      {0, "Ok"},           {1, "Bad Data"},         {0x10000, "Old Data"},    {0x20000, "No Data"},
      {0x100000, "Bad Geoid"}, {0x200000, "No Rotation"}, {0x10000000, "Predicted"}, {0x20000000, "Too Old"},
      {0x30000, "Unhandled Status"}, {2, "Unhandled Status"}};
  for (const auto& [status, text] : texts) {
    CKVDNodeData d;
    d.SetNodeStatus(status);
    EXPECT_EQ(d.GetStatusText(), text);
  }
}

// The tide is stored in hundredths of a metre, so 1.5 becomes 150. It moves the validated z from
// -10 to -8.5 and leaves the raw z alone; the repeated call changes nothing.
TEST(KVDNodeData, TideIsAppliedOnceAndRemoved) {
  CKVDNodeData d;
  d.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, 100.0, 200.0, -10.0);
  d.ApplyTide(1.5);
  d.ApplyTide(1.5);
  EXPECT_NEAR(d.GetPosition().z, -8.5, 1e-9);
  EXPECT_NEAR(d.GetRawPosition().z, -10.0, 1e-9);
  EXPECT_EQ(d.GetTide(), 150);
  EXPECT_EQ(d.GetStatus() & kStatusTide, kStatusTide);
  EXPECT_EQ(d.GetStatus() & kStatusValid, kStatusValid);
  d.RemoveTide();
  EXPECT_NEAR(d.GetPosition().z, -10.0, 1e-9);
  EXPECT_EQ(d.GetTide(), 0);
  EXPECT_EQ(d.GetStatus() & kStatusTide, 0u);
}

// Successive shifts are summed, here to 1.0, -0.25 and 1.0 m, stored as 100, -25 and 100. One undo
// takes the whole sum back, not just the last shift.
TEST(KVDNodeData, ShiftIsRememberedAndUndone) {
  CKVDNodeData d;
  d.SetPosition(CKVDNodeData::kSetValidated, 1.0, 2.0, 3.0);
  d.ApplyShift(0.5, -0.25, 0.0);
  d.ApplyShift(0.5, 0.0, 1.0);
  EXPECT_NEAR(d.GetPosition().x, 2.0, 1e-12);
  EXPECT_EQ(d.Values().appliedShift, (std::array<int32_t, 3>{100, -25, 100}));
  d.UndoShift();
  EXPECT_NEAR(d.GetPosition().x, 1.0, 1e-12);
  EXPECT_NEAR(d.GetPosition().y, 2.0, 1e-12);
  EXPECT_EQ(d.Values().appliedShift, (std::array<int32_t, 3>{0, 0, 0}));
}

// Raw position, validated position and shift share one mode, so setting one triple in a coarser
// unit must rescale the other two. 30000000 m are 3000000000 cm, above the 32-bit limit of
// 2147483647, but 300000000 dm fit. The finer digits are lost for good: -7.89 comes back as -7.9.
TEST(KVDNodeData, AStepToACoarserModeKeepsEveryTripleInTheOneMode) {
  CKVDNodeData d;
  d.SetPosition(CKVDNodeData::kSetRaw, 1.23, 4.56, -7.89);
  d.ApplyShift(0.5, 0.0, 0.0);  // validated 0.5, shift 50 cm
  // 30 000 km exceeds the centimetre range of 32 bits: packing steps to decimetres.
  d.SetPosition(CKVDNodeData::kSetValidated, 30000000.0, 0.0, 0.0);
  EXPECT_EQ(d.GetMode(), kModeDecimetres);
  EXPECT_DOUBLE_EQ(d.GetPosition().x, 30000000.0);
  EXPECT_NEAR(d.GetRawPosition().x, 1.2, 1e-9);  // 12 dm, not 123 dm
  EXPECT_NEAR(d.GetRawPosition().z, -7.9, 1e-9);
  EXPECT_EQ(d.Values().appliedShift, (std::array<int32_t, 3>{5, 0, 0}));

  // A shift that steps the mode brings the raw position and the earlier shift along.
  CKVDNodeData e;
  e.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, 2.0, 0.0, 0.0);
  e.ApplyShift(1.0, 0.0, 0.0);
  e.ApplyShift(30000000.0, 0.0, 0.0);
  EXPECT_EQ(e.GetMode(), kModeDecimetres);
  EXPECT_NEAR(e.GetRawPosition().x, 2.0, 1e-9);
  EXPECT_NEAR(e.GetPosition().x, 30000003.0, 1e-6);
  // The undo now runs in decimetres: 300000030 less the summed shift of 300000010 leaves 20, which
  // is 2.0 m.
  e.UndoShift();
  EXPECT_NEAR(e.GetPosition().x, 2.0, 1e-9);
}

// At or beyond either end the nearer record is returned and nothing is extrapolated: 900 gives the
// record of 1000, and 2500 the one of 2000.
TEST(KVDNodeData, InterpolationCopiesAtTheEnds) {
  CKVDNodeData before = Sample(), after = Sample();
  before.SetTime(TimeOf(1000.0));
  after.SetTime(TimeOf(2000.0));
  after.MutableValues().heading = 90.0f;
  EXPECT_TRUE(InterpolateNodeData(1000.0, before, after).IsEqual(before));
  EXPECT_TRUE(InterpolateNodeData(900.0, before, after).IsEqual(before));
  EXPECT_TRUE(InterpolateNodeData(2000.0, before, after).IsEqual(after));
  EXPECT_TRUE(InterpolateNodeData(TimeOf(2500.0), before, after).IsEqual(after));
}

TEST(KVDNodeData, InterpolationBlendsInMetresAndOnTheCircle) {
  CKVDNodeData before, after;
  before.SetTime(TimeOf(1000.0));
  after.SetTime(TimeOf(2000.0));
  before.MutableValues().objectID = 3;
  after.MutableValues().objectID = 4;
  // Before in centimetres, after in metres: the blend is made in metres.
  before.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, 100.0, 10.0, -5.0);
  // These integers are whole metres, while the other record holds 100 m as 10000 cm. Averaging the
  // stored numbers would give 5100 cm, or 51 m, where 150 m is right.
  after.MutableValues().status = kModeMetres;
  after.MutableValues().validatedPosition = {200, 20, -7};
  after.MutableValues().rawPosition = {200, 20, -7};
  // Headings are blended the short way round. From 359 to 1 is a step of +2, so the middle is 0,
  // where a plain average would give 180.
  before.MutableValues().heading = 359.0f;
  after.MutableValues().heading = 1.0f;
  before.MutableValues().pitch = 1.0f;
  after.MutableValues().pitch = 3.0f;
  before.SetNodeStatus(1);
  after.SetNodeStatus(0);
  before.MutableValues().tide = 100;
  after.MutableValues().tide = 201;

  const CKVDNodeData mid = InterpolateNodeData(1500.0, before, after);
  EXPECT_EQ(mid.GetTime().GetSeconds(), 1500.0);
  EXPECT_EQ(mid.GetObjectID(), 3);
  EXPECT_EQ(mid.GetMode(), kModeCentimetres);
  EXPECT_NEAR(mid.GetPosition().x, 150.0, 1e-9);
  EXPECT_NEAR(mid.GetPosition().y, 15.0, 1e-9);
  EXPECT_NEAR(mid.GetRawPosition().z, -6.0, 1e-9);
  EXPECT_NEAR(mid.GetHeading(), 0.0, 1e-4);
  EXPECT_FLOAT_EQ(mid.Values().pitch, 2.0f);
  // The object ID is the earlier record's, but its node status of 1 is not carried over.
  EXPECT_EQ(mid.GetNodeStatus(), 0u);
  EXPECT_EQ(mid.GetTide(), 150);  // 150.5 truncated

  before.MutableValues().heading = 10.0f;
  after.MutableValues().heading = 30.0f;
  EXPECT_FLOAT_EQ(InterpolateNodeData(1250.0, before, after).GetHeading(), 15.0f);
  // From 170 to -170 the short way is +20. Three quarters of it lead to 185, which is reported as
  // -175.
  before.MutableValues().heading = 170.0f;
  after.MutableValues().heading = -170.0f;
  EXPECT_NEAR(InterpolateNodeData(1750.0, before, after).GetHeading(), -175.0, 1e-4);
}
