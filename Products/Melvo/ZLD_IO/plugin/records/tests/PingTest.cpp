// Operations of a ping: positions, beam access, status, node links, shifts, merging, interpolation.

#include "Ping.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyk::KVD2;

namespace {

// Only the beam ID and status are set. Tests that care about offsets, quality or intensity must
// set them afterwards.
Footprint Beam(int16_t beam, uint32_t status = 0) {
  Footprint f;
  f.beamID = beam;
  f.status = status;
  return f;
}

// A ping at (1000, 2000, -5) with footprints of the given beams, each with a raw entry.
CPing PingWithBeams(std::initializer_list<int16_t> beams) {
  CPing p;
  // Both position flags are set, so the raw and the validated position start out equal and a test
  // can see which of them a later call moves.
  p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0, 2000.0, -5.0);
  for (int16_t b : beams) {
    // AddFootprint does not create a raw entry, so the matching one is pushed by hand. Index i
    // must mean the same footprint in both lists, because removal and merging treat them as pairs.
    p.AddFootprint(Beam(b));
    p.RawFootprints().List().push_back(RawFootprint());
  }
  return p;
}

// The default tolerance is far below one centimetre, so a position that is off by one stored step
// fails.
void ExpectNear(const sMetres& m, double x, double y, double z, double eps = 1e-9) {
  EXPECT_NEAR(m.x, x, eps);
  EXPECT_NEAR(m.y, y, eps);
  EXPECT_NEAR(m.z, z, eps);
}

}  // namespace

TEST(Ping, FootprintPositionsRoundTripThroughTheirModes) {
  CPing p = PingWithBeams({1, 2, 3});
  p.Origins() = {{100, 0, -50, 0, 0}};  // footprint 0 sits on an origin 1 m east, 0.5 m down
  // The last argument selects a vertical-only position. With false, all three coordinates are
  // stored relative to the footprint's origin: 1012.34 - 1000 - 1.00 = 11.34 m, hence the 1134 cm
  // checked below.
  p.SetFootprintPosition(0, 1012.34, 1990.0, -30.0, false);
  ExpectNear(p.GetFootprintPosition(0), 1012.34, 1990.0, -30.0);
  EXPECT_EQ(p.GetFootprint(0).GetMode(), kModeCentimetres);
  EXPECT_EQ(p.GetFootprint(0).x, 1134);

  // This footprint has no entry in the one-element origin list, so its offset is taken from the
  // ping itself. 400 m would be 40000 cm, more than a 16-bit field can hold, and in decimetres it
  // is 4000.
  p.SetFootprintPosition(1, 1400.0, 2000.0, -5.0, false);  // 400 m: decimetres
  EXPECT_EQ(p.GetFootprint(1).GetMode(), kModeDecimetres);
  EXPECT_EQ(p.GetFootprint(1).x, 4000);
  ExpectNear(p.GetFootprintPosition(1), 1400.0, 2000.0, -5.0);

  // Vertical only: 400 m below the base is (0, -1, -7233).
  p.SetFootprintPosition(2, 0.0, 0.0, -405.0, true);
  // In this mode y and z together hold the height in centimetres: -1 * 32767 - 7233 = -40000,
  // which is 400 m below the ping's -5. The x and y arguments of the call play no part.
  const Footprint& f = p.GetFootprint(2);
  EXPECT_EQ(f.GetMode(), kModeVerticalOnly);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, -1);
  EXPECT_EQ(f.z, -7233);
  EXPECT_NEAR(p.GetFootprintPosition(2).z, -405.0, 1e-9);

  // The raw entry keeps its own code for how it is stored: 2 after a full position, 5 after a
  // vertical-only one.
  p.SetSourceFootprintPosition(0, 1001.0, 2000.0, -5.5, false);
  EXPECT_EQ(p.RawFootprints().GetAt(0).code, 2);
  ExpectNear(p.GetSourceFootprintPosition(0), 1001.0, 2000.0, -5.5);
  p.SetSourceFootprintPosition(1, 0.0, 0.0, -6.0, true);
  EXPECT_EQ(p.RawFootprints().GetAt(1).code, 5);
  EXPECT_NEAR(p.GetSourceFootprintPosition(1).z, -6.0, 1e-9);
  p.SetSourceFootprintPosition(7, 1.0, 1.0, 1.0, false);  // beyond the raw list: nothing
  EXPECT_EQ(p.RawFootprints().Size(), 3u);

  sMetres byBeam;
  // The argument is a beam ID, not an index: beam 2 is footprint 1, the one placed at x 1400. An
  // unknown beam is reported by the return value.
  EXPECT_TRUE(p.GetFootprintPositionByBeam(2, byBeam));
  ExpectNear(byBeam, 1400.0, 2000.0, -5.0);
  EXPECT_FALSE(p.GetFootprintPositionByBeam(9, byBeam));
  EXPECT_FALSE(p.SetFootprintPositionByBeam(9, 0, 0, 0, false));
}

TEST(Ping, BeamIndexPointsToTheLastFootprintOfABeam) {
  // Beam 5 occurs twice, at 0 and 2, and -1 becomes key 65535 when its 16 bits are read as
  // unsigned.
  CPing p = PingWithBeams({5, 2, 5, 0, -1});
  EXPECT_EQ(p.FindBeam(5), 2);
  EXPECT_EQ(p.FindBeam(2), 1);
  EXPECT_EQ(p.FindBeam(65535), 4);  // beam IDs are unsigned keys
  EXPECT_EQ(p.FindBeam(7), -1);

  // Only the last footprint of beam 5, index 2, is written; index 0 has the same beam and must
  // keep its status. The valid bit is recomputed on each write, so 0x10000 stays without it while
  // a status of 0 turns into 0x40000.
  EXPECT_TRUE(p.SetFootprintStatus(5, 0x10000));
  EXPECT_EQ(p.GetFootprintStatus(5), 0x10000);
  EXPECT_EQ(p.GetFootprint(0).status, 0u);
  EXPECT_TRUE(p.SetFootprintStatus(2, 0));
  EXPECT_EQ(p.GetFootprintStatus(2), 0x40000);  // valid bit recomputed
  // Getters answer -1 for an unknown beam, and setters return false.
  EXPECT_EQ(p.GetFootprintStatus(7), -1);
  EXPECT_EQ(p.GetFootprintStatusEx(7), -1);
  EXPECT_EQ(p.GetFootprintQuality(7), -1);
  EXPECT_EQ(p.GetFootprintIntensity(7), -1.0f);
  EXPECT_FALSE(p.SetFootprintQuality(7, 1));
  EXPECT_TRUE(p.SetFootprintIntensity(0, 3.5f));
  EXPECT_EQ(p.GetFootprintIntensity(0), 3.5f);

  // The removal takes the raw entry along and closes the gap. The beams are then 5, 5, 0, -1, so
  // the last footprint of beam 5 moves from index 2 to 1, and a beam index left over from before
  // would point at the wrong one.
  EXPECT_TRUE(p.RemoveFootprintByBeam(2));
  EXPECT_EQ(p.GetFootprintCount(), 4u);
  EXPECT_EQ(p.RawFootprints().Size(), 4u);
  EXPECT_EQ(p.FindBeam(5), 1);
  EXPECT_FALSE(p.RemoveFootprintByBeam(2));
}

TEST(Ping, EndFootprints) {
  CPing p;
  for (int i = 0; i < 30; ++i) {
    Footprint f = Beam(static_cast<int16_t>(i));
    // x rises with the index except for two planted extremes, -500 at 7 and 900 at 20. A search by
    // x must find these and not simply return the first and last footprint.
    f.x = static_cast<int16_t>(i == 7 ? -500 : i == 20 ? 900 : i);
    f.y = static_cast<int16_t>(i == 21 ? 1 : 0);
    p.AddFootprint(f);
  }
  int32_t a = 0, b = 0;
  p.GetEndFootprints(a, b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 20);
  p.MutableFootprints()[21].x = 900;  // ties on x: the larger y decides
  p.GetEndFootprints(a, b);
  EXPECT_EQ(b, 21);

  // With ten origins for thirty footprints the ends are 0 and 9, although footprint 7 still has
  // the smallest x, so x does not decide here. With fifty origins the search by x applies again
  // and gives 7.
  p.Origins().assign(10, FootprintOrigin());
  p.GetEndFootprints(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 9);
  p.Origins().assign(50, FootprintOrigin());
  p.GetEndFootprints(a, b);
  EXPECT_EQ(a, 7);

  sMetres first, second;
  EXPECT_FALSE(p.GetEndFootprintPositions(first, second));  // the ping is not valid
  // Propagation is what gives the ping and its footprints the valid bit here. Without it the
  // positions of the ends are refused.
  p.PropagateStatus();
  uint32_t s1 = 0, s2 = 0;
  EXPECT_TRUE(p.GetEndFootprintPositions(first, second, &s1, &s2));
  // The ping stands at 0, so the offset of footprint 7, -500 cm, is its position: -5 m.
  EXPECT_NEAR(first.x, -5.0, 1e-12);
  EXPECT_EQ(s1, 0x40000u);

  // Without footprints both indices are -1, so callers have to test them before indexing.
  CPing empty;
  empty.GetEndFootprints(a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

TEST(Ping, StatusPropagationAndMarks) {
  CPing p = PingWithBeams({1, 2});
  // Footprint 1 starts with a tide bit that the ping lacks and with 0x800 of its own. Propagation
  // must clear the first and leave the second.
  p.MutableFootprints()[1].status = kStatusTide | 0x800;
  p.SetStatus(0x1000 | 0x10000 | 0x100000 | 0x800);
  p.PropagateStatus();
  EXPECT_EQ(p.GetStatus(), 0x1000u | 0x10000u | 0x100000u | 0x800u);
  EXPECT_EQ(p.GetFootprint(0).status, 0x1000u | 0x10000u | 0x100000u);  // 0x800 is not passed on
  EXPECT_EQ(p.GetFootprint(1).status, 0x1000u | 0x10000u | 0x100000u | 0x800u);  // tide bit follows the ping

  CKVDNodeData node;
  node.SetStatus(kStatusTide | 0x20000 | 0x8);
  p.LinkNodeData(&node);
  // Only some of the node's bits are taken over: the tide bit and 0x20000 arrive in the ping, 0x8
  // does not. The tide bit is handed on to the footprints in the same call.
  p.TakeNodeStatus();
  EXPECT_EQ(p.GetStatus() & (kStatusTide | 0x20000 | 0x8), kStatusTide | 0x20000u);
  EXPECT_EQ(p.GetFootprint(0).status & kStatusTide, kStatusTide);

  p.SetMark21();
  p.SetMark22();
  EXPECT_EQ(p.GetMarkCounter(), 2);
  EXPECT_EQ(p.GetFootprint(1).status & (CPing::kMark21 | CPing::kMark22), CPing::kMark21 | CPing::kMark22);
  // After two ClearMark21 calls the counter reads 0, although SetMark22 was not undone by a call
  // of its own. The counter therefore cannot be read as the number of mark bits still set.
  p.ClearMark21();
  p.ClearMark21();
  EXPECT_EQ(p.GetMarkCounter(), 0);
  EXPECT_EQ(p.GetStatus() & CPing::kMark21, 0u);
  EXPECT_TRUE(p.GetFootprint(0).HasFlags5000());
  EXPECT_TRUE(p.GetFootprint(0).HasFlags8A000());
  EXPECT_FALSE(Beam(0, 0x800).HasFlags8A000());
}

TEST(Ping, LinkedNodeDataCarriesPositionsAndTide) {
  CKVDNodeData node;
  node.SetPosition(CKVDNodeData::kSetRaw | CKVDNodeData::kSetValidated, 900.0, 1900.0, 1.0);
  node.MutableValues().tide = 123;
  CPing p = PingWithBeams({1});
  p.SetTideField(40);
  // Linking keeps the ping's absolute position but stores it relative to the node: 1000 - 900 =
  // 100 in the header. The ping's own tide of 40 gives way to the node's 123 cm, read as 1.23 m.
  p.LinkNodeData(&node);
  EXPECT_EQ(p.GetTideField(), 0);
  EXPECT_DOUBLE_EQ(p.GetTide(), 1.23);
  ExpectNear(p.GetPosition(), 1000.0, 2000.0, -5.0);
  EXPECT_NEAR(p.Header().validatedPosition[0], 100.0, 1e-9);
  // Unlinking reverses this: the header holds absolute coordinates again, and the node's tide is
  // copied into the ping. The field becomes 123 and not the 40 it held before linking.
  p.UnlinkNodeData();
  EXPECT_EQ(p.GetNodeData(), nullptr);
  EXPECT_EQ(p.GetTideField(), 123);
  ExpectNear(p.GetRawPosition(), 1000.0, 2000.0, -5.0);
  EXPECT_NEAR(p.Header().rawPosition[0], 1000.0, 1e-9);
}

TEST(Ping, HeadingComesFromTheOriginOrTheTpuInput) {
  CPing p;
  p.Origins() = {{0, 0, 0, 0, 16380}};
  // The tolerance is smaller than the gap between the expected value and 90, about 8.3e-9, so a
  // conversion giving exactly 90 degrees would fail.
  EXPECT_NEAR(p.GetHeading(0), 89.99999999172, 1e-10);
  p.GetTpuInput().Set(0, 0, 0, 0, 0, 15708);  // 1.5708 rad
  // Indices -1 and 1 have no entry in the one-element origin list, so the heading falls back to
  // the TPU input: 1.5708 rad is 90.00021 degrees.
  EXPECT_NEAR(p.GetHeading(-1), 90.0002104591, 1e-6);
  EXPECT_NEAR(p.GetHeading(1), 90.0002104591, 1e-6);
}

TEST(Ping, ShiftMovesTheValidatedPositionOnly) {
  CPing p = PingWithBeams({});
  // Shifts add up in whole centimetres: (25, -100, 0) and then (25, 0, 50) give (50, -100, 50).
  // The raw position stays where it was.
  p.ApplyShift(0.25, -1.0, 0.0);
  p.ApplyShift(0.25, 0.0, 0.5);
  ExpectNear(p.GetPosition(), 1000.5, 1999.0, -4.5);
  ExpectNear(p.GetRawPosition(), 1000.0, 2000.0, -5.0);
  EXPECT_EQ(p.Header().appliedShift, (std::array<int32_t, 3>{50, -100, 50}));
  // A shift beyond the centimetre range steps the ping's mode; the earlier shift follows.
  p.ApplyShift(30000000.0, 0.0, 0.0);
  // 30000000 m would be 3000000000 cm, beyond a signed 32-bit field. In decimetres it is
  // 300000000, and the earlier shift (50, -100, 50) is rescaled to (5, -10, 5) before the sum.
  EXPECT_EQ(p.GetMode(), kModeDecimetres);
  EXPECT_EQ(p.Header().appliedShift, (std::array<int32_t, 3>{300000005, -10, 5}));
  p.UndoShift();
  // The tolerance is wider here because doubles near 30000000 lie about 4e-9 apart, so adding and
  // removing the shift cannot be exact to 1e-9.
  ExpectNear(p.GetPosition(), 1000.0, 2000.0, -5.0, 1e-6);
  EXPECT_EQ(p.Header().appliedShift, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST(Ping, DepthsOverFootprints) {
  CPing p = PingWithBeams({1, 2});
  // Offsets count from the ping's z of -5, so the depths are -15 and -17 with a mean of -16.
  // Footprint 0 lies 5 m out horizontally and footprint 1 only 0.5 m, which makes footprint 1 the
  // nadir.
  p.SetFootprintOffset(0, 3.0, 4.0, -10.0, false);
  p.SetFootprintOffset(1, 0.5, 0.0, -12.0, false);
  EXPECT_NEAR(p.GetMeanDepth(), -16.0, 1e-9);
  EXPECT_NEAR(p.GetNadirDepth(false), -17.0, 1e-9);
  EXPECT_NEAR(p.GetNadirDepth(true), -5.0, 1e-9);  // raw offsets all zero: the first
  // No status has been set or propagated, so neither footprint carries the valid bit. The mean
  // above still includes both.
  EXPECT_EQ(p.GetValidFootprintCount(), 0u);
  EXPECT_EQ(CPing().GetMeanDepth(), 0.0);
}

// One footprint per beam in ascending key order (the usual ping): found by position, a missing
// beam between or beyond the keys is absent, and a merge that appends keeps every beam found.
TEST(Ping, AscendingBeamsAreFoundWithoutAStoredIndex) {
  CPing p = PingWithBeams({0, 3, 7, -1});  // -1 is key 65535, the largest
  EXPECT_EQ(p.FindBeam(0), 0);
  EXPECT_EQ(p.FindBeam(7), 2);
  EXPECT_EQ(p.FindBeam(65535), 3);
  for (uint16_t missing : {1, 4, 8, 65534}) EXPECT_EQ(p.FindBeam(missing), -1) << missing;
  const CPing copy = p;
  EXPECT_TRUE(copy == p);

  CPing other = PingWithBeams({3, 5});
  // Beam 3 is replaced in place and beam 5 is appended, which gives the key order 0, 3, 7, 65535,
  // 5. A search relying on ascending keys would now miss beam 5, so the merge has to account for
  // the broken order.
  p.MergeFootprints(&other, false);
  ASSERT_EQ(p.GetFootprintCount(), 5u);
  EXPECT_EQ(p.FindBeam(0), 0);
  EXPECT_EQ(p.FindBeam(3), 1);
  EXPECT_EQ(p.FindBeam(5), 4);
  EXPECT_EQ(p.FindBeam(65535), 3);
  EXPECT_FALSE(copy == p);
  p.RebuildBeamIndex();  // no longer ascending: a stored index
  EXPECT_EQ(p.FindBeam(5), 4);
  EXPECT_EQ(p.FindBeam(65535), 3);
}

TEST(Ping, MergeReplacesKnownBeamsAndAppendsNewOnes) {
  CPing mine = PingWithBeams({1, 2});
  CPing other = PingWithBeams({2, 3});
  // The other ping stands 10 m further east, so the same stored offset means a different place in
  // each ping. The checks after the merge compare absolute positions for that reason.
  other.SetPosition(CPing::kRaw | CPing::kValidated, 1010.0, 2000.0, -5.0);
  other.SetTimeSeconds(77.0);
  other.SetFootprintPosition(0, 1011.0, 2001.0, -20.0, false);
  other.SetFootprintPosition(1, 1012.0, 2002.0, -21.0, false);
  other.SetSourceFootprintPosition(1, 1013.0, 2003.0, -22.0, false);
  other.SourceInfo().Add({1, 1, 1, 1, 1}, 1);

  mine.MergeFootprints(&other, true);
  EXPECT_EQ(mine.GetTimeSeconds(), 77.0);
  ASSERT_EQ(mine.GetFootprintCount(), 3u);
  EXPECT_EQ(mine.FindBeam(2), 1);
  EXPECT_EQ(mine.FindBeam(3), 2);
  ExpectNear(mine.GetFootprintPosition(1), 1011.0, 2001.0, -20.0);
  ExpectNear(mine.GetFootprintPosition(2), 1012.0, 2002.0, -21.0);
  ExpectNear(mine.GetSourceFootprintPosition(2), 1013.0, 2003.0, -22.0);
  EXPECT_EQ(mine.RawFootprints().Size(), 3u);
  EXPECT_EQ(mine.SourceInfo(), other.SourceInfo());

  CPing noRaw;
  // This footprint has no raw entry. Merging it would break the pairing of the two lists, and the
  // count stays at 3.
  noRaw.AddFootprint(Beam(9));
  mine.MergeFootprints(&noRaw, true);
  EXPECT_EQ(mine.GetFootprintCount(), 3u);
  mine.MergeFootprints(nullptr, true);
}

// Intensities are kept beside the footprints: each must stay with its footprint through
// removal, merging, interpolation, copies and comparison, and read 0 where none was set.
TEST(Ping, IntensitiesStayWithTheirFootprints) {
  CPing p = PingWithBeams({1, 2, 3, 4});
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.GetIntensity(i), 0.0f);
  const CPing none = p;
  p.SetIntensity(1, 0.0f);  // 0 where all are 0: nothing changes
  EXPECT_TRUE(p == none);
  // -0.0f == 0.0f holds in C++, so only the sign bit can show that the value was stored. For the
  // same reason the check of beam 3 against 0.0f further down still passes.
  p.SetIntensity(2, -0.0f);  // a negative zero is a value of its own
  EXPECT_TRUE(std::signbit(p.GetIntensity(2)));
  EXPECT_TRUE(p.SetFootprintIntensity(4, 40.0f));
  EXPECT_TRUE(p.SetFootprintIntensity(2, 20.0f));
  EXPECT_FALSE(p.SetFootprintIntensity(9, 1.0f));
  p.SetIntensity(4, 99.0f);  // beyond the footprints: ignored
  EXPECT_EQ(p.GetIntensity(4), 0.0f);
  EXPECT_FALSE(p == none);
  CPing other = p;
  EXPECT_TRUE(other == p);
  other.SetIntensity(0, 1.0f);
  EXPECT_FALSE(other == p);

  EXPECT_TRUE(p.RemoveFootprintByBeam(1));  // the later intensities move down with their footprints
  EXPECT_EQ(p.GetFootprintIntensity(2), 20.0f);
  EXPECT_EQ(p.GetFootprintIntensity(3), 0.0f);
  EXPECT_EQ(p.GetFootprintIntensity(4), 40.0f);
  EXPECT_TRUE(p.RemoveFootprintByBeam(4));
  p.AddFootprint(Beam(8));  // takes no intensity left from the removed footprint
  p.RawFootprints().List().push_back(RawFootprint());
  EXPECT_EQ(p.GetFootprintIntensity(8), 0.0f);

  CPing merged = PingWithBeams({2, 7});
  merged.SetFootprintIntensity(7, 70.0f);
  p.MergeFootprints(&merged, false);  // beam 2 replaced, beam 7 appended, with their intensities
  EXPECT_EQ(p.GetFootprintIntensity(2), 0.0f);
  EXPECT_EQ(p.GetFootprintIntensity(7), 70.0f);
  EXPECT_EQ(p.GetFootprintIntensity(8), 0.0f);

  CPing between;
  between.Interpolate(p, p, 0.0, 1.0, 0.5);  // interpolated footprints carry no intensity
  for (std::size_t i = 0; i < between.GetFootprintCount(); ++i) EXPECT_EQ(between.GetIntensity(i), 0.0f) << i;
  // Reset must also drop the stored intensities, or the first footprint added afterwards would
  // inherit one.
  p.Reset();
  p.AddFootprint(Beam(7));
  EXPECT_EQ(p.GetIntensity(0), 0.0f);
}

TEST(Ping, InterpolationKeepsBeamsWithEqualStatus) {
  // Beams 3 and 4 each occur in only one of the pings, so they cannot be interpolated. With beam 2
  // dropped as well, only beam 1 remains.
  CPing a = PingWithBeams({1, 2, 3});
  CPing b = PingWithBeams({1, 2, 4});
  a.SetTimeSeconds(10.0);
  b.SetTimeSeconds(20.0);
  b.SetPosition(CPing::kRaw | CPing::kValidated, 1010.0, 2020.0, -7.0);
  a.SetTideField(100);
  b.SetTideField(201);
  a.SetFootprintOffset(0, 1.0, 0.0, -10.0, false);
  b.SetFootprintOffset(0, 2.0, 0.0, -10.5, false);
  b.MutableFootprints()[1].status = 0x10000;  // beam 2 differs in status: dropped

  CPing c;
  // The target 0.5 lies halfway between 0 for a and 1 for b. The pings' own times do not set the
  // weight; they are interpolated with it, 10 and 20 giving 15.
  c.Interpolate(a, b, 0.0, 1.0, 0.5);
  EXPECT_EQ(c.GetTimeSeconds(), 15.0);
  EXPECT_EQ(c.RawFootprints().GetTimeSeconds(), 15.0);
  ExpectNear(c.GetPosition(), 1005.0, 2010.0, -6.0);
  ExpectNear(c.GetRawPosition(), 1005.0, 2010.0, -6.0);
  // The mean of 100 and 201 is 150.5, rounded up to 151.
  EXPECT_EQ(c.GetTideField(), 151);
  ASSERT_EQ(c.GetFootprintCount(), 1u);
  EXPECT_EQ(c.GetFootprint(0).x, 150);
  EXPECT_EQ(c.GetFootprint(0).z, -1025);
  EXPECT_EQ(c.GetFootprint(0).status, 0x40000u);
  // The raw offsets of a and b were left alone, so the 150 here comes from the interpolated
  // footprint and not from the raw lists.
  EXPECT_EQ(c.RawFootprints().GetAt(0).x, 150);
  EXPECT_EQ(c.FindBeam(1), 0);

  // An interval of zero length would mean dividing by zero, so the target 7 is ignored. Here a is
  // input and output at once, so its old values must not be overwritten before they are used.
  a.Interpolate(a, b, 0.0, 0.0, 7.0);  // equal a and b: the mean; the ping may be an argument
  EXPECT_EQ(a.GetTimeSeconds(), 15.0);
}

TEST(Ping, EqualityAndReset) {
  CPing a = PingWithBeams({1, 2});
  CPing b = a;
  EXPECT_EQ(a, b);
  // Positions pass through floating-point sums, so equality tolerates noise of this size; 1e-5
  // survives the rounding and counts as a difference.
  b.MutableHeader().validatedPosition[0] += 1e-8;  // equal after rounding to six decimals
  EXPECT_EQ(a, b);
  b.MutableHeader().validatedPosition[0] += 1e-5;
  EXPECT_NE(a, b);
  b = a;
  b.MutableFootprints()[1].quality = 1;
  EXPECT_NE(a, b);
  b = a;
  b.Tpu().MutableHorizontal() = {1.0f};  // TPU values are not compared
  EXPECT_EQ(a, b);
  CKVDNodeData node;
  b.LinkNodeData(&node);
  EXPECT_NE(a, b);

  b.RawFootprints().SetPingID(5);
  b.Reset();
  EXPECT_EQ(b.GetFootprintCount(), 0u);
  EXPECT_EQ(b.GetNodeData(), nullptr);
  EXPECT_EQ(b.RawFootprints().GetPingID(), 5u);  // the collection keeps its ID
  CPing fresh;
  // Reset left ID 5 in place, so the fresh ping is given the same one before the two are compared.
  fresh.RawFootprints().SetPingID(5);
  EXPECT_EQ(b, fresh);
}
