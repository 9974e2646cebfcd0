/*
 * Drives a QGridCtrl in a real frame: cells are given a kind, a mask or a colour combo, then read
 * back as plans, values and pixels. The fixture builds a fresh 5 by 4 grid for each test. User
 * input is queued as script steps, often with a condition to wait for, and plays once the script
 * is started and waited on. Steps and event handlers capture the test's locals by reference, so
 * results travel through those variables and are checked during or after the run. The edit mask
 * factory is set outside the grid and therefore has to be reset between tests.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GuiActions.h"
#include "QGridCtrl.h"

using namespace Vyk;
using namespace Vyk::GridCells;
using Vyk::Test::CGuiScript;

namespace {

// A mask that takes digits only and pads the text to three places.
class CDigitsMask : public IGridEditMask {
 public:
  // The text so far and the position are ignored, so this mask does not limit the length.
  bool AcceptChar(const std::string&, std::size_t, char ch) const override { return ch >= '0' && ch <= '9'; }
  // Padding goes in front: "7" becomes "00" + "7" = "007". Text of three or more characters must
  // return early, because 3 - text.size() is unsigned and would wrap to a huge count.
  std::string Complete(const std::string& text) const override {
    return text.size() >= 3 ? text : std::string(3 - text.size(), '0') + text;
  }
};

class GridWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "grid");
    grid = new QGridCtrl(frame);
    // The grid gets only a raw pointer, so the fixture owns the list; its members are destroyed
    // after TearDown has destroyed the frame.
    images = std::make_unique<wxImageList>(8, 8);
    // Sixteen images make 0 to 15 the valid image numbers; the image cell test depends on this
    // count.
    for (int i = 0; i < 16; ++i) {
      wxBitmap bitmap(8, 8);
      images->Add(bitmap);
    }
    // Five rows and four columns, of which the first row and the first column are fixed and
    // read-only.
    grid->Setup(5, 4, 1, 1, images.get(), false);
    // A width of 90 leaves 45 on either side of a cell's centre, so a click 30 to the left of it
    // still hits the same cell.
    for (int c = 0; c < 4; ++c) grid->SetColSize(c, 90);
    // A fatal failure here makes gtest skip the test body, while TearDown still runs.
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 400, 200));
  }
  void TearDown() override {
    // An installed factory would otherwise stay in force for the next test, since it does not
    // belong to the grid.
    SetGridEditMaskFactory({});
    // Destroying a top-level window is deferred in wxWidgets, so the pause gives the event loop a
    // chance to delete the frame and its child grid.
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Waits for either end of the script, so that a stuck step ends in a message naming that step
  // and not just in a failed wait.
  void Run(CGuiScript& script) {
    script.Start();
    EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
    EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  }
  // CellToRect gives unscrolled grid coordinates; CalcScrolledPosition turns them into positions
  // in the grid window, which the mouse steps need.
  wxPoint CellCentre(int row, int col, int dx = 0) const {
    const wxRect r = grid->CellToRect(row, col);
    return grid->CalcScrolledPosition(wxPoint(r.x + r.width / 2 + dx, r.y + r.height / 2));
  }
  // Four pixels inside the right edge, where the small button sits: a cell from x = 90 with width
  // 90 ends at 179 and gives 175.
  wxPoint CellRightEdge(int row, int col) const {
    const wxRect r = grid->CellToRect(row, col);
    return grid->CalcScrolledPosition(wxPoint(r.GetRight() - 4, r.y + r.height / 2));
  }

  wxFrame* frame = nullptr;
  QGridCtrl* grid = nullptr;
  std::unique_ptr<wxImageList> images;
};

TEST_F(GridWindow, TypedCellsFromBitsAndTheirClicks) {
  EXPECT_EQ(grid->GetNumberRows(), 5);
  EXPECT_EQ(grid->GetNumberCols(), 4);
  EXPECT_TRUE(grid->IsReadOnly(0, 2));  // fixed row
  EXPECT_TRUE(grid->IsReadOnly(3, 0));  // fixed column

  // With kHighlight the cell keeps its text and gets a small "..." button at the right; without
  // it, as in the next cell, one "Browse..." button fills the whole cell.
  grid->SetCellType(1, 1, kBrowseButton | kHighlight, "file.txt");
  grid->SetCellType(1, 2, kBrowseButton, "file.txt");
  grid->SetCellType(1, 3, kLink, "https://example.org");
  // The image number comes from the text: -21 ends as image 5, which fits 21 modulo the 16 images
  // with the sign dropped.
  grid->SetCellType(2, 1, kImageFromText, "-21");
  grid->SetCellType(2, 2, kCheck, "on");
  grid->SetCellType(2, 3, kCheck | kDisabled, "off");
  // Only the two browse cells count; the link, image and check cells add no button data.
  EXPECT_EQ(grid->ButtonDataCount(), 2u);

  auto small = grid->GetCellInfo(1, 1);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->plan.buttons.size(), 1u);
  EXPECT_EQ(small->plan.buttons[0].text, "...");
  EXPECT_EQ(small->plan.buttons[0].placement, EButtonPlace::Right);
  EXPECT_EQ(grid->GetCellValue(1, 1), "file.txt");
  auto browse = grid->GetCellInfo(1, 2);
  ASSERT_EQ(browse->plan.buttons.size(), 1u);
  EXPECT_EQ(browse->plan.buttons[0].text, "Browse...");
  EXPECT_EQ(browse->plan.buttons[0].placement, EButtonPlace::WholeCell);
  EXPECT_EQ(grid->GetCellInfo(1, 3)->plan.cellClass, ECellClass::Hyperlink);
  EXPECT_EQ(grid->GetCellInfo(2, 1)->image, 5);
  grid->SetCellType(2, 1, kImageFromText, "");  // an empty text leaves the image
  EXPECT_EQ(grid->GetCellInfo(2, 1)->image, 5);
  // Here the image number is passed directly as the last argument, so the empty text does not
  // matter.
  grid->SetCellType(2, 1, kPlain, "", 0, 0, 3);
  EXPECT_EQ(grid->GetCellInfo(2, 1)->image, 3);
  // A check cell is read-only for the cell editor and still toggles on a click, as the script
  // below shows.
  EXPECT_TRUE(grid->IsReadOnly(2, 2));

  // The free setter on a plain grid: 0x4000 is a full-cell button "...".
  auto* plain = new wxGrid(frame, wxID_ANY, wxPoint(0, 150), wxSize(200, 40));
  plain->CreateGrid(1, 1);
  CBtnDataBase shared;
  // The same kLink bit that makes a hyperlink through the grid's own SetCellType makes a button
  // here, and the button lands in the caller's data store.
  SetGridCellType(plain, &shared, 0, 0, kLink, "");
  auto free = GridCellInfo(*plain, 0, 0);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->plan.cellClass, ECellClass::Button);
  ASSERT_EQ(shared.buttons.size(), 1u);
  EXPECT_EQ(shared.buttons[0].text, "...");

  // -1 means no button event yet; zero cannot serve for that because it is the number the clicked
  // button reports.
  int clicked = -1;
  int clickedCol = -1;
  std::string link;
  int changes = 0;
  grid->Bind(wxEVT_QGRID_BUTTON, [&](wxGridEvent& e) {
    clicked = e.GetInt();
    clickedCol = e.GetCol();
  });
  grid->Bind(wxEVT_QGRID_LINK, [&](wxGridEvent& e) { link = e.GetString().ToStdString(); });
  // Counts committed changes, to show that the enabled check box causes exactly one and the
  // disabled one none. Skip lets other handlers see the event too.
  grid->Bind(wxEVT_GRID_CELL_CHANGED, [&](wxGridEvent& e) {
    ++changes;
    e.Skip();
  });

  wxWindow* window = grid->GetGridWindow();
  const wxPoint textPart = CellCentre(1, 1, -30);
  const wxPoint dots = CellRightEdge(1, 1);
  // The box is drawn near the cell's left edge, so the click is aimed from the top left corner and
  // not from the centre.
  const wxPoint check = grid->CalcScrolledPosition(grid->CellToRect(2, 2).GetTopLeft()) + wxPoint(8, 10);
  const wxPoint disabledCheck = grid->CalcScrolledPosition(grid->CellToRect(2, 3).GetTopLeft()) + wxPoint(8, 10);
  CGuiScript script;
  script.MoveTo(window, textPart.x, textPart.y).LeftDown().LeftUp();
  // Waiting for the cursor proves that the click has been handled; only then does the next step's
  // check that no button fired mean anything.
  script.Step("text part is no button", [] {}, [&] { return grid->GetGridCursorCol() == 1; });
  script.Step("check text", [&] { EXPECT_EQ(clicked, -1); });
  script.MoveTo(window, dots.x, dots.y).LeftDown().LeftUp([&] { return clicked == 0; });
  script.MoveTo(window, CellCentre(1, 3).x, CellCentre(1, 3).y).LeftDown().LeftUp([&] { return !link.empty(); });
  script.MoveTo(window, check.x, check.y).LeftDown().LeftUp([&] { return grid->GetCellInfo(2, 2)->checked; });
  // Nothing is expected to change, so there is no condition to wait for; the state is checked
  // after the run.
  script.MoveTo(window, disabledCheck.x, disabledCheck.y).LeftDown().LeftUp();
  Run(script);
  EXPECT_EQ(clickedCol, 1);
  EXPECT_EQ(link, "https://example.org");
  EXPECT_TRUE(grid->GetCellInfo(2, 2)->checked);
  EXPECT_FALSE(grid->GetCellInfo(2, 3)->checked);
  EXPECT_EQ(changes, 1);

  EXPECT_TRUE(grid->GetCheck(2, 2));
  // Asking a cell that is no check cell gives false.
  EXPECT_FALSE(grid->GetCheck(1, 1));

  // Combo, date and time cells.
  grid->SetCellType(3, 1, kCombo, "Feet", 0, 0, -1, {"Metres", "Feet"}, {10, 20});
  auto combo = grid->GetCellInfo(3, 1);
  ASSERT_TRUE(combo && combo->combo);
  // Texts and data numbers are parallel lists: "Feet" is the second text and so gives the second
  // number, 20.
  EXPECT_EQ(combo->combo->DataOfText(grid->GetCellValue(3, 1).ToStdString()), 20);
  EXPECT_FALSE(grid->IsReadOnly(3, 1));
  // A date as early as 1850 leaves the cell text empty.
  const wxDateTime old(1, wxDateTime::Jan, 1850);
  grid->SetCellType(3, 2, kShortDate, "", 0, 0, -1, {}, {}, &old);
  EXPECT_EQ(grid->GetCellValue(3, 2), "");
  // "%X" is the locale's time format, so the expected text is built with the same call and not
  // written out.
  const wxDateTime day(24, wxDateTime::Dec, 2026, 13, 5, 0);
  grid->SetCellType(3, 3, kTime, "", 0, 0, -1, {}, {}, &day);
  EXPECT_EQ(grid->GetCellValue(3, 3), day.Format("%X"));
  EXPECT_EQ(grid->GetCellInfo(3, 3)->plan.dateStyle, EDateStyle::Time);

  grid->Clear();
  EXPECT_EQ(grid->ButtonDataCount(), 0u);
  EXPECT_EQ(grid->GetNumberRows(), 0);
}

TEST_F(GridWindow, TypedValuesEditedAndRepaired) {
  int32_t number = 7;
  grid->SetCellValue(1, 1, " 42 ");
  EXPECT_TRUE(grid->GetIntValue(1, 1, number, false));
  EXPECT_EQ(number, 42);
  // Text that is no number is refused and the cell is rewritten from the variable, which still
  // holds 42 from the read before.
  grid->SetCellValue(1, 1, "4x");
  EXPECT_FALSE(grid->GetIntValue(1, 1, number, false));
  EXPECT_EQ(grid->GetCellValue(1, 1), "42");
  // A negative number is refused here but still stored, so a false result does not mean that the
  // variable kept its old value.
  grid->SetCellValue(1, 1, "-3");
  EXPECT_FALSE(grid->GetIntValue(1, 1, number, false));
  EXPECT_EQ(number, -3);
  // This exceeds the int32_t maximum of 2147483647, so the variable stays at -3 and the cell is
  // repaired from it.
  grid->SetCellValue(1, 1, "3000000000");
  EXPECT_FALSE(grid->GetIntValue(1, 1, number, true));
  EXPECT_EQ(grid->GetCellValue(1, 1), "-3");

  float real = 1.5f;
  // The repair writes the variable's 1.5 with two decimals.
  grid->SetCellValue(1, 2, "abc");
  EXPECT_FALSE(grid->GetFloatValue(1, 2, real));
  EXPECT_EQ(grid->GetCellValue(1, 2), "1.50");

  // Typing into a plain cell, then reading it typed.
  SetGridEditMaskFactory([](const std::string&, int, uint32_t) { return std::make_unique<CDigitsMask>(); });
  CGridCellMaskedEdit masked;
  // The factory ignores its arguments, so the mask text does not decide which keys are taken;
  // CDigitsMask does.
  masked.mask = "###";
  grid->SetMaskedCell(2, 2, masked);
  EXPECT_EQ(grid->GetCellInfo(2, 2)->plan.cellClass, ECellClass::MaskedEdit);

  // Keys go to the editor only once it has the focus: under load the focus can come later than
  // the editor is shown.
  const auto editing = [&](int row, int col) {
    if (!grid->IsCellEditControlShown()) return false;
    // GetCellEditor hands out a counted reference, which DecRef must give back after the control
    // has been compared with the focus window.
    wxGridCellEditor* editor = grid->GetCellEditor(row, col);
    const bool focused = editor && editor->GetControl() && wxWindow::FindFocus() == editor->GetControl();
    if (editor) editor->DecRef();
    return focused;
  };
  CGuiScript script;
  // The order matters: EnableCellEditControl opens the editor of the cell under the cursor, so the
  // cursor must be placed first.
  script.Step("edit 1,1", [&] {
    grid->SetFocus();
    grid->SetGridCursor(1, 1);
    grid->EnableCellEditControl();
  }, [&] { return editing(1, 1); });
  // The cell holds "-3" from the repair above: End and two backspaces empty it, and 5 and 6 make
  // "56". Return closes the editor, which the step waits for.
  script.Key(WXK_END).Key(WXK_BACK).Key(WXK_BACK).Key('5').Key('6').Key(WXK_RETURN,
                                                                         [&] { return !grid->IsCellEditControlShown(); });
  script.Step("edit masked", [&] {
    grid->SetGridCursor(2, 2);
    grid->EnableCellEditControl();
  }, [&] { return editing(2, 2); });
  // 'A' is refused by AcceptChar and '7' is taken; on Return Complete pads it to "007".
  script.Key('A').Key('7').Key(WXK_RETURN, [&] { return !grid->IsCellEditControlShown(); });
  Run(script);
  EXPECT_TRUE(grid->GetIntValue(1, 1, number, false));
  EXPECT_EQ(number, 56);
  EXPECT_EQ(grid->GetCellValue(2, 2), "007");
}

TEST_F(GridWindow, VgaColourCellChosenInItsListAndColumnsFitted) {
  // The test keeps its own share of the combo, so a choice made in the cell's list can be read
  // through vga afterwards.
  auto vga = std::make_shared<CVgaCombo>();
  vga->SetValue(12);
  grid->SetColourCell(1, 1, vga);
  EXPECT_EQ(grid->GetCellValue(1, 1), "Red");
  EXPECT_GT(vga->GetMeasuredWidth(), 32);

  vga->SetValue(0);  // the list opens at its top
  // Filled in by the condition of the drop-down step; later steps rely on it.
  CComboBoxColor* list = nullptr;
  CGuiScript script;
  script.Step("open the list", [&] {
    grid->SetFocus();
    grid->SetGridCursor(1, 1);
    grid->EnableCellEditControl();
  }, [&] { return grid->IsCellEditControlShown(); });
  script.Step("the list drops down", [] {}, [&] {
    wxGridCellEditor* editor = grid->GetCellEditor(1, 1);
    list = dynamic_cast<CComboBoxColor*>(editor->GetControl());
    editor->DecRef();
    return list != nullptr && list->IsPopupShown();
  });
  script.Step("check the entries", [&] {
    // Value -1 comes first in the list and the colours follow, so value n is entry n + 1 and value
    // 0 selects entry 1. A failed ASSERT leaves only this lambda, not the test.
    ASSERT_EQ(list->Entries().size(), 17u);
    EXPECT_EQ(list->GetString(0), "<Use own color>");
    EXPECT_EQ(list->GetString(1), "Black");
    EXPECT_EQ(list->GetSelection(), 1);
  });
  // A click on the first entry chooses it and ends the edit.
  script.Step("move to the first entry", [&] {
    // The position is worked out inside the step because the list does not exist while the script
    // is being queued. The simulator wants screen coordinates.
    wxWindow* popup = list->GetPopupControl()->GetControl();
    const wxPoint at = popup->ClientToScreen(wxPoint(30, list->OnMeasureItem(0) / 2));
    wxUIActionSimulator().MouseMove(at);
  });
  script.LeftDown().LeftUp([&] { return !grid->IsCellEditControlShown(); });
  Run(script);
  EXPECT_EQ(vga->GetValue(), -1);
  EXPECT_EQ(grid->GetCellValue(1, 1), "<Use own color>");

  // The colour cell draws its swatch through the canvas: the chosen colour in the first quarter.
  vga->SetValue(12);
  {
    // A quarter of 120 is 30, so (15, 12) lies well inside the swatch and (2, 2) on the corner of
    // its frame.
    const wxRect cell(0, 0, 120, 24);
    wxBitmap bitmap(cell.width, cell.height, 24);
    wxMemoryDC memory(bitmap);
    // Both the attribute and the renderer come with a counted reference and are released after
    // drawing.
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(1, 1);
    wxGridCellRenderer* renderer = attr->GetRenderer(grid, 1, 1);
    renderer->Draw(*grid, *attr, memory, cell, 1, 1, false);
    renderer->DecRef();
    attr->DecRef();
    // The bitmap must be released from the DC before it is converted.
    memory.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(15, 12), 255);  // quarter 30: swatch 2..27
    EXPECT_EQ(image.GetGreen(15, 12), 0);
    EXPECT_EQ(image.GetBlue(15, 12), 0);
    EXPECT_EQ(image.GetRed(2, 2) + image.GetGreen(2, 2) + image.GetBlue(2, 2), 0);  // black frame
  }

  // Column 0 keeps its width without fixed-column expansion, also with no fixed columns.
  grid->Setup(2, 3, 0, 0, nullptr, false);
  // Three columns of 30 take 90 pixels, less than the window, so there is width left to share out.
  for (int c = 0; c < 3; ++c) grid->SetColSize(c, 30);
  grid->SetCellValue(0, 1, "a");
  grid->SetCellValue(0, 2, "a much longer text");
  grid->FitColumnsToWidth(false, true);
  EXPECT_EQ(grid->GetColSize(0), 30);
  // Column 0 stays at 30 and the other two fill the rest of the client width exactly, the longer
  // text getting more.
  EXPECT_EQ(grid->GetColSize(1) + grid->GetColSize(2) + 30, grid->GetGridWindow()->GetClientSize().x);
  EXPECT_GT(grid->GetColSize(2), grid->GetColSize(1));
  for (int c = 0; c < 3; ++c) grid->SetColSize(c, 30);
  grid->FitColumnsToWidth(true, false);  // evenly, column 0 included
  EXPECT_GT(grid->GetColSize(0), 30);
  // An even share of whole pixels may leave a remainder, so one pixel of difference is allowed.
  EXPECT_LE(std::abs(grid->GetColSize(0) - grid->GetColSize(2)), 1);
  grid->AutoSizeColumnWidth(2);
  EXPECT_EQ(grid->GetColSize(2), grid->NaturalColumnWidth(2));
}

}  // namespace
