// Survey systems, history items and histories, and position fixes: bodies laid out by hand,
// older versions, refused versions and truncations, and the building of pings from the point
// records of the older generation.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "FixData.h"
#include "History.h"
#include "RecordBytes.h"
#include "System.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;
using RecordTest::CBody;

namespace {

// A stored time is a record version of 1, the day number and the seconds within that day, 16 bytes
// in all.
CBody& Time(CBody& b, int32_t day, double seconds) { return b.I32(1).I32(day).F64(seconds); }
CBody& CompactString(CBody& b, const std::string& s) {
  // The length has to fit into one byte, so the helper is only good for texts up to 255
  // characters.
  b.U8(static_cast<uint8_t>(s.size()));
  for (char c : s) b.U8(static_cast<uint8_t>(c));
  return b;
}
CBody& Fixed128(CBody& b, const std::string& s) {
  b.U8(128);
  for (char c : s) b.U8(static_cast<uint8_t>(c));
  // The text must not be longer than 128 characters: the subtraction is unsigned and would wrap to
  // a huge number of zeros.
  return b.Zeros(128 - s.size());
}

CSystem SampleSystem() {
  CSystem s;
  s.SetName("MB");
  s.SetSystemID(4);
  s.SetType(CSystem::kMultibeam);
  std::array<double, 17> budget{};
  // Only the first and last of the 17 entries are set, so a body with the budget shifted or cut
  // short does not compare equal.
  budget[0] = 0.5;
  budget[16] = -2.0;
  s.SetErrorBudget(budget);
  s.SetValue(0, 3.5);
  s.SetValue(1, -1.0);
  return s;
}

CTransducer TransducerWithID(int32_t id, int pings) {
  CTransducer t;
  t.MutableHeader().transducerID = id;
  for (int i = 0; i < pings; ++i) {
    CPing p;
    // Times and ping IDs both count from 0, so two transducers built here contain pings with the
    // same times and IDs.
    p.SetTimeSeconds(i);
    p.SetPingID(static_cast<uint32_t>(i));
    t.Pings().push_back(p);
  }
  return t;
}

CPointData Point(double time, int32_t x, int32_t z1, int32_t z2, uint16_t tide, uint32_t status) {
  CPointData p;
  sPointDataValues& v = p.MutableValues();
  v.time = time;
  // System 2 and transducer 5 match those in Position, so points and positions built by these
  // helpers belong to one transducer. Coordinates and tide are in centimetres.
  v.systemID = 2;
  v.transducerID = 5;
  v.firstPosition = {x, 100, z1};
  v.secondPosition = {x, 100, z2};
  v.secondValue = tide;
  v.status = status;
  return p;
}

CTransducerData Position(double time, int32_t x) {
  CTransducerData d;
  // The braces follow the member order: time, system ID, transducer ID, position.
  d.MutableValues() = {time, 2, 5, {x, 200, 300}};
  return d;
}

}  // namespace

// --- system ----------------------------------------------------------------------------------

TEST(System, WritesVersion6ByteForByte) {
  CBody b;
  b.I32(6);
  CompactString(b, "MB");
  // ID and type are followed by the 17 budget doubles, written as the first, 15 zeros and the
  // last. A 16-bit count and the two values end the body.
  b.I32(4).I32(2).F64(0.5).Zeros(15 * 8).F64(-2.0).U16(2).F64(3.5).F64(-1.0);
  ASSERT_EQ(b.bytes().size(), 4u + 3u + 8u + 136u + 2u + 16u);
  CSystem s = SampleSystem();
  // Dereferencing the unique_ptr yields an lvalue from a temporary. The transducer lives only to
  // the end of this statement, so the system must not keep a reference to it.
  s.AddTransducer(*std::make_unique<CTransducer>(TransducerWithID(1, 2)));  // not part of the body
  EXPECT_EQ(RecordTest::SaveBytes(s, 3), b.bytes());

  CSystem back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back.GetVersion(), 6);
  EXPECT_EQ(back.GetName(), "MB");
  EXPECT_EQ(back.GetSystemID(), 4);
  EXPECT_EQ(back.GetType(), 2);
  EXPECT_EQ(back.GetErrorBudget(), SampleSystem().GetErrorBudget());
  EXPECT_EQ(back.GetValues(), (std::vector<double>{3.5, -1.0}));
  EXPECT_EQ(back.GetTransducerCount(), 0u);
  RecordTest::ExpectEveryTruncationRefused<CSystem>(b);
}

TEST(System, ReadsOlderVersions) {
  struct Case {
    const char* what;
    Bytes body;
    int32_t type;
    std::vector<double> values;
    bool budget;
  };
  auto head = [](int32_t version) {
    CBody b;
    b.I32(version);
    CompactString(b, "SB");
    b.I32(9);
    return b;
  };
  CBody v1 = head(1);
  CBody v2 = head(2);
  v2.I32(3);
  CBody v3 = head(3);
  // Version 3 stores a single int32 in place of the counted doubles. It becomes the first value,
  // 250.0.
  v3.I32(3).I32(250);
  CBody v4 = head(4);
  // All three doubles have to be consumed although only two values are kept. Otherwise the third
  // would be left unread and the check for 0 remaining bytes would fail.
  v4.I32(3).U16(3).F64(1.0).F64(2.0).F64(3.0);
  CBody v4one = head(4);
  v4one.I32(3).U16(1).F64(8.0);
  CBody v5 = head(5);
  v5.I32(1).F64(7.0).Zeros(16 * 8).U16(2).F64(4.0).F64(5.0);
  const Case cases[] = {
      {"version 1: name and ID", v1, 0, {-6.0, -7.0}, false},
      {"version 2 adds the type", v2, 3, {-6.0, -7.0}, false},
      {"version 3: the int32 sets the first value only", v3, 3, {250.0, -7.0}, false},
      {"version 4 announcing 3 values consumes three", v4, 3, {1.0, 2.0}, false},
      {"version 4 with one value keeps the second", v4one, 3, {8.0, -7.0}, false},
      {"version 5 with the error budget", v5, 1, {4.0, 5.0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSystem s;
    // Values that no file contains are set first, so the expected lists show exactly which entries
    // a version leaves untouched.
    s.SetValue(0, -6.0);
    s.SetValue(1, -7.0);
    EXPECT_EQ(RecordTest::LoadBytes(s, c.body), 0u);
    EXPECT_EQ(s.GetName(), "SB");
    EXPECT_EQ(s.GetSystemID(), 9);
    EXPECT_EQ(s.GetType(), c.type);
    EXPECT_EQ(s.GetValues(), c.values);
    EXPECT_EQ(s.GetErrorBudget()[0], c.budget ? 7.0 : 0.0);
    RecordTest::ExpectEveryTruncationRefused<CSystem>(c.body);
  }
  // 0 and 7 lie just outside the accepted versions 1 to 6, and -1 checks that the number is
  // compared as signed.
  for (int32_t bad : {0, 7, -1}) {
    CSystem s;
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(s, CBody().I32(bad)); }, 7, "KVD SYSTEM");
  }
}

TEST(System, AssignmentKeepsLeadingTransducersAndRelinksThem) {
  CSystem two = SampleSystem();
  CTransducer a = TransducerWithID(1, 2), b = TransducerWithID(2, 1);
  two.AddTransducer(a);
  two.AddTransducer(b);
  CSystem three;
  for (int id : {7, 8, 9}) {
    CTransducer t = TransducerWithID(id, 0);
    three.AddTransducer(t);
  }
  CTransducer* first = three.GetTransducer(0);
  // Three transducers become two: the surplus one goes, and the leading objects are assigned in
  // place, so the pointer taken before remains usable.
  three = two;
  ASSERT_EQ(three.GetTransducerCount(), 2u);
  EXPECT_EQ(three.GetTransducer(0), first);  // the object is kept, now equal to the other's
  EXPECT_EQ(*three.GetTransducer(0), *two.GetTransducer(0));
  // The link back to the owner must not be copied along with the rest, or it would lead to the
  // source system.
  EXPECT_EQ(three.GetTransducer(1)->GetSystem(), &three);
  EXPECT_EQ(three, two);

  CSystem copy(two);
  ASSERT_EQ(copy.GetTransducerCount(), 2u);
  // Copy construction has no objects to reuse, so it makes its own transducers, each linked to the
  // new system.
  EXPECT_NE(copy.GetTransducer(0), two.GetTransducer(0));
  EXPECT_EQ(copy.GetTransducer(0)->GetSystem(), &copy);
  EXPECT_EQ(copy.GetPingCount(), 3u);
}

TEST(System, AddTransducerMergesBySameIDAndCopyHeaderDropsPings) {
  CSystem s = SampleSystem();
  CTransducer a = TransducerWithID(1, 2);
  s.AddTransducer(a);
  CTransducer again = TransducerWithID(1, 3);
  // The ID is already present, so the pings move into the existing transducer: 2 + 3 = 5. Times 0
  // and 1 occur in both and are not reduced to one ping each.
  s.AddTransducer(again);
  EXPECT_EQ(s.GetTransducerCount(), 1u);
  EXPECT_EQ(s.GetPingCount(), 5u);
  EXPECT_EQ(s.FindTransducer(1), s.GetTransducer(0));
  EXPECT_EQ(s.FindTransducer(2), nullptr);

  // The header copy keeps the transducers themselves and drops only their pings.
  const CSystem header = s.CopyHeader();
  EXPECT_EQ(header.GetName(), "MB");
  EXPECT_EQ(header.GetTransducerCount(), 1u);
  EXPECT_EQ(header.GetPingCount(), 0u);
  EXPECT_EQ(header.GetValues(), s.GetValues());
  EXPECT_TRUE(s.HasValues());
  EXPECT_FALSE(CSystem().HasValues());
  EXPECT_TRUE(s.IsCoverageType());
  s.SetType(6);
  EXPECT_FALSE(s.IsCoverageType());
}

TEST(System, PointStatistics) {
  CSystem s;
  // Heights come from the second position, 150 and -50 cm, with a mean of 0.5 m. The rejected
  // point would otherwise supply the highest value and the latest time. The times are stored out
  // of order, so the range has to be searched for.
  s.PointData() = {Point(10, 0, 0, 150, 0, kStatusValid), Point(5, 0, 0, -50, 0, kStatusValid),
                   Point(99, 0, 0, 9999, 0, kStatusReject1)};
  EXPECT_DOUBLE_EQ(s.GetLowestPointHeight(), -0.5);
  EXPECT_DOUBLE_EQ(s.GetHighestPointHeight(), 1.5);
  EXPECT_DOUBLE_EQ(s.GetMeanPointHeight(), 0.5);
  double a, b;
  EXPECT_TRUE(s.GetPointTimeRange(a, b));
  EXPECT_EQ(a, 5.0);
  EXPECT_EQ(b, 10.0);
  CSystem none;
  EXPECT_FALSE(none.GetPointTimeRange(a, b));
  // Without points the search for the lowest height leaves its starting value, the largest finite
  // double. Callers have to check for points first.
  EXPECT_EQ(none.GetLowestPointHeight(), 1.7976931348623157e308);
  EXPECT_EQ(none.GetMeanPointHeight(), 0.0);
}

TEST(System, FinishLoadingOneToOneGivesSingleBeam) {
  CSystem s;
  for (int i = 0; i < 3; ++i) {
    s.TransducerData().push_back(Position(100.0 + i, 1000 * i));
    s.PointData().push_back(Point(100.0 + i, 1000 * i, 500, 450, 0, 0));
  }
  // One point for each transducer time makes a single-beam system of type 1. The loaded point and
  // transducer lists are turned into pings and then emptied.
  ASSERT_TRUE(s.FinishLoading());
  EXPECT_EQ(s.GetType(), 1);
  EXPECT_TRUE(s.TransducerData().empty());
  EXPECT_TRUE(s.PointData().empty());
  ASSERT_EQ(s.GetTransducerCount(), 1u);
  const CTransducer& t = *s.GetTransducer(0);
  EXPECT_EQ(t.GetSystemID(), 2);
  EXPECT_EQ(t.GetTransducerID(), 5);
  ASSERT_EQ(t.Pings().size(), 3u);
  const CPing& p = t.Pings()[2];
  // The ping's time and position come from the transducer record: 2000 cm is x 20 and 300 cm is z
  // 3.
  EXPECT_EQ(p.GetTimeSeconds(), 102.0);
  EXPECT_DOUBLE_EQ(p.GetPosition().x, 20.0);
  EXPECT_DOUBLE_EQ(p.GetPosition().z, 3.0);
  ASSERT_EQ(p.GetFootprintCount(), 1u);
  // The footprint takes the point's second position, 450 cm, and the raw entry the first, 500 cm.
  // The point's status was 0, so the valid bit checked below was computed on the way.
  EXPECT_NEAR(p.GetFootprintPosition(0).z, 4.5, 1e-9);
  EXPECT_NEAR(p.GetSourceFootprintPosition(0).z, 5.0, 1e-9);
  EXPECT_TRUE(p.GetFootprint(0).status & kStatusValid);
}

TEST(System, FinishLoadingTwoPointsPerTimeGivesMultibeam) {
  CSystem s;
  for (int i = 0; i < 3; ++i) {
    s.TransducerData().push_back(Position(100.0 + i, 0));
    s.PointData().push_back(Point(100.0 + i, 0, 0, 0, 0, 0));
    // A second point with the same time joins the same ping. This is what makes the type 2,
    // multibeam, and the beams are numbered 0 and 1 in the order of the points.
    s.PointData().push_back(Point(100.0 + i, 100, 0, 0, 0, 0));
  }
  ASSERT_TRUE(s.FinishLoading());
  EXPECT_EQ(s.GetType(), 2);
  const CTransducer& t = *s.GetTransducer(0);
  for (const CPing& p : t.Pings()) {
    ASSERT_EQ(p.GetFootprintCount(), 2u);
    EXPECT_EQ(p.GetFootprint(1).beamID, 1);
  }
  EXPECT_EQ(s.GetFootprintCount(), 6u);
}

TEST(System, FinishLoadingPointsOnlyAndTide) {
  CSystem s;
  s.PointData().push_back(Point(50.0, 300, 0, 1000, 25, kStatusTide));  // tide 0.25 m
  s.PointData().push_back(Point(60.0, 400, 0, 1000, 0, 0));
  // There are no transducer records, so each point becomes a ping of its own, placed at the
  // point's first position, and the system gets type 4.
  ASSERT_TRUE(s.FinishLoading());
  EXPECT_EQ(s.GetType(), 4);
  const CTransducer& t = *s.GetTransducer(0);
  ASSERT_EQ(t.Pings().size(), 2u);
  const CPing& tided = t.Pings()[0];
  EXPECT_EQ(tided.GetTideField(), 25);
  EXPECT_TRUE(tided.GetStatus() & kStatusTide);
  // The footprint was placed 0.25 lower, then the ping's validated position (from the first
  // point position, z 0) was raised by the tide: the offset keeps the lowering.
  EXPECT_NEAR(tided.GetFootprintOffset(0).z, 10.0 - 0.25, 1e-9);
  // Ping and footprint still fit together: 0.25 + 9.75 gives the point's second height of 10 m.
  EXPECT_NEAR(tided.GetPosition().z, 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(t.Pings()[1].GetPosition().x, 4.0);

  CSystem empty;
  // With neither points nor positions there is nothing to build, and the result is false.
  EXPECT_FALSE(empty.FinishLoading());
}

// --- history -----------------------------------------------------------------------------------

TEST(HistoryItem, WritesForms3And2ByteForByte) {
  const CHistoryItem item(5, CVYKTime(2020, 1, 2, 0, 0, 10.5), CVYKTime(2020, 1, 2, 1, 0, 0.0), "ann", "tide");
  // The time is midnight, so dividing by 86400 leaves no fraction. The result, 58850, is the
  // Modified Julian Date of that day.
  const int32_t day = CVYKTime(2020, 1, 2, 0, 0, 0.0).GetSeconds() / 86400;
  ASSERT_EQ(day, 58850);
  CBody form3;
  form3.I32(3).I32(5);
  Fixed128(form3, "ann");
  Fixed128(form3, "tide");
  Time(form3, day, 10.5);
  Time(form3, day, 3600.0);
  // Form 0 selects the current layout, the same as form 3, with both texts in fields of 128
  // characters. Form 2 stores them with their actual length.
  EXPECT_EQ(RecordTest::SaveBytes(item, 0), form3.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(item, 3), form3.bytes());

  CBody form2;
  form2.I32(2).I32(5);
  CompactString(form2, "ann");
  CompactString(form2, "tide");
  Time(form2, day, 10.5);
  Time(form2, day, 3600.0);
  EXPECT_EQ(RecordTest::SaveBytes(item, 2), form2.bytes());

  for (const Bytes* body : {&form3.bytes(), &form2.bytes()}) {
    CHistoryItem back;
    EXPECT_EQ(RecordTest::LoadBytes(back, *body), 0u);
    EXPECT_EQ(back, item);
    EXPECT_EQ(back.GetActionText(), "Validate");
    RecordTest::ExpectEveryTruncationRefused<CHistoryItem>(*body);
  }
  // Version 1 can be read but not written. The tags differ as well: saving reports "HISTORY ITEM",
  // while loading puts "KVD" in front.
  RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(item, 1); }, 7, "HISTORY ITEM");
  CHistoryItem x;
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().I32(4)); }, 7, "KVD HISTORY ITEM");
}

TEST(HistoryItem, LongTextIsCutTo128AndVersion1KeepsUserAndComment) {
  // 130 characters do not fit into the fixed field, so the last two are lost on saving and the
  // item read back differs from the one saved.
  const CHistoryItem item(1, CVYKTime(), CVYKTime(), std::string(130, 'u'), "c");
  CHistoryItem back;
  RecordTest::LoadBytes(back, RecordTest::SaveBytes(item, 3));
  EXPECT_EQ(back.GetUser(), std::string(128, 'u'));

  CBody v1;
  v1.I32(1).I32(10);
  Time(v1, 1, 2.0);
  Time(v1, 1, 3.0);
  // Version 1 has no user or comment in its body, so loading into a used object leaves the old
  // texts in place.
  CHistoryItem old(1, CVYKTime(), CVYKTime(), "kept", "also kept");
  EXPECT_EQ(RecordTest::LoadBytes(old, v1), 0u);
  EXPECT_EQ(old.GetAction(), 10);
  EXPECT_EQ(old.GetActionText(), "Track Import");
  EXPECT_EQ(old.GetUser(), "kept");
  EXPECT_EQ(old.GetLoadedVersion(), 1);
  EXPECT_EQ(CHistoryItem::ActionText(12), "");
}

TEST(History, WritesForms0And1ByteForByte) {
  CHistory h;
  h.Append(CHistoryItem(1, CVYKTime(), CVYKTime(), "u", ""));
  h.Append(CHistoryItem(2, CVYKTime(), CVYKTime()));
  auto item3 = [](CBody& b, int32_t action, const std::string& user) {
    b.I32(3).I32(action);
    Fixed128(b, user);
    Fixed128(b, "");
    // A default time is stored as day 0 with -1 seconds.
    Time(b, 0, -1.0);
    Time(b, 0, -1.0);
  };
  auto item2 = [](CBody& b, int32_t action, const std::string& user) {
    b.I32(2).I32(action);
    CompactString(b, user);
    CompactString(b, "");
    Time(b, 0, -1.0);
    Time(b, 0, -1.0);
  };
  CBody form0;
  // The history version decides the item version: history 2 holds items of version 3, history 1
  // items of version 2.
  form0.I32(2).I32(2);
  item3(form0, 1, "u");
  item3(form0, 2, "");
  EXPECT_EQ(RecordTest::SaveBytes(h, 0), form0.bytes());
  EXPECT_EQ(RecordTest::SaveBytes(h, 2), form0.bytes());
  CBody form1;
  form1.I32(1).I32(2);
  item2(form1, 1, "u");
  item2(form1, 2, "");
  EXPECT_EQ(RecordTest::SaveBytes(h, 1), form1.bytes());

  for (const Bytes* body : {&form0.bytes(), &form1.bytes()}) {
    CHistory back;
    back.Append(CHistoryItem(9, CVYKTime(), CVYKTime()));  // emptied by Load
    EXPECT_EQ(RecordTest::LoadBytes(back, *body), 0u);
    EXPECT_EQ(back, h);
  }
  EXPECT_EQ(CHistory().GetVersion(), 2);
  RecordTest::ExpectArchiveError([&] { RecordTest::SaveBytes(h, 3); }, 7, "HISTORY");
  CHistory x;
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(x, CBody().I32(3)); }, 7, "KVD HISTORY");
  RecordTest::ExpectEveryTruncationRefused<CHistory>(form1);
}

TEST(History, EachItemIsReadIntoAClearedObject) {
  CBody b;
  b.I32(2).I32(2);
  b.I32(2).I32(5);
  CompactString(b, "previous user");
  CompactString(b, "previous comment");
  Time(b, 0, -1.0);
  Time(b, 0, -1.0);
  // If the loader reused one item object for the whole list, this item would show "previous user",
  // because loading version 1 does not touch the texts.
  b.I32(1).I32(6);  // version 1 carries no user and comment
  Time(b, 0, -1.0);
  Time(b, 0, -1.0);
  CHistory h;
  EXPECT_EQ(RecordTest::LoadBytes(h, b), 0u);
  ASSERT_EQ(h.Items().size(), 2u);
  EXPECT_EQ(h.Items()[1].GetUser(), "");
  EXPECT_EQ(h.Items()[1].GetComment(), "");
}

TEST(History, RefusesImpossibleCounts) {
  for (int32_t count : {-1, 2, 44739243}) {
    SCOPED_TRACE(count);
    CBody b;
    // After the count there is exactly one version 1 item: 4 + 4 + 16 + 16 = 40 bytes. A count of
    // 2 would need at least 80, so it is refused before any item is read.
    b.I32(2).I32(count).I32(1).I32(1);  // one short item at most
    Time(b, 0, -1.0);
    Time(b, 0, -1.0);
    CHistory h;
    RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(h, b); }, 7, "KVD HISTORY");
  }
}

TEST(History, FindsCountsAndReplacesByAction) {
  CHistory h;
  EXPECT_EQ(h.CountByAction(1), 0);
  EXPECT_EQ(h.FindByAction(1, -1), nullptr);
  EXPECT_FALSE(h.GetActionTime(1, 1, -1) == CVYKTime(1.0));
  h.Append(CHistoryItem(1, CVYKTime(10.0), CVYKTime(20.0), "first", ""));
  h.Append(CHistoryItem(2, CVYKTime(), CVYKTime()));
  h.Append(CHistoryItem(1, CVYKTime(30.0), CVYKTime(40.0), "second", ""));
  EXPECT_EQ(h.CountByAction(1), 2);
  // The second argument picks among the matches: 1 is the first one, while -1, 0 and a number
  // beyond the matches all give the last.
  EXPECT_EQ(h.FindByAction(1, -1)->GetUser(), "second");
  EXPECT_EQ(h.FindByAction(1, 0)->GetUser(), "second");
  EXPECT_EQ(h.FindByAction(1, 1)->GetUser(), "first");
  EXPECT_EQ(h.FindByAction(1, 5)->GetUser(), "second");
  // The middle argument chooses the time: 1 the start, 2 the end. Other values such as 3 give an
  // unset time, recognised by its -1 seconds.
  EXPECT_EQ(h.GetActionTime(1, 1, 1), CVYKTime(10.0));
  EXPECT_EQ(h.GetActionTime(1, 2, -1), CVYKTime(40.0));
  EXPECT_EQ(h.GetActionTime(1, 3, -1).GetSecondsOfDay(), -1.0);
  // Only the last item with the same action is replaced, here index 2, and it keeps its place. An
  // action not present yet is appended.
  h.AddOrReplace(CHistoryItem(1, CVYKTime(), CVYKTime(), "third", ""));
  EXPECT_EQ(h.Items().size(), 3u);
  EXPECT_EQ(h.Items()[2].GetUser(), "third");
  EXPECT_EQ(h.Items()[0].GetUser(), "first");
  h.AddOrReplace(CHistoryItem(7, CVYKTime(), CVYKTime()));
  EXPECT_EQ(h.Items().size(), 4u);
}

// --- fix -----------------------------------------------------------------------------------------

TEST(FixData, WritesVersion2AndReadsVersion1) {
  CFixData f;
  // The time is beyond the 32-bit range and has a fraction that a double holds exactly, so any
  // narrowing on the way would show.
  f.Set(17, 5000000000.5);
  f.SetPosition(1.0, -2.0, 3.25);
  CBody b;
  b.U8(2).I32(17).F64(5000000000.5).F64(1.0).F64(-2.0).F64(3.25);
  // The size is 1 + 4 + 8 + 3 * 8 = 37 bytes. The form argument has no effect on the layout.
  ASSERT_EQ(b.bytes().size(), 37u);
  EXPECT_EQ(RecordTest::SaveBytes(f, 9), b.bytes());
  CFixData back;
  EXPECT_EQ(RecordTest::LoadBytes(back, b), 0u);
  EXPECT_EQ(back, f);
  EXPECT_EQ(back.GetTime().GetSeconds(), 5000000000.5);
  RecordTest::ExpectEveryTruncationRefused<CFixData>(b);

  CFixData old;
  // Version 1 ends after the time and carries no position, so the coordinates of the new object
  // stay 0.
  EXPECT_EQ(RecordTest::LoadBytes(old, CBody().U8(1).I32(3).F64(7.0)), 0u);
  EXPECT_EQ(old.GetFixNumber(), 3);
  EXPECT_EQ(old.GetTimeSeconds(), 7.0);
  EXPECT_EQ(old.Values().x, 0.0);
  RecordTest::ExpectArchiveError([&] { RecordTest::LoadBytes(old, CBody().U8(3)); }, 7, "KVD FIX");
}
