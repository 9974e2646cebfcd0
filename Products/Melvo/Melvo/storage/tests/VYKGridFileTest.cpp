// The grid file's bytes: files written by the grid compared with bytes laid out by hand from
// the record tables, a hand-made file read back, damaged files refused with the file named, and
// the file window's bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UserInterface.h"
#include "VYKGrid.h"
#include "VYKGridFile.h"
#include "VYKGridIterator.h"
#include "VYKGridTestSupport.h"

using namespace Vyk;
using namespace GridTest;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

namespace {

void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
  EXPECT_TRUE(diff.first == actual.end()) << "first difference at byte " << (diff.first - actual.begin());
}

// The 408 bytes of a new grid: main header with section 0 counting the settings block at 168,
// the settings block pointing at the extension block at 248, which points back at 168.
std::vector<uint8_t> EmptyGridBytes(double base) {
  std::vector<uint8_t> b(408, 0);
  PutHeader(b, 248, 0.0, 0.0, base);
  PutExtension(b, 248);
  return b;
}

}  // namespace

TEST(VYKGridFileGolden, NewEmptyGridIs408BytesFromTheTables) {
  CTempFolder dir;
  const std::string path = dir.File("new.grd");
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(path, 2.5, 0));
  EXPECT_EQ(grid.GetFileSize(), 408.0);
  ExpectSameBytes(ReadBytes(path), EmptyGridBytes(2.5));
  // Spot checks of the hand layout itself, straight from the tables.
  const auto b = ReadBytes(path);
  EXPECT_EQ(Get<int32_t>(b, 8), 1);          // section 0 counts 1
  EXPECT_EQ(Get<int64_t>(b, 8 + 16), 168);   // its first block
  EXPECT_EQ(Get<int64_t>(b, 168), 248);      // extension offset
  EXPECT_EQ(Get<int64_t>(b, 248 + 8), 168);  // back offset
  EXPECT_EQ(Get<int32_t>(b, 168 + 60), 32768);
}

TEST(VYKGridFileGolden, FirstLayerAndFirstPartitionAreLaidOutAsTheTablesSay) {
  CTempFolder dir;
  const std::string path = dir.File("survey.zlg");
  {
    CVYKGrid grid;
    ASSERT_TRUE(grid.Create(path, 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // After the first layer: section 2 counts 1, first and last 408.
    const auto b = ReadBytes(path);
    ASSERT_EQ(b.size(), 544u);
    EXPECT_EQ(Get<int32_t>(b, 8 + 32 * 2), 1);
    EXPECT_EQ(Get<int64_t>(b, 8 + 32 * 2 + 16), 408);
    EXPECT_EQ(Get<int64_t>(b, 8 + 32 * 2 + 24), 408);

    ASSERT_TRUE(grid.SetOrigin(1000.0, 2000.0, false));
    std::vector<uint8_t> record(41, 0);
    const CVYKGridCodec& codec = grid.GetLayerCodec(0);
    codec.AddValue(record.data(), {1000.0, 2000.0, 1.0}, 1000.25, 2000.75, {-12.5, 0, 0.0});
    ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 0, 0, record.data()));
    ASSERT_TRUE(grid.Close());
  }
  // 544 index block (18032) | 18576 partition block (40 + 1024 x 41 = 42024) | 60600 end
  std::vector<uint8_t> e(60600, 0);
  PutHeader(e, 248, 1000.0, 2000.0, 1.0);
  PutSection(e, 1, 1, 544, 544);
  PutSection(e, 2, 1, 408, 408);
  PutSection(e, 3, 1, 18576, 18576);
  PutExtension(e, 248);
  PutLayer(e, 408, "SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  PutIndexBlockHead(e, 544);
  PutIndexEntry(e, 544 + 32, 32768, 32768, 0, 0, 18576);
  PutPartitionHead(e, 18576, 42024, 1);
  const std::size_t r = 18576 + 40;  // cell (0, 0)
  e[r] = 1;                          // flags
  Put<int32_t>(e, r + 1, 1);         // count
  Put<double>(e, r + 5, -12.5);      // sum
  Put<double>(e, r + 13, 156.25);    // sum of squares
  Put<double>(e, r + 21, -12.5);     // smallest
  Put<double>(e, r + 29, -12.5);     // largest
  e[r + 37] = 64;                    // x of smallest: 0.25 x 256
  e[r + 38] = 64;                    // x of largest
  e[r + 39] = 192;                   // y of smallest: 0.75 x 256
  e[r + 40] = 192;                   // y of largest
  ExpectSameBytes(ReadBytes(path), e);
}

TEST(VYKGridFileHandMade, OpensAndReadsItsRecords) {
  CTempFolder dir;
  const std::string path = dir.File("hand.grd");
  WriteBytes(path, sHandMade::Bytes());
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true)) << grid.GetLastError();
  EXPECT_EQ(grid.GetHeaderId(), 20031124);
  ASSERT_EQ(grid.GetLayerCount(), 1);
  EXPECT_EQ(grid.GetLayerCodec(0).GetName(), "DEPTHS");
  EXPECT_EQ(grid.GetRecordSize(0), 5);
  EXPECT_TRUE(grid.IsOriginSet());
  double x, y;
  grid.GetOrigin(x, y);
  EXPECT_EQ(x, 500.0);
  EXPECT_EQ(y, 600.0);
  EXPECT_EQ(grid.GetCellSize(2), 8.0);
  EXPECT_EQ(grid.GetLevelPartitionCount(0, 0), 1);
  uint8_t rec[5];
  ASSERT_TRUE(grid.ReadRecord(0, 0, 32768, 32768, 3, 2, rec));
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(Vyk::LE::Get<int32_t>(rec + 1), 7);
  ASSERT_TRUE(grid.ReadRecord(0, 0, 32768, 32768, 31, 31, rec));
  EXPECT_EQ(Vyk::LE::Get<int32_t>(rec + 1), 2);
  ASSERT_TRUE(grid.ReadRecord(0, 0, 32768, 32768, 0, 0, rec));
  EXPECT_EQ(rec[0], 0);
  // A partition never written: zero-filled, false.
  std::fill(rec, rec + 5, 0xEE);
  EXPECT_FALSE(grid.ReadRecord(0, 0, 32769, 32768, 0, 0, rec));
  EXPECT_EQ(rec[0], 0);
  EXPECT_FALSE(grid.PartitionExists(0, 32769, 32768));
  EXPECT_TRUE(grid.PartitionExists(0, 32768, 32768));
}

TEST(VYKGridFileGolden, SurveyDataPartitionBlockIs42024Bytes) {
  CTempFolder dir;
  const std::string path = dir.File("size.grd");
  CVYKGrid grid;
  ASSERT_TRUE(grid.Create(path, 1.0, 0));
  ASSERT_TRUE(grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(grid.AddLayer("COUNTDATA", {0, 1}));
  EXPECT_EQ(grid.GetRecordSize(0), 41);
  EXPECT_EQ(grid.GetRecordSize(1), 5);
  ASSERT_TRUE(grid.SetOrigin(0, 0, false));
  std::vector<uint8_t> rec(41, 1);
  const double before = grid.GetFileSize();
  ASSERT_TRUE(grid.WriteRecord(0, 0, 32768, 32768, 0, 0, rec.data()));
  EXPECT_EQ(grid.GetFileSize() - before, 18032.0 + 42024.0);
  ASSERT_TRUE(grid.WriteRecord(1, 2, 32768, 32768, 0, 0, rec.data()));
  EXPECT_EQ(grid.GetFileSize() - before, 18032.0 + 42024.0 + 5160.0);
}

TEST(VYKGridFileGolden, ThousandAndFirstPartitionStartsASecondIndexBlock) {
  CTempFolder dir;
  const std::string path = dir.File("many.grd");
  {
    CVYKGrid grid;
    ASSERT_TRUE(grid.Create(path, 1.0, 0));
    ASSERT_TRUE(grid.AddLayer("FLAGS", {0}));  // 1-byte records: 1064-byte partition blocks
    ASSERT_TRUE(grid.SetOrigin(0, 0, false));
    const uint8_t one = 1;
    for (int i = 0; i < 1001; ++i) ASSERT_TRUE(grid.WriteRecord(0, 0, 32768 + i, 32768, 0, 0, &one));
    ASSERT_TRUE(grid.Close());
  }
  const auto b = ReadBytes(path);
  EXPECT_EQ(Get<int32_t>(b, 8 + 32 * 1), 2);     // two index blocks
  EXPECT_EQ(Get<int32_t>(b, 8 + 32 * 3), 1001);  // partitions
  const int64_t first = Get<int64_t>(b, 8 + 32 * 1 + 16);
  const int64_t second = Get<int64_t>(b, 8 + 32 * 1 + 24);
  EXPECT_EQ(first, 544);
  EXPECT_EQ(Get<int64_t>(b, first), second);  // chained
  // The 1001st partition came after 1000 blocks of 1064 bytes and the second index block.
  EXPECT_EQ(second, 544 + 18032 + 1000 * 1064);
  EXPECT_EQ(Get<int32_t>(b, second + 32), 32768 + 1000);
  EXPECT_EQ(Get<int64_t>(b, second + 32 + 10), second + 18032);
  EXPECT_EQ(Get<int32_t>(b, second + 32 + 18), 0);  // the second entry is empty
  EXPECT_EQ(Get<int32_t>(b, 168 + 64), 32768 + 1000);  // largest level-0 column

  CVYKGrid reopened;
  ASSERT_TRUE(reopened.Open(path, true)) << reopened.GetLastError();
  EXPECT_EQ(reopened.GetLevelPartitionCount(0, 0), 1001);
  uint8_t v = 0;
  EXPECT_TRUE(reopened.ReadRecord(0, 0, 32768 + 1000, 32768, 0, 0, &v));
  EXPECT_EQ(v, 1);
}

// Each damage of the hand-made file is refused on open, naming the file and what is wrong.
TEST(VYKGridFileCorrupt, DamagedStructuresAreRefusedNamingTheFile) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* expected;
  };
  using H = sHandMade;
  const Case cases[] = {
      {"settings magic 20030827", [](auto& b) { Put<int32_t>(b, 168 + 20, 20030827); }, "settings block"},
      {"settings kind 2", [](auto& b) { Put<int32_t>(b, 168 + 16, 2); }, "settings block"},
      {"file magic", [](auto& b) { Put<int32_t>(b, 0, 20031125); }, "not a grid file"},
      {"section count 4", [](auto& b) { Put<int32_t>(b, 4, 4); }, "sections"},
      {"extension magic", [](auto& b) { Put<int32_t>(b, 248 + 20, 1); }, "extension block"},
      {"extension offset past the end", [](auto& b) { Put<int64_t>(b, 168, 1 << 30); }, "extension block"},
      {"base cell size 0", [](auto& b) { Put<double>(b, 168 + 48, 0.0); }, "base cell size"},
      {"layer count 2", [](auto& b) { Put<int32_t>(b, 8 + 32 * 2, 2); }, "layer block 1"},
      {"layer count huge", [](auto& b) { Put<int32_t>(b, 8 + 32 * 2, 1 << 30); }, "layers"},
      {"layer field count 37", [](auto& b) { Put<int32_t>(b, H::kLayer + 96, 37); }, "record fields"},
      {"layer field count 0", [](auto& b) { Put<int32_t>(b, H::kLayer + 96, 0); }, "record fields"},
      {"layer field number 12", [](auto& b) { b[H::kLayer + 101] = 12; }, "above 11"},
      {"layer name unterminated", [](auto& b) { std::fill(b.begin() + H::kLayer + 32, b.begin() + H::kLayer + 96, 'A'); }, "not terminated"},
      {"layer block magic", [](auto& b) { Put<int32_t>(b, H::kLayer + 20, 7); }, "not a layer block"},
      {"entry level 6", [](auto& b) { b[H::kIndex + 32 + 8] = 6; }, "level 6"},
      {"entry layer 1", [](auto& b) { b[H::kIndex + 32 + 9] = 1; }, "layer 1"},
      {"entry column 65536", [](auto& b) { Put<int32_t>(b, H::kIndex + 32, 65536); }, "column 65536"},
      {"entry row -1", [](auto& b) { Put<int32_t>(b, H::kIndex + 32 + 4, -1); }, "row -1"},
      {"entry offset past the end", [](auto& b) { Put<int64_t>(b, H::kIndex + 32 + 10, H::kLength - 100); }, "outside the file"},
      {"no index block for the partition", [](auto& b) { PutSection(b, 1, 0, 0, 0); }, "partition-index blocks"},
      {"index block magic", [](auto& b) { Put<int32_t>(b, H::kIndex + 20, 5); }, "not a partition-index block"},
      {"partition count huge", [](auto& b) { Put<int32_t>(b, 8 + 32 * 3, 0x7fffffff); }, "partitions"},
      {"negative section count", [](auto& b) { Put<int32_t>(b, 8 + 32 * 1, -1); }, "counts -1"},
      {"section offset past the end", [](auto& b) { Put<int64_t>(b, 8 + 32 * 3 + 24, 1 << 30); }, "outside the file"},
      {"truncated header", [](auto& b) { b.resize(200); }, "too short"},
  };
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("damaged.grd");
    auto bytes = sHandMade::Bytes();
    c.damage(bytes);
    WriteBytes(path, bytes);
    for (bool readOnly : {true, false}) {
      CVYKGrid grid;
      EXPECT_FALSE(grid.Open(path, readOnly));
      EXPECT_FALSE(grid.IsOpen());
      EXPECT_EQ(grid.GetLayerCount(), 0);
      EXPECT_NE(grid.GetLastError().find(path), std::string::npos) << grid.GetLastError();
      EXPECT_NE(grid.GetLastError().find(c.expected), std::string::npos) << grid.GetLastError();
    }
    EXPECT_EQ(ReadBytes(path), bytes);  // nothing written
  }
}

// A grid without level-0 partitions is walked over the extent its settings block keeps at
// offsets 228 to 243 (smallest and largest column, smallest and largest row). Indices outside
// 0..65535 or a first beyond its last are damage: refused at open, naming the file.
TEST(VYKGridFileCorrupt, EmptyGridWithDamagedExtentIsRefused) {
  struct Case {
    const char* name;
    int32_t minColumn, maxColumn, minRow, maxRow;
  };
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const Case cases[] = {
      {"extreme columns", kMin, kMax, 32768, 32768},
      {"extreme rows", 32768, 32768, kMin, kMax},
      {"all extreme", kMin, kMax, kMin, kMax},
      {"negative first column", -1, 32768, 32768, 32768},
      {"last column 65536", 32768, 65536, 32768, 32768},
      {"negative first row", 32768, 32768, -5, 32768},
      {"last row past the range", 32768, 32768, 32768, 1 << 20},
      {"columns reversed", 40000, 30000, 32768, 32768},
      {"rows reversed", 32768, 32768, 32769, 32768},
      {"all zero but reversed rows", 0, 0, 1, 0},
  };
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("extent.grd");
    auto bytes = EmptyGridBytes(1.0);
    Put<int32_t>(bytes, 228, c.minColumn);
    Put<int32_t>(bytes, 232, c.maxColumn);
    Put<int32_t>(bytes, 236, c.minRow);
    Put<int32_t>(bytes, 240, c.maxRow);
    WriteBytes(path, bytes);
    for (bool readOnly : {true, false}) {
      CVYKGrid grid;
      EXPECT_FALSE(grid.Open(path, readOnly));
      EXPECT_FALSE(grid.IsOpen());
      EXPECT_NE(grid.GetLastError().find(path), std::string::npos) << grid.GetLastError();
      EXPECT_NE(grid.GetLastError().find("level-0 extent"), std::string::npos) << grid.GetLastError();
    }
    EXPECT_EQ(ReadBytes(path), bytes);  // nothing written
  }
}

// Extents inside the index range open, and walks over them stay bounded: the new grid's own
// extent (one partition at 32768) and the widest one the range allows.
TEST(VYKGridFileCorrupt, EmptyGridWithValidExtentOpensAndWalks) {
  struct Case {
    const char* name;
    int32_t minColumn, maxColumn, minRow, maxRow;
    int columns, rows;  // cells of a level-0 walk that does not skip missing partitions
  };
  const Case cases[] = {
      {"new grid", 32768, 32768, 32768, 32768, 32, 32},
      {"one corner", 0, 0, 65535, 65535, 32, 32},
      {"whole index range", 0, 65535, 0, 65535, 65536 * 32, 65536 * 32},
  };
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("empty.grd");
    auto bytes = EmptyGridBytes(1.0);
    Put<int32_t>(bytes, 228, c.minColumn);
    Put<int32_t>(bytes, 232, c.maxColumn);
    Put<int32_t>(bytes, 236, c.minRow);
    Put<int32_t>(bytes, 240, c.maxRow);
    WriteBytes(path, bytes);
    CVYKGrid grid;
    ASSERT_TRUE(grid.Open(path, true)) << grid.GetLastError();
    int32_t minColumn, maxColumn, minRow, maxRow;
    grid.GetLevel0Extent(minColumn, maxColumn, minRow, maxRow);
    EXPECT_EQ(minColumn, c.minColumn);
    EXPECT_EQ(maxRow, c.maxRow);
    for (int level = 0; level < kGridLevels; ++level) {
      CVYKGridIterator walk(grid);
      walk.Start(level, false, true);  // nothing exists: the walk ends at once
      int column, row;
      EXPECT_FALSE(walk.First(column, row));
    }
    CVYKGridIterator walk(grid);
    walk.Start(0, true, false);
    EXPECT_EQ(walk.GetTotalColumns(), c.columns);
    EXPECT_EQ(walk.GetTotalRows(), c.rows);
    int column, row;
    ASSERT_TRUE(walk.First(column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, c.rows - 1);  // top-down: the last row first
  }
}

TEST(VYKGridFileCorrupt, MissingFileIsRefused) {
  CTempFolder dir;
  CVYKGrid grid;
  EXPECT_FALSE(grid.Open(dir.File("absent.grd"), true));
  EXPECT_NE(grid.GetLastError().find("absent.grd"), std::string::npos);
}

TEST(VYKGridFileWindow, LimitedWindowRefusesASeekOneBytePastItsLength) {
  CTempFolder dir;
  const std::string path = dir.File("window.bin");
  std::vector<uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  WriteBytes(path, bytes);
  CVYKGridFile file;
  ASSERT_TRUE(file.Open(path, CFile64::Access::Read, CFile64::Share::DenyNone, CFile64::Disposition::OpenExisting));
  auto window = file.OpenWindow(100, true, 50);
  EXPECT_EQ(window->GetPosition(), 100);
  EXPECT_EQ(window->Seek(50, CFile64::From::Begin), 50);
  EXPECT_EQ(window->Seek(51, CFile64::From::Begin), -1);
  EXPECT_EQ(window->GetPosition(), 150);  // not moved
  EXPECT_EQ(window->Seek(-1, CFile64::From::Begin), -1);
  EXPECT_EQ(window->Seek(10, CFile64::From::End), 40);  // base + length - offset
  EXPECT_EQ(window->SeekToBase(), 0);
  uint8_t buf[80];
  EXPECT_EQ(window->Read(buf, sizeof buf), 50u);  // reads stop at the limit
  EXPECT_EQ(buf[0], 100);
  EXPECT_EQ(buf[49], 149);
  // Unlimited: a seek from the end is the offset from the start of the file.
  auto open = file.OpenWindow(100, false, 0);
  EXPECT_EQ(open->Seek(300, CFile64::From::End), 200);
  EXPECT_EQ(open->GetPosition(), 300);
  // Windows share the descriptor but not the position.
  EXPECT_EQ(file.GetPosition(), 0);
}

TEST(VYKGridFileLocking, SecondWriterIsRefusedReadersAreNot) {
  CTempFolder dir;
  const std::string path = dir.File("locked.grd");
  CVYKGrid writer;
  ASSERT_TRUE(writer.Create(path, 1.0, 0));
  CVYKGrid second;
  EXPECT_FALSE(second.Open(path, false));
  EXPECT_NE(second.GetLastError().find(path), std::string::npos);
  CVYKGrid reader;
  EXPECT_TRUE(reader.Open(path, true));
}

TEST(VYKGridFileLayers, NamesAreCutWholeCharactersAndOldCodePageNamesRead) {
  CTempFolder dir;
  const std::string path = dir.File("names.grd");
  {
    CVYKGrid grid;
    ASSERT_TRUE(grid.Create(path, 1.0, 0));
    // 62 ASCII bytes, then a two-byte character that would straddle byte 63.
    ASSERT_TRUE(grid.AddLayer(std::string(62, 'a') + "\xC3\xA9" + "tail", {0, 1}));
    EXPECT_EQ(grid.GetLayerCodec(0).GetName(), std::string(62, 'a'));
    ASSERT_TRUE(grid.AddLayer(std::string(70, 'b'), {0}));
    EXPECT_EQ(grid.GetLayerCodec(1).GetName(), std::string(63, 'b'));
    EXPECT_FALSE(grid.AddLayer("EMPTY", {}));
    EXPECT_FALSE(grid.AddLayer("BAD", {3, 12}));
    EXPECT_EQ(grid.GetLayerCount(), 2);
  }
  auto bytes = ReadBytes(path);
  EXPECT_EQ(bytes[408 + 32 + 62], 0);  // terminated where it was cut
  // A name in the Windows code page (0xE9 is e acute) reads as UTF-8.
  auto hand = sHandMade::Bytes();
  hand[sHandMade::kLayer + 32 + 6] = 0xE9;  // "DEPTHS\xE9"
  WriteBytes(path, hand);
  CVYKGrid grid;
  ASSERT_TRUE(grid.Open(path, true)) << grid.GetLastError();
  EXPECT_EQ(grid.GetLayerCodec(0).GetName(), "DEPTHS\xC3\xA9");
  EXPECT_EQ(grid.FindLayer("DEPTHS\xC3\xA9"), 0);
}
