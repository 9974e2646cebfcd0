// The kernel transform, the view transform made from it and the small vector operations,
// against values worked out by hand (and, for the projection, against PROJ's equidistant
// cylindrical projection).

#include <gtest/gtest.h>
#ifdef MELVO_HAVE_PROJ
#include <proj.h>
#endif

#include <cmath>
#include <numbers>

#include "Canvas.h"
#include "DisplayManagers.h"
#include "DisplayPalette.h"
#include "KernelTransforms.h"
#include "TestNames.h"
#include "Viewport.h"

namespace Vyk {
namespace {

using DisplayManagers::CTabrinProjection;
using DisplayManagers::CTabrinTransform;
using DisplayManagers::point;
using DisplayManagers::POINT;

constexpr double kDeg = std::numbers::pi / 180.0;

// A chart view's transform as the kernel view keeps it: centre (lon, lat) on the middle of a
// width x height device, k pixels per degree of latitude, y down, rotation in radians.
C2DTransform ViewTransform(double lon, double lat, double k, int width, int height, double rotation = 0.0) {
  C2DTransform t;
  t.SetScale(k, -k);
  t.SetWorldOrigin(lon, lat);
  t.SetReferenceLatitude(lat * kDeg);
  t.SetDeviceOrigin(width * 0.5, height * 0.5);
  t.SetRotation(rotation);
  return t;
}

TEST(C2DTransformTest, MatrixShortensLongitudesAndTurnsClockwise) {
  // At 60 degrees a degree of longitude is half a degree of latitude.
  const C2DTransform t = ViewTransform(4.0, 60.0, 100.0, 400, 200);
  Cad::Point p = t.Apply({5.0, 60.0});
  EXPECT_NEAR(p.x, 250.0, 1e-9);
  EXPECT_NEAR(p.y, 100.0, 1e-9);
  p = t.Apply({4.0, 61.0});
  EXPECT_NEAR(p.x, 200.0, 1e-9);
  EXPECT_NEAR(p.y, 0.0, 1e-9);

  // A quarter turn: north now points to the right of the device, east down.
  const C2DTransform turned = ViewTransform(0.0, 0.0, 100.0, 400, 200, std::numbers::pi / 2);
  p = turned.Apply({0.0, 1.0});
  EXPECT_NEAR(p.x, 300.0, 1e-9);
  EXPECT_NEAR(p.y, 100.0, 1e-9);
  p = turned.Apply({1.0, 0.0});
  EXPECT_NEAR(p.x, 200.0, 1e-9);
  EXPECT_NEAR(p.y, 200.0, 1e-9);

  const auto inverse = turned.Inverse();
  const Cad::Point back = inverse->Apply(turned.Apply({0.25, -0.5}));
  EXPECT_NEAR(back.x, 0.25, 1e-12);
  EXPECT_NEAR(back.y, -0.5, 1e-12);
}

TEST(C2DTransformTest, InverseOfAZeroScaleRaises) {
  C2DTransform t;
  t.SetScale(0.0, -10.0);
  EXPECT_THROW(t.Inverse(), std::runtime_error);
  // At the pole the cosine of the reference latitude is not exactly 0, so this one inverts.
  C2DTransform pole = ViewTransform(0.0, 90.0, 10.0, 10, 10);
  EXPECT_NO_THROW(pole.Inverse());
}

#ifdef MELVO_HAVE_PROJ
TEST(C2DTransformTest, LongitudeAgreesWithProjEquidistantCylindrical) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* eqc = proj_create(context, "+proj=eqc +lat_ts=52.5 +lon_0=4.25 +R=6371000 +type=crs");
  ASSERT_NE(eqc, nullptr);
  PJ* geographic = proj_create(context, "+proj=longlat +R=6371000 +type=crs");
  PJ* pipeline = proj_create_crs_to_crs_from_pj(context, geographic, eqc, nullptr, nullptr);
  ASSERT_NE(pipeline, nullptr);
  const double k = 4444.8;
  const C2DTransform t = ViewTransform(4.25, 52.5, k, 1000, 800);
  const double metresPerDegree = 6371000.0 * kDeg;
  for (double lon : {-3.0, 0.5, 4.25, 7.125, 12.0}) {
    SCOPED_TRACE(lon);
    const PJ_COORD out = proj_trans(pipeline, PJ_FWD, proj_coord(lon, 53.0, 0, 0));
    const double expected = out.xy.x / metresPerDegree * k + 500.0;
    EXPECT_NEAR(t.Apply({lon, 53.0}).x, expected, 1e-9 * std::max(1.0, std::abs(expected)));
  }
  proj_destroy(pipeline);
  proj_destroy(geographic);
  proj_destroy(eqc);
  proj_context_destroy(context);
}
#endif

TEST(CTabrinTransformTest, WrappedLongitudesMeetAndComeBackInRange) {
  // A view centred at 170 W, as the display manager hands it to the kernel: centre x = 190.
  CTabrinTransform transform(ViewTransform(190.0, 10.0, 100.0, 400, 200));
  transform.SetWrapped(true);
  POINT a, b;
  transform.WorldToDevice(a, point{-170.0, 10.0});
  transform.WorldToDevice(b, point{190.0, 10.0});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, (POINT{200, 100}));

  // West of the antimeridian as well: 179 E lies 11 degrees west of the centre.
  POINT c;
  transform.WorldToDevice(c, point{179.0, 10.0});
  EXPECT_LT(c.x, a.x);

  for (const POINT device : {POINT{200, 100}, POINT{0, 0}, POINT{399, 199}, c}) {
    point world;
    transform.DeviceToWorld(world, device);
    EXPECT_GT(world.x, -180.0);
    EXPECT_LE(world.x, 180.0);
  }
  point world;
  transform.DeviceToWorld(world, 200, 100);
  EXPECT_NEAR(world.x, -170.0, 1e-9);
  EXPECT_NEAR(world.y, 10.0, 1e-9);
}

TEST(CTabrinTransformTest, DeviceToWorldUndoesWorldToDeviceWithinAPixel) {
  CTabrinTransform transform(ViewTransform(4.0, 52.0, 4444.8, 1920, 1080, 0.3));
  const double k = 4444.8;
  for (const point p : {point{4.0, 52.0}, point{4.1, 52.05}, point{3.9, 51.93}, point{4.2, 51.99}}) {
    POINT device;
    transform.WorldToDevice(device, p);
    point back;
    transform.DeviceToWorld(back, device);
    // Truncation moves a point by less than one pixel on each axis.
    EXPECT_LT(std::abs(back.y - p.y) * k, 1.5);
    EXPECT_LT(std::abs(back.x - p.x) * k * std::cos(52.0 * kDeg), 1.5);
  }
  // Device points are truncated toward zero, never rounded.
  POINT device;
  transform.WorldToDevice(device, point{4.0, 52.0});
  EXPECT_EQ(device, (POINT{960, 540}));
}

TEST(CTabrinTransformTest, ProjectionShortensByTheCosineOfTheReferenceLatitude) {
  CTabrinTransform transform(ViewTransform(0.0, 60.0, 10.0, 100, 100));
  auto* projection = dynamic_cast<CTabrinProjection*>(transform.GetProjection());
  ASSERT_NE(projection, nullptr);
  const point forward = projection->FromGeographic({10.0, 50.0});
  EXPECT_DOUBLE_EQ(forward.x, 5.0);
  EXPECT_DOUBLE_EQ(forward.y, 50.0);
  const point back = projection->ToGeographic(forward);
  EXPECT_DOUBLE_EQ(back.x, 10.0);

  double latitude = 0;
  transform.GetReferenceLatitude(latitude);
  EXPECT_NEAR(latitude, 60.0, 1e-12);
  transform.SetRotation(0.5);
  EXPECT_DOUBLE_EQ(transform.GetRotation(), 0.5);
  // A copy has a projection of its own.
  CTabrinTransform copy(transform);
  EXPECT_NE(copy.GetProjection(), transform.GetProjection());
  EXPECT_DOUBLE_EQ(copy.GetRotation(), 0.5);
}

struct WrapCase {
  const char* name;
  double lon, lat;
  bool wrapped;
};

class WrapFlagTest : public ::testing::TestWithParam<WrapCase> {};

// The wrap flag follows the viewport's own centre longitude, whatever the latitude.
TEST_P(WrapFlagTest, FollowsTheCentreLongitude) {
  CTabrinTransform transform(ViewTransform(GetParam().lon, GetParam().lat, 10.0, 100, 100));
  DisplayManagers::sViewportState state;
  state.centreLon = GetParam().lon;
  state.centreLat = GetParam().lat;
  state.pixelsPerMmX = state.pixelsPerMmY = 3.78;
  transform.Update(state);
  EXPECT_EQ(transform.IsWrapped(), GetParam().wrapped);
}

const WrapCase kWrapCases[] = {
    {"50 E at 60 N", 50.0, 60.0, false},
    {"89 E at 80 N", 89.0, 80.0, false},
    {"100 E", 100.0, 0.0, true},
    {"170 W", -170.0, 45.0, true},
    {"90 W exactly", -90.0, 0.0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, WrapFlagTest, ::testing::ValuesIn(kWrapCases), Test::NameOfCase());

struct RoundCase {
  const char* name;
  float value;
  double step;
  float expected;
};

class RoundToMultipleTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToMultipleTest, HalvesAwayFromZero) {
  EXPECT_FLOAT_EQ(RoundToMultiple(GetParam().value, GetParam().step), GetParam().expected);
}

const RoundCase kRoundCases[] = {
    {"2.5 by 1", 2.5f, 1.0, 3.0f},         {"minus 2.5 by 1", -2.5f, 1.0, -3.0f},
    {"0.24 by 0.5", 0.24f, 0.5, 0.0f},     {"0.26 by 0.5", 0.26f, 0.5, 0.5f},
    {"minus 0.26 by 0.5", -0.26f, 0.5, -0.5f}, {"7 by 5", 7.0f, 5.0, 5.0f},
    {"zero step keeps the value", 1.3f, 0.0, 1.3f},
};
INSTANTIATE_TEST_SUITE_P(Cases, RoundToMultipleTest, ::testing::ValuesIn(kRoundCases), Test::NameOfCase());

TEST(VectorOperationsTest, ScaleDifferenceAndRotation) {
  EXPECT_EQ(ScaleVertex({1.5, -2.0}, 3), (Cad::Point{4.5, -6.0}));
  EXPECT_EQ(PointDifference({5, 7}, {2, 10}), (DevicePoint{3, -3}));
  const Cad::Point r = RotateBySinCos({1.0, 0.0}, 1.0, 0.0);
  EXPECT_NEAR(r.x, 0.0, 1e-15);
  EXPECT_NEAR(r.y, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(190.0), -170.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(-180.0), 180.0);
  EXPECT_DOUBLE_EQ(NormalizeLongitude(540.0), 180.0);
}

// A viewport whose view transform is the chart's: a layer that places itself through the
// viewport's transform lands on the pixel the kernel computes for the same position.
class ViewportTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayManagers::CDisplayPaletteSettings::ResetInstance();
    window = Canvas::CImage(400, 200);
    windowDC.SelectImage(&window);
    canvas.PrepareDevice(&windowDC);
    viewport = control.CreateViewport(&canvas);
    viewport->SetDeviceRect(0, 0, 400, 200);
    viewport->SetCentre(4.0, 52.0);
  }
  void TearDown() override { DisplayManagers::CDisplayPaletteSettings::ResetInstance(); }

  Canvas::CImage window;
  Canvas::CDrawContext windowDC;
  DisplayManagers::CGdiplusCanvas canvas;
  DisplayManagers::CManagerControl control;
  DisplayManagers::CViewport* viewport = nullptr;
};

TEST_F(ViewportTransformTest, LayersAndChartShareAPixel) {
  const C2DTransform kernel = ViewTransform(4.0, 52.0, 4444.8, 400, 200, 0.1);
  CTabrinTransform transform(kernel);
  viewport->SetTransform(&transform);

  DisplayManagers::Impl::CViewport2DTransform layer(*viewport);
  for (const Cad::Point p : {Cad::Point{4.0, 52.0}, Cad::Point{4.01234, 52.00321}, Cad::Point{3.98, 51.991}}) {
    const Cad::Point chart = kernel.Apply(p);
    const Cad::Point device = layer.Apply(p);
    EXPECT_EQ(device.x, ToDevice(chart.x));
    EXPECT_EQ(device.y, ToDevice(chart.y));
    POINT viaInterface;
    viewport->GetTransform()->LatLonToDevice(viaInterface, p.y, p.x);
    EXPECT_EQ(viaInterface.x, ToDevice(chart.x));
  }

  // Inverted, a pixel goes back to the world through the viewport's transform.
  const auto back = layer.Inverse();
  const Cad::Point world = back->Apply({200.9, 100.9});
  point expected;
  transform.DeviceToWorld(expected, 200, 100);
  EXPECT_DOUBLE_EQ(world.x, expected.x);
  EXPECT_DOUBLE_EQ(world.y, expected.y);
  viewport->SetTransform(nullptr);
}

}  // namespace
}  // namespace Vyk
