// File sets, record iterators, the record editor and the seekable file buffer.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>

#include "FileInfo.h"
#include "FileIterator.h"
#include "FileSet.h"
#include "GenBin2TestSupport.h"
#include "RecordEditor.h"
#include "SeekFileBuffer.h"
#include "TempFolder.h"

namespace Vyk::GenBin2 {
namespace {

using namespace Vyk::GenBin2::Test;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;

// Tests what is built on top of single record files: sets that limit how many files are open,
// iterators that walk streams across a set, in-place edits, and the seekable buffer. The fixture
// owns the files and the sets get plain pointers to them, so a set must not be used after the
// fixture's files are gone. Append puts a tag into the first body byte and Walk collects those
// bytes, which lets a test state the expected reading order as a list of numbers. The buffer test
// stands apart and works directly on a FILE handle.
constexpr uint32_t kFirst = 14620;

class FileAccessTest : public ::testing::Test {
 protected:
  CTempFolder m_folder{"genbin2access"};
  // Each file keeps a pointer to this format, and members are destroyed in reverse order. Declared
  // in this order, the files go first, then the format, then the folder with their data.
  CBytesFormat m_format;
  std::vector<std::unique_ptr<File>> m_files;

  // A file open for writing at `name`, kept by the fixture.
  File& NewFile(const std::string& name) {
    m_files.push_back(std::make_unique<File>(&m_format));
    // An ASSERT cannot be used here because it returns without a value, and this method returns a
    // reference.
    EXPECT_TRUE(m_files.back()->Open(m_folder.File(name), kWrite, true));
    return *m_files.back();
  }
  static void Append(File& file, uint32_t k0, uint8_t tag, std::size_t size = 4) {
    // The body counts up from the tag: size 6 and tag 2 give 2, 3, 4, 5, 6, 7.
    const Bytes body = Body(size, tag);
    ASSERT_TRUE(file.AppendRecord(k0, 0, 0, 10, 1, &body));
  }
  // The first body byte of every record an iterator yields.
  static std::vector<int> Walk(CFileIterator& it) {
    std::vector<int> tags;
    while (it.Next()) {
      // Stream 0 is the index record. It is skipped and noted as -1, and an empty body as -2; real
      // tags are bytes, so the two marks cannot be mistaken for one.
      if (it.Header().streamNumber == 0) {
        EXPECT_TRUE(it.Skip());
        tags.push_back(-1);
        continue;
      }
      EXPECT_TRUE(it.ReadBytes());
      tags.push_back(it.Body().empty() ? -2 : it.Body()[0]);
    }
    return tags;
  }
};

TEST_F(FileAccessTest, SetBeyondItsLimitParksTheLeastRecentlyUsedFile) {
  std::vector<File*> files;
  // One file more than the limit of 450. They are all open before the set gets them, so the
  // process must be allowed that many handles.
  for (int i = 0; i < 451; ++i) {
    File& f = NewFile("f" + std::to_string(i));
    Append(f, 1, static_cast<uint8_t>(i));
    files.push_back(&f);
  }
  const int64_t placeZeroPosition = files[0]->IO().Tell();
  FileSet set;
  set.AddFiles(files);
  // Adding the last file closed the one unused for longest, the first.
  EXPECT_FALSE(files[0]->IO().IsOpen());
  int open = 0;
  for (File* f : files) open += f->IO().IsOpen();
  EXPECT_EQ(open, 450);
  // Asking for a parked file opens it again, and that in turn parks file 1, now the oldest.
  EXPECT_EQ(set.GetFile(0), files[0]);
  EXPECT_TRUE(files[0]->IO().IsOpen());
  EXPECT_EQ(files[0]->IO().Tell(), placeZeroPosition) << "reopened at its remembered position";
  EXPECT_FALSE(files[1]->IO().IsOpen());
  // The list of open files starts with the one used last.
  EXPECT_EQ(set.OpenList().front(), 0u);
  set.SetOpenLimit(5);
  EXPECT_EQ(set.GetOpenLimit(), 450) << "a limit set on a set holding files is ignored";
}

TEST_F(FileAccessTest, SetBelowItsLimitNeverOpensOrCloses) {
  File& a = NewFile("a");
  File& b = NewFile("b");
  // While the set is under its limit it hands out files as they are, so this one comes back still
  // closed and the open list stays empty.
  b.Close();
  FileSet set(std::vector<File*>{&a, &b});
  EXPECT_EQ(set.GetFile(1), &b);
  EXPECT_FALSE(b.IO().IsOpen());
  EXPECT_TRUE(set.OpenList().empty());
  EXPECT_EQ(set.GetFile(2), nullptr);
}

TEST_F(FileAccessTest, StreamIteratorWalksFileAfterFile) {
  File& f1 = NewFile("1");
  File& f2 = NewFile("2");
  File& f3 = NewFile("3");
  Append(f1, 7, 10);
  // Another stream between the two records of type 7; its tag 99 must not turn up in the first
  // walk.
  Append(f1, 8, 99);
  Append(f1, 7, 11);
  Append(f2, 7, 20);
  Append(f3, 7, 30);
  Append(f3, 7, 31);
  for (auto& f : m_files) f->Flush(true);
  FileSet set(std::vector<File*>{&f1, &f2, &f3});
  CFileIteratorStream it(set, 7, 0, 0);
  EXPECT_EQ(it.Count(), 5);
  EXPECT_EQ(Walk(it), (std::vector<int>{10, 11, 20, 30, 31}));
  // First takes a used-up iterator back to the start.
  ASSERT_TRUE(it.First());
  EXPECT_EQ(Walk(it).size(), 5u);
  // A single number selects by stream number here. Type 8 was the second stream created in the
  // first file, and the other files have no stream 2, so 99 is the one result.
  CFileIteratorStream byNumber(set, 2u);
  EXPECT_EQ(Walk(byNumber), (std::vector<int>{99}));
  CFileIteratorStream missing(set, 5, 5, 5);
  EXPECT_FALSE(missing.First());
  EXPECT_FALSE(missing.Next());
  EXPECT_EQ(missing.Count(), 0);
}

TEST_F(FileAccessTest, MultiStreamIteratorFollowsWritingOrder) {
  File& f1 = NewFile("1");
  File& f2 = NewFile("2");
  Append(f1, 4, 1);
  Append(f1, 5, 2);
  Append(f1, 4, 3);
  Append(f1, 5, 4);
  // The second file meets the two types in the opposite order, so the same type has different
  // stream numbers in the two files.
  Append(f2, 5, 5);
  Append(f2, 4, 6);
  FileSet set(std::vector<File*>{&f1, &f2});
  CFileIteratorMultiStream byKeys(set, std::vector<StreamKey>{{4, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(byKeys.Count(), 6);
  // Records are merged by their place in the file, not stream after stream, and the files follow
  // each other in set order.
  EXPECT_EQ(Walk(byKeys), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // For this iterator the single number is the first key, not a stream number as with
  // CFileIteratorStream.
  CFileIteratorMultiStream byType(set, 5u);
  EXPECT_EQ(Walk(byType), (std::vector<int>{2, 4, 5}));
}

TEST_F(FileAccessTest, AllRecordsIteratorMeetsTheIndexRecord) {
  File& f = NewFile("1");
  Append(f, 4, 1);
  Append(f, 5, 2);
  FileSet set(&f);
  CFileIteratorAll it(set);
  // The count leaves out the index record, although the walk yields it first.
  EXPECT_EQ(it.Count(), 2);
  EXPECT_EQ(Walk(it), (std::vector<int>{-1, 1, 2}));
}

TEST_F(FileAccessTest, FileInfoSummarisesStreams) {
  File& f = NewFile("1");
  Append(f, 4, 1);
  const Bytes body = {1};
  ASSERT_TRUE(f.AppendRecord(4, 2, 9, 10, 1, &body));
  Append(f, 6, 1);
  f.Flush(true);
  FileInfo info(f);
  EXPECT_TRUE(info.IsValid());
  EXPECT_EQ(info.GetStreams(4).size(), 2u);
  // kAny leaves a key open, so this finds the one stream with a second key of 2.
  EXPECT_EQ(info.GetStreams(FileInfo::kAny, 2, FileInfo::kAny).size(), 1u);
  EXPECT_EQ(info.FindStream(4, 2, 9).k2, 9u);
  // A miss returns a default entry, not an error.
  EXPECT_EQ(info.FindStream(5, 0, 0), StreamEntry{});
  EXPECT_TRUE(info.HasStreamType(6));
  EXPECT_TRUE(info.CheckFormat(m_format));
  CBytesFormat other("OTHER");
  EXPECT_FALSE(info.CheckFormat(other));
  // Streams appended after the last index write survive a refresh and the close.
  Append(f, 9, 1);
  EXPECT_TRUE(info.Refresh());
  EXPECT_TRUE(info.HasStreamType(9));
  // The new stream has to reach the stored index by the time the file is closed, since the reader
  // below knows just what is on disk.
  f.Close();
  File reader(&m_format);
  ASSERT_TRUE(reader.Open(f.GetPath(), kRead, false));
  EXPECT_TRUE(reader.FindStream(9, 0, 0).has_value());
}

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    fractions.push_back(info.fraction);
    EXPECT_EQ(info.status, "Modifying records...");
    return true;
  }
  std::vector<double> fractions;
};

TEST_F(FileAccessTest, RecordEditorRewritesInPlaceAndReportsProgress) {
  File& f = NewFile("1");
  for (uint8_t i = 0; i < 4; ++i) Append(f, 4, i, 6);
  StreamRecords records;
  f.Flush(true);
  ASSERT_TRUE(f.FindRecords(4, 0, 0, records));
  const Bytes replacement = {0xEE, 0xEE};
  std::vector<RecordLocator> locators = records.records;
  // All four locators borrow the same replacement, which must therefore live until the rewrite is
  // done.
  for (auto& l : locators) l.object = const_cast<Bytes*>(&replacement);
  FileSet set(&f);
  RecordEditor editor(set);
  CRecordingProgress progress;
  EXPECT_TRUE(editor.RewriteRecords(locators, progress));
  // Four records give three reports; none is made for 1.0.
  EXPECT_EQ(progress.fractions, (std::vector<double>{0.25, 0.5, 0.75}));
  RecordHeader header;
  Bytes body;
  ASSERT_TRUE(editor.ReadRecordAt(0, locators[2].position, header, body));
  EXPECT_EQ(header.bodyLength, 6u);
  EXPECT_EQ(body, (Bytes{0xEE, 0xEE, 4, 5, 6, 7})) << "the tail of the old body stays";
  // Starting at the third record this reads the fourth, whose body 3 to 8 had its first two bytes
  // replaced. Packet type 10 is what Append gives every record.
  ASSERT_TRUE(editor.ReadFollowingRecord(0, locators[2].position, 10, header, body));
  EXPECT_EQ(body, (Bytes{0xEE, 0xEE, 5, 6, 7, 8}));

  f.Flush(true);
  // From here on each edit must be refused without touching the file, so its bytes are kept for
  // comparison.
  const Bytes before = ReadBytes(f.GetPath());
  const Bytes tooLong(7, 1);
  RecordLocator stale = locators[1];
  stale.object = const_cast<Bytes*>(&tooLong);
  EXPECT_FALSE(editor.RewriteRecord(stale, true)) << "a longer body does not fit";
  stale = locators[1];
  stale.header.packetType = 77;
  EXPECT_FALSE(editor.RewriteRecord(stale, true)) << "a header that no longer matches";
  stale.header = locators[1].header;
  // One byte further on, the stored header no longer lines up with the expected one.
  stale.position = locators[1].position + 1;
  EXPECT_FALSE(editor.RewriteRecord(stale, true));
  f.Flush(false);
  EXPECT_EQ(ReadBytes(f.GetPath()), before);
}

// Random traces of seeks, reads and writes through SeekFileBuffer and through a plain file
// stream on a copy of the same file give the same bytes read and the same final file.
TEST(SeekFileBufferTest, MatchesPlainFileStreamOnRandomTraces) {
  CTempFolder folder("seekbuffer");
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Seeding with the number shown in the trace lets a failing run be repeated.
    std::mt19937 random(seed);
    const std::size_t chunk = seed % 2 ? 64 : 33;  // small chunks cross the buffer often
    Bytes initial = Body(random() % 700, static_cast<uint8_t>(seed));
    const std::string ours = folder.File("ours"), plain = folder.File("plain");
    Vyk::Test::WriteBytes(ours, initial);
    Vyk::Test::WriteBytes(plain, initial);
    FILE* handle = std::fopen(ours.c_str(), "rb+");
    ASSERT_NE(handle, nullptr);
    {
      // Buffer and streams live in a block of their own, so they are gone before the handle is
      // closed.
      SeekFileBuffer buffer(handle, chunk);
      std::iostream a(&buffer);
      std::fstream b(plain, std::ios::in | std::ios::out | std::ios::binary);
      for (int step = 0; step < 600; ++step) {
        const int op = static_cast<int>(random() % 4);
        if (op == 0) {
          // Targets run to 899 while the file starts with fewer than 700 bytes, so some seeks land
          // behind the end.
          const int64_t target = static_cast<int64_t>(random() % 900);
          // A short read leaves the stream in a failed state, in which tellg returns -1; both
          // streams are cleared first.
          a.clear();
          b.clear();
          // The tested buffer is positioned through seekg alone even when a write follows, so it
          // must keep one position for reading and writing.
          a.seekg(target);
          b.seekg(target);
          b.seekp(target);
          ASSERT_EQ(static_cast<int64_t>(a.tellg()), static_cast<int64_t>(b.tellg()));
        } else if (op == 1) {
          const std::size_t n = random() % 150;
          std::string x(n, '\0'), y(n, '\0');
          a.read(x.data(), static_cast<std::streamsize>(n));
          b.read(y.data(), static_cast<std::streamsize>(n));
          ASSERT_EQ(a.gcount(), b.gcount()) << "step " << step;
          ASSERT_EQ(x.substr(0, a.gcount()), y.substr(0, b.gcount())) << "step " << step;
          a.clear();
          b.clear();
          const auto pa = a.tellg();
          const auto pb = b.tellg();
          ASSERT_EQ(static_cast<int64_t>(pa), static_cast<int64_t>(pb));
          // A standard file stream needs a seek between reading and writing. The plain stream gets
          // one after every step, whereas the tested buffer has to manage without it.
          b.seekp(pb);
        } else if (op == 2) {
          const Bytes data = Body(random() % 150, static_cast<uint8_t>(random()));
          a.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
          b.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
          ASSERT_TRUE(a.good());
          b.seekg(b.tellp());
          ASSERT_EQ(static_cast<int64_t>(a.tellg()), static_cast<int64_t>(b.tellg()));
        } else {
          a.clear();
          b.clear();
          a.seekg(0, std::ios::end);
          b.seekg(0, std::ios::end);
          b.seekp(b.tellg());
          ASSERT_EQ(static_cast<int64_t>(a.tellg()), static_cast<int64_t>(b.tellg())) << "step " << step;
        }
      }
      // Pending bytes must be in the file before the handle is closed and the two files are
      // compared.
      a.flush();
    }
    std::fclose(handle);
    EXPECT_EQ(ReadBytes(ours), ReadBytes(plain));
  }
}

}  // namespace
}  // namespace Vyk::GenBin2
