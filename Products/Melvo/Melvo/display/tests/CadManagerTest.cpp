// The CAD overlay: its drawing set (shown switch as metadata, changed flag, metadata copies,
// the lock) and its manager drawing the set through a viewport.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <tuple>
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

// --- picking ---------------------------------------------------------------------------------

template <class T, class... Args>
T& AddTo(Vyk::Cad::CPrimitiveCollection& parent, int32_t identifier, Args&&... args) {
  auto primitive = std::make_unique<T>(std::forward<Args>(args)...);
  primitive->identifier = identifier;
  return static_cast<T&>(*parent.Add(std::move(primitive)));
}

Vyk::Cad::CAreaSet Box(double x1, double y1, double x2, double y2) {
  Vyk::Cad::CAreaSet box;
  box.rings.push_back({{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}});
  return box;
}

// Drawing "a": layer 1 ("Roads") a line, a point and a triangle; layer 2 an area set, a point in
// a nested collection and a hidden point; layer 3 hidden with a point. "b" is hidden, "c" holds a
// point where "a" has one.
class CadPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::CadLib::CCadFile a;
    auto& roads = a.Layer(1);
    roads.attributes[Vyk::CadLib::CadAttrName] = std::string("Roads");
    AddTo<Vyk::Cad::CLine>(roads, 11, std::vector<Vyk::Cad::Point>{{0, 0}, {10, 0}});
    AddTo<Vyk::Cad::CPoint>(roads, 12, 20.0, 20.0);
    AddTo<Vyk::Cad::CPolygon>(roads, 13, std::vector<Vyk::Cad::Point>{{0, 20}, {5, 20}, {5, 25}});
    auto& areas = a.Layer(2);
    areas.attributes[Vyk::CadLib::CadAttrName] = std::string("Boxes");
    AddTo<Vyk::Cad::CAreaSet>(areas, 21).rings = Box(30, 30, 40, 40).rings;
    AddTo<Vyk::Cad::CPoint>(AddTo<Vyk::Cad::CPrimitiveCollection>(areas, 20), 22, 50.0, 50.0);
    AddTo<Vyk::Cad::CPoint>(areas, 23, 60.0, 60.0).attributes[Vyk::CadLib::CadAttrVisible] = int32_t{0};
    a.Layer(3).attributes[Vyk::CadLib::CadAttrVisible] = int32_t{2};
    AddTo<Vyk::Cad::CPoint>(a.Layer(3), 31, 70.0, 70.0);
    data.Add("a", a);

    Vyk::CadLib::CCadFile b;
    AddTo<Vyk::Cad::CPoint>(b.Layer(1), 99, 20.0, 20.0);
    data.Add("b", b);
    data.SetShown("b", false);

    Vyk::CadLib::CCadFile c;
    AddTo<Vyk::Cad::CPoint>(c.Layer(5), 41, 20.0, 20.0);
    data.Add("c", c);
  }
  // "drawing:identifier" of each found primitive, in the order found.
  static std::vector<std::string> Names(const std::vector<CCadData::sFound>& found) {
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.drawing + ":" + std::to_string(f.primitive->identifier));
    return names;
  }
  CCadData data;
};

struct sPickCase {
  const char* name;
  Vyk::Cad::Point at;
  double tolerance;
  std::vector<std::string> found;
};

TEST_F(CadPickTest, FindAt) {
  const sPickCase cases[] = {
      {"LineMiddle", {5, 0.5}, 1, {"a:11"}},
      {"LineMissed", {5, 2}, 1, {}},
      {"PointInTwoDrawingsNotTheHiddenOne", {20.5, 20}, 1, {"a:12", "c:41"}},
      {"PolygonClosingEdge", {2.5, 22.5}, 0.01, {"a:13"}},
      {"InsideAreaSet", {35, 35}, 0, {"a:21"}},
      {"NearAreaSetEdge", {41, 35}, 1.5, {"a:21"}},
      {"InNestedCollection", {50, 50}, 0, {"a:22"}},
      {"HiddenPrimitive", {60, 60}, 1, {}},
      {"HiddenLayer", {70, 70}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CCadData::sFound> found(1);  // emptied first
    EXPECT_EQ(data.FindAt({c.at, c.tolerance}, found), !c.found.empty());
    EXPECT_EQ(Names(found), c.found);
  }
  std::vector<CCadData::sFound> found;
  ASSERT_TRUE(data.FindAt({{5, 0}, 0}, found));
  EXPECT_EQ(found[0].layer, 1);
  EXPECT_TRUE(dynamic_cast<const Vyk::Cad::CLine*>(found[0].primitive.get()));

  // A drawing showing one layer is searched in that layer only.
  data.ForEachDrawing([&](const std::string& name, CCadData::sDrawing& drawing) {
    if (name == "a") drawing.file.layerIndex = 2;
  });
  EXPECT_TRUE(data.FindAt({{20, 20}, 1}, found));
  EXPECT_EQ(Names(found), std::vector<std::string>{"c:41"});
  EXPECT_TRUE(data.FindAt({{35, 35}, 0}, found));
  EXPECT_EQ(Names(found), std::vector<std::string>{"a:21"});
}

TEST_F(CadPickTest, FindIn) {
  struct sCase {
    const char* name;
    Vyk::Cad::CAreaSet area;
    std::vector<std::string> found;
  };
  const sCase cases[] = {
      {"WholeLine", Box(-1, -1, 11, 1), {"a:11"}},
      {"LineOnlyPartlyInside", Box(-1, -1, 6, 1), {}},
      {"BoundaryCounts", Box(0, 0, 10, 10), {"a:11"}},
      {"PointsAndAreaSet", Box(19, 19, 41, 41), {"a:12", "a:21", "c:41"}},
      {"EverythingShown", Box(-100, -100, 100, 100), {"a:11", "a:12", "a:13", "a:21", "a:22", "c:41"}},
      {"Nothing", Box(200, 200, 300, 300), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CCadData::sFound> found(1);
    EXPECT_EQ(data.FindIn(c.area, found), !c.found.empty());
    EXPECT_EQ(Names(found), c.found);
  }
}

TEST_F(CadPickTest, Identify) {
  struct sCase {
    const char* name;
    Vyk::Cad::Point at;
    bool hit;
    const char* drawing;
    int32_t layer;
    const char* layerName;
  };
  const sCase cases[] = {
      {"FirstDrawingByName", {20, 20}, true, "a", 1, "Roads"},
      {"AreaSetLayer", {35, 35}, true, "a", 2, "Boxes"},
      {"HiddenPrimitive", {60, 60}, false, "", 0, ""},
      {"Nothing", {100, 100}, false, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t layer = -7;
    Vyk::CAttributes<int> attributes;
    std::string name = "unchanged";
    ASSERT_EQ(data.Identify({c.at, 0.5}, layer, attributes, name), c.hit);
    if (!c.hit) {
      EXPECT_EQ(layer, -7);
      EXPECT_EQ(name, "unchanged");
      continue;
    }
    EXPECT_EQ(name, c.drawing);
    EXPECT_EQ(layer, c.layer);
    EXPECT_EQ(std::get<std::string>(attributes.at(Vyk::CadLib::CadAttrName)), c.layerName);
  }
  // With "a" hidden the point at (20, 20) belongs to "c".
  data.SetShown("a", false);
  int32_t layer = 0;
  Vyk::CAttributes<int> attributes;
  std::string name;
  ASSERT_TRUE(data.Identify({{20, 20}, 0.5}, layer, attributes, name));
  EXPECT_EQ(name, "c");
  EXPECT_EQ(layer, 5);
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

// The clipped pieces of a drawing's layer 1, as the manager left them.
std::vector<std::vector<Vyk::Cad::Point>> ClippedLines(const CCadData& data, const std::string& name) {
  std::vector<std::vector<Vyk::Cad::Point>> lines;
  data.ForEachDrawing([&](const std::string& key, const CCadData::sDrawing& drawing) {
    if (key != name) return;
    const auto layer = drawing.file.geometry.clippedLayers.find(1);
    if (layer == drawing.file.geometry.clippedLayers.end()) return;
    for (const auto& [source, clipped] : layer->second)
      if (const auto* line = dynamic_cast<const Vyk::Cad::CLine*>(clipped.get())) lines.push_back(line->points);
  });
  return lines;
}

// Pixels off the line's own rows: what its text drew.
int DrawnOffRow(const CImage& image, int row) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) n += std::abs(y - row) > 1 && image.GetPixel(x, y) != kBackground;
  return n;
}

// A line entering the view from the left: the drawing keeps only the part inside the view, and
// the line's text, drawn at the first point, now shows where the line enters the view.
TEST_F(CadManagerTest, DrawsOnlyTheClippedPartOfADrawing) {
  Vyk::CadLib::CCadFile file = Line(-60, 30, 80, 30);
  auto& line = *file.Layer(1).children.front();
  line.attributes[Vyk::CadLib::CadAttrText] = std::string("Pier");
  line.attributes[Vyk::CadLib::CadAttrTextHeight] = 16.0f;
  data.Add("a", file);
  Draw();
  const auto pieces = ClippedLines(data, "a");
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 2u);
  EXPECT_GE(pieces[0][0].x, -1.0);  // cut at the view's left edge
  EXPECT_LE(pieces[0][0].x, 1.0);
  EXPECT_EQ(pieces[0][1], (Vyk::Cad::Point{80, 30}));
  EXPECT_EQ(target.GetPixel(40, 30), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(90, 30), kBackground);
  EXPECT_GT(DrawnOffRow(target, 30), 0);  // the text at the cut, not at -60 outside the view

  // A drawing wholly outside the view is neither cut nor drawn.
  data.Clear();
  data.Add("far", Line(-90, 10, -20, 50));
  Draw();
  EXPECT_EQ(Drawn(), 0);
  EXPECT_TRUE(ClippedLines(data, "far").empty());
}

// The clipped copy is cut again when the view moves or the drawings change; an ordinary repaint
// keeps it and only refreshes its styles.
TEST_F(CadManagerTest, MovingTheViewRecomputesTheClippedCopy) {
  data.Add("a", Line(10, 30, 90, 30));
  Draw();
  ASSERT_EQ(ClippedLines(data, "a").size(), 1u);
  EXPECT_EQ(ClippedLines(data, "a")[0].back(), (Vyk::Cad::Point{90, 30}));
  EXPECT_FALSE(manager.NeedsRecompute());
  ASSERT_EQ(manager.VisibleAreaSets().size(), 1u);
  EXPECT_EQ(manager.VisibleAreaSets()[0].rings.size(), 1u);

  // A style change without marking the data: the copy is kept, its colour refreshed.
  const Vyk::Cad::CPrimitive* clipped = nullptr;
  data.ForEachDrawing([&](const std::string&, CCadData::sDrawing& drawing) {
    clipped = drawing.file.geometry.clippedLayers.at(1).begin()->second.get();
    drawing.file.layers.at(1)->children.front()->attributes[Vyk::CadLib::CadAttrColor] = int32_t{0x0000FF};
  });
  Draw();
  data.ForEachDrawing([&](const std::string&, const CCadData::sDrawing& drawing) {
    EXPECT_EQ(drawing.file.geometry.clippedLayers.at(1).begin()->second.get(), clipped);
  });
  EXPECT_EQ(target.GetPixel(50, 30), 0xFFFF0000u);  // COLORREF 0x0000FF is red

  // The view shrinks to its left half: the line is cut again at the new edge.
  ASSERT_TRUE(viewport->SetDeviceRect(0, 0, 50, kHeight));
  Draw();
  auto pieces = ClippedLines(data, "a");
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_LE(pieces[0].back().x, 51.0);
  EXPECT_GE(pieces[0].back().x, 49.0);

  // And the data changing (a line added to the drawing) recomputes too.
  Vyk::CadLib::CCadFile two = Line(10, 30, 90, 30);
  two.Layer(1).Add(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{5, 10}, {20, 10}}));
  data.Add("a", two);
  Draw();
  EXPECT_EQ(ClippedLines(data, "a").size(), 2u);
}

// The drawing's metadata is the CAD file's own: what the file brings styles the drawing, the
// metadata copies carry it, and edits taken back restyle the drawing; a file whose source count
// is 10 is a single-beam track.
TEST_F(CadManagerTest, MetaDataIsTheFilesOwn) {
  Vyk::CadLib::CCadFile file = Line(10, 30, 90, 30);
  file.metadata[Vyk::CadLib::CadAttrColor] = int32_t{0x0000FF};
  data.Add("a", file);
  Draw();
  EXPECT_EQ(target.GetPixel(50, 30), 0xFFFF0000u);

  std::map<std::string, CCadData::sMetaData> copies;
  data.CopyMetaData(copies);
  ASSERT_EQ(copies.count("a"), 1u);
  EXPECT_EQ(std::get<int32_t>(copies["a"].attributes.at(Vyk::CadLib::CadAttrColor)), 0x0000FF);
  EXPECT_EQ(std::get<int32_t>(copies["a"].attributes.at(Vyk::CadLib::CadAttrVisible)), 1);
  copies["a"].attributes[Vyk::CadLib::CadAttrColor] = int32_t{0x00FF00};
  data.ApplyMetaData(copies);
  data.ForEachDrawing([](const std::string&, const CCadData::sDrawing& drawing) {
    EXPECT_EQ(std::get<int32_t>(drawing.file.metadata.at(Vyk::CadLib::CadAttrColor)), 0x00FF00);
  });
  Draw();
  EXPECT_EQ(target.GetPixel(50, 30), 0xFF00FF00u);

  data.SetShown("a", false);
  data.ForEachDrawing([](const std::string&, const CCadData::sDrawing& drawing) {
    EXPECT_EQ(std::get<int32_t>(drawing.file.metadata.at(Vyk::CadLib::CadAttrVisible)), 0);
  });
  Draw();
  EXPECT_EQ(Drawn(), 0);

  Vyk::CadLib::CCadFile track = Soundings(20, 20, 60, 40, -4.5);
  track.sourceCount = CCadData::kSingleBeamTrack;
  track.metadata[Vyk::CadLib::CadAttrVisible] = int32_t{1};
  data.Clear();
  CCadData::sDrawing drawing{track};
  data.AddDrawing("track", drawing);
  Draw();
  EXPECT_NE(target.GetPixel(20, 20), kBackground);
}

// With a layer index set only that layer draws; -1 draws them all.
TEST_F(CadManagerTest, LayerIndexChoosesTheLayer) {
  Vyk::CadLib::CCadFile file = Line(10, 20, 90, 20);
  file.Layer(2).Add(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{10, 40}, {90, 40}}));
  for (const auto& [index, row20, row40] : {std::tuple{-1, true, true}, std::tuple{1, true, false},
                                            std::tuple{2, false, true}, std::tuple{7, false, false}}) {
    SCOPED_TRACE(index);
    file.layerIndex = index;
    data.Add("a", file);
    Draw();
    EXPECT_EQ(target.GetPixel(50, 20) != kBackground, row20);
    EXPECT_EQ(target.GetPixel(50, 40) != kBackground, row40);
  }
}

// A single-beam track is drawn only when its metadata says 2000001 = 1.
TEST_F(CadManagerTest, SingleBeamTrackNeedsItsShownAttribute) {
  CCadData::sDrawing track;
  track.file = Soundings(20, 20, 60, 40, -4.5);
  track.file.sourceCount = CCadData::kSingleBeamTrack;
  data.AddDrawing("track", track);
  Draw();
  EXPECT_EQ(Drawn(), 0);
  track.file.metadata[2000001] = int32_t{2};
  data.AddDrawing("track", track);
  Draw();
  EXPECT_EQ(Drawn(), 0);
  track.file.metadata[2000001] = int32_t{1};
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
