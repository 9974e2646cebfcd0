// The GenBin2 record file: bytes on disk laid out by hand, chains, replacement, older layout,
// refusals, and damaged files.

#include "GenBin2File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "FileIterator.h"
#include "GenBin2TestSupport.h"
#include "TempFolder.h"

namespace Vyk::GenBin2 {
namespace {

using namespace Vyk::GenBin2::Test;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;

// Checks the record file against byte images worked out by hand. A file is a 256-byte header, an
// index record of 20 + 14344 bytes, and the records from 14620 on. The records of a stream are
// linked both ways by file position, and the index keeps the first, the last and the count for
// each key; the tests therefore change a file through File, close it and follow these links in the
// raw bytes. The parameterised suite repeats every case on both back ends. The later tests cover
// refusals, the older layout and damaged files.
constexpr uint32_t kFirst = 14620;

// The image of a new file with no records, laid out from the format tables.
Bytes EmptyFileImage(const std::string& name, int32_t version) {
  Bytes b(kFirst, 0);
  PutU32(b, 0, 1);                 // kind word
  PutU32(b, 4, static_cast<uint32_t>(version));
  // The name field has 20 bytes. At most 19 are copied, so the last one stays zero as the
  // terminator.
  std::memcpy(&b[8], name.data(), std::min<std::size_t>(name.size(), 19));
  PutU32(b, 28, 2);                // layout
  PutU32(b, 32, 256);              // index position
  LE::Put<uint16_t>(&b[256], 0);   // stream 0
  // 14344 is 8 bytes for the version and N plus 256 entries of 56 bytes. The index has its full
  // size from the start, so new streams never move the records behind it.
  PutU32(b, 258, 14344);           // body length
  LE::Put<uint16_t>(&b[262], 1);   // packet type 1
  b[264] = 2;                      // packet version = layout
  // The index body starts at 276, behind the 20 bytes of its record header.
  PutU32(b, 276, 1);               // index version
  PutU32(b, 280, 0);               // N
  return b;
}

class GenBin2FileTest : public ::testing::TestWithParam<int> {
 protected:
  CTempFolder m_folder{"genbin2"};
  CBytesFormat m_format;
  std::string m_path = m_folder.File("records.bin");
  int IoKind() const { return GetParam(); }
};

TEST_P(GenBin2FileTest, NewFileWithoutRecordsIsHeaderAndEmptyIndex) {
  {
    File file(&m_format, IoKind());
    ASSERT_TRUE(file.Open(m_path, kWrite, true));
    file.Close();
  }
  EXPECT_EQ(ReadBytes(m_path), EmptyFileImage("TESTFORMAT", 5));
  File reader(&m_format, IoKind());
  // Reading needs at least one stream, but the same file opens for writing, and closing it again
  // must not change a byte.
  EXPECT_FALSE(reader.Open(m_path, kRead, false)) << "an index without streams cannot be read";
  File writer(&m_format, IoKind());
  ASSERT_TRUE(writer.Open(m_path, kWrite, false));
  writer.Close();
  EXPECT_EQ(ReadBytes(m_path), EmptyFileImage("TESTFORMAT", 5));
}

TEST_P(GenBin2FileTest, FormatNameOfTwentyCharactersKeepsNineteen) {
  CBytesFormat format("ABCDEFGHIJKLMNOPQRST", 1);
  {
    File file(&format, IoKind());
    ASSERT_TRUE(file.Open(m_path, kWrite, true));
  }
  EXPECT_EQ(ReadBytes(m_path), EmptyFileImage("ABCDEFGHIJKLMNOPQRS", 1));
  File probe(&format, IoKind());
  // A probe gives access to the header fields without the checks of a normal open.
  ASSERT_TRUE(probe.Open(m_path, kProbe, false));
  int32_t version = 0;
  uint32_t layout = 0;
  std::string name;
  ASSERT_TRUE(probe.GetHeaderInfo(version, layout, name));
  EXPECT_EQ(name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(layout, 2u);
  EXPECT_EQ(version, 1);
}

TEST_P(GenBin2FileTest, AppendedRecordsChainAndIndexListsKeysInOrder) {
  const Bytes a = Body(10, 1), b = Body(7, 50), c = Body(3, 90), d = Body(5, 120);
  {
    // The file is closed by leaving the block; without that the image read next could lack
    // buffered bytes.
    File file(&m_format, IoKind());
    ASSERT_TRUE(file.Open(m_path, kWrite, true));
    ASSERT_TRUE(file.AppendRecord(5, 0, 0, 11, 3, &a));
    ASSERT_TRUE(file.AppendRecord(2, 7, 1, 12, 1, &b));
    ASSERT_TRUE(file.AppendRecord(5, 0, 0, 13, 3, &c));
    ASSERT_TRUE(file.AppendRecord(5, 0, 0, 14, 3, &d));
  }
  const Bytes image = ReadBytes(m_path);
  // Each record takes 20 bytes of header plus its body, which puts the four at 14620, 14650, 14677
  // and 14700 and the end at 14725.
  const uint32_t p1 = kFirst, p2 = p1 + 20 + 10, p3 = p2 + 20 + 7, p4 = p3 + 20 + 3;
  ASSERT_EQ(image.size(), p4 + 20 + 5u);
  // The fields are stream, body length, packet type, packet version, next and previous position,
  // with 0 for no neighbour. Streams are numbered in order of creation, so key (5,0,0) is stream 1
  // although it sorts second in the index.
  EXPECT_EQ(HeaderAt(image, p1), (RecordHeader{1, 10, 11, 3, p3, 0}));
  EXPECT_EQ(HeaderAt(image, p2), (RecordHeader{2, 7, 12, 1, 0, 0}));
  EXPECT_EQ(HeaderAt(image, p3), (RecordHeader{1, 3, 13, 3, p4, p1}));
  EXPECT_EQ(HeaderAt(image, p4), (RecordHeader{1, 5, 14, 3, 0, p3}));
  EXPECT_EQ(Bytes(image.begin() + p1 + 20, image.begin() + p1 + 30), a);
  // Index: N = 2, entries in key order: (2,7,1) stream 2 before (5,0,0) stream 1.
  const std::size_t idx = 256 + 20;
  EXPECT_EQ(LE::Get<int32_t>(&image[idx + 4]), 2);
  // Each row is stream number, three keys, first position, last position and record count.
  const uint32_t expected[2][7] = {{2, 2, 7, 1, p2, p2, 1}, {1, 5, 0, 0, p1, p4, 3}};
  for (int e = 0; e < 2; ++e)
    for (int f = 0; f < 7; ++f) {
      SCOPED_TRACE(testing::Message() << "entry " << e << " field " << f);
      // Entries start 8 bytes into the index body and are 56 bytes apart. The seven values checked
      // here fill the first 28 bytes of each.
      EXPECT_EQ(LE::Get<uint32_t>(&image[idx + 8 + e * 56 + f * 4]), expected[e][f]);
    }

  File reader(&m_format, IoKind());
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  StreamRecords records;
  ASSERT_TRUE(reader.FindRecords(5, 0, 0, records));
  ASSERT_EQ(records.records.size(), 3u);
  EXPECT_EQ(records.records[2].position, p4);
  Bytes got;
  RecordHeader header;
  ASSERT_TRUE(reader.ReadRecord(&got, header, 2, 7, 1));
  EXPECT_EQ(got, b);
  EXPECT_FALSE(reader.FindRecords(9, 9, 9, records));
  // Even when nothing is found, the entry carries the key that was asked for.
  EXPECT_EQ(records.entry.k0, 9u);
}

TEST_P(GenBin2FileTest, ReplacingKeepsTheSlotOrMovesTheRecordAndRelinks) {
  const Bytes a = Body(10, 1), b = Body(10, 40), c = Body(10, 80);
  File file(&m_format, IoKind());
  ASSERT_TRUE(file.Open(m_path, kWrite, true));
  ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &a));
  ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &b));
  ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &c));
  // With bodies of 10 bytes the slots are at 14620, 14650 and 14680, and the file ends at 14710.
  const uint32_t p1 = kFirst, p2 = p1 + 30, p3 = p2 + 30, end = p3 + 30;
  // Shorter: in place, old length kept, trailing bytes kept, new packet type.
  const Bytes shorter = {9, 9, 9};
  ASSERT_TRUE(file.WriteRecordBytes(3, 0, 0, 17, 1, p2, shorter.data(), 3));
  // Longer: the middle record moves to the end of the file.
  const Bytes longer = Body(25, 200);
  // 25 bytes do not fit into a slot of 10, so the record goes to 14710 and both neighbours must be
  // linked to it.
  ASSERT_TRUE(file.WriteRecordBytes(3, 0, 0, 18, 2, p2, longer.data(), 25));
  file.Close();
  const Bytes image = ReadBytes(m_path);
  ASSERT_EQ(image.size(), end + 20 + 25u);
  // The freed header keeps its length of 10, so a walk from record to record can still step over
  // the gap.
  EXPECT_EQ(HeaderAt(image, p2), (RecordHeader{0, 10, 0, 0, 0, 0})) << "the old record is freed in place";
  EXPECT_EQ(image[p2 + 20], 9) << "a freed body stays";
  EXPECT_EQ(image[p2 + 29], b[9]);
  EXPECT_EQ(HeaderAt(image, end), (RecordHeader{1, 25, 18, 2, p3, p1}));
  EXPECT_EQ(HeaderAt(image, p1).nextPosition, end);
  EXPECT_EQ(HeaderAt(image, p3).previousPosition, end);
  File reader(&m_format, IoKind());
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  StreamRecords records;
  ASSERT_TRUE(reader.FindRecords(3, 0, 0, records));
  ASSERT_EQ(records.records.size(), 3u);
  EXPECT_EQ(records.entry.recordCount, 3u);
  // The moved record is last in the file but still second in its stream: order follows the links,
  // not the positions.
  EXPECT_EQ(records.records[1].position, end);
}

TEST_P(GenBin2FileTest, ShorterRewriteKeepsOldLengthAndOldTail) {
  const Bytes a = Body(10, 1);
  File file(&m_format, IoKind());
  ASSERT_TRUE(file.Open(m_path, kWrite, true));
  ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &a));
  const Bytes shorter = {9, 9, 9};
  // No position is given, so the stream's existing record is rewritten.
  ASSERT_TRUE(file.WriteRecord(3, 0, 0, 17, 1, &shorter));
  file.Close();
  const Bytes image = ReadBytes(m_path);
  EXPECT_EQ(HeaderAt(image, kFirst), (RecordHeader{1, 10, 17, 1, 0, 0}));
  Bytes expected = a;
  std::copy(shorter.begin(), shorter.end(), expected.begin());
  // The comparison runs to the end of the file, so it also shows that nothing was appended.
  EXPECT_EQ(Bytes(image.begin() + kFirst + 20, image.end()), expected);
}

TEST_P(GenBin2FileTest, ReopenedForWritingAppendsBehindExistingRecords) {
  const Bytes a = Body(4, 1), b = Body(6, 2);
  {
    File file(&m_format, IoKind());
    ASSERT_TRUE(file.Open(m_path, kWrite, true));
    ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &a));
  }
  {
    File file(&m_format, IoKind());
    ASSERT_TRUE(file.Open(m_path, kWrite, false));
    ASSERT_TRUE(file.AppendRecord(3, 0, 0, 11, 1, &b));
  }
  File reader(&m_format, IoKind());
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  StreamRecords records;
  ASSERT_TRUE(reader.FindRecords(3, 0, 0, records));
  ASSERT_EQ(records.records.size(), 2u);
  // The first record takes 20 + 4 bytes, so the second follows directly behind it and reopening
  // leaves no gap.
  EXPECT_EQ(records.records[1].position, kFirst + 24);
}

TEST_P(GenBin2FileTest, SeekHelpersEraseAndWriteAt) {
  const Bytes a = Body(6, 1), b = Body(6, 2), c = Body(3, 3);
  File file(&m_format, IoKind());
  ASSERT_TRUE(file.Open(m_path, kWrite, true));
  ASSERT_TRUE(file.AppendRecord(4, 0, 0, 11, 1, &a));
  ASSERT_TRUE(file.AppendRecord(4, 0, 0, 11, 1, &b));
  ASSERT_TRUE(file.SeekToStream(4, 0, 0));
  RecordHeader h;
  ASSERT_TRUE(file.ReadRecordHeader(h));
  EXPECT_EQ(h.nextPosition, kFirst + 26);
  // Reading a header moves the position behind it; this call takes it back to the start of the
  // same header.
  ASSERT_TRUE(file.BackUpRecordHeader());
  EXPECT_EQ(file.IO().Tell(), kFirst);
  // The step uses the link in the header passed in, so it does not matter where the file stands.
  ASSERT_TRUE(file.SeekToNext(h));
  RecordHeader second;
  ASSERT_TRUE(file.ReadRecordHeader(second));
  EXPECT_FALSE(file.SeekToNext(second));
  ASSERT_TRUE(file.SeekToPrevious(second));
  EXPECT_EQ(file.IO().Tell(), kFirst);
  EXPECT_FALSE(file.SeekToStream(5, 0, 0));
  ASSERT_TRUE(file.SeekFirstRecord());
  // The first record of a file is the index record, not the first one with data.
  EXPECT_EQ(file.IO().Tell(), 256);
  // WriteRecordAt: index 1 rewrites the second record, an index past the list appends.
  StreamRecords records;
  ASSERT_TRUE(file.FindRecords(4, 0, 0, records));
  // Three bytes fit into the old six, so the record stays where it is.
  ASSERT_TRUE(file.WriteRecordAt(records, 1, 12, 1, &c));
  ASSERT_TRUE(file.WriteRecordAt(records, 5, 13, 1, &c));
  ASSERT_TRUE(file.FindRecords(4, 0, 0, records));
  ASSERT_EQ(records.records.size(), 3u);
  EXPECT_EQ(records.records[1].header.packetType, 12);
  EXPECT_EQ(records.records[2].header.packetType, 13);
  // Erasing the first record frees it and zeroes its body.
  file.IO().Seek(kFirst, 0);
  // Erasing works on the record at the current position, hence the seek. Unlike a record that was
  // moved away, this one also has its body zeroed, and its length of 6 remains.
  ASSERT_TRUE(file.EraseRecord());
  file.Close();
  const Bytes image = ReadBytes(m_path);
  EXPECT_EQ(HeaderAt(image, kFirst), (RecordHeader{0, 6, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(image.begin() + kFirst + 20, image.begin() + kFirst + 26), Bytes(6, 0));
}

TEST_P(GenBin2FileTest, LayoutThreeHeaderIsReadButNotOpened) {
  Bytes image = EmptyFileImage("TESTFORMAT", 5);
  // The layout number is at offset 28. A probe reports it as it stands, while opening for reading
  // or writing turns it down.
  PutU32(image, 28, 3);
  Vyk::Test::WriteBytes(m_path, image);
  File probe(&m_format, IoKind());
  ASSERT_TRUE(probe.Open(m_path, kProbe, false));
  int32_t version = 0;
  uint32_t layout = 0;
  std::string name;
  ASSERT_TRUE(probe.GetHeaderInfo(version, layout, name));
  EXPECT_EQ(layout, 3u);
  EXPECT_EQ(name, "TESTFORMAT");
  probe.Close();
  File reader(&m_format, IoKind());
  EXPECT_FALSE(reader.Open(m_path, kRead, false));
  File writer(&m_format, IoKind());
  EXPECT_FALSE(writer.Open(m_path, kWrite, false));
  // The refused attempt to open for writing must not have changed the file.
  EXPECT_EQ(ReadBytes(m_path), image);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, GenBin2FileTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "fStream" : "Std"; });

class GenBin2RefusalTest : public ::testing::Test {
 protected:
  CTempFolder m_folder{"genbin2"};
  CBytesFormat m_format;
  std::string m_path = m_folder.File("records.bin");

  void WriteOneRecord() {
    File file(&m_format);
    // An ASSERT leaves just this helper, so a test goes on after a failure in here.
    ASSERT_TRUE(file.Open(m_path, kWrite, true));
    const Bytes a = Body(8, 3);
    ASSERT_TRUE(file.AppendRecord(3, 1, 1, 11, 1, &a));
  }
};

TEST_F(GenBin2RefusalTest, ExistingFileThatFailsItsChecksIsNotStartedAfresh) {
  WriteOneRecord();
  const Bytes before = ReadBytes(m_path);
  // Each case changes a single byte. Offset 33 is the second byte of the index position, which
  // turns 256 into 512.
  struct Case {
    const char* what;
    std::size_t offset;
    uint8_t value;
  } cases[] = {{"format name", 8, 'X'}, {"kind word", 0, 7}, {"layout 3", 28, 3}, {"index version", 276, 9},
               {"index elsewhere", 33, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = before;
    damaged[c.offset] = c.value;
    WriteBytes(m_path, damaged);
    File file(&m_format);
    EXPECT_FALSE(file.Open(m_path, kWrite, false));
    // After a refusal the object has to be back in its closed state.
    EXPECT_EQ(file.Mode(), kClosed);
    EXPECT_EQ(ReadBytes(m_path), damaged) << "nothing may be written";
  }
}

TEST_F(GenBin2RefusalTest, A257thStreamIsRefused) {
  File file(&m_format);
  ASSERT_TRUE(file.Open(m_path, kWrite, true));
  const Bytes a = {1};
  // 256 different first keys fill every entry of the index.
  for (uint32_t k = 1; k <= 256; ++k) ASSERT_TRUE(file.AppendRecord(k, 0, 0, 11, 1, &a)) << k;
  // A new key would need entry 257. The next append adds to a known stream, which changes an entry
  // but takes no new one.
  EXPECT_FALSE(file.AppendRecord(999, 0, 0, 11, 1, &a));
  EXPECT_TRUE(file.AppendRecord(1, 0, 0, 11, 1, &a)) << "existing streams still grow";
  file.Close();
  File reader(&m_format);
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  EXPECT_EQ(reader.Index().Size(), 256u);
}

TEST_F(GenBin2RefusalTest, IndexEntriesWithoutTypeAreDroppedAndOverlongIndexIsRefused) {
  File writer(&m_format);
  ASSERT_TRUE(writer.Open(m_path, kWrite, true));
  const Bytes a = {1};
  ASSERT_TRUE(writer.AppendRecord(3, 0, 0, 11, 1, &a));
  ASSERT_TRUE(writer.AppendRecord(4, 0, 0, 11, 1, &a));
  writer.Close();
  Bytes image = ReadBytes(m_path);
  Bytes noType = image;
  // The first entry starts at 284, and its key follows the four bytes of the stream number.
  // Entries are sorted, so this hits key 3 and leaves key 4 readable.
  PutU32(noType, 276 + 8 + 4, 0);  // k0 of the first entry
  WriteBytes(m_path, noType);
  {
    File reader(&m_format);
    ASSERT_TRUE(reader.Open(m_path, kRead, false));
    EXPECT_EQ(reader.Index().Size(), 1u);
    EXPECT_TRUE(reader.FindStream(4, 0, 0).has_value());
  }
  Bytes overlong = image;
  // N is at 280. 257 is one more than the index body can hold, so the whole file is refused rather
  // than cut to 256 entries.
  PutU32(overlong, 276 + 4, 257);
  WriteBytes(m_path, overlong);
  File reader(&m_format);
  EXPECT_FALSE(reader.Open(m_path, kRead, false));
}

TEST_F(GenBin2RefusalTest, CyclicChainEndsTheWalk) {
  File writer(&m_format);
  ASSERT_TRUE(writer.Open(m_path, kWrite, true));
  const Bytes a = {1, 2};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.AppendRecord(3, 0, 0, 11, 1, &a));
  writer.Close();
  Bytes image = ReadBytes(m_path);
  // Records are 22 bytes long here, so the third starts 44 bytes behind the first, and its next
  // link is 12 bytes into the header.
  PutU32(image, kFirst + 2 * 22 + 12, kFirst);  // the last record points back to the first
  // The count is the seventh field of the entry. Set to 0, it can no longer end the walk, and the
  // reader needs some other limit.
  PutU32(image, 276 + 8 + 24, 0);               // and the index gives no count
  WriteBytes(m_path, image);
  File reader(&m_format);
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  StreamRecords records;
  EXPECT_TRUE(reader.FindRecords(3, 0, 0, records));
  // A file cannot hold more records than it has room for 20-byte headers, here 14686 / 20 + 1 =
  // 735. A longer list would mean that the walk went round.
  EXPECT_LE(records.records.size(), image.size() / 20 + 1);
  FileSet set(&reader);
  CFileIteratorStream it(set, 3, 0, 0);
  int visited = 0;
  while (it.Next() && visited < 100000) ++visited;
  EXPECT_LT(visited, 100000);
}

// A device that refuses every byte: a record whose bytes cannot be written reports false.
TEST_F(GenBin2RefusalTest, FailedWritesAreReportedAsFailures) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int opened = 0;
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    File file(&m_format, kind);
    // Whether the header is already refused here depends on when the back end writes its buffer,
    // so such a kind is passed over.
    if (!file.Open("/dev/full", kWrite, true)) continue;  // the header may already fail
    ++opened;
    // The body is large so that its bytes are sent to the device and do not wait in a buffer,
    // where the failure would not show yet.
    const Bytes big = Body(70000, 1);
    EXPECT_FALSE(file.AppendRecord(3, 0, 0, 11, 1, &big));
    // A repeated attempt must fail too, so the first error may not leave the file looking usable.
    EXPECT_FALSE(file.AppendRecord(3, 0, 0, 11, 1, &big));
  }
  EXPECT_GT(opened, 0) << "the buffered header write succeeds, so the appends are what fails";
}

TEST_F(GenBin2RefusalTest, EmptyBodyReadsAsFailure) {
  File writer(&m_format);
  ASSERT_TRUE(writer.Open(m_path, kWrite, true));
  const Bytes empty;
  ASSERT_TRUE(writer.AppendRecord(3, 0, 0, 11, 1, &empty));
  writer.Close();
  File reader(&m_format);
  ASSERT_TRUE(reader.Open(m_path, kRead, false));
  RecordHeader header;
  Bytes buffer;
  // Appending an empty body succeeds, but reading it returns false, so a caller cannot tell it
  // from a failed read by the result alone.
  EXPECT_FALSE(reader.ReadRecordBytes(3, 0, 0, header, &buffer));
}

// A layout-1 file laid out by hand: 254-byte header, index record at 254 in the older form,
// 72-byte record headers.
TEST(GenBin2LayoutOne, HandMadeFileReadsWithLegacyStreamType) {
  CTempFolder folder("genbin2");
  const std::string path = folder.File("old.bin");
  Bytes b(254, 0);
  std::memcpy(&b[0], "OLDFORMAT", 9);
  PutU32(b, 20, 4);       // content version
  PutU32(b, 24, 1);       // layout 1
  PutU64(b, 28, 254);     // index position
  // Index record header (72 bytes): k1 0, k2 0, type 1, version 1, no links, length 4 + 3*72.
  const uint32_t indexLength = 4 + 3 * 72;
  // Positions follow from the sizes: the index header is at 254, its body at 326 and the record at
  // 326 + 220 = 546.
  const std::size_t ih = 254;
  b.resize(ih + 72, 0);
  PutU32(b, ih + 8, 1);
  PutU32(b, ih + 12, 1);
  // In this layout a link with all bits set means no neighbour; it reads back as 0.
  PutU64(b, ih + 16, ~uint64_t{0});
  PutU64(b, ih + 24, ~uint64_t{0});
  // The length is split over two words, 120 and 100, which together give the 220 bytes of the
  // body.
  PutU32(b, ih + 32, indexLength - 100);
  PutU32(b, ih + 36, 100);
  const std::size_t ib = ih + 72;
  const uint32_t rec = static_cast<uint32_t>(ib + indexLength);
  b.resize(ib + indexLength, 0);
  // The count is 3 and includes the unused first entry; the entries follow at steps of 72 bytes.
  PutU32(b, ib, 3);
  // Entry 1: k1 0 (unused, dropped). Entry 2: k1 7, k2 8, first = last = rec. Entry 3: k1 9, k2 1.
  PutU32(b, ib + 4 + 72, 7);
  PutU32(b, ib + 4 + 72 + 4, 8);
  PutU64(b, ib + 4 + 72 + 8, rec);
  PutU64(b, ib + 4 + 72 + 16, rec);
  PutU32(b, ib + 4 + 144, 9);
  PutU32(b, ib + 4 + 144 + 4, 1);
  // The record of (7, 8): type 21, version 3, body "abc".
  b.resize(rec + 72, 0);
  PutU32(b, rec, 7);
  PutU32(b, rec + 4, 8);
  PutU32(b, rec + 8, 21);
  PutU32(b, rec + 12, 3);
  PutU64(b, rec + 16, ~uint64_t{0});
  PutU64(b, rec + 24, ~uint64_t{0});
  PutU32(b, rec + 32, 3);
  b.insert(b.end(), {'a', 'b', 'c'});
  WriteBytes(path, b);

  CBytesFormat format("OLDFORMAT", 4);
  File file(&format);
  ASSERT_TRUE(file.Open(path, kRead, false));
  EXPECT_EQ(file.Header().layoutVersion, 1u);
  // The named fields end at byte 36, and the other 218 of the 254 bytes are kept as reserved.
  EXPECT_EQ(file.Header().reserved.size(), 218u);
  const auto entries = file.Index().GetEntries();
  ASSERT_EQ(entries.size(), 2u);
  // The older index has just two keys, so the reader supplies this fixed number as the first.
  EXPECT_EQ(entries[0].k0, 9999999u);
  // Stream numbers come from the place in the stored list, counting the dropped entry, so they
  // start at 2 here.
  EXPECT_EQ(entries[0].streamNumber, 2u);
  EXPECT_EQ(entries[1].streamNumber, 3u);
  Bytes body;
  RecordHeader header;
  ASSERT_TRUE(file.ReadRecord(&body, header, 9999999, 7, 8));
  EXPECT_EQ(body, (Bytes{'a', 'b', 'c'}));
  // The record itself stores its keys and no stream number; the 2 comes from its index entry.
  EXPECT_EQ(header, (RecordHeader{2, 3, 21, 3, 0, 0}));
  file.Close();
  File writer(&format);
  EXPECT_FALSE(writer.Open(path, kWrite, false)) << "older layouts are read only";
  EXPECT_EQ(ReadBytes(path), b);
}

// Damaged copies of a valid file, truncated and corrupted at many offsets: opening and
// walking them never crashes or hangs, and never changes the file.
TEST(GenBin2Damage, TruncatedAndCorruptedFilesFailCleanly) {
  CTempFolder folder("genbin2");
  const std::string path = folder.File("valid.bin");
  CBytesFormat format;
  {
    File file(&format);
    ASSERT_TRUE(file.Open(path, kWrite, true));
    for (uint32_t i = 0; i < 12; ++i) {
      const Bytes body = Body(5 + i * 3, static_cast<uint8_t>(i));
      // The keys repeat every six records, which gives six streams of two records each and bodies
      // of 5 to 38 bytes.
      ASSERT_TRUE(file.AppendRecord(1 + i % 3, i % 2, 0, static_cast<uint16_t>(10 + i), 1, &body));
    }
  }
  const Bytes valid = ReadBytes(path);
  std::mt19937 random(7);
  const std::string damagedPath = folder.File("damaged.bin");
  auto walk = [&](const Bytes& image) {
    WriteBytes(damagedPath, image);
    File file(&format);
    if (file.Open(damagedPath, kRead, false)) {
      for (const StreamEntry& e : file.Index().GetEntries()) {
        StreamRecords records;
        // Results are ignored on purpose, since a damaged file may still be partly readable. What
        // counts is that each way of reading comes to an end.
        file.FindRecords(e.k0, e.k1, e.k2, records);
        Bytes body;
        RecordHeader header;
        file.ReadRecord(&body, header, e.k0, e.k1, e.k2);
      }
      FileSet set(&file);
      CFileIteratorAll all(set);
      // The limit on n keeps a walk from running on without end in a chain that has become
      // circular.
      for (int n = 0; all.Next() && n < 100000; ++n) all.Skip();
      CFileIteratorMultiStream multi(set, 1u);
      Bytes object;
      for (int n = 0; multi.Next() && n < 100000; ++n) multi.ReadObject(&object);
    }
    file.Close();
    // Nothing may be repaired or rewritten on disk when a file is opened for reading, however
    // damaged it is.
    EXPECT_EQ(ReadBytes(damagedPath), image);
  };
  // Steps are fine up to 400 bytes, where the header and the start of the index lie, and coarse
  // beyond, where the index is mostly empty entries.
  for (std::size_t length = 0; length < valid.size(); length += (length < 400 ? 7 : 97)) {
    SCOPED_TRACE(testing::Message() << "truncated to " << length);
    walk(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  for (int trial = 0; trial < 300; ++trial) {
    Bytes image = valid;
    // The first 150 trials hit the header and the first index entries, the others the records.
    // Random data over the whole file would mostly land in unused index space.
    const std::size_t at = trial < 150 ? random() % 400 : kFirst + random() % (valid.size() - kFirst);
    // Up to four neighbouring bytes change, enough to replace a whole position or length; the
    // second condition stops at the end of the image.
    for (int k = 0; k < 4 && at + k < image.size(); ++k) image[at + k] = static_cast<uint8_t>(random());
    SCOPED_TRACE(testing::Message() << "corrupted at " << at);
    walk(image);
  }
}

}  // namespace
}  // namespace Vyk::GenBin2
