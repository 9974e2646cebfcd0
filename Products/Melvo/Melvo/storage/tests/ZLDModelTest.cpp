// The terrain-model object: sections and their ids, coordinates, save and reopen, flags and
// heights, read-only models and the mended refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "ZLD.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

// One step of a stored coordinate: a 32-bit fraction divides the 5000 side of a root square into
// 4294967295 steps of about 1.16e-6 each. Tests that read a position back use it as their
// tolerance, since a coordinate moves by up to a step when stored.
constexpr double kResolution = 5000.0 / 4294967295.0;

// Member order matters: path is built from dir, so dir must be constructed first, and the model is
// destroyed before the folder that holds its file. A failed creation is reported by EXPECT_TRUE
// but does not stop the test that uses the fixture.
struct Fixture {
  CTempFolder dir;
  std::string path = dir.File("model.zld");
  CZLD model;
  Fixture() { EXPECT_TRUE(model.Create(path)); }
};

// Lays soundings on a grid of 70 per row, 70 apart, inside the root square with corner (x0, y0).
// The last of 5000 lies in row 71 at offset 4971, still inside the square; from 5041 soundings on,
// row 72 would start at 5041 and spill into the next root. A failed ASSERT leaves only this
// helper, not the calling test.
void FillRoot(CZLD& model, double x0, double y0, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = x0 + 1.0 + (i % 70) * 70.0;
    const double y = y0 + 1.0 + (i / 70) * 70.0;
    ASSERT_TRUE(model.AddSounding(x, y, -10.0 - i * 0.001, 0));
  }
}

// Reads through GetSounding, not from the records, so the result is what a caller would see. The
// order is by section id, then by slot, which lets two lists taken before and after a reopen be
// compared element by element. Empty entries of the id table are skipped.
std::vector<SZLDSounding> AllSoundings(CZLD& model) {
  std::vector<SZLDSounding> out;
  for (const auto& s : model.GetIndex().ById()) {
    if (!s) continue;
    const int n = s->Count();
    for (int i = 0; i < n; ++i) {
      SZLDSounding z;
      EXPECT_TRUE(model.GetSounding(s->Id(), i, z));
      out.push_back(z);
    }
  }
  return out;
}

// Compares doubles exactly, with no tolerance: a saved and reopened model decodes the same stored
// bytes, so even the last bit has to agree.
bool Same(const SZLDSounding& a, const SZLDSounding& b) {
  return a.x == b.x && a.y == b.y && a.storedHeight == b.storedHeight && a.height == b.height &&
         a.quality == b.quality && a.ping == b.ping && a.beam == b.beam && a.attribute == b.attribute &&
         a.flags == b.flags && a.sectionId == b.sectionId && a.index == b.index;
}

// HasUnsavedChanges: whether another reader of the file would see other soundings or records
// than the model holds. Each step of the table changes (or not) the model and names the state.
TEST(ZLDModel, UnsavedChangesFollowChangesAndSaves) {
  Fixture f;
  EXPECT_TRUE(f.model.HasUnsavedChanges()) << "created, not yet saved";
  FillRoot(f.model, 0.0, 0.0, 10);
  ASSERT_TRUE(f.model.EndImport());
  EXPECT_FALSE(f.model.HasUnsavedChanges());
  const int32_t section = f.model.GetIndex().ById().front()->Id();
  // The flag unsaved serves twice: it is the expected result of the operation itself and the
  // expected state of the model afterwards. An operation that changes nothing must therefore
  // return false as well.
  struct Step {
    const char* name;
    std::function<bool(CZLD&)> change;  // the operation's own result
    bool unsaved;
  };
  // The steps run in order on one model with ten soundings. The first three must leave it clean:
  // flags 0 are already there, a height raised by 1e9 does not fit the 16-bit correction, and
  // index 99 is past the end. The lambdas capture section by reference, so it has to outlive the
  // table.
  const std::vector<Step> steps = {
      {"flags already present", [&](CZLD& m) { return m.SetFlags(section, 0, 0); }, false},
      {"a refused height", [&](CZLD& m) { return m.SetHeight(section, 0, true, 1e9); }, false},
      {"an unknown sounding", [&](CZLD& m) { return m.SetFlags(section, 99, 1); }, false},
      {"flags", [&](CZLD& m) { return m.SetFlags(section, 0, 1); }, true},
      {"flags through a mask", [&](CZLD& m) { return m.ChangeFlags(section, 1, true, 4); }, true},
      {"a height", [&](CZLD& m) { return m.SetHeight(section, 2, false, -3.0); }, true},
      {"flags and height", [&](CZLD& m) { return m.SetFlagsAndHeight(section, 3, 2, -4.0); }, true},
      {"a sounding", [&](CZLD& m) { return m.AddSounding(10.0, 10.0, -1.0, 0); }, true},
      {"a line file", [&](CZLD& m) { return m.AddLineFile("a", "b", "c", "d", "e") >= 0; }, true},
      {"a string", [&](CZLD& m) { return m.AddString(1, "text") >= 0; }, true},
      {"the spot-sounding state", [&](CZLD& m) { m.SetSpotSoundingState(true); return true; }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_FALSE(f.model.HasUnsavedChanges());
    EXPECT_EQ(step.change(f.model), step.unsaved);
    EXPECT_EQ(f.model.HasUnsavedChanges(), step.unsaved);
    // Saves after each step, so that the next one starts clean and its effect can be told from the
    // one before. The save has to succeed even when the step changed nothing.
    ASSERT_TRUE(f.model.EndImport());
  }
  // Reopened: nothing unsaved. Read-only: a change stays unsaved, since it is never written.
  ASSERT_TRUE(f.model.Close());
  EXPECT_FALSE(f.model.HasUnsavedChanges());
  ASSERT_TRUE(f.model.Open(f.path, true));
  EXPECT_FALSE(f.model.HasUnsavedChanges());
  // Index 5 was not touched by the table, which used 0 to 3, so setting flag 1 is a real change
  // and returns true.
  ASSERT_TRUE(f.model.SetFlags(section, 5, 1));
  EXPECT_FALSE(f.model.EndImport());
  EXPECT_TRUE(f.model.HasUnsavedChanges());
}

}  // namespace

TEST(ZLDModel, FirstSoundingCreatesItsRootSection) {
  Fixture f;
  // Root squares are found by rounding down, not toward zero: 12000 / 5000 = 2.4 gives column 2,
  // and -3000 / 5000 = -0.6 gives row -1. The corner is therefore (10000, -5000).
  ASSERT_TRUE(f.model.AddSounding(12000, -3000, -5.0, 0));
  CZLDSection* root = f.model.FindRoot(2, -1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Id(), 0);
  EXPECT_EQ(root->X0(), 10000.0);
  EXPECT_EQ(root->Y0(), -5000.0);
  EXPECT_EQ(root->Level(), 0);
  EXPECT_EQ(root->Descriptor().parent, -1);
  EXPECT_EQ(f.model.GetSectionCount(), 1);
  EXPECT_EQ(f.model.GetSoundingCount(), 1);
}

// The 5001st sounding of a root square goes to a new child in the quadrant of its position.
TEST(ZLDModel, FiveThousandAndFirstSoundingMakesOneChildInItsQuadrant) {
  struct Case {
    double x, y;
    int quadrant;
    double x0, y0;
  };
  // Quadrants run clockwise from the upper left: 0 upper left, 1 upper right, 2 lower right, 3
  // lower left. A coordinate exactly on the middle line, 2500, belongs to the upper or right half,
  // so (2500, 2500) goes to quadrant 1 while 2499.999 stays on the left.
  const Case cases[] = {{100, 100, 3, 0, 0},
                        {100, 4000, 0, 0, 2500},
                        {4000, 100, 2, 2500, 0},
                        {4000, 4000, 1, 2500, 2500},
                        {2500, 2500, 1, 2500, 2500},
                        {2499.999, 2500, 0, 0, 2500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    Fixture f;
    FillRoot(f.model, 0, 0, 5000);
    ASSERT_EQ(f.model.GetSectionCount(), 1);
    ASSERT_TRUE(f.model.AddSounding(c.x, c.y, -1.0, 0));
    EXPECT_EQ(f.model.GetSectionCount(), 2);
    CZLDSection* root = f.model.FindRoot(0, 0);
    // The full root keeps its 5000 soundings; none move down when the child is made, and only the
    // new one goes there.
    EXPECT_EQ(root->Count(), 5000);
    EXPECT_EQ(root->ChildCount(), 1);
    CZLDSection* child = root->Child(c.quadrant);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Id(), 1);
    EXPECT_EQ(child->Descriptor().parent, 0);
    EXPECT_EQ(child->Level(), 1);
    EXPECT_EQ(child->Side(), 2500.0);
    EXPECT_EQ(child->X0(), c.x0);
    EXPECT_EQ(child->Y0(), c.y0);
    EXPECT_EQ(child->Count(), 1);
    EXPECT_EQ(f.model.GetDeepestLevel(), 1);
  }
}

// Section ids are 1000 x directory block + slot; the 1001st section opens the second block.
TEST(ZLDModel, SectionIdsFollowDirectoryBlocks) {
  Fixture f;
  // Set after the fixture has created the model, because creating a model sets its own limit. With
  // room for four sections, most of the 1001 are released while the loop still runs, so the
  // lookups below depend on their having been written back.
  f.model.SetCacheLimit(4);
  // Each x lies in the next column, so every sounding opens a root of its own and the ids follow
  // the loop counter: 999 is block 0, slot 999, and 1000 is block 1, slot 0.
  for (int i = 0; i < 1001; ++i) ASSERT_TRUE(f.model.AddSounding(i * 5000.0 + 1, 1, 0, 0)) << i;
  EXPECT_EQ(f.model.GetFile().GetBlockCount(101), 2);
  CZLDSection* last = f.model.FindRoot(1000, 0);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Id(), 1000);
  f.model.Close();
  ASSERT_TRUE(f.model.Open(f.path, true));
  EXPECT_EQ(f.model.GetSectionCount(), 1001);
  EXPECT_EQ(f.model.FindRoot(1000, 0)->Id(), 1000);
  EXPECT_EQ(f.model.FindRoot(999, 0)->Id(), 999);
  SZLDSounding s;
  ASSERT_TRUE(f.model.GetSounding(1000, 0, s));
  EXPECT_NEAR(s.x, 1000 * 5000.0 + 1, kResolution);
}

TEST(ZLDModel, CoordinatesRoundTripWithinTheResolution) {
  // The points probe the edges of the fraction and of the index. -0.000001 falls in column -1,
  // almost at its right edge; -40955000 is the corner of column -8191, and 40964999.999 lies just
  // inside the right edge of column 8192. Each point has a root of its own.
  const double points[][2] = {{12345.678, 0.5},       {-0.000001, -4999.9999}, {-40955000.0, -20475000.0},
                              {40964999.999, 20484999.999}, {4999.99999999, 5000.0}, {0, 0}};
  Fixture f;
  for (const auto& p : points) ASSERT_TRUE(f.model.AddSounding(p[0], p[1], 1.0, 0)) << p[0] << " " << p[1];
  f.model.Close();
  ASSERT_TRUE(f.model.Open(f.path, true));
  const std::vector<SZLDSounding> all = AllSoundings(f.model);
  ASSERT_EQ(all.size(), std::size(points));
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
    bool found = false;
    // The search does not rely on the order of the soundings. The tolerance is one step up to 5000
    // and grows with the magnitude beyond that: 12345.678 is allowed about 2.47 steps.
    for (const auto& s : all)
      if (std::abs(s.x - p[0]) <= kResolution * std::max(1.0, std::abs(p[0]) / 5000.0) &&
          std::abs(s.y - p[1]) <= kResolution * std::max(1.0, std::abs(p[1]) / 5000.0))
        found = true;
    EXPECT_TRUE(found);
  }
  // The fraction of 12345.678 in root column 2, truncated.
  SZLDSounding s;
  ASSERT_TRUE(f.model.GetSounding(f.model.FindRoot(2, 0)->Id(), 0, s));
  // 2345.678 / 5000 = 0.4691356, times 4294967295 is about 2014922058.9, and the cast drops the
  // .9. Truncation loses less than one step of 1.164e-6, which is why the tolerance of 1.2e-6
  // below is enough.
  const auto fraction = static_cast<uint32_t>((12345.678 - 10000.0) / 5000.0 * 4294967295.0);
  EXPECT_EQ(s.x, 10000.0 + fraction / 4294967295.0 * 5000.0);
  EXPECT_NEAR(s.x, 12345.678, 1.2e-6);
}

TEST(ZLDModel, CloseAndReopenGiveTheSameModel) {
  Fixture f;
  // Two signed hundredths packed in one word: the low half 120 reads back as value 0 = 1.20 and
  // the high half 250 as value 1 = 2.50.
  const uint32_t tpe = (250u << 16) | 120u;
  FillRoot(f.model, 0, 0, 5003);  // a root and a child
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(f.model.AddSounding(-7000.0 + i, 3000.0 + i, -3.25, &tpe, i, i % 5, 0x10, i % 2));
  // These changes come before the snapshot below, so the comparison after reopening also covers
  // edited flags, a corrected height and a ping, not only soundings as first added.
  f.model.SetFlags(0, 10, 1);
  f.model.SetHeight(0, 11, true, 0.5);
  f.model.AddPing(1, 2, 3, 4, 5.0, 6.0, 7, 8);
  const std::vector<SZLDSounding> before = AllSoundings(f.model);
  double minX, minY, maxX, maxY;
  f.model.GetExtents(minX, minY, maxX, maxY);
  const int64_t count = f.model.GetSoundingCount();
  const double mean = f.model.GetMeanHeight();
  f.model.Close();

  ASSERT_TRUE(f.model.Open(f.path, false));
  EXPECT_EQ(f.model.GetSoundingCount(), count);
  // The root (0, 0) holds 5000 soundings, its child the other 3, and the soundings from x = -7000
  // sit in a third section: -7000 / 5000 = -1.4 rounds down to column -2.
  EXPECT_EQ(f.model.GetSectionCount(), 3);
  EXPECT_EQ(f.model.GetMeanHeight(), mean);
  double a, b, c, d;
  f.model.GetExtents(a, b, c, d);
  EXPECT_EQ(std::vector<double>({a, b, c, d}), std::vector<double>({minX, minY, maxX, maxY}));
  const std::vector<SZLDSounding> after = AllSoundings(f.model);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(Same(before[i], after[i])) << i;
  EXPECT_EQ(f.model.GetSoundingValue(0, 0, 0), 0.0);
  const int32_t other = f.model.FindRoot(-2, 0)->Id();
  EXPECT_EQ(f.model.GetSoundingValue(other, 0, 0), 1.20);
  EXPECT_EQ(f.model.GetSoundingValue(other, 0, 1), 2.50);
  EXPECT_EQ(f.model.GetPingCount(), 1);

  // Saving again without changes leaves the bytes as they are.
  f.model.Close();
  const std::vector<uint8_t> bytes = ReadBytes(f.path);
  ASSERT_TRUE(f.model.Open(f.path, false));
  f.model.Close();
  EXPECT_EQ(ReadBytes(f.path), bytes);
}

// The model's changed-in-memory bit is set on every change and never handed out.
TEST(ZLDModel, ChangedBitNeverReachesACaller) {
  Fixture f;
  ASSERT_TRUE(f.model.AddSounding(1, 1, 0, 0x81));
  ASSERT_TRUE(f.model.AddSounding(2, 2, 0, 0x00));
  // Starts with all bits set, so that a call which failed to write the result could not pass for
  // one that returned 0x01.
  uint16_t flags = 0xFFFF;
  ASSERT_TRUE(f.model.GetFlags(0, 0, flags));
  EXPECT_EQ(flags, 0x01);
  f.model.EndImport();
  EXPECT_TRUE(f.model.SetFlags(0, 1, 0x0201));
  ASSERT_TRUE(f.model.GetFlags(0, 1, flags));
  EXPECT_EQ(flags, 0x0201);
  SZLDSounding s;
  ASSERT_TRUE(f.model.GetSounding(0, 1, s));
  EXPECT_EQ(s.flags, 0x0201);
  EXPECT_FALSE(f.model.SetFlags(0, 1, 0x0201));  // nothing changes
  // 0x0281 without bit 7 is 0x0201, the flags already present. The comparison has to ignore that
  // bit, or the call would report a change and leave the model unsaved for nothing.
  EXPECT_FALSE(f.model.SetFlags(0, 1, 0x0281));  // bit 7 is not a change
  EXPECT_TRUE(f.model.ChangeFlags(0, 1, false, 0x0001));
  ASSERT_TRUE(f.model.GetFlags(0, 1, flags));
  EXPECT_EQ(flags, 0x0200);
  f.model.Close();

  // On disk the changed sounding was written with bit 7 cleared.
  const std::vector<uint8_t> b = ReadBytes(f.path);
  CZLDFile file;
  ASSERT_TRUE(file.Open(f.path, true));
  // The offsets spell out the file layout: 28 bytes precede the block's sounding count, four bytes
  // hold the count, and records of 30 bytes follow with their flags at offset 28. Record 1, the
  // one changed above, thus has its flags at 4 + 30 + 28 from the count.
  const std::size_t block = static_cast<std::size_t>(file.GetEntry(102)->first) + 28;
  EXPECT_EQ(Get<int32_t>(b, block), 2);
  EXPECT_EQ(Get<uint16_t>(b, block + 4 + 30 + 28), 0x0200);
}

TEST(ZLDModel, SetHeightRoundsAndScalesTheCorrection) {
  struct Case {
    double value;
    int32_t attribute;
    int16_t correction;
  };
  // The stored height is 10.0. The difference is rounded to hundredths, halves away from zero, and
  // then divided by the scale with the remainder dropped: 10.125 gives 12.5 and so 13, while 10.25
  // at scale 10 gives 25 / 10 = 2. The values 337.67 and -317.68 hit the two ends of the 16-bit
  // range.
  const Case cases[] = {
      {10.25, 0, 25},          {10.125, 0, 13},     {9.875, 0, -13},       {10.25, 1 << 23, 2},
      {9.75, 1 << 23, -2},     {13.0, 1 << 24, 3},  {10.0, 0, 0},          {337.67, 0, 32767},
      {-317.68, 0, -32768},    {500.0, 1 << 23, 4900}, {3000.0, 1 << 24, 2990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " attribute " + std::to_string(c.attribute));
    Fixture f;
    ASSERT_TRUE(f.model.AddSounding(1, 1, 10.0, nullptr, -1, 0, c.attribute, 0));
    ASSERT_TRUE(f.model.SetHeight(0, 0, false, c.value));
    CZLDSection* s = f.model.FindSection(0);
    EXPECT_EQ(Sounding::Correction(s->Record(0)), c.correction);
    SZLDSounding z;
    f.model.GetSounding(0, 0, z);
    EXPECT_EQ(z.storedHeight, 10.0);
    // Bits 23 and 24 of the attribute multiply the correction by 10 and 100. A coarse scale loses
    // precision: the request for 10.25 at scale 10 stores 2 and reads back as 10 + 2 * 10 / 100 =
    // 10.20.
    const int scale = (c.attribute & (1 << 23) ? 10 : 1) * (c.attribute & (1 << 24) ? 100 : 1);
    EXPECT_DOUBLE_EQ(z.height, 10.0 + c.correction * scale / 100.0);
  }
}

// A correction beyond 16 bits at the record's scale would wrap: it is refused and the
// sounding keeps its height.
TEST(ZLDModel, SetHeightRefusesACorrectionThatWouldWrap) {
  struct Case {
    double value;
    int32_t attribute;
  };
  // Each finite value lands one past the range: 337.68 needs 32768, -317.69 needs -32769, and
  // 3286.8 at scale 10 and 32778 at scale 100 both need 32768. NaN has no correction at all.
  const Case cases[] = {{337.68, 0}, {-317.69, 0}, {10.0 + 3276.8, 1 << 23}, {10.0 + 32768.0, 1 << 24}, {NAN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Fixture f;
    ASSERT_TRUE(f.model.AddSounding(1, 1, 10.0, nullptr, -1, 0, c.attribute, 0));
    // Raises the sounding to 11.0 first. A refusal that reset the correction to zero would show as
    // 10.0, which a sounding without a correction could not reveal.
    ASSERT_TRUE(f.model.SetHeight(0, 0, true, 1.0));
    EXPECT_FALSE(f.model.SetHeight(0, 0, false, c.value));
    // Flags and height together are all or nothing: the flags stay as they were too.
    EXPECT_FALSE(f.model.SetFlagsAndHeight(0, 0, 0x0001, c.value));
    SZLDSounding z;
    f.model.GetSounding(0, 0, z);
    EXPECT_NEAR(z.height, 11.0, 1e-9);
    uint16_t flags = 0xFFFF;
    ASSERT_TRUE(f.model.GetFlags(0, 0, flags));
    EXPECT_EQ(flags, 0);
  }
  Fixture f;
  ASSERT_TRUE(f.model.AddSounding(1, 1, 10.0, 0));
  ASSERT_TRUE(f.model.SetFlagsAndHeight(0, 0, 0x0001, 12.5));
  SZLDSounding z;
  f.model.GetSounding(0, 0, z);
  EXPECT_NEAR(z.height, 12.5, 1e-9);
  uint16_t flags = 0;
  ASSERT_TRUE(f.model.GetFlags(0, 0, flags));
  EXPECT_EQ(flags, 0x0001);
}

TEST(ZLDModel, OperationsOnUnknownSoundingsFail) {
  Fixture f;
  ASSERT_TRUE(f.model.AddSounding(1, 1, 0, 0));
  uint16_t flags;
  SZLDSounding s;
  // The model has one section, id 0, with one sounding at index 0. Index 1 and section 1 are thus
  // the first values past the end, and the negative ones must be refused as well, not used as
  // offsets.
  EXPECT_FALSE(f.model.GetFlags(0, 1, flags));
  EXPECT_FALSE(f.model.GetFlags(1, 0, flags));
  EXPECT_FALSE(f.model.GetFlags(-1, 0, flags));
  EXPECT_FALSE(f.model.GetSounding(0, -1, s));
  EXPECT_FALSE(f.model.SetFlags(0, 1, 1));
  EXPECT_FALSE(f.model.SetHeight(5, 0, false, 1));
}

// A sounding outside the range of root squares, or with a coordinate or height that is not a
// finite number, is refused before anything is registered: no section, no block, no count.
TEST(ZLDModel, SoundingOutsideTheIndexIsRefusedWithNothingWritten) {
  // The index takes columns -8191 to 8192 and rows -4095 to 4096. The first four points fall just
  // outside: column 8193, column -8192 (one unit right of its left edge), row 4097 and row -4097.
  const double points[][2] = {{8193 * 5000.0, 0}, {-8192 * 5000.0 + 1, 0}, {0, 4097 * 5000.0},
                              {0, -4096 * 5000.0 - 1},  {NAN, 0},  {0, INFINITY}, {1e300, 1e300}};
  Fixture f;
  ASSERT_TRUE(f.model.AddSounding(1, 1, 0, 0));
  // Saves now, so that the bytes read next are the complete state of the file. After the refusals
  // it is saved again, and any trace of a refused sounding would show as a difference.
  f.model.EndImport();
  const std::vector<uint8_t> before = ReadBytes(f.path);
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
    EXPECT_FALSE(f.model.AddSounding(p[0], p[1], 0, 0));
  }
  // A height that is not a finite number would spoil the header's height range and sum.
  for (double height : {NAN, INFINITY, -INFINITY}) EXPECT_FALSE(f.model.AddSounding(1, 1, height, 0));
  EXPECT_EQ(f.model.GetSectionCount(), 1);
  EXPECT_EQ(f.model.GetSoundingCount(), 1);
  f.model.EndImport();
  EXPECT_EQ(ReadBytes(f.path), before);
  // The last column and row of the index still take a root of their own.
  EXPECT_TRUE(f.model.AddSounding(8192 * 5000.0 + 1, 4096 * 5000.0 + 1, 0, 0));
  EXPECT_NE(f.model.FindRoot(8192, 4096), nullptr);
  EXPECT_TRUE(f.model.AddSounding(-8191 * 5000.0, -4095 * 5000.0, 0, 0));
  EXPECT_EQ(f.model.GetSectionCount(), 3);
}

TEST(ZLDModel, ReadOnlyModelKeepsChangesInMemoryOnly) {
  Fixture f;
  FillRoot(f.model, 0, 0, 10);
  f.model.AddPing(0, 0, 0, 0, 0, 0, 0, 0);
  f.model.Close();
  const std::vector<uint8_t> before = ReadBytes(f.path);
  ASSERT_TRUE(f.model.Open(f.path, true));
  // Edits to existing soundings succeed and can be read back at once, but additions are refused,
  // with false or -1, since they would need room in the file.
  EXPECT_TRUE(f.model.SetFlags(0, 3, 1));
  EXPECT_TRUE(f.model.SetHeight(0, 4, true, 1.0));
  uint16_t flags;
  ASSERT_TRUE(f.model.GetFlags(0, 3, flags));
  EXPECT_EQ(flags, 1);
  EXPECT_FALSE(f.model.AddSounding(5, 5, 0, 0));
  EXPECT_EQ(f.model.AddPing(0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_FALSE(f.model.EndImport());
  f.model.SetSpotSoundingState(true);
  f.model.Close();
  EXPECT_EQ(ReadBytes(f.path), before);
}

// Sections released by the cache are written back and read again on demand.
TEST(ZLDModel, CacheReleasesSectionsAfterWritingThemBack) {
  Fixture f;
  f.model.SetCacheLimit(2);
  // The five roots take turns, so with room for two sections nearly every addition finds its
  // section released and has to load it again. Section s gets id s in the first round, and its
  // slot i holds the sounding of round i, with height -i and x = s * 5000 + i.
  for (int round = 0; round < 30; ++round)
    for (int s = 0; s < 5; ++s) ASSERT_TRUE(f.model.AddSounding(s * 5000.0 + round, 10, -round, 0));
  EXPECT_LE(f.model.GetCachedSectionCount(), 2);
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(f.model.SetFlags(s, 7, 0x1));
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(f.model.SetHeight(s, 8, false, -1.5));
  f.model.Close();
  ASSERT_TRUE(f.model.Open(f.path, true));
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(f.model.FindSection(s)->Count(), 30);
    SZLDSounding z;
    ASSERT_TRUE(f.model.GetSounding(s, 7, z));
    EXPECT_EQ(z.flags, 1);
    EXPECT_EQ(z.height, -7.0);
    ASSERT_TRUE(f.model.GetSounding(s, 8, z));
    EXPECT_EQ(z.height, -1.5);
    EXPECT_NEAR(z.x, s * 5000.0 + 8, kResolution * 2);
  }
}

// The given name has 25 characters, of which the model keeps 19. In such a model the quality word
// holds a float instead of two TPE halves: values 0 and 1 read as 0 and value 2 returns the float.
// 0.875 is exact in binary, so the comparison with a double needs no tolerance.
TEST(ZLDModel, QModelKeepsTheFirstNineteenCharactersAndItsQValues) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.CreateWithQName(dir.File("q.zld"), std::string("abcdefghijklmnopqrstuvwxy")));
  EXPECT_EQ(model.GetQValueName(), u"abcdefghijklmnopqrs");
  EXPECT_FALSE(model.IsTpeEnabled());
  EXPECT_TRUE(model.HasQValue());
  const float q = 0.875f;
  ASSERT_TRUE(model.AddSounding(1, 1, 0, &q, -1, 0, 0, 0));
  EXPECT_EQ(model.GetSoundingValue(0, 0, 0), 0.0);
  EXPECT_EQ(model.GetSoundingValue(0, 0, 1), 0.0);
  EXPECT_EQ(model.GetSoundingValue(0, 0, 2), 0.875);
  EXPECT_EQ(model.GetSoundingValue(0, 0, 3), 0.0);
  double x, y, z, h;
  uint32_t raw;
  int32_t ping, beam, attribute;
  uint16_t flags;
  ASSERT_TRUE(model.GetSoundingRaw(0, 0, x, y, z, h, raw, ping, beam, attribute, flags));
  uint32_t bits;
  // The raw call hands out the 32 bits as stored, without conversion, so they are compared with
  // the bit pattern of the float and not with its value.
  std::memcpy(&bits, &q, 4);
  EXPECT_EQ(raw, bits);
}

TEST(ZLDModel, SpotSoundingState) {
  Fixture f;
  EXPECT_EQ(f.model.GetSpotSoundingState(), 0);
  f.model.SetSpotSoundingState(true);
  EXPECT_EQ(f.model.GetSpotSoundingState(), 1);
  f.model.Close();
  ASSERT_TRUE(f.model.Open(f.path, false));
  EXPECT_EQ(f.model.GetSpotSoundingState(), 1);
  // The second round shows that clearing the state is saved too, not only setting it.
  f.model.SetSpotSoundingState(false);
  f.model.Close();
  ASSERT_TRUE(f.model.Open(f.path, true));
  EXPECT_EQ(f.model.GetSpotSoundingState(), 0);
}

// An empty model reports the height range 0 to 0; the first sounding must replace it, not widen
// it, or the upper end would stay at 0 instead of -2. The two soundings lie on either side of y =
// 0 and so in different roots, yet the range, mean and extents cover both.
TEST(ZLDModel, HeaderQueries) {
  Fixture f;
  double lo, hi;
  f.model.GetHeightRange(lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 0.0);
  EXPECT_TRUE(f.model.IsEmpty());
  EXPECT_EQ(f.model.GetHeaderValue(), 5000);
  ASSERT_TRUE(f.model.AddSounding(1, 2, -4.0, 0));
  ASSERT_TRUE(f.model.AddSounding(3, -2, -2.0, 0));
  f.model.GetHeightRange(lo, hi);
  EXPECT_EQ(lo, -4.0);
  EXPECT_EQ(hi, -2.0);
  EXPECT_EQ(f.model.GetMeanHeight(), -3.0);
  double minX, minY, maxX, maxY;
  f.model.GetExtents(minX, minY, maxX, maxY);
  EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({1, -2, 3, 2}));
  EXPECT_EQ(f.model.GetSectionCount(), 2);
}

// Section size 1: every further sounding at one point goes one level deeper. The 256th lands in
// a section of level 255; the 257th would need a level 256 and is refused with nothing added.
TEST(ZLDModel, NoSectionBelowLevel255) {
  CTempFolder dir;
  const std::string path = dir.File("deep.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path, 5000.0, 1));
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(model.AddSounding(625.0, 625.0, -i, 0)) << i;
    EXPECT_EQ(model.GetDeepestLevel(), 255);
    EXPECT_EQ(model.GetSectionCount(), 256);
    EXPECT_FALSE(model.AddSounding(625.0, 625.0, -1000.0, 0));
    EXPECT_EQ(model.GetSectionCount(), 256);
    EXPECT_EQ(model.GetSoundingCount(), 256);
    double lo, hi;
    model.GetHeightRange(lo, hi);
    // The lowest height is still that of the last accepted sounding, not -1000: the refusal has to
    // come before the header's range is updated.
    EXPECT_EQ(lo, -255.0);
    // Elsewhere in the square there is still room.
    EXPECT_TRUE(model.AddSounding(4000.0, 4000.0, 0.0, 0));
  }
  // Deep in the chain the half side is below the resolution of the corners, so children of
  // different quadrants share their parent's corner: the file must open all the same, also
  // after more soundings were added at that place and it was saved again.
  int64_t count = 257;
  {
    // Neither writing scope calls Close, so the model's destruction has to leave a complete file
    // for the next open.
    CZLD model;
    ASSERT_TRUE(model.Open(path, false));
    EXPECT_EQ(model.GetSoundingCount(), count);
    EXPECT_EQ(model.GetDeepestLevel(), 255);
    // The additions may be accepted or refused here, depending on the quadrant the rounded corners
    // lead to. The count follows the results, and the reopened file has to agree with it.
    for (int i = 0; i < 3; ++i) count += model.AddSounding(625.0, 625.0, -1.0, 0) ? 1 : 0;
  }
  CZLD model;
  ASSERT_TRUE(model.Open(path, true));
  EXPECT_EQ(model.GetSoundingCount(), count);
  // In the chain each sounding made one section, so section i has level i and holds the sounding
  // of height -i; the last one is section 255.
  EXPECT_EQ(model.FindSection(255)->Level(), 255);
  SZLDSounding s;
  ASSERT_TRUE(model.GetSounding(255, 0, s));
  EXPECT_EQ(s.height, -255.0);
}

// The section cache holds 500 sections until a model is created or opened, then 3000000
// soundings' worth: 600 sections of 5000.
TEST(ZLDModel, CacheLimitFollowsTheSectionSize) {
  CTempFolder dir;
  CZLD model;
  EXPECT_EQ(model.GetCacheLimit(), 500);
  ASSERT_TRUE(model.Create(dir.File("a.zld")));
  EXPECT_EQ(model.GetCacheLimit(), 600);
  model.Close();
  EXPECT_EQ(model.GetCacheLimit(), 500);
  // 3000000 / 2000 = 1500. Closing has put the limit back to 500, so nothing carries over from one
  // model to the next.
  ASSERT_TRUE(model.Create(dir.File("b.zld"), 5000.0, 2000));
  EXPECT_EQ(model.GetCacheLimit(), 1500);
  model.Close();
  // No section size is passed here: it comes from the file, and the limit is 600 again, not the
  // 1500 of the model closed before.
  ASSERT_TRUE(model.Open(dir.File("a.zld"), true));
  EXPECT_EQ(model.GetCacheLimit(), 600);
}
