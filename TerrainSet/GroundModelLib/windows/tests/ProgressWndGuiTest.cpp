// The progress window under X: caption, percentages, the borrowed second bar, the disabled
// owner and the cancel question answered through the user-interface sink.

#include "ProgressWnd.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "GuiActions.h"
#include "UserInterface.h"

namespace {

// Drives CProgressDlg over a real shown frame and checks the CProgressWnd that appears for it.
// SetUp runs InitDTMDLLExt before any dialog is made and shows a fresh owner frame; TearDown sets
// the two CProgressDlg hooks back to null and destroys the frame. The tests change the window only
// through the dialog objects or a simulated click, then read it back through Label and the bars'
// rectangles. Block scopes matter throughout, since the end of a dialog object is what closes the
// window or gives back the second bar.
struct ProgressWindow : ::testing::Test {
  wxFrame* frame = nullptr;
  void SetUp() override {
    InitDTMDLLExt();
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 400, 300));
  }
  void TearDown() override {
    // Both hooks belong to the class, not to one dialog, so they would otherwise outlast this
    // test.
    CProgressDlg::SetViewFactory(nullptr);
    CProgressDlg::SetCloseApplication(nullptr);
    // Destroy puts off the deletion of a top-level window, hence the wait after it.
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Gives "(none)" when no window is shown or the id is not a static text, so a comparison fails
  // with a readable value.
  static wxString Label(int id) {
    auto* w = Vyk::Test::FindShownTopLevel<CProgressWnd>();
    auto* text = w ? dynamic_cast<wxStaticText*>(w->FindWindow(id)) : nullptr;
    return text ? text->GetLabel() : wxString("(none)");
  }
};

TEST_F(ProgressWindow, CaptionPercentagesAndTheDisabledOwner) {
  {
    CProgressDlg dlg(0);
    ASSERT_EQ(dlg.Create(frame), 1);
    auto* w = Vyk::Test::FindShownTopLevel<CProgressWnd>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetId(), CProgressWnd::IDD);
    EXPECT_EQ(w->GetTitle(), "Please wait");
    EXPECT_FALSE(frame->IsEnabled()) << "the owner is disabled while the window is shown";
    ASSERT_NE(w->FindWindow(wxID_CANCEL), nullptr);
    dlg.SetRange(0, 100);
    // A position past the range starts over: 150 in 0 to 100 shows 50%, while 100 itself stays
    // 100% and does not become 0%.
    const struct {
      int pos;
      const char* text;
    } cases[] = {{100, "100%"}, {150, "50%"}, {37, "37%"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pos);
      dlg.SetPos(c.pos);
      EXPECT_EQ(Label(CProgressWnd::IDC_PERCENT), c.text);
    }
  }
  Vyk::Test::Settle(50);
  EXPECT_EQ(Vyk::Test::FindShownTopLevel<CProgressWnd>(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ProgressWindow, NestedDialogHalvesTheBarAndAThirdShowsNothing) {
  CProgressDlg outer(0);
  ASSERT_EQ(outer.Create(frame), 1);
  auto* w = Vyk::Test::FindShownTopLevel<CProgressWnd>();
  ASSERT_NE(w, nullptr);
  // Taken before the second dialog exists, as the measure for both the halving and the restoring.
  const wxRect full = w->MainBar()->GetRect();
  {
    CProgressDlg nested(3029);
    ASSERT_EQ(nested.Create(), 1);
    const wxRect half = w->MainBar()->GetRect(), second = w->SecondBar()->GetRect();
    EXPECT_EQ(half.height, full.height / 2);
    EXPECT_TRUE(w->SecondBar()->IsShown());
    EXPECT_EQ(second.x, half.x);
    EXPECT_EQ(second.width, half.width);
    EXPECT_EQ(second.y, half.y + half.height) << "right under the main bar";
    EXPECT_EQ(Label(CProgressWnd::IDC_SECOND_CAPTION), "Create differential DTM");
    {
      // Both bars are in use by now, so Create answers 0.
      CProgressDlg third(0);
      EXPECT_EQ(third.Create(), 0);
    }
    EXPECT_TRUE(w->SecondBar()->IsShown()) << "deleting the third leaves both bars";
    nested.SetRange(0, 10);
    nested.SetPos(5);
    EXPECT_EQ(Label(CProgressWnd::IDC_SECOND_PERCENT), "50%");
  }
  EXPECT_EQ(w->MainBar()->GetRect().height, full.height);
  EXPECT_FALSE(w->SecondBar()->IsShown());
}

TEST_F(ProgressWindow, CancelClickedAndAnsweredNo) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CProgressDlg dlg(6);
  ASSERT_EQ(dlg.Create(frame), 1);
  auto* w = Vyk::Test::FindShownTopLevel<CProgressWnd>();
  ASSERT_NE(w, nullptr);
  w->Raise();
  Vyk::Test::Settle(100);
  // Queued before the click, because the question can come as soon as the click is handled.
  sink.ScriptAnswer(Vyk::Ui::Answer::No);
  wxWindow* cancel = w->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  wxUIActionSimulator sim;
  sim.MouseMove(cancel->GetScreenRect().GetPosition() + wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2));
  Vyk::Test::Settle(50);
  sim.MouseClick();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return !sink.Messages().empty(); }));
  EXPECT_EQ(sink.Messages()[0].text, "Exit the current program?");
  // One click is reported once, even though the question was answered No.
  EXPECT_EQ(dlg.CheckCancelButton(), 1);
  EXPECT_EQ(dlg.CheckCancelButton(), 0);
}

}  // namespace
