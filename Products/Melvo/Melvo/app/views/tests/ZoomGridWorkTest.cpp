// The zoom grid view's work on a survey without a window: the selection's level choice and its
// prompts, quick disable in a polygon on a real terrain model, spot-sounding removal with undo
// and redo, validation boxes from a hand-made count grid, and the annotation export.

#include "ZoomGridWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "Image.h"
#include "MelvoData.h"
#include "PointBufferLock.h"
#include "ScopedLocale.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLevelWriter.h"
#include "VYKGridLocalSplitter.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZoomGridController.h"

using namespace Vyk;
using namespace Vyk::Views;

namespace {

// --- selection ---------------------------------------------------------------------------------------------

class CRecordingPrompts : public ISelectionPrompts {
 public:
  // The number in front marks which prompt was shown, so a test can tell the two apart without
  // depending on the full wording.
  void ShowTooLarge(const std::string& text) override { shown.push_back("2144 " + text); }
  bool AskHigherLevel(const std::string& text) override {
    shown.push_back("192 " + text);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> shown;
};

// One row of the level choice: the source and count going in, the user's answer, then the plan
// expected back as outcome, level and number of points to load.
struct sPlanCase {
  const char* name;
  int source;
  int64_t count;
  bool answer;
  sSelectionPlan expected;
  const char* prompt;  // the prompt's id, or "" for none
};

class SelectionPlan : public ::testing::TestWithParam<sPlanCase> {};

// A plan shows at most one prompt. The row names the one expected, and an empty string demands
// silence, so a needless question fails as well as a missing one.
TEST_P(SelectionPlan, ChoosesTheLevelAndAsks) {
  const sPlanCase& c = GetParam();
  CRecordingPrompts prompts;
  prompts.answer = c.answer;
  EXPECT_EQ(PlanSelectionLoad(c.source, c.count, 1000, prompts), c.expected);
  if (*c.prompt == 0) {
    EXPECT_TRUE(prompts.shown.empty());
  } else {
    ASSERT_EQ(prompts.shown.size(), 1u);
    // Searching backwards from position 0 can match nowhere but at the start, which makes this a
    // test for the leading number.
    EXPECT_EQ(prompts.shown[0].rfind(std::string(c.prompt) + " ", 0), 0u) << prompts.shown[0];
  }
}

using P = sSelectionPlan;
// Source 0 has no levels: 251000 loads and 251001 is refused. For grids each level quarters the
// count: 3000 becomes 750 at level 1. Source 4 counts double, so 600 is 1200, over 1000, and loads
// 300. At level 4, 300000 / 256 is still about 1172, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    ViewMax1000, SelectionPlan,
    ::testing::Values(sPlanCase{"SoundingsEstimateTooLarge", 0, 251001, true, P{P::kRefused, 0, 0}, "2144"},
                      sPlanCase{"SoundingsEstimateAtTheLimit", 0, 251000, true, P{P::kLoad, 0, 251000}, ""},
                      sPlanCase{"GridCellsFitLevel0", 1, 1000, true, P{P::kLoad, 0, 1000}, ""},
                      sPlanCase{"GridCellsLevel1Yes", 1, 3000, true, P{P::kLoad, 1, 750}, "192"},
                      sPlanCase{"GridCellsLevel1No", 1, 3000, false, P{P::kDeclined, 0, 0}, "192"},
                      sPlanCase{"BothValuesDoubleTheCount", 4, 600, true, P{P::kLoad, 1, 300}, "192"},
                      sPlanCase{"GridCellsTooManyAtLevel4", 1, 300000, true, P{P::kRefused, 0, 0}, "2144"}),
    [](const ::testing::TestParamInfo<sPlanCase>& info) { return std::string(info.param.name); });

// 3000 cells against 1000 bring up the question, which has to name the level that was too detailed
// as well as the one offered.
TEST(SelectionPlanText, NamesBothLevels) {
  CRecordingPrompts prompts;
  PlanSelectionLoad(1, 3000, 1000, prompts);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].find("(0: most detailed)"), std::string::npos);
  EXPECT_NE(prompts.shown[0].find("higher level (1)"), std::string::npos);
}

// --- the controller's selection and quick edit over a recording survey side ----------------------------------

class CRecordingData : public IZoomGridData {
 public:
  // Logs just the number, unlike the prompts class above, because the wording is covered there and
  // these tests are about the order of calls.
  void ShowTooLarge(const std::string&) override { calls.push_back("2144"); }
  bool AskHigherLevel(const std::string&) override {
    calls.push_back("192");
    return answer;
  }
  // World and screen are the same here, so a test can give one set of numbers for a click and for
  // the resulting polygon.
  void ClientToWorld(int x, int y, double& e, double& n) const override { e = x, n = y; }
  // The polygon is ignored here and in the cell count. Tests script the two numbers separately,
  // which also shows which of them the chosen source consults.
  int64_t EstimateSoundings(const CRealPolygon&) override { return estimate; }
  int64_t CountGridCells(const CRealPolygon&) override { return cells; }
  // Accepts the request and loads nothing. The controller stays in its loading state until the
  // test sends kHintPointLoadFinished, so both sides of the wait can be examined.
  bool RequestPointLoad(const CRealPolygon& polygon, int32_t count, int kind, int level) override {
    calls.push_back("load " + std::to_string(kind) + " " + std::to_string(count) + " " + std::to_string(level));
    loaded = polygon;
    return true;
  }
  void DeactivateScrollLine() override { calls.push_back("scroll line off"); }
  // With a model set, the real flagging routine runs on it under the lock; without one the call
  // reports that nothing was changed.
  bool ChangeRejectFlag(const CRealPolygon& polygon, bool enable) override {
    if (model) return ChangeRejectFlagInPolygon(*model, lock, polygon, enable);
    return false;
  }
  void AppendCleaningLog(const std::string& text) override { log.push_back(text); }
  void UpdateZoomGrid(const CRealRectPosUp&) override { calls.push_back("update grid"); }
  CRealPolygon DocumentSelectionPolygon() const override { return documentPolygon; }
  // On false the caller's polygon is left untouched, so the result must be checked before the area
  // is used.
  bool LoadedArea(CRealPolygon& area) const override {
    if (!hasLoadedArea) return false;
    area = loadedArea;
    return true;
  }

  bool answer = true;
  int64_t estimate = 0, cells = 0;
  CRealPolygon loaded;
  CRealPolygon documentPolygon, loadedArea;
  bool hasLoadedArea = false;
  // Borrowed from the test that sets it, which has to keep the survey alive while the controller
  // edits through it.
  MelvoData* model = nullptr;
  CPointBufferLock lock;
  std::vector<std::string> calls, log;
};

class CNullSite : public IZoomGridViewSite {
 public:
  // An open grid is the one useful answer this site gives; the other calls do nothing, since these
  // tests look at the data side and the hints.
  bool IsZoomGridOpen() const override { return true; }
  size_t ValidationEntryCount() const override { return 0; }
  bool IsPreparedForValidation() const override { return false; }
  bool AskPrepareNow() override { return false; }
  bool PrepareForValidation() override { return false; }
  void SelectValidationSquare(size_t) override {}
  void ApplyGridOptions() override {}
  void ClearSelectionPolygon() override {}
  void Redraw() override {}
  void ResizeManagers(int, int) override {}
  void RunViewCommand(int) override {}
};

class ZoomGridSelection : public ::testing::Test {
 protected:
  // A maximum of 1000 gives the same limits as the level table above. Keeping the scroll line
  // leaves "scroll line off" out of the call logs except where a test asks for it.
  void SetUp() override {
    options.ViewMaxPointCount = 1000;
    options.ZoomGridKeepScrollLine = true;
    controller.SetData(&data);
  }
  CMelvoOptions options;
  CRecordingUpdateHints hints;
  CNullSite site;
  CRecordingData data;
  CZoomGridController controller{options, hints, site};
};

TEST_F(ZoomGridSelection, RefusedSelectionSendsHint21AndLoadsNothing) {
  // One above the limit for soundings, so the prompt appears, no load is requested and hint 21
  // goes out to the other views.
  data.estimate = 251001;
  EXPECT_FALSE(controller.SelectArea(0, 0, 10, 10));
  EXPECT_EQ(data.calls, std::vector<std::string>{"2144"});
  EXPECT_EQ(hints.Hints(), std::vector<int>{21});
  EXPECT_FALSE(controller.HasSelection());
}

TEST_F(ZoomGridSelection, GridSourceAsksForTheCoarserLevelAndLoadsIt) {
  // Switches to source 1, so the count comes from the grid cells. The switch itself sends hint 6,
  // which is why the hints are cleared next.
  controller.Execute(ZoomGridCommand::kSourceGridFirst);
  hints.Clear();
  data.cells = 3000;
  data.answer = false;
  EXPECT_FALSE(controller.SelectArea(0, 0, 10, 10));
  // Declining the coarser level ends like a refusal: hint 21 and no load.
  EXPECT_EQ(hints.Hints(), std::vector<int>{21});
  hints.Clear();
  data.calls.clear();
  data.answer = true;
  options.ZoomGridKeepScrollLine = false;
  // The corners come in reverse, from (10, 20) back to (0, 0), to show that the direction of the
  // drag does not matter.
  EXPECT_TRUE(controller.SelectArea(10, 20, 0, 0));
  // The scroll line goes before the question is asked. The load is then for source 1 with 3000 / 4
  // = 750 points at level 1.
  EXPECT_EQ(data.calls, (std::vector<std::string>{"scroll line off", "192", "load 1 750 1"}));
  // Nothing is announced yet: the points are still on their way, and the other views hear of the
  // selection when the load has ended.
  EXPECT_TRUE(hints.Hints().empty());
  EXPECT_EQ(data.loaded.GetCount(), 4u);
  EXPECT_TRUE(controller.IsLoading());
  // The load ends: the overview and the other views follow with the selection's corners.
  controller.OnUpdate(kHintPointLoadFinished, nullptr);
  EXPECT_FALSE(controller.IsLoading());
  const auto recorded = hints.Recorded();
  // Two hints in a fixed order: first that the load is complete, then the selection with its
  // corners. The corners are sorted, 20 being the larger y and 10 the larger x.
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].hint, kHintZoomSelectionLoaded);
  EXPECT_EQ(recorded[1].hint, kHintZoomSelection);
  EXPECT_EQ(*dynamic_cast<const CHintSelectionCoordinates*>(recorded[1].object.get()),
            CHintSelectionCoordinates(20, 0, 0, 10));
}

// Points are added in the order given and the first is not repeated at the end, so three pairs
// give a polygon with a count of 3.
CRealPolygon PolygonOf(std::initializer_list<std::pair<double, double>> points) {
  CRealPolygon polygon;
  for (const auto& [x, y] : points) polygon.AddPoint(x, y);
  return polygon;
}

// Hint 39: "inside the polygon selection" is the document's drawn polygon, never the view's
// rubber-band rectangle; the 3-D view's area is the loaded area, offered only with points.
TEST_F(ZoomGridSelection, ExportAreasAreTheDocumentPolygonAndTheLoadedArea) {
  // A triangle and a rectangle, so the number of vertices already tells which area was handed out.
  // The rectangle has the corners that the rows with a rubber band select.
  const CRealPolygon drawn = PolygonOf({{100, 100}, {180, 110}, {140, 190}});
  const CRealPolygon loadedArea = PolygonOf({{1, 2}, {5, 2}, {5, 7}, {1, 7}});
  struct sCase {
    const char* name;
    bool rubberBand;        // a rectangle selected (and loaded) in the view
    CRealPolygon document;  // the document's polygon selection
    bool loaded;            // points loaded for the 3-D view
    bool expectSelection, expectLoaded;
  };
  // "Rectangle only" is the telling row: a selection exists in the view, yet no selection polygon
  // is offered. Two vertices are likewise not offered, as they enclose no area.
  const sCase cases[] = {
      {"nothing", false, {}, false, false, false},
      {"rectangle only", true, {}, true, false, true},
      {"drawn polygon only", false, drawn, false, true, false},
      {"both", true, drawn, true, true, true},
      {"two vertices enclose nothing", false, PolygonOf({{0, 0}, {10, 10}}), false, false, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Options, hints, data and controller are new for each row, so a rectangle selected in one row
    // cannot pass for a selection in the next.
    CMelvoOptions caseOptions;
    caseOptions.ViewMaxPointCount = 1000;
    caseOptions.ZoomGridKeepScrollLine = true;
    CRecordingUpdateHints caseHints;
    CRecordingData caseData;
    CZoomGridController view(caseOptions, caseHints, site);
    view.SetData(&caseData);
    // Far below the limit, so SelectArea succeeds without a prompt.
    caseData.estimate = 10;
    if (c.rubberBand) {
      ASSERT_TRUE(view.SelectArea(1, 2, 5, 7));
    }
    caseData.documentPolygon = c.document;
    caseData.hasLoadedArea = c.loaded;
    caseData.loadedArea = loadedArea;
    // The hint object works as a form to fill in: the view sets what it can offer and leaves the
    // other flags false.
    CHintExportAreas areas;
    view.OnUpdate(kHintCollectExportAreas, &areas);
    EXPECT_EQ(areas.hasSelectionPolygon, c.expectSelection);
    EXPECT_EQ(areas.hasPointBufferArea, c.expectLoaded);
    EXPECT_FALSE(areas.hasSliceBoxFootprint);  // the 3-D view's to give
    if (c.expectSelection) {
      // Three vertices mean the drawn triangle; four would mean that the view's rectangle had been
      // given instead.
      ASSERT_EQ(areas.selectionPolygon.GetCount(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(areas.selectionPolygon[i].x, drawn[i].x);
        EXPECT_EQ(areas.selectionPolygon[i].y, drawn[i].y);
      }
    }
    if (c.expectLoaded) {
      ASSERT_EQ(areas.pointBufferArea.GetCount(), 4u);
      // Vertex 2 is the corner opposite the first, (5, 7), which shows that the area was copied as
      // a whole and in order.
      EXPECT_EQ(areas.pointBufferArea[2].x, 5.0);
      EXPECT_EQ(areas.pointBufferArea[2].y, 7.0);
    }
  }
}

// Hint 41: a scroll line makes every view follow it (27, then 28 locks the slice box to it); a
// new selection polygon or profile line is drawn by this view.
TEST_F(ZoomGridSelection, LineHintsFollowTheirKind) {
  // Adds a count to the silent site, so a row can require exactly one redraw or none.
  class CCountingSite : public CNullSite {
   public:
    void Redraw() override { ++redraws; }
    int redraws = 0;
  };
  struct sCase {
    const char* name;
    int kind;
    std::vector<int> hints;
    int redraws;
  };
  // A scroll line is passed on as 27 and then 28 without a redraw of this view. The other two
  // kinds are the reverse: one redraw and no hint.
  const sCase cases[] = {{"scroll line", CHintNewLineSet::kScrollLine, {27, 28}, 0},
                         {"selection polygon", CHintNewLineSet::kSelectionPolygon, {}, 1},
                         {"profile line", CHintNewLineSet::kProfileLine, {}, 1}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCountingSite counting;
    CRecordingUpdateHints caseHints;
    CZoomGridController view(options, caseHints, counting);
    const CHintNewLineSet line(c.kind, PolygonOf({{0, 0}, {10, 0}}));
    view.OnUpdate(kHintNewLineSet, &line);
    EXPECT_EQ(caseHints.Hints(), c.hints);
    EXPECT_EQ(counting.redraws, c.redraws);
  }
}

// A 80 x 80 survey, one sounding a metre from (0.5, 0.5).
bool FillModel(VYK::ZLD2::CZLD& model, const std::string& path, int side) {
  // Makes side x side soundings, 6400 for 80 and 400 for 20. The depth depends on the position: c
  // = 5 and r = 7 give -1.12. It stops at the first failure, and the flush decides the result.
  if (!model.Create(path)) return false;
  for (int c = 0; c < side; ++c)
    for (int r = 0; r < side; ++r)
      if (!model.AddSounding(c + 0.5, r + 0.5, -1.0 - (c + r) / 100.0, 0)) return false;
  return model.FlushBlocks();
}

TEST_F(ZoomGridSelection, QuickDisableFlagsTheTriangleOnlyAndLogsScreenPositions) {
  Vyk::Test::CTempFolder folder("quickedit");
  MelvoData survey;
  ASSERT_TRUE(FillModel(survey.Model(), folder.File("s.zld"), 80));
  // From here on the recording data edits a real survey, so the flags can be read back from the
  // model itself.
  data.model = &survey;
  // Ten cells stay below the maximum of 1000, so the selections made further down load without a
  // question.
  data.cells = 10;
  controller.Execute(ZoomGridCommand::kSourceGridFirst);
  hints.Clear();
  controller.QuickEdit({{10, 20}, {60, 20}, {35, 70}}, false);
  // The log holds the positions as clicked on the screen, with a line break after the heading and
  // no space between the points.
  EXPECT_EQ(data.log, std::vector<std::string>{"Disable points in polygon (Zoom view)\n(10, 20),(60, 20),(35, 70)"});
  // The edit changed the survey, so hint 2 goes out. Hint 6 is absent because nothing is selected
  // yet.
  EXPECT_EQ(hints.Hints(), std::vector<int>{2});
  CRealPolygon triangle;
  triangle.AddPoint(10, 20);
  triangle.AddPoint(60, 20);
  triangle.AddPoint(35, 70);
  VYK::ZLD2::CZLDIterator it(survey.Model());
  VYK::ZLD2::SZLDSounding s;
  int flagged = 0;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) {
    // Checks both directions, flagged inside and unflagged outside. No sounding lies on an edge:
    // the left side passes (10.5, 21) while soundings sit at half metres in y as well, so the
    // result does not depend on how edges count.
    EXPECT_EQ((s.flags & 1) != 0, triangle.Contains(s.x, s.y)) << s.x << ", " << s.y;
    flagged += s.flags & 1;
  }
  // The triangle covers 50 x 50 / 2 = 1250 square metres with one sounding each. This keeps the
  // loop above from passing on a polygon that caught next to nothing.
  EXPECT_GT(flagged, 1000);
  EXPECT_EQ(data.lock.ReaderCount(), 0);
  // With a selection that the polygon meets, hint 6 follows; one it does not meet, none.
  controller.SelectArea(30, 50, 45, 79);  // holds the vertex (35, 70)
  hints.Clear();
  controller.QuickEdit({{10, 20}, {60, 20}, {35, 70}}, true);
  EXPECT_EQ(hints.Hints(), (std::vector<int>{2, 6}));
  // Starts at x = 70 while the triangle ends at x = 60, so the two do not meet and the loaded
  // points need no refresh.
  controller.SelectArea(70, 70, 79, 79);
  hints.Clear();
  controller.QuickEdit({{10, 20}, {60, 20}, {35, 70}}, true);
  EXPECT_EQ(hints.Hints(), std::vector<int>{2});
  it.First(s);
  // Bit 0 is the reject flag. After the enabling edits no sounding in the survey carries it any
  // more, those outside the triangle included.
  for (bool ok = it.First(s); ok; ok = it.Next(s)) EXPECT_EQ(s.flags & 1, 0);
}

// --- spot soundings ------------------------------------------------------------------------------------------

// Stored coordinates are rounded to the model's resolution.
bool Near(const VYK::ZLD2::SZLDSounding& s, double x, double y) {
  // Soundings are a metre apart, so a tolerance this small absorbs the rounding and still matches
  // one sounding at most.
  return std::fabs(s.x - x) < 1e-5 && std::fabs(s.y - y) < 1e-5;
}

class SpotEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 20 x 20 survey is enough here. Two of its soundings get spot flags in the model and the
    // same two go into the cache, because the editor has to keep both in step.
    ASSERT_TRUE(FillModel(model, folder.File("spots.zld"), 20));
    // The sounding at (5.5, 7.5) is a spot sounding of class "v", the one at (12.5, 3.5) golden.
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool ok = it.First(s); ok; ok = it.Next(s)) {
      if (Near(s, 5.5, 7.5)) {
        ASSERT_TRUE(model.SetFlags(s.sectionId, s.index, 0x2600));
      }
      if (Near(s, 12.5, 3.5)) {
        ASSERT_TRUE(model.SetFlags(s.sectionId, s.index, 0x3600));
      }
    }
    ASSERT_TRUE(model.FlushBlocks());
    cache.SetModel(&model);
    // The depth is the one FillModel computes, -1.0 - (5 + 7) / 100. Position, depth and flags
    // have to agree with the model's sounding.
    cache.Add(5.5, 7.5, -1.12, 0x2600);
    cache.Add(12.5, 3.5, -1.15, 0x3600);
  }
  // 10 pixels a metre, y down from 20 m.
  static void ToClient(double x, double y, int& cx, int& cy) {
    // For example (5.5, 7.5) lands on pixel (55, 125). Rounding, not cutting off, keeps small
    // floating-point errors from moving it by a pixel.
    cx = static_cast<int>(std::lround(x * 10));
    cy = static_cast<int>(std::lround((20 - y) * 10));
  }
  // Scans the model with a new iterator on each call, so it reports what is stored now and not
  // what the editor or the cache believes. 0xFFFF means that no sounding was found there.
  uint16_t FlagsAt(double x, double y) {
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool ok = it.First(s); ok; ok = it.Next(s))
      if (Near(s, x, y)) return s.flags;
    return 0xFFFF;
  }

  // Declared first and so destroyed last: the model that has its file in this folder is gone
  // before the folder object is.
  Vyk::Test::CTempFolder folder{"spotedit"};
  VYK::ZLD2::CZLD model;
  CSpotSoundingCache cache;
  CPointBufferLock lock;
  CSpotSoundingEditor editor{model, cache, lock};
};

TEST_F(SpotEditing, RemoveUndoRedo) {
  sSpotHistoryEntry spot;
  // 17 pixels off in x: nothing.
  ASSERT_EQ(FlagsAt(5.5, 7.5), 0x2600);
  EXPECT_FALSE(editor.Pick(5.5 + 1.7, 7.5, 55 + 17, 125, ToClient, spot));
  // Sixteen pixels is the farthest that still picks: the click at (71, 125) finds the spot at (55,
  // 125), and one pixel more missed it.
  ASSERT_TRUE(editor.Pick(5.5 + 1.6, 7.5, 55 + 16, 125, ToClient, spot));
  EXPECT_EQ(spot.flags, 0x2600);
  std::string log;
  {
    // German writes decimals with a comma, so the log text would change if it were formatted with
    // the global locale. The braces limit the setting to this one call.
    Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
    ASSERT_TRUE(editor.Remove(spot, log));
  }
  EXPECT_EQ(log, "Removed spotsounding at (5.50000, 7.50000, -1.12000)") << "rounding of the stored values";
  // Removing clears the spot flags to 0 in the model; the sounding itself stays. The cache drops
  // its record, which leaves the golden one.
  EXPECT_EQ(FlagsAt(5.5, 7.5), 0);
  ASSERT_EQ(cache.Records().size(), 1u);
  EXPECT_EQ(editor.UndoCount(), 1u);
  // Undo restores the old flags in the model and the record in the cache, and moves the step over
  // to the redo side.
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(FlagsAt(5.5, 7.5), 0x2600);
  ASSERT_EQ(cache.Records().size(), 2u);
  EXPECT_EQ(editor.RedoCount(), 1u);
  // Redo removes the spot again and puts the step back on the undo side, so the counts read 1 and
  // 0 and a further redo has nothing to do.
  ASSERT_TRUE(editor.Redo());
  EXPECT_EQ(FlagsAt(5.5, 7.5), 0);
  EXPECT_EQ(cache.Records().size(), 1u);
  EXPECT_EQ(editor.UndoCount(), 1u);
  EXPECT_EQ(editor.RedoCount(), 0u);
  EXPECT_FALSE(editor.Redo());
  // Each edit above took the point lock for its work; a reader count of zero shows that it was
  // given back, also by the calls that failed.
  EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST_F(SpotEditing, GoldenIsNeverRemovedAndEditsGoOnTheHistory) {
  sSpotHistoryEntry spot;
  ASSERT_TRUE(editor.Pick(12.5, 3.5, 125, 165, ToClient, spot));
  std::string log;
  // A refusal must leave no trace: the flags stay 0x3600, nothing is logged and the history stays
  // empty, so a later undo cannot act on something that did not happen.
  EXPECT_FALSE(editor.Remove(spot, log));
  EXPECT_EQ(FlagsAt(12.5, 3.5), 0x3600);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(editor.UndoCount(), 0u);
  // Golden protects against removal, not against a change of flags. Such an edit goes on the same
  // history, so Undo brings 0x3600 back.
  ASSERT_TRUE(editor.ApplyEdit(spot, 0x3A00));
  EXPECT_EQ(FlagsAt(12.5, 3.5), 0x3A00);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(FlagsAt(12.5, 3.5), 0x3600);
  // An edit and its undo change the existing record. A third record here would mean that the spot
  // had been added again.
  EXPECT_EQ(cache.Records().size(), 2u);
}

// --- validation ----------------------------------------------------------------------------------------------

class CValidationPrompts : public IValidationPrompts {
 public:
  // Records the maximum offered to the user and answers with the scripted size, so a test sees
  // both what was proposed and what was done with the reply.
  bool AskTargetSize(int32_t maximum, int64_t& size) override {
    asked.push_back("size " + std::to_string(maximum));
    size = target;
    return true;
  }
  // The known question is logged as "191". Other text is logged in full, so an unexpected question
  // makes the comparison fail and shows its wording.
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text == kTextAlreadyPrepared ? "191" : text);
    return yes;
  }
  int64_t target = 0;
  bool yes = true;
  std::vector<std::string> asked;
};

TEST(Validation, BoxesInTheSplittersOrderAndFreedNodesPastTheList) {
  Vyk::Test::CTempFolder folder("validation");
  // A count grid of 40 x 20 cells of 1 m, one sounding each: 800 soundings.
  CVYKGrid counts;
  ASSERT_TRUE(counts.Create(folder.File("s.zlc"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
  {
    // The writer has a scope of its own, so it is finished and gone before the grid is read.
    CVYKGridLevelWriter w(counts, 0, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_TRUE(w.Add(x + 0.5, y + 0.5, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
  }
  VYK::ZLD2::CZLD model;
  // This model is there to hold the validation nodes. Its 16 soundings do not decide the boxes;
  // the count grid with its 800 does.
  ASSERT_TRUE(FillModel(model, folder.File("s.zld"), 4));
  // Nine old nodes make the survey count as prepared, which triggers question 191, and outnumber
  // the new boxes, so some are left over to be freed.
  for (int i = 0; i < 9; ++i) ASSERT_GE(model.AddValidationNode(i, i, i, i, 1), 0);
  CMelvoOptions options;
  options.ViewMaxPointCount = 5000;
  CSurveyReferences references;
  references.AddValidationAnnotation(1, 2, "seen");
  CValidationPrompts prompts;
  prompts.target = 400;  // target count 200: four boxes
  std::vector<sValidationEntry> list;
  prompts.yes = false;
  EXPECT_FALSE(PrepareSurveyForValidation(model, counts, references, list, options, prompts));
  // The size is asked for first and the warning about the existing preparation comes second. Both
  // are asked before any node is touched.
  EXPECT_EQ(prompts.asked, (std::vector<std::string>{"size 5000", "191"}));
  // The size limit is stored even though the user then said No, while the list stays empty.
  EXPECT_EQ(options.SplitMaxPointCount, 5000);
  EXPECT_TRUE(list.empty());
  prompts.yes = true;
  ASSERT_TRUE(PrepareSurveyForValidation(model, counts, references, list, options, prompts));
  // The splitter's parts, in its order.
  CVYKGridLocalSplitter splitter(counts, 0);
  CVYKGridIterator it(counts);
  it.Start(0, false, true);
  // The expected boxes come from a separate splitter run with 200, half of the 400 entered. 800 /
  // 200 gives the minimum of four parts checked below.
  ASSERT_TRUE(splitter.Split(it.GetExtent(), 200));
  // Equal lengths are required before the loop, which uses one index for both lists.
  ASSERT_EQ(list.size(), splitter.GetParts().size());
  ASSERT_GE(list.size(), 4u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].x1, splitter.GetParts()[i].x1);
    EXPECT_EQ(list[i].y1, splitter.GetParts()[i].y1);
    EXPECT_EQ(list[i].x2, splitter.GetParts()[i].x2);
    EXPECT_EQ(list[i].y2, splitter.GetParts()[i].y2);
    EXPECT_EQ(list[i].state, 0);
  }
  // The number of nodes does not shrink: the new boxes take the first places and the rest are
  // blanked, so code that walks the nodes must expect freed ones.
  ASSERT_EQ(model.GetValidationNodeCount(), 9);
  for (int i = static_cast<int>(list.size()); i < 9; ++i) {
    // The starting values differ from those expected, 1 against 0 and 0 against -1, so a call that
    // returned true without filling them in would be noticed.
    double a = 1, b = 1, c = 1, d = 1;
    int32_t state = 0;
    ASSERT_TRUE(model.GetValidationNode(i, a, b, c, d, state));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(state, -1);
  }
  // Loading skips the nodes with state -1, so reading the survey back gives the same number of
  // boxes as the list just made.
  EXPECT_EQ(LoadValidationNodes(model).size(), list.size());
  // Preparing again discards the validation annotations, including the "seen" added above, since
  // they belong to boxes that have been replaced.
  for (const auto& a : references.annotations) EXPECT_NE(a.kind, 'V');
}

// --- annotations ---------------------------------------------------------------------------------------------

TEST(AnnotationExport, LinesWithAPointInAnyLocaleAndAFailureNamesTheFile) {
  Vyk::Test::CTempFolder folder("annotations");
  std::vector<sAnnotation> annotations(2);
  // Chosen for the two decimals: 1234.567 rounds up to 1234.57, and -0.004 rounds to zero but
  // keeps its sign as -0.00.
  annotations[0].x = 1234.567;
  annotations[0].y = -0.004;
  annotations[0].number = 3;
  annotations[0].text = "wreck";
  annotations[1].x = 0.5;
  annotations[1].y = 2;
  annotations[1].number = 12;
  annotations[1].text = "two words";
  const std::string path = folder.File("a.txt");
  std::string error;
  {
    Vyk::Test::CScopedGlobalLocale german("de_DE.UTF-8");
    ASSERT_TRUE(ExportAnnotations(path, annotations, error)) << error;
  }
  // Binary mode reads the bytes as they are, so the comparison also fixes the line ends as a
  // single \n on any platform.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1234.57 -0.00 3 wreck\n0.50 2.00 12 two words\n");
  // The folder "missing" was not created, so the file cannot be opened. The message has to contain
  // the full path so the user knows which file failed.
  const std::string bad = folder.File("missing/a.txt");
  EXPECT_FALSE(ExportAnnotations(bad, annotations, error));
  EXPECT_NE(error.find(bad), std::string::npos);
}

TEST(RangeInMetres, DistancesInWholeMetres) {
  struct sCase {
    double nauticalMiles;
    const char* text;
  };
  const CMetresFormatter formatter;
  // One nautical mile is 1852 m. 2.7 gives 5000.4 and shows 5000, while 0.0004 gives 0.74 and
  // shows 1, so the value is rounded and not cut off.
  for (const sCase& c : {sCase{1.0, "1852 m"}, sCase{0.5, "926 m"}, sCase{0.0, "0 m"}, sCase{2.7, "5000 m"},
                         sCase{0.0004, "1 m"}}) {
    SCOPED_TRACE(c.text);
    // The string starts with other text to show that the formatter replaces it and does not
    // append.
    std::string out = "old";
    formatter.FormatDistance(out, c.nauticalMiles);
    EXPECT_EQ(out, c.text);
  }
}

// The annotation under a click: inside its 8 x 8 icon centred on its position, the last in the
// list first; validation annotations have no place on the grid.
TEST(GridAnnotations, TheIconUnderTheClick) {
  // World positions are client pixels here.
  const auto toClient = [](double x, double y, int& cx, int& cy) {
    cx = static_cast<int>(x);
    cy = static_cast<int>(y);
  };
  std::vector<sAnnotation> list(3);
  // An icon reaches from 4 pixels before its position to 3 after it. This one covers x 96 to 103
  // and the second, at 104, covers 100 to 107; both cover y 96 to 103.
  list[0] = {'A', -1, 100, 100, 0, "first"};
  // Placed at (0, 0), where the last row clicks. The expected -1 shows that its kind is skipped
  // and not merely out of reach.
  list[1] = {'V', 7, 0, 0, 0, "validation"};
  list[2] = {'A', -1, 104, 100, 1, "second"};
  struct sCase {
    const char* name;
    int x, y, expected;
  };
  // The edges are tried on both sides: 96 hits and 95 misses, 107 hits and 108 misses, and y = 104
  // is one row below. At x = 102 both icons match and the later entry, index 2, is returned.
  for (const sCase& c : {sCase{"centre of the first only", 97, 100, 0}, sCase{"left edge", 96, 100, 0},
                         sCase{"left of it", 95, 100, -1}, sCase{"overlap: the last wins", 102, 100, 2},
                         sCase{"right edge of the second", 107, 103, 2}, sCase{"past it", 108, 100, -1},
                         sCase{"below", 100, 104, -1}, sCase{"at the origin", 0, 0, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnnotationAt(list, c.x, c.y, toClient), c.expected);
  }
}

// The flag icon's pixels on a white picture: its pole black, its cloth red, the key colour
// leaving white; an icon over the picture's corner paints what lies inside only.
TEST(GridAnnotations, IconPixelsAndClipping) {
  Canvas::CImage image(20, 20);
  image.Clear(0xFFFFFFFF);
  PaintAnnotationIcon(image, 10, 10, 0);  // the icon covers (6, 6) to (13, 13)
  EXPECT_EQ(image.GetPixel(6, 6), 0xFF000000u);   // the pole's top
  EXPECT_EQ(image.GetPixel(6, 13), 0xFF000000u);  // its foot
  EXPECT_EQ(image.GetPixel(8, 6), 0xFFFFFFFFu);   // key colour: untouched
  EXPECT_EQ(image.GetPixel(7, 7), 0xFFFF0000u);   // the cloth
  EXPECT_EQ(image.GetPixel(12, 8), 0xFFFF0000u);
  // Column 7 of the icon, still within its square: the cloth ends before it, so the white
  // background shows.
  EXPECT_EQ(image.GetPixel(13, 8), 0xFFFFFFFFu);
  EXPECT_EQ(image.GetPixel(5, 6), 0xFFFFFFFFu);   // outside the icon
  // An unknown symbol draws the first icon.
  Canvas::CImage unknown(20, 20);
  unknown.Clear(0xFFFFFFFF);
  PaintAnnotationIcon(unknown, 10, 10, 99);
  // Symbol 99 has no icon of its own. The red cloth in the same place as before shows that the
  // first icon was used, not nothing.
  EXPECT_EQ(unknown.GetPixel(7, 7), 0xFFFF0000u);
  // The note icon at the corner: only its rows and columns 4 to 7 land in the picture.
  Canvas::CImage corner(20, 20);
  // Grey occurs nowhere among the colours expected from this icon, so a grey pixel proves that
  // nothing was painted there.
  corner.Clear(0xFF808080);
  // Centred on (0, 0), the icon would cover -4 to 3 in both directions. Icon column 4 therefore
  // lands on picture column 0, and the part with negative positions has to be left out.
  PaintAnnotationIcon(corner, 0, 0, 1);
  EXPECT_EQ(corner.GetPixel(0, 0), 0xFF000000u);  // row 4 "kwkkkkwk", column 4
  EXPECT_EQ(corner.GetPixel(2, 0), 0xFFFFFFFFu);  // column 6: white
  EXPECT_EQ(corner.GetPixel(3, 3), 0xFF000000u);  // row 7: the frame
  EXPECT_EQ(corner.GetPixel(4, 0), 0xFF808080u);  // past the icon
  EXPECT_EQ(corner.GetPixel(0, 4), 0xFF808080u);
}

}  // namespace
