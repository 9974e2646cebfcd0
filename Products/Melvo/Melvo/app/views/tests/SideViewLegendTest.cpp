// The side view's TPU legend: where its bar lands in views of several sizes, and its pixels in
// a 400 x 400 view (red lower half, blue upper half of a two-colour map).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "ColorLegendFile.h"
#include "DrawContext.h"
#include "Image.h"
#include "MelvoDoc.h"
#include "ScopedEnvironment.h"
#include "SideViewLegend.h"
#include "TempFolder.h"

using namespace Vyk;

namespace {

// A bar 20 wide and 400 high, without margins, background or labels.
std::string WriteLegend(Vyk::Test::CTempFolder& folder) {
  Color::CColorLegend legend;
  legend.width = 20;
  legend.height = 400;
  legend.textShown = false;
  legend.segmentSizeMode = Color::CColorLegend::kSizeSpread;
  const std::string path = folder.File(CSideViewLegend::kFileName);
  EXPECT_TRUE(Color::CColorLegendFile(legend).Save(path));
  return path;
}

colormap::colormap RedThenBlue() {
  colormap::colormap map;
  for (const auto& [from, to, rgb] : {std::tuple{0.0, 0.5, colormap::RGB{255, 0, 0}},
                                      std::tuple{0.5, 1.0, colormap::RGB{0, 0, 255}}}) {
    colormap::segment s;
    s.fromValue = from;
    s.toValue = to;
    s.fromColor = s.toColor = rgb;
    map.AddSegment(s);
  }
  map.ComputeSlopes();
  return map;
}

struct sPlaceCase {
  const char* name;
  int width, height;
  Color::sPixelRect expected;
};

class SideViewLegendPlace : public ::testing::TestWithParam<sPlaceCase> {};

TEST_P(SideViewLegendPlace, RightEdgeTwelveDownAndNoTallerThanTheViewLessThirty) {
  Vyk::Test::CTempFolder folder{"sideviewlegend"};
  CSideViewLegend legend;
  ASSERT_TRUE(legend.Load(WriteLegend(folder)));
  const sPlaceCase& c = GetParam();
  EXPECT_EQ(legend.Place(c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SideViewLegendPlace,
    ::testing::Values(sPlaceCase{"TooNarrow", 299, 600, {}}, sPlaceCase{"TooLow", 600, 299, {}},
                      sPlaceCase{"Square300", 300, 300, {280, 12, 300, 282}},
                      sPlaceCase{"Tall", 500, 800, {480, 12, 500, 412}}),
    [](const ::testing::TestParamInfo<sPlaceCase>& info) { return std::string(info.param.name); });

TEST(SideViewLegend, PaintsTheMapsBarOverTheGraphAndNothingWithoutItsFile) {
  Vyk::Test::CTempFolder folder{"sideviewlegend"};
  CSideViewLegend legend;
  EXPECT_FALSE(legend.Load(folder.File("missing.xml")));
  Canvas::CImage image(400, 400);
  image.Clear(0xFFFFFFFF);
  {
    Canvas::CDrawContext dc(&image);
    legend.Draw(dc, 400, 400, RedThenBlue());
  }
  for (int y = 0; y < 400; y += 7)
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(image.GetPixel(x, y), 0xFFFFFFFFu) << x << ", " << y;

  ASSERT_TRUE(legend.Load(WriteLegend(folder)));
  {
    Canvas::CDrawContext dc(&image);
    legend.Draw(dc, 400, 400, RedThenBlue());
  }
  // The bar: columns 380..399, rows 12..381 (370 rows); low values at the bottom.
  EXPECT_EQ(image.GetPixel(390, 378), 0xFFFF0000u);  // red, near the bottom
  EXPECT_EQ(image.GetPixel(385, 16), 0xFF0000FFu);   // blue, near the top
  EXPECT_EQ(image.GetPixel(379, 200), 0xFFFFFFFFu);  // left of the bar
  EXPECT_EQ(image.GetPixel(390, 11), 0xFFFFFFFFu);   // above it
  EXPECT_EQ(image.GetPixel(390, 383), 0xFFFFFFFFu);  // below it
}

// The side view reads the legend the document writes for the options' colour map (beside the
// map); only when there is none there does it take the data folder's.
TEST(SideViewLegendPath, FollowsTheLegendTheDocumentWritesBesideTheColourMap) {
  Vyk::Test::CTempFolder data{"sideviewlegend-data"}, maps{"sideviewlegend-maps"}, bare{"sideviewlegend-bare"};
  Vyk::Test::CScopedEnvironment environment;
  environment.Set("VYK_DATA_DIR", data.Path().c_str());
  const std::string dataLegend = data.File(CSideViewLegend::kFileName);
  ASSERT_EQ(CSideViewLegend::DefaultPath(), dataLegend);
  const std::string besideMap = WriteLegend(maps);
  struct sCase {
    const char* name;
    std::string colourMap;
    std::string expected;
  };
  const sCase cases[] = {
      {"no colour map", "", dataLegend},
      {"legend beside the map", maps.File("depth.clr"), besideMap},
      {"map without a legend beside it", bare.File("depth.clr"), dataLegend},
      {"map named in the data folder", "depth.clr", dataLegend},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CSideViewLegend::PathFor(c.colourMap), c.expected);
  }
  // Where the document writes it is where the side view looks.
  EXPECT_EQ(CMelvoDoc::DredgingLegendPath(maps.File("depth.clr")), besideMap);
  EXPECT_EQ(CMelvoDoc::DredgingLegendPath("depth.clr"), dataLegend);
}

}  // namespace
