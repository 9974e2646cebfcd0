// The spot-sounding dialog and the lines dialog, opened under a display and driven: the spot
// dialog's OK stores what the edit model stores for the same picks, the lines dialog's buttons
// reach the views and the main window.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <filesystem>

#include "CleaningLog.h"
#include "DlgEditSpotsounding.h"
#include "GuiActions.h"
#include "LinesDialog.h"
#include "MainWindowMessages.h"
#include "ScrollLine.h"
#include "SpotSoundingCache.h"
#include "TempFolder.h"
#include "UpdateHints.h"

using namespace Vyk;
using Vyk::Melvo::CSpotSoundingEditModel;
using Vyk::Test::CGuiScript;

namespace {

// Two dialogs are opened over one owner frame and worked with scripted mouse clicks, then their
// effects are read back. The fixture shows a new frame for each test and afterwards resets the
// sounding cache, which the tests reach as one shared instance. The spot dialog is modal, so its
// script is started before ShowModal and plays inside it. The lines dialog is modeless, so the
// test body has to wait for its scripts itself. Results are read from the edit model's result, the
// log and spot files, the list control, and the recorders for hints and messages.
class SpotAndLinesDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    // The frame is created before this check can fail: gtest still calls TearDown after a fatal
    // failure in SetUp, and TearDown uses the pointer.
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  }
  void TearDown() override {
    // Destroy on a top-level window only queues the deletion for idle time, so the pause has to
    // follow it.
    frame->Destroy();
    Vyk::Test::Settle(50);
    CSpotSoundingCache::ResetInstance();
  }
  wxFrame* frame = nullptr;
};

// Clicks the window (a button, a list row) through simulated mouse events.
void Click(CGuiScript& script, wxWindow* window, wxPoint at = wxDefaultPosition) {
  // The default position means the middle, with halves rounded down: a 75 x 23 button is clicked
  // at (37, 11). The size is read when the step is added, not when it plays, so the window needs
  // its final size by then.
  if (at == wxDefaultPosition) at = wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
  script.MoveTo(window, at.x, at.y).LeftDown().LeftUp();
}

// In P2 the 8 and the 3 are the ids that Tables() names "Reported" and "Echo sounder". P1 has one
// field more than P2, so comparing the whole file also shows whether a surplus field survives a
// rewrite.
constexpr const char* kSpotText =
    "P1;;S;100.5;200.25;-12.5;;;2010-10-21 08:00:01;;;;;;;;;;10;2;1;tail\r\n"
    "P2;;S;300;400;-7.25;;;2010-10-21 09:30:00;;;;;;;;;;11;8;3\r\n";

Melvo::sSpotMethodTables Tables() {
  Melvo::sSpotMethodTables tables;
  // The ids have gaps, so a position in a choice is not an id: position 2 is "Diver" with id 7.
  tables.measurement = {{1, "Lead line"}, {3, "Echo sounder"}, {7, "Diver"}};
  tables.classification = {{2, "Surveyed"}, {8, "Reported"}};
  return tables;
}

// Runs the dialog: the picks are made, then OK is clicked. Returns the modal result.
int RunSpotDialog(wxWindow* parent, CSpotSoundingEditModel& model, int classPick, int measurementPick,
                  CSpotSoundingEditModel::sResult& result, std::function<void(CDlgEditSpotsounding*)> check = {}) {
  CDlgEditSpotsounding dialog(parent, model);
  // The check runs before the dialog is shown. IsShown on a control still answers properly there,
  // because it reports the control's own flag and not whether its parent is visible.
  if (check) check(&dialog);
  CGuiScript script;
  script.Step("wait for the dialog", [] {}, [&dialog] { return dialog.IsShownOnScreen(); });
  script.Step("pick", [&] {
    // SetSelection sends no event, so the dialog has to get the pick from the control itself. A
    // pick of -1 leaves the selection the dialog opened with.
    if (classPick >= 0) dialog.ClassChoice()->SetSelection(classPick);
    if (measurementPick >= 0) dialog.MeasurementChoice()->SetSelection(measurementPick);
  });
  Click(script, dialog.FindWindow(wxID_OK));
  // ShowModal returns only when the dialog is closed, so a script started after it would never get
  // to click OK.
  script.Start();
  const int answer = dialog.ShowModal();
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  result = dialog.GetResult();
  return answer;
}

TEST_F(SpotAndLinesDialogs, SpotDialogShowsClassesAndStoresTheModelsRecord) {
  Vyk::Test::CTempFolder folder{"spotdialog"};
  const std::string survey = folder.File("s.zld"), spotFile = folder.File("s.zls");
  const std::string headlessSurvey = folder.File("h.zld"), headlessSpot = folder.File("h.zls");
  auto& cache = CSpotSoundingCache::Instance();

  // A plain valley sounding: "Valley Spotsounding" shown, no methods; OK untouched is Cancel.
  {
    // Without a cache there is no record to edit, which is why the method and time controls are
    // expected to be hidden.
    CSpotSoundingEditModel model({100.5, 200.25, -12.5, 0x2600, 0.5, 0.25}, nullptr, survey, Tables());
    CSpotSoundingEditModel::sResult result;
    EXPECT_EQ(RunSpotDialog(frame, model, -1, -1, result, [](CDlgEditSpotsounding* d) {
                EXPECT_EQ(d->GetId(), 291);
                EXPECT_EQ(d->GetTitle(), "Edit spotsounding");
                EXPECT_EQ(d->ClassChoice()->GetId(), 1147);
                EXPECT_EQ(d->ClassChoice()->GetCount(), 6u);
                EXPECT_EQ(d->ClassChoice()->GetStringSelection(), "Valley Spotsounding");
                EXPECT_FALSE(d->MeasurementChoice()->IsShown());
                EXPECT_FALSE(d->Edit(CDlgEditSpotsounding::kTime)->IsShown());
                EXPECT_EQ(d->Edit(CDlgEditSpotsounding::kEast)->GetValue(), "100.50");
                EXPECT_EQ(d->Edit(CDlgEditSpotsounding::kHeight)->GetValue(), "-12.50");
                EXPECT_EQ(d->Edit(CDlgEditSpotsounding::kTpuVertical)->GetValue(), "0.2500");
              }),
              wxID_CANCEL);
    EXPECT_FALSE(result.changed);
    // Ridge: 0x2C00 cleared, 0x2800 set.
    EXPECT_EQ(RunSpotDialog(frame, model, 4, -1, result), wxID_OK);
    // 0x2600 without the bits of 0x2C00 leaves 0x0200, and setting 0x2800 gives 0x2A00. The second
    // run uses the same model, so the untouched OK before it must not have altered the flags.
    EXPECT_EQ(result.flags, 0x2A00);
    EXPECT_EQ(result.logText, "Changed sounding at (100.50000, 200.25000, -12.50000)");
    EXPECT_NE(Vyk::Test::ReadText(Vyk::Melvo::Filters::CleaningLogPath(survey)).find(result.logText),
              std::string::npos);
  }

  // A golden deep sounding with a record: "Shallow Golden Sounding" and "Diver" give what the
  // model alone gives for the same picks, byte for byte in the spot file.
  Vyk::Test::WriteText(headlessSpot, kSpotText);
  ASSERT_TRUE(cache.LoadSpotFile(headlessSpot));
  // The position equals that of P2, so the edit concerns that record.
  const Melvo::sSpotSoundingInput golden{300, 400, -7.25, 0x1600, 0, 0};
  CSpotSoundingEditModel headless(golden, &cache, headlessSurvey, Tables());
  // Accept has to come before the cache is loaded with the other file, so that this change lands
  // in headlessSpot. The arguments 1 and 2 are the positions picked in the dialog run below.
  const auto expected = headless.Accept(1, 2, headless.InitialClassification());

  Vyk::Test::WriteText(spotFile, kSpotText);
  ASSERT_TRUE(cache.LoadSpotFile(spotFile));
  CSpotSoundingEditModel model(golden, &cache, survey, Tables());
  CSpotSoundingEditModel::sResult result;
  EXPECT_EQ(RunSpotDialog(frame, model, 1, 2, result, [](CDlgEditSpotsounding* d) {
              EXPECT_EQ(d->ClassChoice()->GetCount(), 2u);
              EXPECT_EQ(d->ClassChoice()->GetStringSelection(), "Deep Golden Sounding");
              EXPECT_EQ(d->MeasurementChoice()->GetStringSelection(), "Echo sounder");
              EXPECT_EQ(d->ClassificationChoice()->GetStringSelection(), "Reported");
              EXPECT_EQ(d->Edit(CDlgEditSpotsounding::kTime)->GetValue(), "2010-10-21 09:30:00");
            }),
            wxID_OK);
  EXPECT_EQ(result.flags, expected.flags);
  // The fixed value is checked as well as the model's: 0x1600 loses 0x0400 and gains 0x0800.
  // Agreement alone would not show an error that both ways share.
  EXPECT_EQ(result.flags, 0x1A00);
  EXPECT_TRUE(result.recordChanged);
  EXPECT_EQ(Vyk::Test::ReadBytes(spotFile), Vyk::Test::ReadBytes(headlessSpot));
  // Position 2 stores the id 7 in place of 3, and the 11 becomes 10. The 8 stays because no
  // classification was picked, and P1 comes back unchanged.
  EXPECT_EQ(Vyk::Test::ReadText(spotFile),
            "P1;;S;100.5;200.25;-12.5;;;2010-10-21 08:00:01;;;;;;;;;;10;2;1;tail\r\n"
            "P2;;S;300;400;-7.25;;;2010-10-21 09:30:00;;;;;;;;;;10;8;7\r\n");
}

TEST_F(SpotAndLinesDialogs, LinesDialogDrivesScrollLinePolygonAndNames) {
  CScrollLine scroll;
  CRealPolygon selection, profile;
  selection.SetRect(0, 0, 10, 10);
  CRecordingUpdateHints hints;
  CRecordingMainWindowMessages messages;
  // The list works on the objects declared above it: a click further down changes scroll itself.
  // They are declared first so that they outlive it.
  Melvo::CLinesList lines(scroll, selection, profile, hints, messages);
  CRealPolygon track;
  track.AddPoint(5, 6);
  track.AddPoint(7, 8);
  track.AddPoint(9, 10);
  lines.Add("Track A", track);

  bool closed = false;
  auto* dialog = new CLinesDialog(frame, lines);
  dialog->SetOnClosed([&closed] { closed = true; });
  // The asker answers at once with the current name and "!", so no prompt opens that the test
  // would have to close.
  dialog->SetNameAsker([](wxWindow*, const std::string& current) { return std::optional<std::string>(current + "!"); });
  EXPECT_EQ(dialog->GetId(), 286);
  EXPECT_EQ(dialog->GetTitle(), "Lines");
  dialog->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([dialog] { return dialog->IsShownOnScreen(); }));
  Vyk::Test::Settle(100);
  wxListCtrl* list = dialog->List();
  // Three fixed entries come first and the added track is row 3. Column 1 holds the number of
  // points, 4 for the rectangle.
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(list->GetItemText(0), "Active scroll line");
  EXPECT_EQ(list->GetItemText(1, 1), "4");
  EXPECT_EQ(list->GetItemText(3), "Track A");
  EXPECT_TRUE(dialog->FindWindow(CLinesDialog::kLoad)->IsEnabled());
  EXPECT_FALSE(dialog->FindWindow(CLinesDialog::kSave)->IsEnabled());  // nothing selected

  // Entry 0 cannot be deleted nor become the scroll line.
  dialog->Select(0);
  EXPECT_FALSE(dialog->FindWindow(CLinesDialog::kDelete)->IsEnabled());
  EXPECT_FALSE(dialog->FindWindow(CLinesDialog::kScrollLine)->IsEnabled());

  // Click row 3, then "... scroll line", then Copy.
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(3, row));
  {
    CGuiScript script;
    Click(script, list, wxPoint(row.x + 10, row.y + row.height / 2));
    // The buttons act on the selected row, so the script waits for the selection before it clicks
    // one.
    script.Step("row 3 selected", [] {}, [dialog] { return dialog->GetSelected() == 3; });
    Click(script, dialog->FindWindow(CLinesDialog::kScrollLine));
    script.Step("hint sent", [] {}, [&hints] { return !hints.Hints().empty(); });
    Click(script, dialog->FindWindow(CLinesDialog::kCopy));
    script.Step("copied", [] {}, [list] { return list->GetItemCount() == 5; });
    script.Start();
    ASSERT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 15000));
    ASSERT_FALSE(script.TimedOut()) << script.StuckAt();
  }
  // Exactly one hint is expected although two buttons were clicked: Copy sends none.
  EXPECT_EQ(hints.Hints(), std::vector<int>{41});
  ASSERT_EQ(hints.LineSets().size(), 1u);
  EXPECT_EQ(hints.LineSets()[0].kind, 0);
  EXPECT_EQ(hints.LineSets()[0].polygon.GetCount(), 3u);
  EXPECT_TRUE(scroll.active);
  ASSERT_EQ(scroll.GetVertexCount(), 3);
  EXPECT_EQ(scroll.Vertex(0).X(), 5.0);
  EXPECT_EQ(list->GetItemText(4), "Copy of Track A");
  EXPECT_EQ(dialog->GetSelected(), 4);

  // The frame forwards 2685: the scroll-line entry shows the new line.
  dialog->OnMainWindowMessage(2685);
  // Row 0 now counts the three points of Track A.
  EXPECT_EQ(list->GetItemText(0, 1), "3");

  // Polygon and profile buttons post their messages.
  dialog->Select(3);
  for (int id : {CLinesDialog::kPolygon, CLinesDialog::kProfile}) {
    // The event is handed straight to the dialog and handled before ProcessEvent returns, so no
    // script or wait is needed.
    wxCommandEvent click(wxEVT_BUTTON, id);
    dialog->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ(messages.Messages(), (std::vector<sWindowMessage>{{2686, 0, 0}, {2687, 0, 0}}));
  // One set came from the scroll line earlier and one from each button here, so index 2 belongs to
  // the profile.
  ASSERT_EQ(hints.LineSets().size(), 3u);
  EXPECT_EQ(hints.LineSets()[2].kind, 2);

  // Rename through the asker, then in place.
  dialog->Select(4);
  {
    wxCommandEvent click(wxEVT_BUTTON, CLinesDialog::kRename);
    dialog->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ(list->GetItemText(4), "Copy of Track A!");
  EXPECT_EQ(lines.Line(4).name, "Copy of Track A!");
  // This event is built by hand with no label editor open, so the test looks at the veto and the
  // name in the model, not at the row's text.
  wxListEvent edit(wxEVT_LIST_END_LABEL_EDIT, list->GetId());
  edit.SetEventObject(list);
  edit.m_itemIndex = 4;
  edit.m_item.SetText("Survey east");
  edit.m_item.SetId(4);
  list->GetEventHandler()->ProcessEvent(edit);
  EXPECT_TRUE(edit.IsAllowed());
  EXPECT_EQ(lines.Line(4).name, "Survey east");
  wxListEvent fixedEdit(wxEVT_LIST_BEGIN_LABEL_EDIT, list->GetId());
  fixedEdit.SetEventObject(list);
  fixedEdit.m_itemIndex = 1;
  list->GetEventHandler()->ProcessEvent(fixedEdit);
  // Row 1 is a fixed entry, so the edit is refused before it begins.
  EXPECT_FALSE(fixedEdit.IsAllowed());

  // Delete the user line; Close destroys the dialog and tells its owner.
  {
    wxCommandEvent click(wxEVT_BUTTON, CLinesDialog::kDelete);
    dialog->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ(list->GetItemCount(), 4);
  {
    CGuiScript script;
    Click(script, dialog->FindWindow(wxID_CANCEL));
    script.Start();
    // The wait is for the owner's callback. The dialog pointer must not be used from here on.
    ASSERT_TRUE(Vyk::Test::WaitFor([&closed] { return closed; }));
  }
  // The deletion can finish here while the list, the recorders and the flag, all locals of this
  // test, still exist.
  Vyk::Test::Settle(50);
}

}  // namespace
