// The small controls in real windows: keys typed into the masked edit, items ticked in the check
// combo's dropped list by simulated clicks, the colour menu's swatches, the property host.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "CheckComboBox.h"
#include "ColorMenu.h"
#include "ControlBitmap.h"
#include "GuiActions.h"
#include "MaskedEdt.h"
#include "MelvoOptions.h"
#include "PropertyCtrl.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// The frame starts hidden, and the control tests call Show only after creating their controls.
// Controls are children of the frame and go when it is destroyed.
class SmallControls : public ::testing::Test {
 protected:
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "controls"); }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  bool Show() { return Vyk::Test::ShowFrame(*frame, 40, 40, 360, 240); }
  // The empty last step follows the caller's final action, so the script does not end with that
  // action itself. Both ends of the script stop the wait, and the second check names a stuck step.
  void Run(CGuiScript& script) {
    script.Step("done", [] {});
    script.Start();
    EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
    EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
  }

  wxFrame* frame = nullptr;
};

TEST_F(SmallControls, TypingIntoTheMaskedEditGivesTheMaskedText) {
  auto* edit = new CMaskedEdt(frame, wxID_ANY, CMaskedText::KindDms, wxPoint(10, 10), wxSize(240, -1));
  // The mask fixes 15 places: degrees at 0 to 2, minutes at 4 and 5, seconds from 7 to 12 and the
  // hemisphere at 14. Empty fields show zeros, with blanks before the degrees.
  edit->SetMask("ddd;mm;ss.sss W");
  EXPECT_EQ(edit->GetValue(), "  0;00;00.000 E");
  int textEvents = 0;
  // Bound after the mask is set, so that the first formatting does not count as typing.
  edit->Bind(wxEVT_TEXT, [&textEvents](wxCommandEvent&) { ++textEvents; });
  ASSERT_TRUE(Show());
  edit->SetFocus();
  edit->SetInsertionPoint(0);
  // Simulated keys go to whichever window has the focus, so typing must wait for it.
  ASSERT_TRUE(Vyk::Test::WaitFor([edit] { return edit->HasFocus(); }));

  CGuiScript script;
  // 's' is no hemisphere of a longitude: refused; 'w' is taken.
  for (int key : {'0', '1', '2', '3', '0', '4', '5', '1', '2', '3', 's', 'w'}) script.Key(key);
  // Only digits and letters were sent; the cursor passes the ';', the '.' and the blank by itself,
  // so 012, 30, 45 and 123 land in their own fields. The hemisphere keeps the case typed.
  script.Step("typed", [] {}, [edit] { return edit->GetValue() == "012;30;45.123 w"; });
  Run(script);
  EXPECT_EQ(edit->GetValue(), "012;30;45.123 w");
  // The insertion point ends behind the last of the 15 places.
  EXPECT_EQ(edit->GetInsertionPoint(), 15);
  const sMaskedAngle angle = edit->GetAngle();
  EXPECT_EQ(angle.degrees, 12);
  EXPECT_EQ(angle.minutes, 30);
  EXPECT_NEAR(angle.seconds, 45.123f, 1e-4);
  EXPECT_EQ(angle.hemisphere, 'w');
  EXPECT_GT(textEvents, 0);

  // Back behind the degrees: the left arrow skips the ';', backspace writes 0 and re-formats.
  edit->SetInsertionPoint(5);
  CGuiScript back;
  // From 5 the first arrow goes to 4, the start of the minutes; the next jumps over the ';' at 3
  // to 2.
  back.Key(WXK_LEFT, [edit] { return edit->GetInsertionPoint() == 4; });
  back.Key(WXK_LEFT, [edit] { return edit->GetInsertionPoint() == 2; });
  back.Key(WXK_RIGHT, [edit] { return edit->GetInsertionPoint() == 4; });
  // From 4, backspace passes the ';' and hits the last digit of the degrees: "012" becomes "010",
  // shown as " 10".
  back.Key(WXK_BACK, [edit] { return edit->GetValue() == " 10;30;45.123 w"; });
  Run(back);
  EXPECT_EQ(edit->GetValue(), " 10;30;45.123 w");

  // A decimal field: everything selected, "-", "2", "." and "5".
  auto* number = new CMaskedEdt(frame, wxID_ANY, CMaskedText::KindDouble, wxPoint(10, 60), wxSize(240, -1));
  number->SetMask("#####.##");
  number->SetDouble(12.5);
  EXPECT_EQ(number->GetValue(), "12.50");
  number->SetFocus();
  ASSERT_TRUE(Vyk::Test::WaitFor([number] { return number->HasFocus(); }));
  // Eight is the length of the mask, so the selection covers the whole field and the first key
  // replaces the old number.
  number->SetSelection(0, 8);
  CGuiScript typed;
  for (int key : {'-', '2', '.', '5'}) typed.Key(key);
  // "-2.5" is filled up to the two decimals of the mask.
  typed.Step("typed", [] {}, [number] { return number->GetValue() == "-2.50"; });
  Run(typed);
  EXPECT_DOUBLE_EQ(number->GetNumber(), -2.5);
}

TEST_F(SmallControls, CheckComboTicksItemsInTheDroppedList) {
  auto* combo = new CCheckComboBox(frame, wxID_ANY, wxPoint(10, 10), wxSize(240, -1));
  for (const char* text : {"Depth", "Flags", "Time", "Line"}) combo->AddString(text);
  // Only items 0 and 2 get a check box; item 3 stays without one for the selecting click further
  // down.
  combo->SetCheckable(0, true);
  combo->SetCheckable(2, true);
  combo->SetColors({Canvas::RGB(255, 0, 0), Canvas::RGB(0, 0, 255)});
  // The second argument is an index into the colour list, so item 0 gets blue, not red.
  combo->SetItemColor(0, 1);
  combo->SetItemColor(2, 2);  // past the end of the list: no swatch
  // Collects the item number of each event in order, so missing, doubled or swapped reports would
  // show.
  std::vector<int> reports;
  combo->Bind(wxEVT_COMBOBOX, [&reports](wxCommandEvent& e) { reports.push_back(e.GetInt()); });
  ASSERT_TRUE(Show());

  combo->Popup();
  wxWindow* list = combo->GetPopupControl()->GetControl();
  // The clicks are aimed at the list window, so it must be on screen first.
  ASSERT_TRUE(Vyk::Test::WaitFor([list] { return list->IsShownOnScreen(); }));
  Vyk::Test::Settle(100);
  const int row = combo->ItemHeight();
  CGuiScript script;
  // Clicks the middle of a row: with rows 20 high, item 2 is hit at y = 2 * 20 + 10 = 50.
  auto clickRow = [&](int item, std::function<bool()> until) {
    script.MoveTo(list, 30, item * row + row / 2).LeftDown().LeftUp(std::move(until));
  };
  clickRow(0, [combo] { return combo->GetCheck(0); });
  clickRow(2, [combo] { return combo->GetCheck(2); });
  // Item 0 is unticked and ticked again; unticking reports as well, hence 0, 2, 0, 0 with both
  // items ticked at the end.
  clickRow(0, [combo] { return !combo->GetCheck(0); });
  clickRow(0, [combo] { return combo->GetCheck(0); });
  Run(script);
  EXPECT_TRUE(combo->GetCheck(0));
  EXPECT_FALSE(combo->GetCheck(1));
  EXPECT_TRUE(combo->GetCheck(2));
  // The text joins the ticked items in list order with "; ". Ticking selects nothing, so the
  // current selection stays at -1.
  EXPECT_EQ(combo->GetValue(), "Depth; Time");
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(reports, (std::vector<int>{0, 2, 0, 0}));

  // The space bar toggles the item last clicked.
  CGuiScript keys;
  // Item 0 was clicked last, so the two key presses turn it off and on and add two more zeros to
  // the reports.
  keys.Key(WXK_SPACE, [combo] { return !combo->GetCheck(0); });
  keys.Key(WXK_SPACE, [combo] { return combo->GetCheck(0); });
  Run(keys);
  EXPECT_EQ(reports, (std::vector<int>{0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(combo->GetValue(), "Depth; Time");

  // A click on an item without a check box selects it and closes the list.
  CGuiScript select;
  select.MoveTo(list, 30, 3 * row + row / 2).LeftDown().LeftUp([combo] { return combo->GetCurSel() == 3; });
  Run(select);
  // The selection can be set before the list has closed, so the closing is waited for separately.
  EXPECT_TRUE(Vyk::Test::WaitFor([combo] { return !combo->IsPopupShown(); }));
  EXPECT_EQ(reports.back(), 3);
  // The text goes on showing the ticked items, not the selected "Line".
  EXPECT_EQ(combo->GetValue(), "Depth; Time");

  // Swatches: item 0 shows blue (colour 1); item 2's number lies past the list: none.
  const int width = 120;
  const Canvas::CImage withSwatch = combo->DrawItem(0, width, false, false);
  const Canvas::CImage withoutSwatch = combo->DrawItem(2, width, false, false);
  int blue = 0, other = 0;
  for (int y = 0; y < row; ++y)
    for (int x = 0; x < width; ++x) {
      // Each exact match adds 1. Blended pixels, such as the smoothed edges of text, do not match
      // and are not counted.
      blue += withSwatch.GetStraight(x, y) == Canvas::ArgbOf(Canvas::RGB(0, 0, 255));
      // Either colour of the list would betray a swatch on item 2, so both are counted.
      other += withoutSwatch.GetStraight(x, y) == Canvas::ArgbOf(Canvas::RGB(0, 0, 255)) ||
               withoutSwatch.GetStraight(x, y) == Canvas::ArgbOf(Canvas::RGB(255, 0, 0));
    }
  EXPECT_GT(blue, 4);
  EXPECT_EQ(other, 0);
}

TEST_F(SmallControls, ColorMenuItemsCarrySwatches) {
  wxMenu menu;
  menu.Append(100, "Dark red");
  menu.AppendSeparator();
  menu.Append(101, "Red");
  menu.Append(102, "Orange");
  CColorMenu colours;
  colours.Attach(&menu);
  // Colours are in COLORREF order, 0x00BBGGRR: 0x000080 is red 128, and 0x3183FD is red FD, green
  // 83, blue 31.
  EXPECT_EQ(colours.GetColor(100), 0x000080u);  // the first default colour
  EXPECT_EQ(colours.GetColor(101), 0x0000FFu);
  EXPECT_EQ(colours.GetColor(102), 0x3183FDu);
  // An id that is not in the menu gives 0.
  EXPECT_EQ(colours.GetColor(7), 0u);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());
  EXPECT_EQ(menu.FindItemByPosition(3)->GetId(), 102);  // items stay in their places

  const wxBitmap swatch = menu.FindItem(100)->GetBitmap();
  ASSERT_TRUE(swatch.IsOk());
  EXPECT_EQ(swatch.GetWidth(), 32);
  const wxImage image = swatch.ConvertToImage();
  const int middle = image.GetHeight() / 2;
  EXPECT_EQ(wxColour(image.GetRed(15, middle), image.GetGreen(15, middle), image.GetBlue(15, middle)),
            wxColour(0x80, 0, 0));
  ASSERT_TRUE(image.HasAlpha());
  // The swatch begins with a transparent margin: column 1 is clear, column 2 is the frame and
  // column 15 lies in the fill.
  EXPECT_EQ(image.GetAlpha(1, middle), 0);
  EXPECT_EQ(image.GetAlpha(2, middle), 255);
  const wxColour frameColour = wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT);
  EXPECT_EQ(Controls::ToColorRef(wxColour(image.GetRed(2, middle), image.GetGreen(2, middle),
                                          image.GetBlue(2, middle))),
            Controls::ToColorRef(frameColour));

  // A caller's list shorter than the menu: the last item has no swatch and colour 0.
  wxMenu second;
  second.Append(200, "One");
  second.Append(201, "Two");
  const std::vector<Canvas::COLORREF> one{Canvas::RGB(0, 128, 0)};
  CColorMenu short_list;
  short_list.Attach(&second, &one);
  EXPECT_EQ(short_list.GetColor(200), Canvas::RGB(0, 128, 0));
  EXPECT_EQ(short_list.GetColor(201), 0u);
  EXPECT_TRUE(second.FindItem(200)->GetBitmap().IsOk());
  EXPECT_FALSE(second.FindItem(201)->GetBitmap().IsOk());

  // The menu pops up with its swatches and closes on Escape.
  ASSERT_TRUE(Show());
  CGuiScript script;
  // An empty step puts some time between the start and the Escape key, so the menu can open.
  script.Step("wait", [] {});
  script.Key(WXK_ESCAPE);
  // The script must be running before PopupMenu, which returns only when the menu closes; the
  // Escape key has to arrive while it is open.
  script.Start();
  frame->PopupMenu(&menu, 20, 20);
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
}

TEST_F(SmallControls, OptionPropertyCtrlHostsOnePageAtATime) {
  CMelvoOptions options;
  auto* host = new COptionPropertyCtrl(frame, wxID_ANY, options, wxPoint(0, 0), wxSize(300, 200));
  int made = 0;
  CMelvoOptions* seen = nullptr;
  // The registration is not tied to this host, and the factory refers to locals of this test, so
  // it is taken out again at the end.
  COptionPropertyCtrl::RegisterPage(15, [&made, &seen](wxWindow* parent, CMelvoOptions& o) {
    ++made;
    seen = &o;
    return new wxPanel(parent, wxID_ANY);
  });
  ASSERT_TRUE(Show());
  // The host is created empty; the factory runs only when ShowPage asks for its kind.
  EXPECT_FALSE(host->PageCreated());
  ASSERT_TRUE(host->ShowPage(15));
  EXPECT_TRUE(host->PageCreated());
  // Comparing addresses shows that the page gets the caller's own options object and not a copy.
  EXPECT_EQ(seen, &options);
  wxWindow* page = host->GetHostedWindow();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetParent(), host);
  EXPECT_EQ(page->GetSize(), host->GetClientSize());
  EXPECT_TRUE(page->IsShown());

  host->SetSize(260, 150);
  // The size event may be handled later, so the page's new size is waited for.
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return host->GetHostedWindow()->GetSize() == host->GetClientSize(); }));

  // Showing a page again replaces the first; a kind without a page leaves none.
  ASSERT_TRUE(host->ShowPage(15));
  // The factory runs afresh for each showing, and the single child left shows that the earlier
  // page was destroyed.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(host->GetChildren().GetCount(), 1u);
  // ShowPage fails for a kind without a factory, but the page shown before is removed all the
  // same.
  EXPECT_FALSE(host->ShowPage(16));
  EXPECT_EQ(host->GetHostedWindow(), nullptr);
  EXPECT_EQ(host->GetChildren().GetCount(), 0u);
  EXPECT_EQ(host->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  COptionPropertyCtrl::UnregisterPage(15);
}

}  // namespace
