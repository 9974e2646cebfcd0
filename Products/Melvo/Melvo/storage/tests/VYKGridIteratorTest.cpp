// Walks over grid levels, the level writer, rebuilding coarser levels, the cell filter, area
// clearing and the splitter.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "IProgress.h"
#include "VYKGrid.h"
#include "VYKGridCellFilter.h"
#include "VYKGridIterator.h"
#include "VYKGridLevelWriter.h"
#include "VYKGridLocalSplitter.h"
#include "VYKGridTestSupport.h"

using namespace Vyk;
using Vyk::Test::CTempFolder;
using F = CVYKGridCodec;

namespace {

// Checks grid behaviour against results worked out by hand from small grids in a temporary folder.
// Most tests share a fixture that creates a grid of 1 m cells with its origin at (0, 0), so point
// (0, 0) falls in partition 32768, 32768 and each partition is 32 x 32 cells. Data gets in by raw
// records at an index or through a level writer, whose Finish must come before reading back or
// rebuilding coarser levels. The ten fields listed here make a 41-byte record: a flags byte, a
// 32-bit count at offset 1, then the rest.
const std::vector<uint8_t> kSurvey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Keeps each report and can end the operation. The report is stored before the test, so with
// stopAfter 1 the first call records one entry and returns false; 0 lets the operation run to its
// end.
class RecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    reports.push_back(info);
    return stopAfter == 0 || reports.size() < stopAfter;
  }
  std::vector<ProgressInfo> reports;
  std::size_t stopAfter = 0;
};

class IteratorFixture : public testing::Test {
 protected:
  // The origin is set explicitly because Mark addresses cells by index. The tests that compare
  // coordinates with indices rely on it being exactly (0, 0).
  void SetUp() override {
    ASSERT_TRUE(grid.Create(dir.File("walk.grd"), 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", kSurvey));
    ASSERT_TRUE(grid.SetOrigin(0.0, 0.0, false));
  }
  // Marks a cell: flags 1, count = value.
  void Mark(int level, int32_t column, int32_t row, int cx, int cy, int32_t value) {
    // Starts from zeros, so fields other than flags and count stay zero. A failed ASSERT here
    // leaves only this helper, not the calling test.
    std::vector<uint8_t> rec(41, 0);
    rec[0] = 1;
    Vyk::LE::Put<int32_t>(rec.data() + 1, value);
    ASSERT_TRUE(grid.WriteRecord(0, level, column, row, cx, cy, rec.data()));
  }
  // The buffer starts as zeros and the result of the read is not checked, so a cell without data
  // gives 0. A test expecting 0 therefore doesn't distinguish a cleared cell from one never
  // written.
  int32_t CountAt(int level, int32_t column, int32_t row, int cx, int cy) {
    std::vector<uint8_t> rec(41);
    grid.ReadRecord(0, level, column, row, cx, cy, rec.data());
    return Vyk::LE::Get<int32_t>(rec.data() + 1);
  }
  // Declared before the grid, because members are destroyed in reverse order: the grid goes first,
  // then the folder that holds its file.
  CTempFolder dir;
  CVYKGrid grid;
};

}  // namespace

TEST_F(IteratorFixture, OnePartitionGives32By32CellsBottomUpAndTopDown) {
  Mark(0, 32768, 32768, 5, 6, 1);
  CVYKGridIterator it(grid);
  it.Start(0, false, true);
  EXPECT_EQ(it.GetTotalColumns(), 32);
  EXPECT_EQ(it.GetTotalRows(), 32);
  int column, row, n = 0, lastColumn = -1, lastRow = -1;
  ASSERT_TRUE(it.First(column, row));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  // Columns run fastest: step 33 (n = 32) must be column 0, row 1. The last of the 1024 cells is
  // column 31, row 31.
  do {
    EXPECT_EQ(column, n % 32);
    EXPECT_EQ(row, n / 32);
    lastColumn = column, lastRow = row;
    ++n;
  } while (it.Next(column, row));
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(lastColumn, 31);
  EXPECT_EQ(lastRow, 31);
  // Asking again after the end must keep returning false, not wrap round to the start.
  EXPECT_FALSE(it.Next(column, row));

  // Top-down reverses the order of the rows alone; columns still start at 0 in the west. The same
  // iterator is reused, so Start has to reset the finished walk.
  it.Start(0, true, true);
  ASSERT_TRUE(it.First(column, row));
  EXPECT_EQ(row, 31);
  EXPECT_EQ(column, 0);
  int rows = 0, r;
  for (bool more = it.FirstRow(r); more; more = it.NextRow(r)) {
    EXPECT_EQ(r, 31 - rows);
    ++rows;
  }
  EXPECT_EQ(rows, 32);
  EXPECT_DOUBLE_EQ(it.GetExtent().Width(), 32.0);
}

TEST_F(IteratorFixture, LevelOneKeepsTheRangeWithDoubleCells) {
  Mark(0, 32768, 32768, 0, 0, 1);
  CVYKGridIterator it(grid);
  // Only level 0 has been written, so the level-1 range must be derived from the level-0
  // partitions. Skipping is off because there is no level-1 partition to visit.
  it.Start(1, false, false);
  EXPECT_EQ(it.GetTotalColumns(), 32);
  EXPECT_EQ(it.GetTotalRows(), 32);
  EXPECT_DOUBLE_EQ(it.GetExtent().Width(), 64.0);
  int column, row;
  ASSERT_TRUE(it.First(column, row));
  double x, y;
  it.GetCellCenter(x, y);
  // A level-1 cell is 2 m wide, so the first one spans 0 to 2 and has its centre at 1.
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  // A level-0 extent of 32768..32769 rounds down to the one level-1 partition 32768.
  Mark(0, 32769, 32768, 0, 0, 1);
  it.Start(1, false, false);
  EXPECT_EQ(it.GetTotalColumns(), 32);
}

TEST_F(IteratorFixture, MissingPartitionIsSkippedAndReadAsZeroRecords) {
  // The marks sit on both edges of the gap: the last cell of the first partition and the first
  // cell of the third. An offset error of one cell in a row read would show at once.
  Mark(0, 32768, 32768, 31, 0, 11);
  Mark(0, 32770, 32768, 0, 0, 22);  // 32769 never written
  CVYKGridIterator it(grid);
  it.Start(0, false, true);
  // The range spans the gap: three partition columns of 32 cells, of which only two exist.
  EXPECT_EQ(it.GetTotalColumns(), 96);
  int column, row, n = 0;
  for (bool more = it.First(column, row); more; more = it.Next(column, row)) {
    EXPECT_TRUE(column < 32 || column >= 64) << column;
    ++n;
  }
  // Two existing partitions of 1024 cells; without skipping, the missing one adds another 1024,
  // giving 3072.
  EXPECT_EQ(n, 2048);
  // Without skipping, every cell.
  it.Start(0, false, false);
  n = 0;
  for (bool more = it.First(column, row); more; more = it.Next(column, row)) ++n;
  EXPECT_EQ(n, 3072);
  // ReadRow: the middle run is zero records.
  std::vector<uint8_t> rowBuffer(96 * 41, 0xEE);
  // The row buffer was filled with 0xEE beforehand, so zeros in the middle run prove that ReadRow
  // writes them and doesn't merely leave the gap untouched.
  int r;
  ASSERT_TRUE(it.FirstRow(r));
  it.ReadRow(0, rowBuffer.data());
  // Cell 31 starts at byte 31 * 41 = 1271, and its count follows the flags byte, at 1272.
  EXPECT_EQ(Vyk::LE::Get<int32_t>(rowBuffer.data() + 31 * 41 + 1), 11);
  for (int c = 32; c < 64; ++c) EXPECT_EQ(rowBuffer[c * 41], 0) << c;
  EXPECT_EQ(Vyk::LE::Get<int32_t>(rowBuffer.data() + 64 * 41 + 1), 22);
  // Cell by cell reads agree with the row.
  ASSERT_TRUE(it.First(column, row));
  // ReadRecord follows the position that First and Next set, so the read must come before the
  // step. The walk doesn't skip here, which lets c run through the gap in line with the row
  // buffer.
  std::vector<uint8_t> rec(41);
  for (int c = 0; c < 96; ++c, it.Next(column, row)) {
    it.ReadRecord(0, rec.data());
    ASSERT_TRUE(std::equal(rec.begin(), rec.end(), rowBuffer.begin() + c * 41)) << c;
  }
}

TEST_F(IteratorFixture, AltIteratorWalksARectangleWithProgress) {
  Mark(0, 32768, 32768, 0, 0, 1);
  Mark(0, 32769, 32769, 0, 0, 1);
  CVYKGridAltIterator it(grid);
  // The rectangle is given as west, north, east, south, with y growing upwards. Cells touched at
  // its borders belong to the walk, hence 31 columns by 21 rows.
  it.Start(0, CRealRectPosUp(10.5, 40.5, 40.5, 20.5), false, true, false);  // cells 10..40 x 20..40
  int32_t pc, pr;
  int cc, cr, n = 0;
  double last = -1;
  while (it.Next(pc, pr, cc, cr)) {
    const double p = it.Progress();
    EXPECT_GE(p, last);
    last = p;
    ++n;
  }
  EXPECT_EQ(n, 31 * 21);
  EXPECT_EQ(it.Progress(), 1.0);
  // With skipping, only the two existing partitions' cells inside the rectangle.
  it.Start(0, CRealRectPosUp(10.5, 40.5, 40.5, 20.5), false, true, true);
  n = 0;
  while (it.Next(pc, pr, cc, cr)) {
    EXPECT_TRUE((pc == 32768 && pr == 32768) || (pc == 32769 && pr == 32769));
    ++n;
  }
  // The first partition gives columns 10..31 and rows 20..31, 22 * 12 = 264 cells; the diagonal
  // one gives columns 32..40 and rows 32..40, 9 * 9 = 81. Together 345 of the 651 cells in the
  // rectangle.
  EXPECT_EQ(n, 22 * 12 + 9 * 9);
  // A grid without origin walks nothing.
  CVYKGrid empty;
  ASSERT_TRUE(empty.Create(dir.File("empty.grd"), 1.0, 0));
  CVYKGridAltIterator none(empty);
  none.Start(0, CRealRectPosUp(0, 10, 10, 0), false, true);
  EXPECT_FALSE(none.Next(pc, pr, cc, cr));
}

TEST_F(IteratorFixture, PartitionIteratorListsALevel) {
  Mark(0, 32768, 32768, 0, 0, 1);
  // Lies at another level, so it must not appear in the level-0 count of 2.
  Mark(2, 32772, 32768, 0, 0, 1);
  Mark(0, 32770, 32771, 0, 0, 1);
  CVYKGridPartitionIterator it(grid, 0, 0);
  EXPECT_EQ(it.GetCount(), 2);
  int32_t c, r;
  ASSERT_TRUE(it.First(c, r));
  EXPECT_EQ(c, 32768);
  ASSERT_TRUE(it.Next(c, r));
  EXPECT_EQ(r, 32771);
  EXPECT_FALSE(it.Next(c, r));
  CVYKGridPartitionIterator two(grid, 0, 2);
  ASSERT_TRUE(two.First(c, r));
  EXPECT_EQ(c, 32772);
}

// --- level writer and rebuilding ----------------------------------------------------------------------

namespace {
struct Point {
  double x, y, z;
};
// Yields the same 20000 points on each run, so a failure can be repeated. Unsigned overflow wraps
// by definition and is part of the generator. The low 8 bits are dropped because they repeat with
// short periods. x lies in 3 to 152.999, y in 7 to 96.999, and z is at most -10 and above -17.
std::vector<Point> Points() {
  std::vector<Point> pts;
  unsigned seed = 3;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double x = 3.0 + (seed >> 8) % 150000 / 1000.0;
    seed = seed * 1664525u + 1013904223u;
    const double y = 7.0 + (seed >> 8) % 90000 / 1000.0;
    pts.push_back({x, y, -10.0 - std::fmod(x * y, 7.0)});
  }
  return pts;
}
}  // namespace

// Fills one grid at all levels while adding and the other at level 0 only, then derives the
// coarser levels of the second and compares them cell by cell.
TEST(VYKGridLevelWriter, RebuiltLevelsMatchTheAllLevelsFill) {
  CTempFolder dir;
  CVYKGrid all, rebuilt;
  for (CVYKGrid* g : {&all, &rebuilt}) {
    ASSERT_TRUE(g->Create(dir.File(g == &all ? "all.grd" : "rebuilt.grd"), 0.5, 0));
    ASSERT_TRUE(g->AddLayer("SURVEYDATA", kSurvey));
  }
  const auto pts = Points();
  {
    // Without a level argument the writer fills each level as points arrive; with 0 it fills level
    // 0 alone and leaves the others to RebuildLevels.
    CVYKGridLevelWriter a(all, 0);
    CVYKGridLevelWriter r(rebuilt, 0, 0);
    for (const Point& p : pts) {
      ASSERT_TRUE(a.Add(p.x, p.y, {p.z, 0, 0}));
      ASSERT_TRUE(r.Add(p.x, p.y, {p.z, 0, 0}));
    }
    // Both writers must finish first: the rebuild reads level-0 records from the grid, and points
    // still pending in the writer would not be in them.
    ASSERT_TRUE(a.Finish());
    ASSERT_TRUE(r.Finish());
    RecordingProgress progress;
    ASSERT_TRUE(r.RebuildLevels(CRealRectPosUp(), &progress));
    ASSERT_FALSE(progress.reports.empty());
    // Level 0 is the source of the rebuild, so the first report names level 1.
    EXPECT_EQ(progress.reports.front().status, "Rebuilding level 1 on Layer SURVEYDATA...");
    bool sawFive = false;
    for (const auto& info : progress.reports) sawFive |= info.status == "Rebuilding level 5 on Layer SURVEYDATA...";
    EXPECT_TRUE(sawFive);
  }
  // Origin snapped to the base cell at the first point.
  double ox, oy;
  all.GetOrigin(ox, oy);
  EXPECT_EQ(std::fmod(ox, 0.5), 0.0);
  const CVYKGridCodec& codec = all.GetLayerCodec(0);
  std::vector<uint8_t> ra(41), rb(41);
  int64_t total[kGridLevels] = {};
  for (int level = 0; level < kGridLevels; ++level) {
    SCOPED_TRACE(level);
    // The walk below visits only the partitions of the first grid. Equal counts are what reveals a
    // surplus partition in the rebuilt one.
    EXPECT_EQ(all.GetLevelPartitionCount(0, level), rebuilt.GetLevelPartitionCount(0, level));
    CVYKGridIterator it(all);
    it.Start(level, false, true);
    int column, row;
    for (bool more = it.First(column, row); more; more = it.Next(column, row)) {
      int32_t pc, pr;
      int cc, cr;
      // The walk counts columns and rows from the edge of the range, whereas the other grid is
      // addressed by partition and cell, so the position has to be converted.
      it.GetPosition(pc, pr, cc, cr);
      it.ReadRecord(0, ra.data());
      rebuilt.ReadRecord(0, level, pc, pr, cc, cr, rb.data());
      // Both must agree on whether the cell is empty before any value is compared; empty cells are
      // then left out, as their values mean nothing.
      ASSERT_EQ(codec.HoldsData(ra.data()), codec.HoldsData(rb.data()));
      if (!codec.HoldsData(ra.data())) continue;
      ASSERT_EQ(codec.GetValue(ra.data(), 3), codec.GetValue(rb.data(), 3));
      ASSERT_NEAR(codec.GetValue(ra.data(), 0), codec.GetValue(rb.data(), 0), 1e-9);
      ASSERT_EQ(codec.GetValue(ra.data(), 1), codec.GetValue(rb.data(), 1));
      ASSERT_EQ(codec.GetValue(ra.data(), 2), codec.GetValue(rb.data(), 2));
      // The extremes lie inside their cells at both: positions within one step of each other
      // (the rebuilt ones are rounded once per level).
      for (int f = F::kSmallestX; f <= F::kLargestY; ++f) {
        uint8_t a, b;
        codec.GetByte(ra.data(), f, a), codec.GetByte(rb.data(), f, b);
        // The bytes are promoted to int before subtracting, so 3 against 5 gives -2 and not 254.
        // At level 2 a difference of up to 3 steps passes.
        ASSERT_LE(std::abs(a - b), level + 1) << "field " << f;
      }
      total[level] += static_cast<int64_t>(codec.GetValue(ra.data(), 3));
    }
    // The counts at each level must add up to all 20000 points, so a point lost or counted twice
    // shows even if both grids agree.
    EXPECT_EQ(total[level], static_cast<int64_t>(pts.size()));
  }
}

TEST(VYKGridLevelWriter, ChosenLevelWritesOnlyThatLevel) {
  CTempFolder dir;
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(dir.File("count.grd"), 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", kSurvey));
  ASSERT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
  CVYKGridLevelWriter counts(grid, 1, 2);
  // x runs from 100.0 to 102.7, which stays within one level-2 cell, so all ten points must end up
  // in a single record.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(counts.Add(100.0 + i * 0.3, 50.0, {0.0, 0, 0}));
  ASSERT_TRUE(counts.Finish());
  for (int level = 0; level < kGridLevels; ++level)
    EXPECT_EQ(grid.GetLevelPartitionCount(1, level), level == 2 ? 1 : 0) << level;
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 0), 0);
  int32_t pc, pr;
  int cc, cr;
  // The partition index comes first, because the cell lookup is passed pc and pr, which are
  // uninitialised until then.
  grid.GetPartitionIndex(2, 100.0, 50.0, pc, pr);
  grid.GetCellIndex(2, 100.0, 50.0, pc, pr, cc, cr);
  // Fields 0 and 1 make a 5-byte record: the flags byte and the 32-bit count.
  uint8_t rec[5];
  ASSERT_TRUE(grid.ReadRecord(1, 2, pc, pr, cc, cr, rec));
  EXPECT_EQ(Vyk::LE::Get<int32_t>(rec + 1), 10);
}

TEST(VYKGridLevelWriter, PointOutsideTheIndexRangeIsRefusedAndWriteFailuresReported) {
  CTempFolder dir;
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(dir.File("edge.grd"), 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", kSurvey));
  {
    CVYKGridLevelWriter w(grid, 0);
    // The first point settles the origin, here (0, 0); the limits tested further down are measured
    // from it.
    ASSERT_TRUE(w.Add(0.0, 0.0, {1.0, 0, 0}));
    EXPECT_FALSE(w.Add(-32.0 * 40000, 0.0, {1.0, 0, 0}));  // clamps to column 0: refused
    EXPECT_FALSE(w.Add(0.0, 1e12, {1.0, 0, 0}));
    EXPECT_EQ(w.GetRefusedCount(), 2);
    ASSERT_TRUE(w.Finish());
  }
  // One partition per level shows that the refused points left nothing behind at any level.
  for (int level = 0; level < kGridLevels; ++level) EXPECT_EQ(grid.GetLevelPartitionCount(0, level), 1);
  EXPECT_EQ(grid.GetPartitions(0, 0)[0]->column, 32768);
  CVYKGridLevelWriter bad(grid, 3);  // no such layer: refused, but not for its position
  EXPECT_FALSE(bad.Add(0.0, 0.0, {1.0, 0, 0}));
  EXPECT_EQ(bad.GetRefusedCount(), 0);
  {
    // The range is 1,048,576 level-0 cells either way from the origin (0, 0): [-1048576, 1048576).
    CVYKGridLevelWriter edge(grid, 0, 0);
    // The limits come from 32768 partitions of 32 cells on each side. The western limit itself is
    // valid and falls in partition 0, since -1048576 / 32 + 32768 = 0, so index 0 alone is no
    // ground for refusal.
    EXPECT_TRUE(edge.Add(1048575.9, 0.0, {1.0, 0, 0}));
    EXPECT_TRUE(edge.Add(-1048576.0, -1048576.0, {1.0, 0, 0}));
    EXPECT_FALSE(edge.Add(1048576.0, 0.0, {1.0, 0, 0}));
    EXPECT_FALSE(edge.Add(0.0, -1048576.1, {1.0, 0, 0}));
    EXPECT_EQ(edge.GetRefusedCount(), 2);
    ASSERT_TRUE(edge.Finish());
  }
  // Closed before the same file is opened again read-only.
  ASSERT_TRUE(grid.Close());
  // On a read-only grid the pending records cannot be written: Finish says so.
  CVYKGrid ro;
  ASSERT_TRUE(ro.Open(dir.File("edge.grd"), true));
  CVYKGridLevelWriter w(ro, 0, 0);
  // Add succeeds even here because the record is only held in memory; the failure surfaces at
  // Finish. Callers must check Finish and not rely on Add.
  ASSERT_TRUE(w.Add(0.5, 0.5, {1.0, 0, 0}));
  EXPECT_FALSE(w.Finish());
}

TEST_F(IteratorFixture, RebuildClearsParentsWhoseChildrenLostTheirData) {
  CVYKGridLevelWriter w(grid, 0, 0);
  ASSERT_TRUE(w.Add(0.5, 0.5, {-3.0, 0, 0}));
  ASSERT_TRUE(w.Add(40.5, 0.5, {-4.0, 0, 0}));
  ASSERT_TRUE(w.Finish());
  ASSERT_TRUE(grid.RebuildLevels(0, CRealRectPosUp(), nullptr));
  // The points at x 0.5 and 40.5 have separate level-1 cells, 0 and 20 (40.5 / 2 = 20.25), but
  // share the first cell at level 5, so its count is 2.
  EXPECT_EQ(CountAt(1, 32768, 32768, 0, 0), 1);
  EXPECT_EQ(CountAt(5, 32768, 32768, 0, 0), 2);
  // The first cell loses its data; the rebuild clears its parents, keeps the other's.
  std::vector<uint8_t> zero(41, 0);
  // A zero flags byte marks the cell as holding no data. Writing the record directly leaves the
  // coarser levels out of date until the next rebuild.
  ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 0, 0, zero.data()));
  ASSERT_TRUE(grid.RebuildLevels(0, CRealRectPosUp(), nullptr));
  std::vector<uint8_t> rec(41);
  grid.ReadRecord(0, 1, 32768, 32768, 0, 0, rec.data());
  // All 41 bytes are compared, so extremes or sums left over from the lost data would fail too,
  // not just a stale count.
  EXPECT_EQ(rec, zero);
  // The shared parent is computed anew from the remaining child: 2 becomes 1 instead of being
  // cleared.
  EXPECT_EQ(CountAt(5, 32768, 32768, 0, 0), 1);
  EXPECT_EQ(CountAt(1, 32768, 32768, 20, 0), 1);
}

TEST_F(IteratorFixture, RebuildStopsWhenProgressSaysSoAndKeepsToTheArea) {
  CVYKGridLevelWriter w(grid, 0, 0);
  ASSERT_TRUE(w.Add(0.5, 0.5, {-3.0, 0, 0}));
  ASSERT_TRUE(w.Add(500.5, 0.5, {-4.0, 0, 0}));
  ASSERT_TRUE(w.Finish());
  RecordingProgress stop;
  stop.stopAfter = 1;
  EXPECT_FALSE(grid.RebuildLevels(0, CRealRectPosUp(), &stop));
  // The stop comes with the very first report, before any level-1 partition is written.
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 1), 0);
  // The point at x 500.5 has a level-1 partition of its own, since those are 64 m wide. It lies
  // outside this 10 m area, so one partition is built and not two.
  ASSERT_TRUE(grid.RebuildLevels(0, CRealRectPosUp(0, 10, 10, 0), nullptr));
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 1), 1);
  EXPECT_EQ(CountAt(1, 32768, 32768, 0, 0), 1);
}

// --- cell filter and area clearing ----------------------------------------------------------------------

TEST(VYKGridCellFilter, EveryEnabledTestMustPass) {
  CVYKGridCodec codec;
  ASSERT_TRUE(codec.SetLayout("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  codec.AllocateRecords(1);
  uint8_t* r = codec.Record();
  codec.AddValue(r, {0, 0, 1}, 0.5, 0.5, {-4.0, 1, 2.5});
  // The deviation follows from the sample formula: sqrt((1 + 1) / 1) = 1.414, times 1.96 for 95 %
  // gives 2.77. That lies between the limits 2 and 3 used in the cases.
  codec.AddValue(r, {0, 0, 1}, 0.5, 0.5, {-6.0, 1, 2.5});  // count 2, mean -5, sd95 2.77
  struct Case {
    const char* name;
    sGridCellCriteria criteria;
    bool accepted;
  };
  // The first number is a mask that enables tests; the values after it are the limits, and those
  // left out are zero. A mask of 0 accepts nothing. {1, 2} accepts a count of 2 although its
  // maximum is 0, so a zero maximum means no upper limit. In the last case the count passes but
  // the mean of -5 fails, which rejects the record.
  const Case cases[] = {
      {"zero mask", {0}, false},
      {"count at least 3", {1, 3}, false},
      {"count at least 2", {1, 2}, true},
      {"count at most 1", {1, 0, 1}, false},
      {"deviation at most 3", {2, 0, 0, 3.0}, true},
      {"deviation at most 2", {2, 0, 0, 2.0}, false},
      {"mean in [-6, -4]", {4, 0, 0, 0, -6, -4}, true},
      {"mean in [-4, 0]", {4, 0, 0, 0, -4, 0}, false},
      {"mean not 0", {8}, true},
      {"secondary in [2, 3]", {16, 0, 0, 0, 0, 0, 2, 3}, true},
      {"secondary in [3, 4]", {16, 0, 0, 0, 0, 0, 3, 4}, false},
      {"rank bits clear", {0x60}, true},
      {"count and mean", {1 | 4, 2, 0, 0, -4, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CVYKGridCellFilter(codec, c.criteria).Accept(r), c.accepted);
  }
  // Rewrites the flags, so the data bit is set again along with the rank. Each rank bit in the
  // mask demands that its own flag be clear: 0x40 now rejects the record, while 0x20 is not
  // affected.
  codec.SetByte(r, F::kFlags, F::kHasData | F::kRank3);
  EXPECT_FALSE(CVYKGridCellFilter(codec, {0x40}).Accept(r));
  EXPECT_TRUE(CVYKGridCellFilter(codec, {0x20}).Accept(r));
}

TEST_F(IteratorFixture, ClearCellsInsideAPolygonKeepsWhatTheFilterAccepts) {
  // Odd cells get count 5 and even ones 1, so a filter for at least 3 splits them evenly inside
  // and outside the polygon.
  for (int cx = 0; cx < 32; ++cx) Mark(0, 32768, 32768, cx, 0, cx % 2 ? 5 : 1);
  CRealPolygon polygon;
  polygon.SetRect(0.0, -1.0, 16.0, 1.0);  // the first 16 cells of row 0
  // The filter names what to keep, not what to clear: cells with a count of 3 or more survive.
  const CVYKGridCellFilter keepBusy(grid.GetLayerCodec(0), {1, 3});
  RecordingProgress progress;
  ASSERT_TRUE(grid.ClearCells(0, &polygon, true, &keepBusy, &progress));
  // Only even cells below 16 are cleared: cell 2 becomes 0, cell 3 keeps 5, and cell 18 keeps 1
  // because it is outside the polygon.
  for (int cx = 0; cx < 32; ++cx) EXPECT_EQ(CountAt(0, 32768, 32768, cx, 0), cx < 16 && cx % 2 == 0 ? 0 : (cx % 2 ? 5 : 1)) << cx;
  EXPECT_FALSE(progress.reports.empty());
  // Outside the polygon, no filter: everything else goes.
  ASSERT_TRUE(grid.ClearCells(0, &polygon, false, nullptr, nullptr));
  // The second pass clears 16..31 whatever their count. What remains are the odd cells below 16
  // that the filter kept in the first pass.
  for (int cx = 0; cx < 32; ++cx) EXPECT_EQ(CountAt(0, 32768, 32768, cx, 0), cx < 16 && cx % 2 ? 5 : 0) << cx;
  // No polygon: the whole grid; progress can stop it.
  RecordingProgress stop;
  stop.stopAfter = 1;
  EXPECT_FALSE(grid.ClearCells(0, nullptr, true, nullptr, &stop));
  ASSERT_TRUE(grid.ClearCells(0, nullptr, true, nullptr, nullptr));
  for (int cx = 0; cx < 32; ++cx) EXPECT_EQ(CountAt(0, 32768, 32768, cx, 0), 0);
}

// --- splitter ---------------------------------------------------------------------------------------------

TEST_F(IteratorFixture, SplitterCutsIntoPartsOfAboutTheTargetCount) {
  CVYKGrid counts;
  ASSERT_TRUE(counts.Create(dir.File("counts.grd"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
  {
    CVYKGridLevelWriter w(counts, 0, 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_TRUE(w.Add(x + 0.5, y + 0.5, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
  }
  CVYKGridLocalSplitter splitter(counts, 0);
  // A target count of zero or less is refused.
  EXPECT_FALSE(splitter.Split(CRealRectPosUp(0, 200, 200, 0), 0, true));
  EXPECT_FALSE(splitter.Split(CRealRectPosUp(0, 200, 200, 0), -5, true));
  ASSERT_TRUE(splitter.Split(CRealRectPosUp(0, 200, 200, 0), 10000, true));
  EXPECT_EQ(splitter.GetTotal(), 40000);
  // 200 x 200 cells with one point each give 40000, and 40000 / 10000 asks for four parts.
  ASSERT_EQ(splitter.GetParts().size(), 4u);  // 2 x 2 tiles
  for (const auto& part : splitter.GetParts()) {
    // Cuts may fall on cell borders, so each side is allowed to be one cell off 100 m.
    EXPECT_NEAR(part.Width(), 100.0, 1.0);
    EXPECT_NEAR(part.Height(), 100.0, 1.0);
  }
  ASSERT_TRUE(splitter.Split(CRealRectPosUp(0, 200, 200, 0), 100000, true));
  EXPECT_EQ(splitter.GetParts().size(), 1u);
  // Without forcing level 0: the coarsest level with more than 10000 cells is level 0 here
  // (200 x 200 at 1 m; level 1 gives 100 x 100 = 10000, not more).
  ASSERT_TRUE(splitter.Split(CRealRectPosUp(0, 200, 200, 0), 10000, false));
  EXPECT_EQ(splitter.GetLevel(), 0);
}

// Every cell reaches half a cell beyond its centre: the parts together must hold the whole of
// every counted cell, also where the area and the cells are not aligned and the data do not fill
// the area.
TEST_F(IteratorFixture, SplitterPartsCoverWholeCellsAtTheBorders) {
  CVYKGrid counts;
  ASSERT_TRUE(counts.Create(dir.File("border.grd"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 1}));
  {
    CVYKGridLevelWriter w(counts, 0, 0);
    // 70 x 50 cells give 3500 points, well above the target of 500, so the area is really cut into
    // several parts.
    for (int y = 10; y < 60; ++y)
      for (int x = 20; x < 90; ++x) ASSERT_TRUE(w.Add(x + 0.5, y + 0.5, {0.0, 0, 0}));
    ASSERT_TRUE(w.Finish());
  }
  CVYKGridLocalSplitter splitter(counts, 0);
  ASSERT_TRUE(splitter.Split(CRealRectPosUp(0.3, 100.3, 100.3, 0.3), 500, true));
  ASSERT_GT(splitter.GetParts().size(), 1u);
  // Starts with inverted extremes so that the first part replaces all four.
  double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
  for (const auto& part : splitter.GetParts()) {
    CRealRectPosUp p = part;
    // Puts the corners in order on a copy, so that x1 is west, x2 east, y1 north and y2 south
    // before the extremes are taken.
    p.Normalize();
    west = std::min(west, p.x1), east = std::max(east, p.x2);
    south = std::min(south, p.y2), north = std::max(north, p.y1);
  }
  // The counted cells span x 20..90 and y 10..60 (edges of cells, not centres).
  EXPECT_LE(west, 20.0);
  // The last counted centre is x 89.5; a part ending there would lose the outer half of the cell,
  // so the edge at 90 is required.
  EXPECT_GE(east, 90.0);
  EXPECT_LE(south, 10.0);
  EXPECT_GE(north, 60.0);
}

// The document's count grid keeps each cell's count as its sum ("COUNTDATA", fields 0 and 2) and
// holds level 0 alone: the splitter counts it by its sums, at the finest level that holds data.
TEST_F(IteratorFixture, SplitterCountsACountGridOfSumsAtLevelZero) {
  CVYKGrid counts;
  ASSERT_TRUE(counts.Create(dir.File("sums.grd"), 1.0, 0));
  ASSERT_TRUE(counts.AddLayer("COUNTDATA", {0, 2}));
  // Needed because the records below are written by index; no point ever passes through a level
  // writer to settle the origin.
  ASSERT_TRUE(counts.SetOrigin(0.0, 0.0, false));
  // Fields 0 and 2 make 9 bytes: the flags byte and a double, which holds 10 in each cell.
  std::vector<uint8_t> rec(9, 0);
  rec[0] = 1;
  Vyk::LE::Put<double>(rec.data() + 1, 10.0);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int cy = 0; cy < 32; ++cy)
        for (int cx = 0; cx < 32; ++cx)
          ASSERT_TRUE(counts.WriteRecord(0, 0, 32768 + column, 32768 + row, cx, cy, rec.data()));
  CVYKGridLocalSplitter splitter(counts, 0);
  // 400 m square: a coarser level would be chosen, but only level 0 holds data.
  ASSERT_TRUE(splitter.Split(CRealRectPosUp(0, 400, 400, 0), 40000, false));
  EXPECT_EQ(splitter.GetLevel(), 0);
  // 4 x 4 partitions of 32 x 32 cells make 128 x 128 cells, each with a sum of 10: 163840.
  // Counting cells instead of sums would give 16384.
  EXPECT_EQ(splitter.GetTotal(), 128 * 128 * 10);
  EXPECT_EQ(splitter.GetParts().size(), 6u);  // 163840 / 40000 needs 3 x 2 tiles
}

TEST_F(IteratorFixture, TopDownWalkPassesOverMissingPartitionRows) {
  Mark(0, 32768, 32768, 0, 0, 1);
  // Its cells are columns 32..63 and rows 64..95, which leaves rows 32..63 without any partition.
  Mark(0, 32769, 32770, 0, 0, 1);  // two partition rows up, one column east
  CVYKGridIterator it(grid);
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown);
    it.Start(0, topDown, true);
    EXPECT_EQ(it.GetTotalColumns(), 64);
    EXPECT_EQ(it.GetTotalRows(), 96);
    std::vector<int> rows;
    int column, row, n = 0;
    for (bool more = it.First(column, row); more; more = it.Next(column, row)) {
      // Columns run fastest within a row, so a change of row marks a new one. The list then holds
      // each visited row once, in walking order.
      if (rows.empty() || rows.back() != row) rows.push_back(row);
      // The range also includes the two corners where no partition exists; column and row must
      // both be below 32 or both above.
      EXPECT_EQ(column < 32, row < 32) << column << ", " << row;  // only the two partitions
      ++n;
    }
    EXPECT_EQ(n, 2048);
    ASSERT_EQ(rows.size(), 64u);
    EXPECT_EQ(rows.front(), topDown ? 95 : 0);
    EXPECT_EQ(rows.back(), topDown ? 0 : 95);
    int r, count = 0;
    for (bool more = it.FirstRow(r); more; more = it.NextRow(r)) ++count;
    // The row walk passes over the empty partition row as well: 32 + 32 rows out of 96.
    EXPECT_EQ(count, 64);
  }
  // Without skipping, rows of the missing partition row too.
  it.Start(0, true, false);
  int r, count = 0;
  for (bool more = it.FirstRow(r); more; more = it.NextRow(r)) ++count;
  EXPECT_EQ(count, 96);
}
