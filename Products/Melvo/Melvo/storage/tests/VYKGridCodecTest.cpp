// The record codec: layouts, statistics, adding values with their position bytes, merging
// finer records into coarser ones and converting between layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VYKGridCodec.h"

using namespace Vyk;
using F = CVYKGridCodec;

namespace {

const std::vector<uint8_t> kSurvey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

CVYKGridCodec Codec(const std::vector<uint8_t>& fields) {
  CVYKGridCodec c;
  EXPECT_TRUE(c.SetLayout("TEST", fields));
  c.AllocateRecords(16);
  return c;
}

struct Positions {
  int minX, maxX, minY, maxY;
};
Positions PositionsOf(const CVYKGridCodec& c, const uint8_t* r) {
  uint8_t a, b, d, e;
  c.GetByte(r, F::kSmallestX, a), c.GetByte(r, F::kLargestX, b), c.GetByte(r, F::kSmallestY, d),
      c.GetByte(r, F::kLargestY, e);
  return {a, b, d, e};
}

}  // namespace

TEST(VYKGridCodec, LayoutsGiveOffsetsAndSizes) {
  CVYKGridCodec c;
  EXPECT_TRUE(c.SetLayout("SURVEYDATA", kSurvey));
  EXPECT_EQ(c.GetRecordSize(), 41);
  const int offsets[] = {0, 1, 5, 13, 21, 29, 37, 38, 39, 40, -1, -1};
  for (int f = 0; f < 12; ++f) EXPECT_EQ(c.GetFieldOffset(f), offsets[f]) << "field " << f;
  EXPECT_TRUE(c.SetLayout("COUNTDATA", {0, 1}));
  EXPECT_EQ(c.GetRecordSize(), 5);
  EXPECT_TRUE(c.SetLayout("ODD", {11, 0, 10}));
  EXPECT_EQ(c.GetFieldOffset(11), 0);
  EXPECT_EQ(c.GetFieldOffset(0), 8);
  EXPECT_EQ(c.GetFieldOffset(10), 9);
  EXPECT_EQ(c.GetRecordSize(), 10);
  // A field number above 11 resets the table to the default: every field absent.
  EXPECT_FALSE(c.SetLayout("BAD", {0, 12}));
  EXPECT_EQ(c.GetRecordSize(), 0);
  for (int f = 0; f < 12; ++f) EXPECT_FALSE(c.HasField(f));
  uint8_t rec[8] = {};
  uint8_t b = 9;
  EXPECT_FALSE(c.GetByte(rec, 0, b));
  EXPECT_EQ(b, 0);
}

TEST(VYKGridCodec, GetValueKinds) {
  CVYKGridCodec c = Codec(kSurvey);
  uint8_t* r = c.Record();
  for (double z : {1.0, 2.0, 3.0}) c.AddValue(r, {0, 0, 1}, 0.5, 0.5, {z, 4, z * 10});
  EXPECT_DOUBLE_EQ(c.GetValue(r, 0), 2.0);
  EXPECT_DOUBLE_EQ(c.GetValue(r, 1), 1.0);
  EXPECT_DOUBLE_EQ(c.GetValue(r, 2), 3.0);
  EXPECT_DOUBLE_EQ(c.GetValue(r, 3), 3.0);
  EXPECT_NEAR(c.GetValue(r, 4), 1.95996428539, 1e-11);
  EXPECT_EQ(c.GetValue(r, 7), 0.0);  // field 11 absent in this layout
  EXPECT_EQ(c.GetValue(r, 5), 0.0);
  CVYKGridCodec one = Codec(kSurvey);
  one.AddValue(one.Record(), {0, 0, 1}, 0.5, 0.5, {7.0, 0, 0});
  EXPECT_EQ(one.GetValue(one.Record(), 4), 0.0);
  EXPECT_EQ(one.GetValue(one.Record(), 0), 7.0);
  CVYKGridCodec full = Codec({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  full.AddValue(full.Record(), {0, 0, 1}, 0.5, 0.5, {1.0, 4, 9.5});
  EXPECT_EQ(full.GetValue(full.Record(), 7), 9.5);
  EXPECT_EQ(full.GetValue(full.Record(), 8), 4.0);
  // Count 0 gives the sum itself as the mean, and kind 3 at least 1.
  CVYKGridCodec sums = Codec({0, 2});
  sums.AddValue(sums.Record(), {0, 0, 1}, 0.5, 0.5, {5.0, 0, 0});
  sums.AddValue(sums.Record(), {0, 0, 1}, 0.5, 0.5, {6.0, 0, 0});
  EXPECT_EQ(sums.GetValue(sums.Record(), 0), 6.0);  // no count: the sum becomes z
  EXPECT_EQ(sums.GetValue(sums.Record(), 3), 1.0);
}

// Position bytes count 256ths of the cell from its west and south edges, whatever the origin,
// and never wrap at the far edge.
TEST(VYKGridCodec, AddValuePositionsFromTheCellEdges) {
  struct Case {
    sGridCellFrame cell;
    double x, y;
    int px, py;
  };
  const Case cases[] = {
      {{1000, 2000, 1}, 1000.5, 2000.25, 128, 64},
      {{1000, 2000, 1}, 1000.0, 2000.0, 0, 0},
      {{1000, 2000, 1}, 1000.999, 2000.9999, 255, 255},  // round gives 256: clamped, not wrapped
      {{1000.3, 2000.7, 2}, 1001.3, 2001.2, 128, 64},    // origin not a multiple of the cell size
      {{96, -64, 32}, 100.0, -60.0, 32, 32},             // a level-5 cell of base 0.5
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    CVYKGridCodec c = Codec(kSurvey);
    c.AddValue(c.Record(), k.cell, k.x, k.y, {-3.0, 0, 0});
    const Positions p = PositionsOf(c, c.Record());
    EXPECT_EQ(p.minX, k.px);
    EXPECT_EQ(p.minY, k.py);
    EXPECT_EQ(p.maxX, k.px);
    EXPECT_EQ(p.maxY, k.py);
  }
}

TEST(VYKGridCodec, AddValueKeepsExtremesWithTheirPositionsAndClearsRankedRecords) {
  CVYKGridCodec c = Codec(kSurvey);
  uint8_t* r = c.Record();
  const sGridCellFrame cell{0, 0, 1};
  c.AddValue(r, cell, 0.5, 0.5, {-5.0, 0, 0});
  c.AddValue(r, cell, 0.25, 0.75, {-7.0, 0, 0});
  c.AddValue(r, cell, 0.75, 0.25, {-2.0, 0, 0});
  c.AddValue(r, cell, 0.1, 0.1, {-4.0, 0, 0});
  EXPECT_EQ(c.GetValue(r, 1), -7.0);
  EXPECT_EQ(c.GetValue(r, 2), -2.0);
  const Positions p = PositionsOf(c, r);
  EXPECT_EQ(p.minX, 64);
  EXPECT_EQ(p.minY, 192);
  EXPECT_EQ(p.maxX, 192);
  EXPECT_EQ(p.maxY, 64);
  int32_t n;
  c.GetInt(r, F::kCount, n);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(c.TestFlags(r, F::kHasData));
  // A record of lower rank is replaced by the first real value.
  c.SetByte(r, F::kFlags, F::kHasData | F::kRank2);
  c.AddValue(r, cell, 0.5, 0.5, {-1.0, 0, 0});
  c.GetInt(r, F::kCount, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(c.GetValue(r, 1), -1.0);
  EXPECT_FALSE(c.TestFlags(r, F::kRank2));
  // The switched form touches only the enabled groups.
  CVYKGridCodec s = Codec(kSurvey);
  s.AddValue(s.Record(), cell, 0.5, 0.5, {-3.0, 0, 0}, true, false, false, true, false);
  double d;
  s.GetDouble(s.Record(), F::kSumSquares, d);
  EXPECT_EQ(d, 0.0);
  s.GetDouble(s.Record(), F::kSmallest, d);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(s.GetValue(s.Record(), 2), -3.0);
}

TEST(VYKGridCodec, MergeOfTheNorthEastChildOnlyMovesItsPositionsToTheUpperHalves) {
  CVYKGridCodec c = Codec(kSurvey);
  uint8_t* children = c.Record(0);  // 2 x 2 children, row stride 2: index dx + 2 dy
  c.AddValue(c.Record(3), {0, 0, 1}, 0.390625, 0.1953125, {-4.0, 0, 0});  // positions 100, 50
  c.Aggregate(c.Record(8), children, 2, 2);
  const Positions p = PositionsOf(c, c.Record(8));
  EXPECT_EQ(p.minX, 178);  // 100 / 2 + 128
  EXPECT_EQ(p.minY, 153);  // 50 / 2 + 128
  EXPECT_EQ(p.maxX, 178);
  EXPECT_EQ(p.maxY, 153);
  EXPECT_EQ(c.GetValue(c.Record(8), 0), -4.0);
  EXPECT_EQ(c.GetValue(c.Record(8), 3), 1.0);
}

TEST(VYKGridCodec, MergeRescalesTiesToEvenAndClampsAt255) {
  struct Case {
    int n, childIndex, p, expected;
  };
  const Case cases[] = {
      {2, 0, 5, 2},      // 2.5 -> 2
      {2, 0, 7, 4},      // 3.5 -> 4
      {2, 3, 255, 255},  // 127.5 -> 128, + 128 = 256: clamped
      {2, 3, 254, 255},  // 127 + 128
      {4, 15, 254, 255}, // 63.5 -> 64, + 192 = 256: clamped
      {4, 15, 253, 255}, // 63.25 -> 63, + 192
      {4, 5, 10, 66},    // 2.5 -> 2, + 64
      {3, 4, 77, 77},    // other n: unchanged
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "n " << k.n << " child " << k.childIndex << " p " << k.p);
    CVYKGridCodec c = Codec(kSurvey);
    uint8_t* child = c.Record(0);
    c.AddValue(child, {0, 0, 1}, 0.0, 0.0, {-1.0, 0, 0});
    for (int f : {F::kSmallestX, F::kSmallestY}) c.SetByte(child, f, static_cast<uint8_t>(k.p));
    c.Merge(c.Record(1), child, k.childIndex, k.n);
    const Positions p = PositionsOf(c, c.Record(1));
    EXPECT_EQ(p.minX, k.expected);
    EXPECT_EQ(p.minY, k.expected);
  }
}

TEST(VYKGridCodec, MergeCombinesStatisticsAndHonoursRanks) {
  CVYKGridCodec c = Codec(kSurvey);
  uint8_t* a = c.Record(0);
  uint8_t* b = c.Record(1);
  uint8_t* parent = c.Record(2);
  c.AddValue(a, {0, 0, 1}, 0.5, 0.5, {-2.0, 0, 0});
  c.AddValue(a, {0, 0, 1}, 0.5, 0.5, {-3.0, 0, 0});
  c.AddValue(b, {0, 0, 1}, 0.5, 0.5, {-9.0, 0, 0});
  c.Merge(parent, a, 0, 2);
  c.Merge(parent, b, 1, 2);
  EXPECT_EQ(c.GetValue(parent, 3), 3.0);
  EXPECT_EQ(c.GetValue(parent, 1), -9.0);
  EXPECT_EQ(c.GetValue(parent, 2), -2.0);
  EXPECT_DOUBLE_EQ(c.GetValue(parent, 0), -14.0 / 3);
  EXPECT_EQ(PositionsOf(c, parent).minX, 192);  // child 1: 128 / 2 + 128
  EXPECT_EQ(PositionsOf(c, parent).maxX, 64);   // child 0: 128 / 2
  // A ranked child does not join real data; real data replaces ranked data.
  uint8_t* ranked = c.Record(3);
  c.AddValue(ranked, {0, 0, 1}, 0.5, 0.5, {-50.0, 0, 0});
  c.SetByte(ranked, F::kFlags, F::kHasData | F::kRank3);
  c.Merge(parent, ranked, 2, 2);
  EXPECT_EQ(c.GetValue(parent, 3), 3.0);
  c.Merge(ranked, a, 0, 2);
  EXPECT_EQ(c.GetValue(ranked, 3), 2.0);
  EXPECT_FALSE(c.TestFlags(ranked, F::kRank3));
  // A child without data changes nothing.
  const std::vector<uint8_t> before(parent, parent + 41);
  c.Merge(parent, c.Record(9), 3, 2);
  EXPECT_EQ(std::vector<uint8_t>(parent, parent + 41), before);
}

TEST(VYKGridCodec, ConvertCopiesStatisticsByMask) {
  CVYKGridCodec source = Codec(kSurvey);
  uint8_t* s = source.Record();
  source.AddValue(s, {0, 0, 1}, 0.25, 0.25, {-2.0, 0, 0});
  source.AddValue(s, {0, 0, 1}, 0.75, 0.75, {-4.0, 0, 0});
  CVYKGridCodec target = Codec({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  uint8_t* t = target.Record();
  target.Convert(t, source, s, 2.0, 0x7F);
  EXPECT_TRUE(target.TestFlags(t, F::kHasData));
  EXPECT_EQ(target.GetValue(t, 3), 2.0);
  EXPECT_EQ(target.GetValue(t, 0), -6.0);  // mean -3 x factor 2
  double d;
  target.GetDouble(t, F::kSumSquares, d);
  EXPECT_EQ(d, 20.0);  // the source's own sum of squares
  EXPECT_EQ(target.GetValue(t, 1), -4.0);
  EXPECT_EQ(PositionsOf(target, t).minX, 192);
  // From a count layout: the value stands for smallest and largest, at the cell centre.
  CVYKGridCodec counts = Codec({0, 1, 2});
  uint8_t* c = counts.Record();
  counts.AddValue(c, {0, 0, 1}, 0.5, 0.5, {-1.0, 0, 0});
  counts.AddValue(c, {0, 0, 1}, 0.5, 0.5, {-3.0, 0, 0});
  target.Convert(t, counts, c, 1.0, 0x1F);
  EXPECT_EQ(target.GetValue(t, 1), -2.0);
  EXPECT_EQ(target.GetValue(t, 2), -2.0);
  EXPECT_EQ(PositionsOf(target, t).maxY, 127);
  target.GetDouble(t, F::kSumSquares, d);
  EXPECT_EQ(d, 8.0);  // v^2 x n
  // A source without data clears the record.
  target.Convert(t, counts, counts.Record(5), 1.0, 0x7F);
  EXPECT_FALSE(target.HoldsData(t));
  EXPECT_EQ(target.GetValue(t, 3), 1.0);
}

TEST(VYKGridCodec, RecordBufferOperations) {
  CVYKGridCodec c;
  ASSERT_TRUE(c.SetLayout("COUNTDATA", {0, 1}));
  c.Resize(4, 3);
  EXPECT_EQ(c.GetRecordCount(), 12);
  std::fill(c.Record(0), c.Record(0) + 60, 0xAB);
  c.ClearRange(2, 3);
  EXPECT_EQ(c.Record(1)[4], 0xAB);
  EXPECT_EQ(c.Record(2)[0], 0);
  EXPECT_EQ(c.Record(4)[4], 0);
  EXPECT_EQ(c.Record(5)[0], 0xAB);
  c.ClearRange(10, 100);  // clipped at the end
  EXPECT_EQ(c.Record(11)[4], 0);
  c.Clear();
  EXPECT_EQ(c.Record(0)[0], 0);
}

// The integer rescaling agrees with p / n rounded half to even for every byte and offset.
TEST(VYKGridCodec, RescalingMatchesRoundHalfEvenForEveryByte) {
  CVYKGridCodec c = Codec(kSurvey);
  for (int n : {2, 4})
    for (int p = 0; p < 256; ++p)
      for (int dx = 0; dx < n; ++dx) {
        uint8_t* child = c.Record(0);
        std::fill(child, child + 41, 0);
        c.AddValue(child, {0, 0, 1}, 0.0, 0.0, {-1.0, 0, 0});
        c.SetByte(child, F::kSmallestX, static_cast<uint8_t>(p));
        uint8_t* parent = c.Record(1);
        std::fill(parent, parent + 41, 0);
        c.Merge(parent, child, dx, n);
        const double expected = std::min(255.0, CVYKGridCodec::RoundHalfEven(p / double(n)) + 256.0 / n * dx);
        ASSERT_EQ(PositionsOf(c, parent).minX, expected) << "n " << n << " p " << p << " dx " << dx;
      }
}
