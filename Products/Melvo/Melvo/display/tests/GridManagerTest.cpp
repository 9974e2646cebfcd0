/*
 * Drives a grid manager over small 1-unit grids written to a temporary folder and compares its
 * answers with values worked out by hand. Soundings go through a level writer into the manager's
 * own grid, and the manager then derives levels, value ranges, extents, coordinates and coloured
 * tiles from it. The settings are shared state: building a tile first repairs them against the
 * grid and then passes them to the renderer. Coordinate conversion also needs transforms, which
 * are handed over separately from opening the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ChartDatumTransform.h"
#include "tests/DegreeGridHeader.h"
#include "GridManager.h"
#include "TempFolder.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk::DisplayManagers;

namespace {

// A new fixture is built for each test, with no grid open and no transforms in the manager. Tests
// call Open and SetTransforms as needed, which lets them check the refusals before either step.
class GridManagerTest : public ::testing::Test {
 protected:
  // A grid of 1 m cells (index mode as given) with the layers SURVEYDATA (fields 0..9) and
  // COUNTDATA (flags and count), soundings at the given points.
  void Open(int indexMode, const std::vector<std::pair<double, double>>& points, double z = -5.0) {
    // This is the manager's own grid, so whatever is written here is what the manager reads later.
    Vyk::CVYKGrid& grid = manager.Grid();
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, indexMode));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
    // The writer fills layer 0 only; COUNTDATA exists in the grid but gets no soundings.
    Vyk::CVYKGridLevelWriter writer(grid, 0);
    for (const auto& [x, y] : points) ASSERT_TRUE(writer.Add(x, y, {z}));
    ASSERT_TRUE(writer.Finish());
  }
  void SetTransforms() {
    for (int kind = 0; kind < 6; ++kind) manager.SetTransform(kind, transforms.Get(kind));
  }

  Vyk::Test::CTempFolder folder;
  // Members are destroyed in reverse order, so the manager with its grid goes before the folder
  // that holds the grid's file.
  CGridManager manager;
  // Transforms whose grid coordinates are WGS 84 degrees (easting = longitude).
  CChartDatumTransformSet transforms;
  // Prepares the transforms without giving them to the manager.
  GridManagerTest() {
    Vyk::CHdrList header;
    Vyk::Test::MakeDegreeGridHeader(header);
    transforms.SetChartDatum(header, "degrees");
  }
};

// The tile count is the size over 1000 rounded up, and the tile size is the whole over that count,
// also rounded up. Width 2500 gives 3 tiles of 834; 1001 x 2001 gives 2 x 3 tiles of 501 x 667. An
// empty or negative size gives no tiles.
TEST(GridManagerTiles, AtMostAThousandPixelsEachWay) {
  struct sCase {
    const char* name;
    int width, height;
    int count, tileWidth, tileHeight;
  };
  for (const sCase& k : {sCase{"2500 x 700", 2500, 700, 3, 834, 700}, sCase{"1000 square", 1000, 1000, 1, 1000, 1000},
                         sCase{"1001 x 2001", 1001, 2001, 6, 501, 667}, sCase{"empty", 0, 700, 0, 0, 0},
                         sCase{"negative", 300, -1, 0, 0, 0}}) {
    SCOPED_TRACE(k.name);
    const std::vector<sTile> tiles = CGridManager::Tiles(k.width, k.height);
    ASSERT_EQ(static_cast<int>(tiles.size()), k.count);
    for (const sTile& t : tiles) {
      EXPECT_EQ(t.width, k.tileWidth);
      EXPECT_EQ(t.height, k.tileHeight);
    }
  }
  const std::vector<sTile> tiles = CGridManager::Tiles(2500, 700);
  EXPECT_EQ(tiles[1], (sTile{834, 0, 834, 700}));
  // All tiles keep the same size, so the last one ends at 1668 + 834 = 2502, two pixels past the
  // width.
  EXPECT_EQ(tiles[2], (sTile{1668, 0, 834, 700}));
}

TEST_F(GridManagerTest, LevelKeepsMoreThanOneAndAHalfPixelsPerCell) {
  Open(0, {{0.5, 0.5}});
  // 834 pixels over 1000 m: level 0 gives 0.834 pixels per cell, level 1 (2 m) 1.668.
  EXPECT_EQ(manager.ChooseLevel(834, 1000), 1);
  // 8.34 pixels per level-0 cell, so the finest level is enough.
  EXPECT_EQ(manager.ChooseLevel(834, 100), 0);
  EXPECT_EQ(manager.ChooseLevel(834, 1e6), 5);  // not even level 5 (64 m) is fine enough
  // 1000 pixels over 64 x 1000 m: level 5 gives 1.0 per cell.
  EXPECT_EQ(manager.ChooseLevel(1000, 64000), 5);
}

// The result is false when no grid is open or when a setting had to be reset, and true when
// nothing needed changing. A second call after a repair therefore succeeds.
TEST_F(GridManagerTest, ValidateSettingsResetsWhatTheGridLacks) {
  auto& s = manager.Settings();
  EXPECT_FALSE(manager.ValidateSettings());  // not open
  Open(0, {{0.5, 0.5}});
  EXPECT_TRUE(manager.ValidateSettings());

  // Valid layers are 0 and 1. Losing the second layer also clears the operation that would have
  // combined it.
  s.secondLayer = 2;  // the layer count
  s.combineOperation = 1;
  EXPECT_FALSE(manager.ValidateSettings());
  EXPECT_EQ(s.secondLayer, -1);
  EXPECT_EQ(s.combineOperation, 0);

  s.valueLayer = 1;  // COUNTDATA: no smallest value
  s.valueKind = 1;
  s.secondLayer = 0;
  s.secondValueKind = 8;  // no class byte
  // Both layers exist and are kept; only the value kinds they lack fall back to 0. The second kind
  // is checked even though the combine operation is 0 by now.
  EXPECT_FALSE(manager.ValidateSettings());
  EXPECT_EQ(s.valueLayer, 1);
  EXPECT_EQ(s.valueKind, 0);
  EXPECT_EQ(s.secondLayer, 0);
  EXPECT_EQ(s.secondValueKind, 0);

  // For the second layer -1 means none, but the main layer must exist, so it falls back to 0.
  s.valueLayer = -1;
  EXPECT_FALSE(manager.ValidateSettings());
  EXPECT_EQ(s.valueLayer, 0);
  EXPECT_TRUE(manager.ValidateSettings());

  // By the record layout: SURVEYDATA has fields 0..9, COUNTDATA 0 and 1.
  const bool survey[9] = {true, true, true, true, true, true, true, false, false};
  const bool count[9] = {true, false, false, true, false, true, true, false, false};
  for (int kind = 0; kind < 9; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(manager.IsValueAvailable(0, kind), survey[kind]);
    EXPECT_EQ(manager.IsValueAvailable(1, kind), count[kind]);
  }
  EXPECT_FALSE(manager.IsValueAvailable(2, 0));
  EXPECT_FALSE(manager.IsValueAvailable(0, 9));
}

TEST_F(GridManagerTest, DefaultsOfTheSettingsAndLevel) {
  // A copy, so the colour set at the end has to be read from the manager again.
  const Vyk::sJolvSoundingGridSettings s = manager.Settings();
  EXPECT_EQ(s.secondLayer, -1);
  EXPECT_EQ(s.sunElevation, 45.0);
  EXPECT_EQ(s.exaggeration, 2.0);
  EXPECT_EQ(s.contrast, 100.0);
  EXPECT_EQ(s.opacity, 100.0);
  // Colours hold red in the low byte and blue in the high one: this is blue, and 255 below is red.
  EXPECT_EQ(s.colourAboveRange, 0xFF0000);
  EXPECT_EQ(s.colourBelowRange, 255);
  int level = -1;
  EXPECT_TRUE(manager.GetLevel(level));
  EXPECT_EQ(level, 9);
  EXPECT_TRUE(manager.SetLevel(11));
  EXPECT_TRUE(manager.GetLevel(level));
  EXPECT_EQ(level, 11);
  EXPECT_TRUE(manager.SetColourAboveRange(0x123456));
  EXPECT_EQ(manager.Settings().colourAboveRange, 0x123456);
}

TEST_F(GridManagerTest, ValueRangesRoundOutward) {
  Open(0, {{0.5, 0.5}, {1.5, 0.5}});
  {
    // Adds to the cells Open has filled instead of replacing them, so the first mean covers three
    // soundings.
    Vyk::CVYKGridLevelWriter writer(manager.Grid(), 0);
    ASSERT_TRUE(writer.Add(0.5, 0.5, {-12.3}));
    ASSERT_TRUE(writer.Add(70.5, 0.5, {-4.2}));  // another level-5 cell
    ASSERT_TRUE(writer.Finish());
  }
  // Level-5 means: (-5 - 5 - 12.3) / 3 = -7.433 and -4.2; smallest -12.3 and -4.2.
  ASSERT_EQ(manager.UpdateValueRanges(), 0);
  const sGridValueRanges& r = manager.ValueRanges();
  // The minimum is rounded down and the maximum up to whole numbers: -7.433 gives -8 and -4.2
  // gives -4.
  EXPECT_EQ(r.valueMinimum, -8.0);
  EXPECT_EQ(r.valueMaximum, -4.0);
  EXPECT_EQ(r.attribute4Minimum, -13.0);
  EXPECT_EQ(r.attribute4Maximum, -4.0);
}

TEST_F(GridManagerTest, ValueRangesOfMinusTwelvePointThreeToMinusFourPointTwo) {
  // Without earlier soundings each mean is the single sounding itself, so -12.3 rounds down to
  // -13.
  Open(0, {});
  {
    Vyk::CVYKGridLevelWriter writer(manager.Grid(), 0);
    ASSERT_TRUE(writer.Add(0.5, 0.5, {-12.3}));
    ASSERT_TRUE(writer.Add(100.5, 0.5, {-4.2}));
    ASSERT_TRUE(writer.Finish());
  }
  ASSERT_EQ(manager.UpdateValueRanges(), 0);
  EXPECT_EQ(manager.ValueRanges().valueMinimum, -13.0);
  EXPECT_EQ(manager.ValueRanges().valueMaximum, -4.0);
}

TEST_F(GridManagerTest, ConversionNeedsAllFourTransforms) {
  Open(0, {{0.5, 0.5}});
  double x = -1, y = -1, latitude = -1, longitude = -1;
  EXPECT_FALSE(manager.GeographicToGrid(52, 4, x, y));
  EXPECT_FALSE(manager.GridToGeographic(10, 20, &latitude, &longitude));
  // A refused conversion leaves the output variables as they were.
  EXPECT_EQ(x, -1);
  EXPECT_EQ(latitude, -1);
  manager.SetTransform(0, transforms.Get(0));
  manager.SetTransform(3, transforms.Get(3));
  manager.SetTransform(1, transforms.Get(1));
  // Kinds 0, 1 and 3 are not enough; kind 4 completes the set, and 2 and 5 are not needed here.
  EXPECT_FALSE(manager.Converter().IsReady());
  manager.SetTransform(4, transforms.Get(4));
  ASSERT_TRUE(manager.Converter().IsReady());
  EXPECT_EQ(manager.Converter().CoordinateType(), CGridGeoConverter::kProjected);
  EXPECT_TRUE(manager.GridToGeographic(10, 20, &latitude, &longitude));
  EXPECT_DOUBLE_EQ(latitude, 20);  // northing 20 is latitude 20 on this grid
  EXPECT_DOUBLE_EQ(longitude, 10);
  EXPECT_FALSE(manager.GridToGeographic(10, 20, nullptr, &longitude));
}

TEST_F(GridManagerTest, GeographicGridsCountFromTheLongitudeOrigin) {
  Open(1, {{0.5, 0.5}, {31.5, 0.5}});  // x from 0 to 32 degrees
  SetTransforms();
  ASSERT_EQ(manager.Converter().CoordinateType(), CGridGeoConverter::kGeographic);
  manager.Converter().SetLongitudeOrigin(170);
  double x = 0, y = 0, latitude = 0, longitude = 0;
  // Latitude comes first in the arguments, while x, the first result, is the longitude offset from
  // the origin.
  ASSERT_TRUE(manager.GeographicToGrid(20, -175, x, y));
  EXPECT_DOUBLE_EQ(x, 15);  // -175 - 170 = -345, brought into (-180, 180]
  EXPECT_DOUBLE_EQ(y, 20);
  ASSERT_TRUE(manager.GridToGeographic(10, 20, latitude, longitude));
  EXPECT_DOUBLE_EQ(longitude, 180);  // 170 + 10
  EXPECT_DOUBLE_EQ(latitude, 20);

  // The grid spans longitudes 170 to 202, that is 170 east to -158 west of the meridian.
  double minLon, minLat, maxLon, maxLat;
  ASSERT_TRUE(manager.GetExtents(minLon, minLat, maxLon, maxLat));
  EXPECT_DOUBLE_EQ(minLon, 170);
  // 170 + 32 = 202 becomes -158, so a maximum below the minimum marks an extent across the
  // meridian.
  EXPECT_DOUBLE_EQ(maxLon, -158);
  EXPECT_DOUBLE_EQ(minLat, 0);
  EXPECT_DOUBLE_EQ(maxLat, 32);
}

TEST_F(GridManagerTest, ExtentsOfTheGridItself) {
  double minLon, minLat, maxLon, maxLat;
  EXPECT_FALSE(manager.GetExtents(minLon, minLat, maxLon, maxLat));
  Open(0, {{0.5, 0.5}, {40.5, 3.5}});
  ASSERT_TRUE(manager.GetExtents(minLon, minLat, maxLon, maxLat));
  // Two level-0 partitions of 32 m across.
  EXPECT_EQ(minLon, 0);
  // The point at x = 40.5 lies in the second partition, 32 to 64, and the extent covers whole
  // partitions.
  EXPECT_EQ(maxLon, 64);
  EXPECT_EQ(minLat, 0);
  EXPECT_EQ(maxLat, 32);
}

TEST_F(GridManagerTest, TileBoxAcrossTheMeridian) {
  Open(0, {{0.5, 0.5}});
  const std::array<sGridPoint, 4> corners = {sGridPoint{179, 10}, sGridPoint{-179, 10}, sGridPoint{179, 12},
                                             sGridPoint{-179, 12}};
  // With the flag the box runs east from 179 to -179, 2 degrees wide. Without it the corners are
  // simply sorted, which gives 358 degrees.
  EXPECT_EQ(manager.TileGridBox(corners, true), (std::array<double, 4>{179, 10, -179, 12}));
  EXPECT_EQ(manager.TileGridBox(corners, false), (std::array<double, 4>{-179, 10, 179, 12}));
}

TEST_F(GridManagerTest, BuildTileChoosesTheLevelAndColours) {
  Open(0, {{0.5, 0.5}, {1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}});
  CGridImageRenderer renderer(manager.Grid());
  const std::array<sGridPoint, 4> world = {sGridPoint{0, 0}, sGridPoint{2, 0}, sGridPoint{0, 2}, sGridPoint{2, 2}};
  manager.Settings().opacity = 50;
  manager.Settings().valueLayer = 7;  // reset to 0 on the way
  ASSERT_TRUE(manager.BuildTile({0, 0, 100, 100}, world, false, renderer));
  EXPECT_EQ(manager.LastResolutionLevel(), 0);  // 50 pixels per cell
  EXPECT_EQ(manager.Settings().valueLayer, 0);
  EXPECT_EQ(renderer.Alpha(), 128);
  // No colour map yet: every value lies out of range, below it (lower limit 0 >= -5).
  const uint8_t* p = renderer.Image().Row(0);
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 0, 255, 128}));

  // -10 black to 0 grey 100: -5 is half way, 50 in each channel.
  const std::string clr = folder.File("grey.clr");
  { std::ofstream(clr) << "-10 0 0 0 0 100 100 100\n"; }
  // The temporary stream above closes at the end of its statement, so the file is complete before
  // it is read here.
  ASSERT_TRUE(manager.SetColorMap(clr, false, 0, 0, false));
  manager.Settings().opacity = 100;
  ASSERT_TRUE(manager.BuildTile({0, 0, 100, 100}, world, false, renderer));
  // Fetched again because the second build may have replaced the pixel buffer.
  p = renderer.Image().Row(0);
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{50, 50, 50, 255}));
  EXPECT_FALSE(manager.BuildTile({0, 0, 0, 100}, world, false, renderer));
}

TEST_F(GridManagerTest, EvaluateTheCellUnderAPoint) {
  Open(0, {{2.5, 3.5}, {2.5, 3.5}});
  {
    Vyk::CVYKGridLevelWriter writer(manager.Grid(), 0);
    ASSERT_TRUE(writer.Add(2.5, 3.5, {-8.0}));
    ASSERT_TRUE(writer.Finish());
  }
  // The point lies in cell (2, 3) but away from its centre; the result returns the point asked
  // for, with the values of the whole cell.
  const sGridCellEvaluation e = EvaluateGridCellAt(manager, 2.2, 3.9);
  ASSERT_TRUE(e.valid);
  EXPECT_EQ(e.level, 0);
  EXPECT_EQ(e.cellSize, 1.0);
  EXPECT_EQ(e.easting, 2.2);
  EXPECT_EQ(e.northing, 3.9);
  EXPECT_DOUBLE_EQ(e.mean, -6.0);  // -5, -5, -8
  EXPECT_EQ(e.minimum, -8.0);
  EXPECT_EQ(e.maximum, -5.0);
  EXPECT_EQ(e.count, 3.0);
  // Sample deviation of -5, -5, -8: sqrt(3), scaled to 95 %.
  EXPECT_NEAR(e.deviation95, std::sqrt(3.0) * Vyk::CVYKGridCodec::kScale95, 1e-9);
  // This cell is in the same 32 x 32 partition but holds no sounding, so the evaluation is not
  // valid.
  EXPECT_FALSE(EvaluateGridCellAt(manager, 20.5, 20.5).valid);
}

}  // namespace
