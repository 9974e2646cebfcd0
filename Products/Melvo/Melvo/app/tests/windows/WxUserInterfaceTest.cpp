// The program's user-interface sink on real dialogs: a worker thread is never kept waiting.

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <thread>

#include "GuiActions.h"
#include "WxUserInterface.h"

using namespace Vyk;

namespace {

TEST(WxUserInterface, AWorkerGetsTheDefaultAnswerAndTheMessageShowsLater) {
  CWxUserInterface sink;
  Ui::Answer answer = Ui::Answer::Yes;
  bool chosen = true;
  std::vector<std::string> paths{"x"};
  std::thread worker([&] {
    answer = sink.ShowMessage("From a worker", "Melvo", Ui::MessageKind::Question, Ui::Buttons::YesNo);
    chosen = sink.ChooseFilesToOpen({}, paths);
  });
  worker.join();
  EXPECT_EQ(answer, Ui::Answer::No);
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(paths.empty());
  // The message itself is shown on this thread once its events run.
  wxTEST_DIALOG(Vyk::Test::Settle(200), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the worker's message"));
}

}  // namespace
