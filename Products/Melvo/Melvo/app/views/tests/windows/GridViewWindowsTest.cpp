// The overview and the zoom grid view as windows over a 4 x 4 grid of 1-degree cells (no grid
// conversion), the hints passed between them as the document passes them: what each shows on
// screen, pixel by pixel, and the overview driven with the simulated mouse.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GridViewWindows.h"
#include "GuiActions.h"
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

}  // namespace
