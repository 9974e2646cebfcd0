// The program's main window started in this process on a small survey, as `Melvo <survey>`
// starts it: its title, panes, status bar, toolbar sizes, messages and closing.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "AppStrings.h"
#include "CheckComboBox.h"
#include "ControlBitmap.h"
#include "GuiActions.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoPointBuffer.h"
#include "MelvoSplitterWnd.h"
#include "MelvoStatusbar.h"
#include "MelvoToolBar.h"
#include "ProgressDialog.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "VYKRegistry.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

// The document's dialogs answered without windows: a cell size of 10 for a survey without a
// zoom grid, no file chosen.
class CScriptedPrompts : public IDocumentPrompts {
 public:
  class CNoWindow : public IProgressDialogWindow {
   public:
    void SetBarRange(int) override {}
    void SetBarPosition(int) override {}
    void SetPercentText(const std::string&) override {}
    void SetRemainingText(const std::string&) override {}
    void AddLine(const std::string&) override {}
    void RemoveFirstLine() override {}
    void ProcessMessages() override {}
  };
  bool ChooseSurveyToOpen(const sOpenFileRequest&, std::string&) override { return false; }
  bool AskNewSurvey(const std::string&, sNewSurveyChoice&) override { return false; }
  bool AskCellSize(double& cellSize) override {
    cellSize = 10.0;
    return true;
  }
  void SetPathName(const std::string&) override {}
  void SetTitle(const std::string&) override {}
  void UpdateFrameTitle() override {}
  void RunGeodeticSettings() override {}
  IProgressDialogWindow& ProgressWindow() override { return m_window; }

 private:
  CNoWindow m_window;
};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CMelvoOptions::ReplaceInstance(std::make_unique<CMelvoOptions>());
    survey = folder.File("sample.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + i * 7, 2000.0 + (i % 7) * 11, -5.0 - i % 3, 0));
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
  }
  CMainFrame* Start() {
    session = std::make_unique<CMelvoSession>(survey, &ui);
    if (!session->InitInstance()) return nullptr;
    CMainFrame* frame = session->MainFrame();
    frame->Maximize(false);
    frame->SetClientSize(1200, 900);
    Vyk::Test::WaitFor([&] { return frame->IsShownOnScreen(); }, 3000);
    Vyk::Test::Settle(100);
    return frame;
  }

  Vyk::Test::CTempFolder folder{"mainwindow"};
  Registry::CScopedRegistryFolder registry;
  Ui::CRecordingUserInterface ui;
  CScriptedPrompts prompts;
  std::string survey;
  std::unique_ptr<CMelvoSession> session;
};

TEST_F(MainWindow, OpensOnTheSurveyResizesItsToolbarsAndKeepsItsPlaceOnClosing) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "sample.zld - Melvo");
  ASSERT_NE(frame->Document(), nullptr);
  EXPECT_TRUE(frame->Document()->Doc().IsModelOpen());
  EXPECT_EQ(frame->StatusBar()->GetStatusText(CMelvoStatusbar::kPointCount), "No point data loaded.");

  // The four panes carry their captions' buttons; commands without their windows are disabled.
  EXPECT_EQ(frame->PaneFrame(0)->CaptionButtons(), "1v");
  EXPECT_EQ(frame->PaneFrame(1)->CaptionButtons(), "1v4");
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdFileOpen));
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdViewProperties));
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdHeightProfile));

  // "&Large": button size 2, every button 39 x 39 with its 32 x 32 picture.
  frame->RunCommand(kCmdButtonSizeSmall + 2);
  EXPECT_EQ(CMelvoOptions::GetInstance().ToolbarButtonSize, 2);
  CMelvoToolBar* bar = frame->Toolbar(257);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return frame->Toolbar(257)->GetToolRect(ToolkitId(57601)).GetSize() == wxSize(39, 39); }, 3000))
      << frame->Toolbar(257)->GetToolRect(ToolkitId(57601)).GetSize().x;
  EXPECT_EQ(frame->Toolbar(257)->FindTool(ToolkitId(57601))->GetBitmapBundle().GetDefaultSize(), wxSize(32, 32));
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdButtonSizeSmall + 2));

  // Closing writes the window's placement.
  frame->Close();
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return CMainFrame::Instance() == nullptr; }, 3000));
  CVYKRegistry stored(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  sWindowPlacement placement;
  EXPECT_TRUE(stored.ReadWindowPlacement(placement));
  EXPECT_GT(placement.right - placement.left, 0);
}

}  // namespace
