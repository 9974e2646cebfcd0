// Lookups and edits of the header list: datums, datum pairs, sub-lists and epochs.

#include <cmath>

#include "HdrListTestSupport.h"
#include "VYKTime.h"

using namespace HdrTest;

namespace {

// The WGS 84 ellipsoid: semi-major axis in metres and inverse flattening.
constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257223563;

// The ellipsoid decides whether a datum qualifies; the name only chooses among those that do. A
// datum named WGS 84 with a wrong axis is therefore not found, while one named "x" with matching
// figures is.
TEST_F(HdrListTest, FindWgs84DatumPrefersAWgsName) {
  struct sCase {
    const char* what;
    std::vector<CRecord> datums;
    bool found;
    int32_t number;
  };
  // The axis is compared in metres, as stored axis times unit factor, so kA / 0.3048 with factor
  // 0.3048 matches. The tolerance is relative: 0.9e-6 of the axis is about 5.7 m and passes, 2e-6
  // is about 12.8 m and does not.
  const sCase cases[] = {
      {"ETRS 89 then WGS 84", {Datum(5, "ETRS 89", kA, 1.0, kInvF), Datum(7, "WGS 84", kA, 1.0, kInvF)}, true, 7},
      {"WGS 84 then ETRS 89", {Datum(7, "WGS 84", kA, 1.0, kInvF), Datum(5, "ETRS 89", kA, 1.0, kInvF)}, true, 7},
      {"ETRS 89 alone", {Datum(5, "ETRS 89", kA, 1.0, kInvF)}, true, 5},
      {"two without the name: the last", {Datum(5, "ETRS 89", kA, 1.0, kInvF), Datum(6, "ITRF", kA, 1.0, kInvF)}, true, 6},
      {"axis in feet", {Datum(8, "WGS-84", kA / 0.3048, 0.3048, kInvF)}, true, 8},
      {"within 1e-6", {Datum(9, "x", kA * (1 + 0.9e-6), 1.0, kInvF * (1 - 0.9e-6))}, true, 9},
      {"outside 1e-6", {Datum(9, "WGS 84", kA * (1 + 2e-6), 1.0, kInvF)}, false, 0},
      {"Bessel", {Datum(1, "Bessel 1841", 6377397.155, 1.0, 299.1528128)}, false, 0},
      {"none", {}, false, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    CHeaderBlock block;
    for (const CRecord& d : c.datums) block.Current(13, d);
    ASSERT_TRUE(Load(Current(block.Current(75, CRecord(20)))));
    // A preset that no case expects shows that a failed search writes 0 instead of leaving the
    // variable alone.
    int32_t number = -5;
    EXPECT_EQ(m_list.FindWgs84Datum(number), c.found);
    EXPECT_EQ(number, c.number);
  }
}

// Pairs match in either order: the records 188 and 247 are stored as (2, 1) and asked for as (1,
// 2), the 246 the other way round. The marks 1, 3 and 2 differ so that a lookup in the wrong
// record id would show.
TEST_F(HdrListTest, DatumLookups) {
  ASSERT_TRUE(Load(Current(CHeaderBlock()
                               .Current(13, Datum(2, "Bessel", 6377397.155, 1.0, 299.15))
                               .Current(13, Datum(1, "Local", 6378388.0, 1.0, 297.0))
                               .Current(206, Pair(88, 1, 2))
                               .Current(188, Pair(40, 2, 1).Put<int32_t>(8, 1))
                               .Current(246, Pair(88, 1, 2).Put<int32_t>(24, 3))
                               .Current(247, Pair(40, 2, 1).Put<int32_t>(8, 2))
                               .Current(197, CRecord(104).Put<int32_t>(0, 40)))));
  EXPECT_TRUE(m_list.HasSurveyDatum());
  EXPECT_EQ(Get<double>(m_list.FindDatum(2), 56), 6377397.155);
  EXPECT_EQ(m_list.FindDatum(3), nullptr);
  EXPECT_TRUE(m_list.HasDatumTransformation(2, 1));
  EXPECT_TRUE(m_list.HasDatumTransformation(1, 2));
  EXPECT_FALSE(m_list.HasDatumTransformation(1, 3));
  EXPECT_EQ(Get<int32_t>(m_list.FindDatumLink(1, 2), 8), 1);
  EXPECT_EQ(Get<int32_t>(m_list.FindDatumShift(2, 1), 24), 3);
  EXPECT_EQ(Get<int32_t>(m_list.FindTimeParameters(1, 2), 8), 2);
  EXPECT_EQ(m_list.FindDatumLink(1, 3), nullptr);
  EXPECT_NE(m_list.FindRecord197(40), nullptr);
  EXPECT_EQ(m_list.FindRecord197(41), nullptr);

  // Records made in memory too short for their layout are never handed out.
  m_list.RemoveAll();
  // Null data gives zeroed bytes, so datum number 0 and the pair (0, 0) are what a lookup would
  // match if it did not check the length. The 246 even has room for both numbers and still must
  // not be returned, because the rest of its 88 bytes is missing.
  m_list.AddRecord(13, 8, nullptr, 0);
  m_list.AddRecord(206, 4, nullptr, 0);
  m_list.AddRecord(246, 8, nullptr, 0);
  int32_t number = 0;
  EXPECT_FALSE(m_list.HasSurveyDatum());
  EXPECT_FALSE(m_list.FindWgs84Datum(number));
  EXPECT_FALSE(m_list.HasDatumTransformation(0, 0));
  EXPECT_EQ(m_list.FindDatumShift(0, 0), nullptr);
}

// Records of one id are numbered from 1, and 0 or a number past the last finds nothing. The
// pointer from AddRecord is to the list's own data and stays valid while other records come and
// go; removing the first 300 makes the second number 1.
TEST_F(HdrListTest, AddFindAndRemoveRecords) {
  const uint8_t a[4] = {1, 2, 3, 4};
  m_list.AddRecord(300, 4, a, 9);
  uint8_t* zeroed = m_list.AddRecord(300, 3, nullptr, 10);
  EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + 3), std::vector<uint8_t>(3, 0));
  m_list.AddRecord(139, 4, CRecord(4).Put<float>(0, 2.5f).Bytes().data(), 0);
  EXPECT_EQ(m_list.GetSetting(), 2.5);
  const Vyk::sHdrEntry& e = m_list.GetEntry(0);
  EXPECT_EQ(e.value2, -1);
  // No file stands behind a record made in memory, hence -1.
  EXPECT_EQ(e.position, -1);
  EXPECT_EQ(e.type, 0);
  EXPECT_EQ(m_list.CountRecords(300), 2);
  int32_t value = 0;
  EXPECT_EQ(m_list.FindRecord(300, 2, value), zeroed);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(m_list.FindRecord(300, 3), nullptr);
  EXPECT_EQ(m_list.FindRecord(300, 0), nullptr);
  EXPECT_FALSE(m_list.RemoveRecord(300, 3));
  EXPECT_TRUE(m_list.RemoveRecord(300, 1));
  EXPECT_EQ(m_list.FindRecord(300, 1), zeroed);
  // The setting follows the record 139: adding it gave 2.5, removing it brings back the default.
  EXPECT_TRUE(m_list.RemoveRecord(139, 1));
  EXPECT_EQ(m_list.GetSetting(), 17.0);
}

TEST_F(HdrListTest, ReplaceRecordsReadsEveryItemBeforeWriting) {
  // The data belongs to a temporary that is gone after each statement, so the list must keep its
  // own copy.
  for (int32_t i = 1; i <= 3; ++i) m_list.AddRecord(129, 8, CRecord(8).Put<int32_t>(0, i).Bytes().data(), i);
  m_list.AddRecord(75, 20, nullptr, 0);
  Vyk::CHdrSubList sub;
  m_list.FillSubList(sub, 129, 8);
  ASSERT_EQ(sub.GetCount(), 3);
  // Reversed, through the list's own arrays.
  std::reverse(sub.Items().begin(), sub.Items().end());
  // The items now point at records 3, 2 and 1. Writing straight through would put 3 into record 1
  // before the last item reads it, giving 3, 2, 3 instead of 3, 2, 1.
  ASSERT_TRUE(m_list.ReplaceRecords(sub, 129, 8));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Get<int32_t>(m_list.FindRecord(129, n), 0), 4 - n);

  // Fewer items: the last records go; more: records are appended.
  m_list.FillSubList(sub, 129, 8);
  // The list holds 3, 2, 1 by now, so dropping two items from the front leaves the 1.
  sub.RemoveAt(0);
  sub.RemoveAt(0);
  ASSERT_TRUE(m_list.ReplaceRecords(sub, 129, 8));
  EXPECT_EQ(m_list.CountRecords(129), 1);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(129, 1), 0), 1);
  uint8_t extra[4] = {7, 0, 0, 0};
  // Filling starts the sub-list over, so with the added item it has two entries, not three.
  m_list.FillSubList(sub, 129, 8);
  sub.Add(extra, 4);  // shorter than the records: zero-padded
  ASSERT_TRUE(m_list.ReplaceRecords(sub, 129, 8));
  ASSERT_EQ(m_list.CountRecords(129), 2);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(129, 2), 0), 7);
  EXPECT_EQ(Get<int32_t>(m_list.FindRecord(129, 2), 4), 0);
  EXPECT_EQ(m_list.CountRecords(75), 1);
}

TEST_F(HdrListTest, UpdateEpochsReplacesOnlyMissingEpochsUnlessAll) {
  // The record 206 has to be there: a load without any transformation drops the records 247. The
  // integer at 8 is 2 where an epoch applies, and an epoch of 0.0 at 32 counts as missing.
  const CHeaderBlock block = CHeaderBlock()
                                 .Current(206, Pair(88, 1, 2))
                                 .Current(247, Pair(40, 1, 2).Put<int32_t>(8, 2).Put<double>(32, 2005.0))
                                 .Current(247, Pair(40, 1, 3).Put<int32_t>(8, 2).Put<double>(32, 0.0))
                                 .Current(247, Pair(40, 1, 4).Put<int32_t>(8, 1).Put<double>(32, 0.0));
  ASSERT_TRUE(Load(Current(block)));
  auto epoch = [this](int n) { return Get<double>(m_list.FindRecord(247, n), 32); };

  EXPECT_TRUE(m_list.UpdateEpochs(false, 2026.5));
  EXPECT_EQ(epoch(1), 2005.0);
  EXPECT_EQ(epoch(2), 2026.5);
  EXPECT_EQ(epoch(3), 0.0);  // not referred to an epoch
  // No epoch is missing any more, so nothing changes and the result is false.
  EXPECT_FALSE(m_list.UpdateEpochs(false, 2027.0));
  EXPECT_TRUE(m_list.UpdateEpochs(true, 2027.0));
  EXPECT_EQ(epoch(1), 2027.0);
  EXPECT_EQ(epoch(2), 2027.0);
  // All epochs are asked for, so the refusal comes from the year itself, and the stored epochs
  // stay as they were.
  EXPECT_FALSE(m_list.UpdateEpochs(true, 1899.0));
  EXPECT_EQ(epoch(1), 2027.0);

  // With the clock: today's decimal year.
  ASSERT_TRUE(Load(Current(block)));
  const double before = CVYKTime::GetCurrentDecimalYear();
  EXPECT_TRUE(m_list.UpdateEpochs(false));
  EXPECT_EQ(epoch(1), 2005.0);
  EXPECT_GE(epoch(2), before);
  // A hundredth of a year is about 3.65 days, ample for the time between the two clock readings.
  EXPECT_LT(epoch(2), before + 0.01);
}

}  // namespace
