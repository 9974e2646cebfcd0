// Node definitions, point data, transducer data and the footprint source container.

#include <gtest/gtest.h>

#include <cmath>

#include "FootPrintInfo.h"
#include "NodeDefinition.h"
#include "PointData.h"
#include "RecordBytes.h"
#include "TransducerData.h"

using namespace Vyk::KVD2;
using RecordTest::CBody;

// --- node definition -----------------------------------------------------------------------

TEST(NodeDefinition, ConstructedIsWrittenAsZerosAndIsNotValid) {
  CBody b;
  // The layout is a version byte, object ID, node ID, a name length of 0 and six doubles of 8
  // bytes, 48 in all.
  b.U8(1).I32(0).I32(0).U8(0).Zeros(48);
  const CNodeDefinition d;
  EXPECT_EQ(RecordTest::SaveBytes(d), b.bytes());
  EXPECT_FALSE(d.IsValid());
  CNodeDefinition e;
  // A node ID alone does not make the definition valid; the object ID has to be set too.
  e.SetNodeID(5);
  EXPECT_FALSE(e.IsValid());
  e.SetObjectID(1);
  EXPECT_TRUE(e.IsValid());
}

TEST(NodeDefinition, WritesAndReadsItsFields) {
  CNodeDefinition d;
  d.SetObjectID(3);
  d.SetNodeID(-4);
  d.SetName("GPS");
  d.SetFirstTriple(1.0, -2.0, 0.5);
  d.SetSecondTriple(0.0, -0.0, 8.0);
  CBody b;
  // The name is stored as a length byte and its characters, without a terminator. The two triples
  // follow as doubles, with the sign of -0.0 preserved.
  b.U8(1).I32(3).I32(-4).U8(3).U8('G').U8('P').U8('S').F64(1.0).F64(-2.0).F64(0.5).F64(0.0).F64(-0.0).F64(8.0);
  EXPECT_EQ(RecordTest::SaveBytes(d, 5), b.bytes());  // every form writes the same

  CNodeDefinition back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, d);
  back.SetSecondTriple(0.0, 0.0, 8.0);  // -0.0 and 0.0 differ byte for byte
  EXPECT_NE(back, d);

  CNodeDefinition x;
  // The body ends after the version byte, so the refusal with code 7 has to come before any other
  // field is read.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().U8(2)); }, 7, "CNodeDefinition");
  RecordTest::ExpectEveryTruncationRefused<CNodeDefinition>(b);
}

// --- point data ------------------------------------------------------------------------------

TEST(PointData, WritesVersion2ByteForByte) {
  CPointData p;
  sPointDataValues& v = p.MutableValues();
  v.time = 4838400000.25;
  v.systemID = 2;
  v.transducerID = 250;
  // 0xFFFE and the I16(-2) in the expected body are the same 16 bits.
  v.firstValue = 0xFFFE;
  // Positions are whole centimetres in 32 bits, so 40000000 stands for 400 km.
  v.firstPosition = {1, -2, 3};
  v.secondPosition = {40000000, 5, -6};
  v.secondValue = 345;
  v.status = 0x40000;
  CBody b;
  b.U8(2).F64(4838400000.25).U8(2).U8(250).I16(-2).I32(1).I32(-2).I32(3).I32(40000000).I32(5).I32(-6).I16(345).U32(
      0x40000);
  EXPECT_EQ(RecordTest::SaveBytes(p), b.bytes());
  CPointData back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, p);
  RecordTest::ExpectEveryTruncationRefused<CPointData>(b);
}

TEST(PointData, ReadsVersion1WithItsConversions) {
  // The three bytes after the version are skipped. They are not zero, so a loader that took them
  // for data would give itself away.
  CBody b;
  b.U8(1).U8(0xAA).U8(0xBB).U8(0xCC);
  b.I32(1).I32(58000).F64(3600.0);  // time record: day 58000, one hour
  // The wide fields are narrowed. 258 keeps its low byte, 2, and 0x12345 its low 16 bits, 0x2345.
  // 120003 becomes 3, which is not a byte cut, as that would give 195.
  b.I32(258).U32(120003).I32(0x12345);
  b.F64(1.239).F64(-1.239).F64(100.0);
  b.F64(0.005).F64(-0.009).F64(2e12);
  // Of these three doubles only the last one is kept, 3.456 m as 345; the first two are read and
  // dropped.
  b.F64(1.0).F64(2.0).F64(3.456);
  b.U32(0x20000);
  CPointData p;
  EXPECT_EQ(RecordTest::LoadBytes(p, b), 0u);
  const sPointDataValues& v = p.Values();
  EXPECT_EQ(v.time, 58000.0 * 86400.0 + 3600.0);
  EXPECT_EQ(v.systemID, 2);
  EXPECT_EQ(v.transducerID, 3);
  EXPECT_EQ(v.firstValue, 0x2345);
  EXPECT_EQ(v.firstPosition, (std::array<int32_t, 3>{123, -123, 10000}));
  EXPECT_EQ(v.secondPosition, (std::array<int32_t, 3>{0, 0, INT32_MAX}));  // beyond 32 bits: saturated
  EXPECT_EQ(v.secondValue, 345);
  EXPECT_EQ(v.status, 0x20000u);
  EXPECT_EQ(p.GetTime().GetDay(), 58000);

  // An unset time record gives the time 0.
  CBody unset;
  // A day of 0 with -1 seconds marks the time as unset. Taken literally it would give -1.
  unset.U8(1).Zeros(3).I32(1).I32(0).F64(-1.0).I32(0).U32(0).I32(0).Zeros(72).U32(0);
  CPointData q;
  // The old value is set beforehand to show that the loader really writes 0 and does not just
  // leave the field alone.
  q.MutableValues().time = 5.0;
  RecordTest::LoadBytes(q, unset);
  EXPECT_EQ(q.Values().time, 0.0);
}

TEST(PointData, RefusesOtherVersions) {
  CPointData p;
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, CBody().U8(3)); }, 7, "KVD Point data");
  CBody badTime;
  badTime.U8(1).Zeros(3).I32(2).I32(0).F64(0);
  // The time record has its own version, and a bad one is reported under its own tag, not under
  // that of the point data around it.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, badTime); }, 7, "VykTime");
}

TEST(PointData, PositionsAndValidBit) {
  CPointData p;
  // The first argument is a set of flags: 1 selects the first position, 2 the second, 3 both, and
  // 0 writes nothing. On reading, 1 returns the first position, while 0 and 2 return the second.
  p.SetPosition(3, 1.005, -2.5, 3.0);
  EXPECT_EQ(p.Values().firstPosition, p.Values().secondPosition);
  p.SetPosition(0, 9.0, 9.0, 9.0);
  // 1.005 has no exact double and lies slightly below, so it is stored as 100 cm. The call with
  // flags 0 has not replaced it by 900.
  EXPECT_EQ(p.Values().firstPosition[0], 100);
  p.SetPosition(2, 7.0, 8.0, 9.0);
  EXPECT_DOUBLE_EQ(p.GetPosition(0).x, 7.0);
  EXPECT_DOUBLE_EQ(p.GetPosition(2).y, 8.0);
  EXPECT_DOUBLE_EQ(p.GetPosition(1).y, -2.5);
  // 0x60000 is the valid bit 0x40000 together with 0x20000. The second one rules out validity, so
  // the update removes the valid bit, whereas a status of 0 gains it.
  p.MutableValues().status = 0x60000;
  EXPECT_EQ(p.UpdateValidBit(), 0x20000u);
  p.MutableValues().status = 0;
  EXPECT_EQ(p.UpdateValidBit(), 0x40000u);
}

// --- transducer data -------------------------------------------------------------------------

TEST(TransducerData, WritesVersion2AndReadsVersions1And2) {
  CTransducerData t;
  t.MutableValues().time = 12.5;
  t.MutableValues().systemID = 1;
  t.MutableValues().transducerID = 2;
  t.SetPosition(1.0, -2.0, 0.5);
  CBody b;
  b.U8(2).F64(12.5).U8(1).U8(2).I32(100).I32(-200).I32(50);
  EXPECT_EQ(RecordTest::SaveBytes(t), b.bytes());
  CTransducerData back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, t);

  CBody v1;
  // The time is day 1 plus 10 s, 86400 + 10 = 86410. IDs and coordinates are narrowed as in
  // version 1 of the point data: 258 to 2, 120003 to 3 and -1.239 m to -123 cm.
  v1.U8(1).Zeros(3).I32(1).I32(1).F64(10.0).I32(258).U32(120003).F64(-1.239).F64(3.456).F64(0.0);
  CTransducerData old;
  EXPECT_EQ(RecordTest::LoadBytes(old, v1), 0u);
  EXPECT_EQ(old.Values().time, 86410.0);
  EXPECT_EQ(old.Values().systemID, 2);
  EXPECT_EQ(old.Values().transducerID, 3);
  EXPECT_EQ(old.Values().position, (std::array<int32_t, 3>{-123, 345, 0}));

  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(old, CBody().U8(0)); }, 7, "KVD Transducer Data");
  RecordTest::ExpectEveryTruncationRefused<CTransducerData>(v1);
}

// --- footprint source container ---------------------------------------------------------------

TEST(FootPrintInfo, EmptyAndSingleEntryBodies) {
  FootPrintInfo::Container empty;
  EXPECT_EQ(RecordTest::SaveBytes(empty), (RecordTest::Bytes{1, 0, 0, 0, 0}));

  FootPrintInfo::Container c;
  c.Add({-1, 2, 3, 4, 7}, 1);
  CBody b;
  // Each of the four key levels is written as a count followed by its keys, and every key is
  // followed directly by its sub-level. Innermost is a counted list of 16-bit values, each with
  // its flag byte.
  b.U8(1).I32(1).I32(-1).I32(1).I32(2).I32(1).I32(3).I32(1).I32(4).I32(1).U16(7).U8(1);
  EXPECT_EQ(RecordTest::SaveBytes(c), b.bytes());
  FootPrintInfo::Container back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, c);
  RecordTest::ExpectEveryTruncationRefused<FootPrintInfo::Container>(b);
}

TEST(FootPrintInfo, KeysAreOrderedAndListsKeepCallOrder) {
  FootPrintInfo::Container c;
  // The keys sort as signed numbers, so -3 comes first. Under 5 the second key 0 precedes 1, which
  // puts 12 ahead of 10 and 11. Those two share all four keys and keep the order of their Add
  // calls.
  c.Add({5, 1, 1, 1, 10}, 0);
  c.Add({-3, 9, 9, 9, 20}, 1);
  c.Add({5, 1, 1, 1, 11}, 2);
  c.Add({5, 0, 7, 2, 12}, 3);
  FootPrintInfo::ContainerIterator it(c);
  FootPrintInfo::Record r;
  uint8_t flag = 0;
  std::vector<std::pair<uint16_t, uint8_t>> seen;
  while (it.Next(r, flag)) seen.push_back({r.value, flag});
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint8_t>>{{20, 1}, {12, 3}, {10, 0}, {11, 2}}));
  // A finished iterator keeps returning false when it is asked again.
  EXPECT_FALSE(it.Next(r, flag));

  FootPrintInfo::Container none;
  FootPrintInfo::ContainerIterator empty(none);
  EXPECT_FALSE(empty.Next(r, flag));
}

TEST(FootPrintInfo, IteratorStepsOverEmptyLevelsOfAFile) {
  // First key 1 holds an empty second level; first key 2 holds a second key with no third keys,
  // then one with a third key with an empty fourth level, then an empty list, then one entry.
  CBody b;
  b.U8(1).I32(3);
  b.I32(1).I32(0);
  b.I32(2).I32(3);
  b.I32(10).I32(0);
  b.I32(11).I32(1).I32(100).I32(0);
  b.I32(12).I32(1).I32(100).I32(2).I32(5).I32(0).I32(6).I32(1).U16(42).U8(9);
  // An empty first key at the end checks that the iterator stops after the one entry and does not
  // step past the last level.
  b.I32(3).I32(0);
  FootPrintInfo::Container c;
  EXPECT_EQ(RecordTest::LoadBytes(c, b), 0u);
  EXPECT_EQ(RecordTest::SaveBytes(c), b.bytes());  // kept as read

  FootPrintInfo::ContainerIterator it(c);
  FootPrintInfo::Record r;
  uint8_t flag = 0;
  ASSERT_TRUE(it.Next(r, flag));
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(r.second, 12);
  EXPECT_EQ(r.third, 100);
  EXPECT_EQ(r.fourth, 6);
  EXPECT_EQ(r.value, 42);
  EXPECT_EQ(flag, 9);
  EXPECT_FALSE(it.Next(r, flag));

  // Only empty levels: the iterator is done at once.
  FootPrintInfo::Container hollow;
  RecordTest::LoadBytes(hollow, CBody().U8(1).I32(1).I32(4).I32(1).I32(5).I32(0));
  FootPrintInfo::ContainerIterator none(hollow);
  EXPECT_FALSE(none.Next(r, flag));
}

TEST(FootPrintInfo, RefusesBadVersionsAndImpossibleCounts) {
  FootPrintInfo::Container c;
  c.Add({1, 1, 1, 1, 1}, 1);
  // The entry added above is gone after the failed load, so a caller must not expect the old
  // contents to survive an exception.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(2).I32(0)); }, 7,
                                 "KVD PIPE MARKER SOURCE INFO");
  EXPECT_TRUE(c.IsEmpty());
  const char* tag = "KVD PIPE MARKER SOURCE INFO";
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(1).I32(-1)); }, 7, tag);
  // The count is compared with the bytes that are left before it is used. Otherwise it would lead
  // to a huge allocation or a long loop, and the error would not carry this tag.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(1).I32(0x7FFFFFFF)); }, 7, tag);
  CBody hugeList;
  // The four key levels are well formed with one key each, so the bad count is first met at the
  // innermost list.
  hugeList.U8(1).I32(1).I32(1).I32(1).I32(1).I32(1).I32(1).I32(1).I32(1).I32(0x7FFFFFFF).U16(1).U8(1);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, hugeList); }, 7, tag);
}
