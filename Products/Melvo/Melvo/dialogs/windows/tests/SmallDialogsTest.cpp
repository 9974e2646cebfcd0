// The popup note, the question with "Don't ask me again", the folder-kind file dialog with its
// restricted chooser, and the folder chooser, each opened under a display.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>

#include "GuiActions.h"
#include "PopupNotificationWnd.h"
#include "QuestionBox.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKFileDialog.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// Keeps a shown frame as the owner for each dialog. If it cannot be shown, the fatal check in
// SetUp keeps the test body from running.
class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  wxFrame* frame = nullptr;
};

TEST_F(SmallDialogs, PopupIsItsLinesHighPlusTenAboveThePoint) {
  auto* popup = new CPopupNotificationWnd;
  ASSERT_TRUE(popup->ShowAt("Depth 12.5 m\nQuality 3\nLine 0042", frame, 300, 400));
  ASSERT_TRUE(Vyk::Test::WaitFor([popup] { return popup->IsShownOnScreen(); }));
  // The expected size is measured with the default GUI font: the widest line gives the width and
  // the sum of the line heights gives the height.
  wxClientDC dc(frame);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  int widest = 0, height = 0;
  for (const char* line : {"Depth 12.5 m", "Quality 3", "Line 0042"}) {
    const wxSize extent = dc.GetTextExtent(line);
    widest = std::max(widest, extent.x);
    height += extent.y;
  }
  EXPECT_EQ(popup->GetSize(), wxSize(widest + 10, height + 10));
  // The left edge lies 4 to the right of the point and the bottom edge at its height: with 45 of
  // text the popup is 55 high and its top is at 345.
  EXPECT_EQ(popup->GetPosition(), wxPoint(304, 400 - (height + 10)));
  // A popup never takes the focus from the window under it.
  EXPECT_NE(wxWindow::FindFocus(), popup);
  // One line is one line high.
  popup->ShowAt("Depth 12.5 m", frame, 300, 400);
  // The same window is shown a second time and must shrink from three lines to one.
  EXPECT_EQ(popup->GetSize().y, dc.GetTextExtent("Depth 12.5 m").y + 10);
  popup->Destroy();
}

// Finds the open question box, ticks its box when asked and presses the button.
void AnswerQuestion(bool tick, int button) {
  // The box is created inside the call under test, so it has to be found among the open top-level
  // windows.
  auto* box = Vyk::Test::FindShownTopLevel<wxRichMessageDialog>();
  ASSERT_NE(box, nullptr) << "no question box open";
  EXPECT_EQ(box->GetCheckBoxText(), "Don't ask me again");
  if (tick) {
    for (wxWindow* child : box->GetChildren()) {
      if (auto* check = dynamic_cast<wxCheckBox*>(child)) check->SetValue(true);
    }
  }
  wxWindow* pressed = box->FindWindow(button);
  ASSERT_NE(pressed, nullptr);
  // The click is sent straight to the button as an event, without the mouse; as a command event it
  // travels up to the dialog, which closes with that answer.
  wxCommandEvent click(wxEVT_BUTTON, button);
  click.SetEventObject(pressed);
  pressed->GetEventHandler()->ProcessEvent(click);
}

TEST_F(SmallDialogs, QuestionBoxAnswerCarriesTheTick) {
  struct sCase {
    const char* name;
    bool tick;
    int button;
    int expected;
  };
  // Yes answers 6 and no answers 7, with the tick or-ed in as an extra bit, so a caller has to
  // separate that bit before comparing the answer.
  for (const sCase& c : {sCase{"yes ticked", true, wxID_YES, 6 | Ui::kDontAskAgainBit},
                         sCase{"no", false, wxID_NO, 7}, sCase{"yes", false, wxID_YES, 6}}) {
    SCOPED_TRACE(c.name);
    CGuiScript script;
    script.Step("wait for the box", [] {}, [] {
      auto* box = Vyk::Test::FindShownTopLevel<wxRichMessageDialog>();
      return box && box->IsShownOnScreen();
    });
    script.Step("answer", [&c] { AnswerQuestion(c.tick, c.button); });
    // Started before the question is asked, because that call blocks until the box is closed, and
    // only the script can close it.
    script.Start();
    const int answer = AskQuestionDontAskAgain(frame, "Rebuild the 3-D view?", "Melvo");
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_EQ(answer, c.expected);
    // Gives the closed box time to go, so that the next round does not find it in place of its
    // own.
    Vyk::Test::Settle(50);
  }
}

// Stands in for the user of the restricted chooser: checks the listing, picks a name.
class CExpectChooser : public wxExpectModalBase<CFolderFileChooser, CExpectChooser> {
 public:
  CExpectChooser(std::vector<std::string> listed, std::string pick) : m_listed(std::move(listed)), m_pick(std::move(pick)) {}

 protected:
  // wxWidgets calls this instead of showing the dialog, and the result becomes that of ShowModal.
  // A name that Accept refuses therefore ends as a cancel.
  int OnInvoked(CFolderFileChooser* chooser) const override {
    EXPECT_EQ(chooser->GetListedNames(), m_listed);
    chooser->SelectName(m_pick);
    return chooser->Accept() ? wxID_OK : wxID_CANCEL;
  }

 private:
  std::vector<std::string> m_listed;
  std::string m_pick;
};

// Checks how the folder chooser was set up, then answers with a given folder and button. The
// folder is set even for a cancel, so a test can show that it is ignored.
class CExpectDirDialog : public wxExpectModalBase<CFolderBrowser, CExpectDirDialog> {
 public:
  CExpectDirDialog(wxString initial, bool mustExist, wxString answer, int id)
      : m_initial(std::move(initial)), m_mustExist(mustExist), m_answer(std::move(answer)), m_id(id) {}

 protected:
  int OnInvoked(CFolderBrowser* dialog) const override {
    EXPECT_EQ(dialog->GetInitialFolder(), m_initial);
    EXPECT_EQ(dialog->HasFlag(wxDD_DIR_MUST_EXIST), m_mustExist);
    dialog->SetChosenFolder(m_answer);
    return m_id;
  }

 private:
  wxString m_initial;
  bool m_mustExist;
  wxString m_answer;
  int m_id;
};

// Adds a folder of sample files and a kind table whose entry 16 points to it. The base SetUp must
// run first, as it creates the owner frame.
class FileDialogs : public SmallDialogs {
 protected:
  void SetUp() override {
    SmallDialogs::SetUp();
    tide = folder.Path() / "Tide";
    // Creates "Tide" as well as a subfolder whose name looks like a matching file.
    std::filesystem::create_directories(tide / "Old.hwk");
    for (const char* name : {"b.hwk", "a.hwm", "notes.txt"}) std::ofstream(tide / name) << "x";
    // The filter text has a blank after the ';' and a closing bar, both of which the dialog has to
    // remove for wxWidgets.
    kinds.Set(16, {tide.string(), "Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|", "hwk"});
  }
  Vyk::Test::CTempFolder folder{"filedialog"};
  std::filesystem::path tide;
  CFolderKindTable kinds;
};

TEST_F(FileDialogs, FolderKindGivesFolderFilterAndExtension) {
  CVYKFileDialog dialog(frame, false);
  dialog.SetFolderKind(kinds, 16);
  EXPECT_EQ(dialog.GetDirectory(), wxString(tide.string()));
  EXPECT_EQ(dialog.GetWildcard(), "Tide Files (*.hwk; *.hwm)|*.hwk;*.hwm");
  EXPECT_EQ(dialog.GetDefaultExtension(), "hwk");
  wxTEST_DIALOG(EXPECT_EQ(dialog.ShowModal(), wxID_OK),
                wxExpectModal<wxFileDialog>((tide / "newtide").string()));
  // "newtide" has no extension, so the default "hwk" is added.
  EXPECT_EQ(dialog.GetChosenPath(), (tide / "newtide.hwk").string());

  // A fixed type: the chooser offers that one type only.
  kinds.Set(2, {tide.string(), "WDX Files (*.wdx)|*.wdx|All Files (*.*)|*.*|", "wdx"});
  CVYKFileDialog fixed(frame, true);
  fixed.SetFolderKind(kinds, 2);
  fixed.DisableFileType();
  wxTEST_DIALOG(EXPECT_EQ(fixed.ShowModal(), wxID_OK), wxExpectModal<wxFileDialog>((tide / "b.hwk").string()));
  // Only the first of the two types in the filter is left.
  EXPECT_EQ(fixed.GetWildcard(), "WDX Files (*.wdx)|*.wdx");
  // A name that already has an extension keeps it; no "wdx" is added to "b.hwk".
  EXPECT_EQ(fixed.GetChosenPath(), (tide / "b.hwk").string());

  // Without setting the extension the kind's is not taken.
  CVYKFileDialog plain(frame, true);
  plain.SetFolderKind(kinds, 16, false, false);
  EXPECT_EQ(plain.GetDefaultExtension(), "");
}

TEST_F(FileDialogs, RestrictedChooserListsTheFolderFilesOnly) {
  CVYKFileDialog dialog(frame, true);
  dialog.SetFolderKind(kinds, 16);
  // The restricted dialog runs a CFolderFileChooser in place of wxFileDialog. Its names are
  // expected in alphabetical order, although b.hwk was created first.
  dialog.SetRestricted(true);
  // The folder "Old.hwk" matches the filter but is no file; notes.txt is not a tide file.
  wxTEST_DIALOG(EXPECT_EQ(dialog.ShowModal(), wxID_OK), CExpectChooser({"a.hwm", "b.hwk"}, "b.hwk"));
  EXPECT_EQ(dialog.GetChosenPath(), (tide / "b.hwk").string());

  // The chooser itself: no way out of the folder, and no buttons for one folder up or a new folder.
  CFolderFileChooser chooser(frame, "Open", tide.string(), ParseFileFilter(kinds.GetFileFilter(16)), 0, {}, true);
  EXPECT_FALSE(chooser.GetFilterChoice()->IsEnabled());
  // These lead to the parent folder, are empty or reach into a subfolder; Accept must refuse each
  // one.
  for (const char* name : {"../escape.hwk", "", "..", "Old.hwk/x"}) {
    SCOPED_TRACE(name);
    // ChangeValue sets the text without sending a text event.
    chooser.GetNameEdit()->ChangeValue(name);
    EXPECT_FALSE(chooser.Accept());
  }
  // A button with another id, such as one for going up a folder, would fail here.
  for (wxWindow* child : chooser.GetChildren()) {
    if (auto* button = dynamic_cast<wxButton*>(child)) {
      EXPECT_TRUE(button->GetId() == wxID_OK || button->GetId() == wxID_CANCEL) << button->GetLabel();
    }
  }
  // A plain name is accepted although no such file exists, and is joined to the chooser's folder
  // without an extension.
  chooser.GetNameEdit()->ChangeValue("typed");
  EXPECT_TRUE(chooser.Accept());
  EXPECT_EQ(chooser.GetPath(), (tide / "typed").string());
}

TEST_F(FileDialogs, BrowseForFolderStartsThereAndReportsCancel) {
  std::string chosen = "unchanged";
  bool result = false;
  // The fourth argument works in reverse to the flag: false demands an existing folder, true drops
  // wxDD_DIR_MUST_EXIST.
  wxTEST_DIALOG(result = BrowseForFolder("Choose", frame, tide.string(), false, chosen),
                CExpectDirDialog(tide.string(), true, folder.Path().string(), wxID_OK));
  EXPECT_TRUE(result);
  EXPECT_EQ(chosen, folder.Path().string());
  // Reset so that the cancelled call can be seen to leave it alone, although the dialog holds "/"
  // as its choice.
  chosen = "unchanged";
  wxTEST_DIALOG(result = BrowseForFolder("Choose", frame, tide.string(), true, chosen),
                CExpectDirDialog(tide.string(), false, "/", wxID_CANCEL));
  EXPECT_FALSE(result);
  EXPECT_EQ(chosen, "unchanged");
}

}  // namespace
