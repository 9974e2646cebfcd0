// Drawing the grid image into a tile: the warp onto the tile's device pixels, the blend over what
// the tile holds, the flip of the bottom-up image, and the cell outlines.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "ColorTestSupport.h"
#include "DrawContext.h"
#include "GridColor.h"
#include "GridImageRenderer.h"
#include "Image.h"
#include "TempFolder.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk::DisplayManagers;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Vyk::Canvas::RECT;
using Vyk::colormap::RGB;
using Pixel = std::array<int, 4>;  // B, G, R, A

namespace {

// The tile's background: blue 200, green 100, red 50, opaque.
constexpr Pixel kBackground{200, 100, 50, 255};
constexpr uint32_t kBackgroundArgb = 0xFF3264C8;

Pixel PixelOf(const CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);  // opaque pixels read the same premultiplied
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// Cell (c, r) of a 4 x 4 grid of 1 m cells holds 4 r + c, the last 16. Under the four segments
//   0..4 (0, 0, 0) to (200, 0, 0)     4..8 (0, 100, 0) to (0, 200, 0)
//   8..12 (0, 0, 40) to (0, 0, 240)   12..16 (10, 20, 30) to (50, 60, 70)
// the colours (R, G, B) are, by hand (0 is the lower limit: no colour):
constexpr std::array<std::array<int, 3>, 17> kRgb = {{{-1, -1, -1}, {50, 0, 0},   {100, 0, 0},  {150, 0, 0},
                                                      {0, 100, 0},  {0, 125, 0},  {0, 150, 0},  {0, 175, 0},
                                                      {0, 0, 40},   {0, 0, 90},   {0, 0, 140},  {0, 0, 190},
                                                      {10, 20, 30}, {20, 30, 40}, {30, 40, 50}, {40, 50, 60},
                                                      {50, 60, 70}}};
int ValueOf(int c, int r) { return c == 3 && r == 3 ? 16 : 4 * r + c; }

// The image (cells 0..5 both ways after the one-cell widening) maps 10 device pixels per cell,
// north up: grid (x, y) to device (10 x, 60 - 10 y). Cell (c, r) covers device columns
// 10 c .. 10 c + 9 and rows 50 - 10 r .. 59 - 10 r.
bool TenPixelsPerCell(double x, double y, double& dx, double& dy) {
  dx = 10 * x;
  dy = 60 - 10 * y;
  return true;
}

class GridImageDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Vyk::CVYKGridLevelWriter writer(grid, 0, 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(writer.Add(c + 0.5, r + 0.5, {static_cast<double>(ValueOf(c, r))}));
    ASSERT_TRUE(writer.Finish());
  }
  // A renderer with the four-segment map, built over the whole grid at the opacity.
  std::unique_ptr<CGridImageRenderer> Built(double opacity) {
    using ColorTest::Segment;
    Vyk::colormap::colormap map;
    map.AddSegment(Segment(0, RGB{0, 0, 0}, 4, RGB{200, 0, 0}));
    map.AddSegment(Segment(4, RGB{0, 100, 0}, 8, RGB{0, 200, 0}));
    map.AddSegment(Segment(8, RGB{0, 0, 40}, 12, RGB{0, 0, 240}));
    map.AddSegment(Segment(12, RGB{10, 20, 30}, 16, RGB{50, 60, 70}));
    auto renderer = std::make_unique<CGridImageRenderer>(grid);
    renderer->SetColouring(new CGridColorMap(map), true);
    renderer->SetOpacity(opacity);
    const std::array<sGridPoint, 4> box{sGridPoint{0, 0}, sGridPoint{4, 0}, sGridPoint{0, 4}, sGridPoint{4, 4}};
    EXPECT_TRUE(renderer->Build(0, -1, 0, box));
    EXPECT_EQ(renderer->Columns(), 6);
    EXPECT_EQ(renderer->Rows(), 6);
    return renderer;
  }
  static CImage Background(int width, int height) {
    CImage image(width, height);
    image.Clear(kBackgroundArgb);
    return image;
  }

  Vyk::Test::CTempFolder folder;
  Vyk::CVYKGrid grid;
  const CNewRenderTransform transform{nullptr, TenPixelsPerCell};
};

// Both ways of drawing give the same pixels.
struct sTarget {
  const char* name;
  bool toBitmap;
};

class GridImageDrawTargetTest : public GridImageDrawTest, public ::testing::WithParamInterface<sTarget> {
 protected:
  bool Draw(const CGridImageRenderer& renderer, CImage& image, const RECT& tile, const CNewRenderTransform& t) {
    if (GetParam().toBitmap) return renderer.DrawToBitmap(image, tile, t);
    CDrawContext dc(&image);
    return renderer.DrawToDC(&dc, tile, t);
  }
};

TEST_P(GridImageDrawTargetTest, OpaqueCellsReplaceTheBackgroundNorthUp) {
  const auto renderer = Built(100);
  CImage image = Background(60, 60);
  ASSERT_TRUE(Draw(*renderer, image, RECT{0, 0, 60, 60}, transform));
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
      const bool coloured = c < 4 && r < 4 && ValueOf(c, r) != 0;
      Pixel expected = kBackground;
      if (coloured) {
        const auto& rgb = kRgb[static_cast<std::size_t>(ValueOf(c, r))];
        expected = {rgb[2], rgb[1], rgb[0], 255};
      }
      // Every pixel of the cell's 10 x 10 block, its corners and its centre.
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{9, 0}, std::pair{0, 9}, std::pair{9, 9}, std::pair{5, 5}})
        EXPECT_EQ(PixelOf(image, 10 * c + dx, 50 - 10 * r + dy), expected);
    }
  // The flip of the bottom-up image, spelt out: the north-west cell (value 12) at the top left,
  // the first red cell (value 1, south row) at the bottom.
  EXPECT_EQ(PixelOf(image, 5, 25), (Pixel{30, 20, 10, 255}));
  EXPECT_EQ(PixelOf(image, 15, 55), (Pixel{0, 0, 50, 255}));
}

// Alpha 128 over the opaque background, premultiplied: each channel is
// round(c x 128 / 255) + round(background x 127 / 255), alpha 128 + 127 = 255.
// The background's part: blue 200 -> 100, green 100 -> 50, red 50 -> 25.
TEST_P(GridImageDrawTargetTest, HalfOpacityBlendsOverTheBackground) {
  const auto renderer = Built(50);
  ASSERT_EQ(renderer->Alpha(), 128);
  CImage image = Background(60, 60);
  ASSERT_TRUE(Draw(*renderer, image, RECT{0, 0, 60, 60}, transform));
  // Value 9, (R, G, B) = (0, 0, 90): blue 45 + 100, green 0 + 50, red 0 + 25.
  EXPECT_EQ(PixelOf(image, 15, 35), (Pixel{145, 50, 25, 255}));
  // Value 14, (30, 40, 50): blue 25 + 100, green 20 + 50, red 15 + 25.
  EXPECT_EQ(PixelOf(image, 25, 25), (Pixel{125, 70, 40, 255}));
  // Value 3, (150, 0, 0): blue 0 + 100, green 0 + 50, red 75 + 25.
  EXPECT_EQ(PixelOf(image, 35, 55), (Pixel{100, 50, 100, 255}));
  // Value 16, (50, 60, 70): blue 35 + 100, green 30 + 50, red 25 + 25.
  EXPECT_EQ(PixelOf(image, 35, 25), (Pixel{135, 80, 50, 255}));
  // No colour: the background as it was.
  EXPECT_EQ(PixelOf(image, 5, 55), kBackground);
  EXPECT_EQ(PixelOf(image, 55, 5), kBackground);
}

// A tile away from the device origin: the warp works in tile pixels and the picture lands at the
// tile; nothing is drawn outside it.
TEST_P(GridImageDrawTargetTest, TileAwayFromTheOriginDrawsOnlyInsideIt) {
  const auto renderer = Built(100);
  CImage image = Background(60, 60);
  ASSERT_TRUE(Draw(*renderer, image, RECT{20, 30, 35, 60}, transform));
  EXPECT_EQ(PixelOf(image, 20, 30), (Pixel{140, 0, 0, 255}));  // value 10, the tile's top left
  EXPECT_EQ(PixelOf(image, 20, 59), (Pixel{0, 0, 100, 255}));  // value 2
  EXPECT_EQ(PixelOf(image, 34, 45), (Pixel{0, 175, 0, 255}));  // value 7
  EXPECT_EQ(PixelOf(image, 35, 45), kBackground);              // value 7 too, right of the tile
  EXPECT_EQ(PixelOf(image, 19, 45), kBackground);              // value 5, left of it
  EXPECT_EQ(PixelOf(image, 25, 29), kBackground);              // value 14, above it
}

// Nothing is drawn, and the answer is false, for an empty tile, a grid that is closed, an image
// that was never built, a corner that does not map, and a quadrilateral that cannot be warped.
TEST_P(GridImageDrawTargetTest, RefusalsDrawNothing) {
  const CNewRenderTransform failing{nullptr, [](double, double, double&, double&) { return false; }};
  const CNewRenderTransform flat{nullptr, [](double x, double, double& dx, double& dy) {
                                   dx = 10 * x;
                                   dy = 5;  // every corner on one row: no area
                                   return true;
                                 }};
  const CImage untouched = Background(60, 60);
  auto unchanged = [&](const CImage& image) {
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (image.GetPixel(x, y) != untouched.GetPixel(x, y)) return false;
    return true;
  };
  {
    SCOPED_TRACE("empty tiles");
    const auto renderer = Built(100);
    for (const RECT& tile : {RECT{10, 10, 10, 40}, RECT{10, 10, 40, 10}, RECT{40, 10, 10, 40}}) {
      CImage image = untouched;
      EXPECT_FALSE(Draw(*renderer, image, tile, transform));
      EXPECT_TRUE(unchanged(image));
    }
  }
  {
    SCOPED_TRACE("corner without device point");
    const auto renderer = Built(100);
    CImage image = untouched;
    EXPECT_FALSE(Draw(*renderer, image, RECT{0, 0, 60, 60}, failing));
    EXPECT_TRUE(unchanged(image));
  }
  {
    SCOPED_TRACE("degenerate quadrilateral");
    const auto renderer = Built(100);
    CImage image = untouched;
    EXPECT_FALSE(Draw(*renderer, image, RECT{0, 0, 60, 60}, flat));
    EXPECT_TRUE(unchanged(image));
  }
  {
    SCOPED_TRACE("not built");
    CGridImageRenderer renderer(grid);
    CImage image = untouched;
    EXPECT_FALSE(Draw(renderer, image, RECT{0, 0, 60, 60}, transform));
    EXPECT_TRUE(unchanged(image));
  }
  {
    SCOPED_TRACE("grid closed after building");
    const auto renderer = Built(100);
    ASSERT_TRUE(grid.Close());
    CImage image = untouched;
    EXPECT_FALSE(Draw(*renderer, image, RECT{0, 0, 60, 60}, transform));
    EXPECT_TRUE(unchanged(image));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, GridImageDrawTargetTest,
                         ::testing::Values(sTarget{"DeviceContext", false}, sTarget{"Bitmap", true}),
                         [](const ::testing::TestParamInfo<sTarget>& info) { return std::string(info.param.name); });

// The outline of every coloured cell, light grey, in the context's device pixels; the edges that
// only cells without colour own stay as they were, and so does the inside of every cell.
TEST_F(GridImageDrawTest, CellOutlinesFollowTheColouredCells) {
  const auto renderer = Built(100);
  CImage image = Background(61, 61);
  CDrawContext dc(&image);
  ASSERT_TRUE(renderer->DrawCellOutlines(&dc, transform));
  constexpr Pixel kGrey{192, 192, 192, 255};
  EXPECT_EQ(PixelOf(image, 15, 40), kGrey);  // top edge of cell (1, 1)
  EXPECT_EQ(PixelOf(image, 10, 45), kGrey);  // its left edge
  EXPECT_EQ(PixelOf(image, 40, 25), kGrey);  // east edge of cell (3, 3), the last with data
  EXPECT_EQ(PixelOf(image, 35, 20), kGrey);  // north edge of cell (3, 3)
  EXPECT_EQ(PixelOf(image, 15, 45), kBackground);  // inside cell (1, 1)
  EXPECT_EQ(PixelOf(image, 50, 15), kBackground);  // between cells (4, 4) and (5, 4), no data
  EXPECT_EQ(PixelOf(image, 55, 0), kBackground);   // north edge of cell (5, 5)
  EXPECT_EQ(PixelOf(image, 0, 55), kBackground);   // west edge of cell (0, 0): no colour
  EXPECT_EQ(PixelOf(image, 10, 55), kGrey);        // shared with cell (1, 0), which has one
  // The pen of the context is its own again.
  EXPECT_EQ(dc.GetPen().Colour(), 0u);

  CGridImageRenderer unbuilt(grid);
  EXPECT_FALSE(unbuilt.DrawCellOutlines(&dc, transform));
  EXPECT_FALSE(renderer->DrawCellOutlines(nullptr, transform));
}

}  // namespace
