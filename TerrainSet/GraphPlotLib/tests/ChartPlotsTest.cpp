// The chart container: bounds, placement, reader choice and the chart archive, by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartPlots.h"
#include "ChartTestBytes.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace ChartTest;

namespace {

// Exposes the archive reader for the tests.
class TestPlots : public ChartPlots {
 public:
  using ChartPlots::ReadDCHChartData;
};

// Writes the container's body alone, with no class tag, so the version number is the first thing
// in the result.
Bytes Save(const ChartPlots& plots) {
  Vyk::Mfc::CArchiveWriter w;
  plots.Serialize(w);
  return w.Release();
}

void Load(ChartPlots& plots, const Bytes& bytes) {
  Vyk::Mfc::CArchiveReader ar(bytes, ChartPlots::Registry(), "chart.DCH");
  // The 102 here does not choose the layout: the tests below pass headers with 99, 100 and 103
  // through this same call, and the version in the bytes decides.
  plots.Deserialize(ar, 102);
}

// The 50 bytes that open each chart archive: a 16-bit version, then minimum and maximum x, minimum
// and maximum y, and the centre. The bounds are those of a chart with no points, with minimum
// above maximum.
Bytes EmptyHeader(int version) {
  Bytes b;
  I16(b, version);
  F64(b, 1.0e10), F64(b, -1.0e10), F64(b, 1.0e10), F64(b, -1.0e10);
  F64(b, 0), F64(b, 0);
  return b;
}

// The recorder has to be declared before the scope that refers to it; in reverse order at the end,
// the scope goes first.
struct sUi {
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope{ui};
};

}  // namespace

TEST(ChartPlotsInfo, BoundsStartWideOpenUntilAPointIsAdded) {
  ChartPlots plots;
  // The minimum starts far above the maximum, so the first point added replaces both.
  EXPECT_EQ(plots.GetChartInfo().dMinX, 1.0e10);
  EXPECT_EQ(plots.GetChartInfo().dMaxX, -1.0e10);
  plots.AddToInfo(3.0, 4.0);
  EXPECT_EQ(plots.GetChartInfo().dMinX, 3.0);
  EXPECT_EQ(plots.GetChartInfo().dMaxX, 3.0);
  // With one point both bounds are 3, and so is their middle.
  EXPECT_EQ(plots.GetChartInfo().dCentreX, 3.0);
  EXPECT_EQ(plots.GetChartInfo().dMinY, 4.0);
  EXPECT_EQ(plots.GetChartInfo().minX, 100000000);  // the integer family is untouched
}

TEST(ChartPlotsInfo, GeographicScalingKeepsOneForTinyFactors) {
  ChartPlots plots;
  // The size of the factor decides, not its sign: 0.0005 and −0.0005 give 1, while −2.0 and 0.002
  // are kept.
  for (const auto& [factor, stored] : {std::pair{0.0, 1.0}, {0.0005, 1.0}, {-0.0005, 1.0}, {-2.0, -2.0}, {0.002, 0.002}}) {
    SCOPED_TRACE(factor);
    plots.SetExtraConvertGeogScaling(factor);
    EXPECT_EQ(plots.GeogScaling(), stored);
  }
  plots.SetExtraConvertGeogScaling(5);
  plots.CleanUp();
  EXPECT_EQ(plots.GeogScaling(), 1.0);
}

TEST(ChartPlotsScale, RotationIsBroughtIntoRangeOnceEachWay) {
  ChartPlots plots;
  // One turn is added or taken off: 190 − 360 = −170, −200 + 360 = 160, 540 − 360 = 180. Both 180
  // and −180 are in range and stay as given.
  for (const auto& [given, used] : {std::pair{190.0, -170.0}, {-200.0, 160.0}, {540.0, 180.0}, {180.0, 180.0}, {-180.0, -180.0}}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(plots.SetNewScale({}, Gridpt(), 1000, given, 0, 0), used);
  }
}

TEST(ChartPlotsScale, TextsReceiveTheRotationAfterTheRangeStep) {
  ChartPlots plots;
  DXFTEXT record;
  record.height = 100;
  record.rotation = 10;
  plots.AddText(new Texts(&record, 1.0, 0, 0));
  plots.SetNewScale({}, Gridpt(), 1000, 190, 0, 0);
  // With the rotation as given the result would be 10 − 190 = −180, so the sign shows which value
  // the text received.
  EXPECT_EQ(plots.TextList()[0]->DeviceAngle(), 180);  // 10 − (−170)
}

TEST(ChartPlotsFiles, ReaderIsChosenByExtensionIgnoringCase) {
  Vyk::Test::CTempFolder folder("chartplots");
  const std::string coast = "5.0 52.0\n5.1 52.1\n";
  for (const char* name : {"harbour.coast", "HARBOUR.COAST"}) {
    SCOPED_TRACE(name);
    Vyk::Test::WriteText(folder.File(name), coast);
    ChartPlots plots;
    EXPECT_TRUE(plots.ReadChartData(folder.File(name).c_str()));
    // The two coordinate lines are the two ends of one segment.
    EXPECT_EQ(plots.SegmentList().size(), 1u);
  }
  // DXF comes as pairs of a group code and a value, each on its own line. Codes 10 and 20 give the
  // start (0, 0) and 11 and 21 the end (1, 1).
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  for (const char* name : {"chart.dxf", "chart.Dxf", "CHART.DXF"}) {
    SCOPED_TRACE(name);
    Vyk::Test::WriteText(folder.File(name), dxf);
    ChartPlots plots;
    plots.DxfStore().SetStartDelay(0);
    EXPECT_TRUE(plots.ReadChartData(folder.File(name).c_str()));
    // For DXF, a true result does not mean the entities are in the chart yet; RefreshChartPlots
    // brings them in.
    EXPECT_TRUE(plots.SegmentList().empty());
    plots.RefreshChartPlots();
    EXPECT_EQ(plots.SegmentList().size(), 1u);
    plots.RefreshChartPlots();
    // Each refresh adds the entities again without clearing the list.
    EXPECT_EQ(plots.SegmentList().size(), 2u);
  }
  Vyk::Test::WriteText(folder.File("chart.txt"), coast);
  ChartPlots plots;
  // The content is the same coordinate text that loaded as .coast, so the extension alone leads to
  // the refusal.
  EXPECT_FALSE(plots.ReadChartData(folder.File("chart.txt").c_str()));
  EXPECT_FALSE(plots.ReadChartData(folder.File("chart.dta").c_str()));
  EXPECT_EQ(plots.GetChartInfo().dMinX, 1.0e10);
}

TEST(ChartPlotsArchive, EmptyContainerIsSeventyFourBytes) {
  ChartPlots plots;
  Bytes expected = EmptyHeader(102);
  // The six element counts are 4 bytes each: 2 + 6 × 8 + 6 × 4 = 74.
  for (int i = 0; i < 6; ++i) I32(expected, 0);
  const Bytes bytes = Save(plots);
  EXPECT_EQ(bytes.size(), 74u);
  EXPECT_EQ(bytes, expected);
}

namespace {

// Adds the classes in turn, twice over. The archive groups them by class instead, so the saved
// order differs from the order of these calls.
void FillTwoOfEach(ChartPlots& plots) {
  const double xs[] = {1, 2}, ys[] = {3, 4};
  for (int i = 0; i < 2; ++i) {
    plots.AddSegment(new Segments(2, xs, ys, 0xFF, 1, 0.5));
    plots.AddPolygon(new Polygons(2, xs, ys, 0xFF00, 0xFF0000, 0));
    plots.AddPoint(new Points(3, 1, 2, 0x10, 0, 1.0));
    plots.AddText(new Texts("", 1, 2, 0, 0));
    plots.AddArc(new Arcs(1, 2, 3, 0, 90, 0));
    plots.AddCircle(new Circles(1, 2, 3, 0));
  }
}

// The bodies of the elements FillTwoOfEach makes, laid out from the element tables.
Bytes SegmentBody(int version, bool polygon) {
  Bytes b;
  I16(b, version);
  I32(b, polygon ? 0 : 1);
  I32(b, polygon ? 0xFF00 : 0xFF);
  // The centre is the mean of the vertices (1, 3) and (2, 4).
  F64(b, 1.5), F64(b, 3.5), F64(b, 0);
  I32(b, 2);
  F64(b, 1), F64(b, 3), F64(b, 2), F64(b, 4);
  // The width was added in version 2 and closes a segment, so a version 1 body is this one without
  // its last 8 bytes.
  F64(b, polygon ? 0 : 0.5);
  // A polygon is a segment body followed by two more integers, the first being the fill colour.
  if (polygon) {
    I32(b, 0xFF0000);
    I32(b, 0);
  }
  return b;
}
Bytes PointBody() {
  Bytes b;
  I16(b, 2), I32(b, 0), I32(b, 0);
  F64(b, 1), F64(b, 2), F64(b, 0);
  I32(b, 3);
  // The constructor's single colour fills all three colour fields, while the two integers after
  // the version stay 0.
  I32(b, 0x10), I32(b, 0x10), I32(b, 0x10);
  I32(b, 0), I32(b, 0);
  Str(b, "");
  F64(b, 1.0);
  return b;
}
Bytes TextBody() {
  Bytes b;
  I16(b, 2), I32(b, 0), I32(b, 0);
  F64(b, 1), F64(b, 2), F64(b, 0);
  // The alignment point stays at zero; it is not copied from the position (1, 2).
  F64(b, 0), F64(b, 0), F64(b, 0);
  for (int i = 0; i < 4; ++i) I32(b, 0);
  Str(b, "");
  F64(b, 0);
  I32(b, 0);
  // Version 2 keeps the angle as a double ahead of the whole-number device angle; version 1 has
  // just the latter.
  F64(b, 0);
  I32(b, 0);
  // A text made by the plain constructor has alignment 8, unlike the 24 of one made from a DXF
  // record.
  I32(b, 8);
  Str(b, ""), Str(b, ""), Str(b, "");
  I32(b, 0), I32(b, 0);
  return b;
}
Bytes CircleBody(bool arc) {
  Bytes b;
  I16(b, 1), I32(b, 0), I32(b, 0);
  F64(b, 1), F64(b, 2), F64(b, 0);
  F64(b, 3);
  // An arc is a circle body with its two angles appended.
  if (arc) F64(b, 0), F64(b, 90);
  return b;
}

}  // namespace

TEST(ChartPlotsArchive, TwoOfEachClassByHand) {
  ChartPlots plots;
  FillTwoOfEach(plots);
  Bytes e = EmptyHeader(102);
  // All six counts come before the first object, so the reader knows from them where one list ends
  // and the next begins.
  for (int i = 0; i < 6; ++i) I32(e, 2);
  auto add = [&](const Bytes& body) { e.insert(e.end(), body.begin(), body.end()); };
  // Map indices: each class takes one before its first object, each object one.
  NewClass(e, 2, "Segments"), add(SegmentBody(2, false)), I16(e, 0x8001), add(SegmentBody(2, false));
  // Segments took 1 for the class and 2 and 3 for its objects, so Polygons is 4. The second
  // polygon names that class as 0x8000 + 4 in place of a new header.
  NewClass(e, 2, "Polygons"), add(SegmentBody(2, true)), I16(e, 0x8004), add(SegmentBody(2, true));
  NewClass(e, 2, "Points"), add(PointBody()), I16(e, 0x8007), add(PointBody());
  NewClass(e, 2, "Texts"), add(TextBody()), I16(e, 0x800A), add(TextBody());
  NewClass(e, 1, "Arcs"), add(CircleBody(true)), I16(e, 0x800D), add(CircleBody(true));
  NewClass(e, 1, "Circles"), add(CircleBody(false)), I16(e, 0x8010), add(CircleBody(false));
  EXPECT_EQ(Save(plots), e);

  ChartPlots loaded;
  Load(loaded, e);
  // Saving what was loaded gives the same bytes, so no field is lost or changed on the way.
  EXPECT_EQ(Save(loaded), e);
  Load(loaded, e);  // appends
  EXPECT_EQ(loaded.SegmentList().size(), 4u);
  EXPECT_EQ(loaded.CircleList().size(), 4u);
}

TEST(ChartPlotsArchive, VersionHundredReadsSixteenBitCounts) {
  Bytes b = EmptyHeader(100);
  // These counts take 2 bytes each, where version 102 uses 4.
  for (int n : {1, 0, 0, 0, 0, 1}) I16(b, n);
  NewClass(b, 2, "Segments");
  b.resize(b.size());
  const Bytes seg = SegmentBody(1, false);
  b.insert(b.end(), seg.begin(), seg.end() - 8);  // version 1: no width
  NewClass(b, 1, "Circles");
  const Bytes circle = CircleBody(false);
  b.insert(b.end(), circle.begin(), circle.end());
  ChartPlots plots;
  Load(plots, b);
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  EXPECT_EQ(plots.SegmentList()[0]->GetWidth(), 0);
  EXPECT_EQ(plots.CircleList().size(), 1u);
}

TEST(ChartPlotsArchive, UnsupportedVersionsLoadOnlyTheSixDoubles) {
  for (int version : {99, 103}) {
    SCOPED_TRACE(version);
    sUi ui;
    Bytes b;
    I16(b, version);
    F64(b, 1), F64(b, 2), F64(b, 3), F64(b, 4), F64(b, 5), F64(b, 6);
    // The counts promise an object in each list but none follows. A reader that went on would run
    // out of bytes; this load must stop after the doubles and end without an exception.
    for (int i = 0; i < 6; ++i) I32(b, 1);
    ChartPlots plots;
    Load(plots, b);
    ASSERT_EQ(ui.ui.Messages().size(), 1u);
    EXPECT_EQ(ui.ui.Messages()[0].text, "Unsupported fileversion(" + std::to_string(version) +
                                             ").\nWe can only read files from version '100' to '102'.");
    EXPECT_EQ(plots.GetChartInfo().dMinX, 1);
    EXPECT_EQ(plots.GetChartInfo().dCentreY, 6);
    EXPECT_TRUE(plots.SegmentList().empty());
  }
}

TEST(ChartPlotsArchive, BackReferenceIsDamage) {
  Bytes b = EmptyHeader(102);
  // Promises two segments, but the object that follows is a circle.
  for (int n : {2, 0, 0, 0, 0, 0}) I32(b, n);
  NewClass(b, 1, "Circles");
  // A segment list holding a circle is refused as well; here the second entry refers back.
  Bytes good = EmptyHeader(102);
  for (int n : {0, 0, 0, 0, 0, 2}) I32(good, n);
  NewClass(good, 1, "Circles");
  const Bytes circle = CircleBody(false);
  good.insert(good.end(), circle.begin(), circle.end());
  // The class took index 1 and the circle 2. Accepting this tag would put one object into the list
  // twice.
  I16(good, 2);  // the object read before
  ChartPlots plots;
  EXPECT_THROW(Load(plots, good), Vyk::Mfc::CArchiveException);
  // The circle read before the damage stays in the container.
  EXPECT_EQ(plots.CircleList().size(), 1u);
  ChartPlots wrong;
  b.insert(b.end(), circle.begin(), circle.end());
  EXPECT_THROW(Load(wrong, b), Vyk::Mfc::CArchiveException);
}

TEST(ChartPlotsArchive, DamagedArchiveFileGivesFalseAndKeepsWhatWasRead) {
  Vyk::Test::CTempFolder folder("chartplots");
  ChartPlots source;
  FillTwoOfEach(source);
  Bytes bytes = Save(source);
  const std::string path = folder.File("cut.DCH");
  // A circle body is 42 bytes, so losing 10 breaks the last circle alone and the eleven elements
  // before it still load.
  Vyk::Test::WriteBytes(path, Bytes(bytes.begin(), bytes.end() - 10));
  sUi ui;
  TestPlots plots;
  EXPECT_FALSE(plots.ReadChartData(path.c_str()));
  EXPECT_EQ(plots.SegmentList().size(), 2u);
  EXPECT_EQ(plots.CircleList().size(), 1u);
  ASSERT_EQ(ui.ui.Messages().size(), 1u);
  // The message has to name both the file and the offset at which reading stopped.
  EXPECT_NE(ui.ui.Messages()[0].text.find("cut.DCH"), std::string::npos);
  EXPECT_NE(ui.ui.Messages()[0].text.find("offset"), std::string::npos) << ui.ui.Messages()[0].text;

  const std::string whole = folder.File("whole.dch");
  Vyk::Test::WriteBytes(whole, bytes);
  TestPlots again;
  EXPECT_TRUE(again.ReadChartData(whole.c_str()));
  EXPECT_EQ(Save(again), bytes);
}

TEST(ChartPlotsArchive, SweepOfTruncationsAndFlipsNeverCrashes) {
  ChartPlots source;
  FillTwoOfEach(source);
  const Bytes bytes = Save(source);
  // Some of the damage brings up a message, which is recorded here: flipping the lowest bit of the
  // version turns 102 into 103.
  sUi ui;
  // Each shorter length has to throw, from no bytes at all to one byte missing. The full length is
  // left out because it loads.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ChartPlots plots;
    const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(Load(plots, part), Vyk::Mfc::CArchiveException) << cut;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes damaged = bytes;
      damaged[i] ^= flip;
      ChartPlots plots;
      // Either outcome passes, because a flip inside a coordinate still gives a readable file.
      // Just the archive exception is caught, so an exception of another type fails the test.
      try {
        Load(plots, damaged);
      } catch (const Vyk::Mfc::CArchiveException&) {
      }
    }
}
