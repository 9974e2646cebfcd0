// The grid views' painted cursors: the cross at the hot spot, each cursor's own figure, the
// white outline around the black, transparent elsewhere.

#include "ViewCursors.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyk;
using namespace Vyk::Views;

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kClear = 0;

struct sCursorCase {
  const char* name;
  int id;
  int figureX, figureY;  // a pixel only this cursor's figure covers
};

class ViewCursor : public ::testing::TestWithParam<sCursorCase> {};

TEST_P(ViewCursor, CrossAtTheHotSpotWithItsFigureOutlined) {
  const sCursorCase& c = GetParam();
  Canvas::POINT hot{};
  const Canvas::CImage image = PaintViewCursor(c.id, hot);
  ASSERT_EQ(image.Width(), 32);
  ASSERT_EQ(image.Height(), 32);
  EXPECT_EQ(hot.x, 15);
  EXPECT_EQ(hot.y, 15);
  EXPECT_EQ(image.GetPixel(15, 15), kBlack);
  // The cross's arms, black, with white beside them.
  EXPECT_EQ(image.GetPixel(26, 15), kBlack);
  EXPECT_EQ(image.GetPixel(15, 4), kBlack);
  EXPECT_EQ(image.GetPixel(26, 14), kWhite);
  EXPECT_EQ(image.GetPixel(27, 15), kWhite);
  // Far from everything: transparent.
  EXPECT_EQ(image.GetPixel(0, 0), kClear);
  EXPECT_EQ(image.GetPixel(31, 0), kClear);
  // The cursor's own figure, and none of the others'.
  EXPECT_EQ(image.GetPixel(c.figureX, c.figureY), kBlack);
  for (const int other : {kCursorGrid, kCursorSelect, kCursorRecentre}) {
    if (other == c.id) continue;
    Canvas::POINT h{};
    EXPECT_NE(PaintViewCursor(other, h).GetPixel(c.figureX, c.figureY), kBlack) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(Cursors, ViewCursor,
                         ::testing::Values(sCursorCase{"Grid197", kCursorGrid, 13, 13},
                                           sCursorCase{"Select194", kCursorSelect, 28, 20},
                                           sCursorCase{"Recentre145", kCursorRecentre, 10, 20}),
                         [](const ::testing::TestParamInfo<sCursorCase>& info) { return std::string(info.param.name); });

TEST(ViewCursorIds, OthersGiveNoImage) {
  Canvas::POINT hot{3, 4};
  EXPECT_EQ(PaintViewCursor(196, hot).Width(), 0);
  EXPECT_EQ(hot.x, 3);
}

}  // namespace
