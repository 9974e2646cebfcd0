#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "DrawContext.h"
#include "Image.h"
#include "Viewport.h"
#include "tests/DegreeGridHeader.h"
#include "GridManager.h"
#include "Overlays.h"
#include "TempFolder.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk::DisplayManagers;

namespace {

TEST(ManagerControl, DrawsInTheOrderOfAddingOnce) {
  CManagerControl control;
  CGridManager grid;
  CGeoTiffManager tiff;
  Vyk::CSoundingMgr sounding;
  control.AddManager(&grid);
  control.AddManager(&tiff);
  control.AddManager(&grid);
  control.AddManager(nullptr);
  control.AddManager(&sounding);
  ASSERT_EQ(control.Managers().size(), 3u);
  EXPECT_EQ(control.Managers()[1], &tiff);
  control.RemoveManager(&tiff);
  EXPECT_FALSE(control.IsVisible(&tiff));
  EXPECT_EQ(control.Managers()[1], &sounding);
}

// Records the levels it is asked to draw.
class CLevelRecorder : public CBaseManager {
 public:
  void Draw(CViewport&, int level) override { levels.push_back(level); }
  std::vector<int> levels;
};

// The option masks decide which levels a paint redraws without a change (those above the
// overlay mask); the excluded display items are hidden in every viewport, present and to come.
TEST(ManagerControl, OptionMasksAndExcludedItemsReachEveryViewport) {
  CManagerControl control;
  CLevelRecorder recorder;
  control.AddManager(&recorder);
  CGdiplusCanvas first, second;
  CViewport* before = control.CreateViewport(&first);
  control.SetOptionMasks(15, 15);
  control.ExcludeDisplayItem(31010);
  control.ExcludeDisplayItem(21030);
  CViewport* after = control.CreateViewport(&second);
  Vyk::Canvas::CImage image(8, 8);
  Vyk::Canvas::CDrawContext dc(&image);
  for (CViewport* viewport : {before, after}) {
    SCOPED_TRACE(viewport == before ? "made before" : "made after");
    EXPECT_EQ(viewport->GetCanvas()->GetCachedLevelLimit(), 15);
    EXPECT_EQ(viewport->GetCanvas()->GetOverlayLevelLimit(), 15);
    EXPECT_FALSE(viewport->MarinerSettings().IsGroupVisible(31010));
    EXPECT_FALSE(viewport->MarinerSettings().IsGroupVisible(21030));
    EXPECT_TRUE(viewport->MarinerSettings().IsGroupVisible(31020));
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, 8, 8));
    viewport->Draw(&dc, true);
    recorder.levels.clear();
    // Unchanged: only the levels above the masks are drawn again.
    viewport->Draw(&dc, false);
    EXPECT_EQ(recorder.levels, (std::vector<int>{15, 16, 17, 18, 19}));
  }
  // An overlay mask below the cached one would draw the levels between twice: it starts there.
  control.SetOptionMasks(12, 4);
  EXPECT_EQ(first.GetOverlayLevelLimit(), 12);
  recorder.levels.clear();
  before->Draw(&dc, true);
  std::vector<int> sorted = recorder.levels;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(sorted.size(), 20u);
}

TEST(Managers, Levels) {
  // The spot-sounding manager keeps no level, as the base.
  Vyk::CSoundingMgr sounding;
  int level = -7;
  EXPECT_FALSE(sounding.SetLevel(5));
  EXPECT_FALSE(sounding.GetLevel(level));
  EXPECT_EQ(level, -7);
  CCadData data;
  CCadManager cad(&data);
  ASSERT_TRUE(cad.GetLevel(level));
  EXPECT_EQ(level, 9);
  EXPECT_TRUE(cad.SetLevel(12));
  ASSERT_TRUE(cad.GetLevel(level));
  EXPECT_EQ(level, 12);
  CColorScaleSettings settings;
  CColorScaleManager scale(&settings);
  ASSERT_TRUE(scale.GetLevel(level));
  EXPECT_EQ(level, 11);
}

TEST(GridManager, TransformsByKindAndGridToWorld) {
  CGridManager manager;
  double x = -1, y = -1;
  EXPECT_FALSE(manager.GridToWorld(10, 20, x, y));
  EXPECT_EQ(x, -1);
  CChartDatumTransformSet set;
  for (int kind : {0, 3, 1, 4, 2, 5}) manager.SetTransform(kind, set.Get(kind));
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(manager.GetTransform(kind), set.Get(kind));
  manager.SetTransform(7, set.Get(0));
  EXPECT_EQ(manager.GetTransform(7), nullptr);
  // Without a geodetic configuration nothing can be placed.
  EXPECT_FALSE(manager.GridToWorld(10, 20, x, y));
  EXPECT_EQ(x, -1);
  // Grid coordinates that are WGS 84 degrees: world x is the longitude (easting), y the latitude.
  Vyk::CHdrList header;
  Vyk::Test::MakeDegreeGridHeader(header);
  set.SetChartDatum(header, "degrees");
  ASSERT_TRUE(manager.GridToWorld(10, 20, x, y));
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 20);
}

TEST(GridManager, ValueRangesOfTheCoarsestLevel) {
  Vyk::Test::CTempFolder folder;
  CGridManager manager;
  Vyk::CVYKGrid& grid = manager.Grid();
  EXPECT_EQ(manager.UpdateValueRanges(), CGridManager::kReadError);  // not open
  EXPECT_FALSE(manager.ValueRanges().valid);
  ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  {
    Vyk::CVYKGridLevelWriter writer(grid, 0);
    // Two level-5 cells (64 m) far apart: heights 1 and 3 in one, 10 in the other.
    ASSERT_TRUE(writer.Add(0.5, 0.5, {1.0}));
    ASSERT_TRUE(writer.Add(0.5, 0.5, {3.0}));
    ASSERT_TRUE(writer.Add(500.5, 500.5, {10.0}));
    ASSERT_TRUE(writer.Finish());
  }
  EXPECT_EQ(manager.UpdateValueRanges(), 0);
  const auto& r = manager.ValueRanges();
  ASSERT_TRUE(r.valid);
  EXPECT_DOUBLE_EQ(r.valueMinimum, 2.0);  // the means 2 and 10
  EXPECT_DOUBLE_EQ(r.valueMaximum, 10.0);
  EXPECT_DOUBLE_EQ(r.attribute4Minimum, 1.0);  // smallest values 1 and 10
  EXPECT_DOUBLE_EQ(r.attribute4Maximum, 10.0);
  EXPECT_DOUBLE_EQ(r.attribute5Minimum, 3.0);  // largest values 3 and 10
  EXPECT_DOUBLE_EQ(r.attribute5Maximum, 10.0);
  EXPECT_EQ(r.cellSize, 1.0);
  EXPECT_EQ(r.gridFacts[0], 1.0);  // one layer
  // Six levels with a partition each for the first cell; the second shares levels 4 and 5.
  EXPECT_EQ(r.totalIndexSize, (6 + 4) * 1024.0);
}

TEST(GeoTiff, SettingsListAndManagerApply) {
  CGeoTiffSettings settings;
  settings.Append("a.tif", 1, true);
  settings.Append("b.tif", 2, false);
  settings.Append("c.tif", 3, true);
  EXPECT_TRUE(settings.SwapWithNext(0));
  EXPECT_FALSE(settings.SwapWithNext(2));
  EXPECT_EQ(settings.Entries()[0].path, "b.tif");
  EXPECT_TRUE(settings.Remove(2));
  EXPECT_FALSE(settings.Remove(2));
  settings.SetTransparency(300);
  EXPECT_EQ(settings.GetTransparency(), 255);
  CGeoTiffManager manager;
  settings.SetChanged(true);
  manager.ApplySettings(settings);  // no such files: nothing loads, the copy takes the list
  EXPECT_EQ(manager.Settings().Entries(), settings.Entries());
  EXPECT_TRUE(manager.Images().empty());
  CGeoTiffSettings copy = settings;
  EXPECT_EQ(copy, settings);
}

TEST(CadData, KeyedLayersCopyAndSwitch) {
  CCadData data;
  Vyk::CadLib::CCadFile file;
  file.Layer(1).Add(std::make_unique<Vyk::Cad::CLine>(std::vector<Vyk::Cad::Point>{{1, 2}}));
  data.Add("z/b.dxf", file);
  data.Add("a.wdx", file);
  EXPECT_EQ(data.Keys(), (std::vector<std::string>{"a.wdx", "z/b.dxf"}));
  data.SetShown("a.wdx", false);
  CCadData copy;
  copy = data;
  EXPECT_EQ(copy.Count(), 2u);
  EXPECT_FALSE(copy.IsShown("a.wdx"));
  EXPECT_TRUE(copy.IsShown("z/b.dxf"));
  EXPECT_TRUE(data.Remove("a.wdx"));
  EXPECT_EQ(copy.Count(), 2u);
}

}  // namespace
