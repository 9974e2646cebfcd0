// The overview and the zoom grid view as windows over a 4 x 4 grid of 1-degree cells (no grid
// conversion), the hints passed between them as the document passes them: what each shows on
// screen, pixel by pixel, and the overview driven with the simulated mouse.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GridViewWindows.h"
#include "GuiActions.h"
#include "QuickColourMenu.h"
#include "SliceHints.h"
#include "TempFolder.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk;
using namespace Vyk::Views;
using Vyk::Test::CGuiScript;

namespace {

struct sRgb {
  int r, g, b;
  bool operator==(const sRgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const sRgb& c) { return out << c.r << "," << c.g << "," << c.b; }
sRgb RgbAt(const Canvas::CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// The document's side: one grid manager, the hints delivered to both windows in order.
class CHost : public IGridViewHost, public CRecordingUpdateHints {
 public:
  bool HasDocument() const override { return true; }
  bool IsGridOpen() const override { return true; }
  std::vector<DisplayManagers::CBaseManager*> Managers() override { return {&manager}; }
  DisplayManagers::CGridManager* GridManager() override { return &manager; }
  IUpdateHints& Hints() override { return *this; }
  void SendToChildWindows(uint32_t message, int64_t wParam, int64_t) override { childMessages.emplace_back(message, wParam); }
  CMelvoOptions& Options() override { return options; }
  void SetStatusText(const std::string& text) override { status = text; }
  using CRecordingUpdateHints::SendHint;
  void SendHint(int hint, const CHintObject* object, const void* sender) override {
    CRecordingUpdateHints::SendHint(hint, object, sender);
    for (CGridViewWindow* view : views)
      if (view) view->OnHint(hint, object);
  }

  DisplayManagers::CGridManager manager;
  CMelvoOptions options;
  std::vector<CGridViewWindow*> views;
  std::string status;
  std::vector<std::pair<uint32_t, int64_t>> childMessages;
};

class GridViewWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    CVYKGrid& grid = host.manager.Grid();
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    {
      CVYKGridLevelWriter writer(grid, 0, 0);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) ASSERT_TRUE(writer.Add(c + 0.5, r + 0.5, {c < 2 ? 1.0 : 3.0}));
      ASSERT_TRUE(writer.Finish());
    }
    std::ofstream(folder.File("g.clr")) << "0 255 0 0 2 255 0 0\n2 0 0 255 4 0 0 255\n";
    ASSERT_TRUE(host.manager.SetColorMap(folder.File("g.clr"), false, 0, 0, false));
    host.manager.SetLevel(11);
    host.options.ZoomGridPhase1SelectionColor = 0x0000FF00;  // green
    host.options.ZoomGridSelectionBoxColor = 0x00FFFFFF;

    frame = new wxFrame(nullptr, wxID_ANY, "grid views");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    overview = new CGridOverview(frame, host);
    zoom = new CZoomGridView(frame, host);
    host.views = {overview, zoom};
    overview->SetMinSize(wxSize(200, 200));
    zoom->SetMinSize(wxSize(300, 150));
    sizer->Add(overview, 0);
    sizer->Add(zoom, 0);
    frame->SetSizer(sizer);
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 30, 30, 500, 200));
    Vyk::Test::Settle(50);
  }
  void TearDown() override {
    host.views.clear();
    frame->Destroy();
    Vyk::Test::Settle(50);
  }

  Vyk::Test::CTempFolder folder{"gridviewwindows"};
  CHost host;
  wxFrame* frame = nullptr;
  CGridOverview* overview = nullptr;
  CZoomGridView* zoom = nullptr;
};

TEST_F(GridViewWindows, OpenedSurveyShowsTheGridTheSelectionAndTheZoomedView) {
  ASSERT_EQ(overview->GetClientSize(), wxSize(200, 200));
  ASSERT_EQ(zoom->GetClientSize(), wxSize(300, 150));
  // The zoom view reported its size; the overview kept it.
  EXPECT_EQ(overview->Controller().ZoomViewWidth(), 300);
  EXPECT_EQ(overview->Controller().ZoomViewHeight(), 150);
  host.Clear();
  host.SendHint(1);
  ASSERT_TRUE(overview->Controller().HasSelection());
  const auto hints = host.CRecordingUpdateHints::Hints();
  ASSERT_GE(hints.size(), 2u);
  EXPECT_EQ(hints[1], kHintOverviewSelection);
  // The overview: the cells in their colours, the selection 3 pixels wide in its colour.
  const auto& s = overview->Controller().Selection();
  int left = 0, top = 0, right = 0, bottom = 0;
  overview->Picture().WorldToClient(s.easting1, s.northing2, left, top);
  overview->Picture().WorldToClient(s.easting2, s.northing1, right, bottom);
  const int midY = (top + bottom) / 2;
  for (int dx : {0, 1, 2}) EXPECT_EQ(RgbAt(overview->Screen(), left + dx, midY), (sRgb{0, 255, 0})) << dx;
  int x = 0, y = 0;
  overview->Picture().WorldToClient(0.3, 0.3, x, y);
  const sRgb cellColour = RgbAt(overview->Screen(), x, y);
  EXPECT_EQ(cellColour, (sRgb{255, 0, 0}));
  // The zoom view zoomed to the selection: its centre cell's colour in the middle.
  const double centreE = (s.easting1 + s.easting2) / 2, centreN = (s.northing1 + s.northing2) / 2;
  zoom->Picture().WorldToClient(centreE, centreN, x, y);
  EXPECT_NEAR(x, 150, 2);
  EXPECT_NEAR(y, 75, 2);
  // A selection over the data (the grid's extent is whole partitions of 32 cells): the zoom view
  // shows the cells of both colours, and its own selection box in its colour.
  const CHintSelectionCoordinates data(0, 0, 2, 4);
  host.SendHint(kHintOverviewSelection, &data, nullptr);
  zoom->Picture().WorldToClient(0.5, 1.0, x, y);
  EXPECT_EQ(RgbAt(zoom->Screen(), x, y), (sRgb{255, 0, 0}));
  zoom->Picture().WorldToClient(3.5, 1.0, x, y);
  EXPECT_EQ(RgbAt(zoom->Screen(), x, y), (sRgb{0, 0, 255}));
  // The zoom view's own selection: a 1-pixel box in its colour (white) over the cells.
  zoom->Controller().SelectArea(0.25, 0.25, 1.75, 1.75);
  host.SendHint(3);
  int boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;
  zoom->Picture().WorldToClient(0.25, 0.25, boxLeft, boxBottom);
  zoom->Picture().WorldToClient(1.75, 1.75, boxRight, boxTop);
  const int boxMidY = (boxTop + boxBottom) / 2;
  EXPECT_EQ(RgbAt(zoom->Screen(), boxLeft, boxMidY), (sRgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(zoom->Screen(), boxLeft + 1, boxMidY), (sRgb{255, 0, 0}));
  EXPECT_EQ(RgbAt(zoom->Screen(), boxLeft - 1, boxMidY), (sRgb{255, 0, 0}));
  // The wheel zooms now (hint 18 came), through the overview.
  EXPECT_TRUE(zoom->Controller().IsWheelZoomEnabled());
  // Commands: recentre enabled with a selection.
  EXPECT_TRUE(overview->CommandState(OverviewCommand::kRecentre).enabled);
}

TEST_F(GridViewWindows, DragsPanBothViewsAndTheOverviewFollowsTheZoomView) {
  host.SendHint(1);
  int x = 0, y = 0;
  overview->Picture().WorldToClient(1.0, 2.0, x, y);
  const sRgb before = RgbAt(overview->Screen(), x, y);
  EXPECT_EQ(before, (sRgb{255, 0, 0}));
  const auto selection = overview->Controller().Selection();
  CGuiScript script;
  script.MoveTo(overview, 100, 100)
      .Step("right down",
            [this] {
              wxMouseEvent down(wxEVT_RIGHT_DOWN);
              down.SetPosition(wxPoint(100, 100));
              overview->GetEventHandler()->ProcessEvent(down);
            })
      .MoveTo(overview, 140, 100)
      .Step("right up",
            [this] {
              wxMouseEvent up(wxEVT_RIGHT_UP);
              up.SetPosition(wxPoint(140, 100));
              overview->GetEventHandler()->ProcessEvent(up);
            })
      .Step("done", [] {});
  script.Start();
  ASSERT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 20000));
  ASSERT_FALSE(script.TimedOut()) << script.StuckAt();
  // The map moved 40 pixels right: the world point seen at x now lies 40 pixels further left.
  int after = 0, afterY = 0;
  overview->Picture().WorldToClient(1.0, 2.0, after, afterY);
  EXPECT_NEAR(after, x + 40, 1);
  EXPECT_EQ(overview->Controller().Selection(), selection);

  // The zoom view in pan mode: one click of "Add annotation" returns to pan; a drag moves the
  // view and the overview's selection follows its new centre (hint 24).
  const auto send = [this](wxEventType type, int px, int py) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(px, py));
    zoom->GetEventHandler()->ProcessEvent(event);
  };
  ASSERT_TRUE(zoom->RunCommand(ZoomGridCommand::kPan));
  ASSERT_TRUE(zoom->RunCommand(ZoomGridCommand::kAddAnnotation));
  send(wxEVT_LEFT_DOWN, 50, 50);
  send(wxEVT_LEFT_UP, 50, 50);
  EXPECT_EQ(zoom->Controller().MouseMode(), kModePan);
  double e0 = 0, n0 = 0;
  zoom->Picture().ClientToWorld(150, 75, e0, n0);
  send(wxEVT_LEFT_DOWN, 100, 60);
  send(wxEVT_MOTION, 130, 60);
  send(wxEVT_LEFT_UP, 130, 60);
  double e1 = 0, n1 = 0;
  zoom->Picture().ClientToWorld(150, 75, e1, n1);
  EXPECT_LT(e1, e0);  // the map moved right: the centre shows what lay to the left
  const auto& moved = overview->Controller().Selection();
  EXPECT_NEAR((moved.easting1 + moved.easting2) / 2, e1, 1e-6);
  EXPECT_NEAR((moved.northing1 + moved.northing2) / 2, n1, 1e-6);
}

// Whether a pixel within one of (x, y) has the colour: a one-pixel line may round either way.
bool NearPixel(const Canvas::CImage& image, int x, int y, const sRgb& colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (RgbAt(image, x + dx, y + dy) == colour) return true;
  return false;
}

// The other views' marks on the zoom view: the slice box's footprint (hints 25 and 26) in the
// 3-D selection box colour, the highlighted sounding (hint 38) as a cross; a reset drops both.
// After every hint the render and property drop-downs are told to refresh (2674).
TEST_F(GridViewWindows, SliceBoxAndHighlightedSoundingOverTheZoomView) {
  host.options.TDViewSelectionBoxColor = 0x0000FFFF;  // yellow
  host.SendHint(1);
  const CHintSelectionCoordinates data(0, 0, 2, 4);
  host.SendHint(kHintOverviewSelection, &data, nullptr);
  host.childMessages.clear();
  CHintSelection box;
  const double xs[4] = {1.0, 3.0, 3.0, 1.0}, ys[4] = {0.5, 0.5, 1.5, 1.5};
  for (size_t i = 0; i < 4; ++i) {
    box.footprintX[i] = xs[i];
    box.footprintY[i] = ys[i];
  }
  host.SendHint(25, &box, nullptr);
  ASSERT_EQ(zoom->SliceCorners().size(), 4u);
  EXPECT_EQ(host.childMessages, (std::vector<std::pair<uint32_t, int64_t>>{{2674, ZoomGridCommand::kRenderMenu},
                                                                           {2674, ZoomGridCommand::kPropertyMenu}}));
  int x = 0, y = 0;
  zoom->Picture().WorldToClient(2.0, 0.5, x, y);  // the middle of the footprint's first side
  EXPECT_TRUE(NearPixel(zoom->Screen(), x, y, sRgb{255, 255, 0})) << x << ", " << y;
  zoom->Picture().WorldToClient(1.5, 1.0, x, y);  // inside: the grid's colour
  EXPECT_EQ(RgbAt(zoom->Screen(), x, y), (sRgb{255, 0, 0}));

  const CHintHighlightPoint point(0.6, 1.0, -5);
  host.SendHint(38, &point, nullptr);
  ASSERT_TRUE(zoom->Highlight().has_value());
  zoom->Picture().WorldToClient(0.6, 1.0, x, y);
  // The arms in the selection box colour (white), 5 pixels each way.
  EXPECT_TRUE(NearPixel(zoom->Screen(), x + 3, y, sRgb{255, 255, 255}));
  EXPECT_TRUE(NearPixel(zoom->Screen(), x, y - 3, sRgb{255, 255, 255}));
  host.SendHint(12);
  EXPECT_TRUE(zoom->SliceCorners().empty());
  EXPECT_FALSE(zoom->Highlight().has_value());
}

// The drop-downs as message 2672 brings them: a menu of the group with the current item checked,
// the chosen item run; the quick colour menu's choice stored in the option.
TEST_F(GridViewWindows, DropDownMenusOfTheZoomView) {
  std::vector<std::string> shown;
  std::vector<bool> checks;
  int pick = wxID_NONE;
  zoom->SetMenuTracker([&](wxMenu& menu, const wxPoint&) {
    shown.clear();
    checks.clear();
    for (wxMenuItem* item : menu.GetMenuItems()) {
      shown.push_back(item->GetItemLabelText().utf8_string());
      checks.push_back(item->IsCheckable() && item->IsChecked());
    }
    return pick;
  });
  host.options.ZoomGridTransparency = 100;
  pick = CZoomGridView::kDropDownFirstId + 1;  // 25 %
  EXPECT_TRUE(zoom->DropDown(ZoomGridCommand::kOpacityMenu, wxPoint(50, 50)));
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "25%", "50%", "75%", "100%"}));
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(host.options.ZoomGridTransparency, 25.0f);
  pick = CQuickColourMenu::kFirstColourId + 1;  // red
  host.Clear();
  EXPECT_TRUE(zoom->DropDown(ZoomGridCommand::kScrollLineColour, wxPoint(50, 50)));
  EXPECT_EQ(host.options.ZoomGridScrollLineColor, 0x0000FF);
  EXPECT_EQ(host.CRecordingUpdateHints::Hints(), std::vector<int>{3});
  // Nothing chosen: nothing changes; a button without a drop-down is not the view's.
  pick = wxID_NONE;
  EXPECT_TRUE(zoom->DropDown(ZoomGridCommand::kScrollLineColour, wxPoint(50, 50)));
  EXPECT_EQ(host.options.ZoomGridScrollLineColor, 0x0000FF);
  EXPECT_FALSE(zoom->DropDown(ZoomGridCommand::kPan, wxPoint(50, 50)));
}

// Mode 7 on the zoom view: the range tool runs from the click until a right click ends it, the
// window's capture released, the legs kept.
TEST_F(GridViewWindows, RangeModeMeasuresFromTheClick) {
  host.SendHint(1);
  const CHintSelectionCoordinates data(0, 0, 2, 4);
  host.SendHint(kHintOverviewSelection, &data, nullptr);
  ASSERT_TRUE(zoom->RunCommand(ZoomGridCommand::kRange));
  ASSERT_EQ(zoom->Controller().MouseMode(), kModeRange);
  CGuiScript script;
  script.MoveTo(zoom, 60, 75)
      .MoveTo(zoom, 220, 75)
      .LeftDown()
      .LeftUp()
      .RightClick([this] { return !zoom->HasCapture(); })
      .Step("done", [] {});
  script.Start();
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(60, 75));
  zoom->GetEventHandler()->ProcessEvent(down);
  ASSERT_TRUE(Vyk::Test::WaitFor([&script] { return script.Finished() || script.TimedOut(); }, 20000));
  ASSERT_FALSE(script.TimedOut()) << script.StuckAt();
  ASSERT_FALSE(zoom->LastRangeLegs().empty());
  EXPECT_GT(zoom->LastRangeLegs().front().distance, 0.0);
  EXPECT_FALSE(zoom->HasCapture());
  EXPECT_EQ(zoom->Controller().MouseMode(), kModeRange);  // the mode stays for the next measurement
}

// Hints 36 and 37: the grid's display settings go into the options before the view properties
// open, and come back from them after Apply, the grid layer then drawn again (hint 2).
TEST_F(GridViewWindows, DisplaySettingsGoToTheOptionsAndBack) {
  host.manager.Settings().valueKind = 2;
  host.manager.Settings().contrast = 80.0;
  host.SendHint(36);
  EXPECT_EQ(host.options.SoundingGrid1.settings, host.manager.Settings());
  host.options.SoundingGrid1.settings.colouringMode = 1;
  host.options.SoundingGrid1.settings.sunAzimuth = 135.0;
  host.Clear();
  host.SendHint(37);
  EXPECT_EQ(host.manager.Settings().colouringMode, 1);
  EXPECT_EQ(host.manager.Settings().sunAzimuth, 135.0);
  EXPECT_EQ(host.manager.Settings().valueKind, 2);
  const auto hints = host.CRecordingUpdateHints::Hints();
  EXPECT_NE(std::find(hints.begin(), hints.end(), 2), hints.end());
}

}  // namespace
