#include "MelvoData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "DocumentTestSupport.h"
#include "TempFolder.h"
#include "ZLDIterator.h"
#include "ZoomGridReader.h"

using namespace Vyk;
using DocumentTest::Rectangle;

namespace {

// A 10 x 10 survey, open for writing; heights -(column + row) / 10.
class MelvoDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DocumentTest::FillGrid(m_data.Model(), m_folder.File("s.zld"), 10, 10)); }

  // Soundings whose flags hold the mask.
  int Flagged(uint16_t mask) {
    VYK::ZLD2::CZLDIterator it(m_data.Model());
    VYK::ZLD2::SZLDSounding s;
    int n = 0;
    for (bool ok = it.First(s); ok; ok = it.Next(s)) n += (s.flags & mask) == mask;
    return n;
  }

  Vyk::Test::CTempFolder m_folder{"melvodata"};
  MelvoData m_data;
};

}  // namespace

TEST_F(MelvoDataTest, StartsEmpty) {
  MelvoData data;
  EXPECT_TRUE(data.extent.IsNull());
  EXPECT_TRUE(data.polygon.IsEmpty());
  EXPECT_EQ(data.number, 0);
  EXPECT_FALSE(data.Model().IsOpen());
  EXPECT_FALSE(data.ChangeFlagsInArea(Rectangle(0, 0, 1, 1), 1, true));
}

TEST_F(MelvoDataTest, HeightRangeInsideTheArea) {
  // Columns 0..4 (x < 5), heights from -0.5 to -0.2: (c + r) from 2 to 5.
  EXPECT_TRUE(m_data.ChangeFlagsInHeightRange(Rectangle(0, 0, 5, 10), -0.5, -0.2, 0x0200, true));
  int expected = 0;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 10; ++r) expected += c + r >= 2 && c + r <= 5;
  EXPECT_EQ(Flagged(0x0200), expected);
  // Nothing changes the second time.
  EXPECT_FALSE(m_data.ChangeFlagsInHeightRange(Rectangle(0, 0, 5, 10), -0.5, -0.2, 0x0200, true));
  EXPECT_TRUE(m_data.ChangeFlagsInHeightRange(Rectangle(0, 0, 5, 10), -10, 10, 0x0200, false));
  EXPECT_EQ(Flagged(0x0200), 0);
}

TEST_F(MelvoDataTest, RotatedSecondPolygon) {
  // A section polygon drawn across a box through (5, 5) whose length runs east (90 degrees):
  // the offset across is dx cos 90 - dy sin 90 = 5 - y, the height -(c + r) / 10. Across
  // -2..0 takes the rows y 5.5 and 6.5; heights -0.65..0 take c + r <= 6: three soundings.
  const CRealPolygon section = Rectangle(-2, -0.65, 0, 0);
  EXPECT_TRUE(
      m_data.ChangeFlagsInRotatedPolygon(Rectangle(0, 0, 10, 10), section, 5, 5, std::numbers::pi / 2, 1, true));
  VYK::ZLD2::CZLDIterator it(m_data.Model());
  VYK::ZLD2::SZLDSounding s;
  std::vector<std::pair<int, int>> flagged;  // column, row
  for (bool ok = it.First(s); ok; ok = it.Next(s))
    if (s.flags & 1) flagged.emplace_back(static_cast<int>(std::lround(s.x - 0.5)), static_cast<int>(std::lround(s.y - 0.5)));
  std::sort(flagged.begin(), flagged.end());
  EXPECT_EQ(flagged, (std::vector<std::pair<int, int>>{{0, 5}, {0, 6}, {1, 5}}));
  // The plan position alone no longer counts: the same section at heights below every
  // sounding changes nothing.
  EXPECT_FALSE(m_data.ChangeFlagsInRotatedPolygon(Rectangle(0, 0, 10, 10), Rectangle(-10, -9, 10, -5), 5, 5,
                                                  std::numbers::pi / 2, 1, true));
}

TEST_F(MelvoDataTest, AreaOfFewerThanThreeVerticesIsTheWholeSurvey) {
  CRealPolygon line;
  line.AddPoint(0, 0);
  line.AddPoint(1, 1);
  EXPECT_TRUE(m_data.ChangeFlagsInArea(line, 0x1000, true));
  EXPECT_EQ(Flagged(0x1000), 100);
  EXPECT_TRUE(m_data.ChangeFlagsInArea(Rectangle(0, 0, 3, 3), 0x1000, false));
  EXPECT_EQ(Flagged(0x1000), 91);
}

namespace {

class CCells : public IZoomGridReader {
 public:
  bool ReadCells(int level, int, double, double, double, double,
                 const std::function<bool(double, double, double)>& visit, std::string&) override {
    EXPECT_EQ(level, 0);
    visit(1, 1, -2.4);
    visit(2, 2, -3.3);
    visit(50, 50, -100);  // outside
    return true;
  }
};

}  // namespace

TEST(GridStatistic, CountsAndSumsTheCellsInside) {
  CCells cells;
  int64_t count = 0, sum = 0;
  ASSERT_TRUE(GetGridStatistic(cells, Rectangle(0, 0, 10, 10), count, sum));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(sum, -6);  // -5.7 rounded
  EXPECT_FALSE(GetGridStatistic(cells, Rectangle(20, 20, 30, 30), count, sum));
  CUnavailableZoomGrid none;
  EXPECT_FALSE(GetGridStatistic(none, Rectangle(0, 0, 10, 10), count, sum));
}
