// The overview and the zoom grid view in the running program: placed in their panes, following
// the survey's hints through the document, their commands enabled in the main window.

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "DlgEditSpotsounding.h"
#include "DocumentDialogs.h"
#include "FrameLines.h"
#include "LinesDialog.h"
#include "ProDialogWindows.h"
#include "GridViewWindows.h"
#include "MainFrame.h"
#include "MainMenu.h"
#include "MelvoDocument.h"
#include "MelvoFrameWnd.h"
#include "MelvoPointBuffer.h"
#include "SessionFixture.h"
#include "SpotSoundingCache.h"
#include "ViewPropertiesWindows.h"
#include "ZLDIterator.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

class GridPanes : public Vyk::Test::CSessionFixture {
 protected:
  GridPanes() : CSessionFixture("gridpanes") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("grid.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    // Sounding 210, at (1100, 2100), is a shallow spot sounding.
    for (int i = 0; i < 400; ++i)
      ASSERT_TRUE(model.AddSounding(1000.0 + (i % 20) * 10, 2000.0 + (i / 20) * 10, -5.0, i == 210 ? 0x0A00 : 0));
    ASSERT_TRUE(model.Close());
  }

  // Shows the area around the spot sounding at (1100, 2100) in the zoom view and waits until the
  // spot stands in the middle of the view at its final size (a slow start may still be laying
  // the window out); (x, y) is where it stands.
  static bool CentreOnSpot(CMainFrame& frame, Views::CZoomGridView& zoom, int& x, int& y) {
    const CHintSelectionCoordinates area(2050, 1050, 2150, 1150);
    return Vyk::Test::WaitFor(
        [&] {
          frame.Document()->SendHintObject(kHintOverviewSelection, area);
          zoom.Picture().WorldToClient(1100, 2100, x, y);
          const wxSize size = zoom.GetClientSize();
          return std::abs(x - size.x / 2) <= 2 && std::abs(y - size.y / 2) <= 2;
        },
        5000);
  }
};

TEST_F(GridPanes, ViewsInTheirPanesFollowTheSurveyAndEnableTheirCommands) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  auto* overview = dynamic_cast<Views::CGridOverview*>(frame->PaneFrame(0)->View());
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(overview, nullptr);
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(frame->Document()->Doc().ZoomGrid().IsOpen());
  // The survey's opening (hint 1) made the overview's first selection; the zoom view followed
  // (hint 18 enables its wheel).
  EXPECT_TRUE(overview->Controller().HasSelection());
  EXPECT_TRUE(zoom->Controller().IsWheelZoomEnabled());
  // Both views draw up to level 15 as their picture and never show the viewing groups 31010 and
  // 21030.
  for (Views::CGridViewPicture* picture : {&overview->Picture(), &zoom->Picture()}) {
    EXPECT_EQ(picture->Canvas().GetCachedLevelLimit(), 15);
    EXPECT_EQ(picture->Canvas().GetOverlayLevelLimit(), 15);
    EXPECT_EQ(picture->Control().ExcludedDisplayItems(), (std::set<uint32_t>{21030, 31010}));
    EXPECT_FALSE(picture->Viewport().MarinerSettings().IsGroupVisible(31010));
  }
  // The zoom view's size reached the overview (it was laid out before the document existed).
  EXPECT_EQ(overview->Controller().ZoomViewWidth(), zoom->GetClientSize().x);
  EXPECT_EQ(overview->Controller().ZoomViewHeight(), zoom->GetClientSize().y);

  // The commands' states reach the menu: the overview's recentre, the zoom view's pan mode.
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (const int command : {Views::OverviewCommand::kRecentre, Views::ZoomGridCommand::kPan}) {
    wxMenuItem* item = bar->FindItem(ToolkitId(command));
    if (!item) continue;  // not every command has a menu item
    EXPECT_TRUE(item->IsEnabled()) << command;
  }
  // A mode command routed through the document's views.
  wxCommandEvent pan(wxEVT_MENU, ToolkitId(Views::ZoomGridCommand::kPan));
  frame->GetEventHandler()->ProcessEvent(pan);
  EXPECT_EQ(zoom->Controller().MouseMode(), Views::kModePan);
  wxCommandEvent recentre(wxEVT_MENU, ToolkitId(Views::OverviewCommand::kRecentre));
  frame->GetEventHandler()->ProcessEvent(recentre);
  EXPECT_EQ(overview->Controller().MouseMode(), Views::kOverviewRecentre);
  // The zoom view's properties: the view properties dialog with the grid's pages only.
  frame->RunCommand(Views::ZoomGridCommand::kProperties);
  ASSERT_TRUE(frame->ViewProperties());
  auto* properties = static_cast<CDiaViewProperties*>(frame->ViewProperties());
  ASSERT_EQ(properties->Model().Groups().size(), 1u);
  EXPECT_EQ(properties->Model().Groups()[0].name, "Grid");
  properties->Cancel();
  Vyk::Test::WaitFor([&] { return !frame->ViewProperties(); }, 3000);
}

// The zoom view's "Edit Spotsoundings on grid": a click near the spot sounding opens the
// spot-sounding dialog, its class goes into the model and the cache, and undo brings it back.
TEST_F(GridPanes, SpotSoundingEditedThroughItsDialogAndUndone) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(zoom, nullptr);
  CSpotSoundingCache& spots = CSpotSoundingCache::Instance();
  if (spots.Records().empty()) spots.Add(1100, 2100, -5.0, 0x0A00);
  ASSERT_EQ(spots.Records().size(), 1u);
  int x = 0, y = 0;
  ASSERT_TRUE(CentreOnSpot(*frame, *zoom, x, y)) << x << ", " << y;

  frame->RunCommand(Views::ZoomGridCommand::kEditSpot);
  ASSERT_EQ(zoom->Controller().MouseMode(), Views::kModeEditSpot);
  const auto click = [zoom](int px, int py) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(px, py));
    zoom->GetEventHandler()->ProcessEvent(down);
  };
  // 17 pixels off: no dialog.
  click(x + 17, y);
  EXPECT_EQ(Vyk::Test::FindShownTopLevel<CDlgEditSpotsounding>(), nullptr);
  // 5 pixels off: the dialog; "Deep Spotsounding" and OK.
  Vyk::Test::CGuiScript script;
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<CDlgEditSpotsounding>() != nullptr; });
  script.Step("deep and OK", [] {
    CDlgEditSpotsounding* dialog = Vyk::Test::FindShownTopLevel<CDlgEditSpotsounding>();
    EXPECT_EQ(dialog->ClassChoice()->GetSelection(), 1);  // shallow as stored
    dialog->ClassChoice()->SetSelection(0);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog->FindWindow(wxID_OK));
    dialog->GetEventHandler()->ProcessEvent(ok);
  });
  script.Start();
  click(x + 5, y - 5);
  ASSERT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 5000));
  ASSERT_FALSE(script.TimedOut()) << script.StuckAt();
  const auto storedFlags = [frame] {
    uint16_t flags = 0;
    VYK::ZLD2::CZLDIterator it(frame->Document()->Doc().Model());
    it.SetRectangle(CRealRectPosUp(1099, 2101, 1101, 2099), false);
    VYK::ZLD2::SZLDSounding s;
    for (bool ok = it.First(s); ok; ok = it.Next(s))
      if (std::fabs(s.x - 1100) < 0.01 && std::fabs(s.y - 2100) < 0.01) flags = s.flags;
    return flags;
  };
  EXPECT_EQ(storedFlags(), 0x0600);
  EXPECT_EQ(spots.Records()[0].flags, 0x0600);
  EXPECT_TRUE(frame->IsCommandEnabled(Views::ZoomGridCommand::kUndoSpot));
  frame->RunCommand(Views::ZoomGridCommand::kUndoSpot);
  EXPECT_EQ(storedFlags(), 0x0A00);
  EXPECT_EQ(spots.Records()[0].flags, 0x0A00);
}

// Answers the annotation dialog with OK after typing a text and picking a symbol.
class CExpectAnnotation : public wxExpectModalBase<CAnnotationDialog, CExpectAnnotation> {
 public:
  CExpectAnnotation(const char* text, int symbol) : m_text(text), m_symbol(symbol) {}

 protected:
  int OnInvoked(CAnnotationDialog* dialog) const override {
    static_cast<wxTextCtrl*>(dialog->FindWindow(CAnnotationDialog::kIdText))->SetValue(m_text);
    static_cast<wxChoice*>(dialog->FindWindow(CAnnotationDialog::kIdSymbol))->SetSelection(m_symbol);
    dialog->TransferDataFromWindow();
    return wxID_OK;
  }

 private:
  const char* m_text;
  int m_symbol;
};

// The zoom view's one-click annotation modes: add at the click, edit and delete the one under it
// (its icon drawn meanwhile); after each click the mode before returns.
TEST_F(GridPanes, AnnotationsAddedEditedAndDeletedOnTheGrid) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(zoom, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(CentreOnSpot(*frame, *zoom, x, y));
  const auto click = [zoom](int px, int py) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(px, py));
    zoom->GetEventHandler()->ProcessEvent(down);
  };
  std::vector<sAnnotation>& annotations = frame->Document()->Doc().References().annotations;
  ASSERT_TRUE(annotations.empty());

  frame->RunCommand(Views::ZoomGridCommand::kPan);
  frame->RunCommand(Views::ZoomGridCommand::kAddAnnotation);
  wxTEST_DIALOG(click(x, y), CExpectAnnotation("Wreck", 2));
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(annotations[0].kind, 'A');
  EXPECT_NEAR(annotations[0].x, 1100, 1.0);
  EXPECT_NEAR(annotations[0].y, 2100, 1.0);
  EXPECT_EQ(annotations[0].symbol, 2);
  EXPECT_EQ(annotations[0].text, "Wreck");
  EXPECT_EQ(zoom->Controller().MouseMode(), Views::kModePan);
  // The warning icon's bottom row is black: row 7 of the icon, 3 pixels below its centre.
  int ix = 0, iy = 0;
  zoom->Picture().WorldToClient(annotations[0].x, annotations[0].y, ix, iy);
  EXPECT_EQ(zoom->Screen().GetPixel(ix, iy + 3), 0xFF000000u);

  frame->RunCommand(Views::ZoomGridCommand::kEditAnnotation);
  wxTEST_DIALOG(click(ix + 2, iy - 2), CExpectAnnotation("Wreck, 2 m", 1));
  EXPECT_EQ(annotations[0].text, "Wreck, 2 m");
  EXPECT_EQ(annotations[0].symbol, 1);

  // Deleting: a click beside every icon asks nothing; No keeps it, Yes deletes it.
  frame->RunCommand(Views::ZoomGridCommand::kDeleteAnnotation);
  click(ix + 20, iy);
  EXPECT_EQ(annotations.size(), 1u);
  EXPECT_EQ(zoom->Controller().MouseMode(), Views::kModePan);
  frame->RunCommand(Views::ZoomGridCommand::kDeleteAnnotation);
  wxTEST_DIALOG(click(ix, iy), wxExpectModal<wxMessageDialog>(wxNO));
  EXPECT_EQ(annotations.size(), 1u);
  frame->RunCommand(Views::ZoomGridCommand::kDeleteAnnotation);
  wxTEST_DIALOG(click(ix, iy), wxExpectModal<wxMessageDialog>(wxYES));
  EXPECT_TRUE(annotations.empty());
}

// Presses OK on the shown dialog of type D once `prepare` has set it up, inside its modal loop.
template <class D>
void AnswerWithOk(Vyk::Test::CGuiScript& script, std::function<void(D&)> prepare) {
  script.Step("wait", [] {}, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  script.Step("answer", [prepare] {
    D* dialog = Vyk::Test::FindShownTopLevel<D>();
    prepare(*dialog);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog->FindWindow(wxID_OK));
    dialog->GetEventHandler()->ProcessEvent(ok);
  });
  script.Start();
}

// The zoom view's PRO commands: the selection polygon goes out as "Polygon_selection" and comes
// back from the project chosen; the scroll line comes from it too, active.
TEST_F(GridPanes, SelectionPolygonAndScrollLineToAndFromPro) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CMelvoDoc& doc = frame->Document()->Doc();
  for (const int command : {Views::ZoomGridCommand::kScrollLineToPro, Views::ZoomGridCommand::kScrollLineFromPro,
                            Views::ZoomGridCommand::kPolygonToPro, Views::ZoomGridCommand::kPolygonFromPro})
    EXPECT_TRUE(frame->IsCommandEnabled(command)) << command;
  CRealPolygon& polygon = doc.Polygon(0);
  polygon.RemoveAll();
  polygon.AddPoint(1010, 2010);
  polygon.AddPoint(1150, 2020);
  polygon.AddPoint(1080, 2170);
  const std::string project = folder.File("lines.pro");

  using E = CExportPolyToProDialog;
  Vyk::Test::CGuiScript exporting;
  std::string offeredName;
  AnswerWithOk<E>(exporting, [&](E& dialog) {
    offeredName = static_cast<wxTextCtrl*>(dialog.FindWindow(E::kNameId))->GetValue().utf8_string();
    static_cast<wxTextCtrl*>(dialog.FindWindow(E::kFileId))->ChangeValue(wxString::FromUTF8(project));
  });
  frame->RunCommand(Views::ZoomGridCommand::kPolygonToPro);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return exporting.Finished() || exporting.TimedOut(); }, 5000));
  ASSERT_FALSE(exporting.TimedOut()) << exporting.StuckAt();
  EXPECT_EQ(offeredName, "Polygon_selection");
  Melvo::Imports::CImportProToPolyModel written;
  std::string message;
  ASSERT_TRUE(written.Load(project, message)) << message;
  ASSERT_EQ(written.Elements().size(), 1u);
  EXPECT_EQ(written.Elements()[0].name, "Polygon_selection");
  ASSERT_EQ(written.Elements()[0].points.GetCount(), 3u);
  EXPECT_EQ(written.Elements()[0].points[1].x, 1150.0);

  // Back from the project: first into the emptied selection polygon, then into the scroll line.
  polygon.RemoveAll();
  using I = CImportProToPolyDialog;
  const auto chooseFirst = [](I& dialog) { dialog.List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); };
  Vyk::Test::CGuiScript importing;
  AnswerWithOk<I>(importing, chooseFirst);
  ui.ScriptFiles({project});
  frame->RunCommand(Views::ZoomGridCommand::kPolygonFromPro);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return importing.Finished() || importing.TimedOut(); }, 5000));
  ASSERT_EQ(polygon.GetCount(), 3u);
  EXPECT_EQ(polygon[2].y, 2170.0);
  // The lines list hears of it (2686) and mirrors it.
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return doc.Lines().Line(1).polygon.GetCount() == 3u; }, 3000));

  CScrollLine& line = doc.ScrollLine();
  line.Clear();
  line.active = false;
  Vyk::Test::CGuiScript scrollLine;
  AnswerWithOk<I>(scrollLine, chooseFirst);
  ui.ScriptFiles({project});
  frame->RunCommand(Views::ZoomGridCommand::kScrollLineFromPro);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return scrollLine.Finished() || scrollLine.TimedOut(); }, 5000));
  ASSERT_EQ(line.GetVertexCount(), 3);
  EXPECT_EQ(line.Vertex(0).X(), 1010.0);
  EXPECT_TRUE(line.active);
  // A cancelled file request changes nothing.
  ui.ScriptFiles({});
  frame->RunCommand(Views::ZoomGridCommand::kPolygonFromPro);
  EXPECT_EQ(polygon.GetCount(), 3u);
}

// The export areas as the import and export commands collect them (hint 39): the zoom view's
// rubber-band selection is the loaded area of the 3-D view, "inside the polygon selection" is the
// polygon drawn into the document.
TEST_F(GridPanes, ExportAreasAreTheLoadedAreaAndTheDocumentPolygon) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(zoom, nullptr);
  CMelvoDoc& doc = frame->Document()->Doc();
  doc.Polygon(0).RemoveAll();
  ASSERT_TRUE(zoom->Controller().SelectArea(1050, 2050, 1150, 2150));
  ASSERT_TRUE(Vyk::Test::WaitFor(
      [&] { return !zoom->Controller().IsLoading() && doc.GetPointBuffer().PointCount() > 0; }, 10000));
  CHintExportAreas rectangleOnly;
  frame->Document()->SendHintObject(kHintCollectExportAreas, rectangleOnly);
  EXPECT_FALSE(rectangleOnly.hasSelectionPolygon);
  ASSERT_TRUE(rectangleOnly.hasPointBufferArea);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(rectangleOnly.pointBufferArea.GetExtents(x1, y1, x2, y2));
  EXPECT_EQ(x1, 1050.0);
  EXPECT_EQ(y1, 2050.0);
  EXPECT_EQ(x2, 1150.0);
  EXPECT_EQ(y2, 2150.0);

  doc.Polygon(0).AddPoint(1010, 2010);
  doc.Polygon(0).AddPoint(1150, 2020);
  doc.Polygon(0).AddPoint(1080, 2170);
  CHintExportAreas both;
  frame->Document()->SendHintObject(kHintCollectExportAreas, both);
  ASSERT_TRUE(both.hasSelectionPolygon);
  ASSERT_EQ(both.selectionPolygon.GetCount(), 3u);
  EXPECT_EQ(both.selectionPolygon[1].x, 1150.0);
  EXPECT_EQ(both.selectionPolygon[2].y, 2170.0);
  EXPECT_TRUE(both.hasPointBufferArea);
}

// "Use as profile" in the lines list: the zoom view draws the profile line (dash-dot, in the
// scroll line's colour) once the line hint arrives, and no longer once it is emptied.
TEST_F(GridPanes, ProfileLineFromTheLinesListIsDrawnInTheZoomView) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CMelvoOptions::GetInstance().ZoomGridScrollLineColor = 0x00FF00FF;  // 0x00BBGGRR: magenta
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(zoom, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(CentreOnSpot(*frame, *zoom, x, y));
  int left = 0, right = 0, row = 0;
  zoom->Picture().WorldToClient(1070, 2100, left, row);
  zoom->Picture().WorldToClient(1130, 2100, right, row);
  ASSERT_GT(right - left, 30);
  // Pixels of the line's colour on its row, between its ends (0xAARRGGBB on screen).
  const auto linePixels = [&] {
    int count = 0;
    for (int px = left; px <= right; ++px)
      if (zoom->Screen().GetPixel(px, row) == 0xFFFF00FFu) ++count;
    return count;
  };
  ASSERT_EQ(linePixels(), 0);

  CMelvoDoc& doc = frame->Document()->Doc();
  CRealPolygon line;
  line.AddPoint(1070, 2100);
  line.AddPoint(1130, 2100);
  const int index = doc.Lines().Add("Cross profile", line);
  ASSERT_TRUE(doc.Lines().UseAsProfile(index));
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return linePixels() > (right - left) / 3; }, 3000)) << linePixels();
  // From its first vertex: a dash of 9 pixels, a gap of 6, a dot of 3, a gap of 6.
  for (int i = 0; i < 24; ++i) {
    const bool on = i < 9 || (i >= 15 && i < 18);
    EXPECT_EQ(zoom->Screen().GetPixel(left + i, row) == 0xFFFF00FFu, on) << i;
  }
  ASSERT_TRUE(doc.Lines().Delete(Melvo::CLinesList::kProfileEntry));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return linePixels() == 0; }, 3000)) << linePixels();
}

// "Manage lines": the dialog opens once and shows the document's lines; the scroll line's
// change reaches it, and a line drawn in a view arrives under "New 2d line", selected.
TEST_F(GridPanes, LinesDialogFollowsTheDocumentAndTakesNewLines) {
  CMainFrame* frame = Start(200);
  ASSERT_NE(frame, nullptr);
  CMelvoDoc& doc = frame->Document()->Doc();
  ASSERT_TRUE(frame->IsCommandEnabled(kCmdManageLines));
  EXPECT_EQ(FrameLinesDialog(), nullptr);
  frame->RunCommand(kCmdManageLines);
  CLinesDialog* dialog = FrameLinesDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  frame->RunCommand(kCmdManageLines);
  EXPECT_EQ(FrameLinesDialog(), dialog);
  wxListCtrl* list = dialog->List();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(0, 1), "0");

  // The scroll line posts 2685 itself.
  doc.ScrollLine().AppendGridPoint(1000, 2000);
  doc.ScrollLine().AppendGridPoint(1100, 2100);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return list->GetItemText(0, 1) == "2"; }, 3000));

  CRealPolygon drawn;
  drawn.AddPoint(1000, 2000);
  drawn.AddPoint(1050, 2050);
  drawn.AddPoint(1100, 2000);
  frame->Post(Melvo::CLinesList::kMsgNew2dLine, 0, doc.Lines().Park(drawn));
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return list->GetItemCount() == 4; }, 3000));
  EXPECT_EQ(list->GetItemText(3, 0), "New 2d line");
  EXPECT_EQ(list->GetItemText(3, 1), "3");
  EXPECT_EQ(dialog->GetSelected(), 3);
  // A stale ticket adds nothing.
  frame->Post(Melvo::CLinesList::kMsgNew2dLine, 0, 12345);
  Vyk::Test::Settle(100);
  EXPECT_EQ(list->GetItemCount(), 4);

  // A line drawn in the zoom view's generic mode arrives the same way, and shows the hidden
  // dialog again.
  dialog->Hide();
  auto* zoom = dynamic_cast<Views::CZoomGridView*>(frame->PaneFrame(1)->View());
  ASSERT_NE(zoom, nullptr);
  frame->RunCommand(Views::ZoomGridCommand::kGenericPolygon);
  ASSERT_EQ(zoom->Controller().MouseMode(), Views::kModeGenericPolygon);
  Vyk::Test::CGuiScript script;
  script.MoveTo(zoom, 40, 40)
      .MoveTo(zoom, 140, 50)
      .LeftDown()
      .LeftUp()
      .MoveTo(zoom, 90, 120)
      .LeftDown()
      .LeftUp()
      .RightClick([zoom] { return !zoom->HasCapture(); })
      .Step("done", [] {});
  script.Start();
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(40, 40));
  zoom->GetEventHandler()->ProcessEvent(down);
  ASSERT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 20000));
  ASSERT_FALSE(script.TimedOut()) << script.StuckAt();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return list->GetItemCount() == 5; }, 3000));
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(list->GetItemText(4, 0), "New 2d line");
  EXPECT_EQ(list->GetItemText(4, 1), "3");
  double e = 0, n = 0;
  zoom->Picture().ClientToWorld(140, 50, e, n);
  EXPECT_NEAR(doc.Lines().Line(4).polygon[1].x, e, 1e-6);
  EXPECT_NEAR(doc.Lines().Line(4).polygon[1].y, n, 1e-6);

  // Closed, the dialog is gone; the lines stay with the document for the next one.
  dialog->Close();
  ASSERT_TRUE(Vyk::Test::WaitFor([] { return FrameLinesDialog() == nullptr; }, 3000));
  frame->RunCommand(kCmdManageLines);
  ASSERT_NE(FrameLinesDialog(), nullptr);
  EXPECT_EQ(FrameLinesDialog()->List()->GetItemCount(), 5);
}

}  // namespace
