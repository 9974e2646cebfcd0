// The side view's logic on a hand-made survey: the slice's world and points, window and
// polygon edits, the lock over several steps, disabled soundings at reload, point information,
// spot soundings and the colour toggle.

#include "SideViewController.h"
#include "SideView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MelvoPointBuffer.h"
#include "SliceBoxGeometry.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::GraphView;
using VYK::ZLD2::CZLDIterator;
using VYK::ZLD2::SZLDSounding;

namespace {

// Stands in for the window around the controller. It keeps what it is told in lists and answers
// the dialogs from fields the tests set beforehand.
class CRecordingSite : public ISideViewSite {
 public:
  bool HasScrollLine() const override { return false; }
  void UpdateZoomGrid(const CRealRectPosUp& rect) override { updates.push_back(rect); }
  void Log(const std::string& text) override { log.push_back(text); }
  void PostMainMessage(int message, const std::string& text) override { messages.emplace_back(message, text); }
  void Redraw() override { ++redraws; }
  void StartTimer(int id, int ms) override { timers.emplace_back(id, ms); }
  // A stop goes into the same list as the starts, with -1 as its interval, so the last entry tells
  // whether the timer is running.
  void StopTimer(int id) override { timers.emplace_back(id, -1); }
  bool LineColoursAssigned() const override { return true; }
  // The offset of one keeps soundings without a line file apart: file -1 gives 0x100 and file 0
  // gives 0x101.
  uint32_t LineColour(int lineFile) const override { return 0x100 + static_cast<uint32_t>(lineFile + 1); }
  // The dialog: sees the flags it is given, adds `pickedClass`, answers `dialogAnswer`.
  bool EditSpotSounding(SZLDSounding& sounding) override {
    // The flags are recorded before the class is added, so a test sees what the dialog was
    // offered. The class is added even when the answer is Cancel, so the controller has to go by
    // the return value.
    dialogFlags.push_back(sounding.flags);
    sounding.flags |= pickedClass;
    return dialogAnswer;
  }
  std::vector<uint16_t> dialogFlags;
  uint16_t pickedClass = 0;
  bool dialogAnswer = true;
  // The colour dialog: answers `colourAnswer` with `chosenColour`.
  bool ChooseColour(uint32_t& colour) override {
    // The offered colour is recorded on Cancel too, but only OK changes the caller's value.
    offeredColours.push_back(colour);
    if (colourAnswer) colour = chosenColour;
    return colourAnswer;
  }
  void ShowProperties() override { ++propertiesShown; }
  // Flips the state and returns the new one.
  bool ToggleExtendedInformation() override { return infoOpen = !infoOpen; }
  bool IsExtendedInformationOpen() const override { return infoOpen; }
  void ShowSliceInfo(const OptionPages::sSliceInfo& info) override { infos.push_back(info); }
  std::vector<uint32_t> offeredColours;
  bool colourAnswer = true;
  uint32_t chosenColour = 0;
  int propertiesShown = 0;
  bool infoOpen = false;
  std::vector<OptionPages::sSliceInfo> infos;
  std::vector<CRealRectPosUp> updates;
  std::vector<std::string> log;
  std::vector<std::pair<int, std::string>> messages;
  std::vector<std::pair<int, int>> timers;
  int redraws = 0;
};

// Both overloads write to one list and neither calls the other, so each hint is counted once and
// in the order sent. The using declaration keeps the base's other overloads from being hidden by
// these two.
class CHints : public IUpdateHints {
 public:
  using IUpdateHints::SendHint;
  void SendHint(int hint) override { hints.push_back(hint); }
  void SendHint(int hint, const CHintObject* object, const void*) override {
    hints.push_back(hint);
    if (auto* move = dynamic_cast<const CHintPleaseMoveSelection*>(object)) moves.push_back(move->direction);
  }
  std::vector<int> hints;
  std::vector<int> moves;
};

// A survey of 40 x 40 soundings at (1000.5 + c, 2000.5 + r), heights -10 - (7c + 3r mod 20) /
// 10; the soundings of even columns belong to ping 0 of line file "line-A", the others have no
// ping. The buffer's area is the survey's square, centre (1020, 2020).
class SideViewTest : public ::testing::Test {
 protected:
  // Builds the survey from the line file down, as each step needs the index returned by the one
  // before. The area, its centre and the two extra points then give the controller the frame it
  // places the slice in.
  void SetUp() override {
    auto& model = buffer.Data().Model();
    ASSERT_TRUE(model.Create(folder.File("survey.zld")));
    const int file = model.AddLineFile("line-A", "line-A.raw", "p", "u", "v");
    const int system = model.AddSystem(file, 1, 0, 0, "s");
    const int transducer = model.AddTransducer(system, 1, 256, 0, 0, 0);
    // The time 1.6e9 counts seconds since 1970 and shows up as 2020-Sep-13 in the point
    // information.
    const int ping = model.AddPing(system, transducer, 0, 0, 1.6e9, 0, 0, 0);
    // The half unit puts each sounding in the middle of its own unit cell, so rounding its
    // position down gives back the column and row, and window edges at whole units never touch a
    // sounding.
    for (int c = 0; c < 40; ++c)
      for (int r = 0; r < 40; ++r)
        ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, Height(c, r), nullptr, c % 2 == 0 ? ping : -1, 17, 0, 0));
    ASSERT_TRUE(model.FlushBlocks());
    CRealPolygon area;
    area.SetRect(1000, 2000, 1040, 2040);
    buffer.SetArea(area);
    buffer.SetAreaCentre(1020, 2020, -11);
    // The heights -12 and -10 enclose those of the soundings, -10 to -11.9. Their middle, -11, is
    // also the height of the area's centre and the middle of the world the slice test expects.
    sMelvoPoint low{}, high{};
    low.z = -12;
    high.z = -10;
    buffer.AddPoint(low);
    buffer.AddPoint(high);
    options.VerticalExaggeration = 1.0;
  }
  // Steps of a tenth between -10 and -11.9. Column 12, row 18 gives 84 + 54 = 138, remainder 18,
  // so -11.8.
  static double Height(int c, int r) { return -10 - ((7 * c + 3 * r) % 20) / 10.0; }

  // The box 20 wide, 10 high and `length` long at view (x, z) with the heading, as hint 25.
  CHintSelection Box(double x, double z, double heading, double length = 4) {
    // The geometry works in view coordinates about the area's centre, where y is the vertical and
    // z runs along the northing. Only the footprint is moved to survey coordinates, by adding 1020
    // to x and 2020 to z; the centre stays in view coordinates.
    CSliceBoxGeometry box;
    box.Create();
    box.SetScale(20, 10, length);
    box.SetRotation(0, heading, 0);
    box.SetPosition(x, 0, z);
    CHintSelection s;
    s.width = 20;
    s.height = 10;
    s.length = static_cast<float>(length);
    s.heading = static_cast<float>(heading);
    s.centreX = x;
    s.centreZ = z;
    for (size_t i = 0; i < 4; ++i) {
      const sVec3& c = box.Corners()[static_cast<size_t>(CSliceBoxGeometry::kFootprint[i])];
      s.footprintX[i] = c.x + 1020;
      s.footprintY[i] = c.z + 2020;
    }
    return s;
  }
  // Sends the hint straight to the controller. The tests also call it again after an edit, to have
  // the slice read afresh from the model.
  void Load(const CHintSelection& box) { controller.OnUpdate(kHintSliceBoxChanged, &box); }

  // (column, row) of every disabled sounding.
  std::set<std::pair<int, int>> Disabled() {
    std::set<std::pair<int, int>> out;
    CZLDIterator it(buffer.Data().Model());
    SZLDSounding s;
    // Reads the model itself and not the graph, so it also finds soundings outside the slice and
    // those the view no longer plots. Bit 1 of the flags marks a disabled sounding.
    for (bool ok = it.First(s); ok; ok = it.Next(s))
      if (s.flags & 1) out.emplace(static_cast<int>(std::floor(s.x - 1000)), static_cast<int>(std::floor(s.y - 2000)));
    return out;
  }
  // Both ends are included: Block(18, 21, 18, 21) holds 4 x 4 = 16 soundings.
  static std::set<std::pair<int, int>> Block(int c1, int c2, int r1, int r2) {
    std::set<std::pair<int, int>> out;
    for (int c = c1; c <= c2; ++c)
      for (int r = r1; r <= r2; ++r) out.emplace(c, r);
    return out;
  }
  // The lock series is left out because its points are the corners of a shape, not soundings.
  size_t PlottedPoints() {
    size_t n = 0;
    for (int s = 0; s < graph.GraphCount(); ++s)
      if (graph.GetGraph(s).kind != CSideViewController::kLockSeriesKind) n += graph.GetGraph(s).points.size();
    return n;
  }

  // The order matters. The folder comes first, so it is destroyed after the buffer whose survey
  // file lies in it, and the controller comes last because it works on the members above it.
  Vyk::Test::CTempFolder folder{"sideview"};
  CMelvoPointBuffer buffer{1000};
  CMelvoOptions options;
  CHints hints;
  CRecordingSite site;
  CSpotSoundingCache spots;
  CGraphModel graph;
  CSideViewController controller{graph, buffer, options, hints, site, spots};
};

TEST_F(SideViewTest, SliceWorldAndPoints) {
  Load(Box(0, 0, 0));
  // x from -20 / 1.7 to 20 / 1.7; y about the middle height -11, half height 10 / 1.7.
  EXPECT_NEAR(graph.World().x1, -11.7647, 1e-4);
  // The box is 20 wide, so each half is 10 x 2 / 1.7 = 11.7647: the view shows more than the box
  // itself.
  EXPECT_NEAR(graph.World().x2, 11.7647, 1e-4);
  EXPECT_NEAR(graph.World().y1, -11 - 10 / 1.7, 1e-9);
  EXPECT_NEAR(graph.World().y2, -11 + 10 / 1.7, 1e-9);
  // Columns 10..29 across, rows 18..21 along: 80 soundings in two series (line file and none).
  EXPECT_EQ(PlottedPoints(), 80u);
  EXPECT_EQ(controller.PlottedCount(), 80u);
  const int lined = controller.SeriesOfLineFile(0), loose = controller.SeriesOfLineFile(-1);
  ASSERT_GE(lined, 0);
  ASSERT_GE(loose, 0);
  EXPECT_EQ(graph.GetGraph(lined).flags, 0x27u);
  // Half of the 20 columns are even and so belong to the line file: 10 columns x 4 rows = 40
  // points.
  EXPECT_EQ(graph.GetGraph(lined).points.size(), 40u);
  // A point's across offset and height: column 12 (x 1012.5) lies 7.5 west of the centre.
  const auto& first = graph.GetGraph(lined).points[0];
  // The way back from a plotted point to its sounding: the section and index found here are what
  // the model needs to return the record.
  const auto ref = controller.FindPoint(lined, 0);
  ASSERT_TRUE(ref);
  SZLDSounding s;
  ASSERT_TRUE(buffer.Data().Model().GetSounding(ref->sectionId, ref->index, s));
  // With heading 0 the across offset is just the easting less the centre's 1020. A plotted point
  // takes nine bytes with its flags, too few for two doubles, hence the wider tolerance.
  EXPECT_NEAR(first.x, s.x - 1020, 1e-4);
  EXPECT_NEAR(first.y, s.height, 1e-4);
  // Keys of different series never meet, even past 2^23 points or 255 series.
  EXPECT_NE(CSideViewController::PointKey(1, 0), CSideViewController::PointKey(0, 1u << 23));
  EXPECT_NE(CSideViewController::PointKey(256, 0), CSideViewController::PointKey(0, 0));
}

TEST_F(SideViewTest, LockedWindowRepeatsAtEveryStepAndRefreshesOnceAtUnlock) {
  Load(Box(0, 0, 0));
  // The lock has to be on before the edit, since it is the edit made under it that is repeated at
  // later steps.
  controller.Execute(SideViewCommand::kLock);
  ASSERT_TRUE(controller.IsLocked());
  EXPECT_TRUE(controller.EditByWindow(CRealRect(-5, -100, 5, 100), true));
  EXPECT_EQ(controller.LockModeNow(), CSideViewController::kLockWindow);
  // The lock shape: the window closed, five points.
  const int lock = graph.FindGraph(CSideViewController::kLockSeriesKind, -1, -1);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(graph.GetGraph(lock).points.size(), 5u);
  // Each step moves the box by its own length of 4, so the slices join without a gap: rows 18 to
  // 21, then 22 to 25, 26 to 29 and 30 to 33. Across, the window from -5 to 5 covers columns 15 to
  // 24.
  for (int step = 1; step <= 3; ++step) Load(Box(0, 4.0 * step, 0));
  // The soundings are already disabled in the model, but the zoom grid hears nothing until the
  // lock is released.
  EXPECT_TRUE(site.updates.empty());
  EXPECT_EQ(Disabled(), Block(15, 24, 18, 33));
  controller.Execute(SideViewCommand::kLock);
  // One rectangle covers the four slices. It reaches from 2020 - 2 = 2018 to 2020 + 12 + 2 = 2034,
  // with the upper edge in y1.
  ASSERT_EQ(site.updates.size(), 1u);
  EXPECT_NEAR(site.updates[0].x1, 1015, 1e-9);
  EXPECT_NEAR(site.updates[0].x2, 1025, 1e-9);
  EXPECT_NEAR(site.updates[0].y1, 2034, 1e-9);
  EXPECT_NEAR(site.updates[0].y2, 2018, 1e-9);
  EXPECT_EQ(std::count(hints.hints.begin(), hints.hints.end(), 2), 1);
  // Unlocking empties the shape but keeps its series. The series is looked up again instead of
  // trusting the earlier index.
  EXPECT_EQ(graph.GetGraph(graph.FindGraph(CSideViewController::kLockSeriesKind, -1, -1)).points.size(), 0u);
  EXPECT_EQ(site.log.front(), "Disable points in 2d view");
}

TEST_F(SideViewTest, DisabledSoundingsVanishOrShowStyled) {
  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    options.SliceViewShowDisabledPoints = show;
    Load(Box(0, 0, 0));
    EXPECT_EQ(PlottedPoints(), 80u);
    site.updates.clear();
    EXPECT_TRUE(controller.EditByWindow(CRealRect(-2, -100, 2, 100), true));  // columns 18..21
    ASSERT_EQ(site.updates.size(), 1u);
    // Reloading reads the flags from the model again. The 4 columns x 4 rows just disabled are
    // then either left out, 80 - 16 = 64, or kept and marked.
    Load(Box(0, 0, 0));
    size_t marked = 0;
    for (int s = 0; s < graph.GraphCount(); ++s)
      for (const auto& p : graph.GetGraph(s).points) marked += (p.flags & kPointMarked) != 0;
    EXPECT_EQ(PlottedPoints(), show ? 80u : 64u);
    EXPECT_EQ(marked, show ? 16u : 0u);
    // Enabling again restores them; an edit that changes nothing sends nothing.
    EXPECT_TRUE(controller.EditByWindow(CRealRect(-2, -100, 2, 100), false));
    site.updates.clear();
    EXPECT_FALSE(controller.EditByWindow(CRealRect(-2, -100, 2, 100), false));
    EXPECT_TRUE(site.updates.empty());
  }
}

TEST_F(SideViewTest, PolygonAroundPlottedPointsDisablesExactlyThose) {
  Load(Box(1.3, -2.1, 30, 6));
  // Heights are whole tenths, so the limits -11.05 and -10.45 fall between them and no point lies
  // on the upper or lower edge. The polygon is handed over without repeating its first corner.
  const std::vector<std::pair<double, double>> polygon = {{-3.3, -11.05}, {2.7, -11.05}, {2.7, -10.45}, {-3.3, -10.45}};
  std::set<std::pair<int, int>> expected;
  // The expected set is taken from the plotted positions before the edit, and compared with what
  // the edit disables in the model. With the box turned by 30 degrees and off centre, the two
  // agree only if plotting and editing use the same transformation.
  for (int s = 0; s < graph.GraphCount(); ++s) {
    const auto& g = graph.GetGraph(s);
    for (size_t i = 0; i < g.points.size(); ++i) {
      const auto& p = g.points[i];
      if (p.x > -3.3 && p.x < 2.7 && p.y > -11.05 && p.y < -10.45) {
        const auto ref = controller.FindPoint(s, i);
        ASSERT_TRUE(ref);
        SZLDSounding sounding;
        ASSERT_TRUE(buffer.Data().Model().GetSounding(ref->sectionId, ref->index, sounding));
        expected.emplace(static_cast<int>(std::floor(sounding.x - 1000)), static_cast<int>(std::floor(sounding.y - 2000)));
      }
    }
  }
  // Guards against a polygon that catches next to nothing, which would let the comparison below
  // pass without proving much.
  ASSERT_GE(expected.size(), 5u);
  EXPECT_TRUE(controller.EditByPolygon(polygon, true));
  EXPECT_EQ(Disabled(), expected);
}

TEST_F(SideViewTest, PointInformation) {
  Load(Box(0, 0, 0));
  const int loose = controller.SeriesOfLineFile(-1), lined = controller.SeriesOfLineFile(0);
  const auto ref = controller.FindPoint(loose, 0);
  ASSERT_TRUE(ref);
  SZLDSounding s;
  ASSERT_TRUE(buffer.Data().Model().GetSounding(ref->sectionId, ref->index, s));
  char expected[200];
  // A sounding without a ping has no beam, line or time, so the text shows 0 and the two
  // placeholders. The controller's own format is used, so a change in its layout does not break
  // the test.
  std::snprintf(expected, sizeof expected, CSideViewController::kPointInformationFormat, s.x, s.y, s.height, 0,
                "<unknown>", "<n/a>");
  const CGraphHintPick pick(loose, 0);
  controller.OnUpdate(CGraphModel::kPicked, &pick);
  ASSERT_FALSE(site.messages.empty());
  EXPECT_EQ(site.messages.back(), std::make_pair(CSideViewController::kMessageStatusText, std::string(expected)));
  EXPECT_EQ(hints.hints.back(), kHintHighlightPoint);
  const std::string text = controller.ShowPointInformation(lined, 0);
  EXPECT_NE(text.find("Beam #: 17"), std::string::npos);
  EXPECT_NE(text.find("Line: line-A"), std::string::npos);
  EXPECT_NE(text.find("Time: 2020-Sep-13"), std::string::npos);
  // Not plotted: nothing.
  EXPECT_EQ(controller.ShowPointInformation(lined, 1000), "");
}

TEST_F(SideViewTest, SpotSoundingAddedTwiceKeepsOneCacheRecord) {
  Load(Box(0, 0, 0));
  const int lined = controller.SeriesOfLineFile(0);
  EXPECT_TRUE(controller.AddSpotSounding(lined, 3));
  // The second call succeeds and is logged as well, but it must find the existing record and not
  // append another.
  EXPECT_TRUE(controller.AddSpotSounding(lined, 3));
  ASSERT_EQ(spots.Records().size(), 1u);
  EXPECT_EQ(spots.Records()[0].flags & CSpotSoundingCache::kSpot, CSpotSoundingCache::kSpot);
  ASSERT_EQ(site.log.size(), 2u);
  // Only the start of the line is compared, which leaves out the coordinates.
  EXPECT_EQ(site.log[0].rfind("Added spotsounding at (", 0), 0u);
  options.ZoomGridPointSource = 1;
  // With the point source set to 1 the call is refused, and the command is disabled to match.
  EXPECT_FALSE(controller.AddSpotSounding(lined, 4));
  EXPECT_FALSE(controller.StateOf(SideViewCommand::kAddSpot).enabled);
}

TEST_F(SideViewTest, SpotSoundingTakesTheClassPickedInTheDialogAndNothingWhenCancelled) {
  Load(Box(0, 0, 0));
  const int lined = controller.SeriesOfLineFile(0);
  // Cancelled: no record, no log line, the sounding not marked.
  site.dialogAnswer = false;
  EXPECT_FALSE(controller.AddSpotSounding(lined, 5));
  // The sounding given to the dialog already carries the spot flag, although nothing has been
  // stored at that moment.
  ASSERT_EQ(site.dialogFlags.size(), 1u);
  EXPECT_EQ(site.dialogFlags[0] & CSpotSoundingCache::kSpot, CSpotSoundingCache::kSpot);  // shown as a spot
  EXPECT_TRUE(spots.Records().empty());
  EXPECT_TRUE(site.log.empty());
  // OK with "Shallow" (0x0800): the model and the cache record carry it.
  site.dialogAnswer = true;
  site.pickedClass = 0x0800;
  EXPECT_TRUE(controller.AddSpotSounding(lined, 5));
  ASSERT_EQ(spots.Records().size(), 1u);
  // 0x0A00 is the picked class 0x0800 together with 0x0200; the comparison needs both bits.
  EXPECT_EQ(spots.Records()[0].flags & 0x0A00, 0x0A00);
  uint16_t stored = 0;
  bool found = false;
  CZLDIterator it(buffer.Data().Model());
  SZLDSounding s;
  for (bool ok = it.First(s); ok; ok = it.Next(s))
    if (s.x == spots.Records()[0].x && s.y == spots.Records()[0].y) stored = s.flags, found = true;
  ASSERT_TRUE(found);
  EXPECT_EQ(stored & 0x0A00, 0x0A00);
}

TEST_F(SideViewTest, ColourToggleAndStyles) {
  options.SliceViewPointColorMode = 2;
  Load(Box(0, 0, 0));
  const int lined = controller.SeriesOfLineFile(0);
  // The recording site answers 0x100 + 0 + 1 for line file 0.
  EXPECT_EQ(graph.GetGraph(lined).colour, 0x101u);  // the line file's colour in mode 2
  controller.Execute(SideViewCommand::kColourToggle);
  EXPECT_EQ(options.SliceViewPointColorMode, 0);
  EXPECT_FALSE(controller.StateOf(SideViewCommand::kColourToggle).checked);
  EXPECT_EQ(graph.GetGraph(lined).colour, static_cast<uint32_t>(options.SliceViewPointColor));
  // The second toggle returns to mode 2 and not to some fixed mode, so the controller remembers
  // the mode it left.
  controller.Execute(SideViewCommand::kColourToggle);
  EXPECT_EQ(options.SliceViewPointColorMode, 2);
  EXPECT_TRUE(controller.StateOf(SideViewCommand::kByFile).checked);
  // Big and extra big dots: size 2 and the big-square bit.
  options.SliceViewShowBigDotsExtraBig = true;
  controller.Execute(SideViewCommand::kBigDots);
  EXPECT_EQ(graph.GetGraph(lined).size, 2.0);
  EXPECT_EQ(graph.Styles().defaultStyle, kStyleSquares | kStyleBigSquares);
}

TEST_F(SideViewTest, AutomaticMovementAndSteps) {
  options.AutoMoveDelay = 200;
  controller.Execute(SideViewCommand::kAutoForward);
  EXPECT_TRUE(controller.StateOf(SideViewCommand::kAutoForward).checked);
  ASSERT_FALSE(site.timers.empty());
  EXPECT_EQ(site.timers.back(), std::make_pair(CSideViewController::kAutoMoveTimer, 200));
  // The tests call the timer by hand. Each tick sends one move and the commands themselves send
  // none, so two ticks with a change of direction between them give exactly 0 and 1.
  controller.OnTimer(CSideViewController::kAutoMoveTimer);
  controller.Execute(SideViewCommand::kAutoBackward);
  controller.OnTimer(CSideViewController::kAutoMoveTimer);
  EXPECT_EQ(hints.moves, (std::vector<int>{0, 1}));
  // The hint from the box ends the movement just as a stop would: the state goes to none, the
  // timer is stopped and the stop command shows as checked.
  controller.OnUpdate(kHintSliceCannotMove, nullptr);  // the box reached an end
  EXPECT_EQ(controller.AutoMoveState(), CSideViewController::kMovingNone);
  EXPECT_EQ(site.timers.back(), std::make_pair(CSideViewController::kAutoMoveTimer, -1));
  EXPECT_TRUE(controller.StateOf(SideViewCommand::kStop).checked);
  controller.Execute(SideViewCommand::kMoveToBack);
  EXPECT_EQ(hints.moves.back(), 3);
}

class CClient : public IBaseViewWindow {
 public:
  // The frame takes a pixel on each side and the status strip the bottom 20 rows, which leaves a
  // plot of 200 x 100 pixels.
  Canvas::RECT GetClientRect() const override { return {0, 0, 202, 122}; }
  void Invalidate() override {}
};

// Answers each rubber band with the same rectangle, whatever the start point, and declines the
// other figures.
class COneRubberBand : public IGraphTracking {
 public:
  bool RubberBand(int, int, Canvas::RECT& out) override {
    out = rect;
    return true;
  }
  bool Polygon(int, int, int, Canvas::COLORREF, std::vector<Canvas::POINT>&) override { return false; }
  bool Polyline(int, int, int, Canvas::COLORREF, std::vector<Canvas::POINT>&) override { return false; }
  bool Line(int, int, int, Canvas::COLORREF, std::vector<Canvas::POINT>&) override { return false; }
  Canvas::RECT rect{};
};

TEST_F(SideViewTest, ViewToolsZoomAndDisableByWindow) {
  CClient client;
  COneRubberBand tracking;
  // This view has a graph and controller of its own; the fixture's are not used here. The buffer
  // is shared, so Disabled() still sees what the view edits.
  CMelvoSideView view(buffer, options, hints, site, spots, &client);
  view.SetTracking(&tracking);
  view.OnSize(202, 122);
  const CHintSelection box = Box(0, 0, 0);
  view.OnUpdate(nullptr, kHintSliceBoxChanged, &box);
  // The plot (1, 1)-(201, 101) shows 200 x 100 pixels: the box's 23.53 x 11.76 units keep
  // equal units at VE 1.
  EXPECT_NEAR(view.World().x2 - view.World().x1, 40 / 1.7, 1e-9);
  EXPECT_NEAR(view.World().y2 - view.World().y1, 20 / 1.7, 1e-9);
  // The zoom window zooms as the graph's rubber band: the upper left quarter of the plot.
  view.Controller().Execute(SideViewCommand::kZoomWindow);
  EXPECT_EQ(view.CursorResource(), 193);
  tracking.rect = {1, 1, 101, 51};
  view.OnLButtonDown(1, 1);
  // The rectangle ends at pixel 101, the middle of the plot, so the view now runs from the old
  // left edge to 0.
  EXPECT_NEAR(view.World().x1, -20 / 1.7, 1e-6);
  EXPECT_NEAR(view.World().x2, 0, 1e-6);
  EXPECT_TRUE(view.Controller().UserZoomed());
  // A disabling window over the whole plot's x from -2 to 2 world units, all heights.
  view.SetWorldRect(-10, -15, 10, -5);  // 10 pixels a unit
  view.Controller().Execute(SideViewCommand::kDisableWindow);
  // At 10 pixels a unit, pixel 81 is (81 - 1) / 10 - 10 = -2 and pixel 121 is 2, so columns 18 to
  // 21 are hit. The rows are the four the box covers.
  tracking.rect = {81, 1, 121, 101};
  view.OnLButtonDown(81, 1);
  EXPECT_EQ(Disabled(), Block(18, 21, 18, 21));
}

TEST_F(SideViewTest, GradientColoursFromTheDepthMap) {
  {
    // The stream has a scope of its own so that the file is written and closed before the
    // controller loads it.
    std::ofstream clr(folder.File("depth.clr"));
    clr << "-20 255 0 0 0 0 0 255\n";
  }
  options.ColorMapFileName = folder.File("depth.clr");
  // The same range as the map's single interval, so the height -10 lies exactly half way through
  // it.
  options.LevelRanges[0] = {-20, 0, false};
  options.SliceViewPointColorMode = 0;
  controller.Execute(SideViewCommand::kGradient);  // mode 1 loads the map
  ASSERT_TRUE(graph.Colouring());
  const IGraphViewColor* colour = graph.ColorInterface();
  ASSERT_NE(colour, nullptr);
  // Half way from red to blue: each channel moves by its truncated change (255 - 127, 0 + 127).
  EXPECT_EQ(colour->ColorOf(-10), 0x7F0080u);
  EXPECT_EQ(colour->ColorOf(-25), 0x0000FFu);  // underflow
  EXPECT_EQ(colour->ColorOf(1), 0xFF0000u);    // overflow
  // TPU mode: a code of 15000 (handed over in tenths) is the middle of the TPU range.
  options.TPEColorMapFileName = folder.File("depth.clr");
  options.TpuRanges[0] = {-20, 0, false};
  controller.ColourScale().SetMode(3);
  // The middle of the range gives the same colour as the height -10 did, since both lie half way
  // along the same map.
  EXPECT_EQ(controller.ColourScale().ColorOf(1500), 0x7F0080u);
}

TEST(SideViewTpu, Codes) {
  // The arguments are the value, the lower end and the width of the range. A value maps to 0 to
  // 30000, so 2.0 from 1.0 over 2.0 gives 0.5 x 30000 = 15000. Below the range the code is -1, and
  // above its end at 3.0 it is 30001.
  EXPECT_EQ(CSideViewController::TpuCode(0.9, 1.0, 2.0), -1);
  EXPECT_EQ(CSideViewController::TpuCode(3.1, 1.0, 2.0), 30001);
  EXPECT_EQ(CSideViewController::TpuCode(2.0, 1.0, 2.0), 15000);
  // A range of almost no width still gives 0 for a value at its lower end.
  EXPECT_EQ(CSideViewController::TpuCode(1.0, 1.0, 1e-8), 0);
}

struct sOptionColourCase {
  const char* name;
  int command;
  // A pointer to the member, so one test body can read and write whichever option the command
  // belongs to.
  int32_t CMelvoOptions::*option;
};

class SideViewOptionColour : public SideViewTest, public ::testing::WithParamInterface<sOptionColourCase> {};

// The colour commands: the dialog offered the option's colour; OK stores the chosen one in the
// option and the styles, Cancel leaves both; menu 240's pick goes the same way.
TEST_P(SideViewOptionColour, DialogAndQuickMenuStoreTheOption) {
  const sOptionColourCase& c = GetParam();
  // Mode 0 draws the points in the solid colour, so a changed option shows up as the colour of the
  // series checked below.
  options.SliceViewPointColorMode = 0;
  Load(Box(0, 0, 0));
  // Set after loading, so the dialog has to be offered the option's current value and not one kept
  // from the load.
  options.*c.option = 0x112233;
  site.colourAnswer = false;
  // The chosen colour is already in place during the cancelled round, but the site hands it over
  // only on OK.
  site.chosenColour = 0x445566;
  EXPECT_TRUE(controller.Execute(c.command));
  ASSERT_EQ(site.offeredColours.size(), 1u);
  EXPECT_EQ(site.offeredColours[0], 0x112233u);
  EXPECT_EQ(options.*c.option, 0x112233);
  site.colourAnswer = true;
  const int redraws = site.redraws;
  EXPECT_TRUE(controller.Execute(c.command));
  EXPECT_EQ(options.*c.option, 0x445566);
  EXPECT_GT(site.redraws, redraws);
  const uint32_t shown = c.command == SideViewCommand::kBackColour   ? graph.Styles().background
                         : c.command == SideViewCommand::kGridColour ? graph.Styles().grid
                                                                     : graph.GetGraph(0).colour;
  EXPECT_EQ(shown, 0x445566u);
  // The quick menu's way in: the colour is given directly and no dialog is asked.
  EXPECT_TRUE(controller.SetOptionColour(c.command, 0x0000FF));
  EXPECT_EQ(controller.OptionColour(c.command), std::optional<uint32_t>(0x0000FF));
  EXPECT_EQ(options.*c.option, 0x0000FF);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SideViewOptionColour,
    ::testing::Values(sOptionColourCase{"Points", SideViewCommand::kPointColour, &CMelvoOptions::SliceViewPointColor},
                      sOptionColourCase{"GridLines", SideViewCommand::kGridColour, &CMelvoOptions::SliceViewGridColor},
                      sOptionColourCase{"Background", SideViewCommand::kBackColour, &CMelvoOptions::SliceViewBackColor}),
    [](const ::testing::TestParamInfo<sOptionColourCase>& info) { return std::string(info.param.name); });

TEST_F(SideViewTest, PointColourMenuChoosesTheModeAndNamesTheQualityValue) {
  Load(Box(0, 0, 0));
  EXPECT_EQ(controller.PointColourMenuItems(),
            (std::vector<std::string>{"Solid color", "Gradient, by depth", "Colorized by file", "Colorized by TPU"}));
  // The toggle has no colour option behind it, so reading gives no value and setting is refused.
  EXPECT_FALSE(controller.OptionColour(SideViewCommand::kColourToggle).has_value());
  EXPECT_FALSE(controller.SetOptionColour(SideViewCommand::kColourToggle, 1));
  // The mode is the position in the menu, 0 to 3. Values on either side are refused and leave both
  // the option and its mode at 3.
  EXPECT_TRUE(controller.SetPointColourMode(3));
  EXPECT_EQ(options.SliceViewPointColorMode, 3);
  EXPECT_EQ(controller.ColourScale().Mode(), 3);
  EXPECT_TRUE(controller.StateOf(SideViewCommand::kColourToggle).checked);
  EXPECT_FALSE(controller.SetPointColourMode(4));
  EXPECT_FALSE(controller.SetPointColourMode(-1));
  EXPECT_EQ(options.SliceViewPointColorMode, 3);
  // A model with a quality value: its name in the last item.
  auto& model = buffer.Data().Model();
  // The same model object is reused, so the old file is closed before the new one is created. The
  // menu follows at the next call because it takes the name from the model each time.
  ASSERT_TRUE(model.Close());
  ASSERT_TRUE(model.CreateWithQName(folder.File("q.zld"), std::string("Sigma")));
  EXPECT_EQ(controller.PointColourMenuItems().back(), "Colorized by Sigma");
}

TEST_F(SideViewTest, PropertiesAndExtendedInformationGoToTheirDialogs) {
  Load(Box(0, 0, 0));
  EXPECT_TRUE(controller.Execute(SideViewCommand::kProperties));
  EXPECT_EQ(site.propertiesShown, 1);
  EXPECT_FALSE(controller.StateOf(SideViewCommand::kExtendedInformation).checked);
  const int lined = controller.SeriesOfLineFile(0);
  ASSERT_GE(lined, 0);
  // Closed: the point's text only.
  EXPECT_FALSE(controller.ShowPointInformation(lined, 0).empty());
  EXPECT_TRUE(site.infos.empty());
  EXPECT_TRUE(controller.Execute(SideViewCommand::kExtendedInformation));
  EXPECT_TRUE(controller.StateOf(SideViewCommand::kExtendedInformation).checked);
  // The same call as before, but with the window open the site now gets the details as well.
  controller.ShowPointInformation(lined, 0);
  ASSERT_EQ(site.infos.size(), 1u);
  const OptionPages::sSliceInfo& info = site.infos[0];
  EXPECT_TRUE(info.hasPing);
  // The beam and names are those given to the survey in SetUp, found from the sounding through its
  // ping.
  EXPECT_EQ(info.beam, 17);
  EXPECT_EQ(info.system, "s");
  EXPECT_EQ(info.line, "line-A");
  EXPECT_EQ(info.project, "p");
  EXPECT_EQ(info.vessel, "v");
  // Taking away 1000.5 leaves the column, and rounding absorbs any small error in the stored
  // position.
  EXPECT_EQ(std::lround(info.e - 1000.5) % 2, 0);  // an even column: a sounding with a ping
  EXPECT_TRUE(controller.Execute(SideViewCommand::kExtendedInformation));
  EXPECT_FALSE(controller.StateOf(SideViewCommand::kExtendedInformation).checked);
}

}  // namespace
