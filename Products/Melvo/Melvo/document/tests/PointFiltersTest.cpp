// The eight point-by-point filters: what each accepts as parameters and what it does to a point.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>

#include "FilterFactory.h"
#include "LittleEndian.h"
#include "PointFilters.h"
#include "UserInterface.h"

using namespace Vyk::Melvo::Filters;

namespace {

// Hands out given points and answers transducer positions by ping.
class CListReader : public CReaderBase {
 public:
  bool Prepare() override { return true; }
  bool Commit() override { return true; }
  // Points leave the queue as they are read, so a list serves one pass. Once it is empty, Next
  // returns false and leaves p untouched.
  bool Next(FilterPoint& p) override {
    if (points.empty()) return false;
    p = points.front();
    points.pop_front();
    return true;
  }
  bool Write(const FilterPoint&) override { return true; }
  // Only the last value per key is kept, which lets a test look up what a filter asked of its
  // input.
  void SetOption(int key, int value) override { options[key] = value; }
  // A ping with no entry returns false and leaves out untouched. The refraction test uses ping 9
  // for this case.
  bool GetTransducerPosition(uint32_t ping, TransducerPosition& out) override {
    const auto it = transducers.find(ping);
    if (it == transducers.end()) return false;
    out = it->second;
    return true;
  }
  std::deque<FilterPoint> points;
  std::map<uint32_t, TransducerPosition> transducers;
  std::map<int, int> options;
};

// SetParameter takes raw bytes with their length, and the length is part of what it checks. The
// integer therefore goes in as exactly four little-endian bytes, and SetDouble passes eight.
bool SetInt(CMelvoFilterBase& f, int id, int32_t v, bool interactive = false) {
  uint8_t b[4];
  Vyk::LE::Put<int32_t>(b, v);
  return f.SetParameter(id, b, 4, interactive);
}
bool SetDouble(CMelvoFilterBase& f, int id, double v, bool interactive = false) {
  uint8_t b[8];
  Vyk::LE::Put<double>(b, v);
  return f.SetParameter(id, b, 8, interactive);
}

// The imported height is fixed at -7, a value the tests do not pass as z, so a result built on the
// imported height cannot be mistaken for one built on the current height.
FilterPoint Point(double z, uint16_t flags = 0, int32_t beam = 0, uint32_t online = 0) {
  FilterPoint p;
  p.z = z;
  p.importedZ = -7.0;
  p.flags = flags;
  p.beam = beam;
  p.onlineFlags = online;
  return p;
}

}  // namespace

TEST(PointFilters, SetParameterAcceptsExactlyTheIdsAndSizesOfEachFilter) {
  struct sCase {
    FilterKind kind;
    int id;
    int size;  // 4: integer 1 or choice, 8: double
    // Converted to double when size is 8.
    int32_t value;
    bool accepted;
  };
  // The row pairs mark the limits: choice 11 of the online flags is taken, 12 and -1 are refused.
  // The raw value rows give 0x12 to id 0xFFFC and 0x21 to 0xFFFE, the other way round from the raw
  // value test below, and both are taken. Beam -5 passes because these calls are not interactive.
  const sCase cases[] = {
      {kFilterClipAbove, 0xFFFF, 8, 0, true},     {kFilterClipAbove, 0xFFFF, 4, 0, false},
      {kFilterClipAbove, 0xFFFE, 8, 0, false},    {kFilterClipBelow, 0xFFFF, 8, 0, true},
      {kFilterOnlineFlags, 0xFFFF, 4, 11, true},  {kFilterOnlineFlags, 0xFFFF, 4, 12, false},
      {kFilterOnlineFlags, 0xFFFF, 4, -1, false}, {kFilterOnlineFlags, 0xFFFE, 4, 0, false},
      {kFilterDisablePoints, 0xFFFE, 4, 2, true}, {kFilterDisablePoints, 0xFFFE, 4, 3, false},
      {kFilterDisablePoints, 0xFFFF, 4, 1, false}, {kFilterRemoveBeams, 0xFFFE, 4, 5, true},
      {kFilterRemoveBeams, 0xFFFF, 4, -5, true},  {kFilterRemoveBeams, 0xFFFD, 4, 5, false},
      {kFilterRemoveBeams, 0xFFFF, 8, 5, false},  {kFilterRawValue, 0xFFFD, 4, 2, true},
      {kFilterRawValue, 0xFFFC, 4, 0x12, true},   {kFilterRawValue, 0xFFFE, 4, 0x21, true},
      {kFilterRawValue, 0xFFFE, 4, 3, false},     {kFilterRawValue, 0xFFFF, 4, 1, false},
      {kFilterZShift, 0xFFFD, 4, 2, true},        {kFilterZShift, 0xFFFD, 4, 0x11, false},
      {kFilterZShift, 0xFFFE, 4, 0x12, true},     {kFilterZShift, 0xFFFF, 8, 0, true},
      {kFilterZShift, 0xFFFF, 4, 0, false},       {kFilterRefraction, 0x1001, 8, 0, true},
      {kFilterRefraction, 0x1002, 8, 0, true},    {kFilterRefraction, 0x1003, 8, 0, false},
      {kFilterRefraction, 0x1001, 4, 0, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << FilterClasses()[c.kind].className << " id " << c.id << " size " << c.size);
    // A new filter for each row keeps an accepted value from influencing the next row.
    auto filter = CreateFilter(c.kind);
    const bool result = c.size == 8 ? SetDouble(*filter, c.id, c.value) : SetInt(*filter, c.id, c.value);
    EXPECT_EQ(result, c.accepted);
    // Checked for accepted rows too, so a correct id and size do not make up for a missing value.
    EXPECT_FALSE(filter->SetParameter(c.id, nullptr, c.size, false)) << "a null value is refused";
  }
  FilterRefraction refraction;
  // The two refraction parameters differ in sign rules: 0x1001, the refractor depth, refuses a
  // negative value, while 0x1002, the velocity correction, may be negative.
  EXPECT_FALSE(SetDouble(refraction, 0x1001, -1.0));
  EXPECT_TRUE(SetDouble(refraction, 0x1002, -30.0));
}

TEST(PointFilters, NamesModeWordsAndClassIds) {
  const std::pair<FilterKind, uint32_t> modes[] = {{kFilterOnlineFlags, 0x100}, {kFilterClipAbove, 0x8},
                                                   {kFilterClipBelow, 0x8},     {kFilterRawValue, 0x200},
                                                   {kFilterRemoveBeams, 0x80},  {kFilterDisablePoints, 0},
                                                   {kFilterZShift, 0x20F},      {kFilterRefraction, 0x4F},
                                                   {kFilterSurfaceSpline, 0xE0FFF}, {kFilterVerticalSurfaceSpline, 0x10237},
                                                   {kFilterSUCT, 0xE0FFF},      {kFilterDecimation, 0x1E0FFF},
                                                   {kFilterSoundings, 0x1E0FFF}};
  for (auto [kind, mode] : modes) {
    auto filter = CreateFilter(kind);
    // Must be fatal, since the lines below dereference the filter.
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetModeFlags(), mode) << kind;
    EXPECT_EQ(filter->GetClassId(), FilterClasses()[kind].id);
    // Creation by index and creation by GUID have to lead to the same class.
    EXPECT_EQ(CreateFilter(FilterClasses()[kind].id)->GetClassId(), FilterClasses()[kind].id);
  }
  // An index or GUID that belongs to no filter gives null, so callers have to check the result.
  EXPECT_EQ(CreateFilter(13), nullptr);
  EXPECT_EQ(CreateFilter(GUID{}), nullptr);
  FilterRawValue raw;
  // The mode word follows the parameters: the plain raw value filter reports 0x200, and choosing
  // 0x11 here adds 0x8, giving 0x208.
  EXPECT_TRUE(SetInt(raw, 0xFFFE, 0x11));
  EXPECT_EQ(raw.GetModeFlags(), 0x208u);
  EXPECT_EQ(raw.GetParameterText(0xFFFC), "Enable soundings disabled at import");
  EXPECT_EQ(raw.GetParameterText(0x1234), "");
}

TEST(PointFilters, ClipsKeepPointsAtTheLevel) {
  FilterClipAbove above;
  FilterClipBelow below;
  // Applied before any level is set, so this point tests the built-in level.
  FilterPoint p = Point(10000.5);
  above.Apply(p);
  EXPECT_EQ(p.flags, 1) << "default level 10000";
  ASSERT_TRUE(SetDouble(above, 0xFFFF, -3.0));
  ASSERT_TRUE(SetDouble(below, 0xFFFF, -3.0));
  // Both comparisons are strict: -3.0 passes both filters, -2.99 is flagged only by the upper clip
  // and -3.01 only by the lower one.
  for (double z : {-3.0, -2.99, -3.01}) {
    FilterPoint a = Point(z), b = Point(z);
    above.Apply(a);
    below.Apply(b);
    EXPECT_EQ(a.flags, z > -3.0 ? 1 : 0) << z;
    EXPECT_EQ(b.flags, z < -3.0 ? 1 : 0) << z;
  }
}

TEST(PointFilters, OnlineFlagsAndDisablePoints) {
  FilterOnlineFlags online;
  FilterPoint p = Point(0, 0, 0, 0xFFF);
  online.Apply(p);
  EXPECT_EQ(p.flags, 0) << "no flag chosen: nothing rejected";
  ASSERT_TRUE(SetInt(online, 0xFFFF, 3));  // quality blocking: 0x800
  // 0x7FF sets every bit below 0x800, which shows that the other online flags have no say once
  // this one is chosen.
  for (uint32_t bits : {0x800u, 0x7FFu}) {
    FilterPoint q = Point(0, 0, 0, bits);
    online.Apply(q);
    EXPECT_EQ(q.flags, bits == 0x800 ? 1 : 0);
  }
  FilterDisablePoints disable;
  FilterPoint a = Point(0);
  disable.Apply(a);
  EXPECT_EQ(a.flags, 1);
  // With choice 2 the result depends on flag 0x100: a point without it stays valid, and one with
  // it also gets bit 0, 0x100 | 1 = 0x101.
  ASSERT_TRUE(SetInt(disable, 0xFFFE, 2));
  FilterPoint b = Point(0), c = Point(0, 0x100);
  disable.Apply(b);
  disable.Apply(c);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(c.flags, 0x101);
}

TEST(PointFilters, RemoveBeamsSwapsAReversedRange) {
  FilterRemoveBeams beams;
  ASSERT_TRUE(SetInt(beams, 0xFFFE, 200));
  ASSERT_TRUE(SetInt(beams, 0xFFFF, 100));
  // Both ends of the range are included: 100 and 200 are flagged, 99 and 201 are not.
  for (int beam : {99, 100, 150, 200, 201}) {
    FilterPoint p = Point(0, 0, beam);
    beams.Apply(p);
    EXPECT_EQ(p.flags, beam >= 100 && beam <= 200 ? 1 : 0) << beam;
  }
  EXPECT_EQ(beams.First(), 100);
  EXPECT_EQ(beams.Last(), 200);
}

TEST(PointFilters, NegativeValuesAskedInteractivelyShowTheirMessage) {
  Vyk::Ui::CRecordingUserInterface ui;
  // The recording sink has to be in place before the interactive calls, or their messages would
  // not reach it.
  Vyk::Ui::CScopedUserInterface scope(ui);
  FilterRemoveBeams beams;
  EXPECT_FALSE(SetInt(beams, 0xFFFE, -1, true));
  FilterZShift shift;
  EXPECT_FALSE(SetDouble(shift, 0xFFFF, -0.5, true));
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].text, "Beam numbers can not be negative.");
  EXPECT_EQ(ui.Messages()[1].text, "The vertical shift value may not be negative.");
  // Not interactive: stored, no message; the shift as its absolute value.
  EXPECT_TRUE(SetDouble(shift, 0xFFFF, -0.5));
  EXPECT_EQ(ui.Messages().size(), 2u);
  FilterPoint p = Point(-4.0);
  shift.Apply(p);
  // The default choices raise the point from its current height: -4.0 + 0.5 = -3.5.
  EXPECT_EQ(p.z, -3.5);
  EXPECT_EQ(p.status, kStatusHeightChanged);
  // Direction and starting height are both changed here. The four possible results, -3.5, -4.5,
  // -6.5 and -7.5, all differ, so -7.0 - 0.5 = -7.5 proves that both choices took effect.
  ASSERT_TRUE(SetInt(shift, 0xFFFD, 2));
  ASSERT_TRUE(SetInt(shift, 0xFFFE, 0x12));
  FilterPoint q = Point(-4.0);
  shift.Apply(q);
  EXPECT_EQ(q.z, -7.5) << "deeper, from the imported height";
}

TEST(PointFilters, RawValueWithItsThreeOptions) {
  struct sCase {
    int32_t reEnable, reset, importDisabled;
    uint16_t flagsIn, flagsOut;
    double zOut;
  };
  // Choice 1 for reEnable clears bit 0, except that a point with 0x100 follows importDisabled:
  // 0x21 clears its bit 0 and 0x22 keeps it. Flag 0x100 itself survives. Re-enabling turns 0x0E01
  // into 0, but 0x1A01 loses only bit 0. Reset 0x11 alone decides whether z becomes the imported
  // -7.
  const sCase cases[] = {
      {1, 0x11, 0x21, 0x0001, 0x0000, -7.0},  {1, 0x11, 0x21, 0x0101, 0x0100, -7.0},
      {1, 0x11, 0x22, 0x0101, 0x0101, -7.0},  {2, 0x12, 0x22, 0x0001, 0x0001, -2.0},
      {2, 0x12, 0x21, 0x0101, 0x0100, -2.0},  {1, 0x12, 0x22, 0x0E01, 0x0000, -2.0},
      {1, 0x12, 0x22, 0x1A01, 0x1A00, -2.0},  {2, 0x12, 0x22, 0x0E01, 0x0E01, -2.0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reEnable << " " << c.reset << " " << c.importDisabled << " " << c.flagsIn);
    FilterRawValue raw;
    ASSERT_TRUE(SetInt(raw, 0xFFFD, c.reEnable));
    ASSERT_TRUE(SetInt(raw, 0xFFFE, c.reset));
    ASSERT_TRUE(SetInt(raw, 0xFFFC, c.importDisabled));
    FilterPoint p = Point(-2.0, c.flagsIn);
    raw.Apply(p);
    EXPECT_EQ(p.flags, c.flagsOut);
    EXPECT_EQ(p.z, c.zOut);
    // The status depends on the height reset only; clearing a rejection flag does not mark the
    // point.
    EXPECT_EQ(p.status, c.reset == 0x11 ? kStatusHeightChanged : 0u);
  }
  // Attached, it asks its input for rejected points when it re-enables them.
  for (int32_t reEnable : {1, 2}) {
    FilterRawValue raw;
    // Set before Attach, because the filter passes the option to its input when it is attached.
    ASSERT_TRUE(SetInt(raw, 0xFFFD, reEnable));
    CListReader input;
    raw.Attach(&input);
    // A key that was never set reads as 0 through operator[], so for choice 2 this holds whether
    // the filter sent 0 or nothing.
    EXPECT_EQ(input.options[kOptionSkipRejected], reEnable == 1 ? 1 : 0);
  }
}

TEST(PointFilters, RefractionCorrectsOnlyPointsBelowTheRefractor) {
  FilterRefraction refraction;
  CListReader input;
  input.transducers[1] = {0.0, 0.0, -1.0f};
  auto point = [](double x, double z, int ping) {
    FilterPoint p = Point(z);
    p.x = x;
    p.pingIndex = ping;
    return p;
  };
  // Next delivers these in order, so each block of checks below belongs to the point at the same
  // place in this list.
  input.points = {point(3.0, -5.0, 1), point(3.0, 2.0, 1), point(3.0, -5.0, 9), point(3.0, -1.0, 1)};
  refraction.Attach(&input);
  FilterPoint p;
  ASSERT_TRUE(refraction.Next(p));
  EXPECT_NEAR(p.z, -5.0, 1e-9) << "below the transducer: unchanged";
  // The status says that a correction was computed, not that z differs: with depth and velocity
  // correction at 0 the height comes out the same and is still marked.
  EXPECT_EQ(p.status, kStatusHeightChanged);
  ASSERT_TRUE(refraction.Next(p));
  EXPECT_EQ(p.z, 2.0) << "above the transducer, so above a refractor at depth 0: left as it is";
  EXPECT_EQ(p.status, 0u);
  ASSERT_TRUE(refraction.Next(p));
  EXPECT_EQ(p.z, -5.0) << "no transducer position: left as it is";
  EXPECT_EQ(p.status, 0u);
  ASSERT_TRUE(refraction.Next(p));
  EXPECT_EQ(p.z, -1.0) << "level with the transducer: at the refractor, left as it is";
  EXPECT_EQ(p.status, 0u);
  EXPECT_FALSE(refraction.Next(p));

  // A negative velocity correction at a shallow angle takes the acos argument above 1.
  double corrected = 0.0;
  // Here s = sqrt(100^2 + 0.5^2) = 100.00125, so the argument is (100 / 100.00125) * 1600 / 1500 =
  // 1.0667. No angle has that cosine, so the function must report failure instead of a height.
  EXPECT_FALSE(FilterRefraction::CorrectedHeight(100.0, 0.0, -1.5, 0.0, 0.0, -1.0, 0.0, -100.0, corrected));
}

// Transducer at (0, 0, -1), refractor 2 m below it (z = -3), velocity correction 10 m/s.
TEST(PointFilters, RefractionAtAboveAndBelowTheRefractor) {
  struct sCase {
    const char* where;
    double x, z;
    bool changed;
    double expected;
  };
  // Below: dz = -10, h = 1, s = sqrt(101), tan(theta) = -10, L1 = sqrt(4 + 0.2^2) = sqrt(4.04),
  // cos(theta') = (1 / sqrt(101)) * 1490 / 1500, so
  // z' = -1 - 2 - (sqrt(101) - sqrt(4.04)) * sqrt(1 - (1490 / 1500)^2 / 101) = -11.000531537897...
  const sCase cases[] = {
      {"below the refractor", 1.0, -11.0, true, -11.000531537897272},
      {"at the refractor", 1.0, -3.0, false, -3.0},
      {"between refractor and transducer", 1.0, -2.0, false, -2.0},
      {"a shallow ray above the refractor", 40.0, -2.9, false, -2.9},
      {"above the transducer", 1.0, 5.0, false, 5.0},
  };
  FilterRefraction refraction;
  ASSERT_TRUE(SetDouble(refraction, 0x1001, 2.0));
  ASSERT_TRUE(SetDouble(refraction, 0x1002, 10.0));
  CListReader input;
  input.transducers[1] = {0.0, 0.0, -1.0f};
  // Queued in case order, so the second loop can pair each case with the point it reads.
  for (const sCase& c : cases) {
    FilterPoint q = Point(c.z);
    q.x = c.x;
    q.pingIndex = 1;
    input.points.push_back(q);
  }
  refraction.Attach(&input);
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.where);
    FilterPoint p;
    ASSERT_TRUE(refraction.Next(p));
    EXPECT_NEAR(p.z, c.expected, 1e-9);
    EXPECT_EQ(p.status, c.changed ? kStatusHeightChanged : 0u);
  }
}

// Whatever the geometry, a corrected point ends at or below the refractor, never above its
// transducer, and no deeper than its slant range below it.
TEST(PointFilters, RefractionNeverLiftsAPoint) {
  const double tz = -1.0;
  int corrected = 0;
  for (double depth : {0.0, 0.5, 2.0, 10.0})
    for (double dc : {-40.0, 0.0, 25.0})
      for (double x : {0.0, 1e-6, 0.5, 3.0, 30.0, 300.0})
        for (double z : {6.0, 0.0, -0.99, -1.0, -1.5, -2.9, -3.0, -3.1, -12.0, -40.0}) {
          double out = 0.0;
          // The sweep covers 4 * 3 * 6 * 10 = 720 combinations, including points directly under
          // the transducer (x = 0) and almost so (1e-6).
          if (!FilterRefraction::CorrectedHeight(x, 0.0, z, 0.0, 0.0, tz, depth, dc, out)) {
            // A refusal is allowed for a point at or above the refractor, or when the velocity
            // correction leaves no valid angle. With dc = 0 the cosine cannot exceed 1, so every
            // point below the refractor has to be corrected.
            EXPECT_FALSE(z < tz - depth && dc == 0.0) << "depth " << depth << " x " << x << " z " << z;
            continue;
          }
          ++corrected;
          SCOPED_TRACE(testing::Message() << "depth " << depth << " dc " << dc << " x " << x << " z " << z);
          EXPECT_LT(z, tz - depth);
          EXPECT_LE(out, tz - depth);
          // The slant range limits how far down the ray can reach; 1e-9 absorbs rounding.
          EXPECT_GE(out, tz - depth - std::hypot(x, z - tz) - 1e-9);
        }
  // Keeps the loop from passing with hardly anything corrected. With dc = 0 exactly (6 + 5 + 3 +
  // 2) * 6 = 96 points lie below the refractor, so exceeding 100 also needs corrections with a
  // nonzero dc.
  EXPECT_GT(corrected, 100);
}
