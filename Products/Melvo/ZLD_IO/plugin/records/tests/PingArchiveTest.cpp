// Stored bodies of pings, raw footprint collections and TPU containers.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <functional>

#include "Ping.h"
#include "RecordBytes.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;
using RecordTest::CBody;

namespace {

// Adds a footprint with its extended status and intensity.
void AddFootprint(CPing& p, int16_t beam, int16_t x, int16_t y, int16_t z, uint32_t status, uint32_t statusEx,
                 uint8_t quality, float intensity) {
  Footprint f;
  f.beamID = beam;
  f.x = x;
  f.y = y;
  f.z = z;
  f.status = status;
  f.quality = quality;
  p.AddFootprint(f);
  p.SetStatusEx(p.GetFootprintCount() - 1, statusEx);
  p.SetIntensity(p.GetFootprintCount() - 1, intensity);
}

// A ping with a distinct value in every stored field.
CPing MakePing() {
  CPing p;
  sPingHeader& h = p.MutableHeader();
  h.time = 5000.25;
  h.rawPosition = {10.5, -20.25, 1.0};
  h.validatedPosition = {11.5, -21.25, 2.0};
  h.appliedShift = {1, 2, 3};
  h.tide = -12;
  h.status = 0x40000;
  h.pingID = 77;
  h.pingNumber = 5;
  h.words = {1, 65535};
  h.reals = {0.5f, -1.5f};
  p.Origins() = {{1, -2, 3, 4, 16380}, {-5, 6, -7, 8, 65535}};
  p.SourceInfo().Add({-1, 2, 3, 4, 7}, 1);
  p.GetTpuInput().Set(150000, 10, 20, -5, 6, 31415);
  p.GetTpuInput().bytes[14] = 0xAB;
  p.GetTpuInput().bytes[15] = 0xCD;
  AddFootprint(p, 3, 100, -200, 3000, 0x40000, 0xDEADBEEF, 0, 10.0f);
  AddFootprint(p, 4, -1, 0, 1, 0x40000 | kModeDecimetres, 0, 5, 20.0f);
  RawFootprint r;
  r.x = 10;
  r.y = 20;
  r.z = 30;
  r.beamAngle = 100;
  r.tiltAngle = -200;
  r.roll = 300;
  r.travelTime = 123456;
  p.RawFootprints().List().push_back(r);  // the second footprint has no raw entry
  return p;
}

CBody& SourceInfoBody(CBody& b) {
  return b.U8(1).I32(1).I32(-1).I32(1).I32(2).I32(1).I32(3).I32(1).I32(4).I32(1).U16(7).U8(1);
}

CBody& TpuInputBody(CBody& b) { return b.U32(150000).U16(10).U16(20).I16(-5).I16(6).U16(31415).U8(0xAB).U8(0xCD); }

CBody& OriginBytes(CBody& b) {
  return b.I16(1).I16(-2).I16(3).I16(4).U16(16380).I16(-5).I16(6).I16(-7).I16(8).U16(65535);
}

// The version-7 (or, without status ex, version-6) body of MakePing().
Bytes PingBody(uint8_t version) {
  CBody b;
  b.U8(version).F64(5000.25).F64(10.5).F64(-20.25).F64(1.0).F64(11.5).F64(-21.25).F64(2.0);
  b.I32(1).I32(2).I32(3).I16(-12).U32(0x40000).U32(77).U32(5).U16(1).U16(65535).F32(0.5f).F32(-1.5f);
  b.I32(2);
  OriginBytes(b);
  SourceInfoBody(b);
  TpuInputBody(b);
  b.I32(2);
  b.I16(3).I16(100).I16(-200).I16(3000).U32(0x40000);
  if (version == 7) b.U32(0xDEADBEEF);
  b.I16(4).I16(-1).I16(0).I16(1).U32(0x40000 | kModeDecimetres);
  if (version == 7) b.U32(0);
  b.U8(1).U8(0).U8(5);                                     // qualities
  b.U8(1).F32(10.0f).F32(6553.5f).U16(0).U16(65535);       // intensities 10 and 20
  return b.bytes();
}

}  // namespace

TEST(PingArchive, WritesVersion7ByteForByte) {
  const Bytes expected = PingBody(7);
  EXPECT_EQ(RecordTest::SaveBytes(MakePing(), 0), expected);
  EXPECT_EQ(RecordTest::SaveBytes(MakePing(), 7), expected);

  CPing back;
  EXPECT_EQ(RecordTest::LoadBytes(back, expected), 0u);
  EXPECT_EQ(back.GetPingID(), 77u);
  EXPECT_EQ(back.GetPingNumber(), 5u);
  EXPECT_EQ(back.Origins(), MakePing().Origins());
  EXPECT_EQ(back.SourceInfo(), MakePing().SourceInfo());
  EXPECT_EQ(back.GetTpuInput(), MakePing().GetTpuInput());
  ASSERT_EQ(back.GetFootprintCount(), 2u);
  EXPECT_EQ(back.GetStatusEx(0), 0xDEADBEEFu);
  EXPECT_EQ(back.GetStatusEx(1), 0u);
  EXPECT_EQ(back.GetFootprint(1).quality, 5);
  EXPECT_EQ(back.GetIntensity(0), 10.0f);
  EXPECT_NEAR(back.GetIntensity(1), 20.0f, 1e-4);
  EXPECT_EQ(back.RawFootprints().GetTimeSeconds(), 5000.25);
  EXPECT_EQ(back.RawFootprints().GetPingID(), 77u);
  EXPECT_EQ(back.Tpu().GetPingID(), 77u);
  EXPECT_EQ(back.FindBeam(4), 1);
}

// A ping keeps its rarely used parts (origins, intensities, a beam index of unordered beams, TPU
// input, source information) in a block made only when one of them takes a value. With the
// block or without, a ping reads, compares, copies and saves the same.
TEST(PingArchive, RarelyUsedPartsReadCopyAndSaveAlikeWithOrWithoutTheirBlock) {
  struct sCase {
    const char* name;
    std::function<void(CPing&)> set;  // gives the ping one rarely used part, or none
    bool extras;                       // whether the ping (and a ping loaded from it) has the block
  };
  const sCase cases[] = {
      {"none", [](CPing&) {}, false},
      {"origins", [](CPing& p) { p.Origins() = {{1, -2, 3, 4, 16380}, {-5, 6, -7, 8, 65535}}; }, true},
      {"intensities", [](CPing& p) { p.SetIntensity(1, 20.0f); }, true},
      {"unordered beams",
       [](CPing& p) {
         p.MutableFootprints()[0].beamID = 9;
         p.RebuildBeamIndex();
       },
       true},
      {"TPU input", [](CPing& p) { p.GetTpuInput().Set(150000, 10, 20, -5, 6, 31415); }, true},
      {"source information", [](CPing& p) { p.SourceInfo().Add({-1, 2, 3, 4, 7}, 1); }, true},
      {"all", [](CPing& p) { p = MakePing(); }, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPing p;
    p.SetStatus(0x40000);  // valid, as its footprints: a load leaves the statuses as they are
    AddFootprint(p, 3, 100, -200, 3000, 0x40000, 0, 0, 0.0f);
    AddFootprint(p, 4, -1, 0, 1, 0x40000, 0, 5, 0.0f);
    p.RawFootprints().List().resize(2);
    c.set(p);
    EXPECT_EQ(p.HasExtras(), c.extras);
    if (!c.extras) {  // without the block every part reads as empty, and reading makes none
      const CPing& constant = p;
      EXPECT_TRUE(constant.Origins().empty());
      EXPECT_TRUE(constant.SourceInfo().IsEmpty());
      EXPECT_EQ(constant.GetTpuInput(), TpuInput());
      EXPECT_EQ(constant.GetIntensity(1), 0.0f);
      EXPECT_EQ(constant.FindBeam(4), 1);
      EXPECT_FALSE(p.HasExtras());
    }

    for (int32_t form : {0, 5}) {
      SCOPED_TRACE(form);
      const Bytes bytes = RecordTest::SaveBytes(p, form);
      const CPing copy = p;
      EXPECT_EQ(copy.HasExtras(), c.extras);
      EXPECT_TRUE(copy == p);
      EXPECT_EQ(RecordTest::SaveBytes(copy, form), bytes);

      CPing back;
      EXPECT_EQ(RecordTest::LoadBytes(back, bytes), 0u);
      if (form == 0) {  // version 5 keeps no intensities and no footprint order of its own
        EXPECT_EQ(back.HasExtras(), c.extras);
        back.RawFootprints() = p.RawFootprints();  // they travel in records of their own
        EXPECT_TRUE(back == p);
      }
      EXPECT_EQ(RecordTest::SaveBytes(back, form), bytes);

      // Loaded over a ping with every part set, or assigned over one, a ping takes this one's.
      CPing over = MakePing();
      EXPECT_EQ(RecordTest::LoadBytes(over, bytes), 0u);
      EXPECT_EQ(RecordTest::SaveBytes(over, form), bytes);
      over = MakePing();
      over = copy;
      EXPECT_TRUE(over == copy);
      EXPECT_EQ(RecordTest::SaveBytes(over, form), bytes);
      over = MakePing();
      over = CPing(copy);
      EXPECT_TRUE(over == copy);
      EXPECT_EQ(RecordTest::SaveBytes(over, form), bytes);
    }

    // The non-const accessors make the block; the ping stays the same. The references they
    // give stay valid while the ping is assigned to or reset.
    CPing touched = p;
    const std::vector<FootprintOrigin>& origins = touched.Origins();
    EXPECT_EQ(origins.size(), p.Origins().size());
    EXPECT_EQ(touched.GetTpuInput(), p.GetTpuInput());
    EXPECT_EQ(touched.SourceInfo(), p.SourceInfo());
    EXPECT_TRUE(touched.HasExtras());
    EXPECT_TRUE(touched == p);
    EXPECT_EQ(RecordTest::SaveBytes(touched), RecordTest::SaveBytes(p));
    touched = MakePing();
    EXPECT_EQ(&touched.Origins(), &origins);
    EXPECT_EQ(origins.size(), 2u);
    touched.Reset();
    EXPECT_EQ(&touched.Origins(), &origins);
    EXPECT_TRUE(origins.empty());
    EXPECT_TRUE(touched == CPing());
  }
}

TEST(PingArchive, ReadsVersion6WithoutStatusEx) {
  CPing p;
  p.MutableFootprints().assign(2, Footprint());
  p.SetStatusEx(0, 99);  // kept: version 6 has no status ex
  EXPECT_EQ(RecordTest::LoadBytes(p, PingBody(6)), 0u);
  EXPECT_EQ(p.GetStatusEx(0), 99u);
  EXPECT_EQ(p.GetFootprint(0).z, 3000);
  EXPECT_EQ(p.GetFootprint(1).status, 0x40000 | kModeDecimetres);
}

// A footprint's extended status is kept by the ping beside its footprints, in a list made only
// once one of them is not 0. Each case sets the extended status of beams 1 to 4 and follows it
// through the stored body (laid out by hand), copies, comparison, removal and merging.
TEST(PingArchive, StatusExStaysWithItsFootprintsAndIsStoredAsBefore) {
  struct sCase {
    const char* name;
    std::array<uint32_t, 4> statusEx;
  };
  const sCase cases[] = {{"all 0", {0, 0, 0, 0}},
                         {"one set", {0, 7, 0, 0}},
                         {"last set", {0, 0, 0, 0x80000001u}},
                         {"all set", {1, 2, 0xFFFFFFFFu, 4}}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool any = c.statusEx != std::array<uint32_t, 4>{};
    CPing p;
    p.SetStatus(0x40000);
    for (int16_t beam = 1; beam <= 4; ++beam) {
      Footprint f;
      f.beamID = beam;
      f.x = static_cast<int16_t>(10 * beam);
      f.status = 0x40000;
      p.AddFootprint(f);
      p.RawFootprints().List().push_back(RawFootprint());
      EXPECT_TRUE(p.SetFootprintStatusEx(static_cast<uint16_t>(beam), c.statusEx[beam - 1]));
    }
    EXPECT_FALSE(p.SetFootprintStatusEx(9, 1));
    EXPECT_EQ(p.HasExtras(), any);  // no list (nor block) while every value is 0
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(p.GetStatusEx(i), c.statusEx[i]);
      EXPECT_EQ(p.GetFootprintStatusEx(static_cast<uint16_t>(i + 1)), int64_t{c.statusEx[i]});
    }
    EXPECT_EQ(p.GetStatusEx(4), 0u);  // beyond the footprints
    p.SetStatusEx(4, 5);              // ignored
    EXPECT_EQ(p.GetStatusEx(4), 0u);

    // Version 7 stores it after each footprint's status; version 6 leaves it out.
    CBody b;
    b.U8(7).Zeros(8 + 48 + 12 + 2).U32(0x40000).Zeros(4 + 4 + 4 + 8).I32(0).U8(1).I32(0).Zeros(16).I32(4);
    for (int16_t beam = 1; beam <= 4; ++beam)
      b.I16(beam).I16(static_cast<int16_t>(10 * beam)).I16(0).I16(0).U32(0x40000).U32(c.statusEx[beam - 1]);
    b.U8(0).U8(0);  // no qualities, no intensities
    EXPECT_EQ(RecordTest::SaveBytes(p), b.bytes());
    CPing back;
    EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
    back.RawFootprints() = p.RawFootprints();
    EXPECT_TRUE(back == p);
    EXPECT_EQ(back.HasExtras(), any);
    EXPECT_EQ(RecordTest::SaveBytes(back), b.bytes());
    CPing reread = p;  // a ping read again takes the stored values, 0s included
    reread.SetStatusEx(0, 3);
    EXPECT_EQ(RecordTest::LoadBytes(reread, b), 0u);
    EXPECT_EQ(reread.GetStatusEx(0), c.statusEx[0]);
    const Bytes version5 = RecordTest::SaveBytes(p, 5);  // the combined records carry none
    CPing old;
    EXPECT_EQ(RecordTest::LoadBytes(old, version5), 0u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(old.GetStatusEx(i), 0u);

    // Copies carry it and comparison sees it.
    CPing copy = p;
    EXPECT_TRUE(copy == p);
    copy.SetStatusEx(2, c.statusEx[2] + 1);
    EXPECT_FALSE(copy == p);
    copy = p;
    EXPECT_TRUE(copy == p);

    // Removal moves the later values down; a footprint added after a producer dropped one
    // takes no value left behind.
    EXPECT_TRUE(copy.RemoveFootprintByBeam(2));
    EXPECT_EQ(copy.GetFootprintStatusEx(1), int64_t{c.statusEx[0]});
    EXPECT_EQ(copy.GetFootprintStatusEx(3), int64_t{c.statusEx[2]});
    EXPECT_EQ(copy.GetFootprintStatusEx(4), int64_t{c.statusEx[3]});
    copy.MutableFootprints().pop_back();
    copy.RawFootprints().List().pop_back();
    Footprint added;
    added.beamID = 8;
    copy.AddFootprint(added);
    copy.RawFootprints().List().push_back(RawFootprint());
    EXPECT_EQ(copy.GetFootprintStatusEx(8), 0);

    // Merging replaces a known beam's value and appends a new beam's.
    CPing other;
    for (int16_t beam : {3, 9}) {
      Footprint f;
      f.beamID = beam;
      other.AddFootprint(f);
      other.RawFootprints().List().push_back(RawFootprint());
    }
    other.SetFootprintStatusEx(9, 90);
    copy.MergeFootprints(&other, false);
    ASSERT_EQ(copy.GetFootprintCount(), 4u);
    EXPECT_EQ(copy.GetFootprintStatusEx(1), int64_t{c.statusEx[0]});
    EXPECT_EQ(copy.GetFootprintStatusEx(3), 0);
    EXPECT_EQ(copy.GetFootprintStatusEx(8), 0);
    EXPECT_EQ(copy.GetFootprintStatusEx(9), 90);

    // Interpolated footprints carry none; Reset clears it.
    CPing between;
    between.Interpolate(p, p, 0.0, 1.0, 0.5);
    ASSERT_EQ(between.GetFootprintCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(between.GetStatusEx(i), 0u);
    p.Reset();
    p.AddFootprint(added);
    EXPECT_EQ(p.GetStatusEx(0), 0u);
  }
}

TEST(PingArchive, PingWithoutFootprintsWritesTheIntensityBlockFromTheStartValues) {
  CPing p;
  CBody b;
  b.U8(7).Zeros(8 + 48 + 12 + 2 + 4 + 4 + 4 + 4 + 8).I32(0).U8(1).I32(0).Zeros(16).I32(0);
  // No qualities; intensities "present" with the minimum FLT_MAX and the scale 65535 / (-FLT_MAX -
  // FLT_MAX), which is 65535 / -infinity = -0 in single precision.
  b.U8(0).U8(1).F32(FLT_MAX).U32(0x80000000u);
  EXPECT_EQ(RecordTest::SaveBytes(p), b.bytes());
  CPing back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back.GetFootprintCount(), 0u);
}

TEST(PingArchive, IntensityBlockForZeroAndEqualIntensities) {
  CPing zero;
  AddFootprint(zero, 1, 0, 0, 0, 0, 0, 0, 0.0f);
  AddFootprint(zero, 2, 0, 0, 0, 0, 0, 0, 0.0f);
  const Bytes z = RecordTest::SaveBytes(zero);
  EXPECT_EQ(Bytes(z.end() - 2, z.end()), (Bytes{0, 0}));  // no qualities, no intensities

  CPing equal;
  AddFootprint(equal, 1, 0, 0, 0, 0, 0, 0, 7.3f);
  AddFootprint(equal, 2, 0, 0, 0, 0, 0, 0, 7.3f);
  const Bytes e = RecordTest::SaveBytes(equal);
  CBody tail;
  tail.U8(0).U8(1).F32(7.3f).F32(0.0f).U16(0).U16(0);
  EXPECT_EQ(Bytes(e.end() - 14, e.end()), tail.bytes());
  CPing back;
  RecordTest::LoadBytes(back, e);
  EXPECT_EQ(back.GetIntensity(0), 7.3f);
  EXPECT_EQ(back.GetIntensity(1), 7.3f);
}

TEST(PingArchive, WritesVersion5WithCombinedRecords) {
  CBody b;
  b.U8(5).F64(5000.25);
  b.I32(1050).I32(-2025).I32(100).I32(1150).I32(-2125).I32(200);  // centimetres
  b.I32(1).I32(2).I32(3).I16(-12).I32(0x40000).U32(77).U16(1).U16(65535).F32(0.5f).F32(-1.5f);
  b.I32(2).U16(2);
  OriginBytes(b);
  SourceInfoBody(b);
  TpuInputBody(b);
  b.I32(2);
  b.U8(4).I16(3).I16(10).I16(20).I16(30).I16(100).I16(-200).I16(3000).U32(0x40000).U8(0).I16(100).I16(-200).I16(
      300).U32(123456);
  b.U8(4).I16(4).Zeros(6).I16(-1).I16(0).I16(1).U32(0x40000 | kModeDecimetres).U8(5).Zeros(10);
  EXPECT_EQ(RecordTest::SaveBytes(MakePing(), 5), b.bytes());

  CPing back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back.GetPingNumber(), 77u);
  EXPECT_DOUBLE_EQ(back.GetRawPosition().y, -20.25);
  EXPECT_DOUBLE_EQ(back.GetPosition().x, 11.5);
  ASSERT_EQ(back.RawFootprints().Size(), 2u);
  EXPECT_EQ(back.RawFootprints().GetAt(0), MakePing().RawFootprints().GetAt(0));
  EXPECT_EQ(back.RawFootprints().GetAt(1).code, 3);  // from the status's mode
  EXPECT_EQ(back.GetFootprint(1).quality, 5);
  EXPECT_EQ(back.Origins(), MakePing().Origins());
}

TEST(PingArchive, Version5KeepsBothPositionsInOneMode) {
  CPing p;
  p.SetStatus(kModeMillimetres | 0x1000);
  p.SetPosition(CPing::kRaw, 3000000.0, 0.0, 0.0);  // needs centimetres in 32 bits
  p.SetPosition(CPing::kValidated, 1.234, 0.0, 0.0);
  const Bytes b = RecordTest::SaveBytes(p, 5);
  CBody head;
  head.U8(5).F64(0.0).I32(300000000).I32(0).I32(0).I32(123).I32(0).I32(0).I32(0).I32(0).I32(0).I16(0).I32(
      0x1000 | kModeCentimetres);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + head.bytes().size()), head.bytes());
  EXPECT_EQ(p.GetStatus(), kModeMillimetres | 0x1000);  // the ping itself is unchanged
}

TEST(PingArchive, ReadsHandMadeVersions1To4) {
  struct sCase {
    uint8_t version;
    bool shift, pingID, tpu;
  } const cases[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false}, {4, true, true, true}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CBody b;
    b.U8(c.version).F64(86400.5).I32(10).I32(-20).I32(30).I32(11).I32(-21).I32(31);  // decimetres
    if (c.shift) b.I32(4).I32(5).I32(6);
    b.I16(250).U32(kModeDecimetres | 0x1000);
    if (c.pingID) b.U32(42);
    if (c.tpu) b.U32(151000).U16(1).U16(2).I16(3).I16(4).U16(5).U16(0);
    b.I32(4);
    b.U8(1).I16(7).I16(1).I16(2).I16(3).I16(4).I16(5).I16(6).U32(kModeDecimetres);
    b.U8(2).I16(8).Zeros(12).U32(kModeMetres).U8(9);
    b.U8(3).I16(9).Zeros(12).U32(0x10000).U8(10);
    b.U8(4).I16(7).Zeros(12).U32(0).U8(11).I16(-1).I16(-2).I16(-3).U32(99);
    CPing p;
    p.SetPingID(1234);
    EXPECT_EQ(RecordTest::LoadBytes(p, b), 0u);
    EXPECT_DOUBLE_EQ(p.GetTimeSeconds(), 86400.5);
    EXPECT_DOUBLE_EQ(p.GetRawPosition().x, 1.0);
    EXPECT_DOUBLE_EQ(p.GetPosition().z, 3.1);
    EXPECT_EQ(p.Header().appliedShift, c.shift ? (std::array<int32_t, 3>{4, 5, 6}) : (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(p.GetTideField(), 250);
    EXPECT_EQ(p.GetPingID(), c.pingID ? 42u : 1234u);
    EXPECT_EQ(p.RawFootprints().GetPingID(), c.pingID ? 42u : 0u);
    EXPECT_EQ(p.RawFootprints().GetTimeSeconds(), 86400.5);
    EXPECT_NEAR(p.GetTpuInput().Decode().soundVelocity, c.tpu ? 1510.0 : 0.0, 1e-9);
    ASSERT_EQ(p.GetFootprintCount(), 4u);
    EXPECT_EQ(p.GetFootprint(0).quality, 0);
    EXPECT_EQ(p.GetFootprint(1).quality, 9);
    EXPECT_EQ(p.RawFootprints().GetAt(0).code, 3);
    EXPECT_EQ(p.RawFootprints().GetAt(1).code, 4);
    EXPECT_EQ(p.RawFootprints().GetAt(3).travelTime, 99u);
    EXPECT_EQ(p.RawFootprints().GetAt(3).roll, -3);
    EXPECT_DOUBLE_EQ(p.GetRawFootprintOffset(0).z, 0.3);
    // Status propagation ran: the ping's 0x1000 reached every footprint; the rejected one is invalid.
    EXPECT_EQ(p.GetFootprint(2).status, 0x10000u | 0x1000u);
    EXPECT_EQ(p.GetFootprint(3).status, 0x40000u | 0x1000u);
    EXPECT_EQ(p.FindBeam(7), 3);  // the later footprint of beam 7
  }
}

TEST(PingArchive, RefusesUnknownVersionsFormsAndBadCounts) {
  CPing p;
  for (uint8_t v : {0, 8}) RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, CBody().U8(v)); }, 7, "KVD PING");
  for (int32_t form : {1, 6, 8}) RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(p, form); }, 7, "KVD PING");

  CBody badRecord;
  badRecord.U8(1).Zeros(8 + 24 + 2 + 4).I32(1).U8(5).Zeros(29);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, badRecord); }, 7, "KVD FOOTPRINT RAW");

  // Counts beyond the bytes held, and negative counts, are refused before anything is sized.
  Bytes huge = PingBody(7);
  const std::size_t footprintCount = huge.size() - (2 * 16 + 3 + 1 + 12) - 4;
  for (int32_t n : {-1, 4, 0x7FFFFFFF}) {
    SCOPED_TRACE(n);
    std::memcpy(huge.data() + footprintCount, &n, 4);
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, huge); }, 7, "KVD PING");
  }
  Bytes origins = PingBody(7);
  const int32_t manyOrigins = 0x10000000;
  std::memcpy(origins.data() + 1 + 8 + 48 + 12 + 2 + 12 + 4 + 8, &manyOrigins, 4);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, origins); }, 7, "KVD PING");
  CBody manyRecords;
  manyRecords.U8(1).Zeros(8 + 24 + 2 + 4).I32(100000000);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(p, manyRecords); }, 7, "KVD PING");
}

TEST(PingArchive, EveryTruncatedBodyIsRefused) {
  RecordTest::ExpectEveryTruncationRefused<CPing>(PingBody(7));
  RecordTest::ExpectEveryTruncationRefused<CPing>(RecordTest::SaveBytes(MakePing(), 5));
}

// --- raw footprint collection ------------------------------------------------------------------

TEST(RawFootPrintCollection, WritesAndReadsVersion1) {
  CRawFootPrintCollection c;
  c.SetTimeSeconds(12.5);
  c.SetPingID(9);
  RawFootprint r;
  r.code = 4;
  r.x = -1;
  r.y = 2;
  r.z = -3;
  r.beamAngle = 16380;
  r.tiltAngle = -16380;
  r.roll = 5;
  r.travelTime = 0x01020304;
  c.List() = {r, RawFootprint()};
  CBody b;
  b.U8(1).F64(12.5).U32(9).I32(2);
  b.U8(4).I16(-1).I16(2).I16(-3).I16(16380).I16(-16380).I16(5).U32(0x01020304);
  b.U8(2).Zeros(16);
  EXPECT_EQ(RecordTest::SaveBytes(c, 3), b.bytes());
  CRawFootPrintCollection back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, c);
  EXPECT_EQ(back.GetAt(5).code, 2);
  RecordTest::ExpectEveryTruncationRefused<CRawFootPrintCollection>(b);
}

TEST(RawFootPrintCollection, ReportsCodeZero) {
  CRawFootPrintCollection c;
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(2)); }, 0, "KVD PING RAW FOOTPRINT");
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(1).F64(0).U32(0).I32(-5)); }, 0,
                                 "KVD PING RAW FOOTPRINT");
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(c, CBody().U8(1).F64(0).U32(0).I32(2).Zeros(33)); }, 0,
                                 "KVD PING RAW FOOTPRINT");
}

// --- TPU container -----------------------------------------------------------------------------

TEST(TpuContainer, WritesScaledValuesAndClampsWhatDoesNotFit) {
  CTpuContainer t;
  t.SetPingID(3);
  t.SetTimeSeconds(2.5);
  t.MutableHorizontal() = {0.5f, 1.25f};
  t.MutableVertical() = {100.0f, -999.0f};  // -999: no value
  CBody b;
  b.U8(1).U32(3).F64(2.5).I32(2).U16(1000).U16(100).U16(500).U16(1250).U16(10000).U16(65535);
  EXPECT_EQ(RecordTest::SaveBytes(t), b.bytes());
  CTpuContainer back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back.GetPingID(), 3u);
  EXPECT_EQ(back.Horizontal(), (std::vector<float>{0.5f, 1.25f}));
  EXPECT_FLOAT_EQ(back.Vertical()[0], 100.0f);
  EXPECT_FLOAT_EQ(back.Vertical()[1], 655.35f);
  RecordTest::ExpectEveryTruncationRefused<CTpuContainer>(b);
}

// A loaded container keeps the stored values: each reads as the stored value times 1 / scale
// rounded once to float, keeps that value when a producer takes the lists as floats, compares
// equal to a container produced with the same floats and writes the same bytes as that one.
TEST(TpuContainer, LoadedValuesReadAsTheFloatsOfTheStoredValues) {
  struct sCase {
    const char* name;
    uint16_t horizontalScale, verticalScale;
    std::vector<uint16_t> horizontal, vertical;
  };
  const sCase cases[] = {
      {"millimetres", 1000, 1000, {0, 1, 170, 65534}, {250, 333, 999, 1001}},
      {"no value and mixed scales", 10, 100, {65535, 7, 12345, 3}, {65535, 65535, 1, 2}},
      {"whole metres", 1, 1, {6554, 65535, 0, 42}, {1, 2, 3, 4}},
      {"empty", 1000, 1000, {}, {}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CBody b;
    b.U8(1).U32(9).F64(1.5).I32(static_cast<int32_t>(c.horizontal.size())).U16(c.horizontalScale).U16(c.verticalScale);
    for (uint16_t v : c.horizontal) b.U16(v);
    for (uint16_t v : c.vertical) b.U16(v);
    CTpuContainer loaded;
    ASSERT_EQ(RecordTest::LoadBytes(loaded, b), 0u);
    ASSERT_EQ(loaded.Horizontal().size(), c.horizontal.size());
    ASSERT_EQ(loaded.Vertical().size(), c.vertical.size());
    std::vector<float> horizontal, vertical;
    for (std::size_t i = 0; i < c.horizontal.size(); ++i) {
      horizontal.push_back(static_cast<float>(c.horizontal[i] * (1.0 / c.horizontalScale)));
      vertical.push_back(static_cast<float>(c.vertical[i] * (1.0 / c.verticalScale)));
      EXPECT_EQ(std::bit_cast<uint32_t>(loaded.Horizontal()[i]), std::bit_cast<uint32_t>(horizontal[i])) << i;
      EXPECT_EQ(std::bit_cast<uint32_t>(loaded.Vertical()[i]), std::bit_cast<uint32_t>(vertical[i])) << i;
    }
    EXPECT_EQ(loaded.Horizontal().ToVector(), horizontal);
    // Iterators carry their view: taken from two temporary views, they still read the values.
    EXPECT_EQ(std::vector<float>(loaded.Vertical().begin(), loaded.Vertical().end()), vertical);

    CTpuContainer produced;
    produced.SetPingID(9);
    produced.SetTimeSeconds(1.5);
    produced.MutableHorizontal() = horizontal;
    produced.MutableVertical() = vertical;
    EXPECT_TRUE(loaded == produced);
    EXPECT_EQ(RecordTest::SaveBytes(loaded), RecordTest::SaveBytes(produced));
    CTpuContainer producedCopy = produced;  // a copy's float lists are its own
    producedCopy.MutableHorizontal().push_back(1.0f);
    EXPECT_EQ(produced.Horizontal().size(), horizontal.size());
    producedCopy = loaded;  // and give way to stored values assigned over them
    EXPECT_EQ(RecordTest::SaveBytes(producedCopy), RecordTest::SaveBytes(produced));

    CTpuContainer changed = loaded;
    EXPECT_EQ(changed.MutableHorizontal(), horizontal);
    EXPECT_EQ(changed.Vertical(), vertical);
    if (!horizontal.empty()) {
      changed.MutableVertical()[0] += 1.0f;
      EXPECT_FALSE(changed == loaded);
      EXPECT_EQ(loaded.Vertical()[0], vertical[0]);  // the copy's stored values stay its own
    }
  }
}

TEST(TpuContainer, ScaleFollowsTheLargestValue) {
  const std::pair<std::vector<float>, uint16_t> cases[] = {
      {{6553.5f}, 10}, {{6553.6f}, 1}, {{1.0f, 700.0f}, 10}, {{65.0f}, 1000}, {{66.0f}, 100},
      {{-5.0f}, 1000}, {{}, 1000}};
  for (const auto& [values, scale] : cases) EXPECT_EQ(CTpuContainer::ScaleFor(values), scale);

  CTpuContainer big;
  big.MutableHorizontal() = {70000.0f, 6553.6f};
  big.MutableVertical() = {1.0f, 2.0f};
  const Bytes b = RecordTest::SaveBytes(big);
  CBody tail;
  tail.U16(1).U16(1000).U16(65535).U16(6553).U16(1000).U16(2000);
  EXPECT_EQ(Bytes(b.end() - 12, b.end()), tail.bytes());
}

TEST(TpuContainer, RefusesBadVersionsScalesAndCounts) {
  CTpuContainer t;
  const char* tag = "KVD TPU CONTAINER";
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(t, CBody().U8(2)); }, 7, tag);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(t, CBody().U8(1).U32(0).F64(0).I32(1).U16(0).U16(10).U32(0)); },
                                 7, tag);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(t, CBody().U8(1).U32(0).F64(0).I32(-1).U16(1).U16(1)); }, 7,
                                 tag);
  RecordTest::ExpectArchiveError(
      [&] { RecordTest::LoadBytes(t, CBody().U8(1).U32(0).F64(0).I32(0x40000000).U16(1).U16(1).U32(0)); }, 7, tag);
}
