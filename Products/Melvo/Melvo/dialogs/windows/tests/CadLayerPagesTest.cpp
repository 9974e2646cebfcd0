// The PRO and exchange-file pages of the view properties: a project added, its items listed
// under the tabs "Points", "Lines" and "Routes", an item switched off by its check box; a
// drawing added, its layers with check box, colour and pen width; OK hands the changes to the
// options' overlay sets.

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <fstream>

#include "GuiActions.h"
#include "ProPolygonExchange.h"
#include "QGridCtrl.h"
#include "ScopedEnvironment.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ViewPropertiesWindows.h"
#include "PropertyCtrl.h"

using namespace Vyk;
using Vyk::Test::CGuiScript;

namespace {

// The dialog registers the pages process-wide; they go again when the test ends, so that a later
// test of the page host in the same run finds only its own.
struct CRegisteredPages {
  ~CRegisteredPages() {
    for (int kind : {12, 15, 16, 17, 18, 20, 21, 22, 23}) COptionPropertyCtrl::UnregisterPage(kind);
  }
};

TEST(ProLayerPage, ItemsByTabAndTheirCheckBoxes) {
  CRegisteredPages pages;
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder{"prolayerpage"}, data{"prolayerpagedata"};
  Vyk::Test::CScopedEnvironment environment;
  environment.Set("VYK_DATA_DIR", data.Path().c_str());
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  // A project with a point "Hull" and a survey line "Hull" of three points.
  const std::string project = folder.File("hull.pro");
  {
    CRealPolygon buoy, outline;
    buoy.AddPoint(10, 20, 0);
    outline.AddPoint(0, 0, 0);
    outline.AddPoint(5, 0, 0);
    outline.AddPoint(5, 5, 0);
    Melvo::Imports::CExportPolyToProModel writer({buoy, outline}, "Hull");
    writer.path = project;
    std::string message;
    ASSERT_TRUE(writer.Write(message)) << message;
  }
  std::vector<std::string> messages;
  CCadLayerPage::SetMessageSink([&](const std::string& m) { messages.push_back(m); });

  CMelvoOptions options;
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x102, [] {});
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  dlg->SetPosition(wxPoint(30, 30));
  dlg->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg->IsShownOnScreen(); }, 15000));
  Vyk::Test::Settle(150);
  ASSERT_TRUE(dlg->ShowPage(0, 2));
  auto* page = dynamic_cast<CCadLayerPage*>(dlg->PageArea()->GetHostedWindow());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->ItemTabs(), nullptr);
  EXPECT_EQ(page->ItemTabs()->GetId(), 7019);
  EXPECT_EQ(page->Items()->GetId(), 7021);
  ASSERT_EQ(page->ItemTabs()->GetPageCount(), 3u);
  EXPECT_EQ(page->ItemTabs()->GetPageText(2), "Routes");

  EXPECT_TRUE(page->Add({project}).empty());
  EXPECT_TRUE(messages.empty());
  // The first file's points.
  QGridCtrl* items = page->Items();
  ASSERT_EQ(items->GetNumberRows(), 2);
  EXPECT_EQ(items->GetCellValue(0, 0), "Name");
  EXPECT_EQ(items->GetCellValue(0, 2), "Layer");
  EXPECT_EQ(items->GetCellValue(1, 0), "Hull");
  EXPECT_EQ(items->GetCellValue(1, 2), "Hull");
  EXPECT_TRUE(items->GetCheck(1, 0));
  // No polylines; one route.
  page->ItemTabs()->SetSelection(1);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return page->Items()->GetNumberRows() == 1; }, 3000));
  page->ItemTabs()->SetSelection(2);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return page->Items()->GetNumberRows() == 2; }, 3000));

  // The route's check box clicked off.
  const wxRect cell = items->CellToRect(1, 0);
  const wxPoint box = items->CalcScrolledPosition(cell.GetTopLeft()) + wxPoint(8, 10);
  CGuiScript untick;
  untick.MoveTo(items->GetGridWindow(), box.x, box.y).LeftDown().LeftUp([&] { return !items->GetCheck(1, 0); });
  untick.Step("done", [] {});
  untick.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return untick.Finished() || untick.TimedOut(); }, 30000));
  EXPECT_FALSE(untick.TimedOut()) << untick.StuckAt();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg->Modified(); }, 3000));

  dlg->Ok();
  Vyk::Test::WaitFor([&] { return !dialog; });
  OptionPages::CCadPageModel stored(options.ProCadData, OptionPages::CCadPageModel::Kind::Pro);
  const auto routes = stored.Items(project, OptionPages::CCadPageModel::ItemKind::Routes);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_FALSE(routes[0].shown);
  EXPECT_TRUE(stored.Items(project, OptionPages::CCadPageModel::ItemKind::Points)[0].shown);
  EXPECT_TRUE(options.ProCadData.IsShown(project));
  CCadLayerPage::SetMessageSink({});
}

TEST(ExchangeLayerPage, LayersWithColourAndPenWidth) {
  CRegisteredPages pages;
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder{"wdxlayerpage"};
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  const std::string dxf = folder.File("lines.dxf");
  std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL1\n10\n0.0\n20\n0.0\n11\n10.0\n21\n5.0\n"
                        "0\nLINE\n8\nL2\n10\n0.0\n20\n0.0\n11\n1.0\n21\n5.0\n0\nENDSEC\n0\nEOF\n";
  CMelvoOptions options;
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x102, [] {});
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  dlg->SetPosition(wxPoint(30, 30));
  dlg->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg->IsShownOnScreen(); }, 15000));
  Vyk::Test::Settle(150);
  ASSERT_TRUE(dlg->ShowPage(0, 3));
  auto* page = dynamic_cast<CCadLayerPage*>(dlg->PageArea()->GetHostedWindow());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ItemTabs(), nullptr);
  QGridCtrl* layers = page->LayersGrid();
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->GetId(), 1225);
  EXPECT_TRUE(page->Add({dxf}).empty());
  ASSERT_EQ(layers->GetNumberRows(), 3);
  EXPECT_EQ(layers->GetCellValue(0, 1), "Color");
  EXPECT_EQ(layers->GetCellValue(0, 2), "Pen width");
  EXPECT_EQ(layers->GetCellValue(1, 0), "L1");
  EXPECT_EQ(layers->GetCellValue(1, 1), "<Use own color>");
  EXPECT_EQ(layers->GetCellValue(1, 2), "<Default>");

  // L1 unticked by a click; L2 given pen width 2, as its edit leaves it.
  const wxPoint box = layers->CalcScrolledPosition(layers->CellToRect(1, 0).GetTopLeft()) + wxPoint(8, 10);
  CGuiScript untick;
  untick.MoveTo(layers->GetGridWindow(), box.x, box.y).LeftDown().LeftUp([&] { return !layers->GetCheck(1, 0); });
  untick.Step("done", [] {});
  untick.Start();
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return untick.Finished() || untick.TimedOut(); }, 30000));
  EXPECT_FALSE(untick.TimedOut()) << untick.StuckAt();
  auto edited = [&](int row, int col) {
    wxGridEvent changed(layers->GetId(), wxEVT_GRID_CELL_CHANGED, layers, row, col);
    layers->GetEventHandler()->ProcessEvent(changed);
  };
  layers->SetCellValue(2, 2, "2");
  edited(2, 2);
  OptionPages::CCadPageModel workingPage(dlg->Model().Working().WdxCadData, OptionPages::CCadPageModel::Kind::Exchange);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return workingPage.Layers(dxf)[1].penWidth == 2; }, 3000));
  EXPECT_FALSE(workingPage.Layers(dxf)[0].shown);
  EXPECT_TRUE(dlg->Modified());

  dlg->Ok();
  Vyk::Test::WaitFor([&] { return !dialog; });
  OptionPages::CCadPageModel stored(options.WdxCadData, OptionPages::CCadPageModel::Kind::Exchange);
  const auto result = stored.Layers(dxf);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_FALSE(result[0].shown);
  EXPECT_EQ(result[0].penWidth, -1);
  EXPECT_TRUE(result[1].shown);
  EXPECT_EQ(result[1].penWidth, 2);
  EXPECT_EQ(result[1].colour, -1);
}

// The sounding grid colours page paints its preview from the working copy's colour map and
// range, and again when the map is changed.
TEST(ColourMapPreview, DrawnFromTheWorkingMapAndRange) {
  CRegisteredPages pages;
  Registry::CScopedRegistryFolder registry;
  Vyk::Test::CTempFolder folder{"colourpreview"};
  const std::string map = folder.File("depth.clr");
  std::ofstream(map) << "0 255 0 0 10 0 0 255\n";
  CMelvoOptions options;
  options.ColorMapFileName = folder.File("missing.clr");
  wxWindowRef dialog = new CDiaViewProperties(nullptr, options, 0x102, [] {});
  auto* dlg = static_cast<CDiaViewProperties*>(dialog.get());
  dlg->SetPosition(wxPoint(30, 30));
  dlg->Show();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return dlg->IsShownOnScreen(); }, 15000));
  Vyk::Test::Settle(150);
  auto* sheet = dynamic_cast<CSgLayersSheet*>(dlg->PageArea()->GetHostedWindow());
  ASSERT_NE(sheet, nullptr);
  CPageLayerSGColors* colours = sheet->Colours();
  ASSERT_NE(colours->PreviewWindow(), nullptr);
  EXPECT_EQ(colours->PreviewWindow()->GetId(), 7064);
  EXPECT_FALSE(colours->Preview().barDrawn);  // no map to read
  // The map chosen as its browse button would leave it.
  colours->MapGrid()->SetCellValue(CColourMapPage::ColorMap, 1, wxString::FromUTF8(map));
  colours->MapEdited(CColourMapPage::ColorMap);
  EXPECT_EQ(dlg->Model().Working().ColorMapFileName, map);
  EXPECT_TRUE(colours->Preview().barDrawn);
  const wxSize size = colours->PreviewWindow()->GetClientSize();
  EXPECT_EQ(colours->Preview().image.Width(), size.x);
  dlg->Cancel();
  Vyk::Test::WaitFor([&] { return !dialog; });
  EXPECT_EQ(options.ColorMapFileName, folder.File("missing.clr"));
}

}  // namespace
