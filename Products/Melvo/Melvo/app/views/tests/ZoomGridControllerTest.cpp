// The zoom grid view's modes and commands without a window: what each command sets and sends,
// what its menu item shows, and the size, wheel and reset rules.

#include "ZoomGridController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyk;
using namespace Vyk::Views;
namespace C = Vyk::Views::ZoomGridCommand;

namespace {

// Drives the zoom grid controller through its public calls and compares what it leaves behind. The
// fixture owns the options, a hint recorder and a site stub, and builds the controller on those
// three. A test runs a command, then checks the option value, the hint numbers, the site's call
// list and the state shown for the menu item. The stub answers the controller's questions from
// plain fields, which tests change to stage a situation, and logs requested actions as strings in
// order. Both logs keep growing, so loops over several cases clear them before each step.
class CRecordingSite : public IZoomGridViewSite {
 public:
  bool IsZoomGridOpen() const override { return gridOpen; }
  size_t ValidationEntryCount() const override { return entries; }
  bool IsPreparedForValidation() const override { return prepared; }
  // Logged before the scripted answer goes back, so a test can tell "asked and declined" from "not
  // asked", and can see that the question came before the work.
  bool AskPrepareNow() override {
    calls.push_back("ask 190");
    return answerPrepare;
  }
  // A successful run sets prepared, so a later IsPreparedForValidation answers true. A failed run
  // leaves the flag as it was, which plays the case of preparation being stopped.
  bool PrepareForValidation() override {
    calls.push_back("prepare");
    if (prepareSucceeds) prepared = true;
    return prepareSucceeds;
  }
  // The index goes into the text, so picking square 3 reads "square 3" and a wrong index fails the
  // comparison.
  void SelectValidationSquare(size_t index) override { calls.push_back("square " + std::to_string(index)); }
  void ApplyGridOptions() override { calls.push_back("apply"); }
  void ClearSelectionPolygon() override { calls.push_back("clear polygon"); }
  void Redraw() override { calls.push_back("redraw"); }
  void ResizeManagers(int width, int height) override {
    calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  void RunViewCommand(int command) override { calls.push_back("view " + std::to_string(command)); }

  // The defaults play an open survey that is not yet prepared, with a user who answers Yes and a
  // preparation that succeeds. Tests change just the flag they are about.
  bool gridOpen = true, prepared = false, answerPrepare = true, prepareSucceeds = true;
  // Zero entries is the starting state, and it is what keeps the random square command disabled
  // until a test raises it.
  size_t entries = 0;
  std::vector<std::string> calls;
};

// Declaration order matters here: members are constructed from top to bottom, so the options,
// hints, site and random value exist before the controller that is built from them.
class ZoomGridController : public ::testing::Test {
 protected:
  CMelvoOptions options;
  CRecordingUpdateHints hints;
  CRecordingSite site;
  unsigned nextRandom = 0;
  // The lambda captures the fixture, not the value, so a test may set nextRandom after
  // construction and the next draw returns it.
  CZoomGridController controller{options, hints, site, [this] { return nextRandom; }};
};

// Mode commands behave like radio buttons: running one activates its mode, checks its own item and
// unchecks the other thirteen, without sending a hint.
TEST_F(ZoomGridController, EachModeCommandSetsItsModeAndIsCheckedWhileActive) {
  // The position in this table is the mode number, because the loop compares MouseMode() with the
  // index. A new mode needs its command at the matching place; a missing entry at the end would be
  // 0 and fail.
  const int commands[kModeCount] = {C::kSelect,         C::kPan,           C::kEnableInPolygon, C::kDisableInPolygon,
                                    C::kDrawPolygon,    C::kDrawScrollLine, C::kSelectValidation, C::kRange,
                                    C::kAddAnnotation,  C::kEditAnnotation, C::kDeleteAnnotation, C::kGenericPolygon,
                                    C::kEditSpot,       C::kRemoveSpot};
  EXPECT_EQ(controller.MouseMode(), kModeSelect);
  for (int mode = 0; mode < kModeCount; ++mode) {
    SCOPED_TRACE(commands[mode]);
    // Leaves the mode under test first, so the next Execute has a change to make. For kDrawPolygon
    // itself the command runs twice in a row, which shows that repeating it does not switch the
    // mode off.
    controller.Execute(C::kDrawPolygon);  // any ordinary mode in between
    EXPECT_TRUE(controller.Execute(commands[mode]));
    EXPECT_EQ(controller.MouseMode(), mode);
    for (int other = 0; other < kModeCount; ++other)
      EXPECT_EQ(controller.StateOf(commands[other]).checked, other == mode) << commands[other];
  }
  // Checked once after the whole loop: no hint was recorded by any of the mode changes above.
  EXPECT_TRUE(hints.Hints().empty());
}

// The mode to return to must be an ordinary one. If a second one-click mode overwrote it,
// OneClickDone would land in an annotation mode instead of pan.
TEST_F(ZoomGridController, OneClickAnnotationModesReturnToTheModeBefore) {
  for (const int annotation : {C::kAddAnnotation, C::kEditAnnotation, C::kDeleteAnnotation}) {
    SCOPED_TRACE(annotation);
    controller.Execute(C::kPan);
    controller.Execute(annotation);
    EXPECT_NE(controller.MouseMode(), kModePan);
    EXPECT_EQ(controller.PreviousMode(), kModePan);
    // Choosing another one-click mode first still returns to pan.
    controller.Execute(C::kAddAnnotation);
    // Two one-click modes have been chosen since pan, yet a single OneClickDone goes back to pan,
    // not to the first of the two.
    controller.OneClickDone();
    EXPECT_EQ(controller.MouseMode(), kModePan);
    // A click in an ordinary mode changes nothing.
    controller.OneClickDone();
    EXPECT_EQ(controller.MouseMode(), kModePan);
  }
}

// Value commands write one option and check the item whose value equals it. Opacity, property and
// rendering act on this view through the site; the point source sends hint 6 instead and makes no
// site call.
TEST_F(ZoomGridController, ValueCommandsSetTheirOptionAndAreCheckedWhenEqual) {
  struct sCase {
    int command;
    std::vector<int> hints;
    std::vector<std::string> calls;
    // The options differ in type, float for transparency and whole numbers for the rest, so each
    // row brings its own test of the stored value.
    std::function<bool(const CMelvoOptions&)> holds;
  };
  // The groups count differently: kPropertyFirst + 3 stores 3, kRenderFirst stores 1, and
  // kSourceGridFirst + 3 stores 4 because source 0 stands for all soundings.
  const sCase cases[] = {
      {C::kOpacity0, {}, {"apply", "redraw"}, [](const CMelvoOptions& o) { return o.ZoomGridTransparency == 0.0f; }},
      {C::kOpacity25, {}, {"apply", "redraw"}, [](const CMelvoOptions& o) { return o.ZoomGridTransparency == 25.0f; }},
      {C::kOpacity75, {}, {"apply", "redraw"}, [](const CMelvoOptions& o) { return o.ZoomGridTransparency == 75.0f; }},
      {C::kPropertyFirst + 3, {}, {"apply", "redraw"}, [](const CMelvoOptions& o) { return o.ZoomGridProperty == 3; }},
      {C::kRenderFirst, {}, {"apply", "redraw"}, [](const CMelvoOptions& o) { return o.ZoomGridRenderOptions == 1; }},
      {C::kSourceGridFirst + 3, {6}, {}, [](const CMelvoOptions& o) { return o.ZoomGridPointSource == 4; }},
      {C::kSourceAllSoundings, {6}, {}, [](const CMelvoOptions& o) { return o.ZoomGridPointSource == 0; }},
  };
  // The rows share one controller and run in order, so the checks after the loop rest on the last
  // row of each group: transparency 75, property 3, rendering 1, source 0.
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.command);
    hints.Clear();
    site.calls.clear();
    EXPECT_TRUE(controller.Execute(c.command));
    EXPECT_TRUE(c.holds(options));
    EXPECT_TRUE(controller.StateOf(c.command).checked);
    EXPECT_EQ(hints.Hints(), c.hints);
    EXPECT_EQ(site.calls, c.calls);
  }
  // Only the value set is checked among its siblings.
  EXPECT_FALSE(controller.StateOf(C::kOpacity100).checked);
  EXPECT_FALSE(controller.StateOf(C::kPropertyFirst).checked);
  EXPECT_FALSE(controller.StateOf(C::kRenderLast).checked);
  EXPECT_FALSE(controller.StateOf(C::kSourceGridFirst).checked);
  // The grid source 4 set by the row before last has been replaced by the final row, so the
  // controller reports all soundings.
  EXPECT_EQ(controller.PointSource(), 0);
}

// No command runs first, so these states come straight from default options and a new controller.
// The toggle test below depends on two of them: markers start shown and cell borders start hidden.
TEST_F(ZoomGridController, DefaultsShowFullOpacityMeanAndBothRenderings) {
  EXPECT_TRUE(controller.StateOf(C::kOpacity100).checked);
  EXPECT_TRUE(controller.StateOf(C::kPropertyFirst).checked);
  EXPECT_TRUE(controller.StateOf(C::kRenderLast).checked);
  EXPECT_TRUE(controller.StateOf(C::kSourceAllSoundings).checked);
  EXPECT_TRUE(controller.StateOf(C::kShowAnnotationMarkers).checked);
  EXPECT_FALSE(controller.StateOf(C::kShowCellBorders).checked);
}

TEST_F(ZoomGridController, TogglesAndActions) {
  struct sCase {
    int command;
    std::vector<int> hints;
    std::vector<std::string> calls;
  };
  // Each command runs once, so each toggle flips once. Cell borders both reapply the grid options
  // and send hint 2, while the scroll line and the markers just redraw this view. Rows with "view"
  // hand the command's own number to the site.
  const sCase cases[] = {
      {C::kShowCellBorders, {2}, {"apply"}},
      {C::kShowScrollLine, {}, {"redraw"}},
      {C::kShowAnnotationMarkers, {}, {"redraw"}},
      {C::kClearPolygonSelection, {}, {"clear polygon", "redraw"}},
      {C::kZoomIn, {34}, {}},
      {C::kZoomOut, {35}, {}},
      {C::kManageAnnotations, {}, {}},
      {C::kExportAnnotations, {}, {"view 33290"}},
      {C::kProperties, {}, {"view 33057"}},
      {C::kRenderMenu, {}, {"view 33022"}},
      {C::kValidationEditedColour, {}, {"view 33224"}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.command);
    hints.Clear();
    site.calls.clear();
    // The result tells that the command was accepted, not that something was recorded:
    // kManageAnnotations returns true with both logs empty.
    EXPECT_TRUE(controller.Execute(c.command));
    EXPECT_EQ(hints.Hints(), c.hints);
    EXPECT_EQ(site.calls, c.calls);
  }
  // One flip from the defaults: borders off to on, markers on to off. The item's check mark has to
  // follow the option.
  EXPECT_TRUE(options.ZoomGridShowCellBorders);
  EXPECT_TRUE(controller.StateOf(C::kShowCellBorders).checked);
  EXPECT_TRUE(options.ZoomGridShowScrollLine);
  EXPECT_FALSE(options.ZoomGridShowAnnotationMarkers);
  // An unknown number is refused by both calls. IsCommand is static, so a caller can ask it
  // without having a view.
  EXPECT_FALSE(CZoomGridController::IsCommand(12345));
  EXPECT_FALSE(controller.Execute(12345));
}

// Enabled states are worked out when asked, from the site and from the spot history sizes.
// Changing gridOpen on the stub is enough to change the answer, with no notice to the controller.
TEST_F(ZoomGridController, EnabledStatesFollowTheSurveyAndTheHistories) {
  site.gridOpen = false;
  EXPECT_FALSE(controller.StateOf(C::kManageAnnotations).enabled);
  EXPECT_FALSE(controller.StateOf(C::kPrepareValidation).enabled);
  // Execute applies the same condition as the menu item, so a disabled command returns false even
  // when it is called directly.
  EXPECT_FALSE(controller.Execute(C::kPrepareValidation));
  site.gridOpen = true;
  EXPECT_TRUE(controller.StateOf(C::kPrepareValidation).enabled);
  // The PRO exchange has no condition of its own (its dialogs ask for the file) and its work is
  // the view's.
  for (const int pro : {C::kScrollLineToPro, C::kScrollLineFromPro, C::kPolygonToPro, C::kPolygonFromPro}) {
    SCOPED_TRACE(pro);
    site.calls.clear();
    EXPECT_TRUE(controller.StateOf(pro).enabled);
    EXPECT_TRUE(controller.Execute(pro));
    EXPECT_EQ(site.calls, std::vector<std::string>{"view " + std::to_string(pro)});
  }
  // The last pass of the loop left its call in the log; without this the comparison at the end
  // would find two entries.
  site.calls.clear();
  EXPECT_FALSE(controller.StateOf(C::kUndoSpot).enabled);
  EXPECT_FALSE(controller.StateOf(C::kRedoSpot).enabled);
  // The controller is told the sizes: one step to undo and none to redo. Whoever owns the history
  // has to report changes, or the two items show an old state.
  controller.SetSpotHistorySizes(1, 0);
  EXPECT_TRUE(controller.StateOf(C::kUndoSpot).enabled);
  EXPECT_FALSE(controller.StateOf(C::kRedoSpot).enabled);
  EXPECT_TRUE(controller.Execute(C::kUndoSpot));
  // Undo itself is the view's work, so the controller passes the command on.
  EXPECT_EQ(site.calls, std::vector<std::string>{"view 33352"});
}

// With no entries the command must be disabled, since a remainder by zero has no value. The
// selection then stays at -1, meaning no square.
TEST_F(ZoomGridController, RandomSquareIsDisabledWithoutEntriesAndTakesRModN) {
  EXPECT_FALSE(controller.StateOf(C::kRandomValidationSquare).enabled);
  EXPECT_FALSE(controller.Execute(C::kRandomValidationSquare));
  EXPECT_EQ(controller.ValidationSelection(), -1);
  site.entries = 4;
  // The index is the remainder by the number of entries: 11 mod 4 = 3, which is also the last
  // valid index. The square is selected before the redraw so that the new choice is what gets
  // drawn.
  nextRandom = 11;
  EXPECT_TRUE(controller.Execute(C::kRandomValidationSquare));
  EXPECT_EQ(controller.ValidationSelection(), 3);
  EXPECT_EQ(site.calls, (std::vector<std::string>{"square 3", "redraw"}));
}

// Validate is a toggle that may need preparation first. It turns on if the survey is prepared
// already, or after a Yes and a successful run; otherwise the display and the mouse mode stay as
// they were.
TEST_F(ZoomGridController, ValidationDisplayStartsInModeSixAndPreparesFirstWhenAsked) {
  struct sCase {
    std::string name;
    bool prepared, answer, succeeds;
    bool displayOn;
    std::vector<std::string> calls;
    std::vector<int> hints;
  };
  // The prepared row has answer set to false on purpose: the display still comes on and nothing is
  // logged, so no question was asked. Hint 3 appears just in the row where preparation ran to its
  // end.
  const sCase cases[] = {
      {"prepared", true, false, true, true, {}, {}},
      {"not prepared, Yes", false, true, true, true, {"ask 190", "prepare"}, {3}},
      {"not prepared, Yes, stopped", false, true, false, false, {"ask 190", "prepare"}, {}},
      {"not prepared, No", false, false, true, false, {"ask 190"}, {}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Site, hints and controller are made anew for each row, because a display left on or a survey
    // left prepared would change the next row's outcome.
    CRecordingSite caseSite;
    caseSite.prepared = c.prepared;
    caseSite.answerPrepare = c.answer;
    caseSite.prepareSucceeds = c.succeeds;
    CRecordingUpdateHints caseHints;
    CZoomGridController view(options, caseHints, caseSite);
    // Pan is neither the starting mode nor the validation mode, so a declined or stopped row can
    // show that the mode was kept.
    view.Execute(C::kPan);
    // True in all four rows: a No or a stopped preparation still counts as a handled command.
    EXPECT_TRUE(view.Execute(C::kValidate));
    EXPECT_EQ(view.IsValidationDisplayOn(), c.displayOn);
    EXPECT_EQ(view.StateOf(C::kValidate).checked, c.displayOn);
    EXPECT_EQ(view.MouseMode(), c.displayOn ? kModeSelectValidation : kModePan);
    EXPECT_EQ(caseSite.calls, c.calls);
    EXPECT_EQ(caseHints.Hints(), c.hints);
    if (c.displayOn) {
      // The second run switches the display off without asking again and goes to select, not back
      // to the pan mode that was active before.
      view.Execute(C::kValidate);
      EXPECT_FALSE(view.IsValidationDisplayOn());
      EXPECT_EQ(view.MouseMode(), kModeSelect);
    }
  }
}

// A size is taken when both sides are at least 31 pixels. Taking it resizes the managers and sends
// hint 22 with the size; refusing it does neither, so the previous size stands.
TEST_F(ZoomGridController, NarrowerThan31PixelsKeepsTheManagersSize) {
  struct sCase {
    int width, height;
    bool taken;
  };
  // Both sides are tried at 30 with the other at 200, so a check on one side alone would fail
  // here. 31 x 31 is the smallest size taken.
  const sCase cases[] = {{30, 200, false}, {200, 30, false}, {31, 31, true}, {600, 300, true}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    hints.Clear();
    site.calls.clear();
    controller.OnSize(c.width, c.height);
    if (!c.taken) {
      EXPECT_TRUE(site.calls.empty());
      EXPECT_TRUE(hints.Hints().empty());
      continue;
    }
    EXPECT_EQ(site.calls, std::vector<std::string>{"resize " + std::to_string(c.width) + "x" + std::to_string(c.height)});
    const auto recorded = hints.Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].hint, 22);
    // The hint carries its object through a base pointer. The cast gives null for another type,
    // and the assertion stops the test before the value is read.
    auto* size = dynamic_cast<const CHintPoint*>(recorded[0].object.get());
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(*size, CHintPoint(c.width, c.height));
  }
}

// The wheel needs an extent from the overview before it zooms. Hint 12 takes that permission away
// again and resets the mode, the validation selection and the point source.
TEST_F(ZoomGridController, WheelZoomsOnlyAfterTheOverviewGaveAnExtentUntilReset) {
  controller.OnMouseWheel(120);
  EXPECT_TRUE(hints.Hints().empty());
  const auto extent = CHintSelectionCoordinates(10, 20, 30, 40);
  controller.OnUpdate(kHintOverviewSelection, &extent);
  EXPECT_TRUE(controller.IsWheelZoomEnabled());
  controller.OnMouseWheel(120);
  controller.OnMouseWheel(-120);
  // A turn of 120 sends 34 and one of -120 sends 35, the same hints as the zoom in and zoom out
  // commands.
  EXPECT_EQ(hints.Hints(), (std::vector<int>{34, 35}));
  controller.Execute(C::kRemoveSpot);
  // Written directly into the options, not through a command, so the check below shows that the
  // reset follows the stored option and does not fall back to source 0.
  options.ZoomGridPointSource = 2;
  controller.OnUpdate(12, nullptr);
  EXPECT_FALSE(controller.IsWheelZoomEnabled());
  EXPECT_EQ(controller.MouseMode(), kModeSelect);
  EXPECT_EQ(controller.ValidationSelection(), -1);
  EXPECT_EQ(controller.PointSource(), 2);
  controller.OnMouseWheel(120);
  // The log was not cleared, so a count still at two means the wheel turn after the reset sent
  // nothing.
  EXPECT_EQ(hints.Hints().size(), 2u);
}

// The drop-down menus hold the commands of their group; each item, run as its command, checks
// itself. A button without a menu has none.
TEST_F(ZoomGridController, DropDownMenusRunTheirItemsCommands) {
  struct sCase {
    const char* name;
    int button;
    size_t items;
    int pick;  // item index run
  };
  for (const sCase& c : {sCase{"opacity", C::kOpacityMenu, 5, 2}, sCase{"property", C::kPropertyMenu, 5, 3},
                         sCase{"render", C::kRenderMenu, 3, 0}, sCase{"source", C::kSourceMenu, 5, 4}}) {
    SCOPED_TRACE(c.name);
    const auto items = CZoomGridController::DropDownMenu(c.button);
    // Stops here on a wrong length, since the pick below indexes the list without a further check.
    ASSERT_EQ(items.size(), c.items);
    for (const auto& [command, text] : items) {
      EXPECT_TRUE(CZoomGridController::IsCommand(command)) << command;
      EXPECT_FALSE(text.empty());
    }
    // The picks lead to the values checked at the end: opacity item 2 stores 50, property item 3
    // stores 3, render item 0 stores 1 and source item 4 stores 4.
    const int command = items[static_cast<size_t>(c.pick)].first;
    EXPECT_TRUE(controller.Execute(command));
    EXPECT_TRUE(controller.StateOf(command).checked);
    for (const auto& item : items) {
      if (item.first == command) continue;
      EXPECT_FALSE(controller.StateOf(item.first).checked) << item.second;
    }
  }
  EXPECT_EQ(options.ZoomGridTransparency, 50.0f);
  EXPECT_EQ(options.ZoomGridProperty, 3);
  EXPECT_EQ(options.ZoomGridRenderOptions, 1);
  EXPECT_EQ(options.ZoomGridPointSource, 4);
  EXPECT_TRUE(CZoomGridController::DropDownMenu(C::kBackColour).empty());
}

// A colour from the quick colour menu goes into its option and hint 3 redraws the views.
TEST_F(ZoomGridController, ColourDropDownsStoreTheirOptionAndSendHint3) {
  struct sCase {
    int button;
    // A pointer to member lets one loop read and write eight different options, so a button wired
    // to the wrong colour shows up in its own row.
    int32_t CMelvoOptions::*option;
  };
  for (const sCase& c : {sCase{C::kSelectionBoxColour, &CMelvoOptions::ZoomGridSelectionBoxColor},
                         sCase{C::kPhase1Colour, &CMelvoOptions::ZoomGridPhase1SelectionColor},
                         sCase{C::kPhase2Colour, &CMelvoOptions::ZoomGridPhase2SelectionColor},
                         sCase{C::kScrollLineColour, &CMelvoOptions::ZoomGridScrollLineColor},
                         sCase{C::kBackColour, &CMelvoOptions::ZoomGridBackColor},
                         sCase{C::kValidationBoxColour, &CMelvoOptions::ZoomGridValidationBoxColor},
                         sCase{C::kValidationViewedColour, &CMelvoOptions::ZoomGridValidationViewedColor},
                         sCase{C::kValidationEditedColour, &CMelvoOptions::ZoomGridValidationEditedColor}}) {
    SCOPED_TRACE(c.button);
    hints.Clear();
    // The seed differs from the colour set below, so reading and writing are proved separately:
    // first 0x010203 must come back, then 0x00FF00 must have replaced it.
    options.*c.option = 0x010203;
    EXPECT_EQ(controller.OptionColour(c.button), std::optional<uint32_t>(0x010203));
    EXPECT_TRUE(controller.SetOptionColour(c.button, 0x00FF00));
    EXPECT_EQ(options.*c.option, 0x00FF00);
    EXPECT_EQ(hints.Hints(), std::vector<int>{3});
  }
  hints.Clear();
  // A button that has no colour gives an empty optional and refuses the write, and a refused write
  // sends no hint.
  EXPECT_FALSE(controller.OptionColour(C::kOpacityMenu).has_value());
  EXPECT_FALSE(controller.SetOptionColour(C::kOpacityMenu, 1));
  EXPECT_TRUE(hints.Hints().empty());
}

}  // namespace
