// The cube surface filter: the point writer's bands and flagging on hand-written nodes, node
// indices from positions, the sounding filter's question, and whole runs over the CUBE driver
// with an area hole and a stop.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FilterFactory.h"
#include "FilterSUCT.h"
#include "MelvoStrings.h"
#include "MelvoData.h"
#include "MelvoPointBuffer.h"
#include "SmartReader.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

namespace {

// Gives each test an empty model and a scripted user interface, and reads results back from the
// model as flags instead of trusting the filter's own counters. Member order matters because
// destruction runs in reverse: the buffer holding the open model goes before the folder holding
// its file, and the scope goes before the interface it refers to. A test calls Create, then Add,
// and must flush or end the import before anything scans the model.
struct SUCTFixture : ::testing::Test {
  Vyk::Test::CTempFolder folder;
  std::unique_ptr<CMelvoPointBuffer> buffer = std::make_unique<CMelvoPointBuffer>(16);
  CBasicFilterDocument document;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};

  VYK::ZLD2::CZLD& Model() { return buffer->Data().Model(); }
  void Create() { ASSERT_TRUE(Model().Create(folder.File("cube.zld"))); }
  // TPE halves in metres.
  void Add(double x, double y, double z, double tpeH = 0.3, double tpeV = 0.3) {
    // Stored in whole hundredths of a metre: 0.3 becomes 30. Rounding is needed because a product
    // such as 0.29 * 100 can fall just under 29 and a plain cast would cut it to 28. Sixteen bits
    // hold at most 655.35 m.
    const uint16_t h = static_cast<uint16_t>(std::lround(tpeH * 100)), v = static_cast<uint16_t>(std::lround(tpeV * 100));
    // Low byte first, horizontal before vertical: 3.00 m is 300, or 0x012C, and goes in as 2C 01.
    const uint8_t quality[4] = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(v),
                                static_cast<uint8_t>(v >> 8)};
    ASSERT_TRUE(Model().AddSounding(x, y, z, quality, 1, 0, 0, 0));
  }
  // Finds a sounding by position and height, as several may share a node. The height tolerance of
  // 0.006 absorbs storage rounding yet still separates soundings 0.01 apart. The first match wins,
  // so test soundings must differ by more than this.
  uint16_t FlagsAt(double x, double y, double z) {
    CZLDIterator it(Model());
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s))
      if (std::fabs(s.x - x) < 1e-5 && std::fabs(s.y - y) < 1e-5 && std::fabs(s.height - z) < 0.006) return s.flags;
    ADD_FAILURE() << "no sounding " << x << " " << y << " " << z;
    // No test expects this value, so a failed lookup cannot pass for a kept (0) or rejected (1)
    // sounding.
    return 0xFFFF;
  }
  int64_t Rejected() {
    int64_t n = 0;
    CZLDIterator it(Model());
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) n += s.flags & 1;
    return n;
  }
};

// Nodes 1 m apart from (10.5, 29.5) southward: node (c, r) at (10.5 + c, 29.5 - r).
TEST_F(SUCTFixture, WriterRejectsOutsideTheBandOfValidNodesOnly) {
  Create();
  // Node (3, 3) covers x 13..14, y 26..27.
  Add(13.5, 26.5, -7.9);   // above the band (upper -8.0)
  Add(13.4, 26.5, -8.0);   // on the upper limit: kept
  Add(13.3, 26.5, -11.1);  // below (lower -11.0)
  Add(13.2, 26.5, -10.9);
  Add(15.5, 26.5, -100.0);  // node (5, 3) has no hypothesis: never rejected
  ASSERT_TRUE(Model().FlushBlocks());
  // The limits of -8.0 and -11.0 used here lie 2 m above and 1 m below the node depth of -10.0,
  // which is 4.0 and 2.0 times the node's 0.5.
  CSUCTPointWriter writer(Model(), 1.0, 4.0, 2.0);
  ASSERT_TRUE(writer.Begin(CRealRectPosUp(), false));
  ASSERT_TRUE(writer.SetOrigin(10.5, 29.5));
  ASSERT_TRUE(writer.SetGridSize(20, 20));
  ASSERT_TRUE(writer.WriteNode(13.5, 26.5, -10.0, 1.0, 0.5, 3));
  // Column (500 - 10.5) / 1 = 489.5 is far beyond the 20 columns. The call still has to return
  // true, so that a stray node does not abort the run.
  ASSERT_TRUE(writer.WriteNode(500.0, 26.5, -10.0, 1.0, 0.5, 3));  // outside the part: ignored
  ASSERT_TRUE(writer.EndPart(CRealRectPosUp(10, 30, 30, 10)));
  // Read before End is called, so the flags must already be in the model once EndPart returns.
  EXPECT_EQ(FlagsAt(13.5, 26.5, -7.9), 1);
  EXPECT_EQ(FlagsAt(13.4, 26.5, -8.0), 0);
  EXPECT_EQ(FlagsAt(13.3, 26.5, -11.1), 1);
  EXPECT_EQ(FlagsAt(13.2, 26.5, -10.9), 0);
  EXPECT_EQ(FlagsAt(15.5, 26.5, -100.0), 0);
  EXPECT_EQ(writer.GetRejected(), 2);
  ASSERT_TRUE(writer.End());
}

TEST_F(SUCTFixture, ZeroTolerancesRejectEveryDifference) {
  Create();
  Add(13.5, 26.5, -10.0);
  Add(13.6, 26.5, -10.01);
  Add(13.7, 26.5, -9.99);
  ASSERT_TRUE(Model().FlushBlocks());
  // With both tolerances at zero the band shrinks to the single depth -10.0. The sounding exactly
  // there survives because only values strictly outside are rejected; 1 cm either way is enough.
  CSUCTPointWriter writer(Model(), 1.0, 0.0, 0.0);
  writer.Begin(CRealRectPosUp(), false);
  writer.SetOrigin(10.5, 29.5);
  writer.SetGridSize(20, 20);
  writer.WriteNode(13.5, 26.5, -10.0, 1.0, 0.5, 3);
  ASSERT_TRUE(writer.EndPart(CRealRectPosUp(10, 30, 30, 10)));
  EXPECT_EQ(FlagsAt(13.5, 26.5, -10.0), 0);
  EXPECT_EQ(FlagsAt(13.6, 26.5, -10.01), 1);
  EXPECT_EQ(FlagsAt(13.7, 26.5, -9.99), 1);
}

TEST_F(SUCTFixture, EveryNodeLandsOnItsOwnIndex) {
  // Positions whose offsets divided by the cell are whole numbers only in exact arithmetic.
  Create();
  ASSERT_TRUE(Model().FlushBlocks());
  // An offset of three cells may come out a hair under 3 and would truncate to column 2, leaving
  // one slot empty and another written twice.
  const double cell = 0.1, x0 = 1234.567, y0 = 4321.123;
  CSUCTPointWriter writer(Model(), cell, 1.0, 1.0);
  writer.Begin(CRealRectPosUp(), false);
  writer.SetOrigin(x0, y0);
  writer.SetGridSize(60, 60);
  // Each depth encodes the expected row-major index: row 2, column 5 writes -125, which must be
  // found at Nodes()[125]. Values up to 3599 are exact in a float, so the comparison below can be
  // exact.
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 60; ++c) writer.WriteNode(x0 + c * cell, y0 - r * cell, -(r * 60 + c), 1, 0.1, 1);
  ASSERT_EQ(writer.Nodes().size(), 3600u);
  for (int i = 0; i < 3600; ++i) {
    ASSERT_TRUE(writer.Nodes()[i].valid) << i;
    EXPECT_EQ(writer.Nodes()[i].depth, -static_cast<float>(i));
  }
}

TEST(CubeExportPointFilter, AsksOnceNoSkipsYesStops) {
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};
  double x = 0, y = 0, h = 0, z = 0, good = 0.3, zero = 0.0;
  int32_t ping = 0, beam = 0, attribute = 0;
  uint16_t flags = 0;
  {
    CCubeExportPointFilter f;
    // One scripted answer serves the whole block: the second sounding with two zeros must be
    // skipped on the remembered No.
    ui.ScriptAnswer(Ui::Answer::No);
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &good, &good, &ping, &beam, &attribute, &flags, 0, 0), 0);
    // A single zero, here in the second uncertainty, is accepted without a question; the question
    // comes when both are zero.
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &good, &zero, &ping, &beam, &attribute, &flags, 0, 0), 0);
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 1);
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 1);
    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, Vyk::GetMelvoString(Vyk::kStringInvalidTpu));
    EXPECT_FALSE(f.Stopped());
  }
  {
    CCubeExportPointFilter f;
    ui.ScriptAnswer(Ui::Answer::Yes);
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &zero, &zero, &ping, &beam, &attribute, &flags, 0, 0), 2);
    EXPECT_TRUE(f.Stopped());
    // Once stopped, every sounding ends the pass; no second question.
    EXPECT_EQ(f.Accept(&x, &y, &h, &z, &good, &good, &ping, &beam, &attribute, &flags, 0, 0), 2);
    // The interface is shared by both blocks, so this is one message from each filter object.
    EXPECT_EQ(ui.Messages().size(), 2u);
  }
}

TEST_F(SUCTFixture, ParametersAndDescriptors) {
  auto filter = CreateFilter(kFilterSUCT);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->GetName(), "Tarvo++");
  EXPECT_EQ(filter->GetModeFlags(), 0xE0FFFu);
  auto* suct = dynamic_cast<FilterSUCT*>(filter.get());
  ASSERT_TRUE(suct);
  const double d = -3.0;
  const int32_t likelihood = 0x1002, posterior = 0x1003, bad = 0x1004;
  // The negative value is stored as given and read back at the end of the test, which also shows
  // that the refused calls in between left it alone.
  EXPECT_TRUE(filter->SetParameter(1, &d, 8, false));  // no range test
  EXPECT_TRUE(filter->SetParameter(2, &likelihood, 4, false));
  EXPECT_EQ(suct->GetMethod(), 1);
  EXPECT_TRUE(filter->SetParameter(2, &posterior, 4, false));
  EXPECT_EQ(suct->GetMethod(), 2);
  EXPECT_FALSE(filter->SetParameter(2, &bad, 4, false));
  // The size must match the parameter's type: 4 bytes for the integer method, 8 for the doubles.
  EXPECT_FALSE(filter->SetParameter(2, &likelihood, 8, false));
  EXPECT_FALSE(filter->SetParameter(3, &d, 4, false));
  EXPECT_FALSE(filter->SetParameter(5, &d, 8, false));
  EXPECT_FALSE(filter->SetParameter(4, nullptr, 8, false));
  EXPECT_EQ(suct->GetCellSize(), -3.0);
}

// A flat seabed at -10 m over 40 x 40 m, a sounding every 0.5 m (so on every node of the 2 m
// grid, whose nodes lie on odd coordinates), with 16 spikes 6 m high beside the nodes at
// (5 + 10 i, 5 + 10 j).
struct SUCTRunFixture : SUCTFixture {
  void SetUp() override {
    Create();
    // Heights cycle through -10.00, -9.98 and -9.96, so the seabed has a 4 cm ripple that the
    // filter has to tolerate without rejecting any of it.
    for (int i = 0; i < 80; ++i)
      for (int j = 0; j < 80; ++j) Add(i * 0.5, j * 0.5, -10.0 + 0.02 * ((i + j) % 3));
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) Add(5.1 + 10 * i, 5.1 + 10 * j, -4.0);
    ASSERT_TRUE(Model().EndImport());
    document.surveyPath = Model().GetPath();
  }
  // Makes one complete pass. The reader needs its document, area, holes and mode before Prepare,
  // and the filter is attached only to a prepared reader. Holes are optional and default to none.
  bool RunPass(FilterSUCT& filter, int areaKind, const CRealPolygon& area, const std::vector<CRealPolygon>& holes = {}) {
    SmartReader reader(buffer.get());
    reader.SetDocument(&document);
    reader.SetAreaKind(areaKind);
    reader.SetArea(area);
    for (const auto& h : holes) reader.AddHole(h);
    reader.SetMode(filter.GetModeFlags());
    EXPECT_TRUE(reader.Prepare());
    filter.Attach(&reader);
    FilterPoint p;
    // This filter hands no points on: even the first call returns false, and the outcome is
    // learned from Finish.
    EXPECT_FALSE(filter.Next(p));
    // Kept in a variable because Commit still has to follow, also after a stopped pass.
    const bool finished = filter.Finish();
    reader.Commit();
    return finished;
  }
  static CRealPolygon Rect(double x1, double y1, double x2, double y2) {
    CRealPolygon p;
    p.SetRect(x1, y1, x2, y2);
    return p;
  }
  // Rejected spikes and rejected seabed soundings.
  std::pair<int, int> Counts(const std::function<bool(double, double)>& where = {}) {
    int spikes = 0, seabed = 0;
    CZLDIterator it(Model());
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      // An empty predicate counts the whole model; otherwise only rejected soundings at positions
      // it accepts are counted. The -5 m split below lies between the spikes at -4 and the seabed
      // near -10.
      if (!(s.flags & 1) || (where && !where(s.x, s.y))) continue;
      (s.height > -5 ? spikes : seabed)++;
    }
    return {spikes, seabed};
  }
};

TEST_F(SUCTRunFixture, SpikesOfTheEntireSurveyAreRejected) {
  FilterSUCT filter;
  ASSERT_TRUE(RunPass(filter, kAreaEntireSurvey, Rect(0, 0, 40, 40)));
  const auto [spikes, seabed] = Counts();
  EXPECT_EQ(spikes, 16);
  EXPECT_EQ(seabed, 0);
  EXPECT_EQ(filter.GetRejected(), 16);
}

TEST_F(SUCTRunFixture, SoundingsOutsideTheAreaOrInItsHoleAreNeverRejected) {
  FilterSUCT filter;
  // Kind 4: outside the polygon (10, 10)-(20, 20): the hole is the polygon.
  ASSERT_TRUE(RunPass(filter, kAreaOutsidePolygon, Rect(0, 0, 40, 40), {Rect(10, 10, 20, 20)}));
  // Of the spike coordinates 5.1, 15.1, 25.1 and 35.1, only 15.1 falls in 10 to 20 on each axis,
  // so exactly one spike is in the hole and 15 remain to be rejected.
  auto inHole = [](double x, double y) { return x >= 10 && x < 20 && y >= 10 && y < 20; };
  EXPECT_EQ(Counts(inHole).first, 0);
  EXPECT_EQ(Counts().first, 16 - 1);
}

TEST_F(SUCTRunFixture, SoundingsOutsideTheAreaPolygonAreNeverRejected) {
  FilterSUCT inside;
  // The square holds the spikes at 5.1 and 15.1 on each axis, 2 x 2 = 4.
  ASSERT_TRUE(RunPass(inside, kAreaInsidePolygon, Rect(0, 0, 20, 20)));
  EXPECT_EQ(Counts([](double x, double y) { return x >= 20 || y >= 20; }).first, 0);
  EXPECT_EQ(Counts().first, 4);
  EXPECT_EQ(Counts().second, 0);
}

TEST_F(SUCTRunFixture, ZeroUncertaintyStopLeavesTheModelAndFails) {
  // One sounding without uncertainty in the middle; the user answers Yes (stop).
  Add(20.1, 20.1, -10.0, 0.0, 0.0);
  ASSERT_TRUE(Model().FlushBlocks());
  ui.ScriptAnswer(Ui::Answer::Yes);
  FilterSUCT filter;
  EXPECT_FALSE(RunPass(filter, kAreaEntireSurvey, Rect(0, 0, 40, 40)));
  // Spikes and seabed are summed because a stopped pass must leave no flag at all, not even for
  // nodes handled before the stop.
  EXPECT_EQ(Counts().first + Counts().second, 0);
  // No skips just the one sounding, so the second pass over the unchanged model finds all 16
  // spikes.
  ui.ScriptAnswer(Ui::Answer::No);
  FilterSUCT again;
  EXPECT_TRUE(RunPass(again, kAreaEntireSurvey, Rect(0, 0, 40, 40)));
  EXPECT_EQ(Counts().first, 16);
}

}  // namespace
