// The two progress windows opened over a frame, driven as the work drives them and through the
// mouse: the list keeps 51 lines, a second pass doubles the bar, Cancel stops a job running on
// this thread, the owner is disabled while they live and enabled after.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <memory>

#include "GuiActions.h"
#include "ProgressWindows.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

class ProgressWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 600, 400));
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  template <class T>
  static T* Child(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(id));
  }
  wxFrame* frame = nullptr;
};

TEST_F(ProgressWindows, ProgressDialogListsFiftyOneLinesAndGrowsOverPasses) {
  {
    CProgressDialogWindow window(frame);
    CProgressDialog progress(window);
    wxDialog* dialog = window.GetDialog();
    EXPECT_EQ(dialog->GetId(), 248);
    EXPECT_EQ(dialog->GetTitle(), "Progress");
    auto* list = Child<wxListBox>(dialog, 1038);
    auto* bar = Child<wxGauge>(dialog, 1039);
    auto* percent = Child<wxStaticText>(dialog, 1040);
    ASSERT_TRUE(list && bar && percent && Child<wxStaticText>(dialog, 1041));
    // No Cancel: the work cannot be stopped from this dialog.
    EXPECT_EQ(dialog->FindWindow(2), nullptr);
    for (wxWindow* child : dialog->GetChildren()) EXPECT_EQ(dynamic_cast<wxButton*>(child), nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(frame->IsEnabled());

    for (int i = 1; i <= 52; ++i) progress.Update({0.0, "line " + std::to_string(i), {}});
    ASSERT_EQ(list->GetCount(), 51u);
    EXPECT_EQ(list->GetString(0), "line 2");
    EXPECT_EQ(list->GetString(50), "line 52");
    EXPECT_EQ(list->GetSelection(), 50);

    EXPECT_TRUE(progress.Update({0.5, {}, {}}));
    EXPECT_EQ(bar->GetRange(), 100);
    EXPECT_EQ(bar->GetValue(), 50);
    EXPECT_EQ(percent->GetLabel(), "50 % done.");
    // The second pass starts again at the bottom: the bar runs 0..200 and goes on from the middle.
    EXPECT_TRUE(progress.Update({0.1, {}, {}}));
    EXPECT_EQ(bar->GetRange(), 200);
    EXPECT_EQ(bar->GetValue(), 110);
    EXPECT_TRUE(progress.Update({1.0, {}, {}}));
    EXPECT_EQ(bar->GetValue(), 200);
    EXPECT_EQ(percent->GetLabel(), "100 % done.");
  }
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ProgressWindows, CancelClickStopsAJobOnThisThread) {
  int steps = 0;
  bool finished = true;
  wxButton* cancel = nullptr;
  wxDialog* dialog = nullptr;
  {
    auto owned = std::make_unique<CDiaProgressWindow>(frame);
    CDiaProgressWindow* window = owned.get();
    dialog = window->GetDialog();
    sProgress progress(true, std::move(owned));
    EXPECT_EQ(dialog->GetId(), 310);
    EXPECT_EQ(dialog->GetTitle(), "Working...");
    cancel = Child<wxButton>(dialog, 2);
    ASSERT_TRUE(cancel && Child<wxGauge>(dialog, 1003) && Child<wxStaticText>(dialog, 1004) &&
                Child<wxStaticText>(dialog, 1005));
    EXPECT_FALSE(frame->IsEnabled());
    ASSERT_TRUE(Vyk::Test::WaitFor([dialog] { return dialog->IsShownOnScreen(); }));
    Vyk::Test::Settle(100);

    CGuiScript script;
    const wxPoint centre(cancel->GetSize().x / 2, cancel->GetSize().y / 2);
    script.MoveTo(cancel, centre.x, centre.y).LeftDown().LeftUp();
    script.Start();
    // The job: many small steps on this thread, each reporting; it ends when told to stop.
    for (int i = 0; i < 200000; ++i) {
      ++steps;
      if (!progress.Update({(i % 1000) / 1000.0, "step", "Cleaning"})) {
        finished = false;
        break;
      }
      wxMilliSleep(1);
    }
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
    EXPECT_FALSE(finished) << "the job ran to its end after " << steps << " steps";
    // Cancel only asked; the dialog stays until the work ends.
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Cleaning");
  }
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ProgressWindows, DiaProgressShowsPercentWrapsAndTakesEscape) {
  auto owned = std::make_unique<CDiaProgressWindow>(frame);
  CDiaProgressWindow* window = owned.get();
  wxDialog* dialog = window->GetDialog();
  CDiaProgress progress(*window);
  progress.Initialise();
  auto* percent = Child<wxStaticText>(dialog, 1004);
  auto* status = Child<wxStaticText>(dialog, 1005);
  auto* bar = Child<wxGauge>(dialog, 1003);
  progress.SetPosition(100);
  EXPECT_EQ(percent->GetLabel(), "100%");
  EXPECT_EQ(bar->GetValue(), 100);
  // Above 100 % the percentage wraps; the bar stays full.
  progress.SetPosition(150);
  EXPECT_EQ(percent->GetLabel(), "50%");
  EXPECT_EQ(bar->GetValue(), 100);
  progress.SetStatus("Reading soundings");
  EXPECT_EQ(status->GetLabel(), "Reading soundings");

  // Escape in the dialog: a press of Cancel, reported once.
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(dialog);
  dialog->GetEventHandler()->ProcessEvent(escape);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(progress.CheckCancel());
  EXPECT_FALSE(progress.CheckCancel());
  // With Cancel disabled nothing is taken.
  progress.EnableCancel(false);
  EXPECT_FALSE(dialog->FindWindow(2)->IsEnabled());
  dialog->GetEventHandler()->ProcessEvent(escape);
  EXPECT_FALSE(progress.CheckCancel());
  // The close box asks to cancel too, without closing.
  progress.EnableCancel(true);
  dialog->Close();
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(progress.CheckCancel());
  owned.reset();
  EXPECT_TRUE(frame->IsEnabled());
}

// The work reports from inside its own handlers: an update must not run events of other kinds
// (a worker's report, a timer), which could re-enter the work; they wait for the main loop.
TEST_F(ProgressWindows, UpdatesRunOnlyPaintAndInputEvents) {
  int threadEvents = 0;
  frame->Bind(wxEVT_THREAD, [&threadEvents](wxThreadEvent&) { ++threadEvents; });
  {
    sProgress progress(true, std::make_unique<CDiaProgressWindow>(frame));
    frame->GetEventHandler()->QueueEvent(new wxThreadEvent());
    for (int percent = 0; percent <= 100; percent += 10) EXPECT_TRUE(progress.Update({percent / 100.0, "step", {}}));
    EXPECT_EQ(threadEvents, 0);
  }
  EXPECT_TRUE(Vyk::Test::WaitFor([&threadEvents] { return threadEvents == 1; }));
}

TEST_F(ProgressWindows, SProgressTakesItsWindowFromTheFactory) {
  UseDiaProgressWindows();
  {
    sProgress progress(true);
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(progress.Update({0.3, "half", "Title"}));
  }
  SetDiaProgressWindowFactory({});
  EXPECT_TRUE(frame->IsEnabled());
}

}  // namespace
