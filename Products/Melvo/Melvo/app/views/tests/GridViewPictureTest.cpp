// The grid views' picture over a 4 x 4 grid of 1-degree cells (no grid conversion: grid
// coordinates are longitude and latitude): the cells in their colour-map colours, the marks in
// their colours and widths, and the shifted picture of a pan drag with its black strips.

#include "GridViewPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempFolder.h"
#include "VYKGridLevelWriter.h"

using namespace Vyk;
using namespace Vyk::Views;

namespace {

// (R, G, B) of a straight pixel.
struct sRgb {
  int r, g, b;
  bool operator==(const sRgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const sRgb& c) { return out << c.r << "," << c.g << "," << c.b; }

sRgb RgbAt(const Canvas::CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

class GridViewPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    CVYKGrid& grid = manager.Grid();
    ASSERT_TRUE(grid.Create(folder.File("g.zlg"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    CVYKGridLevelWriter writer(grid, 0, 0);
    // Left half value 1 (red), right half value 3 (blue).
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(writer.Add(c + 0.5, r + 0.5, {c < 2 ? 1.0 : 3.0}));
    ASSERT_TRUE(writer.Finish());
    std::ofstream(folder.File("g.clr")) << "0 255 0 0 2 255 0 0\n2 0 0 255 4 0 0 255\n";
    ASSERT_TRUE(manager.SetColorMap(folder.File("g.clr"), false, 0, 0, false));
    manager.SetLevel(11);
    picture.SetManagers({&manager}, &manager);
    ASSERT_TRUE(picture.Resize(200, 200));
    ASSERT_TRUE(picture.ZoomToGrid());
    picture.ZoomTo(0, 0, 4, 4);
    picture.Render(true);
  }

  Vyk::Test::CTempFolder folder{"gridviewpicture"};
  DisplayManagers::CGridManager manager;
  CGridViewPicture picture;
};

TEST_F(GridViewPicture, CellsInTheirColoursAndRectanglesInTheirWidths) {
  int x = 0, y = 0;
  picture.WorldToClient(0.5, 0.5, x, y);
  EXPECT_EQ(RgbAt(picture.Picture(), x, y), (sRgb{255, 0, 0}));
  picture.WorldToClient(3.5, 3.5, x, y);
  EXPECT_EQ(RgbAt(picture.Picture(), x, y), (sRgb{0, 0, 255}));
  // Client and world agree both ways.
  double e = 0, n = 0;
  picture.ClientToWorld(x, y, e, n);
  EXPECT_NEAR(e, 3.5, 0.05);
  EXPECT_NEAR(n, 3.5, 0.05);

  // The overview's selection: 3 pixels wide in 0x0000FF00 (green), hollow.
  picture.DrawWorldRectangle(1.5, 1.5, 2.5, 2.5, 0x0000FF00, 3);
  int left = 0, bottom = 0, right = 0, top = 0;
  picture.WorldToClient(1.5, 1.5, left, bottom);
  picture.WorldToClient(2.5, 2.5, right, top);
  const int midY = (top + bottom) / 2;
  // The pen lies inside the rectangle, as a device context draws it.
  for (int dx : {0, 1, 2}) EXPECT_EQ(RgbAt(picture.Picture(), left + dx, midY), (sRgb{0, 255, 0})) << dx;
  EXPECT_EQ(RgbAt(picture.Picture(), left - 1, midY), (sRgb{255, 0, 0}));
  EXPECT_EQ(RgbAt(picture.Picture(), left + 3, midY), (sRgb{255, 0, 0}));
  // Inside: the cells still show (not filled).
  EXPECT_EQ(RgbAt(picture.Picture(), left + 8, midY), (sRgb{255, 0, 0}));
  // A 1-pixel mark in 0x00FFFF00 (cyan... as 0x00BBGGRR: blue 0xFF, green 0xFF).
  picture.DrawWorldRectangle(0.25, 0.25, 0.75, 0.75, 0x00FFFF00, 1);
  int l2 = 0, b2 = 0;
  picture.WorldToClient(0.25, 0.25, l2, b2);
  EXPECT_EQ(RgbAt(picture.Picture(), l2, b2 - 3), (sRgb{0, 255, 255}));
  EXPECT_EQ(RgbAt(picture.Picture(), l2 + 1, b2 - 3), (sRgb{255, 0, 0}));
  EXPECT_EQ(RgbAt(picture.Picture(), l2 - 1, b2 - 3), (sRgb{255, 0, 0}));
}

TEST_F(GridViewPicture, ShiftedPictureFillsTheUncoveredStripsBlack) {
  Canvas::CImage shifted;
  picture.Shifted(7, -5, shifted);
  ASSERT_EQ(shifted.Width(), 200);
  for (int y = 0; y < 200; y += 9) {
    for (int x = 0; x < 200; x += 11) {
      const sRgb expected = x < 7 || y >= 195 ? sRgb{0, 0, 0} : RgbAt(picture.Picture(), x - 7, y + 5);
      ASSERT_EQ(RgbAt(shifted, x, y), expected) << x << ", " << y;
    }
  }
}

}  // namespace
