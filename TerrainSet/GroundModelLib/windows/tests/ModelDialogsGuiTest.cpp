// The import, update-mode and palette dialogs under X, driven through their controls.

#include "ModelDialogs.h"

#include <sqlite3.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <fstream>

#include "GuiActions.h"
#include "GuideStepWindows.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace {

// Builds the import, update-mode and palette dialogs directly, sets their public members, works
// their controls by simulated input or by direct calls, and then checks both the fields shown and
// the members read back. The palette chooser loads from a small SQLite file made from this script,
// while the colour bar dialog gets palettes built in memory. Calls that run a modal loop block the
// test, so whatever closes the dialog is queued or started before them. The script inserts id 7
// ahead of id 3, so insertion order cannot pass for order by name or by id.
const char kPalettes[] =
    "CREATE TABLE Palette (PaletteId INTEGER PRIMARY KEY, Name TEXT NOT NULL, LightCondition INTEGER NOT NULL,"
    " PaletteMode INTEGER NOT NULL, PaletteUse INTEGER NOT NULL);"
    "CREATE TABLE PaletteColour (PaletteId INTEGER NOT NULL, Depth REAL NOT NULL, Colour INTEGER NOT NULL);"
    "CREATE TABLE PaletteType (TypeId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
    "CREATE TABLE LightType (TypeId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
    "INSERT INTO Palette VALUES (7, 'Shallow blues', 0, 0, 0), (3, 'Deep reds', 0, 1, 0);"
    "INSERT INTO PaletteColour VALUES (7, 0, 16711680), (7, 10, 65280), (3, -1, 255), (3, 1, 128);"
    "INSERT INTO PaletteType VALUES (0, 'Depth');"
    "INSERT INTO LightType VALUES (0, 'Day');";

// One sqlite3_exec call runs the whole script, statement after statement. The connection is closed
// before the path is returned, so the dialog under test opens a finished file that no other handle
// holds.
std::string MakeDatabase(const Vyk::Test::CTempFolder& folder) {
  const std::string path = folder.File("palettes.db");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, kPalettes, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

}  // namespace

TEST(ImportDialog, CorrectionsTypedAndTheDisabledModeList) {
  CImportDlg dlg(nullptr);
  // The file range is set before InitDialog, which fills the controls from the members.
  dlg.m_fileMin[2] = 0;
  dlg.m_fileMax[2] = 100;
  dlg.InitDialog();
  dlg.Show();
  Vyk::Test::Settle(50);
  // Without EnableUpdateMode: the first mode, disabled, mode 0 after a read.
  EXPECT_EQ(dlg.List()->GetStringSelection(), "Overwrite with Latest Value");
  EXPECT_FALSE(dlg.List()->IsEnabled());
  EXPECT_EQ(dlg.List()->GetCount(), 3u);
  // Factor -2 and offset 10 typed on depth 0..100.
  dlg.Field(2011)->SetFocus();
  dlg.Field(2011)->SelectAll();
  wxUIActionSimulator sim;
  sim.Text("-2");
  Vyk::Test::Settle(50);
  // SetValue raises a text event as typing does, so the corrected range can follow without a
  // further call; ChangeValue would raise none.
  dlg.Field(2008)->SetValue("10");
  Vyk::Test::Settle(50);
  // Corrected depth is value times factor plus offset: 0 * -2 + 10 = 10 and 100 * -2 + 10 = -190.
  // The negative factor turns the range round, so the ends are swapped and the minimum field takes
  // -190.
  EXPECT_EQ(dlg.Field(2014)->GetValue(), "-190");
  EXPECT_EQ(dlg.Field(2017)->GetValue(), "10");
  ASSERT_TRUE(dlg.Read());
  EXPECT_EQ(dlg.m_mode, CGPM::UPD_OVERWRITE);
  EXPECT_DOUBLE_EQ(dlg.m_factor[2], -2);
  EXPECT_DOUBLE_EQ(dlg.m_correctedMin[2], -190);
  dlg.Hide();
}

TEST(ImportDialog, EnabledModeListAndAGridsCorners) {
  // Declared before the dialog, which is handed its address, so the grid is destroyed after it.
  CDTM grid(nullptr, Gridpt(10, 20, 0), 4, 2, 1.0, 1.0, 0.0, 0);
  grid.SetMinMaxDepth(-5, 15, 0.01, 0);
  CImportDlg dlg(nullptr);
  dlg.m_pDTM = &grid;
  dlg.EnableUpdateMode();
  dlg.InitDialog();
  EXPECT_TRUE(dlg.List()->IsEnabled());
  // The corner fields repeat the grid's origin (10, 20), and the two after them its depth range
  // -5..15.
  EXPECT_EQ(dlg.Field(2024)->GetValue(), "10");
  EXPECT_EQ(dlg.Field(2025)->GetValue(), "20");
  EXPECT_EQ(dlg.Field(2026)->GetValue(), "-5");
  EXPECT_EQ(dlg.Field(2027)->GetValue(), "15");
  // SetSelection raises no event in the toolkit, so the choice reaches m_mode through Read. Index
  // 2 is the maximum mode.
  dlg.List()->SetSelection(2);
  ASSERT_TRUE(dlg.Read());
  EXPECT_EQ(dlg.m_mode, CGPM::UPD_MAXIMUM);
}

TEST(UpdateModeDialog, ListOfThreeModes) {
  CUpdModeDlg dlg(nullptr);
  // Set to something other than the first entry, to show that the list does not follow the member;
  // Read then overwrites it from the list, where index 1 is the minimum mode.
  dlg.m_mode = CGPM::UPD_MAXIMUM;
  EXPECT_EQ(dlg.List()->GetStringSelection(), "Overwrite with Latest Value") << "the first mode, whatever the member";
  dlg.List()->SetSelection(1);
  dlg.Read();
  EXPECT_EQ(dlg.m_mode, CGPM::UPD_MINIMUM);
  EXPECT_EQ(dlg.List()->GetString(2), "Store Maximum Depth");
}

TEST(PaletteChoice, ListSelectionDoubleClickAndCancel) {
  Vyk::Test::CTempFolder folder;
  const std::string db = MakeDatabase(folder);
  {
    // The inner scope destroys this dialog before GetDepthPalette opens its own, so the later
    // search for a shown dialog cannot find this one.
    CSelectPaletteDlg dlg(db, nullptr);
    ASSERT_EQ(dlg.List()->GetCount(), 2u);
    EXPECT_EQ(dlg.List()->GetString(0), "Deep reds") << "sorted";
    EXPECT_EQ(dlg.m_selectedName, "Deep reds") << "the first record (by id)";
    ASSERT_NE(dlg.Palette(), nullptr);
    // The preview holds the same pointer as the dialog, so it has to be repointed whenever the
    // selection loads another palette; this is checked again after the click.
    EXPECT_EQ(dlg.Preview()->m_pPalette, dlg.Palette());
    EXPECT_EQ(dlg.Palette()->GetColorCount(), 2);
    dlg.Show();
    Vyk::Test::Settle(50);
    // "Shallow blues" clicked, then double-clicked: OK with that palette.
    wxPoint item(-1, -1);
    // Probes down the list one pixel at a time until item 1 is hit, then aims 4 pixels further
    // down, inside the row instead of on its edge. If the item is never hit, y stays -1 and the
    // assertion below stops the test.
    for (int y = 0; y < dlg.List()->GetClientSize().y && item.y < 0; ++y)
      if (dlg.List()->HitTest(wxPoint(10, y)) == 1) item = wxPoint(10, y + 4);
    ASSERT_GE(item.y, 0) << "the second item is on screen";
    wxUIActionSimulator sim;
    sim.MouseMove(dlg.List()->ClientToScreen(item));
    Vyk::Test::Settle(50);
    sim.MouseClick();
    // A click selects: the list's text becomes the name and the palette follows.
    ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg.m_selectedName == "Shallow blues"; }));
    EXPECT_EQ(dlg.Preview()->m_pPalette, dlg.Palette());
    // The toolkit's list takes a double click as an activation; its handler closes with OK.
    dlg.OnDblclkPalette();
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dlg.m_selectedName, "Shallow blues");
    ASSERT_NE(dlg.Palette(), nullptr);
    double lo = 0, hi = 0;
    // The range 0..10 belongs to "Shallow blues"; "Deep reds" spans -1..1, so a palette left over
    // from the first selection would fail here.
    dlg.Palette()->GetDepthRange(&lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 10);
  }
  // GetDepthPalette after Cancel: null.
  wxTheApp->CallAfter([] {
    // Queued before the blocking call and run inside its modal loop. The dialog is created within
    // GetDepthPalette, so it can only be reached by searching the shown windows.
    if (auto* shown = Vyk::Test::FindShownTopLevel<CSelectPaletteDlg>()) shown->Cancel();
  });
  EXPECT_EQ(GetDepthPalette(db), nullptr);
}

TEST(PaletteChoice, UnreadableDatabaseSaysSoAndGivesNothing) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  Vyk::Test::CTempFolder folder;
  const std::string bad = folder.File("not-a-database.db");
  { std::ofstream(bad) << "not sqlite at all, just text"; }
  // The recording sink receives the message, so it can be checked here with no message box waiting
  // for an answer.
  EXPECT_EQ(GetDepthPalette(bad), nullptr);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text, "No palettes found in this database.");
  EXPECT_EQ(Vyk::Test::FindShownTopLevel<CSelectPaletteDlg>(), nullptr);
}

namespace {

// What the screen shows at (x, y) of the window's client area.
wxColour ScreenPixel(wxWindow* window, int x, int y) {
  wxScreenDC screen;
  wxBitmap bitmap(1, 1);
  wxMemoryDC memory(bitmap);
  const wxPoint at = window->ClientToScreen(wxPoint(x, y));
  memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
  // The bitmap must be released from the memory DC before its pixels are read.
  memory.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

}  // namespace

// Frame 4000 of 60 x 100 pixels: a black frame around rows 1..98, each row the colour of the
// depth at its middle. Depths 0 (green 255) to 100 (red 200, green 55): row r is at depth r + 0.5,
// so red 2r + 1 and green 254 - 2r.
TEST(PaletteShowDialog, ColourBarInItsFramePixelByPixel) {
  CDBDepthPalette palette;
  palette.InsertDepthColor(0, Vyk::Canvas::RGB(0, 255, 0));
  palette.InsertDepthColor(100, Vyk::Canvas::RGB(200, 55, 0));
  CPaletteShowDlg dlg(nullptr);
  EXPECT_EQ(dlg.GetId(), 4000);
  EXPECT_EQ(dlg.GetTitle(), "Dialog");
  EXPECT_EQ(dlg.Frame()->GetId(), 4000);
  ASSERT_EQ(dlg.Frame()->GetClientSize(), wxSize(60, 100));
  auto* close = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetLabel(), "Close");
  dlg.m_pPalette = &palette;
  dlg.Show();
  // The image gets its height of 100 once the frame has painted, so no pixel is read before that.
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg.LastImage().Height() == 100; }));
  // Held by reference, so the rgb lambda also sees the later repaint without a palette.
  const Vyk::Canvas::CImage& image = dlg.LastImage();
  auto rgb = [&](int x, int y) {
    const Vyk::Canvas::ARGB p = image.GetStraight(x, y);
    return Vyk::Canvas::RGB(Vyk::Canvas::RedOf(p), Vyk::Canvas::GreenOf(p), Vyk::Canvas::BlueOf(p));
  };
  for (int x : {0, 59}) EXPECT_EQ(rgb(x, 50), 0u) << "side " << x;
  for (int y : {0, 99}) EXPECT_EQ(rgb(30, y), 0u) << "edge " << y;
  // Rows 1 and 98 touch the black frame, and columns 1 and 58 below do the same at the sides, so a
  // frame thicker than one pixel would show.
  for (int r : {1, 10, 49, 50, 98}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rgb(1, r), Vyk::Canvas::RGB(2 * r + 1, 254 - 2 * r, 0));
    EXPECT_EQ(rgb(58, r), Vyk::Canvas::RGB(2 * r + 1, 254 - 2 * r, 0));
  }
  // What the screen shows is what was drawn.
  Vyk::Test::Settle(100);
  // Row 10 lies at depth 10.5: red 2 * 10.5 = 21, green 255 - 21 = 234.
  EXPECT_EQ(ScreenPixel(dlg.Frame(), 30, 10), wxColour(21, 234, 0));
  EXPECT_EQ(ScreenPixel(dlg.Frame(), 0, 10), wxColour(0, 0, 0));
  // Without a palette the frame is white only.
  dlg.m_pPalette = nullptr;
  // Changing the pointer alone repaints nothing. The corner pixel was black, so its turning white
  // shows that the new paint has happened.
  dlg.Frame()->Refresh();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return rgb(0, 0) == 0xFFFFFFu; }));
  for (int y : {0, 10, 99})
    for (int x : {0, 30, 59}) EXPECT_EQ(rgb(x, y), 0xFFFFFFu) << x << "," << y;
  dlg.Hide();
}

TEST(PaletteShowDialog, CloseEndsItWithOk) {
  CDBDepthPalette palette;
  palette.InsertDepthColor(0, 0x0000FF);
  palette.InsertDepthColor(10, 0xFF00FF);
  CPaletteShowDlg dlg(nullptr);
  dlg.m_pPalette = &palette;
  Vyk::Test::CGuiScript script;
  // This step does nothing but wait until the dialog is shown and painted, so the click that
  // follows lands on a laid-out button.
  script.Step("shown", [] {}, [&] { return dlg.IsShown() && dlg.LastImage().Height() == 100; })
      .Step("Close", [&] {
        wxWindow* close = dlg.FindWindow(wxID_OK);
        wxUIActionSimulator sim;
        sim.MouseMove(close->GetScreenPosition() + wxPoint(close->GetSize().x / 2, close->GetSize().y / 2));
        sim.MouseClick();
      }, [&] { return !dlg.IsShown(); });
  // Started before ShowModal, which does not return until the dialog is closed.
  script.Start();
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
}
