// The graph view: series bookkeeping, the mapping with equal units, ticks, the nearest point,
// the selection tools over scripted trackers, the notifications, and pixels of a small plot.

#include "GraphView.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "DrawContext.h"

using namespace Vyk;
using namespace Vyk::GraphView;
using Canvas::COLORREF;
using Canvas::POINT;
using Canvas::RECT;

namespace {

class CClientWindow : public IBaseViewWindow {
 public:
  RECT GetClientRect() const override { return client; }
  void Invalidate() override {}
  RECT client{0, 0, 102, 72};
};

// Figures handed out in order; an empty script answers "no figure".
class CScriptedTracking : public IGraphTracking {
 public:
  bool RubberBand(int, int, RECT& rect) override {
    if (rects.empty()) return false;
    rect = rects.front();
    rects.erase(rects.begin());
    return true;
  }
  bool Polygon(int, int, int, COLORREF, std::vector<POINT>& points) override { return Next(points); }
  bool Polyline(int, int, int, COLORREF, std::vector<POINT>& points) override { return Next(points); }
  bool Line(int, int, int, COLORREF, std::vector<POINT>& points) override { return Next(points); }
  bool Next(std::vector<POINT>& points) {
    if (figures.empty()) return false;
    points = figures.front();
    figures.erase(figures.begin());
    return true;
  }
  std::vector<RECT> rects;
  std::vector<std::vector<POINT>> figures;
};

// Records the notifications (hints 200 and above) the view sends itself.
class CTestGraphView : public CGraphView {
 public:
  using CGraphView::CGraphView;
  void OnUpdate(const void* sender, int hint, const CHintObject* object) override {
    if (hint >= 200) {
      notifications.push_back(hint);
      if (auto* pick = dynamic_cast<const CGraphHintPick*>(object)) picks.emplace_back(pick->series, pick->point);
      if (auto* figure = dynamic_cast<const CGraphHintFigure*>(object)) figures.push_back(figure->points);
    }
    CGraphView::OnUpdate(sender, hint, object);
  }
  std::vector<int> notifications;
  std::vector<std::pair<int, int>> picks;
  std::vector<std::vector<std::pair<double, double>>> figures;
};

// A 102 x 72 client: the plot is (1, 1)-(101, 51), 100 x 50 pixels, over the world
// (0, 0)-(10, 5): 10 pixels a unit both ways.
class GraphViewTest : public ::testing::Test {
 protected:
  GraphViewTest() {
    view.SetTracking(&tracking);
    sGraphStyles styles;
    styles.showGrid = false;
    view.SetStyles(styles);
    view.OnSize(102, 72);
    view.SetWorldRect(0, 0, 10, 5);
    view.OnUpdate(nullptr, CBaseView::kHintRebuild, nullptr);
    view.notifications.clear();
  }
  int Series(uint32_t flags, std::vector<std::pair<double, double>> points) {
    const int s = view.AddGraph(1, view.GraphCount() + 1, 0, flags, 0x0000FF, kStylePixels, 1);
    for (auto [x, y] : points) view.AddPoint(s, x, y, true);
    return s;
  }
  std::string Selected(int series) {
    std::string text;
    for (const sPoint& p : view.GetGraph(series).points) text += (p.flags & kPointSelected) ? 'S' : '.';
    return text;
  }
  CClientWindow window;
  CScriptedTracking tracking;
  CTestGraphView view{&window};
};

TEST(GraphModelTest, PointsAreNineBytes) { EXPECT_EQ(sizeof(sPoint), 9u); }

TEST(GraphModelTest, EqualUnitsWidenTheNarrowerAxis) {
  CGraphModel model;
  model.SetPlotRect({0, 0, 500, 200});
  model.SetEqualUnits(true);
  model.SetVerticalExaggeration(5);
  // 100 x 10 units: 0.2 units a pixel across, 0.25 up (200 / 5 = 40 pixels): the width
  // becomes 500 x 10 / 40 = 125 about its centre.
  model.SetWorldRect(0, 0, 100, 10);
  EXPECT_DOUBLE_EQ(model.World().x1, -12.5);
  EXPECT_DOUBLE_EQ(model.World().x2, 112.5);
  EXPECT_DOUBLE_EQ(model.World().y1, 0);
  EXPECT_DOUBLE_EQ(model.World().y2, 10);
  // A wide world widens the height instead, keeping a reversed axis reversed.
  model.SetWorldRect(0, 10, 1000, 0);
  EXPECT_DOUBLE_EQ(model.World().x2 - model.World().x1, 1000);
  EXPECT_DOUBLE_EQ(model.World().y1 - model.World().y2, 1000.0 * 40 / 500);
  EXPECT_DOUBLE_EQ(model.World().y1 + model.World().y2, 10);
}

TEST(GraphModelTest, TickSteps) {
  struct sCase {
    const char* name;
    double minimum, maximum;
    int pixels, spacing;
    double step, minor, low, high;
  };
  for (const sCase& c : {
           sCase{"rough 1.1 takes 2", 0.3, 11.3, 500, 50, 2, 1, 0, 12},
           sCase{"rough 2.2 takes 2.5", 0, 22, 500, 50, 2.5, 0.5, 0, 22.5},
           sCase{"rough 0.45 takes 0.5", -0.1, 4.4, 500, 50, 0.5, 0.1, -0.5, 4.5},
           sCase{"no spacing: a tenth of the length", 0, 90, 100, 0, 10, 1, 0, 90},
           sCase{"one label only: two ticks", 0, 7, 30, 50, 10, 1, 0, 10},
           sCase{"a flat range widens to one unit", 3, 3, 100, 50, 0.5, 0.1, 2.5, 3.5},
       }) {
    SCOPED_TRACE(c.name);
    const sAxisTicks t = CGraphModel::ComputeTicks(c.minimum, c.maximum, c.pixels, c.spacing, false);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    EXPECT_DOUBLE_EQ(t.minorStep, c.minor);
    EXPECT_DOUBLE_EQ(t.minimum, c.low);
    EXPECT_DOUBLE_EQ(t.maximum, c.high);
  }
}

TEST(GraphModelTest, FindAndRemoveWithWildcards) {
  CGraphModel model;
  model.AddGraph(1, 1, 1, 3, 0, 0, 1);
  model.AddGraph(1, 2, 1, 3, 0, 0, 1);
  model.AddGraph(2, 2, 5, 3, 0, 0, 1);
  model.AddGraph(0x800, 7, 7, 4, 0, 0, 1);
  EXPECT_EQ(model.FindGraph(1, 2, -1), 1);
  EXPECT_EQ(model.FindGraph(0, 2, 5), 2);
  EXPECT_EQ(model.FindGraph(3, -1, -1), -1);
  model.RemoveGraphs(0, 2, -1);  // any kind with first key 2
  ASSERT_EQ(model.GraphCount(), 2);
  EXPECT_EQ(model.GetGraph(1).kind, 0x800);
  model.RemoveGraphs(0, -1, -1);
  EXPECT_EQ(model.GraphCount(), 0);
}

TEST(GraphModelTest, StatusTextIgnoresTheLocale) {
  CGraphModel model;
  model.SetCursor(2.5, -3.25);
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(model.GetStatusText(), " X:  2.500      Y: -3.25");
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(GraphViewTest, NearestPointFirstWinsAndHiddenSeriesAreSkipped) {
  Series(kVisible | kSelectable | kHidden, {{3, 3}});
  const int a = Series(kVisible | kSelectable, {{2, 2}, {4, 2}});
  // (3, 2) lies 10 pixels from both points of a: the first one wins.
  const auto nearest = view.FindNearest(31, 31, CGraphModel::kAnyShown, true);
  EXPECT_EQ(nearest.series, a);
  EXPECT_EQ(nearest.point, 0);
  EXPECT_DOUBLE_EQ(nearest.px, 21);
  EXPECT_DOUBLE_EQ(nearest.py, 31);
  // A mouse move picks it and says so, after the cursor's position.
  view.OnMouseMove(31, 31);
  EXPECT_EQ(view.notifications, (std::vector<int>{211, 209}));
  EXPECT_EQ(view.picks, (std::vector<std::pair<int, int>>{{a, 0}}));
}

TEST_F(GraphViewTest, RectangleToolsSelectInsideOrOutside) {
  const int a = Series(kVisible | kSelectable, {{1, 1}, {5, 2}, {9, 4}});
  const int hidden = Series(kVisible | kSelectable | kHidden, {{5, 2}});
  const int fixed = Series(kVisible, {{5, 2}});
  // The rectangle (41, 21)-(61, 41) in pixels is (4, 1)-(6, 3) in the world.
  for (int tool : {4, 3}) {
    SCOPED_TRACE(tool);
    view.ClearSelection();
    view.notifications.clear();
    view.SetTool(tool);
    tracking.rects = {RECT{41, 21, 61, 41}};
    view.OnLButtonDown(41, 21);
    EXPECT_EQ(Selected(a), tool == 4 ? ".S." : "S.S");
    EXPECT_EQ(Selected(hidden), ".");
    EXPECT_EQ(Selected(fixed), ".");
    EXPECT_EQ(view.notifications, (std::vector<int>{203, 204}));
  }
  // No rectangle (abandoned): no notification.
  view.notifications.clear();
  view.OnLButtonDown(41, 21);
  EXPECT_TRUE(view.notifications.empty());
}

TEST_F(GraphViewTest, PolygonAndFigureTools) {
  const int a = Series(kVisible | kSelectable, {{1, 1}, {5, 2}, {9, 4}});
  view.SetTool(5);
  tracking.figures = {{{41, 21}, {61, 21}, {61, 41}, {41, 41}}};
  view.OnLButtonDown(41, 21);
  EXPECT_EQ(Selected(a), ".S.");
  view.ClearSelection();
  view.SetTool(7);
  tracking.figures = {{{41, 21}, {61, 21}, {61, 41}, {41, 41}}};
  view.OnLButtonDown(41, 21);
  EXPECT_EQ(Selected(a), "S.S");
  view.notifications.clear();
  // Tool 18 sends the drawn polygon in world coordinates; without a figure nothing is sent.
  view.SetTool(18);
  tracking.figures = {{{1, 51}, {101, 1}, {51, 1}}};
  view.OnLButtonDown(1, 51);
  view.OnLButtonDown(1, 51);
  EXPECT_EQ(view.notifications, std::vector<int>{214});
  ASSERT_EQ(view.figures.size(), 1u);
  EXPECT_EQ(view.figures[0], (std::vector<std::pair<double, double>>{{0, 0}, {10, 5}, {5, 5}}));
}

TEST_F(GraphViewTest, ZoomAndPanTools) {
  view.SetTool(1);
  tracking.rects = {RECT{21, 11, 61, 31}};
  view.OnLButtonDown(21, 11);
  EXPECT_EQ(view.notifications, (std::vector<int>{200, 201}));
  EXPECT_DOUBLE_EQ(view.World().x1, 2);
  EXPECT_DOUBLE_EQ(view.World().y1, 2);
  EXPECT_DOUBLE_EQ(view.World().x2, 6);
  EXPECT_DOUBLE_EQ(view.World().y2, 4);
  view.notifications.clear();
  view.SetTool(1);
  view.OnLButtonDown(21, 11);  // abandoned rubber band
  EXPECT_EQ(view.notifications, std::vector<int>{200});
  view.SetWorldRect(0, 0, 10, 5);
  view.SetTool(2);
  view.OnLButtonDown(71, 11);  // the world point (7, 4) becomes the centre
  EXPECT_DOUBLE_EQ(view.World().x1, 2);
  EXPECT_DOUBLE_EQ(view.World().y1, 1.5);
}

TEST_F(GraphViewTest, RangeSelectionAlongSeries) {
  const int a = Series(kVisible | kSelectable, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});
  view.SetTool(11);
  EXPECT_TRUE(view.Snapping());
  view.OnLButtonDown(21, 41);  // near (2, 1)
  view.OnMouseMove(35, 41);
  view.notifications.clear();
  view.OnLButtonUp(41, 41);  // near (4, 1)
  EXPECT_EQ(Selected(a), ".SSS");
  EXPECT_EQ(view.notifications, std::vector<int>{210});
}

TEST_F(GraphViewTest, PixelsOfTheBackground) {
  Series(kVisible | kSelectable, {{2, 3}, {6, 1}});
  Series(kVisible | kSelectable | kHidden, {{4, 4}});
  view.GetGraph(0).points[1].flags |= kPointSelected;
  view.OnUpdate(nullptr, CBaseView::kHintRebuild, nullptr);
  ASSERT_NE(view.Background(), nullptr);
  Canvas::CImage image = *view.Background();
  Canvas::CDrawContext dc(&image);
  // (2, 3) at (21, 21) in the series colour; (6, 1) selected at (61, 41).
  EXPECT_EQ(dc.GetPixel(21, 21), 0x0000FFu);
  EXPECT_EQ(dc.GetPixel(61, 41), 0xFFFF00u);
  // The hidden series' (4, 4) at (41, 11) stays background.
  EXPECT_EQ(dc.GetPixel(41, 11), 0x000000u);
  // Plot frame in the axis colour; the status strip at the bottom 20 rows with its frame.
  EXPECT_EQ(dc.GetPixel(0, 30), 0x808080u);
  EXPECT_EQ(dc.GetPixel(101, 30), 0x808080u);
  EXPECT_EQ(dc.GetPixel(50, 62), 0xC0C0C0u);
  EXPECT_EQ(dc.GetPixel(50, 52), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(50, 71), 0x808080u);
}

}  // namespace
