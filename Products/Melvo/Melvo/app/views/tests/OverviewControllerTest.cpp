// The grid overview's logic without a window: the first selection and its aspect, selecting,
// recentring, panning with either button, zooming, and following the zoom grid view.

#include "OverviewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyk;
using namespace Vyk::Views;
namespace C = Vyk::Views::OverviewCommand;

namespace {

// A client of 200 x 160 pixels showing a world extent (northing grows upwards).
class CFakeOverviewSite : public IOverviewSite {
 public:
  bool IsGridOpen() const override { return gridOpen; }
  bool HasDocument() const override { return true; }
  void ClientSize(int& w, int& h) const override {
    w = width;
    h = height;
  }
  // The 1000 x 800 extent over 200 x 160 pixels gives 5 units a pixel both ways. Pixel rows count
  // downwards while northing grows upwards, so row 0 is y2: pixel (50, 40) is easting 250,
  // northing 800 - 200 = 600.
  void ClientToWorld(int x, int y, double& e, double& n) const override {
    e = x1 + (x2 - x1) * x / width;
    n = y2 - (y2 - y1) * y / height;
  }
  void WorldToClient(double e, double n, int& x, int& y) const override {
    // The cast drops the fraction, so a trip from world to client and back can be off by up to one
    // pixel.
    x = static_cast<int>((e - x1) / (x2 - x1) * width);
    y = static_cast<int>((y2 - n) / (y2 - y1) * height);
  }
  void ZoomToGridExtent() override {
    calls.push_back("extent");
    x1 = 0, y1 = 0, x2 = 1000, y2 = 800;
  }
  void ZoomTo(double a, double b, double c, double d) override {
    calls.push_back("zoom");
    x1 = a, y1 = b, x2 = c, y2 = d;
  }
  // Logs the pixel asked for, then moves the extent. The world point is read with the old extent
  // and the half sizes are kept, so the scale stays the same.
  void CentreOn(int x, int y) override {
    calls.push_back("centre " + std::to_string(x) + "," + std::to_string(y));
    double e = 0, n = 0;
    ClientToWorld(x, y, e, n);
    const double he = (x2 - x1) / 2, hn = (y2 - y1) / 2;
    x1 = e - he, x2 = e + he, y1 = n - hn, y2 = n + hn;
  }
  void ResizeManagers(int w, int h) override { calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void MarkGridLayerForRedraw() override {}
  void SetGridPanApplied(bool applied) override { calls.push_back(applied ? "pan applied" : "pan dragging"); }
  // The band is written to out even when the answer is false, so a controller that ignored the
  // return value would take over an abandoned rectangle. The log gives the aspect as height before
  // width.
  bool TrackRectangle(int, int, bool withAspect, int h, int w, sWorldRect& out) override {
    calls.push_back(withAspect ? "band " + std::to_string(h) + ":" + std::to_string(w) : "band");
    out = band;
    return bandResult;
  }
  void DrawShifted(int dx, int dy) override {
    calls.push_back("shift " + std::to_string(dx) + "," + std::to_string(dy));
  }
  void Redraw(bool) override {}
  void ShowCellStatus(int, int) override {}
  // A balance rather than a log: it is 1 during a drag and must be back at 0 when the button is
  // released. A second release would show as -1.
  void CaptureMouse() override { ++captures; }
  void ReleaseMouse() override { --captures; }

  bool gridOpen = true;
  int width = 200, height = 160;
  double x1 = 0, y1 = 0, x2 = 1000, y2 = 800;
  sWorldRect band{10, 20, 110, 70};
  bool bandResult = true;
  int captures = 0;
  std::vector<std::string> calls;
};

class OverviewController : public ::testing::Test {
 protected:
  // The zoom view reports its size, then a survey is opened.
  void OpenWithZoomView(int width, int height) {
    // The size has to come first, because the selection made when hint 1 arrives takes its shape
    // from the size recorded by then.
    const CHintPoint size(width, height);
    controller.OnUpdate(kHintZoomViewSize, &size);
    controller.OnUpdate(1, nullptr);
  }
  double SelectionWidth() const { return controller.Selection().easting2 - controller.Selection().easting1; }
  double SelectionHeight() const { return controller.Selection().northing2 - controller.Selection().northing1; }

  // The hints and the site are declared before the controller, so they exist when it is
  // constructed with them and are destroyed after it.
  CRecordingUpdateHints hints;
  CFakeOverviewSite site;
  COverviewController controller{hints, site};
};

// The zoom sizes are pixels handed in; width and height are the expected sides of the selection in
// world units.
struct sAspectCase {
  const char* name;
  int zoomWidth, zoomHeight;
  double width, height;
};

class OverviewInitialSelection : public OverviewController, public ::testing::WithParamInterface<sAspectCase> {};

TEST_P(OverviewInitialSelection, KeepsTheZoomViewsAspectAroundTheCentre) {
  const sAspectCase& c = GetParam();
  OpenWithZoomView(c.zoomWidth, c.zoomHeight);
  ASSERT_TRUE(controller.HasSelection());
  // The expected sides are rounded to one decimal, hence the tolerance of 0.05. The centre is that
  // of the 1000 x 800 extent and is checked closely.
  EXPECT_NEAR(SelectionWidth(), c.width, 0.05);
  EXPECT_NEAR(SelectionHeight(), c.height, 0.05);
  EXPECT_NEAR((controller.Selection().easting1 + controller.Selection().easting2) / 2, 500, 1e-9);
  EXPECT_NEAR((controller.Selection().northing1 + controller.Selection().northing2) / 2, 400, 1e-9);
  // A local copy of the record, which keeps the hint's object alive while the pointer below looks
  // into it.
  const auto recorded = hints.Recorded();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.back().hint, kHintOverviewSelection);
  const auto* sent = dynamic_cast<const CHintSelectionCoordinates*>(recorded.back().object.get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(*sent, controller.Selection());
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Aspects, OverviewInitialSelection,
    ::testing::Values(sAspectCase{"Wide600x300", 600, 300, 465.1, 930.2},
                      sAspectCase{"Tall300x600", 300, 600, 186.0, 372.1},
                      // No size reported yet (a collapsed zoom pane): taken as square, not NaN.
                      sAspectCase{"NoZoomViewSize", 0, 0, 465.1, 465.1}),
    [](const ::testing::TestParamInfo<sAspectCase>& info) { return std::string(info.param.name); });

TEST_F(OverviewController, RecentreIsDisabledUntilASelectionExists) {
  EXPECT_FALSE(controller.IsEnabled(C::kRecentre));
  EXPECT_FALSE(controller.IsEnabled(C::kPan));
  // A refused command returns false and leaves the mouse mode as it was.
  EXPECT_FALSE(controller.Execute(C::kRecentre));
  EXPECT_EQ(controller.MouseMode(), kOverviewSelect);
  EXPECT_TRUE(controller.IsChecked(C::kSelect));
  OpenWithZoomView(600, 300);
  EXPECT_TRUE(controller.Execute(C::kRecentre));
  EXPECT_EQ(controller.MouseMode(), kOverviewRecentre);
  // A click moves the selection's centre there, its size unchanged.
  const double w = SelectionWidth(), h = SelectionHeight();
  // At 5 units a pixel this click is easting 50 x 5 = 250 and northing 800 - 40 x 5 = 600.
  controller.OnLeftDown(50, 40);
  controller.OnLeftUp(50, 40);
  EXPECT_NEAR((controller.Selection().easting1 + controller.Selection().easting2) / 2, 250, 1e-9);
  EXPECT_NEAR((controller.Selection().northing1 + controller.Selection().northing2) / 2, 600, 1e-9);
  EXPECT_NEAR(SelectionWidth(), w, 1e-9);
  EXPECT_NEAR(SelectionHeight(), h, 1e-9);
  EXPECT_EQ(site.captures, 0);
  // Without a grid nothing is enabled.
  site.gridOpen = false;
  // The selection still exists at this point, so it is the closed grid alone that turns the
  // commands off.
  for (int command : {C::kPan, C::kSelect, C::kRecentre, C::kZoomIn, C::kZoomOut, C::kZoomToExtent})
    EXPECT_FALSE(controller.IsEnabled(command)) << command;
}

TEST_F(OverviewController, RightClickWithinFourPixelsRecentresFurtherPans) {
  struct sCase {
    int dx;
    const char* expected;
  };
  // Up to 4 pixels either way, the released pixel itself becomes the centre: 104 or 96. At 5
  // pixels it is a pan, which centres on 100 + 100 - 105 = 95 and 80 + 50 - 50 = 80. The extent
  // moves from case to case, but the expected values are pixels and do not depend on it.
  for (const sCase& c : {sCase{4, "centre 104,50"}, sCase{-4, "centre 96,50"}, sCase{5, "centre 95,80"}}) {
    SCOPED_TRACE(c.dx);
    site.calls.clear();
    controller.OnRightDown(100, 50);
    EXPECT_EQ(site.captures, 1);
    controller.OnMouseMove(100 + c.dx, 50);
    controller.OnRightUp(100 + c.dx, 50);
    EXPECT_EQ(site.captures, 0);
    ASSERT_FALSE(site.calls.empty());
    // The pan centres on (width / 2 + start - x, height / 2 + start - y).
    bool found = false;
    for (const auto& call : site.calls) found = found || call == c.expected;
    EXPECT_TRUE(found) << site.calls.back();
    // A match at position 0 means the call starts with "shift". A pan has to draw the shifted
    // picture before it centres, while a click within the limit must not begin with one.
    const bool shifted = site.calls.front().rfind("shift", 0) == 0;
    EXPECT_EQ(shifted, c.dx == 5);
  }
  // No survey was opened here: the right button works without a selection and does not create one.
  EXPECT_FALSE(controller.HasSelection());
}

TEST_F(OverviewController, LeftPanClearsTheGridFlagWhileDragging) {
  OpenWithZoomView(600, 300);
  controller.Execute(C::kPan);
  const auto before = controller.Selection();
  site.calls.clear();
  controller.OnLeftDown(10, 10);
  controller.OnMouseMove(12, 13);
  controller.OnLeftUp(20, 30);
  // The whole list is compared, so the order counts: the flag is cleared before the first shift
  // and set again after the centring. The centre comes from the release point, not from the last
  // move: 100 + 10 - 20 = 90 and 80 + 10 - 30 = 60.
  EXPECT_EQ(site.calls, (std::vector<std::string>{"pan dragging", "shift 2,3", "centre 90,60", "pan applied"}));
  EXPECT_EQ(controller.Selection(), before);
}

TEST_F(OverviewController, ZoomInThenOutRestoresTheExtentAndKeepsTheSelection) {
  OpenWithZoomView(600, 300);
  const auto selection = controller.Selection();
  hints.Clear();
  controller.Execute(C::kZoomIn);
  // Zooming in multiplies the sides by 0.8 and zooming out divides by it, so one of each cancels
  // out. The wheel step then goes from 1000 to 1000 / 0.8 = 1250.
  EXPECT_NEAR(site.x2 - site.x1, 800, 1e-9);
  EXPECT_NEAR(site.y2 - site.y1, 640, 1e-9);
  controller.Execute(C::kZoomOut);
  EXPECT_NEAR(site.x1, 0, 1e-9);
  EXPECT_NEAR(site.x2, 1000, 1e-9);
  EXPECT_NEAR(site.y1, 0, 1e-9);
  EXPECT_NEAR(site.y2, 800, 1e-9);
  controller.OnMouseWheel(-120);  // towards the user: out
  EXPECT_NEAR(site.x2 - site.x1, 1250, 1e-9);
  EXPECT_EQ(controller.Selection(), selection);
  EXPECT_TRUE(hints.Hints().empty());
}

TEST_F(OverviewController, FollowsTheZoomViewsSizePanAndZoom) {
  OpenWithZoomView(600, 300);
  const double w = SelectionWidth(), h = SelectionHeight();
  hints.Clear();
  const CHintPoint wider(900, 150);
  controller.OnUpdate(kHintZoomViewSize, &wider);
  // Each side follows its own pixel ratio, 900 / 600 and 150 / 300, so the world units per pixel
  // stay the same.
  EXPECT_NEAR(SelectionWidth(), w * 1.5, 1e-9);
  EXPECT_NEAR(SelectionHeight(), h * 0.5, 1e-9);
  // The northing is given first. The sums checked below are twice the centre: 200 for northing 100
  // and 400 for easting 200.
  const auto centre = CHintSelectionCoordinates::Centre(100, 200);
  controller.OnUpdate(kHintZoomPanned, &centre);
  EXPECT_NEAR(controller.Selection().northing1 + controller.Selection().northing2, 200, 1e-9);
  EXPECT_NEAR(controller.Selection().easting1 + controller.Selection().easting2, 400, 1e-9);
  controller.OnUpdate(34, nullptr);
  EXPECT_NEAR(SelectionWidth(), w * 1.5 * 0.8, 1e-9);
  controller.OnUpdate(35, nullptr);
  EXPECT_NEAR(SelectionWidth(), w * 1.5, 1e-9);
  // One hint 18 for each of the four updates: the size, the pan and the two zooms.
  EXPECT_EQ(hints.Hints(), (std::vector<int>{18, 18, 18, 18}));
  // Reset: no selection, select mode; a size before any selection only records it.
  controller.Execute(C::kPan);
  // Pan mode was chosen just before, so that the return to select mode on hint 12 can be seen.
  controller.OnUpdate(12, nullptr);
  EXPECT_FALSE(controller.HasSelection());
  EXPECT_EQ(controller.MouseMode(), kOverviewSelect);
  hints.Clear();
  controller.OnUpdate(kHintZoomViewSize, &wider);
  EXPECT_TRUE(hints.Hints().empty());
}

TEST_F(OverviewController, SelectAreaTakesTheZoomViewsAspectAndTheBand) {
  OpenWithZoomView(600, 300);
  hints.Clear();
  site.calls.clear();
  controller.OnLeftDown(5, 5);
  EXPECT_EQ(site.calls.front(), "band 300:600");
  // The coordinates take northing before easting, so the band 10, 20, 110, 70 becomes 20, 10, 70,
  // 110.
  EXPECT_EQ(controller.Selection(), CHintSelectionCoordinates(20, 10, 70, 110));
  EXPECT_EQ(hints.Hints(), std::vector<int>{18});
  // No rectangle: the selection stays.
  site.bandResult = false;
  site.band = sWorldRect{0, 0, 1, 1};
  // The fake hands out the new band together with a false answer. A selection of 0, 0, 1, 1 would
  // mean the answer was ignored.
  controller.OnLeftDown(5, 5);
  EXPECT_EQ(controller.Selection(), CHintSelectionCoordinates(20, 10, 70, 110));
  // Size: the managers resize, hint 23.
  hints.Clear();
  controller.OnSize(320, 200);
  EXPECT_EQ(site.calls.back(), "resize 320x200");
  const auto recorded = hints.Recorded();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].hint, kHintOverviewSize);
  EXPECT_EQ(*dynamic_cast<const CHintPoint*>(recorded[0].object.get()), CHintPoint(320, 200));
}

}  // namespace
