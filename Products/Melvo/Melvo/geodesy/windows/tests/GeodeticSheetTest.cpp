// The geodetic settings sheet under a display, driven with simulated mouse clicks: the tabs a
// database gives, the parameter grids read back (texts and colours), a missing database, "..."
// answered through the toolkit's dialog testing, and what OK and Cancel return.

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameDialogWindows.h"
#include "GeodeticSheet.h"
#include "GeodeticSheetTestSupport.h"
#include "GuiActions.h"
#include "ShippedDatabases.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;
using Vyk::Test::CHandHeader;

namespace {

// The tests compare the whole vector with PageTitles(), so both the wording and the order of the
// tabs are checked: four for a one-datum database, six for a two-datum one.
const std::vector<std::string> kOneDatumTabs{"Database", "Survey Datum", "Projection", "Reference level"};
const std::vector<std::string> kTwoDatumTabs{"Database",     "Survey Datum", "Second Datum", "Datum Shift",
                                             "Projection",   "Reference level"};

// Each test gets a visible owner frame and two freshly written databases. The modal tests queue
// their clicks in a CGuiScript and start it before args.Edit, because Edit returns only once the
// sheet has closed. The browse test shows its sheet modeless instead and clicks directly with
// ClickNow.
class GeodeticSheetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
    CHandHeader one;
    oneDatum = Write("utm31.db", Vyk::Test::Wgs84Utm31(one));
    CHandHeader two;
    BuildShippedDatabase({"ed50.db", "ED50", 31, true}, two.list);
    twoDatums = Write("ed50.db", two);
  }
  void TearDown() override {
    // Destroy only queues a top-level window for deletion, and the deletion happens when events
    // are next processed. The frame must not be deleted directly.
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // A failed write is reported with its error text but does not stop the test, so the path is
  // returned either way.
  std::string Write(const std::string& name, CHandHeader& header) {
    const std::string path = folder.File(name);
    std::string error;
    EXPECT_TRUE(header.Write(path, error)) << error;
    return path;
  }

  // Looked up afresh by each step, because the sheet does not exist yet when the script is
  // written. It can be null, which is why the waiting conditions test it before using it.
  static CGeodeticSheet* Shown() { return Vyk::Test::FindShownTopLevel<CGeodeticSheet>(); }
  static void WaitShown(CGuiScript& script) {
    // The action is empty: the step exists for its condition, which holds the script back until
    // the sheet is on screen.
    script.Step("wait for the sheet", [] {}, [] { return Shown() && Shown()->IsShownOnScreen(); });
    script.Step("settle", [] {});
  }
  // A click in the middle of the window find() gives when the step runs.
  void Click(CGuiScript& script, const std::string& name, std::function<wxWindow*()> find,
             std::function<bool()> until = {}) {
    // The simulator works in screen coordinates, so the centre is converted from client ones: a
    // button of 80 by 24 is hit at its client point (40, 12). The window is found inside the step,
    // which allows a click to be queued before the sheet exists.
    script.Step("move to " + name, [this, find] {
      if (wxWindow* window = find())
        simulator.MouseMove(window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2)));
    });
    script.Step("press " + name, [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    // A button acts when the mouse is released over it, so the caller's condition belongs to this
    // step and not to the press.
    script.Step("release " + name, [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
  }
  // The immediate form of Click, for a test that runs beside a modeless sheet and needs no script.
  void ClickNow(wxWindow* window) {
    simulator.MouseMove(window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2)));
    Vyk::Test::Settle(30);
    simulator.MouseClick(wxMOUSE_BTN_LEFT);
  }
  static wxWindow* SheetButton(int id) { return Shown() ? Shown()->FindWindow(id) : nullptr; }

  wxFrame* frame = nullptr;
  wxUIActionSimulator simulator;
  Vyk::Test::CTempFolder folder{"geosheetgui"};
  std::string oneDatum, twoDatums;
};

// Holds copies of a cell's text and colour, so the values can be checked after the sheet has
// closed.
struct sCell {
  std::string text;
  wxColour background;
};
// Every cell of a page's grid, row by row.
std::vector<std::vector<sCell>> Cells(wxWindow* page) {
  // A null page or one without a grid gives an empty result and not a failure. The one-datum case
  // relies on this, as its sheet has no datum shift page to find.
  std::vector<std::vector<sCell>> cells;
  auto* grid = page ? dynamic_cast<QGridCtrl*>(page->FindWindow(CGeodeticParameterPage::kGridId)) : nullptr;
  if (!grid) return cells;
  for (int r = 0; r < grid->GetNumberRows(); ++r) {
    cells.emplace_back();
    for (int c = 0; c < grid->GetNumberCols(); ++c)
      cells.back().push_back({grid->GetCellValue(r, c).utf8_string(), grid->GetCellBackgroundColour(r, c)});
  }
  return cells;
}

// --- tabs and grids --------------------------------------------------------------------------------

TEST_F(GeodeticSheetWindow, TabsFollowTheDatumsAndGridsShowTheRows) {
  // Filled while the modal sheet is open and compared only after args.Edit has returned.
  struct sSeen {
    std::vector<std::string> tabs;
    std::string caption;
    std::string path;
    std::vector<std::vector<sCell>> projection, shift;
    bool readOnly = false;
  };
  for (const bool two : {false, true}) {
    SCOPED_TRACE(two ? "two datums" : "one datum");
    CGeodeticSettingsArgs args;
    args.databasePath = two ? twoDatums : oneDatum;
    args.referenceLevel = 1.25;
    sSeen seen;
    CGuiScript script;
    WaitShown(script);
    script.Step("note", [&] {
      CGeodeticSheet* sheet = Shown();
      seen.tabs = sheet->PageTitles();
      seen.caption = sheet->GetTitle().utf8_string();
      seen.path = sheet->DatabasePage()->Edit()->GetValue().utf8_string();
      seen.projection = Cells(sheet->FindPage(CGeodeticProjectionPage::kTemplateId));
      seen.shift = Cells(sheet->FindPage(CGeodeticDatumShiftPage::kTemplateId));
      auto* grid = dynamic_cast<QGridCtrl*>(
          sheet->FindPage(CGeodeticProjectionPage::kTemplateId)->FindWindow(CGeodeticParameterPage::kGridId));
      // Both must hold: the grid refuses edits, and exactly one row, the header, is fixed.
      seen.readOnly = !grid->IsEditable() && grid->GetFixedRowCount() == 1;
    });
    // Cancel ends the modal run; without a closing click, args.Edit would keep waiting.
    Click(script, "Cancel", [] { return SheetButton(wxID_CANCEL); });
    script.Start();
    CGeodeticSheetRunner runner(frame);
    args.Edit(runner);
    // Checked first, since a script that got stuck leaves the noted values at their defaults;
    // StuckAt says which step it was.
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_EQ(seen.tabs, two ? kTwoDatumTabs : kOneDatumTabs);
    EXPECT_EQ(seen.caption, "Geodetic Settings");
    EXPECT_EQ(seen.path, args.databasePath);
    EXPECT_TRUE(seen.readOnly);
    // The projection grid: the header row on grey, then the rows on pale yellow.
    ASSERT_EQ(seen.projection.size(), 7u);
    // Row 0 is the header, so the seven rows hold six parameters at indices 1 to 6. The size
    // assertion above keeps the fixed indices below within range.
    EXPECT_EQ(seen.projection[0][0].text, "Property");
    EXPECT_EQ(seen.projection[0][1].text, "Value");
    EXPECT_EQ(seen.projection[0][0].background, wxColour(192, 192, 192));
    EXPECT_EQ(seen.projection[0][1].background, wxColour(192, 192, 192));
    for (std::size_t r = 1; r < seen.projection.size(); ++r)
      for (const sCell& cell : seen.projection[r]) EXPECT_EQ(cell.background, wxColour(255, 255, 208)) << r;
    EXPECT_EQ(seen.projection[1][0].text, "Projection name");
    EXPECT_EQ(seen.projection[1][1].text, "Universal Transverse Mercator (North Hemisphere)");
    EXPECT_EQ(seen.projection[4][1].text, "500000.000");
    EXPECT_EQ(seen.projection[6][0].text, "Scale factor at longitude of origin");
    EXPECT_EQ(seen.projection[6][1].text, "0.999600");
    if (two) {
      // The header and nine shift parameters, so index 9 is the last row.
      ASSERT_EQ(seen.shift.size(), 10u);
      EXPECT_EQ(seen.shift[1][0].text, "From datum to datum");
      EXPECT_EQ(seen.shift[9][0].text, "Rotation convention");
    } else {
      EXPECT_TRUE(seen.shift.empty());
    }
  }
}

// The recorder collects the messages so that their number, order and text can be checked: first
// the reader's error with the path, then the sheet's own.
TEST_F(GeodeticSheetWindow, MissingDatabaseShowsTheErrorsAndKeepsOnlyTheDatabasePage) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  const std::string gone = folder.File("gone.db");
  CGeodeticSettingsArgs args;
  args.databasePath = gone;
  args.referenceLevel = -2.0;
  std::vector<std::string> tabs;
  // Starts as a value the sheet would not show, so finding it empty later proves that the step ran
  // and read the control.
  std::string shownPath = "x";
  CGuiScript script;
  WaitShown(script);
  script.Step("note", [&] {
    tabs = Shown()->PageTitles();
    shownPath = Shown()->DatabasePage()->Edit()->GetValue().utf8_string();
  });
  Click(script, "Cancel", [] { return SheetButton(wxID_CANCEL); });
  script.Start();
  CGeodeticSheetRunner runner(frame);
  args.Edit(runner);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(tabs, std::vector<std::string>{"Database"});
  // The sheet shows no path for a database it could not load, while the arguments checked below
  // still hold the missing one.
  EXPECT_EQ(shownPath, "");
  const auto messages = recorder.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, gone + ": cannot open file for reading");
  EXPECT_EQ(messages[1].text, "Database not found");
  // Cancel: the arguments as they came in.
  EXPECT_EQ(args.databasePath, gone);
  EXPECT_EQ(args.referenceLevel, -2.0);
}

// --- "..." -------------------------------------------------------------------------------------------

TEST_F(GeodeticSheetWindow, BrowseOntoATwoDatumDatabaseAddsThePagesInPlace) {
  sGeodeticSheetData data;
  CGeodeticSheetModel model(data);
  model.SetDatabasePath(oneDatum);
  model.SetReferenceLevel(0.5);
  // The sheet keeps a reference to the model and is therefore declared after it, to be destroyed
  // first. Being on the stack, it must also be gone before TearDown destroys the frame, since a
  // parent window deletes its remaining children.
  CGeodeticSheet sheet(frame, model);
  sheet.Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return sheet.IsShownOnScreen(); }));
  Vyk::Test::Settle(100);
  EXPECT_EQ(sheet.PageTitles(), kOneDatumTabs);
  // Kept to show that the rebuild leaves the same page object in place and does not put a new one
  // with equal contents there.
  wxWindow* databasePage = sheet.DatabasePage();
  // A level typed before browsing survives the rebuilt pages.
  sheet.LevelPage()->Edit()->ChangeValue("3.75");
  wxButton* browse = sheet.DatabasePage()->BrowseButton();
  ASSERT_EQ(browse->GetId(), CGeodeticDatabasePage::kBrowseId);
  ASSERT_EQ(browse->GetLabel(), "...");
  // The database page's "..." answered with the two-datum database.
  wxTEST_DIALOG(
      {
        ClickNow(browse);
        EXPECT_TRUE(Vyk::Test::WaitFor([&] { return sheet.PageTitles().size() == kTwoDatumTabs.size(); }));
      },
      wxExpectModal<wxFileDialog>(twoDatums));
  EXPECT_EQ(sheet.PageTitles(), kTwoDatumTabs);
  EXPECT_EQ(sheet.DatabasePage(), databasePage);
  EXPECT_EQ(sheet.DatabasePage()->Edit()->GetValue().utf8_string(), twoDatums);
  // The choice reaches the model at once, without OK.
  EXPECT_EQ(model.DatabasePath(), twoDatums);
  EXPECT_EQ(sheet.LevelPage()->Edit()->GetValue(), "3.75");
  // The header row and six parameters of the second datum.
  EXPECT_EQ(Cells(sheet.FindPage(CGeodeticSecondDatumPage::kTemplateId)).size(), 7u);
  // Cancelled: nothing changes.
  wxTEST_DIALOG(
      {
        ClickNow(browse);
        Vyk::Test::Settle(200);
      },
      wxExpectModal<wxFileDialog>(wxString::FromUTF8(oneDatum.c_str()), wxID_CANCEL));
  EXPECT_EQ(sheet.PageTitles(), kTwoDatumTabs);
  EXPECT_EQ(model.DatabasePath(), twoDatums);
  // The sheet's data are untouched until OK.
  EXPECT_EQ(data.databasePath, "");
  sheet.Hide();
}

// --- OK and Cancel -------------------------------------------------------------------------------------

TEST_F(GeodeticSheetWindow, OkReturnsTheEditedPathAndLevelAfterRefusingANonNumber) {
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope(recorder);
  CGeodeticSettingsArgs args;
  args.databasePath = oneDatum;
  args.referenceLevel = 1.0;
  std::string levelShown;
  CGuiScript script;
  WaitShown(script);
  script.Step("note the level", [&] { levelShown = Shown()->LevelPage()->Edit()->GetValue().utf8_string(); });
  script.Step("type a path and a word", [&] {
    // ChangeValue sends no text event, unlike SetValue, so the new path and word can be found only
    // by reading the controls.
    Shown()->DatabasePage()->Edit()->ChangeValue(wxString::FromUTF8(twoDatums.c_str()));
    Shown()->LevelPage()->Edit()->ChangeValue("deep");
  });
  // The step is done when the refusal has been recorded. The sheet has to stay open here, because
  // the following steps go on using it.
  Click(script, "OK", [] { return SheetButton(wxID_OK); }, [&] { return recorder.Messages().size() == 1; });
  // Refusing the word must also bring the level page to the front, whichever page was showing
  // before.
  script.Step("the level page is shown", [] {},
              [] { return Shown() && Shown()->GetBookCtrl()->GetCurrentPage() == Shown()->LevelPage(); });
  script.Step("type a level", [] { Shown()->LevelPage()->Edit()->ChangeValue("-4.5"); });
  Click(script, "OK", [] { return SheetButton(wxID_OK); });
  script.Start();
  CGeodeticSheetRunner runner(frame);
  args.Edit(runner);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  // A level of 1.0 is shown with two decimals.
  EXPECT_EQ(levelShown, "1.00");
  // Still one message: the second OK, with -4.5 in place of the word, is accepted silently.
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_EQ(recorder.Messages()[0].text, kReferenceLevelNotANumber);
  // The path typed before the refused OK is returned by the accepted one, so the refusal did not
  // discard it.
  EXPECT_EQ(args.databasePath, twoDatums);
  EXPECT_EQ(args.referenceLevel, -4.5);
}

// Both controls are changed before Cancel, so unchanged arguments show that the edits were dropped
// and not merely that nothing was typed.
TEST_F(GeodeticSheetWindow, CancelReturnsPathAndLevelAsTheyCameIn) {
  CGeodeticSettingsArgs args;
  args.databasePath = oneDatum;
  args.referenceLevel = 1.0;
  CGuiScript script;
  WaitShown(script);
  script.Step("edit both", [&] {
    Shown()->DatabasePage()->Edit()->ChangeValue(wxString::FromUTF8(twoDatums.c_str()));
    Shown()->LevelPage()->Edit()->ChangeValue("9");
  });
  Click(script, "Cancel", [] { return SheetButton(wxID_CANCEL); });
  script.Start();
  CGeodeticSheetRunner runner(frame);
  args.Edit(runner);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(args.databasePath, oneDatum);
  EXPECT_EQ(args.referenceLevel, 1.0);
}

}  // namespace
