// The grid object: partition and cell geometry, records through the partition cache, damaged
// partitions reported to the user, read-only grids.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <thread>

#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "VYKGridTestSupport.h"

using namespace Vyk;
using namespace GridTest;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

namespace {

// Checks the grid object from outside, by calling it and comparing results, messages and file
// bytes. Fixture tests create a grid in a temporary folder, then set its origin; the record tests
// write through it, and two of them close the file and open it in a second object, so that the
// results come from disk. The message tests start instead from the hand-made file with one field
// damaged, and catch what the grid reports in a recording user interface. The last test lowers the
// process's file-size limit to make writes fail, so it must restore the limit before it checks
// anything.
class GridFixture : public testing::Test {
 protected:
  // Returns void because the ASSERT macros need it. A failed ASSERT ends Make alone, and the
  // calling test runs on.
  void Make(double base, int mode, double ox, double oy) {
    ASSERT_TRUE(grid.Create(dir.File("grid.grd"), base, mode));
    // These ten fields make the 41-byte records that the tests pass around.
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(grid.SetOrigin(ox, oy, false));
  }
  // Declared before the grid, so it is destroyed after it: the folder outlives the object that
  // holds a file in it.
  CTempFolder dir;
  CVYKGrid grid;
};

}  // namespace

TEST_F(GridFixture, PartitionAndCellIndicesOfTheWorkedExamples) {
  Make(1.0, 0, 1000.0, 2000.0);
  struct Case {
    int level;
    double x, y;
    int32_t column, row;
    int cellColumn, cellRow;
    bool inRange;
  };
  // At level 0 a partition is 32 cells of 1 m, so x 1032 is (1032 - 1000) / 32 = 1 column past
  // 32768. Positions below the origin round down, not towards zero: 999.9 gives column 32767, cell
  // 31. At level 5 a partition is 2048 m wide with 64 m cells, and its columns go in steps of 64:
  // x 3048 gives 32832, while 3047 stays in cell 2047 / 64 = 31.
  const Case cases[] = {
      {0, 1000.0, 2000.0, 32768, 32768, 0, 0, true},
      {0, 1031.9, 2000.0, 32768, 32768, 31, 0, true},
      {0, 1032.0, 2000.0, 32769, 32768, 0, 0, true},
      {0, 999.9, 1999.9, 32767, 32767, 31, 31, true},
      {5, 1000.0, 2000.0, 32768, 32768, 0, 0, true},
      {5, 3048.0, 2000.0, 32832, 32768, 0, 0, true},
      {5, 3047.0, 2000.0, 32768, 32768, 31, 0, true},
      {1, 1064.0, 2000.0, 32770, 32768, 0, 0, true},
      {0, 1000.0 - 32.0 * 32769, 2000.0, 0, 32768, 0, 0, false},   // clamped to column 0
      {0, 1000.0 + 32.0 * 40000, 2000.0, 65535, 32768, 31, 0, false},
      {5, 1000.0 + 2048.0 * 600, 2000.0, 65472, 32768, 31, 0, false},  // largest multiple of 64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " x " << c.x);
    int32_t column, row;
    // A false result still fills column and row with the clamped indices, and GetCellIndex below
    // relies on them: a point past the east edge lands in cell 31, one past the west edge in cell
    // 0.
    EXPECT_EQ(grid.GetPartitionIndex(c.level, c.x, c.y, column, row), c.inRange);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    int cx, cy;
    grid.GetCellIndex(c.level, c.x, c.y, column, row, cx, cy);
    EXPECT_EQ(cx, c.cellColumn);
    EXPECT_EQ(cy, c.cellRow);
  }
  double x, y;
  grid.GetCellCenter(0, 32769, 32768, 2, 3, x, y);
  EXPECT_EQ(x, 1032.0 + 2.5);
  EXPECT_EQ(y, 2003.5);
  // Half of a 64 m cell is 32 m, hence the centre at 3048 + 32.
  grid.GetCellCenter(5, 32832, 32768, 0, 0, x, y);
  EXPECT_EQ(x, 3048.0 + 32.0);
}

TEST_F(GridFixture, IndexModeOneCountsColumnsFromXZero) {
  Make(2.0, 1, 1234.0, 2000.0);
  EXPECT_EQ(grid.GetIndexOffsetX(), 1234.0);
  int32_t column, row;
  // With 2 m cells a partition is 64 m wide. Column 32768 starts at x 0 although the origin is at
  // 1234, so x 64 is column 32769.
  ASSERT_TRUE(grid.GetPartitionIndex(0, 0.0, 2000.0, column, row));
  EXPECT_EQ(column, 32768);
  EXPECT_EQ(row, 32768);
  ASSERT_TRUE(grid.GetPartitionIndex(0, 64.0, 1999.0, column, row));
  EXPECT_EQ(column, 32769);
  EXPECT_EQ(row, 32767);  // rows still count from origin y
  double west, south;
  grid.GetPartitionOrigin(0, 32769, 32768, west, south);
  EXPECT_EQ(west, 64.0);
  EXPECT_EQ(south, 2000.0);
}

TEST_F(GridFixture, SnappedOriginAndOnlyOnce) {
  ASSERT_TRUE(grid.Create(dir.File("snap.grd"), 2.5, 0));
  EXPECT_FALSE(grid.IsOriginSet());
  // Snapping goes down, also for negative values: 1001 becomes 1000 (400 cells of 2.5) and -3
  // becomes -5 (-2 cells), where truncation would give -2.5.
  ASSERT_TRUE(grid.SetOrigin(1001.0, -3.0, true));
  double x, y;
  grid.GetOrigin(x, y);
  EXPECT_EQ(x, 1000.0);
  EXPECT_EQ(y, -5.0);
  EXPECT_FALSE(grid.SetOrigin(0.0, 0.0, false));
  CVYKGrid other;
  EXPECT_FALSE(other.Create(dir.File("zero.grd"), 0.0, 0));
  // NaN compares false with any number, so a test such as base <= 0 would not catch it.
  EXPECT_FALSE(other.Create(dir.File("nan.grd"), std::nan(""), 0));
}

TEST_F(GridFixture, RecordsSurviveEvictionCloseAndReopen) {
  Make(1.0, 0, 0.0, 0.0);
  grid.SetCacheProfile(2);  // level 0 keeps 128 partitions
  std::vector<uint8_t> rec(41, 0);
  // Spreads 300 records over 20 columns and 15 rows, one per partition, which is more than the 128
  // the cache keeps. For i = 45 that is partition (32773, 32770), cell (13, 27). Storing i + 1
  // keeps the first value apart from zeroed memory.
  for (int i = 0; i < 300; ++i) {
    rec[0] = 1;
    Vyk::LE::Put<int32_t>(rec.data() + 1, i + 1);
    ASSERT_TRUE(grid.WriteRecord(0, 0, 32768 + i % 20, 32768 + i / 20, i % 32, (i * 7) % 32, rec.data()));
  }
  // Read back while many are evicted (and were written back on the way out).
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(grid.ReadRecord(0, 0, 32768 + i % 20, 32768 + i / 20, i % 32, (i * 7) % 32, rec.data()));
    ASSERT_EQ(Vyk::LE::Get<int32_t>(rec.data() + 1), i + 1);
  }
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 0), 300);
  ASSERT_TRUE(grid.Close());
  // A second object starts with an empty cache, so the reads below prove what reached the file.
  CVYKGrid reopened;
  ASSERT_TRUE(reopened.Open(dir.File("grid.grd"), true)) << reopened.GetLastError();
  EXPECT_TRUE(reopened.IsOriginSet());
  int32_t minC, maxC, minR, maxR;
  reopened.GetLevel0Extent(minC, maxC, minR, maxR);
  EXPECT_EQ(minC, 32768);
  EXPECT_EQ(maxC, 32768 + 19);
  EXPECT_EQ(maxR, 32768 + 14);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(reopened.ReadRecord(0, 0, 32768 + i % 20, 32768 + i / 20, i % 32, (i * 7) % 32, rec.data()));
    ASSERT_EQ(Vyk::LE::Get<int32_t>(rec.data() + 1), i + 1);
  }
}

TEST_F(GridFixture, ReadOnlyGridRefusesWrites) {
  Make(1.0, 0, 0.0, 0.0);
  std::vector<uint8_t> rec(41, 1);
  ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 0, 0, rec.data()));
  ASSERT_TRUE(grid.Close());
  const auto before = ReadBytes(dir.File("grid.grd"));
  CVYKGrid ro;
  ASSERT_TRUE(ro.Open(dir.File("grid.grd"), true));
  // The first write aims at a partition that exists, the second at one that would have to be
  // added; both must be refused.
  EXPECT_FALSE(ro.WriteRecord(0, 0, 32768, 32768, 1, 0, rec.data()));
  EXPECT_FALSE(ro.WriteRecord(0, 0, 32769, 32768, 0, 0, rec.data()));
  EXPECT_FALSE(ro.AddLayer("MORE", {0}));
  EXPECT_FALSE(ro.SetOrigin(5, 5, false));
  ro.Close();
  // Comparing whole files would also reveal a header rewritten on Close.
  EXPECT_EQ(ReadBytes(dir.File("grid.grd")), before);
}

TEST_F(GridFixture, WritesOutsideTheIndexRangeAreRefused) {
  Make(1.0, 0, 0.0, 0.0);
  std::vector<uint8_t> rec(41, 1);
  // Each call spoils one argument: 65536 is one past the last column, 32 one past the last cell.
  EXPECT_FALSE(grid.WriteRecord(0, 0, 65536, 32768, 0, 0, rec.data()));
  EXPECT_FALSE(grid.WriteRecord(0, 0, -1, 32768, 0, 0, rec.data()));
  EXPECT_FALSE(grid.WriteRecord(0, 0, 32768, 32768, 32, 0, rec.data()));
  EXPECT_FALSE(grid.WriteRecord(1, 0, 32768, 32768, 0, 0, rec.data()));
  // A refused write must not leave an empty partition behind, even where the partition indices
  // were valid, as in the third call.
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 0), 0);
  EXPECT_EQ(grid.GetLevelPartitionCount(5, 0), 0);
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 6), 0);
}

TEST_F(GridFixture, CreateReusingTheOpenFileEmptiesIt) {
  Make(1.0, 0, 10.0, 20.0);
  std::vector<uint8_t> rec(41, 1);
  ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 0, 0, rec.data()));
  ASSERT_TRUE(grid.Create(dir.File("grid.grd"), 1.0, 0, true));
  EXPECT_EQ(grid.GetLayerCount(), 0);
  EXPECT_FALSE(grid.IsOriginSet());
  // What remains is the 168-byte header, 80 bytes of settings and the 160-byte extension; the
  // layer, index and partition blocks are gone.
  EXPECT_EQ(grid.GetFileSize(), 408.0);
}

// The corrupt-read messages, word for word (the double blank included).
TEST(VYKGridMessages, CorruptReadTexts) {
  EXPECT_EQ(CVYKGrid::CorruptReadMessage(false, "disk error"),
            "CVYKGridPartition::GetBinRecord has generated an error:\ndisk error\nPlease try  to import this file "
            "into a new grid, as this one seems to be corrupted.");
  // With no detail the two texts differ in more than the name: this one keeps its colon and line
  // break, the plural one ends in a full stop.
  EXPECT_EQ(CVYKGrid::CorruptReadMessage(false, ""),
            "CVYKGridPartition::GetBinRecord has generated an error:\nPlease try  to import this file into a new "
            "grid, as this one seems to be corrupted.");
  EXPECT_EQ(CVYKGrid::CorruptReadMessage(true, "disk error"),
            "CVYKGridPartition::GetBinRecords has generated an error:\ndisk error\nPlease try  to import this file "
            "into a new grid, as this one seems to be corrupted.");
  EXPECT_EQ(CVYKGrid::CorruptReadMessage(true, ""),
            "CVYKGridPartition::GetBinRecords has generated an error.\nPlease try  to import this file into a new "
            "grid, as this one seems to be corrupted.");
}

// A damaged partition block opens (the file's structure is sound) but its reads fail with one
// message naming the file; it is never written.
TEST(VYKGridMessages, DamagedPartitionIsReportedOnceAndNeverWritten) {
  struct Case {
    const char* name;
    std::size_t at;
    int32_t value;
    const char* expected;
  };
  // The intact values are kind 3 at +16, the magic at +20 and size 5160 at +24, which is 40 + 1024
  // x 5. A wrong kind and a wrong magic share one text.
  const Case cases[] = {
      {"partition kind", sHandMade::kPartition + 16, 7, "not a partition block"},
      {"partition magic", sHandMade::kPartition + 20, 1, "not a partition block"},
      {"partition size", sHandMade::kPartition + 24, 5161, "has size 5161, not 5160"},
  };
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("damaged.grd");
    auto bytes = sHandMade::Bytes();
    Put<int32_t>(bytes, c.at, c.value);
    WriteBytes(path, bytes);
    // The recorder and its scope come before the grid, so they are still in place when the grid is
    // destroyed.
    Ui::CRecordingUserInterface ui;
    Ui::CScopedUserInterface scope(ui);
    CVYKGrid grid;
    // Opened for writing, so the refused write below is due to the damage and not to a read-only
    // grid.
    ASSERT_TRUE(grid.Open(path, false)) << grid.GetLastError();
    // Filled with 9 so that the zero checked below shows that a failed read clears the buffer.
    uint8_t rec[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(grid.ReadRecord(0, 0, 32768, 32768, 3, 2, rec));
    EXPECT_EQ(rec[0], 0);
    EXPECT_FALSE(grid.ReadRecord(0, 0, 32768, 32768, 4, 2, rec));
    EXPECT_FALSE(grid.WriteRecord(0, 0, 32768, 32768, 3, 2, rec));
    const auto shown = ui.Messages();
    // Two failed reads and a refused write, yet one message: later failures on the same partition
    // stay silent.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Ui::MessageKind::Error);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(shown[0].text.rfind("CVYKGridPartition::GetBinRecord has generated an error:\n" + path + ": ", 0), 0u)
        << shown[0].text;
    EXPECT_NE(shown[0].text.find(c.expected), std::string::npos) << shown[0].text;
    grid.Close();
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

// A worker reading a damaged partition does not show the message itself: it waits for the
// grid's owner thread.
TEST(VYKGridMessages, WorkerThreadMessagesWaitForTheOwner) {
  CTempFolder dir;
  const std::string path = dir.File("damaged.grd");
  auto bytes = sHandMade::Bytes();
  Put<int32_t>(bytes, sHandMade::kPartition + 20, 1);
  WriteBytes(path, bytes);
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true));
  std::thread worker([&] {
    uint8_t rec[5];
    uint8_t run[5 * 8];
    // The multi-record read comes first, so the one message names GetBinRecords; the single read
    // after it adds none.
    EXPECT_FALSE(grid.ReadRecords(0, 0, 32768, 32768, 0, 0, 8, run));
    EXPECT_FALSE(grid.ReadRecord(0, 0, 32768, 32768, 3, 2, rec));
  });
  worker.join();
  EXPECT_TRUE(ui.Messages().empty());
  grid.DeliverPendingMessages();
  const auto shown = ui.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.rfind("CVYKGridPartition::GetBinRecords has generated an error:\n", 0), 0u);
}

// A full disk (here: a file-size limit) makes writes fail: the operations say so, nothing
// crashes, and the level writer's Finish reports the lost records.
TEST(VYKGridWriteFailure, FullDiskIsReportedNotHidden) {
  CTempFolder dir;
  const std::string path = dir.File("full.grd");
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(path, 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(grid.SetOrigin(0, 0, false));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process; ignored, it lets the oversized write return an error.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  // The 41-byte records make a partition of 40 + 1024 x 41 = 42024 bytes, while the file with its
  // layer needs 544. Lowering the soft limit alone allows it to be raised again.
  limit.rlim_cur = 4096;  // room for the header and a layer, not for a partition
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::vector<uint8_t> rec(41, 1);
  const bool written = grid.WriteRecord(0, 0, 32768, 32768, 0, 0, rec.data());
  bool finished;
  {
    // The inner block destroys the writer while the limit still holds. Its point at 100.5 falls in
    // column 32771, another partition than the write above.
    CVYKGridLevelWriter writer(grid, 0, 0);
    writer.Add(100.5, 100.5, {1.0, 0, 0});
    finished = writer.Finish();
  }
  // The limit and the signal handler apply to the whole process, so both are restored before any
  // check can leave the test.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_FALSE(finished);
  EXPECT_NE(grid.GetLastError().find(path), std::string::npos) << grid.GetLastError();
  // With room again the grid still refuses to grow: its header might count blocks the file
  // lacks. The file on disk stays readable.
  EXPECT_FALSE(grid.WriteRecord(0, 0, 32770, 32768, 0, 0, rec.data()));
  EXPECT_FALSE(grid.AddLayer("MORE", {0}));
  grid.Close();
  CVYKGrid reopened;
  ASSERT_TRUE(reopened.Open(path, false)) << reopened.GetLastError();
  EXPECT_EQ(reopened.GetLayerCount(), 1);
  // The write that failed before now succeeds, so the refusal belonged to the old grid object and
  // not to the file.
  EXPECT_TRUE(reopened.WriteRecord(0, 0, 32768, 32768, 0, 0, rec.data()));
}
