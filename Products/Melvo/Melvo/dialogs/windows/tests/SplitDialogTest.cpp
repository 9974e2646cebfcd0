// A split dialog and a shortcut bar in real windows: the splitter dragged and the bar clicked
// with the simulated mouse, sizes and reports read back.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <utility>
#include <vector>

#include "GuiActions.h"
#include "MelvoStrings.h"
#include "QSplitDialog.h"
#include "Registry.h"
#include "ScopedRegistryFolder.h"
#include "ShortcutBarCtrl.h"
#include "VYKRegistry.h"

using namespace Vyk;
using namespace Vyk::Dialogs;
using Vyk::Test::CGuiScript;

namespace {

void RunScript(CGuiScript& script) {
  script.Step("done", [] {});
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
  EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
}

bool ShowDialog(wxDialog& dialog, int clientWidth, int clientHeight) {
  dialog.SetPosition(wxPoint(40, 40));
  dialog.SetClientSize(clientWidth, clientHeight);
  dialog.Show();
  dialog.Raise();
  const bool shown = Vyk::Test::WaitFor([&] {
    return dialog.IsShownOnScreen() && dialog.GetClientSize() == wxSize(clientWidth, clientHeight);
  }, 15000);
  Vyk::Test::Settle(100);
  return shown;
}

// A dialog of 600 x 400 client pixels: panel A (minimum 50 x 60) above panel B (minimum 50 x 80),
// A 150 high.
TEST(SplitDialogWindow, BarDraggedHiddenAndShown) {
  Registry::CScopedRegistryFolder registry;
  auto* dialog = new CQSplitDialog(nullptr, wxID_ANY, "Split", 168, kProductMelvo, kAreaDisplays);
  auto* a = new wxPanel(dialog, wxID_ANY);
  auto* b = new wxPanel(dialog, wxID_ANY);
  SplitNode* root = dialog->CreateNode(SplitNode::kFirstAbove, nullptr, 0, true);
  dialog->SetPaneWindow(root, a, 1, 50, 60, 600, 150);
  dialog->SetPaneWindow(root, b, 2, 50, 80, 0, 0);
  ASSERT_TRUE(ShowDialog(*dialog, 600, 400));
  dialog->LayoutTree();
  EXPECT_EQ(a->GetRect(), wxRect(0, 0, 600, 150));
  EXPECT_EQ(b->GetRect(), wxRect(0, 155, 600, 245));

  // Hiding B gives A the whole height; showing B gives A its 150 back.
  dialog->ShowPane(root, false, 2);
  EXPECT_EQ(a->GetRect(), wxRect(0, 0, 600, 400));
  EXPECT_FALSE(b->IsShown());
  dialog->ShowPane(root, true, 2);
  EXPECT_EQ(a->GetRect(), wxRect(0, 0, 600, 150));
  EXPECT_TRUE(b->IsShown());

  // Dragged far down, the bar stops where B keeps its 80 pixels; far up, where A keeps 60.
  CGuiScript down;
  down.MoveTo(dialog, 300, 152)
      .LeftDown([&] { return dialog->IsDragging(); })
      .MoveTo(dialog, 300, 250)
      .MoveTo(dialog, 300, 395)
      .LeftUp([&] { return !dialog->IsDragging(); });
  RunScript(down);
  EXPECT_EQ(a->GetRect(), wxRect(0, 0, 600, 400 - 5 - 80));
  EXPECT_EQ(b->GetRect(), wxRect(0, 320, 600, 80));

  CGuiScript up;
  up.MoveTo(dialog, 300, 317)
      .LeftDown([&] { return dialog->IsDragging(); })
      .MoveTo(dialog, 300, 100)
      .MoveTo(dialog, 300, 3)
      .LeftUp([&] { return !dialog->IsDragging(); });
  RunScript(up);
  EXPECT_EQ(a->GetRect(), wxRect(0, 0, 600, 60));
  EXPECT_EQ(b->GetRect(), wxRect(0, 65, 600, 335));

  // Margins around the tree; the frame never gets smaller than the tree and its margins.
  EXPECT_EQ(dialog->GetMinClientSize(), wxSize(50 + 5, 60 + 5 + 80));
  dialog->SetLayoutRect(10, 20, 590, 380);
  EXPECT_EQ(a->GetRect(), wxRect(10, 20, 580, 60));
  EXPECT_EQ(b->GetRect(), wxRect(10, 85, 580, 295));
  EXPECT_EQ(dialog->GetMinClientSize(), wxSize(55 + 20, 145 + 40));
  dialog->SetLayoutTop(0);
  EXPECT_EQ(b->GetRect(), wxRect(10, 65, 580, 315));

  // The layout is kept: "Version" 1 and A's size as pane 0.
  dialog->Settings().GetPane(0)->node = root;
  dialog->SaveLayout(nullptr);
  CDialogSettings stored(168, kProductMelvo, kAreaDisplays);
  ASSERT_TRUE(stored.Load(CDialogSettings::kPartLayout));
  EXPECT_EQ(stored.GetPane(0)->height, 60);
  EXPECT_EQ(stored.WindowRect().Width(), dialog->GetSize().x);
  dialog->Destroy();
  Vyk::Test::Settle(50);
}

// A stored rectangle whose corner lies off every monitor (the test screen is 1280 x 1024) comes
// back on the primary screen with its size; a fixed-size dialog keeps its designed size.
TEST(SplitDialogWindow, LayoutRestoredOntoTheScreen) {
  Registry::CScopedRegistryFolder registry;
  {
    CDialogSettings stored(169, kProductMelvo, kAreaDisplays);
    stored.SetWindowRect({2000, 100, 2400, 400});
    stored.GetPane(0)->width = 140;
    stored.GetPane(0)->height = 90;
    ASSERT_TRUE(stored.Save());
  }
  auto* sizable = new CQSplitDialog(nullptr, wxID_ANY, "Sizable", 169, kProductMelvo, kAreaDisplays);
  ASSERT_TRUE(ShowDialog(*sizable, 300, 200));
  sizable->RestoreLayout(nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return sizable->GetScreenRect() == wxRect(880, 100, 400, 300); }, 3000))
      << sizable->GetScreenRect().x << "," << sizable->GetScreenRect().y << " " << sizable->GetSize().x << "x"
      << sizable->GetSize().y;
  // The stored pane size goes to the window given for it.
  SplitNode* root = sizable->CreateNode(SplitNode::kFirstLeft, nullptr, 0, true);
  sPaneSettings* pane = sizable->Settings().GetPane(0);
  pane->node = root;
  auto* list = new wxPanel(sizable, wxID_ANY);
  sizable->SetPaneFromSettings(*pane, list);
  EXPECT_EQ(list->GetSize(), wxSize(140, 90));
  EXPECT_EQ(root->ChildMinimum(1), (SIZE{100, 100}));
  // Commands for the window menu: an unknown string adds nothing.
  sizable->AddSystemMenuCommand(1, 32900);
  sizable->AddSystemMenuCommand(kStringWorking, 32901);
  ASSERT_EQ(sizable->SystemMenuCommands().size(), 1u);
  EXPECT_EQ(sizable->SystemMenuCommands()[0].second, 32901);
  sizable->Destroy();

  {
    CDialogSettings stored(169, kProductMelvo, kAreaDisplays);
    stored.SetWindowRect({50, 60, 150, 110});
    ASSERT_TRUE(stored.Save());
  }
  auto* fixed = new CQSplitDialog(nullptr, wxID_ANY, "Fixed", 169, kProductMelvo, kAreaDisplays, {},
                                  wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  ASSERT_TRUE(ShowDialog(*fixed, 300, 200));
  const wxSize designed = fixed->GetSize();
  fixed->RestoreLayout(nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return fixed->GetScreenRect() == wxRect(wxPoint(50, 60), designed); }, 3000))
      << fixed->GetScreenRect().x << "," << fixed->GetScreenRect().y;
  fixed->Destroy();
  Vyk::Test::Settle(50);
}

struct CReports {
  std::vector<int> groups;
  std::vector<std::pair<int, int>> items;
};

Canvas::CImage Solid(int w, int h, uint32_t argb) {
  Canvas::CImage image(w, h);
  image.Clear(argb);
  return image;
}

// A 160 x 300 bar in a frame: group 0 lets items be chosen (0x800), group 1 does not.
TEST(ShortcutBarWindow, ClickedItemIsReportedOnlyWhereTheGroupAllowsIt) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
  auto* bar = new CShortcutBarCtrl(frame, 4711, wxPoint(0, 0), wxSize(160, 300));
  CBarImageList small(16, 16);
  small.Add(Solid(16, 16, 0xFFFF0000));
  const int g0 = bar->AddGroup("Pages", &small, nullptr, 0x800);
  const int g1 = bar->AddGroup("Other", &small, nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    bar->GetGroup(g0)->InsertItem(-1, 0, "Page " + std::to_string(i), 100 + i, 0);
    bar->GetGroup(g1)->InsertItem(-1, 0, "Other " + std::to_string(i), 200 + i, 0);
  }
  bar->SelectGroup(g0);
  CReports reports;
  frame->Bind(EVT_SHORTCUT_GROUP_SELECTED, [&](wxCommandEvent& e) {
    EXPECT_EQ(e.GetId(), 4711);
    reports.groups.push_back(e.GetInt());
  });
  frame->Bind(EVT_SHORTCUT_ITEM_SELECTED, [&](wxCommandEvent& e) {
    reports.items.emplace_back(e.GetInt(), static_cast<int>(e.GetExtraLong()));
  });
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 160, 300));
  bar->SetSize(0, 0, 160, 300);
  Vyk::Test::WaitFor([&] { return bar->Image().Width() == 160; });
  ASSERT_EQ(bar->Bar().Width(), 160);

  const std::vector<RECT> pages = bar->Bar().ItemRects();
  ASSERT_EQ(pages.size(), 3u);
  CGuiScript pick;
  pick.MoveTo(bar, 60, (pages[1].top + pages[1].bottom) / 2)
      .LeftDown()
      .LeftUp([&] { return !reports.items.empty(); });
  RunScript(pick);
  EXPECT_EQ(reports.items, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(bar->GetSelectedItem(), 1);
  EXPECT_EQ(bar->GetItemData(0, bar->GetSelectedItem()), 101u);

  // The shown drawing has the item's picture 2 pixels inside its left edge.
  Vyk::Test::Settle(100);
  const RECT& r = pages[1];
  EXPECT_EQ(bar->Image().GetStraight(r.left + 3, r.top + (r.Height() - 16) / 2 + 1) & 0xFFFFFF, 0xFF0000u);

  // The second group's header lies at the bottom; clicking it reports the group.
  const RECT header = bar->Bar().HeaderRect(g1);
  CGuiScript other;
  other.MoveTo(bar, 60, (header.top + header.bottom) / 2)
      .LeftDown()
      .LeftUp([&] { return bar->Bar().SelectedGroup() == g1; });
  RunScript(other);
  // Choosing an item selects its group again, and that is reported as well.
  EXPECT_EQ(reports.groups, (std::vector<int>{0, 1}));

  // In the group without selection bits a click on an item reports nothing.
  const std::vector<RECT> others = bar->Bar().ItemRects();
  ASSERT_EQ(others.size(), 3u);
  CGuiScript none;
  none.MoveTo(bar, 60, (others[2].top + others[2].bottom) / 2).LeftDown().LeftUp();
  RunScript(none);
  Vyk::Test::Settle(100);
  EXPECT_EQ(reports.items.size(), 1u);
  EXPECT_EQ(bar->Bar().SelectedGroup(), g1);

  // A held scroll arrow scrolls again every 300 ms until it is let go.
  for (int i = 0; i < 20; ++i) bar->GetGroup(g0)->InsertItem(-1, 0, "More", 0, 0);
  bar->SelectGroup(g0);
  ASSERT_TRUE(bar->Bar().CanScrollDown());
  const RECT arrow = bar->Bar().ScrollDownRect();
  CGuiScript hold;
  hold.MoveTo(bar, (arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2)
      .LeftDown([&] { return bar->GetGroup(g0)->firstVisible >= 3; })
      .LeftUp();
  RunScript(hold);
  Vyk::Test::Settle(400);
  const int scrolled = bar->GetGroup(g0)->firstVisible;
  EXPECT_GE(scrolled, 3);
  Vyk::Test::Settle(400);
  EXPECT_EQ(bar->GetGroup(g0)->firstVisible, scrolled);  // let go: no more scrolling
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace
