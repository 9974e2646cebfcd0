// The main frame's cube cleaning (33332) and surrounding-polygon export (33322) on a small
// survey: the areas the cube cleaning refuses, its settings dialog, the spikes it rejects and
// the hints after it; the export's enabling.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/testing.h>

#include <cmath>
#include <memory>
#include <string>

#include "AreaCommands.h"
#include "CleaningDialogWindows.h"
#include "GuiActions.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"
#include "ProgressDialog.h"
#include "ProjectSettings.h"
#include "ScopedEnvironment.h"
#include "SessionFixture.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

// A flat seabed at -10 m over 20 x 20 m with four spikes 6 m high.
class FrameAreaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.Set("XDG_DATA_HOME", userData.Path().string());
    CMelvoOptions::ReplaceInstance(std::make_unique<CMelvoOptions>());
    survey = folder.File("spikes.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    const uint8_t quality[4] = {30, 0, 30, 0};
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) ASSERT_TRUE(model.AddSounding(i * 0.5, j * 0.5, -10.0, quality, 1, 0, 0, 0));
    for (double x : {5.1, 15.1})
      for (double y : {5.1, 15.1}) ASSERT_TRUE(model.AddSounding(x, y, -4.0, quality, 1, 0, 0, 0));
    ASSERT_TRUE(model.Close());
    CMelvoDocument::SetPromptsOverride(&prompts);
  }
  void TearDown() override {
    if (session) {
      if (CMainFrame* frame = CMainFrame::Instance()) {
        frame->Destroy();
        Vyk::Test::Settle(50);
      }
      session->ExitInstance();
      session.reset();
    }
    CMelvoDocument::SetPromptsOverride(nullptr);
    CMelvoOptions::DestroyInstance();
    CProjectSettings::DestroyInstance();
  }
  CMainFrame* Start() {
    session = std::make_unique<CMelvoSession>(survey, &ui);
    if (!session->InitInstance()) return nullptr;
    CMainFrame* frame = session->MainFrame();
    Vyk::Test::WaitFor([&] { return frame->IsShownOnScreen(); }, 3000);
    Vyk::Test::Settle(100);
    return frame;
  }
  int RejectedSpikes(CMainFrame& frame) {
    int n = 0;
    VYK::ZLD2::CZLDIterator it(frame.Document()->Doc().Model());
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) n += (s.flags & 1) && s.height > -5;
    return n;
  }

  Vyk::Test::CTempFolder folder{"frameareas"};
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder userData{"frameareas-data"};
  Vyk::Test::CScopedEnvironment environment;
  Ui::CRecordingUserInterface ui;
  Vyk::Test::CScriptedPrompts prompts;
  std::string survey;
  std::unique_ptr<CMelvoSession> session;
};

TEST_F(FrameAreaCommands, CubeCleaningOverTheSelectedArea) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->Document()->Doc().IsModelOpen());
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdCubeCleaning));
  // The surrounding polygon is empty: nothing to export.
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdExportSurroundingPolygon));

  // The slice box and the outside of the selection are refused with their message, no dialog.
  for (int index : {0, 4}) {
    SCOPED_TRACE(index);
    ui.Clear();
    frame->AreaSelector()->SetSelection(index);
    frame->RunCommand(kCmdCubeCleaning);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, Melvo::Filters::kTextAreaNotSupported);
  }
  EXPECT_EQ(RejectedSpikes(*frame), 0);

  // The entire survey: the settings dialog cancelled changes nothing ...
  ui.Clear();
  frame->AreaSelector()->SetSelection(2);
  const std::size_t hintsBefore = frame->Document()->SentHints().size();
  wxTEST_DIALOG(frame->RunCommand(kCmdCubeCleaning),
                wxExpectDismissableModal<CSUCTSettingsDlg>(wxID_CANCEL).Describe("cube cleaning settings, cancelled"));
  EXPECT_EQ(RejectedSpikes(*frame), 0);
  EXPECT_EQ(frame->Document()->SentHints().size(), hintsBefore);
  // ... OK rejects the four spikes, then hints 2 and 6.
  wxTEST_DIALOG(frame->RunCommand(kCmdCubeCleaning),
                wxExpectDismissableModal<CSUCTSettingsDlg>(wxID_OK).Describe("cube cleaning settings"));
  EXPECT_EQ(RejectedSpikes(*frame), 4);
  EXPECT_TRUE(ui.Messages().empty());
  const auto& hints = frame->Document()->SentHints();
  ASSERT_GE(hints.size(), hintsBefore + 2);
  EXPECT_EQ(std::vector<int>(hints.end() - 2, hints.end()), (std::vector<int>{2, 6}));
  frame->Close();
}

}  // namespace
