// The overview's and the zoom grid view's pane frames in the running program: made by the main
// frame with their toolbars and views, the commands that reach them offered to the document's
// other views first, and the zoom grid frame's toolbar layout kept under "ZO" from one run to
// the next (and not thrown away when another survey is opened in the same run).

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/docview.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "DockState.h"
#include "GridPanes.h"
#include "GridViewWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoToolBar.h"
#include "SessionFixture.h"
#include "VYKRegistry.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

// A view of the document that sees every command offered to it and takes one of them.
class CProbeView : public wxView {
 public:
  explicit CProbeView(int taken) : m_taken(taken) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      seen.push_back(CommandOf(event.GetId()));
      if (CommandOf(event.GetId()) != m_taken) event.Skip();
    });
  }
  void OnDraw(wxDC*) override {}
  std::vector<int> seen;

 private:
  int m_taken;
};

// Takes whatever layout the settings hold.
class CStoredLayout : public IDockFrame {
 public:
  sDockState GetDockState() const override { return state; }
  bool HasControlBar(uint32_t) const override { return true; }
  void SetDockState(const sDockState& s) override { state = s; }
  sDockState state;
};

class GridPaneFrames : public Vyk::Test::CSessionFixture {
 protected:
  GridPaneFrames() : CSessionFixture("gridpaneframes") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("frames.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(model.AddSounding(500.0 + (i % 10) * 10, 800.0 + (i / 10) * 10, -7.0, 0));
    ASSERT_TRUE(model.Close());
  }
  // The program closed as the user closes it, and started again on the same settings.
  CMainFrame* Restart() {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->Close();
    EXPECT_TRUE(Vyk::Test::WaitFor([] { return CMainFrame::Instance() == nullptr; }, 3000));
    session->ExitInstance();
    session.reset();
    CMelvoOptions::ReplaceInstance(std::make_unique<CMelvoOptions>());
    return Start(200);
  }
  static CGridOverviewFrame* OverviewFrame(CMainFrame& frame) {
    return dynamic_cast<CGridOverviewFrame*>(frame.PaneFrame(0));
  }
  static CZoomGridFrame* ZoomFrame(CMainFrame& frame) { return dynamic_cast<CZoomGridFrame*>(frame.PaneFrame(1)); }
  // A command as a toolbar button of the frame sends it, kept from going on to the main window:
  // whether the frame's own routing took it.
  static bool SendToFrameOnly(wxWindow& paneFrame, int command) {
    wxCommandEvent event(wxEVT_MENU, ToolkitId(command));
    event.SetEventObject(&paneFrame);
    event.StopPropagation();
    return paneFrame.GetEventHandler()->ProcessEvent(event);
  }
  static wxAuiPaneInfo& PaneOf(CMelvoFrameWnd& paneFrame, int toolbar) {
    return paneFrame.Aui().GetPane(paneFrame.Toolbars()->Toolbar(toolbar));
  }
};

TEST_F(GridPaneFrames, MainFrameMakesBothFramesWithTheirToolbarsAndViews) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CGridOverviewFrame* overview = OverviewFrame(*frame);
  CZoomGridFrame* zoom = ZoomFrame(*frame);
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(zoom, nullptr);

  // Each frame's view is its active view and fills its body; the overview's first selection came
  // with the survey (hint 1), so the view was attached to the document.
  ASSERT_NE(overview->Overview(), nullptr);
  ASSERT_NE(zoom->ZoomView(), nullptr);
  EXPECT_EQ(overview->ActiveView(), overview->View());
  EXPECT_EQ(zoom->ActiveView(), zoom->View());
  EXPECT_EQ(overview->Overview()->GetParent(), overview->Body());
  EXPECT_TRUE(overview->Overview()->Controller().HasSelection());
  EXPECT_TRUE(zoom->ZoomView()->Controller().IsWheelZoomEnabled());

  // The toolbars, in the frames' bodies, each with a button of its own.
  EXPECT_EQ(overview->Toolbars()->Ids(), (std::vector<int>{513, 514}));
  EXPECT_EQ(zoom->Toolbars()->Ids(), (std::vector<int>{769, 771, 772, 773, 774, 775, 776}));
  struct sBar {
    int toolbar;
    CMelvoFrameWnd* owner;
    int command;
  };
  const sBar bars[] = {{513, overview, 32992}, {514, overview, 32792}, {769, zoom, 32959}, {771, zoom, 32965},
                       {772, zoom, 33020},     {773, zoom, 33057},     {774, zoom, 33295}, {775, zoom, 33281},
                       {776, zoom, 33349}};
  for (const sBar& b : bars) {
    SCOPED_TRACE(b.toolbar);
    CMelvoToolBar* bar = frame->Toolbar(b.toolbar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), b.owner->Body());
    EXPECT_TRUE(b.owner->Toolbars()->IsToolbarVisible(b.toolbar));
    EXPECT_NE(bar->FindTool(ToolkitId(b.command)), nullptr);
  }
  EXPECT_EQ(overview->Toolbars()->LayoutName(), "BarState\\Overview-Summary");
  EXPECT_EQ(zoom->Toolbars()->LayoutName(), "BarState\\ZO-Summary");
}

TEST_F(GridPaneFrames, CommandsGoToTheOtherViewsFirstThenTheFramesOwn) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CGridOverviewFrame* overviewFrame = OverviewFrame(*frame);
  CZoomGridFrame* zoomFrame = ZoomFrame(*frame);
  ASSERT_TRUE(overviewFrame && zoomFrame);
  Views::CGridOverview* overview = overviewFrame->Overview();
  Views::CZoomGridView* zoom = zoomFrame->ZoomView();

  // The zoom view's pan mode reaches it from the overview's frame, the overview's recentre mode
  // from the zoom view's frame; neither went on to the main window.
  ASSERT_EQ(zoom->Controller().MouseMode(), Views::kModeSelect);
  EXPECT_TRUE(SendToFrameOnly(*overviewFrame, Views::ZoomGridCommand::kPan));
  EXPECT_EQ(zoom->Controller().MouseMode(), Views::kModePan);
  ASSERT_TRUE(overview->Controller().HasSelection());
  EXPECT_TRUE(SendToFrameOnly(*zoomFrame, Views::OverviewCommand::kRecentre));
  EXPECT_EQ(overview->Controller().MouseMode(), Views::kOverviewRecentre);
  // A command no view has is not the frames' to take: it goes on to the main window.
  EXPECT_FALSE(SendToFrameOnly(*overviewFrame, kCmdFileNew));

  // A view of the document that takes the overview's select command: offered the command before
  // the frame's own view, it wins, and the overview keeps its mode. A command it lets pass still
  // reaches the overview.
  auto* probe = new CProbeView(Views::OverviewCommand::kSelect);
  probe->SetDocument(frame->Document());
  EXPECT_TRUE(SendToFrameOnly(*overviewFrame, Views::OverviewCommand::kSelect));
  EXPECT_EQ(overview->Controller().MouseMode(), Views::kOverviewRecentre);
  EXPECT_TRUE(SendToFrameOnly(*overviewFrame, Views::OverviewCommand::kPan));
  EXPECT_EQ(overview->Controller().MouseMode(), Views::kOverviewPan);
  EXPECT_EQ(probe->seen, (std::vector<int>{Views::OverviewCommand::kSelect, Views::OverviewCommand::kPan}));
  delete probe;

  // A click on a toolbar button of each frame, as the user makes it.
  wxUIActionSimulator simulator;
  frame->Raise();
  auto clickButton = [&](int toolbar, int command, auto done) {
    CMelvoToolBar* bar = frame->Toolbar(toolbar);
    ASSERT_NE(bar, nullptr);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    Vyk::Test::Settle(50);
    const wxRect rect = bar->GetToolRect(ToolkitId(command));
    ASSERT_FALSE(rect.IsEmpty()) << command;
    simulator.MouseMove(bar->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    Vyk::Test::Settle(50);
    simulator.MouseClick(wxMOUSE_BTN_LEFT);
    EXPECT_TRUE(Vyk::Test::WaitFor(done, 3000)) << command;
  };
  clickButton(514, Views::OverviewCommand::kRecentre,
              [&] { return overview->Controller().MouseMode() == Views::kOverviewRecentre; });
  clickButton(769, Views::ZoomGridCommand::kSelect,
              [&] { return zoom->Controller().MouseMode() == Views::kModeSelect; });
}

TEST_F(GridPaneFrames, ZoomToolbarLayoutKeptUnderItsNameFromOneRunToTheNext) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CZoomGridFrame* zoom = ZoomFrame(*frame);
  ASSERT_NE(zoom, nullptr);
  // The user hides the colours bar and docks the spot-sounding bar at the bottom.
  zoom->Toolbars()->ShowToolbar(773, false);
  PaneOf(*zoom, 776).Bottom();
  zoom->Aui().Update();
  ASSERT_EQ(PaneOf(*zoom, 776).dock_direction, wxAUI_DOCK_BOTTOM);

  frame = Restart();
  ASSERT_NE(frame, nullptr);
  // Kept under "BarState\ZO-Summary": the zoom frame's bars, the colours bar hidden.
  CStoredLayout stored;
  CVYKRegistry registry(CMelvoOptions::kProgramName, kProductMelvo, kAreaNone);
  ASSERT_TRUE(registry.LoadBarState(stored, "BarState\\ZO-Summary"));
  std::vector<uint32_t> ids;
  for (const sDockBar& bar : stored.state.bars) {
    ids.push_back(bar.id);
    EXPECT_EQ(bar.visible, bar.id != 773) << bar.id;
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{769, 771, 772, 773, 774, 775, 776}));
  // ... and restored in the new run.
  zoom = ZoomFrame(*frame);
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return !zoom->Toolbars()->IsToolbarVisible(773); }, 3000));
  EXPECT_EQ(PaneOf(*zoom, 776).dock_direction, wxAUI_DOCK_BOTTOM);
  EXPECT_EQ(PaneOf(*zoom, 775).dock_direction, wxAUI_DOCK_TOP);
  for (int id : {769, 771, 772, 774, 775, 776}) EXPECT_TRUE(zoom->Toolbars()->IsToolbarVisible(id)) << id;
  // The overview's bars have their own layout: untouched.
  for (int id : {513, 514}) EXPECT_TRUE(OverviewFrame(*frame)->Toolbars()->IsToolbarVisible(id)) << id;
}

// Another survey opened in the same run leaves the bars as the user has them now, not as the
// last run left them.
TEST_F(GridPaneFrames, SurveyOpenedAgainKeepsTheLayoutOfThisRun) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CZoomGridFrame* zoom = ZoomFrame(*frame);
  ASSERT_NE(zoom, nullptr);
  // As the last run left them: every bar shown, in its row at the top.
  ASSERT_TRUE(zoom->Toolbars()->SaveLayout());
  ASSERT_TRUE(frame->Toolbars().SaveLayout());
  zoom->Toolbars()->ShowToolbar(775, false);
  PaneOf(*zoom, 776).Bottom();
  zoom->Aui().Update();
  frame->Toolbars().ShowToolbar(259, false);

  CMelvoDoc& doc = frame->Document()->Doc();
  doc.CloseSurvey();
  ASSERT_TRUE(doc.OnOpenDocument(survey));
  Vyk::Test::Settle(300);
  ASSERT_TRUE(doc.IsModelOpen());
  EXPECT_FALSE(zoom->Toolbars()->IsToolbarVisible(775));
  EXPECT_EQ(PaneOf(*zoom, 776).dock_direction, wxAUI_DOCK_BOTTOM);
  EXPECT_FALSE(frame->Toolbars().IsToolbarVisible(259));

  // Bars made again at another size are docked one after another in id order (they keep being
  // shown or hidden).
  frame->SetButtonSize(1);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return PaneOf(*zoom, 776).dock_direction == wxAUI_DOCK_TOP; }, 3000));
  EXPECT_FALSE(zoom->Toolbars()->IsToolbarVisible(775));
}

}  // namespace
