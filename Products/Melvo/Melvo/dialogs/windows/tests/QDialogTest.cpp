// The base dialog in a real window: where it reopens, its transparency, caption, mouse watch,
// size grip and window menu.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "DialogPlacement.h"
#include "GuiActions.h"
#include "MelvoStrings.h"
#include "QDialog.h"
#include "ScopedRegistryFolder.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// Counts what the base asks of its derived dialogs.
class CProbeDialog : public QDialog {
 public:
  CProbeDialog() : QDialog(nullptr, wxID_ANY, "probe", wxPoint(100, 100), wxSize(300, 200)) {}
  int alphaCalls = 0;
  int lastAlpha = -1;
  int entered = 0, left = 0;
  std::array<sSystemMenuEntry, 4> entries{};

 protected:
  bool ApplyAlpha(int alpha) override {
    ++alphaCalls;
    lastAlpha = alpha;
    return QDialog::ApplyAlpha(alpha);
  }
  void OnMouseEntered() override { ++entered; }
  void OnMouseLeft() override { ++left; }
  std::array<sSystemMenuEntry, 4> GetSystemMenuEntries() const override { return entries; }
};

class QDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = new CProbeDialog;
    dialog->SetRegistryKey(kAreaCore, "Probe Dialog");
  }
  void TearDown() override {
    dialog->Destroy();
    Vyk::Test::Settle(50);
  }
  bool ShowAt(int x, int y, int w, int h) {
    dialog->SetSize(x, y, w, h);
    dialog->Show();
    return Vyk::Test::WaitFor([this, x, y] { return dialog->IsShownOnScreen() && dialog->GetPosition() == wxPoint(x, y); });
  }
  Registry::CScopedRegistryFolder registryFolder;
  CProbeDialog* dialog = nullptr;
};

TEST_F(QDialogTest, PositionComesBackOnlyFromTheCurrentVersion) {
  ASSERT_TRUE(ShowAt(120, 140, 320, 210));
  ASSERT_TRUE(dialog->SavePosition());
  const wxRect saved = dialog->GetScreenRect();

  dialog->SetSize(400, 300, 200, 150);
  ASSERT_TRUE(dialog->RestorePosition());
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetScreenRect() == saved; }));

  // A stored layout of version 2 is not this program's: the dialog stays where it is.
  ASSERT_TRUE(dialog->GetRegistry()->WriteDWord("Version", 2));
  dialog->SetSize(400, 300, 200, 150);
  Vyk::Test::Settle(50);
  const wxRect before = dialog->GetScreenRect();
  EXPECT_FALSE(dialog->RestorePosition());
  EXPECT_FALSE(dialog->RestorePlacement(true));
  Vyk::Test::Settle(50);
  EXPECT_EQ(dialog->GetScreenRect(), before);

  // A rectangle left of every monitor comes back to the primary screen's left edge.
  ASSERT_TRUE(SaveDialogRectangle(*dialog->GetRegistry(), {-700, 50, -400, 250}, false, false));
  ASSERT_TRUE(dialog->RestorePosition());
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetScreenRect() == wxRect(0, 50, 300, 200); }))
      << dialog->GetScreenRect().x << "," << dialog->GetScreenRect().y;
}

TEST_F(QDialogTest, PlacementRoundTripsAndKeepsALargerWindow) {
  ASSERT_TRUE(ShowAt(60, 80, 300, 200));
  ASSERT_TRUE(dialog->SavePlacement());
  dialog->SetSize(500, 400, 350, 250);
  Vyk::Test::Settle(50);
  // Without restoring the size, a stored rectangle smaller than the window is not applied.
  EXPECT_FALSE(dialog->RestorePlacement(false));
  EXPECT_TRUE(dialog->RestorePlacement(true));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetScreenRect() == wxRect(60, 80, 300, 200); }));
  // No key: nothing stored or read, the dialog stays.
  CProbeDialog* keyless = new CProbeDialog;
  EXPECT_EQ(keyless->GetRegistry(), nullptr);
  EXPECT_FALSE(keyless->SavePosition());
  EXPECT_FALSE(keyless->RestorePlacement(true));
  keyless->Destroy();
}

TEST_F(QDialogTest, TransparencyClampsAndIgnoresARepeat) {
  ASSERT_TRUE(ShowAt(100, 100, 300, 200));
  dialog->SetTransparency(150);
  EXPECT_EQ(dialog->GetTransparency(), 100);
  EXPECT_EQ(dialog->lastAlpha, 0);
  dialog->SetTransparency(0);
  EXPECT_EQ(dialog->lastAlpha, 255);
  dialog->SetTransparency(40);
  EXPECT_EQ(dialog->lastAlpha, 153);
  const int calls = dialog->alphaCalls;
  dialog->SetTransparency(40);
  EXPECT_EQ(dialog->alphaCalls, calls);
  EXPECT_EQ(calls, 3);
}

TEST_F(QDialogTest, CaptionGoesAndComesKeepingTheClientSize) {
  ASSERT_TRUE(ShowAt(100, 100, 300, 200));
  const wxSize client = dialog->GetClientSize();
  EXPECT_TRUE(dialog->IsCaptionShown());
  dialog->ShowCaption(false);
  EXPECT_FALSE(dialog->IsCaptionShown());
  EXPECT_FALSE(dialog->HasFlag(wxCAPTION));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetClientSize() == client; }));
  dialog->ShowCaption(false);
  dialog->ShowCaption(true);
  EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetClientSize() == client; }));
}

TEST_F(QDialogTest, MouseWatchAndSizeGrip) {
  dialog->WatchMouse(true);
  ASSERT_TRUE(ShowAt(100, 100, 300, 200));
  // Screen points from the window's rectangle: without a window manager the toolkit's
  // client-to-screen origin of a top-level window is not where the server put it.
  wxUIActionSimulator mouse;
  mouse.MouseMove(600, 600);
  Vyk::Test::Settle(300);
  const wxRect rect = dialog->GetScreenRect();
  mouse.MouseMove(rect.x + 50, rect.y + 50);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->entered == 1; }));
  EXPECT_TRUE(dialog->IsMouseInside());
  mouse.MouseMove(700, 700);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->left == 1; }));
  EXPECT_EQ(dialog->entered, 1);

  // The grip: the bottom-right corner, one scroll-bar width by one scroll-bar height.
  const wxSize client = dialog->GetClientSize();
  const wxSize grip = dialog->GetSizeGripSize();
  EXPECT_TRUE(dialog->HitsSizeGrip(wxPoint(client.x - 1, client.y - 1)));
  EXPECT_TRUE(dialog->HitsSizeGrip(wxPoint(client.x - grip.x, client.y - grip.y)));
  EXPECT_FALSE(dialog->HitsSizeGrip(wxPoint(client.x - grip.x - 1, client.y - 1)));
  const wxBitmap drawn = dialog->RenderSizeGrip();
  EXPECT_EQ(drawn.GetSize(), grip);

  // Dragging it makes the dialog larger by the distance dragged.
  const wxSize before = dialog->GetSize();
  CGuiScript script;
  script.MoveTo(dialog, client.x - 3, client.y - 3)
      .LeftDown()
      .MoveTo(dialog, client.x + 20, client.y + 10)
      .MoveTo(dialog, client.x + 37, client.y + 27)
      .LeftUp();
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return script.Finished() || script.TimedOut(); }, 20000));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return dialog->GetSize() == before + wxSize(40, 30); }))
      << dialog->GetSize().x << "x" << dialog->GetSize().y;
}

TEST_F(QDialogTest, WindowMenuEntriesInTheContextMenu) {
  // An entry without a text is skipped with its separator; the others follow Close.
  dialog->entries = {{{kStringWorking, 9001, false}, {0, 9002, true}, {kStringDone, 9003, true}, {}}};
  auto menu = dialog->BuildSystemMenu();
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  auto items = menu->GetMenuItems();
  EXPECT_EQ(items[0]->GetId(), wxID_CLOSE);
  EXPECT_EQ(items[1]->GetId(), 9001);
  EXPECT_EQ(items[1]->GetItemLabelText(), "Working...");
  EXPECT_TRUE(items[2]->IsSeparator());
  EXPECT_EQ(items[3]->GetId(), 9003);
  EXPECT_EQ(items[3]->GetItemLabelText(), GetMelvoString(kStringDone));

  // Choosing Close closes the dialog, as the window menu's Close does.
  ASSERT_TRUE(ShowAt(100, 100, 300, 200));
  wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
  dialog->GetEventHandler()->ProcessEvent(close);
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return !dialog->IsShown(); }));

  dialog->RemoveCloseCommand();
  EXPECT_TRUE(dialog->IsCloseCommandRemoved());
  menu = dialog->BuildSystemMenu();
  EXPECT_EQ(menu->FindItem(wxID_CLOSE), nullptr);
  EXPECT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(menu->GetMenuItems()[0]->GetId(), 9001);
  dialog->entries = {};
  EXPECT_EQ(dialog->BuildSystemMenu()->GetMenuItemCount(), 0u);
}

}  // namespace
