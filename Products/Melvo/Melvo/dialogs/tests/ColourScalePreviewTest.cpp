// The colour-map pages' preview: the map's colours along the bar (low values at the bottom,
// the other way when swapped), the legend beside the map used when it is there, nothing drawn
// without a readable map.

#include "ColourScalePreview.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ColorLegend.h"
#include "ColorLegendFile.h"
#include "TempFolder.h"

using namespace Vyk;
using namespace Vyk::OptionPages;

namespace {

struct Rgb {
  int r, g, b;
};
Rgb At(const Canvas::CImage& image, int x, int y) {
  const uint32_t p = image.GetPixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
bool IsWhite(const Rgb& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

class ColourScalePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    // Red at 0 to blue at 10.
    std::ofstream(map) << "0 255 0 0 10 0 0 255\n";
  }
  Vyk::Test::CTempFolder folder{"preview"};
  std::string map = folder.File("depth.clr");
};

TEST_F(ColourScalePreview, MapColoursRunAlongTheBar) {
  struct Case {
    const char* name;
    bool swap;
    bool redAtBottom;
  } cases[] = {{"low values at the bottom", false, true}, {"swapped", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPreviewRequest request;
    request.colourMapFile = map;
    request.minimum = 0;
    request.maximum = 10;
    request.swap = c.swap;
    const sPreview preview = PaintColourScalePreview(120, 208, request);
    ASSERT_TRUE(preview.barDrawn);
    EXPECT_FALSE(preview.legendLoaded);
    // The plain legend: 40 pixels across from x = 4, 200 along from y = 4.
    const Rgb top = At(preview.image, 6, 14), bottom = At(preview.image, 6, 194);
    EXPECT_EQ(bottom.r > bottom.b, c.redAtBottom) << bottom.r << " " << bottom.b;
    EXPECT_EQ(top.b > top.r, c.redAtBottom) << top.r << " " << top.b;
    EXPECT_TRUE(IsWhite(At(preview.image, 100, 100)));  // beside the bar and its labels
  }
}

TEST_F(ColourScalePreview, TheLegendBesideTheMapIsUsed) {
  Color::CColorLegend legend;
  legend.width = 12;
  legend.height = 60;
  legend.textShown = false;
  ASSERT_TRUE(Color::CColorLegendFile(legend).Save(folder.File(kPreviewLegendName)));
  sPreviewRequest request;
  request.colourMapFile = map;
  const sPreview preview = PaintColourScalePreview(120, 208, request);
  ASSERT_TRUE(preview.barDrawn);
  EXPECT_TRUE(preview.legendLoaded);
  EXPECT_FALSE(IsWhite(At(preview.image, 8, 30)));   // inside the 12 x 60 bar
  EXPECT_TRUE(IsWhite(At(preview.image, 30, 30)));   // right of it
  EXPECT_TRUE(IsWhite(At(preview.image, 8, 100)));   // below it
}

TEST_F(ColourScalePreview, WithoutAReadableMapNothingIsDrawn) {
  std::ofstream(folder.File("broken.clr")) << "not numbers\n";
  for (const std::string& file : {std::string(), folder.File("missing.clr"), folder.File("broken.clr")}) {
    SCOPED_TRACE(file);
    sPreviewRequest request;
    request.colourMapFile = file;
    const sPreview preview = PaintColourScalePreview(50, 80, request);
    EXPECT_FALSE(preview.barDrawn);
    for (int y = 0; y < 80; y += 7)
      for (int x = 0; x < 50; x += 7) ASSERT_TRUE(IsWhite(At(preview.image, x, y)));
  }
}

}  // namespace
