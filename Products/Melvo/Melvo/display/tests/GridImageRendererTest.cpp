#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "ColorTestSupport.h"
#include "GridColor.h"
#include "GridImageRenderer.h"
#include "SunIllumination.h"
#include "TempFolder.h"
#include "VYKDib.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk::DisplayManagers;
using Vyk::colormap::RGB;
using Pixel = std::array<int, 4>;  // B, G, R, A

namespace {

// A grid of base cell size `cell` whose level-0 cells (c, r), c and r from 0 to side - 1, hold
// one sounding of height z(c, r) at their centres; levels 1 to 5 are filled with them.
class GridImageTest : public ::testing::Test {
 protected:
  void MakeGrid(int side, double cell, const std::function<double(int, int)>& z, int level = 0) {
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), cell, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Vyk::CVYKGridLevelWriter writer(grid, 0, level);
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) ASSERT_TRUE(writer.Add((c + 0.5) * cell, (r + 0.5) * cell, {z(c, r)}));
    ASSERT_TRUE(writer.Finish());
  }
  static std::array<sGridPoint, 4> Box(double west, double south, double east, double north) {
    return {sGridPoint{west, south}, sGridPoint{east, south}, sGridPoint{west, north}, sGridPoint{east, north}};
  }
  // The pixel of grid cell (c, r): memory row r, the image starting at the grid's first cell.
  static Pixel At(const CGridImageRenderer& renderer, int c, int r) {
    const uint8_t* p = renderer.Image().Row(r) + 4 * c;
    return {p[0], p[1], p[2], p[3]};
  }

  Vyk::Test::CTempFolder folder;
  Vyk::CVYKGrid grid;
};

// Four segments over 0..16:
//   0..4   (0, 0, 0) to (200, 0, 0)      4..8   (0, 100, 0) to (0, 200, 0)
//   8..12  (0, 0, 40) to (0, 0, 240)     12..16 (10, 20, 30) to (50, 60, 70)
Vyk::colormap::colormap FourSegments() {
  using ColorTest::Segment;
  Vyk::colormap::colormap map;
  map.AddSegment(Segment(0, RGB{0, 0, 0}, 4, RGB{200, 0, 0}));
  map.AddSegment(Segment(4, RGB{0, 100, 0}, 8, RGB{0, 200, 0}));
  map.AddSegment(Segment(8, RGB{0, 0, 40}, 12, RGB{0, 0, 240}));
  map.AddSegment(Segment(12, RGB{10, 20, 30}, 16, RGB{50, 60, 70}));
  return map;
}

// Cell (c, r) holds 4 r + c, except the last, which holds 16: every value 0..14 and 16.
double FourByFour(int c, int r) { return c == 3 && r == 3 ? 16.0 : 4.0 * r + c; }

// The BGRA of each value by hand: a segment's colour is from + trunc((to - from) t); of two
// segments that share an end the later one wins. 0 is the lower limit: below the range.
Pixel Expected(double v, int alpha) {
  static const std::array<std::array<int, 3>, 17> rgb = {{
      {0, 0, 0},    {50, 0, 0},   {100, 0, 0},  {150, 0, 0},    // 0 (unused), 1..3: red 200 t
      {0, 100, 0},  {0, 125, 0},  {0, 150, 0},  {0, 175, 0},    // 4..7: green 100 + 100 t
      {0, 0, 40},   {0, 0, 90},   {0, 0, 140},  {0, 0, 190},    // 8..11: blue 40 + 200 t
      {10, 20, 30}, {20, 30, 40}, {30, 40, 50}, {40, 50, 60},   // 12..15: + 40 t each
      {50, 60, 70}}};                                           // 16: the upper limit, in range
  const auto& c = rgb[static_cast<std::size_t>(v)];
  return {c[2], c[1], c[0], alpha};
}

TEST_F(GridImageTest, FourByFourUnderFourSegments) {
  MakeGrid(4, 1.0, FourByFour);
  const Vyk::colormap::colormap map = FourSegments();
  struct sCase {
    const char* name;
    double opacity;
    int outOfRange;
    int alpha;
  };
  for (const sCase& k : {sCase{"opaque", 100, 0, 255}, sCase{"half", 50, 0, 128}, sCase{"out of range", 100, 1, 255}}) {
    SCOPED_TRACE(k.name);
    CGridImageRenderer renderer(grid);
    auto* colouring = new CGridColorMap(map);
    colouring->SetColourBelowRange(0x00FF00);  // green
    renderer.SetColouring(colouring, true);
    renderer.SetOutOfRange(k.outOfRange);
    renderer.SetOpacity(k.opacity);
    ASSERT_TRUE(renderer.Build(0, -1, 0, Box(0, 0, 4, 4)));
    // The box widened by a cell, within the grid's partition: cells 0..5 both ways.
    ASSERT_EQ(renderer.Columns(), 6);
    ASSERT_EQ(renderer.Rows(), 6);
    EXPECT_EQ(renderer.ImageCorners()[0].x, 0.0);
    EXPECT_EQ(renderer.ImageCorners()[3].x, 6.0);
    EXPECT_EQ(renderer.ImageCorners()[3].y, 6.0);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
        if (c > 3 || r > 3) {
          EXPECT_EQ(At(renderer, c, r), (Pixel{0, 0, 0, 0}));  // no data: transparent black
        } else if (c == 0 && r == 0) {
          // 0 equals the lower limit: below the range, shown only with the switch.
          EXPECT_EQ(At(renderer, c, r), k.outOfRange ? (Pixel{0, 255, 0, k.alpha}) : (Pixel{0, 0, 0, 0}));
        } else {
          EXPECT_EQ(At(renderer, c, r), Expected(FourByFour(c, r), k.alpha));
        }
      }
  }
}

TEST_F(GridImageTest, ColourStretchedOverTheValuesShown) {
  const Vyk::colormap::colormap map = FourSegments();
  CGridColorMap colouring(map);
  colouring.SetValueRange(100, 200, true);  // 100..200 onto 0..16
  EXPECT_EQ(colouring.ColourOfValue(150), 0x280000);  // map value 8: (0, 0, 40)
  EXPECT_EQ(colouring.ColourOfValue(250), Vyk::IVYKGridColor::kNoColour);
  double minimum = 0, maximum = 0;
  colouring.GetRange(minimum, maximum);
  EXPECT_DOUBLE_EQ(minimum, 100);
  EXPECT_DOUBLE_EQ(maximum, 200);
  EXPECT_EQ(colouring.ColourOfIndex(256), Vyk::IVYKGridColor::kNoColour);
  EXPECT_EQ(colouring.ColourOfIndex(0), 0x000000);  // the first entry samples value 0: black
}

// z = 0.5 x + 0.25 y over 4 x 4 cells of 1 m, sun at azimuth 315, elevation 45, exaggeration 2:
// light (-0.5, 0.5, 0.70711). dx = (W - E) 2 and dy = (N - S) 2 with a missing neighbour taken
// as the cell itself, dz = 2; I = (-0.5 dx + 0.5 dy + 1.41421) / |(dx, dy, 2)|:
//   inner columns dx = -2, edge columns -1; inner rows dy = 1, edge rows 0.5.
//   (-2, 1): 2.91421 / 3 = 0.97140 -> 248      (-1, 1): 2.41421 / 2.44949 = 0.98560 -> 251
//   (-2, 0.5): 2.66421 / 2.87228 = 0.92756 -> 237   (-1, 0.5): 2.16421 / 2.29129 = 0.94454 -> 241
int PlaneGrey(int c, int r) {
  const bool innerColumn = c == 1 || c == 2, innerRow = r == 1 || r == 2;
  return innerColumn ? (innerRow ? 248 : 237) : (innerRow ? 251 : 241);
}

TEST_F(GridImageTest, PlaneIsLitCellByCell) {
  MakeGrid(4, 1.0, [](int c, int r) { return 0.5 * (c + 0.5) + 0.25 * (r + 0.5); });
  const Vyk::colormap::colormap map = FourSegments();
  for (int mode : {CGridImageRenderer::kShading, CGridImageRenderer::kColourWithShading}) {
    SCOPED_TRACE(mode);
    CGridImageRenderer renderer(grid);
    renderer.SetColouring(new CGridColorMap(map), true);
    renderer.SetMode(mode);
    renderer.SetSun(1, 315, 45, 2);
    renderer.SetContrast(0);  // colour with shading at contrast 0: pure grey
    ASSERT_TRUE(renderer.Build(0, -1, 0, Box(0, 0, 4, 4)));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
        const int g = PlaneGrey(c, r);
        EXPECT_EQ(At(renderer, c, r), (Pixel{g, g, g, 255}));
      }
  }
  // Contrast 100 keeps the colour: channel round(((c - 128) / 128 + 1) I 255 / 2). Cell (1, 1)
  // holds 0.5 x 1.5 + 0.25 x 1.5 = 1.125, red trunc(200 x 1.125 / 4) = trunc(56.25) = 56;
  // I = 0.97140: red round(((56 - 128) / 128 + 1) x 247.708 x 0.5) = round(0.4375 x 123.854) =
  // round(54.19) = 54; green and blue ((0 - 128) / 128 + 1) = 0.
  CGridImageRenderer renderer(grid);
  renderer.SetColouring(new CGridColorMap(map), true);
  renderer.SetMode(CGridImageRenderer::kColourWithShading);
  renderer.SetSun(1, 315, 45, 2);
  renderer.SetContrast(100);
  ASSERT_TRUE(renderer.Build(0, -1, 0, Box(0, 0, 4, 4)));
  EXPECT_EQ(At(renderer, 1, 1), (Pixel{0, 0, 54, 255}));
}

// Elevation 90 lights flat ground fully, also on cells of 1 cm, where a length of a few Newton
// steps from a first guess of 1 gives 0.56.
TEST_F(GridImageTest, HighSunLightsFlatGroundFully) {
  for (double cell : {1.0, 0.01}) {
    SCOPED_TRACE(cell);
    Vyk::Test::CTempFolder own;
    Vyk::CVYKGrid flat;
    ASSERT_TRUE(flat.Create(own.File("f.zlg"), cell, 0));
    ASSERT_TRUE(flat.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5}));
    {
      Vyk::CVYKGridLevelWriter writer(flat, 0, 0);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(writer.Add((c + 0.5) * cell, (r + 0.5) * cell, {-7.0}));
      ASSERT_TRUE(writer.Finish());
    }
    CGridImageRenderer renderer(flat);
    renderer.SetMode(CGridImageRenderer::kShading);
    renderer.SetSun(1, 0, 90, 2);
    ASSERT_TRUE(renderer.Build(0, -1, 0, Box(0, 0, 3 * cell, 3 * cell)));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(At(renderer, c, r), (Pixel{255, 255, 255, 255}));
  }
  Vyk::CSunIllumination sun;
  sun.SetSunPosition(0, 90, false);
  sun.SetCellSize(0.01);
  EXPECT_DOUBLE_EQ(sun.Illuminate(5, 5, 5, 5), 1.0);
  sun.SetSunPosition(315, 45, false);
  sun.SetSlopeFactor(-2);  // the magnitude is used
  sun.SetCellSize(1);
  EXPECT_NEAR(sun.Illuminate(0.5, 1.0, 0.0, 0.0), 0.97140452079103, 1e-12);
}

TEST_F(GridImageTest, CountsScaledToLevelZeroCells) {
  // One sounding in each of the 8 x 8 level-0 cells beneath the first level-3 cell: count 64.
  MakeGrid(8, 1.0, [](int, int) { return -3.0; }, Vyk::CVYKGridLevelWriter::kAllLevels);
  Vyk::colormap::colormap map;
  map.AddSegment(ColorTest::Segment(0, RGB{0, 0, 0}, 2, RGB{200, 200, 200}));
  for (bool scaling : {true, false}) {
    SCOPED_TRACE(scaling);
    CGridImageRenderer renderer(grid);
    renderer.SetColouring(new CGridColorMap(map), true);
    renderer.SetValueKinds(3, 0, 0);
    renderer.SetCountScaling(scaling);
    ASSERT_TRUE(renderer.Build(0, -1, 3, Box(0, 0, 8, 8)));
    EXPECT_EQ(renderer.ValueFactor(), scaling ? 0.015625 : 1.0);
    // 64 / 64 = 1: t = 0.5, 100 in each channel; 64 unscaled lies above the map.
    EXPECT_EQ(At(renderer, 0, 0), scaling ? (Pixel{100, 100, 100, 255}) : (Pixel{0, 0, 0, 0}));
  }
}

// Layer 0 holds 10 in every cell, layer 1 holds 4 r + c except in cell (0, 3); a is the first, b
// the second. Cell (3, 1): a = 10, b = 7.
TEST_F(GridImageTest, SecondLayerCombinations) {
  MakeGrid(4, 1.0, [](int, int) { return 10.0; });
  ASSERT_TRUE(grid.AddLayer("SECOND", {0, 1, 2, 3, 4, 5}));
  {
    Vyk::CVYKGridLevelWriter writer(grid, 1, 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        if (!(c == 0 && r == 3)) {
          ASSERT_TRUE(writer.Add(c + 0.5, r + 0.5, {4.0 * r + c}));
        }
      }
    ASSERT_TRUE(writer.Finish());
  }
  const Vyk::colormap::colormap map = FourSegments();
  struct sCase {
    const char* name;
    int operation;
    Pixel cell31;
  };
  for (const sCase& k : {sCase{"none: a = 10", 0, Expected(10, 255)}, sCase{"a - b = 3", 1, Expected(3, 255)},
                         sCase{"b - a = -3, below", 2, Pixel{0, 0, 0, 0}}, sCase{"a + b = 17, above", 3, Pixel{0, 0, 0, 0}},
                         sCase{"b = 7", 4, Expected(7, 255)}}) {
    SCOPED_TRACE(k.name);
    CGridImageRenderer renderer(grid);
    renderer.SetColouring(new CGridColorMap(map), true);
    renderer.SetValueKinds(0, 0, k.operation);
    ASSERT_TRUE(renderer.Build(0, 1, 0, Box(0, 0, 4, 4)));
    EXPECT_EQ(At(renderer, 3, 1), k.cell31);
    // The second layer has no data in (0, 3): nothing there when combining.
    EXPECT_EQ(At(renderer, 0, 3), k.operation ? (Pixel{0, 0, 0, 0}) : Expected(10, 255));
  }
}

// A flat 4 x 4 grid under a vertical sun with its level-0 cell (1, 1) emptied: the gap search
// takes the cell from level 1, where it still holds data, and lights it fully.
TEST_F(GridImageTest, GapSearchFillsShadingFromCoarserLevels) {
  MakeGrid(4, 1.0, [](int, int) { return -2.0; }, Vyk::CVYKGridLevelWriter::kAllLevels);
  int32_t column, row;
  int cellColumn, cellRow;
  ASSERT_TRUE(grid.GetPartitionIndex(0, 1.5, 1.5, column, row));
  grid.GetCellIndex(0, 1.5, 1.5, column, row, cellColumn, cellRow);
  const std::vector<uint8_t> empty(static_cast<std::size_t>(grid.GetRecordSize(0)), 0);
  ASSERT_TRUE(grid.WriteRecord(0, 0, column, row, cellColumn, cellRow, empty.data()));
  for (int search : {0, 1}) {
    SCOPED_TRACE(search);
    CGridImageRenderer renderer(grid);
    renderer.SetMode(CGridImageRenderer::kShading);
    renderer.SetSun(1, 0, 90, 2);
    renderer.SetGapSearch(search, 1);
    ASSERT_TRUE(renderer.Build(0, -1, 0, Box(0, 0, 4, 4)));
    EXPECT_EQ(At(renderer, 1, 1), search ? (Pixel{255, 255, 255, 255}) : (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(renderer, 2, 2), (Pixel{255, 255, 255, 255}));
  }
}

TEST_F(GridImageTest, ImagesAbove3072By3072CellsAreRefused) {
  ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1}));
  {
    Vyk::CVYKGridLevelWriter writer(grid, 0, 0);
    ASSERT_TRUE(writer.Add(0.5, 0.5, {1.0}));
    ASSERT_TRUE(writer.Add(3100.5, 3100.5, {1.0}));
    ASSERT_TRUE(writer.Finish());
  }
  CGridImageRenderer renderer(grid);
  // Widened by a cell: x 0..3072.5 is cells 0..3072 (3073), y 0..3071.5 cells 0..3071 (3072).
  EXPECT_FALSE(renderer.Build(0, -1, 0, Box(1, 1, 3071.5, 3070.5)));
  EXPECT_TRUE(renderer.Image().IsEmpty());
  ASSERT_TRUE(renderer.Build(0, -1, 0, Box(1, 1, 3070.5, 3070.5)));
  EXPECT_EQ(renderer.Columns(), 3072);
  EXPECT_EQ(renderer.Rows(), 3072);
}

TEST_F(GridImageTest, NothingForOneRowOrAClosedGrid) {
  CGridImageRenderer closed(grid);
  EXPECT_FALSE(closed.Build(0, -1, 0, Box(0, 0, 4, 4)));
  MakeGrid(4, 1.0, FourByFour);
  CGridImageRenderer renderer(grid);
  EXPECT_FALSE(renderer.Build(0, -1, 6, Box(0, 0, 4, 4)));
  EXPECT_FALSE(renderer.Build(1, -1, 0, Box(0, 0, 4, 4)));  // no such layer
  // Far outside the grid: nothing to walk.
  EXPECT_FALSE(renderer.Build(0, -1, 0, Box(-5000, -5000, -4000, -4000)));
}

TEST(GridImageRenderer, SettersKeepTheirLimits) {
  Vyk::CVYKGrid grid;
  CGridImageRenderer r(grid);
  EXPECT_EQ(r.Alpha(), 255);
  r.SetOpacity(50);
  EXPECT_EQ(r.Alpha(), 128);  // trunc(127.5 + 0.5)
  r.SetOpacity(101);
  EXPECT_EQ(r.Alpha(), 128);
  r.SetOpacity(100);
  EXPECT_EQ(r.Alpha(), 255);  // trunc(255.5): rounding would give 256, a byte of 0
  r.SetOpacity(0);
  EXPECT_EQ(r.Alpha(), 0);

  struct sSun {
    double azimuth, elevation, exaggeration;
    double storedAzimuth, storedElevation, storedExaggeration;
  };
  for (const sSun& s : {sSun{-45, 45, 2, 315, 45, 2}, sSun{405, 120, 0, 45, 90, 2}, sSun{720, -5, 5, 0, 0, 5},
                        sSun{359.5, 90, -1, 359.5, 90, 5}}) {
    SCOPED_TRACE(s.azimuth);
    r.SetSun(1, s.azimuth, s.elevation, s.exaggeration);
    EXPECT_DOUBLE_EQ(r.SunAzimuth(), s.storedAzimuth);
    EXPECT_EQ(r.SunElevation(), s.storedElevation);
    EXPECT_EQ(r.Exaggeration(), s.storedExaggeration);
  }

  EXPECT_DOUBLE_EQ(r.ContrastFactor(), 0.00625);
  EXPECT_DOUBLE_EQ(r.Brightness(), 0.5555555555555556);
  r.SetContrast(150);
  EXPECT_DOUBLE_EQ(r.ContrastFactor(), 0.0078125);
  EXPECT_DOUBLE_EQ(r.Brightness(), 0.5);
  r.SetContrast(-1);
  EXPECT_EQ(r.ContrastFactor(), 0.0);
  EXPECT_EQ(r.Brightness(), 1.0);

  r.SetMode(3);
  EXPECT_EQ(r.Mode(), 0);
  r.SetMode(2);
  EXPECT_EQ(r.Mode(), 2);
}

TEST(VYKDib, CreateAndClear) {
  Vyk::CVYKDib dib;
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_FALSE(dib.Create(3, 2, 16));
  EXPECT_FALSE(dib.Create(3, 2, 4));
  EXPECT_FALSE(dib.Create(0, 2, 32));
  ASSERT_TRUE(dib.Create(3, 2, 24));
  EXPECT_EQ(dib.BytesPerRow(), 12);  // 9 bytes padded to 12
  EXPECT_EQ(dib.ImageSize(), 24);
  EXPECT_EQ(dib.ColorCount(), 0);
  // The header: size 40, width 3, height 2, planes 1, 24 bits, the rest 0.
  const std::vector<uint8_t> header = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                       0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
  EXPECT_EQ(dib.HeaderBlock(), header);
  ASSERT_TRUE(dib.Create(2, 2, 8));
  EXPECT_EQ(dib.ColorCount(), 256);
  EXPECT_EQ(dib.HeaderBlock().size(), 40u + 1024u);
  EXPECT_EQ(dib.HeaderBlock()[33], 1);  // colours used 256
  EXPECT_EQ(dib.BytesPerRow(), 4);
  ASSERT_TRUE(dib.Create(2, 3, 32));
  for (int i = 0; i < dib.ImageSize(); ++i) ASSERT_EQ(dib.Pixels()[i], 0);
  dib.PixelAt(1, 0)[2] = 9;  // top row, second pixel, red
  EXPECT_EQ(dib.Row(2)[4 + 2], 9);
  dib.SetSampler(1);
  EXPECT_EQ(dib.GetSamplerMode(), 1);
  dib.Clear();
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_EQ(dib.Width(), 0);
  EXPECT_EQ(dib.BytesPerRow(), 0);
  EXPECT_EQ(dib.GetSamplerMode(), 0);  // kept, but no depth to use it with
  ASSERT_TRUE(dib.Create(1, 1, 32));
  EXPECT_EQ(dib.GetSamplerMode(), 1);
}

// Four 24-bit pixels of grey 0, 100 (top row), 100, 200 (bottom row).
TEST(VYKDib, Samplers) {
  Vyk::CVYKDib dib;
  ASSERT_TRUE(dib.Create(2, 2, 24));
  const int grey[2][2] = {{0, 100}, {100, 200}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) std::fill_n(dib.PixelAt(column, row), 3, grey[row][column]);
  struct sCase {
    const char* name;
    int mode;
    double x, y;
    int expected;
  };
  for (const sCase& k : {sCase{"nearest rounds half up", 0, 0.5, 0.5, 200}, sCase{"nearest", 0, 0.4, 0.4, 0},
                         sCase{"bilinear centre", 1, 0.5, 0.5, 100}, sCase{"bilinear quarter", 1, 0.25, 0, 25},
                         sCase{"bilinear last column", 1, 1, 1, 200},
                         // At a pixel the weights are 1/6, 2/3, 1/6, 0 along each axis; with the
                         // border clamped column and row 0 weigh 5/6, column and row 1 1/6:
                         // (100 x 5/36 + 100 x 5/36 + 200 x 1/36) = 1200 / 36 = 33.3 -> 33.
                         sCase{"cubic at a pixel", 2, 0, 0, 33}}) {
    SCOPED_TRACE(k.name);
    dib.SetSampler(k.mode);
    uint8_t out[3] = {7, 7, 7};
    ASSERT_TRUE(dib.Sample(k.x, k.y, out));
    EXPECT_EQ(out[0], k.expected);
    EXPECT_EQ(out[2], k.expected);
  }
  uint8_t out[3] = {7, 7, 7};
  EXPECT_FALSE(dib.Sample(-0.1, 0, out));
  EXPECT_FALSE(dib.Sample(0, 1.5, out));
  EXPECT_EQ(out[0], 7);
}

}  // namespace
