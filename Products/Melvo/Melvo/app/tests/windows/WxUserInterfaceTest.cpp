// The program's user-interface sink on real dialogs: a worker thread is never kept waiting; font
// requests, from the screen-font settings through the process-wide sink, reach the toolkit's
// font dialog.

#include <gtest/gtest.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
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

TEST(WxUserInterface, FontRequestsShowTheFontDialog) {
  wxFrame frame(nullptr, wxID_ANY, "fonts");
  CWxUserInterface sink;
  Ui::CScopedUserInterface scoped(sink);
  const Ui::sFontRequest start{"DejaVu Sans", -12, 400, false, false, false};

  // OK: the dialog's face, size and weight come back in the request.
  Ui::sFontRequest request = start;
  bool ok = false;
  const wxFont chosen(wxFontInfo(wxSize(0, 20)).FaceName("DejaVu Serif").Bold());
  wxTEST_DIALOG(ok = Ui::ChooseFont(request), Vyk::Test::CChooseFont(chosen));
  ASSERT_TRUE(ok);
  EXPECT_EQ(request.face, "DejaVu Serif");
  EXPECT_EQ(request.height, -chosen.GetPixelSize().y);
  EXPECT_NEAR(-request.height, 20, 3);  // an em height, as the request holds it
  EXPECT_EQ(request.weight, 700);
  EXPECT_FALSE(request.italic);

  // Cancel: no font, the request as it was.
  Ui::sFontRequest cancelled = start;
  wxTEST_DIALOG(ok = Ui::ChooseFont(cancelled),
                wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL).Describe("the font dialog, cancelled"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(cancelled.face, start.face);
  EXPECT_EQ(cancelled.height, start.height);
  EXPECT_EQ(cancelled.weight, start.weight);

  // A worker gets no dialog and no font.
  Ui::sFontRequest fromWorker = start;
  std::thread worker([&] { ok = sink.ChooseFont(fromWorker); });
  worker.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(fromWorker.face, start.face);
}

}  // namespace
