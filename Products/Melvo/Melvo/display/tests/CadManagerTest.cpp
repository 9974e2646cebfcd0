// The CAD overlay: its drawing set (shown switch as metadata, changed flag, metadata copies,
// the lock) and its manager drawing the set through a viewport.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <thread>

#include "Canvas.h"
#include "DrawContext.h"
#include "Image.h"
#include "Overlays.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;

namespace {

constexpr uint32_t kBackground = 0xFF3264C8;
constexpr int kWidth = 100, kHeight = 60, kLevel = 12;

// A drawing of one layer holding one line.
Vyk::CadLib::CCadFile Line(double x1, double y1, double x2, double y2) {
  Vyk::CadLib::CCadFile file;
  file.Layer(1).Add(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{x1, y1}, {x2, y2}}));
  return file;
}

// A single-beam track of two soundings at depth z.
Vyk::CadLib::CCadFile Soundings(double x1, double y1, double x2, double y2, double z) {
  Vyk::CadLib::CCadFile file;
  for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
    auto sounding = std::make_unique<Vyk::Cad::CPoint>(x, y);
    sounding->attributes[Vyk::CadLib::CadAttrElevation] = static_cast<float>(z);
    file.Layer(1).Add(std::move(sounding));
  }
  return file;
}

TEST(CadData, ShownChangedAndMetaData) {
  CCadData data;
  EXPECT_FALSE(data.IsChanged());
  data.Add("b.dxf", Line(0, 0, 1, 1));
  EXPECT_TRUE(data.TakeChanged());
  EXPECT_FALSE(data.IsChanged());
  EXPECT_TRUE(data.IsShown("b.dxf"));

  data.SetShown("b.dxf", false);
  EXPECT_TRUE(data.TakeChanged());
  EXPECT_FALSE(data.IsShown("b.dxf"));
  data.SetShown("b.dxf", false);  // no change
  EXPECT_FALSE(data.IsChanged());

  data.SetMetaDataOption(7);
  std::map<std::string, CCadData::sMetaData> copies;
  data.CopyMetaData(copies);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies["b.dxf"].option, 7);
  EXPECT_EQ(std::get<int32_t>(copies["b.dxf"].attributes.at(2000001)), 0);
  copies["b.dxf"].attributes[2000001] = int32_t{1};
  copies["other.dxf"].attributes[2000002] = int32_t{255};  // no such drawing: ignored
  data.ApplyMetaData(copies);
  EXPECT_TRUE(data.IsShown("b.dxf"));
  EXPECT_TRUE(data.TakeChanged());
  EXPECT_EQ(data.Keys(), std::vector<std::string>{"b.dxf"});

  data.SetDefaultColour(0x123456);
  data.SetSecondOption(9);
  CCadData copy;
  copy.Assign(data);
  EXPECT_EQ(copy.Keys(), data.Keys());
  EXPECT_EQ(copy.MetaDataOption(), 7);
  EXPECT_EQ(copy.DefaultColour(), 0x123456u);
  EXPECT_EQ(copy.SecondOption(), 9);
  EXPECT_EQ(CCadData().DefaultColour(), 0xFFFFFFu);
  EXPECT_EQ(CCadData().SecondOption(), 5);
}

// One device pixel per unit, y down. The first conversion runs a hook (once).
class CHookTransform : public ITransform {
 public:
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    if (hook) std::exchange(hook, nullptr)();
    out = {RoundToInt32(w.x), RoundToInt32(w.y)};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {double(d.x), double(d.y)};
    return out;
  }
  void Update(const sViewportState&) override {}
  mutable std::function<void()> hook;
};

class CadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.SetBackgroundColour(50, 100, 200);
    viewport = control.CreateViewport(&canvas);
    viewport->SetTransform(&transform);
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, kWidth, kHeight));
    manager.SetLevel(kLevel);
    control.AddManager(&manager);
  }
  void Draw() { viewport->Draw(&target_dc, true); }
  int Drawn() const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += target.GetPixel(x, y) != kBackground;
    return n;
  }

  CHookTransform transform;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CCadData data;
  CCadManager manager{&data};
  CViewport* viewport = nullptr;
  CImage target{kWidth, kHeight};
  CDrawContext target_dc{&target};
};

TEST_F(CadManagerTest, DrawsShownDrawingsInTheView) {
  data.Add("a", Line(10, 30, 90, 30));
  Draw();
  EXPECT_EQ(target.GetPixel(50, 30), 0xFF000000u);  // black: no colour given
  EXPECT_TRUE(manager.NeedsRecompute() == false);

  data.SetShown("a", false);
  Draw();
  EXPECT_EQ(Drawn(), 0);

  data.Clear();
  data.Add("far", Line(500, 30, 900, 30));  // outside the view
  Draw();
  EXPECT_EQ(Drawn(), 0);

  point min, max;
  data.Add("b", Line(-5, 2, 3, 40));
  ASSERT_TRUE(manager.GetExtents(min, max));
  EXPECT_EQ(min, (point{-5, 2}));
  EXPECT_EQ(max, (point{900, 40}));
}

// A single-beam track is drawn only when its metadata says 2000001 = 1.
TEST_F(CadManagerTest, SingleBeamTrackNeedsItsShownAttribute) {
  CCadData::sDrawing track;
  track.file = Soundings(20, 20, 60, 40, -4.5);
  track.sourceCount = CCadData::kSingleBeamTrack;
  data.AddDrawing("track", track);
  Draw();
  EXPECT_EQ(Drawn(), 0);
  track.metadata[2000001] = int32_t{2};
  data.AddDrawing("track", track);
  Draw();
  EXPECT_EQ(Drawn(), 0);
  track.metadata[2000001] = int32_t{1};
  data.AddDrawing("track", track);
  Draw();
  EXPECT_NE(target.GetPixel(20, 20), kBackground);
  EXPECT_NE(target.GetPixel(60, 40), kBackground);
}

// A loader adding a drawing while the view draws waits until the walk is over.
TEST_F(CadManagerTest, LoaderWaitsWhileADrawWalks) {
  data.Add("a", Line(10, 30, 90, 30));
  std::atomic<bool> added{false};
  bool addedDuringWalk = true;
  std::thread loader;
  transform.hook = [&] {
    loader = std::thread([&] {
      data.Add("b", Line(10, 40, 90, 40));
      added = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    addedDuringWalk = added;
  };
  Draw();
  loader.join();
  EXPECT_FALSE(addedDuringWalk);
  EXPECT_TRUE(added);
  EXPECT_EQ(data.Count(), 2u);
}

}  // namespace
