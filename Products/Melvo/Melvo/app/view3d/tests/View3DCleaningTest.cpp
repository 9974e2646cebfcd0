// The 3-D view's cleaning commands: when they are enabled, the area of each kind, runs of a
// profile and of the area repair over a small model, and the surface spline monitor.

#include "View3DCleaning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CleaningProfile.h"
#include "CleaningTestSupport.h"
#include "FilterFactory.h"
#include "MainWindowMessages.h"
#include "ProgressDialog.h"
#include "SpotSoundingCache.h"
#include "UpdateHints.h"
#include "UserInterface.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using CleaningTest::Rectangle;

namespace {

// --- enabling ---------------------------------------------------------------------------------

struct EnableCase {
  // The name becomes the test's suffix through the lambda that ends the suite below, so it has to
  // be unique among the rows and made of letters, digits and underscores.
  const char* name;
  sCleaningAvailability state;
  bool execute, repair;
};

// The defaults describe an idle view with a profile chosen and nothing loading, so a row spells
// out just what departs from that. The arguments are positional: to set loading, all those before
// it have to be written too.
sCleaningAvailability State(int kind, bool points, std::size_t polygon = 0, bool grid = false, bool busy = false,
                            bool profile = true, bool loading = false) {
  sCleaningAvailability s;
  s.areaKind = kind;
  s.bufferHasPoints = points;
  s.polygonSelectionPoints = polygon;
  s.zoomGridOpen = grid;
  s.bufferBusy = busy;
  s.profileSelected = profile;
  s.loading = loading;
  return s;
}

class Enabling : public ::testing::TestWithParam<EnableCase> {};

TEST_P(Enabling, OfBothAreaCommands) {
  // Both commands are judged on the same state, so a row also shows where they part: without a
  // profile the view area cannot be cleaned but can be repaired.
  EXPECT_EQ(IsExecuteCleaningEnabled(GetParam().state), GetParam().execute);
  EXPECT_EQ(IsRepairAreaEnabled(GetParam().state), GetParam().repair);
}

// Kinds 0 and 1 go by the points in the buffer, kind 2 by the open zoom grid whatever the buffer
// holds, and kinds 3 and 4 by the polygon selection. One selection point is enough to enable kind
// 3; whether the points enclose an area is settled later, when the area is built. Kind 4 can be
// cleaned but not repaired.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Enabling,
    ::testing::Values(EnableCase{"box_with_points", State(0, true), true, true},
                      EnableCase{"box_without_points", State(0, false), false, false},
                      EnableCase{"box_while_busy", State(0, true, 0, false, true), false, false},
                      EnableCase{"view_area_without_profile", State(1, true, 0, false, false, false), false, true},
                      EnableCase{"view_area_while_loading", State(1, true, 0, false, false, true, true), false, true},
                      EnableCase{"entire_survey_grid_open", State(2, false, 0, true), true, true},
                      EnableCase{"entire_survey_grid_closed", State(2, true), false, false},
                      EnableCase{"inside_polygon", State(3, false, 1), true, true},
                      EnableCase{"inside_no_polygon", State(3, true), false, false},
                      EnableCase{"outside_polygon", State(4, true, 5), true, false},
                      EnableCase{"outside_no_polygon", State(4, true, 0, true), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 0 lets the scroll line decide and clips when there is none. Mode 1 clips with or without a
// line, mode 2 does neither, and the out-of-range 7 behaves as mode 1 does.
TEST(Areas, FootprintClippingFollowsTheClipModeAndScrollLine) {
  struct {
    int mode;
    bool line, clips;
  } cases[] = {{0, false, true}, {0, true, false}, {1, true, true}, {1, false, true},
               {2, false, false}, {2, true, false}, {7, true, true}};
  for (const auto& c : cases) {
    // Mode and line share one number in the trace: 71 is mode 7 with a line.
    SCOPED_TRACE(c.mode * 10 + c.line);
    EXPECT_EQ(ClipsFootprint(c.mode, c.line), c.clips);
  }
}

// The rectangles have different right edges (footprint 15, buffer 10, selection 2, model 30), so
// x2 alone tells which of them an area came from.
TEST(Areas, EachKindHasItsPolygon) {
  sCleaningAreas areas;
  areas.footprint = Rectangle(5, 5, 15, 15);
  areas.bufferArea = Rectangle(0, 0, 10, 10);
  areas.polygonSelection = Rectangle(1, 1, 2, 2);
  // The second argument is the upper y and the fourth the lower one, which is why the extents
  // checked at the end read -1, -2, 30, 20.
  areas.modelExtent = CRealRectPosUp(-1, 20, 30, -2);
  areas.sliceClipMode = 1;
  double x1, y1, x2, y2;
  // With mode 1 the footprint 5..15 is cut by the loaded area 0..10, which leaves 5..10 both ways.
  // The assertion stops the test before the uninitialised coordinates could be read after a
  // failure.
  ASSERT_TRUE(CleaningAreaOf(kCleanSliceBox, areas).GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({5, 5, 10, 10}));
  // Mode 2 leaves the footprint whole, so its own right edge of 15 comes back.
  areas.sliceClipMode = 2;
  ASSERT_TRUE(CleaningAreaOf(kCleanSliceBox, areas).GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(x2, 15);
  ASSERT_TRUE(CleaningAreaOf(kClean3DViewArea, areas).GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(x2, 10);
  ASSERT_TRUE(CleaningAreaOf(kCleanInsidePolygon, areas).GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(x2, 2);
  ASSERT_TRUE(CleaningAreaOf(kCleanEntireSurvey, areas).GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({-1, -2, 30, 20}));
}

TEST(Areas, AnAreaThatCannotBeCleanedIsEmpty) {
  // A footprint clipped by a loaded area it misses, and a polygon selection of two points:
  // no area, rather than one that a reader would take for the whole survey.
  sCleaningAreas areas;
  areas.footprint = Rectangle(50, 50, 60, 60);
  areas.bufferArea = Rectangle(0, 0, 10, 10);
  // The mode has to be one that clips: unclipped, the footprint 50..60 would be returned as a
  // usable area although nothing is loaded there.
  areas.sliceClipMode = 1;
  areas.polygonSelection.AddPoint(1, 1);
  areas.polygonSelection.AddPoint(2, 2);
  EXPECT_TRUE(CleaningAreaOf(kCleanSliceBox, areas).IsEmpty());
  EXPECT_TRUE(CleaningAreaOf(kCleanInsidePolygon, areas).IsEmpty());
}

// --- the surface spline monitor -------------------------------------------------------------

class CRecordingSink : public ISplineMeshSink {
 public:
  // Clearing, starting a mesh and placing go into one list, so that a test can check their order.
  // Points stay out of it, since thousands of them would bury that order.
  void Clear() override { events.push_back("clear"); }
  // Opens the mesh that later points go into. It has to come before the first AddPoint, which
  // appends to the last mesh and would have none to append to.
  void BeginMesh(const std::string& name) override {
    events.push_back(name);
    meshes.emplace_back();
  }
  void AddPoint(float x, float y, float z, uint32_t colour) override {
    meshes.back().push_back({x, y, z});
    colours.push_back(colour);
  }
  void Place(const sGroupPlacement& p) override {
    events.push_back("place");
    placement = p;
  }
  std::vector<std::string> events;
  std::vector<std::vector<std::array<float, 3>>> meshes;
  // One flat list over all meshes: index 1400 is the 1401st point written, whichever mesh holds
  // it.
  std::vector<uint32_t> colours;
  sGroupPlacement placement;
};

// 2500 points split into meshes of 1000, 1000 and 500, while the colour changes every 100 points
// regardless of where a mesh ends.
TEST(SurfaceSplineMonitor, ThousandPointMeshesColouredByCell) {
  CRecordingSink sink;
  bool present = false;
  {
    // The block ends the monitor's life before the events are read. By then "place" stands once,
    // behind the last mesh.
    CSurfaceSplineMonitor monitor(sink, present, 100, 200, 4, -10);
    // Making the monitor does not yet claim that meshes exist; the flag is seen set once points
    // have been written.
    EXPECT_FALSE(present);
    for (int i = 0; i < 2500; ++i) {
      FilterPoint p;
      p.x = 100 + i;
      p.y = 210;
      p.z = -3;
      // Every 100th point ends its splitter cell.
      p.status = (i % 100 == 99) ? uint32_t{kStatusLastOfCell} : 0u;
      monitor.PointWritten(p);
    }
    EXPECT_TRUE(present);
    EXPECT_EQ(monitor.MeshCount(), 3);
  }
  EXPECT_EQ(sink.events, (std::vector<std::string>{"clear", "ss-1", "ss-2", "ss-3", "place"}));
  ASSERT_EQ(sink.meshes.size(), 3u);
  EXPECT_EQ(sink.meshes[0].size(), 1000u);
  EXPECT_EQ(sink.meshes[2].size(), 500u);
  // The survey point (105, 210, -3) is stored relative to the origin (100, 200) and with the
  // height in the middle: 105 - 100, then -3, then 210 - 200.
  EXPECT_EQ(sink.meshes[0][5], (std::array<float, 3>{5, -3, 10}));
  // The point that ends a cell still has that cell's colour: index 99 closes the first cell and
  // index 100 is the first in the second colour.
  EXPECT_EQ(sink.colours[99], 0x0000C8u);
  EXPECT_EQ(sink.colours[100], 0x00C800u);
  // Point 1399 lies in cell 1399 / 100 = 13 counted from 0, the last of 14 colours; cell 14 starts
  // again with the first.
  EXPECT_EQ(sink.colours[1399], 0x646464u);  // the 14th colour
  EXPECT_EQ(sink.colours[1400], 0x0000C8u);  // and round again
  // The heights are stretched by the scale and then shifted: the middle height -10 gives 4 * -10 +
  // 40 = 0, so it lies at the view's zero.
  EXPECT_FLOAT_EQ(sink.placement.position[1], 40.0f);
  EXPECT_FLOAT_EQ(sink.placement.scale[1], 4.0f);
}

// --- runs over a model -------------------------------------------------------------------------

// A 10 x 10 model 1 m apart from (0.5, 0.5), heights -(c + r) / 10, with profiles "Deep" (clip
// below -1.05: 36 soundings) and "Thin" (a decimation, which works on the entire survey only).
class View3DCleaningRun : public CleaningTest::CModelFixture {
 protected:
  void SetUp() override {
    MakeModel(10, 10);
    ::CSpotSoundingCache::ResetInstance();
    // The folder has to exist before the files are written into it, and both files are in place
    // before the list is made over the folder.
    std::filesystem::create_directories(dir.File("profiles"));
    CleaningProfile deep;
    // The limit lies halfway between two steps of the heights, so no sounding sits on it and
    // rounding cannot change the count: c + r = 10 gives -1.0 and stays, 11 gives -1.1 and goes.
    deep.entries.push_back({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -1.05)}});
    Vyk::Test::WriteBytes(dir.File("profiles/Deep.ryx"), deep.ToBytes());
    CleaningProfile thin;
    thin.entries.push_back({FilterClasses()[kFilterDecimation].id, {}});
    Vyk::Test::WriteBytes(dir.File("profiles/Thin.ryx"), thin.ToBytes());
    list = std::make_unique<CleaningProfileList>(dir.File("profiles"));

    // The context holds plain pointers to members of the fixture, which owns them for as long as
    // the test runs.
    context.profiles = list.get();
    context.document = &document;
    context.buffer = buffer.get();
    context.mainWindow = &frame;
    context.hints = &hints;
    context.progressWindow = &window;
    context.closeDelayMs = 0;
    // Loaded area and footprint both cover the whole model, and mode 2 leaves the footprint
    // unclipped. A test then changes just the area it is about.
    context.areas.bufferArea = Rectangle(0, 0, 10, 10);
    context.areas.footprint = Rectangle(0, 0, 10, 10);
    context.areas.sliceClipMode = 2;
    Model().GetExtents(context.areas.modelExtent);
  }
  // A failed assertion returns from this helper but not from the calling test, which would go on
  // without a profile.
  void Select(const std::string& name) {
    const CleaningProfileEntry* entry = list->Find(name);
    ASSERT_NE(entry, nullptr);
    cleaning.SetProfile(*entry);
  }
  // Adds up bit 0 of the flags, the bit a cleaning run sets on what it rejects. It reads the model
  // rather than the view's buffer, so it counts what the run has really written.
  int CountFlagged() {
    int n = 0;
    VYK::ZLD2::CZLDIterator it(Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) n += s.flags & 1;
    return n;
  }
  std::vector<sWindowMessage> Posted(uint32_t message) {
    std::vector<sWindowMessage> out;
    for (const auto& m : frame.Messages())
      if (m.message == message) out.push_back(m);
    return out;
  }

  std::unique_ptr<CleaningProfileList> list;
  CView3DCleaning cleaning;
  sView3DCleaningContext context;
  CRecordingMainWindowMessages frame;
  CRecordingUpdateHints hints;
  CSilentProgressDialogWindow window;
  // Declared before the scope that takes it by reference, so it is built first and destroyed last.
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope{ui};
};

// An empty result, as opposed to Declined: without a profile the run does not get as far as asking
// anything.
TEST_F(View3DCleaningRun, WithoutAProfileNothingHappens) {
  EXPECT_FALSE(cleaning.ExecuteCleaningProfile(context).has_value());
  EXPECT_TRUE(hints.Hints().empty());
  EXPECT_TRUE(frame.Messages().empty());
}

TEST_F(View3DCleaningRun, SliceBoxRunCleansTheFootprintAndPlotsWrittenPoints) {
  Select("Deep");
  CRecordingSink sink;
  bool present = false;
  context.splineSink = &sink;
  context.splineMeshesPresent = &present;
  // The one sounding that stays is column 5, row 5: its sum of 10 gives -1.0, above the limit.
  context.areas.footprint = Rectangle(5, 5, 10, 10);  // 25 soundings, 24 of them below -1.05
  // With the review switched on, the points a run writes also go to the sink, which is why the
  // context needs both the sink and its flag here.
  cleaning.SetReviewSplinePoints(true);
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Succeeded);
  EXPECT_EQ(CountFlagged(), 24);
  // A run that succeeded sends hint 2 and then hint 6, in that order.
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  EXPECT_TRUE(ui.Messages().empty()) << "no long-operation question for the slice box";
  EXPECT_TRUE(present);
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events.back(), "place");
  EXPECT_TRUE(Posted(kMsgAreaKindChanged).empty());
}

TEST_F(View3DCleaningRun, YesToTheEntireSurveyKeepsKindTwoAndTellsTheFrame) {
  Select("Thin");
  cleaning.SetAreaKind(kCleanSliceBox);
  // The answers are used up in the order in which they are scripted, so the first belongs to the
  // question about the entire survey.
  ui.ScriptAnswer(Ui::Answer::Yes);                            // the entire survey
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/false);    // the long operation
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Succeeded);
  EXPECT_EQ(cleaning.AreaKind(), kCleanEntireSurvey);
  const auto posted = Posted(kMsgAreaKindChanged);
  ASSERT_EQ(posted.size(), 1u);
  // The message carries the new kind in lParam, which lets the frame follow a choice made through
  // the question and not through a command.
  EXPECT_EQ(posted[0].wParam, 0);
  EXPECT_EQ(posted[0].lParam, 2);
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[1].text, kTextLongOperation);
  // Just more than none, because how many soundings the decimation rejects is not what this test
  // is about.
  EXPECT_GT(CountFlagged(), 0);
}

// The counterpart of the test above: after No there is no second question to answer, and neither
// the kind nor the model has changed.
TEST_F(View3DCleaningRun, NoToTheEntireSurveyRunsNothingAndKeepsTheKind) {
  Select("Thin");
  ui.ScriptAnswer(Ui::Answer::No);
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Declined);
  EXPECT_EQ(cleaning.AreaKind(), kCleanSliceBox);
  EXPECT_TRUE(Posted(kMsgAreaKindChanged).empty());
  EXPECT_EQ(CountFlagged(), 0);
}

TEST_F(View3DCleaningRun, LongOperationQuestionAndItsDontAskBox) {
  Select("Deep");
  cleaning.SetAreaKind(kCleanInsidePolygon);
  // The selection covers the whole model, so the run that is let through rejects all 36 deep
  // soundings.
  context.areas.polygonSelection = Rectangle(0, 0, 10, 10);
  ui.ScriptAnswer(Ui::Answer::No);
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Declined);
  EXPECT_EQ(CountFlagged(), 0);
  // Declining leaves the question switched on. It goes off when the box is ticked together with
  // Yes, as the next run shows.
  EXPECT_TRUE(cleaning.AskBeforeLongOperations());
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/true);
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Succeeded);
  EXPECT_EQ(CountFlagged(), 36);
  EXPECT_FALSE(cleaning.AskBeforeLongOperations());
  // Empties the messages of the first two runs, so that the check below speaks of the third run
  // alone.
  ui.Clear();
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Succeeded);
  EXPECT_TRUE(ui.Messages().empty());
}

// Of the 36 deep soundings 24 lie inside the square from 5 to 10, as in the slice box test, so 12
// are left to reject. The question is switched off because no answer is scripted.
TEST_F(View3DCleaningRun, OutsideThePolygonLeavesItsInside) {
  Select("Deep");
  cleaning.SetAreaKind(kCleanOutsidePolygon);
  cleaning.SetAskBeforeLongOperations(false);
  context.areas.polygonSelection = Rectangle(5, 5, 10, 10);
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Succeeded);
  EXPECT_EQ(CountFlagged(), 36 - 24);
}

TEST_F(View3DCleaningRun, AnUnusableAreaRunsNothing) {
  Select("Deep");
  cleaning.SetAreaKind(kCleanSliceBox);
  context.areas.footprint = Rectangle(50, 50, 60, 60);
  // Clipped by the loaded area 0..10, the footprint 50..60 leaves nothing. The run then warns and
  // declines instead of falling back to a larger area.
  context.areas.sliceClipMode = 1;
  EXPECT_EQ(cleaning.ExecuteCleaningProfile(context), CleaningResult::Declined);
  EXPECT_EQ(CountFlagged(), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextAreaNotSupported);
}

// No profile is selected, since the repair works from its own settings. The refusal comes from the
// area kind, although the selection itself is usable.
TEST_F(View3DCleaningRun, RepairRefusesOutsideThePolygon) {
  cleaning.SetAreaKind(kCleanOutsidePolygon);
  context.areas.polygonSelection = Rectangle(5, 5, 10, 10);
  CRepairSettings settings;
  EXPECT_FALSE(cleaning.RepairArea(settings, Model(), nullptr, context));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kTextAreaNotSupported);
  EXPECT_EQ(ui.Messages()[0].kind, Ui::MessageKind::Warning);
  EXPECT_TRUE(hints.Hints().empty());
}

TEST_F(View3DCleaningRun, RepairRunsOverTheAreaThenRefreshes) {
  cleaning.SetAreaKind(kCleanInsidePolygon);
  cleaning.SetAskBeforeLongOperations(false);
  context.areas.polygonSelection = Rectangle(2, 2, 6, 6);
  CRepairSettings settings;
  settings.radius = 1.5;
  EXPECT_TRUE(cleaning.RepairArea(settings, Model(), nullptr, context));
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  ASSERT_EQ(document.updatedAreas.size(), 1u);
  // The area reported to the document has the extent of the selection, 2 to 6, and not that of the
  // loaded area.
  EXPECT_EQ(document.updatedAreas[0].x1, 2.0);
  EXPECT_EQ(document.updatedAreas[0].x2, 6.0);
  EXPECT_EQ(Posted(kMsgRefreshImportedFiles).size(), 1u);
}

// The first two choices are swapped on their way to the method number and the third is passed on
// as it is.
TEST(RepairWeighting, DialogChoicesMapToMethods) {
  EXPECT_EQ(CView3DCleaning::RepairWeighting(0), 1);
  EXPECT_EQ(CView3DCleaning::RepairWeighting(1), 0);
  EXPECT_EQ(CView3DCleaning::RepairWeighting(2), 2);
}

}  // namespace
