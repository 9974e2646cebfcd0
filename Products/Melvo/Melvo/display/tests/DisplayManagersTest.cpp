#include <gtest/gtest.h>

#include "ChartDatumTransform.h"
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
  ASSERT_TRUE(manager.GridToWorld(10, 20, x, y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST(GridManager, ValueRangesOfTheCoarsestLevelInUse) {
  Vyk::Test::CTempFolder folder;
  CGridManager manager;
  Vyk::CVYKGrid& grid = manager.Grid();
  manager.UpdateValueRanges();
  EXPECT_FALSE(manager.ValueRanges().valid);
  ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  {
    Vyk::CVYKGridLevelWriter writer(grid, 0, 0);
    // Two cells far apart: heights 1 and 3 in one, 10 in the other.
    ASSERT_TRUE(writer.Add(0.5, 0.5, {1.0}));
    ASSERT_TRUE(writer.Add(0.5, 0.5, {3.0}));
    ASSERT_TRUE(writer.Add(500.5, 500.5, {10.0}));
    ASSERT_TRUE(writer.Finish());
  }
  manager.UpdateValueRanges();
  const auto& r = manager.ValueRanges();
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.level, 0);
  EXPECT_DOUBLE_EQ(r.minMean, 2.0);
  EXPECT_DOUBLE_EQ(r.maxMean, 10.0);
  EXPECT_DOUBLE_EQ(r.minSmallest, 1.0);
  EXPECT_DOUBLE_EQ(r.maxLargest, 10.0);
  EXPECT_DOUBLE_EQ(r.minCount, 1.0);
  EXPECT_DOUBLE_EQ(r.maxCount, 2.0);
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
  manager.ApplySettings(settings);
  EXPECT_EQ(manager.Images(), settings.Entries());
  CGeoTiffSettings copy = settings;
  EXPECT_EQ(copy, settings);
}

TEST(CadData, KeyedLayersCopyAndSwitch) {
  CCadData data;
  Vyk::CadLib::CCadFile file;
  file.polylines.push_back({"L", {{1, 2, 3}}});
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
