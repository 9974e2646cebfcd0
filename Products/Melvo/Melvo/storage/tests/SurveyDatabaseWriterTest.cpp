#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HdrList.h"
#include "HdrTestDatabase.h"
#include "SurveyDatabaseWriter.h"
#include "TempFolder.h"
#include "VYKFile.h"

namespace {

using Vyk::Test::CTempFolder;

// A list of three records: a setting (139, float 17.5), a pair of int32 (129: 1, 2) and an id
// the length table does not know (300, two bytes).
void FillList(Vyk::CHdrList& list) {
  const uint8_t setting[4] = {0x00, 0x00, 0x8C, 0x41};  // 17.5f
  list.AddRecord(139, 4, setting, 7);
  const uint8_t pair[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  list.AddRecord(129, 8, pair, 0);
  const uint8_t odd[2] = {0xAB, 0xCD};
  list.AddRecord(300, 2, odd, 42);
}

// The same database laid out by hand from the format's tables.
const std::vector<uint8_t> kGolden = {
    0x01, 0x00, 0x00, 0x00,                          // one block
    0x21, 0x00, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00,  // block 33, 53 bytes: 17 + 21 + 15
    // 139: length 4, type 0, id 139, 17.5f, value 7
    0x04, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8C, 0x41, 0x07, 0x00, 0x00, 0x00,
    // 129: length 8, type 0, id 129, 1, 2, value 0
    0x08, 0x00, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00,
    // 300: length 2, type 0, id 300, AB CD, value 42
    0x02, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0xAB, 0xCD, 0x2A, 0x00, 0x00, 0x00,
};

TEST(SurveyDatabaseWriter, WritesTheGoldenBytes) {
  CTempFolder folder("dbwriter");
  Vyk::CHdrList list;
  FillList(list);
  Vyk::CSurveyDatabaseWriter writer;
  const std::string path = folder.File("default.db");
  ASSERT_TRUE(writer.Write(path, list)) << writer.Error();
  EXPECT_EQ(Vyk::Test::ReadBytes(path), kGolden);
  // Only the database is left in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "default.db");
  }
  EXPECT_EQ(files, 1);

  // An empty list: the block with no records.
  Vyk::CHdrList empty;
  ASSERT_TRUE(writer.Write(folder.File("empty.db"), empty)) << writer.Error();
  EXPECT_EQ(Vyk::Test::ReadBytes(folder.File("empty.db")),
            (std::vector<uint8_t>{1, 0, 0, 0, 33, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SurveyDatabaseWriter, ReadsBackAndWritesEveryRecordAsTypeZero) {
  // A hand-made database whose header records carry type 5, among other blocks (observation
  // events among them, so that the records keep their values).
  CTempFolder folder("dbwriter");
  HdrTest::CHeaderBlock block;
  block.Current(139, HdrTest::CRecord(4).Put<float>(0, 17.5f), 7, 5)
      .Current(129, HdrTest::CRecord(8).Put<int32_t>(0, 1).Put<int32_t>(4, 2), 0, 5)
      .Current(300, HdrTest::CRecord(2).Put<uint8_t>(0, 0xAB).Put<uint8_t>(1, 0xCD), 42, 5);
  const std::string source =
      HdrTest::CDatabase().Block(7, {}).Block(27, {9, 9, 9}).Block(33, block).Block(35, {1}).WriteTo(folder, "source.db");

  Vyk::CVYKFile file;
  ASSERT_TRUE(file.Open(source));
  Vyk::CHdrList list;
  ASSERT_TRUE(list.Load(file, false)) << list.LoadError();
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetEntry(0).type, 5);

  Vyk::CSurveyDatabaseWriter writer;
  const std::string copy = folder.File("copy.db");
  ASSERT_TRUE(writer.Write(copy, list)) << writer.Error();
  EXPECT_EQ(Vyk::Test::ReadBytes(copy), kGolden);

  // And our reader reads the written database (without observation events: values -1).
  Vyk::CVYKFile written;
  ASSERT_TRUE(written.Open(copy));
  Vyk::CHdrList again;
  ASSERT_TRUE(again.Load(written, false)) << again.LoadError();
  ASSERT_EQ(again.GetCount(), 3);
  EXPECT_EQ(again.GetSetting(), 17.5);
  EXPECT_EQ(again.GetEntry(2).id, 300);
  EXPECT_EQ(again.GetEntry(2).value, -1);
}

TEST(SurveyDatabaseWriter, NeverTouchesAnExistingDatabase) {
  CTempFolder folder("dbwriter");
  Vyk::CHdrList list;
  FillList(list);
  Vyk::CSurveyDatabaseWriter writer;

  const std::string path = folder.File("survey.db");
  const std::vector<uint8_t> old = {1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
  Vyk::Test::WriteBytes(path, old);
  EXPECT_FALSE(writer.Write(path, list));
  EXPECT_NE(writer.Error().find(path), std::string::npos) << writer.Error();
  EXPECT_EQ(Vyk::Test::ReadBytes(path), old);

  // A dangling link counts as existing too: nothing is written through it.
  const std::string link = folder.File("link.db");
  std::filesystem::create_symlink(folder.File("target.db"), link);
  EXPECT_FALSE(writer.Write(link, list));
  EXPECT_FALSE(std::filesystem::exists(folder.File("target.db")));

  // A folder that cannot be written: a clear failure, no file.
  const std::string missing = folder.File("no/such/folder/survey.db");
  EXPECT_FALSE(writer.Write(missing, list));
  EXPECT_NE(writer.Error().find("survey.db"), std::string::npos) << writer.Error();
  EXPECT_FALSE(std::filesystem::exists(missing));

  // Nothing but the three names above is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
