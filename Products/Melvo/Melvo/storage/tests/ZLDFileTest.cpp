// The block file: header layout, block chains, magic checks, locking and read-only opening.

#include <gtest/gtest.h>

#include "ZLD.h"
#include "ZLDFile.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

void ExpectEntry(const std::vector<uint8_t>& b, int i, int32_t count, int32_t type, int32_t version, int64_t first,
                 int64_t last) {
  SCOPED_TRACE("entry " + std::to_string(i));
  const std::size_t p = 8 + 28 * static_cast<std::size_t>(i);
  EXPECT_EQ(Get<int32_t>(b, p + 0), count);
  EXPECT_EQ(Get<int32_t>(b, p + 4), type);
  EXPECT_EQ(Get<int32_t>(b, p + 8), version);
  EXPECT_EQ(Get<int64_t>(b, p + 12), first);
  EXPECT_EQ(Get<int64_t>(b, p + 20), last);
}

}  // namespace

// A new, empty model, built by hand from the record tables: file header with two block types
// (100 model header, 111 model information), the 82-byte header and the 256-byte information.
TEST(ZLDFileGolden, NewEmptyModelIsByteForByteTheLayout) {
  CTempFolder dir;
  const std::string path = dir.File("empty.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path));
    model.Close();
  }
  std::vector<uint8_t> expected(1408 + 28 + 82 + 28 + 256, 0);
  Put<int32_t>(expected, 0, 20090618);
  Put<int32_t>(expected, 4, 2);
  // entry 0: type 100
  Put<int32_t>(expected, 8, 1);
  Put<int32_t>(expected, 12, 100);
  Put<int32_t>(expected, 16, 20050225);
  Put<int64_t>(expected, 20, 1408);
  Put<int64_t>(expected, 28, 1408);
  // entry 1: type 111
  Put<int32_t>(expected, 36, 1);
  Put<int32_t>(expected, 40, 111);
  Put<int32_t>(expected, 44, 20101021);
  Put<int64_t>(expected, 48, 1518);
  Put<int64_t>(expected, 56, 1518);
  // block 100 at 1408: next 0, previous 0, type, version, size 82
  Put<int32_t>(expected, 1408 + 16, 100);
  Put<int32_t>(expected, 1408 + 20, 20050225);
  Put<int32_t>(expected, 1408 + 24, 82);
  const std::vector<uint8_t> header = EmptyModelHeader();
  std::copy(header.begin(), header.end(), expected.begin() + 1436);
  // block 111 at 1518 = 1436 + 82
  Put<int32_t>(expected, 1518 + 16, 111);
  Put<int32_t>(expected, 1518 + 20, 20101021);
  Put<int32_t>(expected, 1518 + 24, 256);
  // payload at 1546: 256 zero bytes (TPE model, no spot soundings)

  const std::vector<uint8_t> actual = ReadBytes(path);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
}

TEST(ZLDFileGolden, QModelStoresItsNameInTheModelInformation) {
  CTempFolder dir;
  const std::string path = dir.File("q.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.CreateWithQName(path, std::string("Uncertainty-of-the-depth")));  // 24 characters
    EXPECT_FALSE(model.IsTpeEnabled());
  }
  const std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 1802u);
  const std::size_t info = 1546;
  EXPECT_EQ(b[info], 19);
  const std::u16string name = u"Uncertainty-of-the-";
  for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(Get<char16_t>(b, info + 1 + 2 * i), name[i]) << i;
  for (std::size_t i = 39; i < 256; ++i) EXPECT_EQ(b[info + i], 0) << i;

  CZLD reopened;
  ASSERT_TRUE(reopened.Open(path, true));
  EXPECT_EQ(reopened.GetQValueName(), name);
  EXPECT_FALSE(reopened.IsTpeEnabled());
}

TEST(ZLDFile, NewFileIsTheBareHeaderAndBlocksChainAtTheEnd) {
  CTempFolder dir;
  const std::string path = dir.File("blocks.zld");
  CZLDFile file;
  ASSERT_TRUE(file.Create(path));
  EXPECT_EQ(ReadBytes(path), [] {
    std::vector<uint8_t> b(1408, 0);
    Put<int32_t>(b, 0, 20090618);
    return b;
  }());

  EXPECT_EQ(file.AppendBlock(107, 20050225, 10), 1408 + 28);
  EXPECT_EQ(file.AppendBlock(107, 20050225, 10), 1408 + 38 + 28);
  ASSERT_TRUE(file.WriteFileHeader());
  const std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 1408u + 2 * 38);
  ExpectEntry(b, 0, 2, 107, 20050225, 1408, 1446);
  EXPECT_EQ(Get<int64_t>(b, 1408), 1446);  // first block's next is patched
  EXPECT_EQ(Get<int64_t>(b, 1408 + 8), 0);  // and its previous stays 0
  EXPECT_EQ(Get<int64_t>(b, 1446), 0);
  EXPECT_EQ(Get<int64_t>(b, 1446 + 8), 1408);
  EXPECT_EQ(Get<int32_t>(b, 1446 + 24), 10);

  CZLDBlockCursor cursor(file, 107);
  EXPECT_EQ(cursor.First(), 1436);
  EXPECT_EQ(cursor.Next(), 1474);
  EXPECT_EQ(cursor.Next(), 0);
  EXPECT_EQ(cursor.Last(), 1474);
}

TEST(ZLDFile, FiftyBlockTypesAtMost) {
  CTempFolder dir;
  CZLDFile file;
  ASSERT_TRUE(file.Create(dir.File("types.zld")));
  for (int t = 0; t < 50; ++t) ASSERT_NE(file.AppendBlock(200 + t, 1, 4), 0) << t;
  EXPECT_EQ(file.FindOrAddBlockType(999, 1), -1);
  EXPECT_EQ(file.AppendBlock(999, 1, 4), 0);
  EXPECT_NE(file.AppendBlock(200, 1, 4), 0);
  EXPECT_EQ(file.GetBlockCount(200), 2);
}

TEST(ZLDFile, MagicDecidesWhetherTheFileOpens) {
  struct Case {
    int32_t magic;
    bool opens;
  };
  const Case cases[] = {{20090618, true}, {20050315, true}, {20090619, false}, {0, false}, {-1, false}};
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    const std::string path = dir.File("magic.zld");
    std::vector<uint8_t> bytes(1408, 0);
    Put<int32_t>(bytes, 0, c.magic);
    WriteBytes(path, bytes);
    CZLDFile file;
    bool isModel = false;
    int32_t magic = 0;
    EXPECT_EQ(file.OpenAndProbe(path, false, isModel, magic), c.opens);
    EXPECT_EQ(isModel, c.opens);
    EXPECT_EQ(magic, c.magic);
    file.Close();
    // A refused file is never written to, also not by the close that follows.
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

TEST(ZLDFile, SecondWriterIsRefusedReadersAreNot) {
  CTempFolder dir;
  const std::string path = dir.File("locked.zld");
  CZLDFile writer;
  ASSERT_TRUE(writer.Create(path));
  CZLDFile second;
  EXPECT_FALSE(second.Open(path, false));
  EXPECT_FALSE(second.Create(path));
  EXPECT_EQ(ReadBytes(path).size(), 1408u);  // the refused create did not truncate
  CZLDFile reader;
  EXPECT_TRUE(reader.Open(path, true));
  reader.Close();  // closing the reader keeps the writer's lock
  EXPECT_FALSE(second.Open(path, false));
  writer.Close();
  EXPECT_TRUE(second.Open(path, false));
}

TEST(ZLDFile, ReadOnlyRefusesEveryWrite) {
  CTempFolder dir;
  const std::string path = dir.File("ro.zld");
  {
    CZLDFile f;
    ASSERT_TRUE(f.Create(path));
  }
  const std::vector<uint8_t> before = ReadBytes(path);
  CZLDFile file;
  ASSERT_TRUE(file.Open(path, true));
  EXPECT_FALSE(file.WriteFileHeader());
  EXPECT_FALSE(file.WriteAt(0, "x", 1));
  EXPECT_EQ(file.AppendBlock(107, 1, 8), 0);
  file.Close();
  EXPECT_EQ(ReadBytes(path), before);
}

// A file that cannot be opened is not shown to be something else: is-model stays true (it is
// set before anything is tried) and the magic is 0. Only a file that was opened and read can
// prove it false.
TEST(ZLDFile, FileThatCannotBeOpenedLeavesIsModelTrue) {
  CTempFolder dir;
  CZLDFile file;
  bool isModel = false;
  int32_t magic = 7;
  EXPECT_FALSE(file.OpenAndProbe(dir.File("none.zld"), true, isModel, magic));
  EXPECT_TRUE(isModel);
  EXPECT_EQ(magic, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.zld")));

  // Held by another writer: the open is refused before anything is read.
  const std::string path = dir.File("held.zld");
  CZLDFile writer;
  ASSERT_TRUE(writer.Create(path));
  isModel = false;
  magic = 7;
  EXPECT_FALSE(file.OpenAndProbe(path, false, isModel, magic));
  EXPECT_TRUE(isModel);
  EXPECT_EQ(magic, 0);

  // Opened, but shorter than the magic word: not a model.
  const std::string tiny = dir.File("tiny.zld");
  WriteBytes(tiny, {0x01, 0x02});
  EXPECT_FALSE(file.OpenAndProbe(tiny, true, isModel, magic));
  EXPECT_FALSE(isModel);
  EXPECT_EQ(magic, 0);
}
