// Vehicles, configurations, geodetic descriptions and the metadata record with its trailer:
// bodies laid out by hand, older versions, refused versions, impossible counts and truncations.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MetaData.h"
#include "RecordBytes.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;
using RecordTest::CBody;

namespace {

// A string is one length byte followed by its characters, with no terminator. The cast keeps just
// the low byte of the length, so the text must stay within 255 characters.
CBody& Str(CBody& b, const std::string& s) {
  b.U8(static_cast<uint8_t>(s.size()));
  for (char c : s) b.U8(static_cast<uint8_t>(c));
  return b;
}

// Body of a constructed node definition with IDs and a name.
CBody& NodeDef(CBody& b, int32_t object, int32_t node, const std::string& name) {
  // The 48 zero bytes cover the fields that MakeNodeDef leaves as constructed. Called with the
  // same arguments, the two helpers describe the same definition.
  b.U8(1).I32(object).I32(node);
  return Str(b, name).Zeros(48);
}

CNodeDefinition MakeNodeDef(int32_t object, int32_t node, const std::string& name) {
  CNodeDefinition d;
  d.SetObjectID(object);
  d.SetNodeID(node);
  d.SetName(name);
  return d;
}

// After the version come two empty names, the flag as a 32-bit number and a vehicle count of 0, 11
// bytes in all.
CBody& ClearedConfiguration(CBody& b) { return b.U8(1).U8(0).U8(0).I32(0).I32(0); }
// Clearing leaves the factor at 1.0 and the unit at "Meters", not at zero and empty. The final 0
// is the count of numbers.
CBody& ClearedGeodetic(CBody& b) {
  b.I32(2).U8(0).U8(0).F64(0.0).F64(0.0).F64(1.0);
  return Str(b, "Meters").I32(0).U16(0);
}
CBody& ClearedSystem(CBody& b) { return b.I32(6).U8(0).I32(0).I32(0).Zeros(136).U16(2).F64(0.0).F64(0.0); }
// This is the state a transducer has after construction; an empty metadata record writes one like
// it in its trailer.
CBody& ConstructedTransducer(CBody& b) { return b.U8(6).I32(0).I32(0).U32(0).I32(0).U32(0).Zeros(48).F32(0.0f).I32(0); }
// After the version and two doubles come fixMin and fixMax, both -1 when unset, then the 16 bytes
// of the guid, the split sequence and the last-of-sequence flag.
CBody& MetaHead(CBody& b) { return b.U8(1).F64(0.0).F64(0.0).I32(-1).I32(-1).Zeros(16).I32(0).U8(0); }

}  // namespace

TEST(Vehicle, WritesAndReadsItsBody) {
  CKVDVehicle v;
  v.SetName("Boat");
  v.SetID(3);
  v.SetRefNodeID(7);
  v.AddNodeDefinition(MakeNodeDef(3, 7, "GPS"));
  CBody b;
  b.U8(1);
  Str(b, "Boat").I32(3).I32(7).I32(1);
  NodeDef(b, 3, 7, "GPS");
  // The form argument has no effect on the vehicle's version byte here: form 4 still gives version
  // 1.
  EXPECT_EQ(RecordTest::SaveBytes(v, 4), b.bytes());
  CKVDVehicle back;
  back.AddNodeDefinition(CNodeDefinition());
  back.AddNodeDefinition(CNodeDefinition());  // surplus definitions go
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, v);
  EXPECT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetNodeDefinition(7).GetName(), "GPS");
  // An unknown node ID gives a definition with node ID 0, so a caller must look at the ID to tell
  // a miss from a hit.
  EXPECT_EQ(back.GetNodeDefinition(8).GetNodeID(), 0);
  RecordTest::ExpectEveryTruncationRefused<CKVDVehicle>(b);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(back, CBody().U8(2)); }, 7, "KVD VEHICLE");
  CBody bad;
  bad.U8(1).U8(0).I32(1).I32(1).I32(-1);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(back, bad); }, 7, "KVD VEHICLE");
  CBody huge;
  // The count promises a million definitions while the body holds one. It is refused with the same
  // error as the negative count above.
  huge.U8(1).U8(0).I32(1).I32(1).I32(1000000);
  NodeDef(huge, 1, 1, "");
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(back, huge); }, 7, "KVD VEHICLE");

  // A reference node alone does not make a vehicle valid while its own ID is as constructed.
  CKVDVehicle zero;
  zero.SetRefNodeID(1);
  EXPECT_FALSE(zero.IsValid());
}

TEST(Configuration, WritesAndReadsItsBody) {
  CConfiguration c;
  c.SetProjectName("Harbour");
  c.SetUserName("ann");
  c.SetFlag(true);
  c.AddVehicle("Boat");
  CBody b;
  b.U8(1);
  Str(b, "Harbour");
  Str(b, "ann").I32(1).I32(1);
  b.U8(1);
  // AddVehicle on an empty configuration gives the vehicle ID 1 and reference node 1, and no node
  // definitions.
  Str(b, "Boat").I32(1).I32(1).I32(0);
  EXPECT_EQ(RecordTest::SaveBytes(c), b.bytes());
  CConfiguration back;
  // Two vehicles are there before the load and one after it: loading replaces the list and does
  // not add to it.
  back.AddVehicle("a");
  back.AddVehicle("b");
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, c);
  RecordTest::ExpectEveryTruncationRefused<CConfiguration>(b);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(back, CBody().U8(0)); }, 7, "KVD CONFIGURATION");
  CBody negative;
  negative.U8(1).U8(0).U8(0).I32(0).I32(-2);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(back, negative); }, 7, "KVD CONFIGURATION");
}

TEST(Configuration, FlagStoredAs2ReadsAsSetAndWritesAs1) {
  CBody b;
  ClearedConfiguration(b);
  Bytes bytes = b.bytes();
  // Byte 0 is the version, and bytes 1 and 2 are the lengths of the two empty names, so the flag
  // starts at offset 3.
  bytes[3] = 2;  // the flag's low byte
  CConfiguration c;
  EXPECT_EQ(RecordTest::LoadBytes(c, bytes), 0u);
  EXPECT_TRUE(c.GetFlag());
  bytes[3] = 1;
  EXPECT_EQ(RecordTest::SaveBytes(c), bytes);
}

TEST(Configuration, VehicleLookups) {
  CConfiguration c;
  EXPECT_EQ(c.GetFirstVehicleName(), "Undefined");
  // With no vehicle present, setting the first name creates one with ID 1. Later on the same call
  // renames it and the count stays as it is.
  c.SetFirstVehicleName("First");
  ASSERT_EQ(c.Vehicles().size(), 1u);
  EXPECT_EQ(c.GetVehicle(1).GetRefNodeID(), 1);
  c.AddVehicle("Second");
  EXPECT_EQ(c.Vehicles().size(), 2u);
  EXPECT_EQ(c.GetVehicle(1).GetName(), "First");
  c.SetFirstVehicleName("Renamed");
  EXPECT_EQ(c.GetFirstVehicleName(), "Renamed");

  CKVDVehicle skip;
  skip.SetID(4);
  skip.SetName("object 0");
  // This definition also has node ID 9 but belongs to object 0. GetVehicleOfNode must pass over
  // it, although its vehicle is added before the matching one.
  skip.AddNodeDefinition(MakeNodeDef(0, 9, "no object"));
  CKVDVehicle match;
  match.SetID(5);
  match.SetName("carrier");
  match.AddNodeDefinition(MakeNodeDef(5, 9, "node 9"));
  c.SetVehicle(skip);
  c.SetVehicle(match);
  EXPECT_EQ(c.GetVehicleOfNode(9).GetName(), "carrier");
  // A failed lookup gives a vehicle with ID 0 and an empty name, not an error.
  EXPECT_EQ(c.GetVehicleOfNode(10).GetID(), 0);
  EXPECT_EQ(c.GetNodeDefinitions().size(), 2u);
  match.SetName("replaced");
  // SetVehicle goes by ID: 5 is already present, so that vehicle is replaced and the count stays
  // at 4.
  c.SetVehicle(match);
  EXPECT_EQ(c.Vehicles().size(), 4u);
  EXPECT_EQ(c.GetVehicle(5).GetName(), "replaced");
  EXPECT_EQ(c.GetVehicle(99).GetName(), "");
}

// A constructed description and a cleared one differ in their bytes: the first carries eight zero
// numbers, 64 bytes, the second none. Passing form 1 still writes version 2.
TEST(Geodetic, NewAndClearedBodies) {
  CGeodetic g;
  g.SetWkt("W");
  CBody fresh;
  fresh.I32(2);
  Str(fresh, "W").U8(0).F64(0.0).F64(0.0).F64(1.0);
  Str(fresh, "Meters").I32(0).U16(8).Zeros(64);
  EXPECT_EQ(RecordTest::SaveBytes(g, 1), fresh.bytes());
  CGeodetic cleared;
  cleared.Clear();
  CBody c;
  ClearedGeodetic(c);
  EXPECT_EQ(RecordTest::SaveBytes(cleared), c.bytes());

  CGeodetic back;
  EXPECT_EQ(RecordTest::LoadBytes(back, fresh), 0u);
  EXPECT_EQ(back, g);
  RecordTest::ExpectEveryTruncationRefused<CGeodetic>(fresh);
}

TEST(Geodetic, ReadsVersion1AndRefusesOthers) {
  CBody v1;
  v1.I32(1);
  Str(v1, "WKT");
  // In version 1 this string, the two doubles and the integer are read past and not kept. The
  // count and the numbers after them are used.
  Str(v1, "skipped").F64(9.0).F64(9.0).I32(77).U16(2).F64(1.5).F64(-2.5);
  CGeodetic g;
  g.SetFactor(0.3048);
  g.SetUnitName("Feet");
  EXPECT_EQ(RecordTest::LoadBytes(g, v1), 0u);
  EXPECT_EQ(g.GetVersion(), 1);
  EXPECT_EQ(g.GetWkt(), "WKT");
  // Version 1 has no factor and no unit name, so both keep what the object held before the load.
  // Loading into a used object therefore lets its old unit through.
  EXPECT_EQ(g.GetFactor(), 0.3048);
  EXPECT_EQ(g.GetUnitName(), "Feet");
  EXPECT_EQ(g.Numbers(), (std::vector<double>{1.5, -2.5}));
  CBody again;
  // A description read from version 1 is written as version 2, with the kept factor and unit and
  // an empty string where the skipped one stood.
  again.I32(2);
  Str(again, "WKT").U8(0).F64(0.0).F64(0.0).F64(0.3048);
  Str(again, "Feet").I32(0).U16(2).F64(1.5).F64(-2.5);
  EXPECT_EQ(RecordTest::SaveBytes(g), again.bytes());
  for (int32_t bad : {0, 3}) {
    CGeodetic x;
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().I32(bad)); }, 7, "KVD GEODETIC");
    // The version number is stored even when it is refused, so after a failed load GetVersion
    // tells what the body claimed.
    EXPECT_EQ(x.GetVersion(), bad);
  }
  CGeodetic nan;
  nan.SetFactor(std::nan(""));
  // Comparison is by value, and NaN equals nothing, so such an object is unequal even to itself.
  EXPECT_NE(nan, nan);
  // The count is 16 bits: a longer list is refused rather than cut.
  CGeodetic tooLong;
  tooLong.Numbers().assign(65536, 0.0);
  RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(tooLong); }, 7, "KVD GEODETIC");
  tooLong.Numbers().pop_back();
  // 65535 is the largest count 16 bits can hold. Ahead of the numbers stand 43 bytes: version 4,
  // two empty strings 2, three doubles 24, "Meters" with its length 7, an integer 4 and the count
  // 2.
  EXPECT_EQ(RecordTest::SaveBytes(tooLong).size(), 4u + 1 + 1 + 24 + 7 + 4 + 2 + 65535u * 8);
}

TEST(MetaData, EmptyRecordWithItsTrailer) {
  CBody b;
  MetaHead(b);
  ClearedConfiguration(b);
  ClearedGeodetic(b);
  // The 0 is the system count. The 1 after it announces the trailer: a cleared system, a
  // transducer count of 1 and a constructed transducer. On reading, the trailer's system does not
  // turn up in Systems().
  b.I32(0).I32(1);
  ClearedSystem(b);
  b.I32(1);
  ConstructedTransducer(b);
  const MetaData m;
  EXPECT_EQ(RecordTest::SaveBytes(m, 2), b.bytes());
  MetaData back;
  back.AddSystem(CSystem());
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_TRUE(back.Systems().empty());
  RecordTest::ExpectEveryTruncationRefused<MetaData>(b);
}

TEST(MetaData, DetectedPipeSystemEndsWithoutTrailer) {
  MetaData m;
  m.Header().fixMin = 3;
  m.Header().fixMax = 9;
  m.Header().guid[0] = 0xAB;
  m.Header().guid[15] = 0xCD;
  m.Header().splitSequence = 2;
  m.SetLastOfSequence(true);
  CSystem pipe;
  pipe.SetSystemID(6);
  pipe.SetType(CSystem::kDetectedPipe);
  CTransducer t;
  t.MutableHeader().systemID = 6;
  t.MutableHeader().transducerID = 2;
  pipe.AddTransducer(t);
  m.AddSystem(pipe);

  CBody b;
  b.U8(1).F64(0.0).F64(0.0).I32(3).I32(9).U8(0xAB).Zeros(14).U8(0xCD).I32(2).U8(1);
  ClearedConfiguration(b);
  ClearedGeodetic(b);
  // The first 6 stands in a cleared system too; the two after the empty string are the system ID
  // and the type, which happen to be equal here.
  b.I32(1).I32(6).U8(0).I32(6).I32(6).Zeros(136).U16(2).F64(0.0).F64(0.0);
  b.I32(1).U8(6).I32(6).I32(2).U32(0).I32(0).U32(0).Zeros(48).F32(0.0f).I32(0);
  // A 0 stands where the empty record has the 1 that announces its trailer, and the body ends with
  // it.
  b.I32(0);
  EXPECT_EQ(RecordTest::SaveBytes(m), b.bytes());

  MetaData back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  ASSERT_EQ(back.Systems().size(), 1u);
  EXPECT_EQ(back.FindSystem(6)->GetTransducerCount(), 1u);
  // Loading must point each transducer back at the system inside this same record, not at a
  // temporary one used while reading.
  EXPECT_EQ(back.FindSystem(6)->GetTransducer(0)->GetSystem(), back.FindSystem(6));
  EXPECT_EQ(back.FindSystem(7), nullptr);
  EXPECT_TRUE(back.IsLastOfSequence());
  EXPECT_EQ(back.Header().guid[15], 0xCD);

  const MetaData copy(back);
  // Copying makes systems of its own: the addresses differ while the contents compare equal.
  EXPECT_NE(copy.FindSystem(6), back.FindSystem(6));
  EXPECT_EQ(*copy.FindSystem(6), *back.FindSystem(6));
}

TEST(MetaData, RefusesVersionsAndImpossibleCounts) {
  MetaData m;
  // The metadata record reports its errors with code 0, where vehicles, configurations and
  // geodetic descriptions use 7.
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(m, CBody().U8(2)); }, 0, "KVD Metadata");
  // One cleared system of 167 bytes follows the count, far too little for 5000.
  for (int32_t count : {-1, 5000}) {
    SCOPED_TRACE(count);
    CBody b;
    MetaHead(b);
    ClearedConfiguration(b);
    ClearedGeodetic(b);
    b.I32(count);
    ClearedSystem(b);
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(m, b); }, 0, "KVD Metadata");
  }
  CBody transducers;
  MetaHead(transducers);
  ClearedConfiguration(transducers);
  ClearedGeodetic(transducers);
  transducers.I32(1);
  // Nothing follows the transducer count, so 100000 cannot be met. The error again carries the
  // name of the metadata record.
  ClearedSystem(transducers).I32(100000);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(m, transducers); }, 0, "KVD Metadata");
}
