/*
 * Checks two kinds of progress display without a real window: CProgressDialog, which keeps a
 * message list and a bar that can grow, and CDiaProgress with sProgress, which show a percentage
 * and can be cancelled. Recording windows keep what they are told to show, and a fake clock
 * supplies the time for the remaining-time text. Two further tests install a recording user
 * interface for a scope and read the same updates back as fraction, status and title. The window,
 * clock or sink is declared before the object that uses it, so that it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiaProgress.h"
#include "ProgressDialog.h"
#include "UserInterface.h"

using namespace Vyk;

namespace {

// Records what the progress dialog's window is told to show.
struct CRecordingDialogWindow : IProgressDialogWindow {
  std::vector<int> ranges;
  std::vector<int> positions;
  std::vector<std::string> lines;
  std::string percent, remaining;
  int removed = 0;
  int processed = 0;
  void SetBarRange(int maximum) override { ranges.push_back(maximum); }
  void SetBarPosition(int position) override { positions.push_back(position); }
  void SetPercentText(const std::string& text) override { percent = text; }
  void SetRemainingText(const std::string& text) override { remaining = text; }
  void AddLine(const std::string& text) override { lines.push_back(text); }
  // Needs at least one line, because erasing begin() of an empty vector is undefined; the dialog
  // may call this only while the list holds something.
  void RemoveFirstLine() override {
    lines.erase(lines.begin());
    ++removed;
  }
  void ProcessMessages() override { ++processed; }
};

// A clock moved by hand. The returned function captures this and reads now at each call, so the
// clock object must stay in place and outlive the dialog, and a later change of now is seen at
// once.
struct CFakeClock {
  int64_t now = 1000;
  MillisecondClock Clock() {
    return [this] { return now; };
  }
};

struct CRecordingDiaWindow : IDiaProgressWindow {
  std::vector<int> positions;
  std::string percent, status, caption;
  bool cancelEnabled = true;
  bool pressCancel = false;  // the user presses Cancel during the next message processing
  int processed = 0;
  void SetRange(int, int) override {}
  void SetPosition(int position) override { positions.push_back(position); }
  void SetPercentText(const std::string& text) override { percent = text; }
  void SetStatusText(const std::string& text) override { status = text; }
  void SetCaption(const std::string& text) override { caption = text; }
  void EnableCancel(bool enable) override { cancelEnabled = enable; }
  // Returns false for a press. The flag is copied and cleared first, so one press answers a single
  // call and the next call returns true again.
  bool ProcessMessages() override {
    ++processed;
    const bool pressed = pressCancel;
    pressCancel = false;
    return !pressed;
  }
};

}  // namespace

TEST(ProgressDialog, ListKeepsTheLast51Lines) {
  CRecordingDialogWindow window;
  CProgressDialog dialog(window);
  for (int i = 1; i <= 52; ++i) dialog.AddMessage("line " + std::to_string(i));
  EXPECT_EQ(dialog.GetLines().size(), 51u);
  EXPECT_EQ(dialog.GetLines().front(), "line 2");
  EXPECT_EQ(window.removed, 1);
  EXPECT_EQ(window.lines, std::vector<std::string>(dialog.GetLines().begin(), dialog.GetLines().end()));

  // A repeated status text adds no line; an empty one neither.
  dialog.Update({0.5, "line 52", ""});
  dialog.Update({0.6, "", ""});
  EXPECT_EQ(dialog.GetLines().size(), 51u);
  EXPECT_EQ(dialog.GetLines().back(), "line 52");
}

// Fractions are cut down to whole percents, not rounded: 0.029 counts as 2 and is ignored, 0.03 is
// the first one shown, and 0.035 is still 3, so a single position is recorded.
TEST(ProgressDialog, SmallAndUnchangedPercentagesAreIgnored) {
  CRecordingDialogWindow window;
  CProgressDialog dialog(window);
  for (double f : {0.0, 0.01, 0.02, 0.029}) dialog.Update({f, "", ""});
  EXPECT_TRUE(window.positions.empty());
  dialog.Update({0.03, "", ""});
  dialog.Update({0.035, "", ""});  // still 3 %
  EXPECT_EQ(window.positions, std::vector<int>{3});
  EXPECT_EQ(window.percent, "3 % done.");
  EXPECT_TRUE(dialog.Update({0.5, "", ""}));  // never asks to stop
}

// A completed pass stays in the bar as a base of 100. In the second pass 0.1 gives position 100 +
// 10 = 110 in a range of 200, which reads 110 * 100 / 200 = 55 %. The ranges list then holds just
// 200, so neither construction nor the first pass sets a range.
TEST(ProgressDialog, SecondPassGrowsTheBar) {
  CRecordingDialogWindow window;
  CProgressDialog dialog(window);
  dialog.Update({0.5, "", ""});
  dialog.Update({1.0, "", ""});
  EXPECT_EQ(dialog.GetRangeMaximum(), 100);
  EXPECT_EQ(window.percent, "100 % done.");
  // The second pass starts over from 0: ignored until above 2 %, then the bar doubles.
  dialog.Update({0.0, "", ""});
  dialog.Update({0.1, "", ""});
  EXPECT_EQ(window.ranges, std::vector<int>{200});
  EXPECT_EQ(dialog.GetBarPosition(), 110);
  EXPECT_EQ(window.percent, "55 % done.");
  dialog.Update({0.5, "", ""});
  EXPECT_EQ(dialog.GetBarPosition(), 150);
  EXPECT_EQ(window.ranges.size(), 1u);
}

// The expected texts fit a count of whole seconds plus one, shown as it is up to 44. From 45 on it
// is divided by 60 and one is added: 44000 ms counts as 45 and gives 0 + 1 = 1 minute, 59000 ms
// counts as 60 and gives 2, and 600000 ms counts as 601 and gives 11.
TEST(ProgressDialog, RemainingTimeSwitchesToMinutesAt44Seconds) {
  struct Case {
    int64_t elapsed;  // at 50 %: the same time is left
    const char* text;
  } cases[] = {
      {500, "Estimated time remaining: 1 Seconds."},
      {43000, "Estimated time remaining: 44 Seconds."},
      {43999, "Estimated time remaining: 44 Seconds."},
      {44000, "Estimated time remaining: 1 Minute."},
      {59000, "Estimated time remaining: 2 Minutes."},
      {600000, "Estimated time remaining: 11 Minutes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    CFakeClock clock;
    CRecordingDialogWindow window;
    CProgressDialog dialog(window, clock.Clock());
    // The clock moves after the dialog was built, so the time that has passed at 50 % is exactly
    // c.elapsed.
    clock.now += c.elapsed;
    dialog.SetProgress(50);
    EXPECT_EQ(window.remaining, c.text);
  }
}

TEST(ProgressDialog, CurrentDialog) {
  EXPECT_EQ(CProgressDialog::GetCurrent(), nullptr);
  CRecordingDialogWindow window;
  {
    CProgressDialog outer(window);
    EXPECT_EQ(CProgressDialog::GetCurrent(), &outer);
    auto inner = std::make_unique<CProgressDialog>(window);
    EXPECT_EQ(CProgressDialog::GetCurrent(), inner.get());
    // Destroying the inner dialog leaves no current one: the outer dialog is still alive but is
    // not put back.
    inner.reset();
    EXPECT_EQ(CProgressDialog::GetCurrent(), nullptr);
  }
  EXPECT_EQ(CProgressDialog::GetCurrent(), nullptr);
}

// Exactly the top of the range gives 100%, but a position beyond it wraps: 150 of 100 gives 50%
// and 200 gives 0%. With limits 20 and 40, position 30 is 10 of 20, so 50%. An empty range gives
// 0% instead of a division by zero.
TEST(DiaProgress, PercentText) {
  struct Case {
    int position, low, high;
    const char* text;
  } cases[] = {
      {0, 0, 100, "0%"},     {42, 0, 100, "42%"},   {100, 0, 100, "100%"}, {150, 0, 100, "50%"},
      {200, 0, 100, "0%"},   {30, 20, 40, "50%"},   {40, 20, 40, "100%"},  {5, 5, 5, "0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDiaProgress::PercentText(c.position, c.low, c.high), c.text);
  }
}

TEST(DiaProgress, CancelOnlySetsAFlagThatCheckCancelClears) {
  CRecordingDiaWindow window;
  CDiaProgress dialog(window);
  dialog.Initialise();
  EXPECT_EQ(window.caption, "Working...");
  dialog.SetPosition(100);
  EXPECT_EQ(window.percent, "100%");
  EXPECT_FALSE(dialog.CheckCancel());
  dialog.OnCancel();
  EXPECT_TRUE(dialog.CheckCancel());
  EXPECT_FALSE(dialog.CheckCancel());
  // This press arrives through ProcessMessages, so CheckCancel has to process the window's
  // messages itself to notice it.
  window.pressCancel = true;
  EXPECT_TRUE(dialog.CheckCancel());
  dialog.EnableCancel(false);
  EXPECT_FALSE(window.cancelEnabled);
}

TEST(sProgressTest, FirstUpdateAlwaysShowsAndCancelStops) {
  auto owned = std::make_unique<CRecordingDiaWindow>();
  // The reference is taken before ownership moves into sProgress, since owned is null afterwards.
  // It stays valid as long as progress lives.
  CRecordingDiaWindow& window = *owned;
  sProgress progress(true, std::move(owned));
  EXPECT_TRUE(progress.Update({0.0, "Reading", "Import"}));
  EXPECT_EQ(window.positions.back(), 0);
  EXPECT_EQ(window.caption, "Import");
  EXPECT_EQ(window.status, "Reading");
  const auto shown = window.positions.size();
  EXPECT_TRUE(progress.Update({0.001, "other", "other"}));  // unchanged percent: nothing touched
  EXPECT_EQ(window.positions.size(), shown);
  EXPECT_EQ(window.status, "Reading");

  window.pressCancel = true;
  EXPECT_FALSE(progress.Update({0.2, "Reading", "Import"}));
  // The cancelled percent was not stored, so the same percent shows again.
  EXPECT_TRUE(progress.Update({0.2, "Reading", "Import"}));
  EXPECT_EQ(window.positions.back(), 20);
}

TEST(sProgressTest, ShowsThroughTheUserInterfaceAndItsStopIsCancel) {
  Ui::CRecordingUserInterface sink;
  Ui::CScopedUserInterface scoped(sink);
  sProgress progress(true);
  EXPECT_TRUE(progress.Update({0.25, "Loading", "Survey"}));
  const auto reports = sink.ProgressReports();
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.back().fraction, 0.25);
  EXPECT_EQ(reports.back().status, "Loading");
  EXPECT_EQ(reports.back().title, "Survey");

  sink.CancelAfter(1);
  EXPECT_FALSE(progress.Update({0.5, "Loading", "Survey"}));

  // Built with false, Update returns true here, although the sink has just stopped the other
  // object.
  sProgress noCancel(false);
  EXPECT_TRUE(noCancel.Update({0.7, "Loading", "Survey"}));
}

TEST(ProgressDialogUi, ReportsThroughTheUserInterface) {
  Ui::CRecordingUserInterface sink;
  Ui::CScopedUserInterface scoped(sink);
  CUiProgressDialogWindow window;
  CProgressDialog dialog(window);
  // The list line arrives as the status and the percent text as the title, while the bar position
  // 50 of 100 becomes the fraction 0.5.
  dialog.Update({0.5, "Step one", ""});
  const auto reports = sink.ProgressReports();
  ASSERT_FALSE(reports.empty());
  EXPECT_DOUBLE_EQ(reports.back().fraction, 0.5);
  EXPECT_EQ(reports.back().status, "Step one");
  EXPECT_EQ(reports.back().title, "50 % done.");
}
