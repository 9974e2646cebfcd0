// The import windows opened under a display and driven: the system tree shared between files,
// Add and Remove, the radios and their settings text, the pre-filter's refused threshold, and the
// window's choice against the model's and against what the dialog-less defaults import.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treelist.h>

#include "GuiActions.h"
#include "KvdImportDialog.h"
#include "KvdTestFiles.h"
#include "PlugInStrings.h"
#include "PreFilterDataDialog.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace VYK::ZLD2;
using Vyk::Test::CGuiScript;

namespace {

// Answers the message box and keeps its text.
class CExpectMessage : public wxExpectModalBase<wxMessageDialog, CExpectMessage> {
 public:
  // The string belongs to the test and has to outlive the expectation. OnInvoked is const, so the
  // text can only leave through this pointer.
  explicit CExpectMessage(wxString* seen) : m_seen(seen) {}

 protected:
  int OnInvoked(wxMessageDialog* dialog) const override {
    *m_seen = dialog->GetMessage();
    // Becomes the result of ShowModal, so the code under test goes on as if the user had pressed
    // OK.
    return wxID_OK;
  }

 private:
  wxString* m_seen;
};

// Sends the click straight to the button, without the mouse. The event climbs from there to the
// dialog's handler, which has finished when Press returns. The id must belong to an existing
// child, since the result of FindWindow is used unchecked.
void Press(wxWindow* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog->FindWindow(id));
  dialog->FindWindow(id)->ProcessWindowEvent(click);
}

// For a button that opens a modal window: pressed once the script's step has returned, since a
// step that blocked in the window's loop would hold the script.
void PressLater(wxWindow* dialog, int id) {
  // The dialog is captured by pointer and must still exist when the event loop gets to this call.
  dialog->CallAfter([dialog, id] { Press(dialog, id); });
}

// Collects the item texts from top to bottom, so comparisons also cover the order of the systems.
std::vector<wxString> TreeTexts(wxTreeListCtrl* tree) {
  std::vector<wxString> texts;
  for (wxTreeListItem item = tree->GetFirstItem(); item.IsOk(); item = tree->GetNextItem(item))
    texts.push_back(tree->GetItemText(item));
  return texts;
}

// Gives each test a shown owner window and three files. System A with ID 1 is in both a and b, B
// with ID 4 only in a, and C with ID 9 only in c, so the tests can tell a shared system from one
// that belongs to a single file.
class KvdImportWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on the
    // frame and the files.
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 600, 500));
    a = dir.File("a.kvd");
    b = dir.File("b.kvd");
    c = dir.File("c.kvd");
    ASSERT_TRUE(KvdTest::WriteKvdFile(a, {{"A", 1, 2}, {"B", 4, 1}}, 10.0));
    ASSERT_TRUE(KvdTest::WriteKvdFile(b, {{"A", 1, 2}}, 20.0));
    ASSERT_TRUE(KvdTest::WriteKvdFile(c, {{"C", 9, 7}}, 30.0));
  }
  void TearDown() override {
    // For a top-level window Destroy only queues the deletion, which happens later during event
    // handling.
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  Vyk::Test::CTempFolder dir;
  wxFrame* frame = nullptr;
  std::string a, b, c;
};

}  // namespace

TEST_F(KvdImportWindows, UntouchedWindowGivesTheModelChoiceAndImportsAsTheDefaults) {
  // Out of order and with b twice on purpose: the list has to keep this order and the repeat,
  // while the result has to sort and merge them.
  const std::vector<std::string> chosen = {b, a, b};
  CKvdImportDialog dialog(frame);
  EXPECT_EQ(dialog.GetTitle(), "Import KVD");
  std::vector<wxString> tree;
  wxString fileName, fileType, settings;
  int files = 0;
  // Run blocks in the modal loop, so the steps are prepared beforehand and play while it is open.
  // A step with a second function waits until that function returns true. Values are read into
  // locals here and compared after the window has closed.
  CGuiScript script;
  script.Step("shown", [] {}, [&] { return dialog.IsShownOnScreen(); })
      .Step("read", [&] {
        tree = TreeTexts(dialog.SystemTree());
        files = dialog.FileList()->GetItemCount();
        fileName = dialog.FileList()->GetItemText(1, 0);
        fileType = dialog.FileList()->GetItemText(1, 1);
        settings = dialog.SettingsText()->GetLabel();
      });
  wxButton* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
  ASSERT_TRUE(ok);
  // Clicks the middle of the button with the simulated mouse. Its size is already known, since the
  // constructor has done the layout.
  script.MoveTo(ok, ok->GetSize().x / 2, ok->GetSize().y / 2).LeftDown().LeftUp();
  script.Start();
  sKvdImportChoice choice;
  ASSERT_TRUE(dialog.Run(chosen, choice));
  // Tells a script that got stuck, and names the step, from a window that closed as planned.
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();

  // System A is in both files but has a single row. The numbers given to WriteKvdFile appear here
  // as ID and type: 1 and 2 for A, 4 and 1 for B.
  EXPECT_EQ(tree, (std::vector<wxString>{"A (ID: 1, Type: Multibeam)", "B (ID: 4, Type: Single beam)"}));
  EXPECT_EQ(files, 3);  // the file chosen twice is listed twice
  EXPECT_EQ(fileName, "a.kvd");
  EXPECT_EQ(fileType, "VYK KVD");
  EXPECT_EQ(settings, "Reject outliers (threshold: 10000)");

  // The same paths through a model without a window; equal entries show that opening and
  // confirming the window adds nothing of its own.
  const sKvdImportChoice expected = CKvdImportModel(chosen).Result();
  ASSERT_EQ(choice.entries.size(), 2u);  // and once in the result, in path order
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(choice.entries[i].path, expected.entries[i].path);
    EXPECT_EQ(choice.entries[i].systems, expected.entries[i].systems);
  }
  EXPECT_EQ(choice.entries[0].path, a);
  EXPECT_TRUE(choice.filterOnlineFlags);
  // The filter is on, but no flag is ticked yet, so the mask is empty.
  EXPECT_EQ(choice.rejectMask, 0u);
  EXPECT_TRUE(choice.rejectOutliers);
  EXPECT_EQ(choice.outlierThreshold, 10000);
  EXPECT_TRUE(choice.skipRejected);

  // Replays the window's choice as a dialog, so both imports take the same road and differ only in
  // where the choice came from.
  KvdTest::CFixedChoice window(choice);
  CKvdImportDialogDefaults defaults;
  const auto byDefaults = KvdTest::ImportedSoundings(dir.File("one.zld"), chosen, defaults);
  // Without this check, two empty imports would compare equal and prove nothing.
  EXPECT_FALSE(byDefaults.empty());
  EXPECT_EQ(KvdTest::ImportedSoundings(dir.File("two.zld"), chosen, window), byDefaults);

  // Without a toolkit application the host answers as the defaults; here one runs, so it is
  // the window (cancelled at once).
  CKvdImportDialogHost host;
  sKvdImportChoice none;
  wxTEST_DIALOG(EXPECT_FALSE(host.Run(chosen, none)), wxExpectDismissableModal<CKvdImportDialog>(wxID_CANCEL));
}

TEST_F(KvdImportWindows, UncheckAddRemoveRadiosAndSettings) {
  // Answers file requests from a script in place of a real file window. The answers are used in
  // order: the first Add gets c, the second gets b.
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  ui.ScriptFiles({c});
  ui.ScriptFiles({b});
  CKvdImportDialog dialog(frame);
  std::vector<wxString> afterAdd, afterRemove;
  wxString allText, filterText, refusedMessage;
  bool preFilterStayedOpen = false;
  sPreFilterSettings afterCancel;
  CGuiScript script;
  script.Step("shown", [] {}, [&] { return dialog.IsShownOnScreen(); })
      .Step("uncheck A", [&] { dialog.SystemTree()->CheckItem(dialog.SystemTree()->GetFirstItem(), wxCHK_UNCHECKED); })
      .Step("add c", [&] { Press(&dialog, CKvdImportDialog::kAdd); })
      .Step("read", [&] { afterAdd = TreeTexts(dialog.SystemTree()); })
      // Remove c again (the third line), then add b a second time.
      .Step("remove", [&] {
        dialog.FileList()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Press(&dialog, CKvdImportDialog::kRemove);
        afterRemove = TreeTexts(dialog.SystemTree());
        // Takes the second scripted answer, which makes the paths a, b, b.
        Press(&dialog, CKvdImportDialog::kAdd);
      });
  wxRadioButton* all = dialog.ImportAllRadio();
  // Clicks near the left edge, where the radio mark is, and goes on only once the button reports
  // that it is set.
  script.MoveTo(all, 8, all->GetSize().y / 2).LeftDown().LeftUp([&] { return all->GetValue(); });
  script.Step("all text", [&] { allText = dialog.SettingsText()->GetLabel(); })
      .Step("filter", [&] {
        // SetValue sends no event, so the radio event is sent by hand to make the dialog refresh
        // its text.
        dialog.FilterRadio()->SetValue(true);
        wxCommandEvent radio(wxEVT_RADIOBUTTON, CKvdImportDialog::kFilter);
        dialog.FilterRadio()->ProcessWindowEvent(radio);
        filterText = dialog.SettingsText()->GetLabel();
        PressLater(&dialog, CKvdImportDialog::kSettings);  // the pre-filter opens
      })
      .Step("pre-filter shown", [] {}, [] { return Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>() != nullptr; })
      .Step("refused OK", [&] {
        auto* pre = Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>();
        pre->FlagList()->Check(12);
        pre->ThresholdEdit()->ChangeValue("99");
        // Press returns only after the message has been answered. The expectation has to surround
        // it, or the message box would wait for a user.
        wxTEST_DIALOG(Press(pre, wxID_OK), CExpectMessage(&refusedMessage));
        // Read before Cancel, which closes the window in any case.
        preFilterStayedOpen = pre->IsShown();
        Press(pre, wxID_CANCEL);
      }, [&] { return !Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>(); })
      .Step("after cancel", [&] {
        afterCancel = dialog.Model().Settings();
        PressLater(&dialog, CKvdImportDialog::kSettings);
      })
      .Step("pre-filter again", [] {}, [] { return Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>() != nullptr; })
      .Step("accepted OK", [&] {
        auto* pre = Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>();
        // Ticked again because each press of Settings opens a new window filled from the stored
        // settings, and the refused attempt left no mark in them.
        pre->FlagList()->Check(12);
        pre->ThresholdEdit()->ChangeValue("99");
        pre->RejectOutliersBox()->SetValue(false);  // with the box off, 99 is taken
        Press(pre, wxID_OK);
      }, [&] { return !Vyk::Test::FindShownTopLevel<CPreFilterDataDialog>(); })
      .Step("OK", [&] { Press(&dialog, wxID_OK); });
  script.Start();
  sKvdImportChoice choice;
  ASSERT_TRUE(dialog.Run({a, b}, choice));
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();

  EXPECT_EQ(ui.FileRequests().at(0).filter, kKvdFileFilter);
  EXPECT_EQ(ui.FileRequests().at(0).defaultExtension, "kvd");
  EXPECT_TRUE(ui.FileRequests().at(0).multiple);
  // A and B from the first two files, plus C from the added one.
  EXPECT_EQ(afterAdd.size(), 3u);
  EXPECT_EQ(afterAdd.back(), "C (ID: 9, Type: Magnetometer)");
  EXPECT_EQ(afterRemove.size(), 2u);
  EXPECT_EQ(allText, "(import filter disabled)");
  EXPECT_EQ(filterText, "Reject outliers (threshold: 10000)");
  // Accept returned 11 for the refused threshold, and OnOk showed the string of that number.
  EXPECT_EQ(refusedMessage, PlugIn::String(11));
  EXPECT_TRUE(preFilterStayedOpen);
  EXPECT_EQ(afterCancel, sPreFilterSettings{});  // the refused OK stored nothing, the mask neither
  // The dialog object outlives its modal loop, so its label can still be read. Outliers are off
  // now, which leaves only the flags in the text.
  EXPECT_EQ(dialog.SettingsText()->GetLabel(), "Online flags");

  // A unchecked stays unchecked through the refreshes: gone from both files; b listed twice, once here.
  ASSERT_EQ(choice.entries.size(), 2u);
  EXPECT_EQ(choice.entries[0].path, a);
  // File a holds the systems 1 and 4; without A only 4 is left.
  EXPECT_EQ(choice.entries[0].systems, (std::vector<int32_t>{4}));
  EXPECT_EQ(choice.entries[1].path, b);
  // A was the only system of b. The file keeps its entry, with an empty list, rather than dropping
  // out of the choice.
  EXPECT_TRUE(choice.entries[1].systems.empty());
  EXPECT_TRUE(choice.filterOnlineFlags);
  // List position 12 gives 0x40000, which is bit 18: a flag's position in the list is not its bit
  // number.
  EXPECT_EQ(choice.rejectMask, 0x40000u);
  EXPECT_FALSE(choice.rejectOutliers);
  // The threshold is stored even though the switch that uses it is off.
  EXPECT_EQ(choice.outlierThreshold, 99);
}

TEST_F(KvdImportWindows, ImportAllTurnsTheFilterOff) {
  CKvdImportDialog dialog(frame);
  CGuiScript script;
  script.Step("shown", [] {}, [&] { return dialog.IsShownOnScreen(); })
      .Step("all and OK", [&] {
        dialog.ImportAllRadio()->SetValue(true);
        // Follows SetValue with the event a real click would send, so the handler runs as it does
        // for a user.
        wxCommandEvent radio(wxEVT_RADIOBUTTON, CKvdImportDialog::kImportAll);
        dialog.ImportAllRadio()->ProcessWindowEvent(radio);
        Press(&dialog, wxID_OK);
      });
  script.Start();
  sKvdImportChoice choice;
  ASSERT_TRUE(dialog.Run({c}, choice));
  EXPECT_FALSE(choice.filterOnlineFlags);
  // Outlier rejection is on in the default settings, yet the choice reports it off: importing all
  // data overrides the stored settings.
  EXPECT_FALSE(choice.rejectOutliers);
  ASSERT_EQ(choice.entries.size(), 1u);
  // Turning the filter off does not affect the choice of systems.
  EXPECT_EQ(choice.entries[0].systems, (std::vector<int32_t>{9}));
}
