// The about box and the version list, opened under X and driven by simulated keys and clicks.

#include "AboutBoxes.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "GuiActions.h"

using Vyk::Test::CGuiScript;

namespace {

// Test programs and libraries are looked up in the folder given by the environment, or by bare
// name when it is not set.
std::string Bin(const std::string& name) {
  const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
  return bin ? std::string(bin) + "/" + name : name;
}

// The point is relative to the window; callers add the window's screen position before moving the
// mouse.
wxPoint Centre(wxWindow* w) { return wxPoint(w->GetSize().x / 2, w->GetSize().y / 2); }

}  // namespace

// With an owner: the "Other Apps" button is hidden and Escape does not close the box; OK does.
TEST(AppAboutBox, OwnedBoxKeepsOnEscape) {
  // A real, shown frame is needed, because passing an owner to DoModal is what hides the button
  // and blocks Escape.
  wxFrame owner(nullptr, wxID_ANY, "owner");
  ASSERT_TRUE(Vyk::Test::ShowFrame(owner, 10, 10, 200, 100));
  CAppAboutBox box(nullptr, "Licensed to the test");
  // Without this the box would show the version of the test program itself.
  box.SetProgram(Bin("BuildInfoProbeApp"));
  bool hidden = false, stayed = false;
  wxString text;
  CGuiScript script;
  // The focus is put on the box before Escape is sent, so that the key reaches it. The pause
  // before the next look gives a wrongly accepted Escape time to close the box.
  script.Step("opened", [] {}, [&] { return box.Window() && box.Window()->IsShown(); })
      .Step("look", [&] {
        hidden = !box.Window()->FindWindow(IDC_OTHER_APPS)->IsShown();
        text = static_cast<wxStaticText*>(box.Window()->FindWindow(IDC_VERSION_TEXT))->GetLabel();
        box.Window()->SetFocus();
      })
      .Key(WXK_ESCAPE)
      .Step("still open", [&] { Vyk::Test::Settle(200); stayed = box.Window() && box.Window()->IsShown(); })
      .Step("press OK", [&] {
        auto* ok = static_cast<wxButton*>(box.Window()->FindWindow(wxID_OK));
        // The click is sent to the button as an event, so this step does not depend on the mouse
        // position.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
      });
  // The script has to be started first, since DoModal does not return until the box closes.
  script.Start();
  const int result = box.DoModal(&owner);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(result, wxID_OK);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(stayed);
  // The version line is followed by text from the record and then by the custom string; values the
  // record leaves empty leave no gap.
  EXPECT_EQ(text, "Version :  2.1.0.15\nProbe program\nLicensed to the test");
}

// Without an owner: "Other Apps" opens the version list; each closes with its own key.
TEST(AppAboutBox, OtherAppsOpensTheVersionList) {
  CAppAboutBox box;
  box.SetProgram(Bin("BuildInfoProbeZero.so"));
  bool listed = false;
  wxWindow* other = nullptr;
  CGuiScript script;
  // The version list runs modally inside the about box, so it has to be gone before the about box
  // is ended.
  script.Step("opened", [] {}, [&] { return box.Window() && box.Window()->IsShown(); })
      .Step("find", [&] { other = box.Window()->FindWindow(IDC_OTHER_APPS); })
      .Step("click", [&] {
        // Here a real mouse click is simulated, which also shows that the button is visible and
        // reachable on screen.
        wxUIActionSimulator sim;
        sim.MouseMove(other->GetScreenPosition() + Centre(other));
        sim.MouseClick();
      }, [] { return Vyk::Test::FindShownTopLevel<CVersionAboutBox>() != nullptr; })
      .Step("listed", [&] {
        auto* list = Vyk::Test::FindShownTopLevel<CVersionAboutBox>();
        listed = list->List()->GetColumnCount() == 5 && list->List()->GetItemCount() > 0;
      })
      .Key(WXK_ESCAPE, [] { return Vyk::Test::FindShownTopLevel<CVersionAboutBox>() == nullptr; })
      .Step("close", [&] { box.Window()->EndModal(wxID_OK); });
  script.Start();
  box.DoModal();
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_TRUE(listed);
}

// Column clicks re-lay the columns in the model's order and sort the rows.
TEST(VersionAboutBox, ColumnClicksReorderAndSort) {
  CVersionAboutBox box(std::getenv("MELVO_TEST_BIN_DIR"), nullptr);
  // The names are given out of order, so finding the program in the first row shows that the list
  // was sorted by name on opening.
  box.ForceApps({"BuildInfoProbeZero.so", "BuildInfoProbeWide.so", "BuildInfoProbeApp"});
  wxString first, header, firstAfter;
  CGuiScript script;
  script.Step("opened", [] {}, [&] { return box.IsShown(); })
      .Step("click version", [&] {
        first = box.List()->GetItemText(0);
        wxListEvent click(wxEVT_LIST_COL_CLICK, IDC_VERSION_LIST);
        click.SetEventObject(box.List());
        // Before any click the shown positions equal the model's columns, so position 2 is the
        // version.
        click.m_col = 2;
        box.List()->GetEventHandler()->ProcessEvent(click);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        box.List()->GetColumn(0, column);
        header = column.GetText();
        // The first column now holds versions, so the item's own text is a version and no longer a
        // file name.
        firstAfter = box.List()->GetItemText(0);
      })
      .Step("OK", [&] {
        wxWindow* ok = box.FindWindow(wxID_OK);
        wxUIActionSimulator sim;
        sim.MouseMove(ok->GetScreenPosition() + Centre(ok));
        sim.MouseClick();
      }, [&] { return !box.IsShown(); });
  script.Start();
  box.ShowModal();
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(first, "BuildInfoProbeApp");
  EXPECT_EQ(header, "Version");
  EXPECT_EQ(firstAfter, "1.-25536.0.0");  // sorted by version text, bytes of lower case
}
