// The overview and the zoom grid view in the running program: placed in their panes, following
// the survey's hints through the document, their commands enabled in the main window.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <string>

#include "GridViewWindows.h"
#include "GuiActions.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoApp.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "ProjectSettings.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

// The document's dialogs answered without windows: a cell size of 10 for the new zoom grid.
class CGridPrompts : public IDocumentPrompts {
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

class GridPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.Set("XDG_DATA_HOME", userData.Path().string());
    CMelvoOptions::ReplaceInstance(std::make_unique<CMelvoOptions>());
    survey = folder.File("grid.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + (i % 20) * 10, 2000.0 + (i / 20) * 10, -5.0, 0));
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

  Vyk::Test::CTempFolder folder{"gridpanes"};
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder userData{"gridpanes-data"};
  Vyk::Test::CScopedEnvironment environment;
  Ui::CRecordingUserInterface ui;
  CGridPrompts prompts;
  std::string survey;
  std::unique_ptr<CMelvoSession> session;
};

TEST_F(GridPanes, ViewsInTheirPanesFollowTheSurveyAndEnableTheirCommands) {
  session = std::make_unique<CMelvoSession>(survey, &ui);
  ASSERT_TRUE(session->InitInstance());
  CMainFrame* frame = session->MainFrame();
  frame->Maximize(false);
  frame->SetClientSize(1200, 900);
  Vyk::Test::WaitFor([&] { return frame->IsShownOnScreen(); }, 3000);
  Vyk::Test::Settle(200);
  auto* overview = dynamic_cast<Views::CGridOverview*>(frame->PaneFrame(0)->View());
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(frame->Document()->Doc().ZoomGrid().IsOpen());
  // The survey's opening (hint 1) made the overview's first selection; the zoom view followed
  // (hint 18 enables its wheel).
  EXPECT_TRUE(overview->Controller().HasSelection());
  EXPECT_TRUE(zoom->Controller().IsWheelZoomEnabled());
  // The zoom view's size reached the overview (it was laid out before the document existed).
  EXPECT_EQ(overview->Controller().ZoomViewWidth(), zoom->GetClientSize().x);
  EXPECT_EQ(overview->Controller().ZoomViewHeight(), zoom->GetClientSize().y);

  // The commands' states reach the menu: the overview's recentre, the zoom view's pan mode.
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (const int command : {Views::OverviewCommand::kRecentre, Views::ZoomGridCommand::kPan}) {
    wxMenuItem* item = bar->FindItem(ToolkitId(command));
    if (!item) continue;  // not every command has a menu item
    EXPECT_TRUE(item->IsEnabled()) << command;
  }
  // A mode command routed through the document's views.
  wxCommandEvent pan(wxEVT_MENU, ToolkitId(Views::ZoomGridCommand::kPan));
  frame->GetEventHandler()->ProcessEvent(pan);
  EXPECT_EQ(zoom->Controller().MouseMode(), Views::kModePan);
  wxCommandEvent recentre(wxEVT_MENU, ToolkitId(Views::OverviewCommand::kRecentre));
  frame->GetEventHandler()->ProcessEvent(recentre);
  EXPECT_EQ(overview->Controller().MouseMode(), Views::kOverviewRecentre);
}

}  // namespace
