// The main window's four pane frames in the running program (the overview, the zoom grid view,
// the 3-D view and the side view): made by the main frame with their toolbars, the toolbars'
// drop-down arrows and their views, the commands that reach them offered to the document's
// other views first, and the zoom grid frame's toolbar layout kept under "ZO" from one run to
// the next (and not thrown away when another survey is opened in the same run).

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/docview.h>
#include <wx/uiaction.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "BaseViewWindow.h"
#include "DockState.h"
#include "FrameDialogs.h"
#include "GridPanes.h"
#include "GridViewWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoOptions.h"
#include "MelvoToolBar.h"
#include "SessionFixture.h"
#include "SideView.h"
#include "SideViewController.h"
#include "SideViewPane.h"
#include "ToolbarDefinitions.h"
#include "VYKRegistry.h"
#include "View3DController.h"
#include "View3DPane.h"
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

class PaneFrames : public Vyk::Test::CSessionFixture {
 protected:
  PaneFrames() : CSessionFixture("paneframes") {}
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
  static CMelvo3DFrame* Frame3D(CMainFrame& frame) { return dynamic_cast<CMelvo3DFrame*>(frame.PaneFrame(2)); }
  static CMelvoSideFrame* SideFrame(CMainFrame& frame) { return dynamic_cast<CMelvoSideFrame*>(frame.PaneFrame(3)); }
  // Every button of every toolbar shown, as customising the bars can make them.
  static void ShowEveryButton() {
    std::unique_ptr<ISettingsProvider> barState = OpenBarStateSettings();
    ASSERT_NE(barState, nullptr);
    for (int id : ToolbarIds())
      for (const sToolbarButton& b : ToolbarButtons(id)) {
        if (b.commandId == 0 || b.shownByDefault) continue;
        const sToolbarButtonEntry entry{b.commandId, false, b.name, b.image, false};
        ASSERT_TRUE(barState->WriteInt(CCustomizeToolbarModel::ValueName(id, entry, 0), 1));
      }
  }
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

TEST_F(PaneFrames, MainFrameMakesItsFourFramesWithTheirToolbarsAndViews) {
  ASSERT_NO_FATAL_FAILURE(ShowEveryButton());
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);

  // Each pane's frame with its toolbars in the order made, the buttons that carry a drop-down
  // arrow (toolbar, command) and whether it leaves its background unpainted.
  using Arrows = std::set<std::pair<int, int>>;
  struct sFrame {
    std::type_index type;
    std::vector<int> toolbars;
    Arrows arrows;
    bool keepsBackground;
  };
  const sFrame frames[] = {
      {typeid(CGridOverviewFrame), {513, 514}, {}, false},
      {typeid(CZoomGridFrame),
       {769, 771, 772, 773, 774, 775, 776},
       {{772, 33020}, {772, 33021}, {772, 33022}, {772, 33298}, {773, 33133}, {773, 33121}, {773, 33131},
        {773, 33122}, {773, 33123}, {773, 33222}, {773, 33223}, {773, 33224}},
       false},
      {typeid(CMelvo3DFrame),
       {0x401, 0x404, 0x406, 0x405},
       {{0x405, 33107}, {0x405, 33108}, {0x405, 33111}, {0x405, 33112}, {0x406, 33234}},
       true},
      {typeid(CMelvoSideFrame), {0x501, 0x502, 0x504}, {{0x501, 33085}, {0x504, 33104}, {0x504, 33102}, {0x504, 33103}}, true},
  };
  for (int pane = 0; pane < 4; ++pane) {
    SCOPED_TRACE(pane);
    const sFrame& f = frames[pane];
    CViewPaneFrame* paneFrame = frame->PaneFrame(pane);
    ASSERT_NE(paneFrame, nullptr);
    EXPECT_EQ(std::type_index(typeid(*paneFrame)), f.type);
    EXPECT_EQ(paneFrame->Pane(), pane);
    ASSERT_NE(paneFrame->Toolbars(), nullptr);
    EXPECT_EQ(paneFrame->Toolbars()->Ids(), f.toolbars);
    Arrows arrows;
    for (int id : paneFrame->Toolbars()->Ids()) {
      SCOPED_TRACE(id);
      CMelvoToolBar* bar = frame->Toolbar(id);
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->GetParent(), paneFrame->Body());
      EXPECT_TRUE(paneFrame->Toolbars()->IsToolbarVisible(id));
      for (size_t i = 0; i < bar->GetToolCount(); ++i)
        if (const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i)); tool && tool->HasDropDown())
          arrows.insert({id, CommandOf(tool->GetId())});
    }
    EXPECT_EQ(arrows, f.arrows);
    EXPECT_EQ(paneFrame->GetBackgroundStyle() == wxBG_STYLE_PAINT, f.keepsBackground);
  }
  EXPECT_EQ(frame->PaneFrame(0)->Toolbars()->LayoutName(), "BarState\\Overview-Summary");
  EXPECT_EQ(frame->PaneFrame(1)->Toolbars()->LayoutName(), "BarState\\ZO-Summary");
  EXPECT_EQ(frame->PaneFrame(2)->Toolbars()->LayoutName(), "BarState\\3d view-Summary");
  EXPECT_EQ(frame->PaneFrame(3)->Toolbars()->LayoutName(), "BarState\\Slice view-Summary");

  // The grid frames' views are their active views and fill their bodies; the overview's first
  // selection came with the survey (hint 1), so the view was attached to the document.
  CGridOverviewFrame* overview = OverviewFrame(*frame);
  CZoomGridFrame* zoom = ZoomFrame(*frame);
  ASSERT_TRUE(overview && zoom);
  ASSERT_NE(overview->Overview(), nullptr);
  ASSERT_NE(zoom->ZoomView(), nullptr);
  EXPECT_EQ(overview->ActiveView(), overview->View());
  EXPECT_EQ(zoom->ActiveView(), zoom->View());
  EXPECT_EQ(overview->Overview()->GetParent(), overview->Body());
  EXPECT_TRUE(overview->Overview()->Controller().HasSelection());
  EXPECT_TRUE(zoom->ZoomView()->Controller().IsWheelZoomEnabled());
  // The 3-D view and the side view came with the document, in their frames' view areas.
  ASSERT_TRUE(Frame3D(*frame) && SideFrame(*frame));
  ASSERT_NE(Frame3D(*frame)->View3D(), nullptr);
  ASSERT_NE(SideFrame(*frame)->SideView(), nullptr);
  EXPECT_EQ(Frame3D(*frame)->View3D()->Canvas()->GetParent(), Frame3D(*frame)->View());
  EXPECT_EQ(SideFrame(*frame)->SideView()->Panel()->GetParent(), SideFrame(*frame)->View());
}

TEST_F(PaneFrames, CommandsGoToTheOtherViewsFirstThenTheFramesOwn) {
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

  // The 3-D view's and the side view's frames route the same way: the 3-D view's horizontal pan
  // reaches it through its own frame and its rotation through the side view's frame; the side
  // view's window tool reaches it through the 3-D view's frame.
  CMelvo3DFrame* frame3D = Frame3D(*frame);
  CMelvoSideFrame* sideFrame = SideFrame(*frame);
  ASSERT_TRUE(frame3D && sideFrame && frame3D->View3D() && sideFrame->SideView());
  C3DViewController& view3D = *frame3D->View3D()->Controller();
  CSideViewController& side = sideFrame->SideView()->View().Controller();
  ASSERT_EQ(view3D.NavigationMode(), 0);
  EXPECT_TRUE(SendToFrameOnly(*frame3D, kCmd3DPanHorizontally));
  EXPECT_EQ(view3D.NavigationMode(), 1);
  EXPECT_TRUE(SendToFrameOnly(*sideFrame, kCmd3DRotate));
  EXPECT_EQ(view3D.NavigationMode(), 0);
  ASSERT_NE(side.ToolNow(), CSideViewController::kToolDisableWindow);
  EXPECT_TRUE(SendToFrameOnly(*frame3D, SideViewCommand::kDisableWindow));
  EXPECT_EQ(side.ToolNow(), CSideViewController::kToolDisableWindow);
  EXPECT_FALSE(SendToFrameOnly(*frame3D, kCmdFileNew));
  // Another view of the document that takes the vertical pan is offered it before the 3-D view.
  auto* probe3D = new CProbeView(kCmd3DPanVertically);
  probe3D->SetDocument(frame->Document());
  EXPECT_TRUE(SendToFrameOnly(*frame3D, kCmd3DPanVertically));
  EXPECT_EQ(view3D.NavigationMode(), 0);
  EXPECT_EQ(probe3D->seen, (std::vector<int>{kCmd3DPanVertically}));
  delete probe3D;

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
  clickButton(0x401, kCmd3DPanHorizontally, [&] { return view3D.NavigationMode() == 1; });
}

TEST_F(PaneFrames, ZoomToolbarLayoutKeptUnderItsNameFromOneRunToTheNext) {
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
TEST_F(PaneFrames, SurveyOpenedAgainKeepsTheLayoutOfThisRun) {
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
