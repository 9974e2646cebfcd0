/*
 * Checks the viewport, the canvas bands, the default transform, the manager control, the formatter
 * and the display palette against values worked out by hand. The fixture ties a 200 x 100 image to
 * a window device context, prepares a canvas from it and has the control create the viewport.
 * Tests add small managers that log their calls or fill a rectangle, change the view through its
 * setters and call Draw, which applies pending changes, notifies the managers and records the view
 * in the history. Many checks therefore need a Draw between the change and the reading. The
 * palette is a process-wide instance, so the tests that touch it reset it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "DisplayPalette.h"
#include "Formatter.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;
using Vyk::Canvas::ARGB;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;

namespace {

// Records every call it gets, as "event level".
class CRecordingManager : public CLayeredManager {
 public:
  CRecordingManager(int level, std::vector<std::string>* log) : CLayeredManager(level), m_log(log) {}
  void Draw(CViewport&, int level) override {
    // A call for another level leaves no entry, so a "Draw n" in the log means the manager was
    // asked for its own level.
    if (level == m_layer) m_log->push_back("Draw " + std::to_string(level));
  }
  void AttachViewport(CViewport&) override { m_log->push_back("Attach"); }
  void ChangeViewport(CViewport&) override { m_log->push_back("ChangeViewport"); }
  void Resize(CViewport&) override { m_log->push_back("Resize"); }
  void ChangeMarinerSettings(CViewport&) override { m_log->push_back("ChangeMarinerSettings"); }

 private:
  // Borrowed from the test, which may hand one log to several managers so that the order between
  // them can be compared.
  std::vector<std::string>* m_log;
};

// Fills a world rectangle (west, south, east, north) at its level: with GDI in the bands below
// the overlay limit, else through the level's graphics object with a straight ARGB colour.
class CRectangleManager : public CLayeredManager {
 public:
  // West must not exceed east, nor south exceed north, for the drawn rectangle to have a positive
  // width and height.
  CRectangleManager(int level, double west, double south, double east, double north, ARGB colour)
      : CLayeredManager(level), m_w(west), m_s(south), m_e(east), m_n(north), m_colour(colour) {}
  void Draw(CViewport& viewport, int level) override {
    if (level != m_layer) return;
    POINT a, b;
    // The north-west corner becomes left and top because device y grows downwards; the south-east
    // corner below gives right and bottom. This holds for an unrotated view.
    viewport.GetTransform()->LatLonToDevice(a, m_n, m_w);
    viewport.GetTransform()->LatLonToDevice(b, m_s, m_e);
    // The cast is unchecked: this manager may only be drawn by a viewport whose canvas is a
    // CGdiplusCanvas.
    auto* canvas = static_cast<CGdiplusCanvas*>(viewport.GetCanvas());
    // The alpha alone picks the path, not the level: 0xFFFF0000 is filled through the device
    // context as plain RGB, while 0x80FFFFFF goes through the graphics object, which keeps its
    // alpha of 128.
    if (Vyk::Canvas::AlphaOf(m_colour) == 255) {
      HDC dc = canvas->GetDC(level);
      // The right and bottom edges are excluded, so a rectangle from x 50 to 150 fills columns 50
      // to 149. Without a device context nothing is drawn.
      if (dc) dc->FillRect({a.x, a.y, b.x, b.y}, Vyk::Canvas::CBrush(RgbOf(m_colour)));
    } else if (auto* graphics = canvas->GetGraphics(level)) {
      // Takes a width and a height, where the GDI call takes the right and bottom edges.
      graphics->FillRectangle(Vyk::Canvas::CGraphicsBrush(m_colour),
                              {float(a.x), float(a.y), float(b.x - a.x), float(b.y - a.y)});
    }
  }
  // The smaller corner is (west, south) and the larger (east, north), in degrees; returning true
  // is what makes the control count this manager.
  bool GetExtents(point& min, point& max) override {
    min = {m_w, m_s};
    max = {m_e, m_n};
    return true;
  }
  static Vyk::Canvas::COLORREF RgbOf(ARGB c) {
    return Vyk::Canvas::RGB(Vyk::Canvas::RedOf(c), Vyk::Canvas::GreenOf(c), Vyk::Canvas::BlueOf(c));
  }

 private:
  double m_w, m_s, m_e, m_n;
  // Straight ARGB with the alpha in the top byte, not premultiplied.
  ARGB m_colour;
};

// A view over a canvas as the views make it: window device context, prepared canvas, viewport.
class ViewportTest : public ::testing::Test {
 protected:
  // Palette and display capabilities are shared by the whole process, so both are reset before
  // anything reads them. The image is selected before PrepareDevice so that the canvas is prepared
  // from a context that already has its bitmap.
  void SetUp() override {
    CDisplayPaletteSettings::ResetInstance();
    Vyk::Canvas::CDrawContext::ResetDisplayCaps();
    window = CImage(200, 100);
    windowDC.SelectImage(&window);
    canvas.PrepareDevice(&windowDC);
    viewport = control.CreateViewport(&canvas);
  }
  // Runs before the fixture's members are destroyed, so the instance is reset while the control
  // and its viewport still exist.
  void TearDown() override { CDisplayPaletteSettings::ResetInstance(); }

  // 200 x 100 pixels centred on (lon, lat), 30 NM to the nearer edge: 100 pixels per degree of
  // latitude, the centre on pixel (100, 50).
  void Frame(double lon = 0.0, double lat = 0.0) {
    // The rectangle comes before the range because the range is measured to the nearer edge: 30 NM
    // is half a degree, and over the 50 pixels from centre to top that gives 100 pixels per
    // degree. The tests that read the transform afterwards draw first.
    viewport->SetDeviceRect(0, 0, 200, 100);
    viewport->SetCentre(lon, lat);
    viewport->SetRange(30.0);
  }

  // The order of these members matters: they are destroyed in reverse, so the control goes before
  // the canvas, the canvas before the device context and the context before the image it has
  // selected.
  CImage window;
  CDrawContext windowDC;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CViewport* viewport = nullptr;
  std::vector<std::string> log;
};

TEST_F(ViewportTest, NewViewportTakesTheDisplaysResolutionAndIsToldThePalette) {
  const sViewportState& s = viewport->GetState();
  EXPECT_EQ(s.horzRes, 1920);
  EXPECT_EQ(s.horzSize, 508);  // 1920 pixels at 96 dpi
  EXPECT_DOUBLE_EQ(s.pixelsPerMmX, 1920.0 / 508.0);
  // 1080 pixels at 96 dpi are 285.75 mm; the size is held in whole millimetres, 286, and the ratio
  // is taken from that rounded value.
  EXPECT_DOUBLE_EQ(s.pixelsPerMmY, 1080.0 / 286.0);
  EXPECT_TRUE(viewport->IsForceRedraw());  // told at registration
  EXPECT_EQ(CDisplayPaletteSettings::Instance().ClientCount(), 1u);
  EXPECT_EQ(viewport->GetTransform(), viewport->GetDefaultTransform());
}

TEST_F(ViewportTest, ManagerAddedLaterIsIntroducedBeforeItsFirstDraw) {
  CRecordingManager manager(11, &log);
  control.AddManager(&manager);
  viewport->Draw(&windowDC, false);
  // ChangeViewport and ChangeMarinerSettings come twice, once after Attach and once more just
  // before the level is drawn. The whole list is compared, so a lost, repeated or reordered notice
  // fails the test.
  const std::vector<std::string> expected = {"Attach", "ChangeMarinerSettings", "ChangeViewport", "Resize",
                                             "ChangeViewport", "ChangeMarinerSettings", "Draw 11"};
  EXPECT_EQ(log, expected);
}

TEST_F(ViewportTest, HiddenManagerIsToldOfChangesButNotDrawn) {
  CRecordingManager manager(11, &log);
  control.AddManager(&manager);
  EXPECT_TRUE(control.SetVisible(&manager, false));
  // The answer tells whether the visibility changed, so hiding a hidden manager gives false.
  EXPECT_FALSE(control.SetVisible(&manager, false));
  // Drops the notices from being added, so that the checks below see only what the hidden manager
  // is told from here on.
  log.clear();
  viewport->SetCentre(1.0, 1.0);
  viewport->SetDeviceRect(0, 0, 50, 50);
  viewport->Draw(&windowDC, true);
  // With a start position of 0, rfind matches only at the beginning of the entry, so this is a
  // prefix test; npos means the entry is not a Draw.
  for (const std::string& entry : log) EXPECT_EQ(entry.rfind("Draw", 0), std::string::npos) << entry;
  EXPECT_EQ(log.front(), "ChangeViewport");
  EXPECT_NE(std::find(log.begin(), log.end(), "Resize"), log.end());
}

// With both band limits at 15, the lower levels are drawn only when something changed.
TEST_F(ViewportTest, LowerBandsOnlyWhenSomethingChanged) {
  canvas.SetCachedLevelLimit(15);
  canvas.SetOverlayLevelLimit(15);
  // 15 lies exactly on both limits and counts as above them: it is drawn on every paint like 19,
  // while 14 is the level that can be skipped.
  CRecordingManager low(14, &log), high(15, &log), top(19, &log);
  control.AddManager(&low);
  control.AddManager(&high);
  control.AddManager(&top);
  struct sStep {
    const char* what;
    std::function<void()> change;
    // Whether level 14 is expected in this paint.
    bool lower;
  };
  // The steps share one viewport and build on each other: a repaint means something only after the
  // paint before it, and hiding group 31010 a second time changes nothing only because the
  // previous step hid it.
  const std::vector<sStep> steps = {
      {"first paint", [] {}, true},
      {"repaint", [] {}, false},
      {"palette", [] { CDisplayPaletteSettings::Instance().SetPalette(CDisplayPaletteSettings::kNight); }, true},
      {"repaint after palette", [] {}, false},
      {"centre", [this] { viewport->SetCentre(3.0, 4.0); }, true},
      {"mariner settings", [this] { viewport->MarinerSettings().HideGroup(31010); }, true},
      {"same group again", [this] { viewport->MarinerSettings().HideGroup(31010); }, false},
      {"forced", [] {}, true},
  };
  for (const sStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Cleared after the change, so that only the entries of the following Draw are compared.
    log.clear();
    // The last step changes nothing itself; its name alone turns on the force flag, which brings
    // level 14 back.
    viewport->Draw(&windowDC, std::string(step.what) == "forced");
    std::vector<std::string> expected;
    if (step.lower) expected.push_back("Draw 14");
    expected.push_back("Draw 15");
    expected.push_back("Draw 19");
    // The managers also log change notices during Draw; they are removed because only the drawn
    // levels and their order count here.
    std::erase_if(log, [](const std::string& e) { return e.rfind("Draw", 0) != 0; });
    EXPECT_EQ(log, expected);
  }
}

TEST_F(ViewportTest, ScaleLimitsAndZoomSteps) {
  struct sCase {
    const char* name;
    double from, to;
    bool changed;
    double stored;
  };
  // Values out of range are clamped and still count as a change, whereas NaN is refused and leaves
  // the old scale in place.
  const sCase cases[] = {
      {"zero stores the lower limit", 1000.0, 0.0, true, 0.01},
      {"2e8 stores the upper limit", 1000.0, 2e8, true, 1e8},
      {"the current value changes nothing", 5000.0, 5000.0, false, 5000.0},
      {"NaN is refused", 5000.0, std::nan(""), false, 5000.0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    viewport->SetScale(c.from);
    // Clears the changed flag raised by the starting scale, so that the flag read below comes from
    // the second SetScale alone.
    viewport->Draw(&windowDC, false);  // applies the change
    EXPECT_EQ(viewport->SetScale(c.to), c.changed);
    EXPECT_EQ(viewport->GetState().scale, c.stored);
    EXPECT_EQ(viewport->GetState().changed, c.changed);
  }
  struct sZoom {
    const char* name;
    double from;
    bool in;
    double to;
  };
  // The factor is 0.85: 100 goes in to 85, and 0.5 goes out to about 0.588. Only zooming in has a
  // floor, with 1.0 itself already refused.
  const sZoom zooms[] = {
      {"in at 1.0 does nothing", 1.0, true, 1.0},
      {"in at 0.5 does nothing", 0.5, true, 0.5},
      {"in above 1 multiplies", 100.0, true, 85.0},
      {"out divides", 0.5, false, 0.5 / 0.85},
      {"out at 1.0 divides", 1.0, false, 1.0 / 0.85},
  };
  for (const sZoom& z : zooms) {
    SCOPED_TRACE(z.name);
    viewport->SetScale(z.from);
    z.in ? viewport->ZoomIn() : viewport->ZoomOut();
    EXPECT_DOUBLE_EQ(viewport->GetState().scale, z.to);
  }
}

// A stand-in transform whose every pixel lies at one world position.
class CFixedTransform : public ITransform {
 public:
  explicit CFixedTransform(point world) : m_world(world) {}
  // Sends the whole world to pixel (0, 0); the tests need only the other direction.
  POINT& WorldToDevice(POINT& out, const point&) const override { return out = {}; }
  // Overriding this form hides the base's other DeviceToWorld overloads, such as the one taking x
  // and y; the using-declaration below brings them back.
  point& DeviceToWorld(point& out, const POINT&) const override { return out = m_world; }
  using ITransform::DeviceToWorld;

 private:
  point m_world;
};

TEST_F(ViewportTest, CentreRefusedOutsideTheGlobeAndBroughtBackAcrossTheDateLine) {
  EXPECT_FALSE(viewport->SetCentre(200.0, 0.0));
  EXPECT_FALSE(viewport->SetCentre(0.0, 90.2));
  EXPECT_FALSE(viewport->SetCentre(std::nan(""), 0.0));
  // The limits have a little slack: 180.1 and -90.1 are accepted and stored, 90.2 is not.
  EXPECT_TRUE(viewport->SetCentre(180.1, -90.1));
  // False means only that nothing changed, so a refused centre and a repeated one give the same
  // answer.
  EXPECT_FALSE(viewport->SetCentre(180.1, -90.1));  // unchanged
  // A transform that answers 190 degrees: the centre goes to -170.
  CFixedTransform fixed({190.0, 5.0});
  // The viewport borrows this local transform; SetTransform(nullptr) below puts its own default
  // back.
  viewport->SetTransform(&fixed);
  EXPECT_TRUE(viewport->CentreOn(0, 0));
  EXPECT_DOUBLE_EQ(viewport->GetState().centreLon, -170.0);
  EXPECT_DOUBLE_EQ(viewport->GetState().centreLat, 5.0);
  // The default transform of a view centred at 170: 20 degrees east of it is -170.
  viewport->SetTransform(nullptr);
  Frame(170.0, 0.0);
  // Applies the new frame to the default transform, which CentreOn then uses to turn the pixel
  // into a position.
  viewport->Draw(&windowDC, false);
  // 2000 pixels right of the centre at 100 pixels per degree are 20 degrees: 170 + 20 = 190, which
  // wraps to -170.
  EXPECT_TRUE(viewport->CentreOn(100 + 2000, 50));
  EXPECT_NEAR(viewport->GetState().centreLon, -170.0, 1e-9);
}

TEST_F(ViewportTest, ShowAreaAcrossTheDateLine) {
  Frame();
  // A west edge greater than the east edge means that the area runs over the date line: 170 to
  // -170 is 20 degrees wide, not 340.
  EXPECT_TRUE(viewport->ShowArea(170.0, -10.0, -170.0, 10.0));
  // The middle may come out as 180 or -180, which are the same meridian, so the sign is ignored.
  EXPECT_DOUBLE_EQ(std::fabs(viewport->GetState().centreLon), 180.0);
  EXPECT_DOUBLE_EQ(viewport->GetState().centreLat, 0.0);
  // 20 degrees wide at the equator, 2:1 view: half height 600 NM, half width 600 x 100 / 200.
  EXPECT_NEAR(viewport->GetRange(), 600.0, 1e-6);
}

TEST_F(ViewportTest, HistoryKeeps25ViewsAndZoomToAllNeedsAnExtent) {
  Frame();
  viewport->Draw(&windowDC, false);
  // Frame called three setters but the history has one entry: views are recorded by Draw, not by
  // the setters.
  ASSERT_EQ(viewport->History().size(), 1u);
  for (int i = 1; i <= 25; ++i) {
    viewport->SetScale(1000.0 + i);
    viewport->Draw(&windowDC, false);
  }
  // With the first view 26 were drawn, so the oldest was dropped and the front is scale 1001.
  ASSERT_EQ(viewport->History().size(), 25u);
  EXPECT_EQ(viewport->History().front().scale, 1001.0);  // the first view went
  EXPECT_EQ(viewport->History().back().scale, 1025.0);
  EXPECT_TRUE(viewport->ForwardList().empty());

  // Back two views and forward one; then a new view empties the forward list.
  viewport->PreviousView();
  viewport->PreviousView();
  // The last history entry is the current view, so two steps back from 1025 give 1023, with 1024
  // and 1025 moved to the forward list.
  EXPECT_EQ(viewport->GetState().scale, 1023.0);
  // A restored view is not marked as changed but does force a redraw, so it gets painted without
  // counting as a new view.
  EXPECT_FALSE(viewport->GetState().changed);
  EXPECT_TRUE(viewport->IsForceRedraw());
  ASSERT_EQ(viewport->ForwardList().size(), 2u);
  viewport->NextView();
  EXPECT_EQ(viewport->GetState().scale, 1024.0);
  EXPECT_EQ(viewport->History().back().scale, 1024.0);
  ASSERT_EQ(viewport->ForwardList().size(), 1u);
  viewport->SetScale(5000.0);
  viewport->Draw(&windowDC, false);
  EXPECT_TRUE(viewport->ForwardList().empty());
  EXPECT_EQ(viewport->History().back().scale, 5000.0);

  const sViewportState before = viewport->GetState();
  EXPECT_FALSE(viewport->ZoomToAll());
  // With no managers there is no extent, and the view must stay exactly as it was.
  EXPECT_TRUE(viewport->GetState().SameView(before));
  CRectangleManager rect(11, 4.0, 50.0, 6.0, 52.0, 0xFFFF0000);
  control.AddManager(&rect);
  viewport->ZoomToAll();
  EXPECT_DOUBLE_EQ(viewport->GetState().centreLon, 5.0);
  EXPECT_DOUBLE_EQ(viewport->GetState().centreLat, 51.0);
}

// ZoomToAll answers as ShowArea: true only when both the centre and the range moved. The view
// it leaves is the extents' whatever the answer; with no extent nothing moves.
TEST_F(ViewportTest, ZoomToAllAnswersWhetherCentreAndRangeBothChanged) {
  Frame();
  viewport->Draw(&windowDC, false);
  CRectangleManager rect(11, 4.0, 50.0, 6.0, 52.0, 0xFFFF0000);
  // Each step starts from the view that the previous ZoomToAll left, drawn, so a step's change is
  // the only difference from the extents' view.
  struct sStep {
    const char* name;
    std::function<void()> before;
    bool answer;
  };
  const sStep steps[] = {
      {"first time", [] {}, true},
      {"extents shown already", [] {}, false},
      {"zoomed in: the range moved, the centre did not", [this] { viewport->ZoomIn(); }, false},
      {"centred elsewhere: the centre moved, the range did not", [this] { viewport->SetCentre(20.0, 10.0); }, false},
      {"elsewhere at another scale",
       [this] {
         viewport->SetCentre(-30.0, 5.0);
         viewport->SetScale(123.0);
       },
       true},
  };
  control.AddManager(&rect);
  // Zero means not measured yet: the first step stores the range it gets, and the later steps must
  // come back to it from wherever they start.
  double extentsRange = 0.0;
  for (const sStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.before();
    EXPECT_EQ(viewport->ZoomToAll(), step.answer);
    EXPECT_DOUBLE_EQ(viewport->GetState().centreLon, 5.0);
    EXPECT_DOUBLE_EQ(viewport->GetState().centreLat, 51.0);
    if (extentsRange == 0.0) extentsRange = viewport->GetRange();
    EXPECT_NEAR(viewport->GetRange(), extentsRange, 1e-9);
    // Settles the view before the next step changes it.
    viewport->Draw(&windowDC, false);
  }
  // No extent: false, the view stays where it was.
  control.RemoveManager(&rect);
  // Moves off the centre (5, 51) left by the loop, so that a zoom to the removed manager's extents
  // would be noticed.
  viewport->SetCentre(1.0, 2.0);
  viewport->Draw(&windowDC, false);
  const sViewportState before = viewport->GetState();
  EXPECT_FALSE(viewport->ZoomToAll());
  EXPECT_TRUE(viewport->GetState().SameView(before));
}

// Device pixels of world positions by hand: 100 pixels a degree, centre on (100, 50).
TEST_F(ViewportTest, DefaultTransformAndGeoTransform) {
  Frame();
  viewport->Draw(&windowDC, false);
  ITransform* t = viewport->GetTransform();
  struct sCase {
    double lon, lat;
    POINT device;
  };
  // x = 100 + 100 lon and y = 50 - 100 lat: (-0.5, 0.25) gives 100 - 50 = 50 and 50 - 25 = 25.
  const sCase cases[] = {{0.0, 0.0, {100, 50}}, {-0.5, 0.25, {50, 25}}, {0.5, -0.25, {150, 75}}, {1.0, 0.5, {200, 0}}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << ", " << c.lat);
    POINT p;
    // LatLonToDevice takes the latitude first, XYToDevice the longitude first; both must reach the
    // same pixel.
    EXPECT_EQ(t->LatLonToDevice(p, c.lat, c.lon), c.device);
    EXPECT_EQ(t->XYToDevice(p, c.lon, c.lat), c.device);
    point w;
    t->DeviceToWorld(w, c.device.x, c.device.y);
    EXPECT_NEAR(w.x, c.lon, 1e-9);
    EXPECT_NEAR(w.y, c.lat, 1e-9);
  }
  // Starts at a value other than the expected 0, so the check fails if the call writes nothing.
  double reference = -1;
  t->GetReferenceLatitude(reference);
  EXPECT_EQ(reference, 0.0);

  CGeoTransform geo(t);
  // 100 + 50 = 150 and 50 - 25 = 25; the z of 7 passes through untouched in both directions.
  const Vyk::CVertex3D device = geo({0.5, 0.25, 7.0});
  EXPECT_EQ(device, (Vyk::CVertex3D{150.0, 25.0, 7.0}));
  // Clone returns a raw pointer that the caller owns. Inverting the copy must leave the original
  // running forward, which is checked at the end.
  std::unique_ptr<Vyk::Geo::CTransform> back(geo.Clone());
  back->Invert();
  // The inverse goes through whole device pixels, so fractions of a pixel are lost and the result
  // is exactly the position of pixel (150, 25).
  const Vyk::CVertex3D world = (*back)({150.4, 24.6, 7.0});  // rounded to (150, 25)
  EXPECT_NEAR(world.x, 0.5, 1e-9);
  EXPECT_NEAR(world.y, 0.25, 1e-9);
  EXPECT_EQ(world.z, 7.0);
  EXPECT_FALSE(geo.IsInverse());
}

// Rotation 90: the view's heading points up, so east of the centre lies above it.
TEST_F(ViewportTest, RotatedViewPutsItsHeadingUp) {
  // Drives the transform directly from a state filled in by hand, with no viewport or canvas.
  CDefaultTransform t;
  sViewportState s;
  s.left = 0, s.top = 0, s.right = 200, s.bottom = 100;
  // One ratio for both axes keeps the pixels square, so that turning the view does not change
  // distances in pixels.
  s.pixelsPerMmX = s.pixelsPerMmY = 1920.0 / 508.0;
  // Set after the rectangle and the resolution, since the scale for a range depends on both. 30 NM
  // over 50 pixels gives 100 pixels per degree again.
  s.scale = s.ScaleFromRange(30.0);
  s.rotation = 90.0;
  t.Update(s);
  POINT p;
  // A quarter of a degree is 25 pixels; east now points up, so y goes from 50 to 25 and x stays at
  // 100.
  EXPECT_EQ(t.LatLonToDevice(p, 0.0, 0.25), (POINT{100, 25}));
  EXPECT_EQ(t.LatLonToDevice(p, 0.25, 0.0), (POINT{75, 50}));  // north to the left
}

TEST_F(ViewportTest, VisibleAreaAsRings) {
  Frame();
  viewport->Draw(&windowDC, false);
  std::vector<std::vector<point>> rings;
  EXPECT_FALSE(viewport->CrossesDateLine());
  viewport->GetVisibleArea(rings);
  ASSERT_EQ(rings.size(), 1u);
  // 200 x 100 pixels at 100 pixels per degree reach 1 degree to the sides and half a degree up and
  // down; the ring runs clockwise from the north-west corner.
  const std::vector<point> quad = {{-1, 0.5}, {1, 0.5}, {1, -0.5}, {-1, -0.5}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(rings[0][i].x, quad[i].x, 1e-9);
    EXPECT_NEAR(rings[0][i].y, quad[i].y, 1e-9);
  }
  // Centred at 179.5: corners at 178.5 and -179.5.
  Frame(179.5, 0.0);
  viewport->Draw(&windowDC, false);
  EXPECT_TRUE(viewport->CrossesDateLine());
  // Longitudes count on past 180: -179.5 lies a degree east of the centre.
  POINT p;
  EXPECT_EQ(viewport->GetTransform()->LatLonToDevice(p, 0.0, -179.5), (POINT{200, 50}));
  EXPECT_EQ(viewport->GetTransform()->LatLonToDevice(p, 0.0, 178.5), (POINT{0, 50}));
  viewport->GetVisibleArea(rings);
  // The view is cut at the date line into a western ring ending at exactly 180 and an eastern one
  // starting at exactly -180, so no ring jumps from one sign to the other.
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_NEAR(rings[0][0].x, 178.5, 1e-9);
  EXPECT_EQ(rings[0][1].x, 180.0);
  EXPECT_EQ(rings[1][0].x, -180.0);
  EXPECT_NEAR(rings[1][1].x, -179.5, 1e-9);
  // The second ring begins at its southern side, unlike the single ring above, which began in the
  // north.
  EXPECT_NEAR(rings[1][0].y, -0.5, 1e-9);
  EXPECT_NEAR(rings[1][2].y, 0.5, 1e-9);
}

// A level in the background (GDI, opaque red), one in the overlay (white at alpha 128 over the
// blue background) and one drawn straight into the frame (green), read back from the window.
TEST_F(ViewportTest, LevelsDrawnThroughTheViewportOntoTheCanvas) {
  // With these limits level 5 falls in the cached background, 12 in the overlay and 19 in the
  // frame itself.
  canvas.SetCachedLevelLimit(10);
  canvas.SetOverlayLevelLimit(15);
  canvas.SetBackgroundColour(0, 0, 255);
  CRectangleManager background(5, -0.5, -0.25, 0.5, 0.25, 0xFFFF0000);  // pixels 50..149 x 25..74
  CRectangleManager overlay(12, -0.8, -0.4, -0.6, 0.4, 0x80FFFFFF);     // pixels 20..39 x 10..89
  CRectangleManager top(19, 0.6, -0.1, 0.7, 0.1, 0xFF00FF00);           // pixels 160..169 x 40..59
  control.AddManager(&background);
  control.AddManager(&overlay);
  control.AddManager(&top);
  Frame();
  viewport->Draw(&windowDC, false);
  struct sPixel {
    int x, y;
    uint32_t bgra;  // premultiplied ARGB as a 32-bit word
  };
  // The points sit on the corners of the rectangles and just outside them. The overlay's colour is
  // white at 128 over blue: red and green 128 + 0 = 0x80, blue 128 + 127 = 0xFF.
  const sPixel pixels[] = {
      {0, 0, 0xFF0000FF},     {50, 25, 0xFFFF0000},  {149, 74, 0xFFFF0000}, {150, 75, 0xFF0000FF},
      {49, 50, 0xFF0000FF},   {20, 10, 0xFF8080FF},  {39, 89, 0xFF8080FF},  {40, 50, 0xFF0000FF},
      {160, 40, 0xFF00FF00},  {169, 59, 0xFF00FF00}, {170, 50, 0xFF0000FF}, {199, 99, 0xFF0000FF},
  };
  for (const sPixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(window.GetPixel(p.x, p.y), p.bgra);
  }
  // A repaint redraws only the frame's levels over the composed layers: the same picture.
  window.Clear(0);
  viewport->Draw(&windowDC, false);
  for (const sPixel& p : pixels) EXPECT_EQ(window.GetPixel(p.x, p.y), p.bgra);
}

TEST_F(ViewportTest, ZeroSizeViewDrawsNothing) {
  // Larger than the globe, so that anything drawn at all would show.
  CRectangleManager manager(5, -1000.0, -90.0, 1000.0, 90.0, 0xFFFF0000);
  control.AddManager(&manager);
  viewport->SetDeviceRect(0, 0, 0, 0);
  // A colour that neither the background nor the manager uses, so an untouched window can be
  // recognised.
  window.Clear(0xFF123456);
  // Forced, so that an unchanged view cannot be the reason for drawing nothing.
  viewport->Draw(&windowDC, true);
  EXPECT_EQ(canvas.Width(), 0);
  // ASSERT stops at the first wrong pixel instead of reporting up to 20000 of them.
  for (int y = 0; y < window.Height(); ++y)
    for (int x = 0; x < window.Width(); ++x) ASSERT_EQ(window.GetPixel(x, y), 0xFF123456u);
  std::vector<std::vector<point>> rings;
  viewport->GetVisibleArea(rings);  // no crash, whatever it is
}

TEST(ManagerControl, ExtentsOfTheManagersThatHaveOne) {
  CManagerControl control;
  std::vector<std::string> log;
  // Does not override GetExtents, so it stands for a manager that has no extent and must not
  // affect the result.
  CRecordingManager none(1, &log);
  CRectangleManager a(1, 4.0, 50.0, 6.0, 52.0, 0xFFFF0000), b(1, -1.0, 51.0, 5.0, 53.0, 0xFFFF0000);
  point min, max;
  control.AddManager(&none);
  EXPECT_FALSE(control.GetExtents(min, max));
  control.AddManager(&a);
  control.AddManager(&b);
  ASSERT_TRUE(control.GetExtents(min, max));
  // The union takes each side separately: west -1 and north 53 come from the second rectangle,
  // south 50 and east 6 from the first.
  EXPECT_EQ(min, (point{-1.0, 50.0}));
  EXPECT_EQ(max, (point{6.0, 53.0}));
}

TEST(Formatter, DistancesBearingsSpeeds) {
  const IFormatter formatter;
  struct sCase {
    double nm;
    const char* text;
  };
  // Metres are used below 1000 m: 0.5394 NM is 998.97 m and prints as 999 m, while 1000 / 1852 =
  // 0.53995... NM is exactly 1000 m and already prints in miles.
  const sCase cases[] = {{0.5394, "999 m"}, {0.54, "0.5 NM"}, {0.5399568034557235, "0.5 NM"}, {12.34, "12.3 NM"}, {0.0, "0 m"}};
  for (const sCase& c : cases) {
    std::string text;
    formatter.FormatDistance(text, c.nm);
    EXPECT_EQ(text, c.text) << c.nm;
  }
  std::string text;
  formatter.FormatBearing(text, 359.96);
  // 359.96 rounds up to 360.0 and is not wrapped to 0.
  EXPECT_EQ(text, "360.0\u00B0");
  formatter.FormatSpeed(text, 7.25);
  // 7.25 is exact in binary and so a true tie; the expected text rounds it to the even digit, 7.2.
  EXPECT_EQ(text, "7.2 kn");
}

class CCountingClient : public IPaletteClient {
 public:
  void PaletteChanged() override { ++count; }
  int count = 0;
};

TEST(DisplayPalette, ClientsToldOfEveryChange) {
  CDisplayPaletteSettings::ResetInstance();
  CDisplayPaletteSettings& palette = CDisplayPaletteSettings::Instance();
  EXPECT_EQ(palette.GetPalette(), CDisplayPaletteSettings::kDayBright);
  EXPECT_FALSE(palette.IsMonochrome());
  EXPECT_EQ(palette.GetBrightness(), 100);
  CCountingClient client;
  palette.Register(&client);
  palette.Register(&client);
  // Registering twice keeps one entry but notifies the client again.
  EXPECT_EQ(palette.ClientCount(), 1u);
  EXPECT_EQ(client.count, 2);  // told at each registration
  palette.SetPalette(CDisplayPaletteSettings::kDusk);
  palette.SetPalette(CDisplayPaletteSettings::kDusk);
  palette.SetMonochrome(true);
  palette.SetBrightness(50);
  // Two notices from registering, then one each for the palette, monochrome and brightness;
  // setting dusk a second time adds none.
  EXPECT_EQ(client.count, 5);
  palette.Unregister(&client);
  palette.SetBrightness(60);
  EXPECT_EQ(client.count, 5);
  EXPECT_EQ(CDisplayPaletteSettings::ColourIndex("CHBLK"), 2);
  EXPECT_EQ(CDisplayPaletteSettings::ColourIndex("CHWHT"), 11);
  EXPECT_EQ(CDisplayPaletteSettings::ColourIndex("RES05"), 62);
  // An unknown token gives index 0 rather than an error.
  EXPECT_EQ(CDisplayPaletteSettings::ColourIndex("XXXXX"), 0);
  EXPECT_EQ(palette.ResolveColour("CHRED"), Vyk::Canvas::RGB(255, 0, 0));
  // Puts the shared instance back, so that dusk, monochrome and the brightness of 60 do not reach
  // later tests.
  CDisplayPaletteSettings::ResetInstance();
}

}  // namespace
