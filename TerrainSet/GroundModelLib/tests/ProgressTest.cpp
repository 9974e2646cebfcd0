// The progress dialog's counting, nesting and cancel over a scripted user-interface sink; the
// string table.
#include <gtest/gtest.h>

#include "ProgressDlg.h"
#include "Strings.h"
#include "UserInterface.h"

namespace {

TEST(Strings, KnownIdsAndTheIllegalOne) {
  EXPECT_EQ(GetDTMString(1), "The two DTMs do not have the same size");
  EXPECT_EQ(GetDTMString(8), "Please wait");
  EXPECT_EQ(GetDTMString(5), "Preparing DTM");
  EXPECT_EQ(GetDTMString(3036), "Exporting triangles to quadtree");
  // Some of these ids lie in gaps between known ones, such as 2 between 1 and 5, and others lie
  // outside. All give the same fixed text, so a caller never gets an exception or an empty string
  // for them.
  for (int id : {0, 2, 4000, 23, 3030, -1, 99999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetDTMString(id), "Illegal string ID");
  }
}

TEST(Progress, CaptionAndPercentages) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CProgressDlg dlg(0);
  // Id 0 gives the text of string 8 as the caption, not the illegal-id text that GetDTMString(0)
  // returns.
  EXPECT_EQ(dlg.GetCaption(), "Please wait");
  ASSERT_EQ(dlg.Create(), 1);
  ASSERT_FALSE(sink.ProgressReports().empty());
  EXPECT_EQ(sink.ProgressReports().back().title, "Please wait");
  dlg.SetRange(0, 100);
  struct SCase {
    int pos;
    const char* text;
  };
  // Positions past the end wrap round: 150 shows 50% and 200 shows 0%. The end itself doesn't
  // wrap, so 100 still shows 100%.
  for (const SCase& c : {SCase{100, "100%"}, SCase{150, "50%"}, SCase{37, "37%"}, SCase{0, "0%"}, SCase{200, "0%"}}) {
    SCOPED_TRACE(c.pos);
    dlg.SetPos(c.pos);
    EXPECT_EQ(dlg.GetPercentText(), c.text);
  }
  dlg.SetPos(0);
  // The setters return the value they replace: the step was 1, the two StepIt calls start from 0
  // and 5, and OffsetPos(20) starts from 10 and ends at 30.
  EXPECT_EQ(dlg.SetStep(5), 1);
  EXPECT_EQ(dlg.StepIt(), 0);
  EXPECT_EQ(dlg.StepIt(), 5);
  EXPECT_EQ(dlg.GetPercentText(), "10%");
  EXPECT_EQ(dlg.OffsetPos(20), 10);
  EXPECT_EQ(dlg.GetPercentText(), "30%");
  EXPECT_EQ(sink.ProgressReports().back().status, "30%");
}

TEST(Progress, StopIsSeenOnceByTheNextCheck) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CProgressDlg dlg(7);
  ASSERT_EQ(dlg.Create(), 1);
  // CancelAfter counts from the sink's first report, and Create has already made some, so their
  // number is added.
  sink.CancelAfter(sink.ProgressReports().size() + 2);
  EXPECT_EQ(dlg.CheckCancelButton(), 0);
  dlg.StepIt();  // report n + 1
  EXPECT_EQ(dlg.CheckCancelButton(), 0);
  dlg.StepIt();  // report n + 2 answers "stop"
  EXPECT_EQ(dlg.CheckCancelButton(), 1);
  // The check that reports the stop also clears it, so a caller must act on the first 1 it gets.
  EXPECT_EQ(dlg.CheckCancelButton(), 0);
}

TEST(Progress, SecondDialogBorrowsTheSecondBarAndAThirdShowsNothing) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  // The level and the current dialog are static, shared by all dialogs, so this test needs every
  // earlier one to have been destroyed. The dialogs here are on the heap to control the order in
  // which they go.
  ASSERT_EQ(CProgressDlg::m_Level, 0);
  auto* outer = new CProgressDlg(7);
  ASSERT_EQ(outer->Create(), 1);
  EXPECT_EQ(CProgressDlg::m_this, outer);
  auto* inner = new CProgressDlg(4);
  EXPECT_EQ(inner->GetLevel(), 1);
  ASSERT_EQ(inner->Create(), 1);
  EXPECT_FALSE(inner->HasWindow());
  EXPECT_TRUE(outer->IsSecondBarShown());
  EXPECT_EQ(inner->StepIt(), 0);
  EXPECT_EQ(inner->SetStep(3), 0);
  inner->SetRange(0, 10);
  inner->SetPos(4);
  // The nested dialog has no window, so its position turns up on the outer dialog's second bar: 4
  // of 10 is 40%.
  EXPECT_EQ(outer->GetSecondPos(), 4);
  EXPECT_EQ(outer->GetSecondPercentText(), "40%");
  auto* third = new CProgressDlg(3);
  EXPECT_EQ(third->Create(), 0);
  // The third dialog never got a bar, so deleting it must not hide the one the nested dialog is
  // still using.
  delete third;
  EXPECT_TRUE(outer->IsSecondBarShown());
  // Stopping through the sink reaches the nested dialog's check too.
  sink.CancelAfter(1);
  inner->SetPos(9);
  EXPECT_EQ(inner->CheckCancelButton(), 1);
  // The nested dialog goes first because it draws on the outer one; its end hides the second bar.
  delete inner;
  EXPECT_FALSE(outer->IsSecondBarShown());
  delete outer;
  EXPECT_EQ(CProgressDlg::m_Level, 0);
  EXPECT_EQ(CProgressDlg::m_this, nullptr);
}

TEST(Progress, CancelQuestionNoStopsTheWorkCancelGoesOn) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CProgressDlg dlg(6);
  dlg.Create();
  // The answer is scripted before OnCancel, since OnCancel asks its question at once. Cancel means
  // carry on, and No means stop the work but keep the application running.
  sink.ScriptAnswer(Vyk::Ui::Answer::Cancel);
  dlg.OnCancel();
  EXPECT_EQ(dlg.CheckCancelButton(), 0);
  sink.ScriptAnswer(Vyk::Ui::Answer::No);
  dlg.OnCancel();
  EXPECT_EQ(dlg.CheckCancelButton(), 1);
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].text, "Exit the current program?");
  EXPECT_EQ(sink.Messages()[0].buttons, Vyk::Ui::Buttons::YesNoCancel);
}

// Yes does not end the process mid-write: the work stops at its next check (so grids are
// flushed as it unwinds) and the application is asked to close the normal way.
int g_closeRequests = 0;
// The handler is passed as a plain function pointer, which can't carry state, so the count is kept
// in a global that each pass resets.
void CountClose() { ++g_closeRequests; }

TEST(Progress, YesStopsTheWorkAndAsksTheApplicationToClose) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  for (bool handler : {false, true}) {
    SCOPED_TRACE(handler ? "with a close handler" : "without one");
    g_closeRequests = 0;
    CProgressDlg::SetCloseApplication(handler ? &CountClose : nullptr);
    CProgressDlg dlg(6);
    dlg.Create();
    sink.ScriptAnswer(Vyk::Ui::Answer::Yes);
    dlg.OnCancel();
    EXPECT_EQ(g_closeRequests, handler ? 1 : 0);
    EXPECT_EQ(dlg.CheckCancelButton(), 1);
    EXPECT_EQ(dlg.CheckCancelButton(), 0);
  }
  // The handler is static and would outlive this test, so it is removed again.
  CProgressDlg::SetCloseApplication(nullptr);
}

}  // namespace
