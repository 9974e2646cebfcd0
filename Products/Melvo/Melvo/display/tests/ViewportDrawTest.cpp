// The display managers drawn through the framework: a small grid and the colour bar drawn by a
// viewport onto its canvas, the grid in the background, the overlay or the upper band, and the
// zoom box drawn over the composed picture. Pixels computed by hand.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Canvas.h"
#include "CanvasToolHost.h"
#include "ColorLegend.h"
#include "ColorLegendFile.h"
#include "ColorScaleManager.h"
#include "DrawContext.h"
#include "GridManager.h"
#include "Image.h"
#include "TempFolder.h"
#include "Viewport.h"
#include "VYKGridLevelWriter.h"
#include "ZoomBoxTool.h"

using namespace Vyk::DisplayManagers;
using Vyk::Canvas::CDrawContext;
using Vyk::Canvas::CImage;
using Pixel = std::array<int, 4>;  // B, G, R, A

namespace {

constexpr int kWidth = 100, kHeight = 60;
// The canvas's background: red 50, green 100, blue 200.
constexpr Pixel kBackground{200, 100, 50, 255};

Pixel PixelOf(const CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// 10 device pixels per degree, north up, longitude 0 at the left edge and latitude 6 at the top.
class CTenPixelsPerDegree : public ITransform {
 public:
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    out = {RoundToInt32(10 * w.x), RoundToInt32(60 - 10 * w.y)};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {d.x / 10.0, (60 - d.y) / 10.0};
    return out;
  }
  void Update(const sViewportState&) override {}
};

// Cell (c, r) of a 4 x 4 grid of 1-degree cells (no converter: grid coordinates are longitude
// and latitude) holds 4 r + c, the last 16; it covers device columns 10 c .. 10 c + 9 and rows
// 50 - 10 r .. 59 - 10 r. Under the four segments
//   0..4 (0, 0, 0) to (200, 0, 0)     4..8 (0, 100, 0) to (0, 200, 0)
//   8..12 (0, 0, 40) to (0, 0, 240)   12..16 (10, 20, 30) to (50, 60, 70)
// the colours (R, G, B) are, by hand; value 0 is the lower limit, below the range: the grid
// settings' colour below range, red.
constexpr std::array<std::array<int, 3>, 17> kRgb = {{{255, 0, 0},  {50, 0, 0},   {100, 0, 0},  {150, 0, 0},
                                                      {0, 100, 0},  {0, 125, 0},  {0, 150, 0},  {0, 175, 0},
                                                      {0, 0, 40},   {0, 0, 90},   {0, 0, 140},  {0, 0, 190},
                                                      {10, 20, 30}, {20, 30, 40}, {30, 40, 50}, {40, 50, 60},
                                                      {50, 60, 70}}};
int ValueOf(int c, int r) { return c == 3 && r == 3 ? 16 : 4 * r + c; }

// A cell's colour at alpha a over the opaque background, premultiplied:
// round(c a / 255) + round(background (255 - a) / 255) per channel, opaque.
Pixel Blended(int value, int alpha) {
  const auto& rgb = kRgb[static_cast<std::size_t>(value)];
  const int c[3] = {rgb[2], rgb[1], rgb[0]};
  Pixel p{};
  for (int i = 0; i < 3; ++i) p[i] = (c[i] * alpha + 127) / 255 + (kBackground[i] * (255 - alpha) + 127) / 255;
  p[3] = 255;
  return p;
}

class ViewportDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::CVYKGrid& grid = grid_manager.Grid();
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Vyk::CVYKGridLevelWriter writer(grid, 0, 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(writer.Add(c + 0.5, r + 0.5, {static_cast<double>(ValueOf(c, r))}));
    ASSERT_TRUE(writer.Finish());
    Vyk::Test::WriteText(folder.File("grid.clr"),
                         "0 0 0 0 4 200 0 0\n4 0 100 0 8 0 200 0\n8 0 0 40 12 0 0 240\n12 10 20 30 16 50 60 70\n");
    ASSERT_TRUE(grid_manager.SetColorMap(folder.File("grid.clr"), false, 0, 0, false));

    canvas.SetBackgroundColour(50, 100, 200);
    viewport = control.CreateViewport(&canvas);
    viewport->SetTransform(&transform);
    ASSERT_TRUE(viewport->SetDeviceRect(0, 0, kWidth, kHeight));
    control.AddManager(&grid_manager);
  }
  // Draws the view into the target, every band.
  void Draw() { viewport->Draw(&target_dc, true); }
  void ExpectCells(int alpha) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE("cell " + std::to_string(c) + ", " + std::to_string(r));
        const Pixel expected = Blended(ValueOf(c, r), alpha);
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{9, 0}, std::pair{0, 9}, std::pair{9, 9}, std::pair{5, 5}})
          EXPECT_EQ(PixelOf(target, 10 * c + dx, 50 - 10 * r + dy), expected);
      }
  }

  Vyk::Test::CTempFolder folder{"viewportdraw"};
  CGridManager grid_manager;
  CGdiplusCanvas canvas;
  CManagerControl control;
  CTenPixelsPerDegree transform;
  CViewport* viewport = nullptr;
  CImage target{kWidth, kHeight};
  CDrawContext target_dc{&target};
};

// The grid drawn at its level in each band of the canvas, opaque and half transparent.
struct sBandCase {
  const char* name;
  int level;
  int overlayLimit;  // the cached limit stays 10
  double opacity;
  int alpha;
};

class ViewportDrawBands : public ViewportDrawTest, public ::testing::WithParamInterface<sBandCase> {};

TEST_P(ViewportDrawBands, GridCellsByHandOverTheBackground) {
  const sBandCase& c = GetParam();
  canvas.SetOverlayLevelLimit(c.overlayLimit);
  grid_manager.SetLevel(c.level);
  grid_manager.Settings().opacity = c.opacity;
  Draw();
  EXPECT_EQ(grid_manager.LastResolutionLevel(), 0);  // 10 pixels per cell at level 0
  ExpectCells(c.alpha);
  // Outside the grid's cells: the background.
  for (const auto& [x, y] : {std::pair{40, 30}, std::pair{5, 5}, std::pair{99, 59}, std::pair{45, 55}})
    EXPECT_EQ(PixelOf(target, x, y), kBackground) << x << ", " << y;
  // The view drawn again without change shows the same picture (the background band cached).
  target.Clear(0xFF000000);
  viewport->Draw(&target_dc, false);
  ExpectCells(c.alpha);
}

INSTANTIATE_TEST_SUITE_P(ViewportDraw, ViewportDrawBands,
                         ::testing::Values(sBandCase{"BackgroundOpaque", 9, 10, 100, 255},
                                           sBandCase{"BackgroundHalf", 9, 10, 50, 128},
                                           sBandCase{"OverlayOpaque", 12, 15, 100, 255},
                                           sBandCase{"OverlayHalf", 12, 15, 50, 128},
                                           sBandCase{"UpperOpaque", 11, 10, 100, 255},
                                           sBandCase{"UpperHalf", 11, 10, 50, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewportDrawTest, GridAtAnotherLevelOrHiddenOrEmptyViewDrawsNothing) {
  grid_manager.SetLevel(11);
  grid_manager.Draw(*viewport, 12);  // not its level
  control.SetVisible(&grid_manager, false);
  Draw();
  for (int y = 0; y < kHeight; y += 2)
    for (int x = 0; x < kWidth; x += 2) ASSERT_EQ(PixelOf(target, x, y), kBackground) << x << ", " << y;
  control.SetVisible(&grid_manager, true);
  ASSERT_TRUE(viewport->SetDeviceRect(0, 0, 0, 0));
  Draw();  // no tiles: nothing drawn, no fault
  EXPECT_EQ(canvas.Width(), 0);
}

TEST_F(ViewportDrawTest, CellOutlinesOverTheCells) {
  grid_manager.SetLevel(11);
  Draw();
  int grey = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) grey += PixelOf(target, x, y) == Pixel{0xC0, 0xC0, 0xC0, 255};
  EXPECT_EQ(grey, 0);
  grid_manager.Settings().cellOutlines = 1;
  Draw();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) grey += PixelOf(target, x, y) == Pixel{0xC0, 0xC0, 0xC0, 255};
  EXPECT_GT(grey, 4 * 4 * 10);  // at least a side of each of the 16 cells
  // The middle of each cell keeps its colour.
  EXPECT_EQ(PixelOf(target, 15, 35), Blended(9, 255));
}

// The grid's extent reaches the control through the base's slot, so that zooming to all layers
// sees it: the level-0 partition of 32 x 32 one-degree cells from the origin.
TEST_F(ViewportDrawTest, GridExtentsThroughTheManagerSlot) {
  point min, max;
  ASSERT_TRUE(control.GetExtents(min, max));
  EXPECT_EQ(min.x, 0);
  EXPECT_EQ(min.y, 0);
  EXPECT_EQ(max.x, 32);
  EXPECT_EQ(max.y, 32);
  CBaseManager& base = grid_manager;
  EXPECT_TRUE(base.GetExtents(min, max));
}

// The colour bar at level 19 over the grid at 11: a legend of 10 x 40 at the left of the
// 100 x 60 view, (10, 10)-(20, 50), one green segment spread over it, no text.
TEST_F(ViewportDrawTest, ColourBarAtLevel19OverTheGrid) {
  Vyk::Test::WriteText(folder.File("bar.clr"), "0 0 255 0 10 0 255 0\n");
  Vyk::Color::CColorLegend legend;
  legend.segmentSizeMode = Vyk::Color::CColorLegend::kSizeSpread;
  legend.width = 10;
  legend.height = 40;
  legend.textShown = false;
  ASSERT_TRUE(Vyk::Color::CColorLegendFile(legend).Save(folder.File("bar.xml")));
  CColorScaleSettings settings;
  settings.position = CColorScaleSettings::kLeft;
  auto& entry = settings.entries.at(0);
  entry.rangeMode = CColorScaleSettings::Entry::kRangeAsMap;
  entry.colorMapFile = folder.File("bar.clr");
  entry.legendFile = folder.File("bar.xml");
  CColorScaleManager bar(&settings);
  bar.LoadColorFiles();
  bar.SetLevel(19);
  control.AddManager(&bar);
  grid_manager.SetLevel(11);
  Draw();
  EXPECT_EQ(bar.LegendBox(), (Vyk::Color::sPixelRect{10, 10, 20, 50}));
  // Inside the box the bar hides the cells (column 1: values 5, 9 and 13 beneath).
  for (const int y : {22, 30, 38}) EXPECT_EQ(PixelOf(target, 15, y), (Pixel{0, 255, 0, 255})) << y;
  // Beside it the cells show.
  EXPECT_EQ(PixelOf(target, 25, 35), Blended(ValueOf(2, 2), 255));
  EXPECT_EQ(PixelOf(target, 5, 35), Blended(ValueOf(0, 2), 255));
  // The bar's manager draws nothing at another level than its own.
  bar.SetLevel(18);
  control.SetVisible(&grid_manager, false);
  control.SetVisible(&bar, false);
  Draw();
  bar.Draw(*viewport, 19);
  canvas.Present(&target_dc);
  EXPECT_EQ(PixelOf(target, 15, 30), kBackground);
  bar.Draw(*viewport, 18);
  canvas.Present(&target_dc);
  EXPECT_EQ(PixelOf(target, 15, 30), (Pixel{0, 255, 0, 255}));
}

// The zoom box over the canvas: from (10, 10) dragged 100 right and 40 down at aspect 1.0 is a
// 40 x 40 box, its 3-pixel red outline inside (10, 10)-(50, 50), over the composed picture.
TEST_F(ViewportDrawTest, ZoomBoxDrawnOverTheComposedPicture) {
  grid_manager.SetLevel(11);
  Draw();
  CDisplayPaletteSettings::Instance().SetResolver({});
  CViewportToolView view(*viewport);
  CCanvasToolWindow window(*viewport, &target_dc);
  CZoomBoxTool tool(&view, &window, nullptr);
  tool.SetKeepAspectRatio(true);
  tool.SetAspectRatio(1.0);
  tool.SetShowSize(false);
  ASSERT_TRUE(tool.Begin(10, 10));
  EXPECT_EQ(window.Captures(), 1);
  ASSERT_TRUE(tool.Handle(Vyk::DisplayManagers::sToolEvent::Move(110, 50)));
  const Pixel red{0, 0, 255, 255};
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{12, 30}, std::pair{30, 12}, std::pair{49, 49},
                             std::pair{47, 30}, std::pair{30, 47}, std::pair{49, 10}, std::pair{10, 49}})
    EXPECT_EQ(PixelOf(target, x, y), red) << x << ", " << y;
  // Inside the outline and outside the box, the picture as drawn.
  EXPECT_EQ(PixelOf(target, 15, 25), Blended(ValueOf(1, 3), 255));
  EXPECT_EQ(PixelOf(target, 13, 13), kBackground);
  EXPECT_EQ(PixelOf(target, 35, 45), Blended(ValueOf(3, 1), 255));
  EXPECT_EQ(PixelOf(target, 50, 30), kBackground);
  EXPECT_EQ(PixelOf(target, 9, 30), Blended(ValueOf(0, 2), 255));
  // The drag ends: the box in device pixels and in the world, the picture restored.
  EXPECT_FALSE(tool.Handle(Vyk::DisplayManagers::sToolEvent::LeftUp(110, 50)));
  EXPECT_TRUE(tool.Finish());
  EXPECT_EQ(window.Captures(), 0);
  EXPECT_EQ(tool.GetResultRect(), (sDeviceRect{10, 10, 50, 50}));
  EXPECT_EQ(tool.GetStartCorner(), (sWorldPoint{1.0, 5.0}));
  EXPECT_EQ(PixelOf(target, 10, 10), kBackground);
  EXPECT_EQ(PixelOf(target, 11, 30), Blended(ValueOf(1, 2), 255));
}

// The painter resolves the tokens through the display palette and draws a text's ink inside its
// box, in the token's colour.
TEST(CanvasToolPainter, TextInkInsideItsBoxInTheTokenColour) {
  CImage image(120, 40);
  image.Clear(0xFFFFFFFF);
  CDrawContext dc(&image);
  CDrawContextToolPainter painter(&dc, [](std::string_view token) {
    return token == "CHBLK" ? Vyk::Canvas::RGB(0, 0, 0) : Vyk::Canvas::RGB(255, 255, 255);
  });
  const sTextSize size = painter.MeasureText("40 x 40");
  ASSERT_GT(size.width, 0);
  ASSERT_GT(size.height, 0);
  const sDeviceRect box{100 - size.width, 30 - size.height, 100, 30};
  painter.DrawText("40 x 40", box, "CHBLK");
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const Pixel p = PixelOf(image, x, y);
      if (p == Pixel{255, 255, 255, 255}) continue;
      ++ink;
      EXPECT_TRUE(x >= box.left - 1 && x <= box.right && y >= box.top - 1 && y <= box.bottom) << x << ", " << y;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y;  // grey: black over white
    }
  EXPECT_GT(ink, 10);
  // The context's state is as it was.
  EXPECT_EQ(dc.GetBkMode(), Vyk::Canvas::OPAQUE);
}

}  // namespace
