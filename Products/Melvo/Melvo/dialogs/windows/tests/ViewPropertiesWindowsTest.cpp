// The view properties dialog in a real window: cells typed and ticked, colours chosen or
// cancelled, Apply, OK and Cancel; the options compared with ones built by hand.

#include <gtest/gtest.h>
#include <wx/button.h>

#include <fstream>
#include <optional>

#include "GuiActions.h"
#include "PropertyCtrl.h"
#include "QGridCtrl.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "ZLD.h"
#include "ViewPropertiesWindows.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

void RunScript(CGuiScript& script) {
  script.Step("done", [] {});
  script.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 30000));
  EXPECT_FALSE(script.TimedOut()) << "stuck at " << script.StuckAt();
}

// The grid gives cell rectangles in unscrolled coordinates, while the mouse is moved relative to
// the grid window, so the scroll offset is taken off here.
wxPoint CellCentre(QGridCtrl* grid, int row, int col) {
  const wxRect r = grid->CellToRect(row, col);
  return grid->CalcScrolledPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}
// A point 8 pixels right of and 10 below the cell's top left corner, where the tests click to
// toggle a tick.
wxPoint CheckPoint(QGridCtrl* grid, int row, int col) {
  return grid->CalcScrolledPosition(grid->CellToRect(row, col).GetTopLeft()) + wxPoint(8, 10);
}

// Types text into a settings cell and ends the edit with Return.
void Type(CGuiScript& script, QGridCtrl* grid, int row, const std::string& text) {
  script.Step("edit", [grid, row] {
    grid->SetFocus();
    grid->SetGridCursor(row, 1);
    grid->EnableCellEditControl();
  }, [grid] { return grid->IsCellEditControlShown(); });
  // The caret goes to the end and twelve backspaces empty the edit. A value of more than twelve
  // characters would keep its beginning; "80000" is well inside the limit.
  script.Key(WXK_END);
  for (int i = 0; i < 12; ++i) script.Key(WXK_BACK);
  for (char c : text) script.Key(c);
  // The editor being hidden again shows that Return has ended the edit; only then may the next
  // step touch the grid.
  script.Key(WXK_RETURN, [grid] { return !grid->IsCellEditControlShown(); });
  script.Step("settle", [] {}, [] { return true; });
}

// Leaves a text in a cell as its edit would.
void Choose(QGridCtrl* grid, int row, const std::string& text) {
  // SetCellValue raises no event by itself, so the change event is sent by hand for the page to
  // take the value over.
  grid->SetCellValue(row, 1, text);
  wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, 1);
  grid->GetEventHandler()->ProcessEvent(changed);
}

// Gives null when the hosted page is of another type. The tests fetch it again after each
// ShowPage, since the page shown may be a different window.
template <class Page>
Page* Current(CDiaViewProperties* dialog) {
  return dynamic_cast<Page*>(dialog->PageArea()->GetHostedWindow());
}

bool ShowDialog(wxDialog* dialog) {
  dialog->SetPosition(wxPoint(30, 30));
  dialog->Show();
  const bool shown = Vyk::Test::WaitFor([&] { return dialog->IsShownOnScreen(); }, 15000);
  Vyk::Test::Settle(150);
  return shown;
}

}  // namespace

TEST(ViewPropertiesWindow, PagesEditedAppliedAndClosedWithOk) {
  Registry::CScopedRegistryFolder registry;
  CMelvoOptions options;
  int applied = 0;
  // Empty stands for a cancelled colour dialog, a value for a chosen colour. The chooser below
  // captures it by reference, so the test can change the answer later.
  std::optional<int32_t> nextColour;
  CVYKBasePage::SetColourChooser([&](wxWindow*, int32_t) { return nextColour; });
  // A weak reference: wxWidgets clears it when the window is destroyed, which is how the test sees
  // that OK has closed the dialog. The plain pointer dlg must not be used after that.
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x0E, [&] { ++applied; });
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  ASSERT_TRUE(ShowDialog(dlg));
  ASSERT_EQ(dlg->CurrentKind(), OptionPages::kPageGridOthers);
  EXPECT_FALSE(dlg->ApplyButton()->IsEnabled());

  // Grid page: SCAMIN "abc", untick "Keep custom scroll line"; Apply.
  auto* grid = Current<COptionTablePage>(dlg);
  ASSERT_NE(grid, nullptr);
  QGridCtrl* settings = grid->SettingsGrid();
  EXPECT_EQ(settings->GetCellValue(2, 0), "Golden soundings SCAMIN");
  EXPECT_EQ(settings->GetCellValue(2, 1), "80000");
  CGuiScript edits;
  Type(edits, settings, 2, "abc");
  const wxPoint keep = CheckPoint(settings, 0, 1);
  edits.MoveTo(settings->GetGridWindow(), keep.x, keep.y).LeftDown().LeftUp([&] { return !settings->GetCheck(0, 1); });
  edits.Step("applied enabled", [] {}, [&] { return dlg->ApplyButton()->IsEnabled(); });
  RunScript(edits);
  // Text that is no number is taken as 0, both in the cell and in the option.
  EXPECT_EQ(settings->GetCellValue(2, 1), "0");
  CGuiScript apply;
  apply.MoveTo(dlg->ApplyButton(), 10, 8).LeftDown().LeftUp([&] { return applied == 1; });
  RunScript(apply);
  // Starts from the defaults and gains an assignment for each edit. ChangedOptions lists the names
  // of options that differ, so an empty list means that the edits, and nothing else, arrived.
  CMelvoOptions expected;
  expected.ZoomGridViewGoldenSoundingSCAMIN = 0;
  expected.ZoomGridKeepScrollLine = false;
  EXPECT_EQ(OptionPages::ChangedOptions(options, expected), std::vector<std::string>{});
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(dlg->ApplyButton()->IsEnabled());

  // 3-D points: point size 0 -> 0.01; a cancelled colour dialog changes nothing; a chosen one stores.
  ASSERT_TRUE(dlg->ShowPage(1, 0));
  auto* points = Current<COptionTablePage>(dlg);
  ASSERT_NE(points, nullptr);
  CGuiScript colours;
  const wxPoint swatch = CellCentre(points->ColourGrid(), 0, 1);
  colours.MoveTo(points->ColourGrid()->GetGridWindow(), swatch.x, swatch.y).LeftDown().LeftUp();
  // A cancelled choice leaves nothing to wait for, so the script only gives an unwanted change
  // time to show before the checks that nothing happened.
  colours.Step("settle", [] {}, [] { return true; });
  RunScript(colours);
  Vyk::Test::Settle(100);
  EXPECT_FALSE(dlg->ApplyButton()->IsEnabled());
  EXPECT_EQ(dlg->Model().Working().TDViewPointColor, 0xFFFFFF);
  nextColour = 0x123456;
  CGuiScript more;
  more.MoveTo(points->ColourGrid()->GetGridWindow(), swatch.x, swatch.y)
      .LeftDown()
      .LeftUp([&] { return dlg->ApplyButton()->IsEnabled(); });
  Type(more, points->SettingsGrid(), 0, "0");
  RunScript(more);
  EXPECT_EQ(points->SettingsGrid()->GetCellValue(0, 1), "0.0100");

  // 3-D others: VE 300 -> 250, "Very high" -> 2000000, link 0.1 -> 0.2.
  ASSERT_TRUE(dlg->ShowPage(1, 2));
  auto* others = Current<COptionTablePage>(dlg);
  ASSERT_NE(others, nullptr);
  EXPECT_EQ(others->SettingsGrid()->GetCellValue(5, 1), "Medium");
  CGuiScript typed;
  Type(typed, others->SettingsGrid(), 0, "300");
  Type(typed, others->SettingsGrid(), 4, "0.1");
  typed.Step("choose", [&] { Choose(others->SettingsGrid(), 5, "Very high"); },
             [&] { return dlg->Model().Working().ViewMaxPointCount == 2000000; });
  RunScript(typed);
  EXPECT_EQ(others->SettingsGrid()->GetCellValue(0, 1), "250.00");

  // Slice: untick "Show disabled soundings".
  ASSERT_TRUE(dlg->ShowPage(2, 0));
  auto* slice = Current<COptionTablePage>(dlg);
  ASSERT_NE(slice, nullptr);
  CGuiScript untick;
  const wxPoint disabled = CheckPoint(slice->SettingsGrid(), 1, 1);
  untick.MoveTo(slice->SettingsGrid()->GetGridWindow(), disabled.x, disabled.y)
      .LeftDown()
      .LeftUp([&] { return !dlg->Model().Working().SliceViewShowDisabledPoints; });
  RunScript(untick);

  // Meanwhile the frame changes a splitter: OK must not take it back.
  options.XSplit = 250;
  CGuiScript ok;
  // The click is sent as an event from inside a script step, and the step ends when the weak
  // reference is empty, because the window may go away only after its handler returns.
  ok.Step("ok", [&] {
    wxCommandEvent click(wxEVT_BUTTON, CDiaViewProperties::kIdOk);
    click.SetEventObject(dlg->FindWindow(CDiaViewProperties::kIdOk));
    dlg->FindWindow(CDiaViewProperties::kIdOk)->GetEventHandler()->ProcessEvent(click);
  }, [&] { return !dialog; });
  RunScript(ok);
  expected.TDViewPointSize = 0.01f;
  expected.TDViewPointColor = 0x123456;
  expected.VerticalExaggeration = 250;
  expected.TDViewMaxLinkDistance = 0.2f;
  expected.ViewMaxPointCount = 2000000;
  expected.SliceViewShowDisabledPoints = false;
  expected.XSplit = 250;
  EXPECT_EQ(OptionPages::ChangedOptions(options, expected), std::vector<std::string>{});
  EXPECT_EQ(applied, 2);
  // The chooser belongs to the class and refers to a local of this test, so it is taken out before
  // that local ends.
  CVYKBasePage::SetColourChooser({});
}

TEST(ViewPropertiesWindow, LayerPagesFirstCancelKeepsTheOptions) {
  Registry::CScopedRegistryFolder registry;
  CMelvoOptions options;
  // Two stored values that the pages do not keep: once their page is open the working copy holds
  // 1.0 and 255. Cancel must still leave the options at 3.0 and 130.
  options.SoundingGrid1.settings.exaggeration = 3.0;
  options.GeoTiffSettings.SetTransparency(130);
  const CMelvoOptions before = options;
  int applied = 0;
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x102, [&] { ++applied; });
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  ASSERT_TRUE(ShowDialog(dlg));
  ASSERT_EQ(dlg->Model().Groups().size(), 1u);
  // The position in this list is the second argument of ShowPage: index 1 is the GeoTIFF page.
  EXPECT_EQ(dlg->Model().Groups()[0].pages,
            (std::vector<int>{OptionPages::kPageSgLayers, OptionPages::kPageGeoTiff, OptionPages::kPagePro,
                              OptionPages::kPageWdx, OptionPages::kPageGridOthers}));
  auto* sheet = Current<CSgLayersSheet>(dlg);
  ASSERT_NE(sheet, nullptr);
  auto* render = sheet->Render();
  EXPECT_EQ(render->Grid()->GetCellValue(OptionPages::CSgRenderModel::ShadeExaggeration, 1), "1.0 x");
  EXPECT_EQ(dlg->Model().Working().SoundingGrid1.settings.exaggeration, 1.0);
  Choose(render->Grid(), OptionPages::CSgRenderModel::Opacity, "25%");
  // The opacity is kept in two places; after waiting for one, the other is checked to have
  // followed.
  Vyk::Test::WaitFor([&] { return dlg->Model().Working().ZoomGridTransparency == 25.0f; });
  EXPECT_EQ(dlg->Model().Working().SoundingGrid1.settings.opacity, 25.0);

  ASSERT_TRUE(dlg->ShowPage(0, 1));
  auto* geotiff = Current<CPageLayerGeoTiff>(dlg);
  ASSERT_NE(geotiff, nullptr);
  EXPECT_EQ(geotiff->Options()->GetCellValue(0, 1), "100%");
  EXPECT_EQ(dlg->Model().Working().GeoTiffSettings.GetTransparency(), 255);
  geotiff->Add({"/data/a.tif", "/data/b.tif"});
  EXPECT_EQ(geotiff->Files()->GetNumberRows(), 2);
  EXPECT_EQ(geotiff->Files()->GetCellValue(1, 0), "b.tif");
  Vyk::Test::WaitFor([&] { return dlg->ApplyButton()->IsEnabled(); });
  EXPECT_TRUE(dlg->ApplyButton()->IsEnabled());

  CGuiScript cancel;
  cancel.Step("cancel", [&] {
    wxCommandEvent click(wxEVT_BUTTON, CDiaViewProperties::kIdCancel);
    dlg->FindWindow(CDiaViewProperties::kIdCancel)->GetEventHandler()->ProcessEvent(click);
  }, [&] { return !dialog; });
  RunScript(cancel);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(OptionPages::ChangedOptions(options, before), std::vector<std::string>{});
}

TEST(ViewPropertiesWindow, ColourMapTpuAndCadPages) {
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder;
  // A survey whose horizontal TPE runs 0.25 .. 1.5.
  const std::string survey = folder.File("tpe.zld");
  {
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    // The low 16 bits hold the horizontal value in hundredths: 25 is 0.25, 150 is 1.50, and 80
    // lies between. The high halves, 10 and 20, would pull the minimum below 0.25 if they were
    // mixed in.
    const uint32_t words[] = {25u | (10u << 16), 150u | (20u << 16), 80u};
    double x = 5;
    for (uint32_t w : words) ASSERT_TRUE(model.AddSounding(x += 1, 5, -3, &w, 1, 0, 0, 0));
    ASSERT_TRUE(model.Close());
  }
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Open(survey, true));
  CPageLayersTPEColors::SetModelSource([&] { return &model; });
  // A made-up range that depends on the property, so the result tells which one was asked for:
  // property 2 gives -2 to 20.
  CPageLayerSGColors::SetLayerRange([](int property, double& lo, double& hi) {
    lo = -property, hi = property * 10.0;
    return true;
  });
  std::vector<std::string> messages;
  CCadLayerPage::SetMessageSink([&](const std::string& m) { messages.push_back(m); });
  CVYKBasePage::SetColourChooser([](wxWindow*, int32_t) { return std::optional<int32_t>(0x00AA00); });
  const std::string bad = folder.File("bad.wdx"), dxf = folder.File("line.dxf");
  std::ofstream(bad) << "nothing";
  // A minimal drawing: one line on layer L1 from (0, 0) to (10, 5). The temporary stream closes at
  // the end of the statement, so the file is complete before a page reads it.
  std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL1\n10\n0.0\n20\n0.0\n11\n10.0\n21\n5.0\n0\nENDSEC\n0\nEOF\n";

  CMelvoOptions options;
  options.TPETypeProperty = 5;
  int applied = 0;
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x106, [&] { ++applied; });
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  ASSERT_TRUE(ShowDialog(dlg));

  // Sounding grid colours: "Quality", its maximum typed, the overflow colour, then Auto.
  auto* colours = Current<CSgLayersSheet>(dlg)->Colours();
  EXPECT_EQ(colours->PropertyGrid()->GetCellValue(0, 1), "Mean");
  // "Quality" selects property 8, and the ranges are kept per property, so the minimum typed next
  // lands in LevelRanges[8] and stays there when the property changes.
  Choose(colours->PropertyGrid(), 0, "Quality");
  Vyk::Test::WaitFor([&] { return dlg->Model().Working().ZoomGridProperty == 8; });
  EXPECT_EQ(colours->MapGrid()->GetCellValue(CColourMapPage::Maximum, 1), "255.00");
  Choose(colours->MapGrid(), CColourMapPage::Minimum, "12.5");
  Vyk::Test::WaitFor([&] { return dlg->Model().Working().LevelRanges[8].minimum == 12.5; });
  colours->ColourClicked(CColourMapPage::Overflow);
  EXPECT_EQ(dlg->Model().Working().SoundingGrid1.settings.colourAboveRange, 0x00AA00);
  Choose(colours->PropertyGrid(), 0, "Deepest");
  Vyk::Test::WaitFor([&] { return dlg->Model().Working().ZoomGridProperty == 2; });
  EXPECT_TRUE(colours->Auto());

  // TPU: a stored 5 shows "THU" and becomes 0; Auto over the survey.
  ASSERT_TRUE(dlg->ShowPage(1, 1));
  auto* tpu = Current<CPageLayersTPEColors>(dlg);
  ASSERT_NE(tpu, nullptr);
  EXPECT_EQ(tpu->PropertyGrid()->GetCellValue(0, 1), "THU");
  EXPECT_EQ(dlg->Model().Working().TPETypeProperty, 0);
  EXPECT_TRUE(tpu->Auto());
  // With Auto on, Fill takes the range from the survey, here 0.25 to 1.50 for property 0.
  tpu->Fill();
  EXPECT_EQ(tpu->MapGrid()->GetCellValue(CColourMapPage::Minimum, 1), "0.25");
  EXPECT_EQ(tpu->MapGrid()->GetCellValue(CColourMapPage::Maximum, 1), "1.50");

  // Exchange files: a refused file is named and nothing added; a drawing is added shown, then hidden.
  ASSERT_TRUE(dlg->ShowPage(0, 3));
  auto* wdx = Current<CCadLayerPage>(dlg);
  ASSERT_NE(wdx, nullptr);
  wdx->Add({bad});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("bad.wdx"), std::string::npos) << messages[0];
  EXPECT_EQ(dlg->Model().Working().WdxCadData.Count(), 0u);
  EXPECT_TRUE(wdx->Add({dxf}).empty());
  ASSERT_EQ(wdx->Files()->GetNumberRows(), 2);
  EXPECT_TRUE(wdx->Files()->GetCheck(1, 0));
  CGuiScript untick;
  const wxPoint box = CheckPoint(wdx->Files(), 1, 0);
  untick.MoveTo(wdx->Files()->GetGridWindow(), box.x, box.y)
      .LeftDown()
      .LeftUp([&] { return !dlg->Model().Working().WdxCadData.IsShown(dxf); });
  RunScript(untick);

  dlg->Ok();
  Vyk::Test::WaitFor([&] { return !dialog; });
  EXPECT_EQ(applied, 1);
  // Some edits reach two options: the property also sets valueKind, and the overflow colour is
  // stored for the grid manager and for the layer. The -2 and 20 come from the range function
  // above.
  CMelvoOptions expected;
  expected.ZoomGridProperty = 2;
  expected.SoundingGrid1.settings.valueKind = 2;
  expected.LevelRanges[8].minimum = 12.5;
  expected.LevelRanges[2].minimum = -2;
  expected.LevelRanges[2].maximum = 20;
  expected.GridManagerOverflowColor = 0x00AA00;
  expected.SoundingGrid1.settings.colourAboveRange = 0x00AA00;
  expected.TPETypeProperty = 0;
  expected.TpuRanges[0].minimum = 0.25;
  expected.TpuRanges[0].maximum = 1.5;
  // The added drawing is the one expected difference, since the hand-built options hold none; it
  // is checked by itself below.
  EXPECT_EQ(OptionPages::ChangedOptions(options, expected), std::vector<std::string>{"WdxCadData"});
  ASSERT_TRUE(options.WdxCadData.Contains(dxf));
  EXPECT_FALSE(options.WdxCadData.IsShown(dxf));
  EXPECT_TRUE(options.WdxCadData.IsChanged());

  // These hooks are class-wide and some refer to the model and the message list of this test, so
  // they are cleared before those are destroyed.
  CPageLayersTPEColors::SetModelSource({});
  CPageLayerSGColors::SetLayerRange({});
  CCadLayerPage::SetMessageSink({});
  CVYKBasePage::SetColourChooser({});
}
