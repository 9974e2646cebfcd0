// The side view in the running program: its panel in the side-view pane, its commands enabled
// through the main frame, the slice box's hint from the document loading the slice.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <vector>
#include <string>

#include "BaseViewWindow.h"
#include "CheckComboBox.h"
#include "FrameEvents.h"
#include "FrameMessages.h"
#include "MelvoToolBar.h"
#include "QuickColourMenu.h"
#include "SideViewWindow.h"
#include "ViewInfoDialogs.h"
#include "ViewPropertiesWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoPointBuffer.h"
#include "SideView.h"
#include "SessionFixture.h"
#include "SideViewPane.h"
#include "SliceHints.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

class SideViewPane : public Vyk::Test::CSessionFixture {
 protected:
  SideViewPane() : CSessionFixture("sideviewpane") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("sample.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r) ASSERT_TRUE(model.AddSounding(1000.5 + c, 2000.5 + r, -10.0 - c % 3, 0));
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(SideViewPane, StandsInItsPaneWithItsCommandsAndLoadsTheSlice) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);

  ASSERT_NE(frame->SideView(), nullptr);
  Controls::CBaseViewPanel* panel = frame->SideView()->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), frame->PaneFrame(3)->View());
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return panel->GetClientSize().x > 50 && panel->GetClientSize().y > 50; }, 3000));
  // The side view's commands are enabled and checked through the frame; the height profile
  // waits for a scroll line.
  EXPECT_TRUE(frame->IsCommandEnabled(SideViewCommand::kDisableWindow));
  frame->RunCommand(SideViewCommand::kDisableWindow);
  EXPECT_EQ(frame->SideView()->View().Controller().ToolNow(), CSideViewController::kToolDisableWindow);
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdHeightProfile));

  // The slice box's hint through the document: a box 10 wide over the middle of the survey.
  CMelvoPointBuffer& buffer = CMelvoPointBuffer::GetInstance();
  CRealPolygon area;
  area.SetRect(1000, 2000, 1020, 2020);
  buffer.SetArea(area);
  buffer.SetAreaCentre(1010, 2010, -11);
  CHintSelection box;
  box.width = 10;
  box.height = 5;
  box.length = 2;
  const double xs[4] = {1005, 1015, 1015, 1005}, ys[4] = {2009, 2009, 2011, 2011};
  for (size_t i = 0; i < 4; ++i) {
    box.footprintX[i] = xs[i];
    box.footprintY[i] = ys[i];
  }
  frame->Document()->SendHintObject(kHintSliceBoxChanged, box);
  EXPECT_EQ(frame->SideView()->View().Controller().PlottedCount(), 20u);

  // A single step asks the main frame (message 2675) to fill its imported-files selector again.
  CCheckComboBox* files = frame->ImportedFiles();
  ASSERT_NE(files, nullptr);
  files->ResetContent();
  frame->RunCommand(SideViewCommand::kStepForward);
  EXPECT_TRUE(Vyk::Test::WaitFor([files] { return files->GetCount() > 0; }, 3000));
}

// The side view's colour drop-downs as the tool bars send them, and its two dialogs.
TEST_F(SideViewPane, DropDownsAndDialogsOfTheSideView) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->SideView(), nullptr);
  Controls::CMelvoSideWxView* view = frame->SideView()->WxView();
  ASSERT_NE(view, nullptr);
  CMelvoOptions& options = CMelvoOptions::GetInstance();
  // The side view's tool bars carry the arrows.
  CMelvoToolbarFrameWndImpl* bars = frame->PaneFrame(3)->Toolbars();
  ASSERT_NE(bars, nullptr);
  ASSERT_NE(bars->Toolbar(0x501), nullptr);
  EXPECT_TRUE(bars->Toolbar(0x501)->GetToolDropDown(ToolkitId(SideViewCommand::kColourToggle)));

  // The menus are answered by the test: the items it was shown, the one picked.
  std::vector<std::string> shown;
  std::vector<bool> checks;
  int pick = wxID_NONE;
  view->SetMenuTracker([&](wxMenu& menu, const wxPoint&) {
    shown.clear();
    checks.clear();
    for (wxMenuItem* item : menu.GetMenuItems()) {
      shown.push_back(item->GetItemLabelText().utf8_string());
      checks.push_back(item->IsCheckable() && item->IsChecked());
    }
    return pick;
  });
  const auto dropDown = [frame](int command) {
    SendToChildren(*frame, kMsgToolbarDropDown, command, PackScreenPoint(100, 100));
  };
  options.SliceViewPointColorMode = 1;
  pick = Controls::CMelvoSideWxView::kPointModeFirstId + 2;
  dropDown(SideViewCommand::kColourToggle);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3], "Colorized by TPU");
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(options.SliceViewPointColorMode, 2);
  // The quick colour menu: sixteen colours, a separator, "More colors..."; the fifth is green.
  pick = Views::CQuickColourMenu::kFirstColourId + 4;
  dropDown(SideViewCommand::kBackColour);
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown.back(), "More colors...");
  EXPECT_EQ(options.SliceViewBackColor, 0x008000);
  // Nothing picked: nothing changes.
  pick = wxID_NONE;
  dropDown(SideViewCommand::kGridColour);
  EXPECT_EQ(options.SliceViewBackColor, 0x008000);

  // The extended information opens modeless and closes again with the command.
  frame->RunCommand(SideViewCommand::kExtendedInformation);
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CSliceViewInfoDialog>() != nullptr; }, 3000));
  EXPECT_TRUE(frame->SideView()->View().Controller().StateOf(SideViewCommand::kExtendedInformation).checked);
  frame->RunCommand(SideViewCommand::kExtendedInformation);
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CSliceViewInfoDialog>() == nullptr; }, 3000));
  EXPECT_FALSE(frame->SideView()->View().Controller().StateOf(SideViewCommand::kExtendedInformation).checked);
  // Its close box: the view hears of it (2678) and the command shows it closed; 2678 from
  // elsewhere closes an open one too.
  frame->RunCommand(SideViewCommand::kExtendedInformation);
  ASSERT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CSliceViewInfoDialog>() != nullptr; }, 3000));
  Vyk::Test::FindShownTopLevel<CSliceViewInfoDialog>()->Close();
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CSliceViewInfoDialog>() == nullptr; }, 3000));
  EXPECT_FALSE(frame->SideView()->View().Controller().StateOf(SideViewCommand::kExtendedInformation).checked);
  frame->RunCommand(SideViewCommand::kExtendedInformation);
  ASSERT_TRUE(frame->SideView()->View().Controller().StateOf(SideViewCommand::kExtendedInformation).checked);
  frame->Post(CSideViewPane::kMsgCloseExtendedInformation, 0, 0);
  EXPECT_TRUE(Vyk::Test::WaitFor(
      [frame] { return !frame->SideView()->View().Controller().StateOf(SideViewCommand::kExtendedInformation).checked; },
      3000));
  // Properties: the view properties dialog.
  frame->RunCommand(SideViewCommand::kProperties);
  ASSERT_TRUE(frame->ViewProperties());
  static_cast<CDiaViewProperties*>(frame->ViewProperties())->Cancel();
  Vyk::Test::WaitFor([&] { return !frame->ViewProperties(); }, 3000);
}

}  // namespace
