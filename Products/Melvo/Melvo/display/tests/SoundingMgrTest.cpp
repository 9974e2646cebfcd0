// The spot-sounding layer drawn by a viewport: which soundings get a label at which scale, where
// the labels lie, their colours and their one-pixel black halo, found from the pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Canvas.h"
#include "DrawContext.h"
#include "Image.h"
#include "SoundingMgr.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;
using Vyk::CSoundingMgr;
using Vyk::sSpotLabelSounding;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;

namespace {

// One device pixel per unit, y down: grid (x, y) is longitude x, latitude y, at device (x, y).
class CIdentityTransform : public ITransform {
 public:
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    out = {RoundToInt32(w.x), RoundToInt32(w.y)};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {double(d.x), double(d.y)};
    return out;
  }
  void Update(const sViewportState&) override {}
};

// Soundings with their labels given by the test; grid positions with x < 0 cannot be converted.
class CTestSource : public Vyk::ISpotSoundingSource {
 public:
  struct sSpot {
    sSpotLabelSounding sounding;
    std::string label;
  };
  std::size_t SpotCount() const override { return spots.size(); }
  sSpotLabelSounding Spot(std::size_t i) const override { return spots[i].sounding; }
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) const override {
    if (x < 0) return false;
    latitude = y;
    longitude = x;
    return true;
  }
  std::string SpotLabel(float z, uint16_t flags) const override {
    asked.push_back({0, 0, z, flags});
    for (const sSpot& s : spots)
      if (s.sounding.z == z && s.sounding.flags == flags) return s.label;
    return "?";
  }
  std::vector<sSpot> spots;
  mutable std::vector<sSpotLabelSounding> asked;
};

struct sBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
  int Width() const { return right - left + 1; }
  void Add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

constexpr uint32_t kBackground = 0xFF3264C8;  // red 50, green 100, blue 200

int R(uint32_t p) { return (p >> 16) & 0xFF; }
int G(uint32_t p) { return (p >> 8) & 0xFF; }
int B(uint32_t p) { return p & 0xFF; }
// Text ink in the label colour, as far as the antialiasing over the black halo leaves it.
bool IsYellow(uint32_t p) { return R(p) > 100 && G(p) > 100 && B(p) < 40 && std::abs(R(p) - G(p)) < 30; }
bool IsWhite(uint32_t p) { return R(p) > 100 && G(p) > 100 && B(p) > 100 && std::abs(R(p) - B(p)) < 30; }
bool IsBlack(uint32_t p) { return R(p) < 30 && G(p) < 30 && B(p) < 30; }

class SoundingMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(200, 60); }
  void Build(int width, int height) {
    control = std::make_unique<CManagerControl>();
    canvas = std::make_unique<CGdiplusCanvas>();
    canvas->SetBackgroundColour(50, 100, 200);
    target = std::make_unique<CImage>(width, height);
    target_dc = std::make_unique<CDrawContext>(target.get());
    viewport = control->CreateViewport(canvas.get());
    viewport->SetTransform(&transform);
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, width, height));
    manager.SetSource(&source);
    control->AddManager(&manager);
  }
  void Add(double x, double y, float z, uint16_t flags, std::string label) {
    source.spots.push_back({{x, y, z, flags}, std::move(label)});
  }
  void Draw(double scale) {
    viewport->SetScale(scale);
    viewport->Draw(target_dc.get(), true);
  }
  // The pixels that pass the test, within columns [from, to).
  template <class Test>
  sBox Ink(Test test, int from = 0, int to = 1 << 30) const {
    sBox box;
    for (int y = 0; y < target->Height(); ++y)
      for (int x = from; x < std::min(to, target->Width()); ++x)
        if (test(target->GetPixel(x, y))) box.Add(x, y);
    return box;
  }
  sBox Drawn(int from = 0, int to = 1 << 30) const {
    return Ink([](uint32_t p) { return p != kBackground; }, from, to);
  }

  CIdentityTransform transform;
  CTestSource source;
  CSoundingMgr manager;
  std::unique_ptr<CManagerControl> control;
  std::unique_ptr<CGdiplusCanvas> canvas;
  std::unique_ptr<CImage> target;
  std::unique_ptr<CDrawContext> target_dc;
  CViewport* viewport = nullptr;
};

// With the default limits (classified 40000, golden 80000): a plain label at x 50, a golden one
// at x 150.
struct sScaleCase {
  const char* name;
  double scale;
  bool plain, golden;
};

class SoundingMgrScales : public SoundingMgrTest, public ::testing::WithParamInterface<sScaleCase> {};

TEST_P(SoundingMgrScales, LabelsUpToTheirLimits) {
  Add(50, 30, 1.0f, 0x0200, "-1.0");
  Add(150, 30, 2.0f, 0x1200, "-2.0");
  Draw(GetParam().scale);
  EXPECT_EQ(!Drawn(0, 100).Empty(), GetParam().plain);
  EXPECT_EQ(!Drawn(100, 200).Empty(), GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(Default, SoundingMgrScales,
                         ::testing::Values(sScaleCase{"Scale20000", 20000, true, true},
                                           sScaleCase{"Scale40000", 40000, true, true},
                                           sScaleCase{"Scale60000", 60000, false, true},
                                           sScaleCase{"Scale80000", 80000, false, true},
                                           sScaleCase{"Scale90000", 90000, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A golden classified sounding: its label (the source's text for its depth and flags) in yellow
// over a black halo one pixel out on every side, centred on its point.
TEST_F(SoundingMgrTest, GoldenLabelIsYellowOnABlackHalo) {
  Add(100, 30, 12.34f, 0x3600, "-12.4 v");
  Draw(10000);
  ASSERT_EQ(source.asked.size(), 1u);
  EXPECT_EQ(source.asked[0].z, 12.34f);
  EXPECT_EQ(source.asked[0].flags, 0x3600);

  const sBox yellow = Ink(IsYellow);
  const sBox black = Ink(IsBlack);
  const sBox all = Drawn();
  ASSERT_FALSE(yellow.Empty());
  ASSERT_FALSE(black.Empty());
  EXPECT_TRUE(Ink(IsWhite).Empty()) << "a golden label has no white";
  // Pure yellow where the regular text covers a pixel fully.
  EXPECT_FALSE(Ink([](uint32_t p) { return p == 0xFFFFFF00; }).Empty());
  // The halo reaches past the yellow text on every side; above and below (where the bold text
  // is no taller) by one pixel, give or take the antialiased edge.
  EXPECT_LT(all.left, yellow.left);
  EXPECT_GT(all.right, yellow.right);
  EXPECT_LT(all.top, yellow.top);
  EXPECT_GT(all.bottom, yellow.bottom);
  EXPECT_GE(all.top, yellow.top - 2);
  EXPECT_LE(all.bottom, yellow.bottom + 2);
  // Every fully yellow pixel has halo or text around it, never the background.
  for (int y = yellow.top; y <= yellow.bottom; ++y)
    for (int x = yellow.left; x <= yellow.right; ++x) {
      if (target->GetPixel(x, y) != 0xFFFFFF00) continue;
      for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}})
        EXPECT_NE(target->GetPixel(x + dx, y + dy), kBackground) << "at " << x + dx << ", " << y + dy;
    }
  // Centred on (100, 30).
  EXPECT_NEAR((yellow.left + yellow.right) / 2.0, 100.0, 3.0);
  EXPECT_NEAR((yellow.top + yellow.bottom) / 2.0, 30.0, 3.0);
  // Seven characters at 11 pixels.
  EXPECT_GT(yellow.Width(), 25);
}

// The text drawn is the source's: " v" makes the label wider; a plain label is white.
TEST_F(SoundingMgrTest, TextIsTheSourcesLabel) {
  Add(50, 30, 12.34f, 0x0200, "-12.4");
  Add(150, 30, 12.34f, 0x2600, "-12.4 v");
  Draw(10000);
  const sBox plain = Ink(IsWhite, 0, 100);
  const sBox classified = Ink(IsWhite, 100, 200);
  ASSERT_FALSE(plain.Empty());
  ASSERT_FALSE(classified.Empty());
  EXPECT_TRUE(Ink(IsYellow).Empty());
  EXPECT_GT(plain.Width(), 15);
  EXPECT_GT(classified.Width(), plain.Width() + 4);
}

TEST_F(SoundingMgrTest, ShownClearedDrawsNothing) {
  Add(50, 30, 1.0f, 0x1200, "-1.0");
  manager.shown = false;
  for (double scale : {1000.0, 60000.0}) {
    Draw(scale);
    EXPECT_TRUE(Drawn().Empty()) << scale;
  }
  EXPECT_TRUE(source.asked.empty());
}

// Any level other than 18 draws nothing, whatever level the manager was given.
TEST_F(SoundingMgrTest, DrawsOnlyAtLevel18) {
  Add(50, 30, 1.0f, 0x1200, "-1.0");
  EXPECT_FALSE(manager.SetLevel(5));
  Draw(1000);  // prepares the canvas
  source.asked.clear();
  manager.Draw(*viewport, 17);
  manager.Draw(*viewport, 19);
  EXPECT_TRUE(source.asked.empty());
  manager.Draw(*viewport, 18);
  EXPECT_EQ(source.asked.size(), 1u);
}

// Soundings outside the device rectangle and those that cannot be placed are left out; a wide
// view labels soundings beyond 1000 pixels.
TEST_F(SoundingMgrTest, SkipsOnlyOutsideTheView) {
  Build(1300, 60);
  Add(1100, 30, 1.0f, 0x1200, "-1.0");    // in the view, beyond 1000 pixels
  Add(1300, 30, 2.0f, 0x1200, "-2.0");    // on the right edge: outside
  Add(-5, 30, 3.0f, 0x1200, "-3.0");      // not convertible
  Add(600, -1, 4.0f, 0x1200, "-4.0");     // above the view
  Add(600, 60, 5.0f, 0x1200, "-5.0");     // below the view
  Draw(10000);
  ASSERT_EQ(source.asked.size(), 1u);
  EXPECT_EQ(source.asked[0].z, 1.0f);
  const sBox drawn = Drawn();
  ASSERT_FALSE(drawn.Empty());
  EXPECT_GT(drawn.left, 1080);
}

TEST_F(SoundingMgrTest, NoSourceOrEmptySourceDrawsNothing) {
  Draw(1000);
  EXPECT_TRUE(Drawn().Empty());
  manager.SetSource(nullptr);
  Add(50, 30, 1.0f, 0x1200, "-1.0");
  Draw(2000);
  EXPECT_TRUE(Drawn().Empty());
}

}  // namespace
