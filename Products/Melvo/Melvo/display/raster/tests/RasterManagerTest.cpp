// The raster background manager drawn through a viewport onto a canvas: placement through an
// affine image-to-geographic transform, the colour key, the opacity, the view rotation, the
// shown flag, and when settings reload. Pixels computed by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ByteLists.h"
#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "DrawContext.h"
#include "GeoTiffManager.h"
#include "Image.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;
using Pixel = std::array<int, 4>;  // B, G, R, A

namespace {

constexpr int kSize = 100;
constexpr Pixel kBackground{200, 100, 50, 255};

Pixel PixelOf(const CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// Image coordinates are hundreds of degrees: lon = x / 100, lat = y / 100 (and back).
class CHundredths : public Vyk::Geo::CTransform {
 public:
  explicit CHundredths(bool inverse) : m_inverse(inverse) {}
  void Invert() override { m_inverse = !m_inverse; }
  Vyk::CVertex3D operator()(const Vyk::CVertex3D& v) const override {
    const double k = m_inverse ? 100.0 : 0.01;
    return {v.x * k, v.y * k, v.z};
  }
  CHundredths* Clone() const override { return new CHundredths(*this); }

 private:
  bool m_inverse;
};

// 10 device pixels per degree, north up: (lon, lat) to (20 + 10 lon, 80 - 10 lat); the view's
// rotation is given but this mapping does not turn (the manager turns the image itself).
class CView : public ITransform {
 public:
  explicit CView(double degrees) { m_rotation = degrees * M_PI / 180.0; }
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    out = {static_cast<int>(std::lround(20 + 10 * w.x)), static_cast<int>(std::lround(80 - 10 * w.y))};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {(d.x - 20) / 10.0, (80 - d.y) / 10.0};
    return out;
  }
  void Update(const sViewportState&) override {}
};

Bytes U32(uint32_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// 8 x 4 pixels, 24 bits, laid out by hand (bottom row first, B G R, rows of 24 bytes), in
// blocks of 2 x 2 pixels so that bilinear drawing is pure at a block's middle. Top blocks: red,
// green (the key of the tests), blue, black; bottom blocks: R 30, G 20, B 10 throughout.
Bytes EightByFour() {
  Bytes top, bottom;
  for (const Bytes& px : {B({0, 0, 255}), B({0, 255, 0}), B({255, 0, 0}), B({0, 0, 0})}) top = Cat({top, px, px});
  for (int i = 0; i < 8; ++i) bottom = Cat({bottom, B({10, 20, 30})});
  return Cat({B({'B', 'M'}), U32(54 + 96), U32(0), U32(54), U32(40), U32(8), U32(4), B({1, 0, 24, 0}), U32(0),
              U32(0), U32(0), U32(0), U32(0), U32(0), bottom, bottom, top, top});
}

constexpr uint32_t kGreenKey = 0x0000FF00;  // red in the low byte: green

class RasterManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::Ui::SetCurrent(&ui);
    // Pixels of 50 x 50 image units from (0, 600): longitude 0..4, latitude 4..6, device
    // (20, 20) to (60, 40); a block of 2 x 2 pixels covers 10 x 10 device pixels.
    Vyk::Test::WriteBytes(folder.File("a.bmp"), EightByFour());
    Vyk::Test::WriteText(folder.File("a.tfw"), "50\n0\n0\n-50\n0\n600\n");
    Vyk::Test::WriteBytes(folder.File("far.bmp"), EightByFour());
    Vyk::Test::WriteText(folder.File("far.tfw"), "50\n0\n0\n-50\n100000\n600\n");
    manager.SetTransforms(&toGeo, &fromGeo);
    manager.SetLevel(10);
    canvas.SetBackgroundColour(50, 100, 200);
    viewport = control.CreateViewport(&canvas);
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, kSize, kSize));
    control.AddManager(&manager);
  }
  void TearDown() override { Vyk::Ui::SetCurrent(nullptr); }
  void Apply(std::initializer_list<sGeoTiffEntry> entries, int opacity) {
    CGeoTiffSettings settings;
    for (const auto& e : entries) settings.Append(folder.File(e.path), e.colour, e.shown, e.value);
    settings.SetTransparency(opacity);
    settings.SetChanged(true);
    manager.ApplySettings(settings);
  }
  void Draw(double rotation) {
    CView view(rotation);
    viewport->SetTransform(&view);
    viewport->Draw(&target_dc, true);
    viewport->SetTransform(nullptr);
  }

  Vyk::Test::CTempFolder folder{"rastermanager"};
  Vyk::Ui::CRecordingUserInterface ui;
  CHundredths toGeo{false}, fromGeo{true};
  CGeoTiffManager manager;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CViewport* viewport = nullptr;
  CImage target{kSize, kSize};
  CDrawContext target_dc{&target};
};

TEST_F(RasterManagerTest, WarpedOnceOntoTheGeographicGrid) {
  Apply({{"a.bmp", kGreenKey, 0.0, true}}, 255);
  ASSERT_EQ(manager.Images().size(), 1u);
  const CGeoTiffWrapper& w = *manager.Images()[0];
  EXPECT_TRUE(w.Source().IsEmpty());  // released once warped
  EXPECT_EQ(w.Warped().Width(), 8);
  EXPECT_EQ(w.Warped().Height(), 4);
  EXPECT_EQ(w.Drawn().GetStraight(0, 0), 0xFFFF0000u);
  EXPECT_EQ(w.Drawn().GetStraight(2, 1), 0u);  // the key colour, keyed out once here
  EXPECT_EQ(w.Drawn().GetStraight(7, 3), 0xFF1E140Au);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(RasterManagerTest, OpaqueKeyedAndTranslucent) {
  struct sCase {
    const char* name;
    int opacity;
  };
  for (const sCase& c : {sCase{"opaque", 255}, sCase{"half", 128}}) {
    SCOPED_TRACE(c.name);
    Apply({{"a.bmp", kGreenKey, 0.0, true}}, c.opacity);
    Draw(0);
    EXPECT_EQ(manager.LastDrawnCount(), 1);
    // Colour (B, G, R) at alpha a over the background, premultiplied, within 1 for rounding.
    auto blended = [&](std::array<int, 3> bgr) {
      Pixel p{};
      for (int i = 0; i < 3; ++i) p[i] = (bgr[i] * c.opacity + kBackground[i] * (255 - c.opacity) + 127) / 255;
      p[3] = 255;
      return p;
    };
    auto expectNear = [&](int x, int y, const Pixel& expected) {
      SCOPED_TRACE("device " + std::to_string(x) + ", " + std::to_string(y));
      const Pixel got = PixelOf(target, x, y);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1);
    };
    expectNear(25, 25, blended({0, 0, 255}));
    expectNear(35, 25, kBackground);  // the key colour is not drawn
    expectNear(45, 25, blended({255, 0, 0}));
    expectNear(55, 35, blended({10, 20, 30}));
    expectNear(15, 25, kBackground);  // beside the image
    expectNear(25, 45, kBackground);
  }
}

TEST_F(RasterManagerTest, TurnedAgainstTheViewAboutItsTopLeft) {
  Apply({{"a.bmp", kGreenKey, 0.0, true}}, 255);
  Draw(30);
  // Image point (u, v) lands on (20, 20) + (u cos 30 + v sin 30, -u sin 30 + v cos 30).
  // Device (26, 21) is image (4.9, 4.6): the red block; device (44, 11) is image (25.5, 4.9):
  // the blue block. Unturned, device (44, 11) would lie above the image.
  EXPECT_EQ(PixelOf(target, 26, 21), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(PixelOf(target, 44, 11), (Pixel{255, 0, 0, 255}));
  // Device (45, 24) is image (19.8, 16.7): the bottom blocks.
  EXPECT_EQ(PixelOf(target, 45, 24), (Pixel{10, 20, 30, 255}));
}

TEST_F(RasterManagerTest, OutsideTheViewOrNotShownIsNotDrawn) {
  Apply({{"far.bmp", kGreenKey, 0.0, true}}, 255);
  ASSERT_EQ(manager.Images().size(), 1u);
  Draw(0);
  EXPECT_EQ(manager.LastDrawnCount(), 0);
  Apply({{"a.bmp", kGreenKey, 0.0, false}}, 255);
  ASSERT_EQ(manager.Images().size(), 1u);
  Draw(0);
  EXPECT_EQ(manager.LastDrawnCount(), 0);
  EXPECT_EQ(PixelOf(target, 25, 25), kBackground);
}

TEST_F(RasterManagerTest, SettingsReloadOnlyWhenChangedAndLoadEachPathOnce) {
  Apply({{"a.bmp", kGreenKey, 0.0, true}, {"a.bmp", 0, 1.5, true}, {"missing.bmp", 0, 0.0, true}}, 255);
  EXPECT_EQ(manager.Images().size(), 1u);
  EXPECT_EQ(manager.Settings().Entries().size(), 3u);
  EXPECT_FALSE(manager.Settings().IsChanged());
  // Different settings not marked changed: nothing happens.
  CGeoTiffSettings other;
  other.Append(folder.File("far.bmp"), 0, true);
  manager.ApplySettings(other);
  EXPECT_EQ(manager.Settings().Entries().size(), 3u);
  ASSERT_EQ(manager.Images().size(), 1u);
  EXPECT_EQ(manager.Images()[0]->ImagePath(), folder.File("a.bmp"));
  // No transforms: loaded, not warped, not drawn.
  CGeoTiffManager bare;
  other.SetChanged(true);
  bare.ApplySettings(other);
  ASSERT_EQ(bare.Images().size(), 1u);
  EXPECT_TRUE(bare.Images()[0]->Drawn().Width() == 0);
}

// A warp over 32767 pixels a side is refused naming the file; the image stays listed, undrawn.
TEST_F(RasterManagerTest, OversizedWarpIsRefusedNamingTheFile) {
  CHundredths toGeo{false};
  class CHuge : public CHundredths {
   public:
    CHuge() : CHundredths(true) {}
    Vyk::CVertex3D operator()(const Vyk::CVertex3D& v) const override { return {v.x * 1e7, v.y * 1e7, v.z}; }
  } fromGeo;
  CGeoTiffManager huge;
  huge.SetTransforms(&toGeo, &fromGeo);
  CGeoTiffSettings settings;
  settings.Append(folder.File("a.bmp"), 0, true);
  settings.SetChanged(true);
  huge.ApplySettings(settings);
  ASSERT_EQ(huge.Images().size(), 1u);
  EXPECT_EQ(huge.Images()[0]->Drawn().Width(), 0);
  EXPECT_TRUE(huge.Images()[0]->Warped().IsEmpty());
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find(folder.File("a.bmp")), std::string::npos);
  EXPECT_NE(ui.Messages()[0].text.find("32767"), std::string::npos);
}

TEST(GeoTiffSettings, EqualityOfTheListAndOpacityOnly) {
  CGeoTiffSettings a, b;
  a.Append("x.tif", 1, true, 0.5);
  b.Append("x.tif", 1, true, 0.5);
  b.SetChanged(true);
  EXPECT_EQ(a, b);  // the changed flag takes no part
  for (int field = 0; field < 5; ++field) {
    SCOPED_TRACE(field);
    CGeoTiffSettings c;
    c.Append(field == 0 ? "X.tif" : "x.tif", field == 1 ? 2 : 1, field != 3, field == 2 ? 0.25 : 0.5);
    if (field == 4) c.SetTransparency(254);
    EXPECT_FALSE(a == c);
  }
}

}  // namespace
