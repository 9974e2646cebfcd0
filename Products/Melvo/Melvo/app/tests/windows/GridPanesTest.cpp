// The overview and the zoom grid view in the running program: placed in their panes, following
// the survey's hints through the document, their commands enabled in the main window.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <string>

#include "GridViewWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "SessionFixture.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

class GridPanes : public Vyk::Test::CSessionFixture {
 protected:
  GridPanes() : CSessionFixture("gridpanes") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("grid.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(model.AddSounding(1000.0 + (i % 20) * 10, 2000.0 + (i / 20) * 10, -5.0, 0));
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(GridPanes, ViewsInTheirPanesFollowTheSurveyAndEnableTheirCommands) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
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
