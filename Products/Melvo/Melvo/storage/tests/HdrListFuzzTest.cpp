// Damaged databases: a sound file truncated at every length and corrupted at every offset must load
// or fail cleanly (false or a file exception naming the file), never crash, hang or read beyond its
// blocks.

#include <sys/mman.h>
#include <unistd.h>

#include "FileException.h"
#include "HdrListTestSupport.h"

using namespace HdrTest;

namespace {

std::vector<uint8_t> SoundDatabase() {
  const CHeaderBlock current = CHeaderBlock()
                                   .Current(13, Datum(1, "WGS 84", 6378137.0, 1.0, 298.257223563))
                                   .Current(153, CRecord(48).Text(0, "Meters").Put<double>(40, 1.0))
                                   .Current(139, CRecord(4).Put<float>(0, 12.5f))
                                   .Current(206, Pair(88, 1, 3))
                                   .Current(129, CRecord(8).Put<int32_t>(0, 5).Put<int32_t>(4, 33))
                                   .Current(129, CRecord(8).Put<int32_t>(0, 6).Put<int32_t>(4, 2))
                                   .Current(65, CRecord(104).Put<int32_t>(0, 60).Put<int32_t>(32, 22))
                                   .Current(201, CRecord(56).Put<int32_t>(0, 11).Put<int32_t>(4, 22).Text(8, "System"))
                                   .Current(300, CRecord(6));
  const CHeaderBlock older = CHeaderBlock().Older(14, Pair(72, 1, 2)).Older(139, CRecord(4));
  return CDatabase().Block(2, {1, 2, 3}).Block(1, older).Block(33, current).Bytes();
}

// Thousands of damaged files: kept in memory (a memory file opened through /proc) so the test does
// not wait on the disk.
// An older-form database that runs every upgrade step: transformation, projection, systems, nodes.
std::vector<uint8_t> OlderDatabase() {
  const CHeaderBlock older = CHeaderBlock()
                                 .Older(14, Pair(72, 1, 2))
                                 .Older(16, CRecord(80).Put<int32_t>(0, 13))
                                 .Older(19, CRecord(88).Put<int32_t>(0, 45).Text(12, "S").Text(32, "Zone"))
                                 .Older(29, CRecord(80).Put<int32_t>(0, 11).Text(8, "Gyro"))
                                 .Older(201, CRecord(56).Put<int32_t>(0, 11).Put<int32_t>(4, 21).Text(8, "Gyro"))
                                 .Older(207, CRecord(552).Put<int32_t>(0, 4).Put<int32_t>(8, 21).Put<int32_t>(12, 21))
                                 .Older(208, CRecord(112).Put<int32_t>(4, 4))
                                 .Older(210, CRecord(64).Put<int32_t>(4, 4))
                                 .Older(65, CRecord(104).Put<int32_t>(0, 60).Put<int32_t>(4, 3).Put<int32_t>(32, 21))
                                 .Older(68, CRecord(64).Put<int32_t>(4, 3))
                                 .Older(125, CRecord(4))
                                 .Older(129, CRecord(8).Put<int32_t>(4, 33));
  return CDatabase().Block(1, older).Bytes();
}

class HdrListFuzzTest : public HdrListTest {
 protected:
  HdrListFuzzTest() : m_memory(::memfd_create("hdrfuzz", MFD_CLOEXEC)) {
    m_memoryPath = "/proc/self/fd/" + std::to_string(m_memory);
  }
  ~HdrListFuzzTest() override { ::close(m_memory); }

  // Loads the bytes; true when the outcome was clean.
  bool LoadsCleanly(const std::vector<uint8_t>& bytes) {
    m_path = m_memoryPath;
    EXPECT_EQ(::ftruncate(m_memory, 0), 0);
    EXPECT_EQ(::pwrite(m_memory, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    try {
      Vyk::CVYKFile file;
      EXPECT_TRUE(file.Open(m_path));
      const bool loaded = m_list.Load(file, false);
      return loaded || (m_list.GetCount() == 0 && !m_list.LoadError().empty());
    } catch (const Vyk::File::Exception& e) {
      return e.fileName() == m_path && m_list.GetCount() == 0;
    }
  }

  // Loads the database with each byte and each 32-bit word replaced by damaging values.
  void Corrupt(const std::vector<uint8_t>& sound);

  int m_memory;
  std::string m_memoryPath;
};

TEST_F(HdrListFuzzTest, SoundDatabasesLoad) {
  ASSERT_TRUE(LoadBytes(SoundDatabase()));
  EXPECT_EQ(m_list.GetSetting(), 12.5);
  EXPECT_TRUE(m_list.HasDatumTransformation(3, 1));
  ASSERT_TRUE(LoadBytes(OlderDatabase()));
  EXPECT_EQ(m_list.CountRecords(14) + m_list.CountRecords(19) + m_list.CountRecords(29) + m_list.CountRecords(125), 0);
  EXPECT_EQ(m_list.CountRecords(78), 1);
  EXPECT_EQ(m_list.CountRecords(208), 2);
}

TEST_F(HdrListFuzzTest, TruncatedAtEveryLength) {
  for (const std::vector<uint8_t>& sound : {SoundDatabase(), OlderDatabase()}) {
    for (std::size_t n = 0; n < sound.size(); ++n) {
      SCOPED_TRACE(n);
      ASSERT_TRUE(LoadsCleanly(std::vector<uint8_t>(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(n))));
    }
  }
}

TEST_F(HdrListFuzzTest, CorruptedAtEveryOffset) {
  for (const std::vector<uint8_t>& sound : {SoundDatabase(), OlderDatabase()}) Corrupt(sound);
}

void HdrListFuzzTest::Corrupt(const std::vector<uint8_t>& sound) {
  const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF};
  for (std::size_t at = 0; at < sound.size(); ++at) {
    for (uint8_t b : bytes) {
      SCOPED_TRACE(::testing::Message() << "byte " << int(b) << " at " << at);
      std::vector<uint8_t> damaged = sound;
      damaged[at] = b;
      ASSERT_TRUE(LoadsCleanly(damaged));
    }
  }
  // Absurd counts and sizes in every 32-bit field.
  const int32_t words[] = {-1, -9, 10001, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)};
  for (std::size_t at = 0; at + 4 <= sound.size(); ++at) {
    for (int32_t w : words) {
      SCOPED_TRACE(::testing::Message() << "word " << w << " at " << at);
      std::vector<uint8_t> damaged = sound;
      Vyk::LE::Put<int32_t>(damaged.data() + at, w);
      ASSERT_TRUE(LoadsCleanly(damaged));
    }
  }
}

}  // namespace
