// The survey database block file: the hand-made layout checked against bytes computed from the
// format's table, and the block search over sound and damaged files.

#include <gtest/gtest.h>

#include "FileException.h"
#include "HdrTestDatabase.h"
#include "VYKFile.h"

using namespace HdrTest;
using Vyk::CVYKFile;
using Vyk::FindDatabaseBlock;

namespace {

class VYKFileTest : public ::testing::Test {
 protected:
  // Opens bytes written to a file.
  CVYKFile& Open(const std::vector<uint8_t>& bytes) {
    const std::string path = m_folder.File("survey.db");
    Vyk::Test::WriteBytes(path, bytes);
    EXPECT_TRUE(m_file.Open(path));
    return m_file;
  }
  Vyk::Test::CTempFolder m_folder{"vykfiletest"};
  CVYKFile m_file;
};

TEST_F(VYKFileTest, HandMadeDatabaseHasTheFormatsBytes) {
  // Count 2; block 7 without payload; block 33 with one record 139 (float 12.5, value 7).
  const std::vector<uint8_t> expected = {
      0x02, 0x00, 0x00, 0x00,                          // block count
      0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // block 7, size 0
      0x21, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00,  // block 33, size 17
      0x04, 0x00, 0x00, 0x00,                          // record length 4
      0x00,                                            // record type
      0x8B, 0x00, 0x00, 0x00,                          // record id 139
      0x00, 0x00, 0x48, 0x41,                          // 12.5f
      0x07, 0x00, 0x00, 0x00,                          // record value
  };
  const auto bytes = CDatabase()
                         .Block(7, std::vector<uint8_t>{})
                         .Block(33, CHeaderBlock().Current(139, CRecord(4).Put<float>(0, 12.5f), 7))
                         .Bytes();
  EXPECT_EQ(bytes, expected);

  // An older-form record: id, data, two values.
  const std::vector<uint8_t> older = {0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x41,
                                      0x05, 0x00, 0x00, 0x00, 0xFA, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(CHeaderBlock().Older(139, CRecord(4).Put<float>(0, 12.5f), 5, -6).Bytes(), older);
}

TEST_F(VYKFileTest, FindsTheFirstBlockOfANumberAtItsHead) {
  // Blocks 7 (4 bytes), 33 (0 bytes), 33 (2 bytes), laid out by hand.
  const std::vector<uint8_t> bytes = {
      0x03, 0x00, 0x00, 0x00,                                                  // count 3
      0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD,  // at 4
      0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // at 16
      0x21, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02,              // at 24
  };
  CVYKFile& file = Open(bytes);
  ASSERT_TRUE(FindDatabaseBlock(file, 33));
  EXPECT_EQ(file.GetPosition(), 16);
  ASSERT_TRUE(FindDatabaseBlock(file, 7));
  EXPECT_EQ(file.GetPosition(), 4);
  EXPECT_FALSE(FindDatabaseBlock(file, 1));
  EXPECT_EQ(file.GetPosition(), 0);
}

TEST_F(VYKFileTest, ABlockOfSizeZeroIsSteppedOverByItsHead) {
  CVYKFile& file = Open(CDatabase().Block(5, std::vector<uint8_t>{}).Block(9, {1, 2, 3}).Bytes());
  ASSERT_TRUE(FindDatabaseBlock(file, 9));
  EXPECT_EQ(file.GetPosition(), 4 + 8);
}

TEST_F(VYKFileTest, EmptyAndOversizedCatalogues) {
  {
    SCOPED_TRACE("count 0");
    CVYKFile& file = Open(CDatabase().Bytes());
    for (int32_t n : {1, 7, 33}) {
      file.Seek(3, CVYKFile::SeekFrom::Begin);
      EXPECT_FALSE(FindDatabaseBlock(file, n));
      EXPECT_EQ(file.GetPosition(), 0);
    }
  }
  {
    SCOPED_TRACE("count 10001");
    CVYKFile& file = Open(CDatabase().Block(33, {1, 2}).Block(1, {}).Block(7, {}).Count(10001).Bytes());
    for (int32_t n : {1, 7, 33}) EXPECT_FALSE(FindDatabaseBlock(file, n));
    EXPECT_EQ(file.GetPosition(), 4);  // stays after the count
  }
  {
    SCOPED_TRACE("count 10000 is still walked");
    CVYKFile& file = Open(CDatabase().Block(33, {1, 2}).Count(10000).Bytes());
    EXPECT_TRUE(FindDatabaseBlock(file, 33));
  }
}

// Damaged walks end without finding anything and leave the file at 0.
TEST_F(VYKFileTest, DamagedWalksEndNotFound) {
  struct sCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const sCase cases[] = {
      {"file shorter than its count", {0x01, 0x00}},
      {"count larger than the blocks", CDatabase().Block(5, {1}).Count(3).Bytes()},
      {"block head cut short", [] {
         auto b = CDatabase().Block(5, {1}).Count(2).Bytes();
         b.insert(b.end(), {0x21, 0x00, 0x00});
         return b;
       }()},
      // A negative size would step back onto the count and read a block 33 out of it.
      {"negative size", CDatabase().Count(33).BlockWithSize(5, -12, {}).Block(7, {}).Bytes()},
      {"size past the end of the file", CDatabase().BlockWithSize(5, 1000, {1, 2}).Block(33, {}).Bytes()},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    CVYKFile& file = Open(c.bytes);
    file.Seek(2, CVYKFile::SeekFrom::Begin);
    EXPECT_FALSE(FindDatabaseBlock(file, 33));
    EXPECT_EQ(file.GetPosition(), 0);
  }
}

TEST_F(VYKFileTest, ABlockWhosePayloadRunsPastTheEndIsStillFoundByItsNumber) {
  CVYKFile& file = Open(CDatabase().Block(7, {}).BlockWithSize(33, 500, {1, 2, 3}).Bytes());
  ASSERT_TRUE(FindDatabaseBlock(file, 33));
  EXPECT_EQ(file.GetPosition(), 12);
  uint8_t buffer[64];
  file.Seek(8, CVYKFile::SeekFrom::Current);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  file.Seek(12 + 8, CVYKFile::SeekFrom::Begin);
  try {
    file.ReadExactly(buffer, sizeof buffer);
    FAIL() << "no exception";
  } catch (const Vyk::File::UnexpectedEOF& e) {
    EXPECT_EQ(e.fileName(), m_folder.File("survey.db"));
    EXPECT_EQ(file.GetPosition(), 12 + 8);
  }
}

TEST_F(VYKFileTest, OpensReadOnlyAndNeverCreates) {
  CVYKFile file;
  EXPECT_FALSE(file.Open(m_folder.File("missing.db")));
  EXPECT_FALSE(std::filesystem::exists(m_folder.File("missing.db")));
  EXPECT_FALSE(file.Open(m_folder.Path().string()));  // a folder is not a database
  const auto bytes = CDatabase().Block(33, {9}).Bytes();
  CVYKFile& opened = Open(bytes);
  EXPECT_EQ(opened.GetFileTitle(), "survey.db");
  EXPECT_EQ(opened.GetLength(), static_cast<int64_t>(bytes.size()));
  EXPECT_THROW(opened.Seek(-1, CVYKFile::SeekFrom::Begin), Vyk::File::Exception);
  FindDatabaseBlock(opened, 33);
  EXPECT_EQ(Vyk::Test::ReadBytes(m_folder.File("survey.db")), bytes);
}

}  // namespace
