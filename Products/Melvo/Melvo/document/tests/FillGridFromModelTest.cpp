#include "FillGridFromModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "DocumentTestSupport.h"
#include "GridManager.h"
#include "TempFolder.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

// Records every progress report.
class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    reports.push_back(info);
    return stopAfter == 0 || reports.size() < stopAfter;
  }
  std::size_t Count(const std::string& title) const {
    std::size_t n = 0;
    for (const auto& r : reports) n += r.title == title;
    return n;
  }
  std::vector<ProgressInfo> reports;
  std::size_t stopAfter = 0;
};

// The cells holding data of one layer and level: centre -> (count, sum).
std::map<std::pair<double, double>, std::pair<int32_t, double>> Cells(CVYKGrid& grid, int layer, int level) {
  std::map<std::pair<double, double>, std::pair<int32_t, double>> out;
  DisplayManagers::VisitGridCells(grid, layer, level, nullptr, [&](double x, double y, const uint8_t* r,
                                                                   const CVYKGridCodec& codec) {
    int32_t count = 0;
    double sum = 0;
    codec.GetInt(r, CVYKGridCodec::kCount, count);
    codec.GetDouble(r, CVYKGridCodec::kSum, sum);
    out[{x, y}] = {count, sum};
    return true;
  });
  return out;
}

class FillGridTest : public ::testing::Test {
 protected:
  // A zoom grid of 1 m cells (or the size given) with the document's two layers.
  void CreateGrid(double cellSize = 1.0) {
    ASSERT_TRUE(m_grid.Create(m_folder.File("survey.zlg"), cellSize, 0));
    ASSERT_TRUE(m_grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(m_grid.AddLayer("COUNTDATA", {0, 1}));
  }
  void CreateModel(int columns, int rows, int flagEvery) {
    ASSERT_TRUE(DocumentTest::FillGrid(m_model, m_folder.File("survey.zld"), columns, rows, flagEvery));
  }
  int PartitionCount(int layer) {
    int n = 0;
    for (int level = 0; level < kGridLevels; ++level) n += m_grid.GetLevelPartitionCount(layer, level);
    return n;
  }

  Vyk::Test::CTempFolder m_folder{"fillgrid"};
  CVYKGrid m_grid;
  VYK::ZLD2::CZLD m_model;
};

// 8 x 8 soundings 1 m apart from (0.5, 0.5), height -(column + row) / 10, sounding n = column x 8
// + row rejected when n % 5 == 0: 13 of 64.
TEST_F(FillGridTest, HandCountedModel) {
  CreateGrid();
  CreateModel(8, 8, 5);
  CRecordingProgress progress;
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), &progress, 0, 1));

  // Value layer, level 0: one cell per valid sounding, with its height.
  const auto values = Cells(m_grid, 0, 0);
  EXPECT_EQ(values.size(), 64u - 13u);
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 8; ++r) {
      SCOPED_TRACE(testing::Message() << c << "," << r);
      const auto it = values.find({c + 0.5, r + 0.5});
      if ((c * 8 + r) % 5 == 0) {
        EXPECT_EQ(it, values.end());
      } else {
        ASSERT_NE(it, values.end());
        EXPECT_EQ(it->second.first, 1);
        EXPECT_EQ(it->second.second, static_cast<double>(static_cast<float>(-(c + r) / 10.0)));  // stored as float
      }
    }
  // Value layer, level 2 (4 m cells), rebuilt from level 0: the lower-left cell holds the
  // soundings with column and row 0..3, n = 0..3, 8..11, 16..19, 24..27, of which 0, 10 and 25
  // are rejected: 13 values.
  const auto coarse = Cells(m_grid, 0, 2);
  ASSERT_EQ(coarse.size(), 4u);
  EXPECT_EQ(coarse.at({2.0, 2.0}).first, 13);

  // Count layer: level 2 only, every sounding counted, rejected ones too.
  const auto counts = Cells(m_grid, 1, 2);
  ASSERT_EQ(counts.size(), 4u);
  for (const auto& [centre, cell] : counts) EXPECT_EQ(cell.first, 16);
  for (int level : {0, 1, 3, 4, 5}) EXPECT_EQ(m_grid.GetLevelPartitionCount(1, level), 0) << level;

  // Reported after every sounding (64 / 100 rounds up to a step of 1), with the fill's texts.
  EXPECT_EQ(progress.Count("Importing ZLD File..."), 64u);
  EXPECT_EQ(progress.reports.front().status, "Importing " + m_model.GetPath() + "...\n");
}

TEST_F(FillGridTest, FiftySoundingsReportAfterEach) {
  CreateGrid();
  CreateModel(5, 10, 0);
  CRecordingProgress progress;
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), &progress, 0, 1));
  EXPECT_EQ(progress.Count("Importing ZLD File..."), 50u);
}

TEST_F(FillGridTest, EmptyModelTouchesNothing) {
  CreateGrid();
  {
    CVYKGridLevelWriter writer(m_grid, 0, 0);
    ASSERT_TRUE(writer.Add(3.5, 3.5, {7.0}));
  }
  ASSERT_TRUE(m_model.Create(m_folder.File("empty.zld")));
  CRecordingProgress progress;
  EXPECT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), &progress, 0, 1));
  EXPECT_TRUE(progress.reports.empty());
  EXPECT_EQ(Cells(m_grid, 0, 0).at({3.5, 3.5}).second, 7.0);
}

TEST_F(FillGridTest, LayerNumbersOutsideTheGridFailBeforeClearing) {
  CreateGrid();
  CreateModel(4, 4, 0);
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  const auto before = Cells(m_grid, 0, 0);
  for (auto [value, count] : {std::pair{2, 1}, std::pair{0, 2}, std::pair{-1, 1}}) {
    SCOPED_TRACE(testing::Message() << value << "," << count);
    EXPECT_FALSE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, value, count));
    EXPECT_FALSE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(0, 0, 2, 2), nullptr, value, count));
    EXPECT_EQ(Cells(m_grid, 0, 0), before);
  }
}

TEST_F(FillGridTest, WholeFillOfAReadOnlyGridAddsNothing) {
  CreateGrid();
  CreateModel(4, 4, 0);
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  const auto before = Cells(m_grid, 1, 2);
  ASSERT_TRUE(m_grid.Close());
  ASSERT_TRUE(m_grid.Open(m_folder.File("survey.zlg"), true));
  EXPECT_FALSE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  EXPECT_EQ(Cells(m_grid, 1, 2), before);
}

TEST_F(FillGridTest, RefillingTheWholeSurveyStartsFromAnEmptyGrid) {
  CreateGrid();
  CreateModel(4, 4, 0);
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  EXPECT_EQ(Cells(m_grid, 1, 2).at({2.0, 2.0}).first, 16);
  EXPECT_EQ(m_grid.GetLayerCount(), 2);
  EXPECT_EQ(m_grid.GetLayerCodec(1).GetName(), "COUNTDATA");
}

TEST_F(FillGridTest, AreaFillReplacesOnlyTheCellsInside) {
  CreateGrid();
  CreateModel(8, 8, 0);
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1));
  // Reject the sounding at (1.5, 1.5) and the one at (6.5, 6.5); refill only around the first.
  VYK::ZLD2::CZLDIterator it(m_model);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (std::abs(s.x - s.y) < 1e-6 && (std::abs(s.x - 1.5) < 1e-6 || std::abs(s.x - 6.5) < 1e-6)) {
      ASSERT_TRUE(m_model.ChangeFlags(s.sectionId, s.index, true, 1));
    }
  }
  // The area covers the level-2 count cell from (0, 0) to (4, 4) whole.
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(0.0, 0.0, 4.0, 4.0), nullptr, 0, 1));
  const auto values = Cells(m_grid, 0, 0);
  EXPECT_EQ(values.count({1.5, 1.5}), 0u);
  EXPECT_EQ(values.count({6.5, 6.5}), 1u);  // outside the area: as it was
  EXPECT_EQ(values.count({0.5, 0.5}), 1u);
  EXPECT_EQ(Cells(m_grid, 1, 2).at({2.0, 2.0}).first, 16);  // rejected soundings still count
}

TEST_F(FillGridTest, StopRequestedThroughTheProgress) {
  CreateGrid();
  CreateModel(5, 10, 0);
  CRecordingProgress progress;
  progress.stopAfter = 10;
  EXPECT_FALSE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), &progress, 0, 1));
  EXPECT_EQ(progress.reports.size(), 10u);
}

// A grid reaches 1,048,576 level-0 cells either way from its origin: 10,485.76 m at 1 cm. The
// 8 x 8 soundings near (0, 0) come first and set the origin; three soundings 15 and 20 km away
// (one rejected) lie beyond the range. The fill completes without them and counts them.
TEST_F(FillGridTest, SoundingsBeyondTheIndexRangeAreCountedAndLeftOut) {
  CreateGrid(0.01);
  CreateModel(8, 8, 0);
  ASSERT_TRUE(m_model.AddSounding(20000.5, 0.5, -3.0, nullptr, 64, 0, 7, 0));
  ASSERT_TRUE(m_model.AddSounding(20001.5, 0.5, -3.0, nullptr, 65, 0, 7, 1));
  ASSERT_TRUE(m_model.AddSounding(0.5, -15000.5, -3.0, nullptr, 66, 0, 7, 0));
  ASSERT_TRUE(m_model.FlushBlocks());
  int64_t outside = -1;
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1, &outside));
  double ox = 0, oy = 0;
  m_grid.GetOrigin(ox, oy);
  ASSERT_NEAR(ox, 0.5, 0.02) << "the near soundings come first";
  ASSERT_NEAR(oy, 0.5, 0.02);
  EXPECT_EQ(outside, 3);
  // Every near sounding is in both layers.
  EXPECT_EQ(Cells(m_grid, 0, 0).size(), 64u);
  int32_t counted = 0;
  for (const auto& [centre, cell] : Cells(m_grid, 1, 2)) counted += cell.first;
  EXPECT_EQ(counted, 64);
  // At the cell size suggested for the survey's extent every sounding fits.
  CRealRectPosUp extent;
  m_model.GetExtents(extent);
  const double suggested = SmallestCellSizeHolding(extent);
  EXPECT_DOUBLE_EQ(suggested, 0.02);  // span 20001 / 1,048,575 = 0.01907..., up to two digits
  ASSERT_TRUE(m_grid.Close());
  CreateGrid(suggested);
  ASSERT_TRUE(FillGridFromModel(m_grid, m_model, CRealRectPosUp(), nullptr, 0, 1, &outside));
  EXPECT_EQ(outside, 0);
  counted = 0;
  for (const auto& [centre, cell] : Cells(m_grid, 1, 2)) counted += cell.first;
  EXPECT_EQ(counted, 67);
}

TEST(FillGridCellSize, SmallestCellSizeHoldingAnExtent) {
  struct sCase {
    double width, height, expected;
  };
  // Strictly above span / 1,048,575, rounded up to two significant digits.
  const sCase cases[] = {
      {20001.0, 10.0, 0.02},            // 0.019075
      {10.0, 20001.0, 0.02},            // the larger side counts
      {10485.75, 0.0, 0.011},           // exactly 0.01: one step above
      {2.0e6, 5.0, 2.0},                // 1.9073...
      {1.0e7, 1.0, 9.6},                // 9.5367...
      {0.0, 0.0, 0.0},                  // a single point: any cell size
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_NEAR(SmallestCellSizeHolding(CRealRectPosUp(100.0, 50.0 + c.height, 100.0 + c.width, 50.0)), c.expected,
                c.expected * 1e-9);
  }
}

}  // namespace
