// A valid grid file truncated and corrupted at many offsets: opening and walking it either
// works or fails cleanly (no crash, no hang), and nothing is ever written to it.

#include <gtest/gtest.h>

#include <set>

#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLevelWriter.h"
#include "VYKGridTestSupport.h"

using namespace Vyk;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

namespace {

// Two layers, partitions at levels 0, 1 and 2, two partition rows with a gap.
std::vector<uint8_t> ValidGrid(const std::string& path, std::vector<int64_t>& blocks) {
  {
    CVYKGrid grid;
    EXPECT_TRUE(grid.Create(path, 1.0, 0));
    EXPECT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
    EXPECT_TRUE(grid.AddLayer("FLAGS", {0}));
    CVYKGridLevelWriter counts(grid, 0, 0);
    CVYKGridLevelWriter flags(grid, 1, 2);
    for (double x : {0.5, 20.5, 70.5})
      for (double y : {0.5, 40.5}) {
        EXPECT_TRUE(counts.Add(x, y, {1.0, 0, 0}));
        EXPECT_TRUE(flags.Add(x, y, {1.0, 0, 0}));
      }
    EXPECT_TRUE(counts.Finish());
    EXPECT_TRUE(flags.Finish());
    EXPECT_TRUE(grid.RebuildLevels(0, CRealRectPosUp(), nullptr));
    for (int layer = 0; layer < 2; ++layer)
      for (int level = 0; level < kGridLevels; ++level)
        for (const auto* p : grid.GetPartitions(layer, level)) blocks.push_back(p->blockOffset);
    EXPECT_TRUE(grid.Close());
  }
  return ReadBytes(path);
}

// Opens the file and walks every level of every layer by rows, levels 0 and 2 also cell by cell (read-only opens; a
// read-write open is only opened and closed); returns whether it opened.
bool OpenAndWalk(const std::string& path, bool readOnly) {
  CVYKGrid grid;
  if (!grid.Open(path, readOnly)) {
    EXPECT_FALSE(grid.GetLastError().empty());
    return false;
  }
  if (!readOnly) return grid.Close();
  for (int layer = 0; layer < grid.GetLayerCount(); ++layer) {
    std::vector<uint8_t> record(std::max(grid.GetRecordSize(layer), 1));
    for (int level = 0; level < kGridLevels; ++level) {
      CVYKGridIterator it(grid);
      it.Start(level, false, true);
      int column, row;
      if (level == 0 || level == 2)  // the levels filled directly; rows cover all levels
        for (bool more = it.First(column, row); more; more = it.Next(column, row)) it.ReadRecord(layer, record.data());
      // Rows are whole: a damaged index can spread the extent over the full index range, which
      // only the cell walk (existing partitions only) is bounded for.
      if (static_cast<double>(it.GetTotalColumns()) * it.GetTotalRows() > 1e6) continue;
      std::vector<uint8_t> line(static_cast<std::size_t>(it.GetTotalColumns()) * record.size());
      for (bool more = it.FirstRow(row); more; more = it.NextRow(row)) {
        try {
          it.ReadRow(layer, line.data());
        } catch (const File::Exception& e) {
          EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
      }
    }
  }
  grid.Close();
  return true;
}

}  // namespace

TEST(VYKGridFuzz, TruncatedAndCorruptedFilesOpenOrFailCleanlyAndAreNeverWritten) {
  CTempFolder dir;
  const std::string source = dir.File("valid.grd");
  std::vector<int64_t> blocks;
  const std::vector<uint8_t> valid = ValidGrid(source, blocks);
  ASSERT_GT(valid.size(), 544u + 18032u);
  ASSERT_TRUE(OpenAndWalk(source, true));

  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  const std::string path = dir.File("fuzz.grd");
  // Every byte of the header, the layer blocks and the used index entries; every byte of the
  // partition heads; a stride through the rest.
  std::set<std::size_t> offsets;
  for (std::size_t i = 0; i < 544 + 32 + 18 * 12; ++i) offsets.insert(i);
  for (int64_t b : blocks)
    for (std::size_t i = 0; i < 40; ++i) offsets.insert(static_cast<std::size_t>(b) + i);
  for (std::size_t i = 0; i < valid.size(); i += 509) offsets.insert(i);
  int opened = 0, refused = 0;
  for (std::size_t at : offsets) {
    if (at >= valid.size()) continue;
    // Every byte inverted; the top bytes of 32-bit words also set to 0x80 (huge negative counts
    // and offsets).
    for (uint8_t value : {static_cast<uint8_t>(valid[at] ^ 0xFF), static_cast<uint8_t>(0x80)}) {
      if (value == valid[at] || (value == 0x80 && at % 4 != 3)) continue;
      SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(value));
      std::vector<uint8_t> bytes = valid;
      bytes[at] = value;
      WriteBytes(path, bytes);
      for (bool readOnly : {true, false}) (OpenAndWalk(path, readOnly) ? opened : refused)++;
      ASSERT_EQ(ReadBytes(path), bytes) << "the file was written";
    }
  }
  for (std::size_t length = 0; length < valid.size(); length += length < 700 ? 7 : 997) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    std::vector<uint8_t> bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    WriteBytes(path, bytes);
    for (bool readOnly : {true, false}) (OpenAndWalk(path, readOnly) ? opened : refused)++;
    ASSERT_EQ(ReadBytes(path), bytes) << "the file was written";
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}
