// The KVD load: generations, what the flags read, progress texts, raw and TPU records placed on
// their own pings, files laid out by hand, and damaged files.

#include "KVDLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "KVD.h"
#include "KVDArchiveFile.h"
#include "KVDSample.h"
#include "LittleEndian.h"
#include "TempFolder.h"

namespace Vyk::KVD2 {
namespace {

using Bytes = std::vector<uint8_t>;
using Vyk::Test::CTempFolder;
using Vyk::Test::ReadBytes;
using Vyk::Test::WriteBytes;
using namespace Vyk::KVD2::Test;

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    steps.push_back(info);
    return false;  // the load never stops on it
  }
  std::vector<ProgressInfo> steps;
};

// A GenBin2 header image for a format name and content version.
Bytes GenBin2Header(const char* name, int32_t version) {
  Bytes b(256, 0);
  LE::Put<uint32_t>(&b[0], 1);
  LE::Put<int32_t>(&b[4], version);
  std::memcpy(&b[8], name, std::strlen(name));
  LE::Put<uint32_t>(&b[28], 2);
  return b;
}

TEST(KVDDetectTest, GenerationsByTheirFirstBytes) {
  CTempFolder folder("kvdload");
  struct Case {
    const char* what;
    Bytes bytes;
    int generation, version;
  } cases[] = {
      {"words 1, 7", {1, 0, 0, 0, 7, 0, 0, 0, 9, 9}, 1, 7},
      {"words 1, 8", {1, 0, 0, 0, 8, 0, 0, 0, 9, 9}, 0, 0},
      {"words 2, 3", {2, 0, 0, 0, 3, 0, 0, 0}, 0, 0},
      {"shorter than 8 bytes", {1, 0, 0, 0}, 0, 0},
      {"ULMET_RESULTS version 9", GenBin2Header("ULMET_RESULTS", 9), 2, 9},
      {"ULMET_RESULTS version 7 reads as words 1, 7", GenBin2Header("ULMET_RESULTS", 7), 1, 7},
      {"another format version 9", GenBin2Header("OTHER", 9), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("f.bin");
    WriteBytes(path, c.bytes);
    int generation = -1, version = -1;
    ASSERT_TRUE(DetectFileVersion(path, generation, version));
    EXPECT_EQ(generation, c.generation);
    EXPECT_EQ(version, c.version);
  }
  int generation = -1, version = -1;
  EXPECT_FALSE(DetectFileVersion(folder.File("missing.kvd"), generation, version));
  EXPECT_EQ(generation, 0);
}

class KVDLoadTest : public ::testing::Test {
 protected:
  CTempFolder m_folder{"kvdload"};
  std::string m_path = m_folder.File("survey.kvd");
};

TEST_F(KVDLoadTest, WrittenFileLoadsBackWithTpuOnItsOwnPings) {
  // Pings 1 and 3 hold no TPU values, so the file has fewer TPU records than pings.
  ASSERT_TRUE(WriteSampleKVD(m_path, 6, 4, [](uint32_t k) { return k != 1 && k != 3; }));
  CKVD model;
  CRecordingProgress progress;
  sLoadReport report;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, progress, &report));
  EXPECT_EQ(report.droppedRecords, 0u);
  EXPECT_TRUE(report.error.empty());
  ASSERT_EQ(model.GetSystemCount(), 1u);
  CTransducer* t = model.GetSystem(0)->FindTransducer(kTransducerID);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Pings().size(), 6u);
  for (uint32_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const CPing expected = SamplePing(k, 4, k != 1 && k != 3);
    const CPing& got = t->Pings()[k];
    EXPECT_EQ(got.GetPingID(), expected.GetPingID());
    // Each TPU record lands on the ping it names (values are stored quantised).
    ASSERT_EQ(got.Tpu().Horizontal().size(), expected.Tpu().Horizontal().size());
    for (std::size_t i = 0; i < got.Tpu().Horizontal().size(); ++i)
      EXPECT_NEAR(got.Tpu().Horizontal()[i], expected.Tpu().Horizontal()[i], 1e-3);
    EXPECT_EQ(got.RawFootprints(), expected.RawFootprints());
    EXPECT_EQ(got.GetFootprintCount(), 4u);
  }
  EXPECT_EQ(model.Fixes().size(), 3u);
  EXPECT_EQ(model.GetFirstFixNumber(), 10);
  EXPECT_EQ(model.GetLastFixNumber(), 12);
  EXPECT_EQ(model.GetConfiguration().GetProjectName(), "Harbour");
  EXPECT_EQ(model.GetFileName(), m_path);

  // Progress: metadata, the start of the records, steps above 0.02, the end.
  ASSERT_GE(progress.steps.size(), 3u);
  EXPECT_EQ(progress.steps.front().status, "Getting Meta Data");
  EXPECT_DOUBLE_EQ(progress.steps.front().fraction, 0.1);
  EXPECT_EQ(progress.steps.front().title, "Loading KVD survey.kvd");
  EXPECT_EQ(progress.steps[1].status, "Reading Data Records");
  EXPECT_DOUBLE_EQ(progress.steps[1].fraction, 0.1);
  for (std::size_t i = 2; i + 1 < progress.steps.size(); ++i) {
    EXPECT_EQ(progress.steps[i].status, "Reading Data Records");
    EXPECT_GT(progress.steps[i].fraction, progress.steps[i - 1].fraction + 0.02);
  }
  EXPECT_EQ(progress.steps.back().status, "Finalizing Data records");
  EXPECT_DOUBLE_EQ(progress.steps.back().fraction, 0.98);
}

TEST_F(KVDLoadTest, FlagsChooseWhatIsRead) {
  ASSERT_TRUE(WriteSampleKVD(m_path, 3, 2, [](uint32_t) { return true; }));
  CKVD model;
  IProgress silent;
  ASSERT_TRUE(Load(model, m_path, 0, silent));
  ASSERT_EQ(model.GetSystemCount(), 1u);
  ASSERT_NE(model.GetSystem(0)->FindTransducer(kTransducerID), nullptr);
  EXPECT_TRUE(model.GetSystem(0)->FindTransducer(kTransducerID)->Pings().empty());
  EXPECT_TRUE(model.Fixes().empty());
  ASSERT_TRUE(Load(model, m_path, kLoadFixes, silent));
  EXPECT_EQ(model.Fixes().size(), 3u);
  EXPECT_TRUE(model.GetSystem(0)->FindTransducer(kTransducerID)->Pings().empty());
  ASSERT_TRUE(LoadWithOptions(model, m_path, true, true, true));
  EXPECT_TRUE(model.Fixes().empty());
}

TEST_F(KVDLoadTest, FileWithoutFixesHasNoFixRange) {
  ASSERT_TRUE(WriteSampleKVD(m_path, 1, 1, [](uint32_t) { return false; }, 0));
  CKVD model;
  IProgress silent;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, silent));
  EXPECT_EQ(model.GetFirstFixNumber(), -1);
  EXPECT_EQ(model.GetLastFixNumber(), -1);
}

// A KVD2 file laid out byte by byte: GenBin2 header, an index of one fix stream, two fix
// packets whose bodies follow the fix record's table (uint8 version 2, int32 number, doubles
// time, X, Y, Z). Without a metadata stream the model holds no system.
TEST_F(KVDLoadTest, HandMadeFileLoadsIntoTheModel) {
  Bytes b = GenBin2Header("ULMET_RESULTS", 9);
  LE::Put<uint32_t>(&b[32], 256);
  b.resize(14620, 0);
  LE::Put<uint32_t>(&b[258], 14344);
  LE::Put<uint16_t>(&b[262], 1);
  b[264] = 2;
  LE::Put<int32_t>(&b[276], 1);
  LE::Put<int32_t>(&b[280], 1);
  const uint32_t body = 37, first = 14620, second = first + 20 + body;
  const uint32_t entry[7] = {1, 2000, 0, 0, first, second, 2};
  for (int f = 0; f < 7; ++f) LE::Put<uint32_t>(&b[284 + 4 * f], entry[f]);
  auto fix = [&](uint32_t next, uint32_t previous, int32_t number, double x) {
    const std::size_t at = b.size();
    b.resize(at + 20 + body, 0);
    LE::Put<uint16_t>(&b[at], 1);
    LE::Put<uint32_t>(&b[at + 2], body);
    LE::Put<uint16_t>(&b[at + 6], 13);
    b[at + 8] = 2;
    LE::Put<uint32_t>(&b[at + 12], next);
    LE::Put<uint32_t>(&b[at + 16], previous);
    b[at + 20] = 2;
    LE::Put<int32_t>(&b[at + 21], number);
    LE::Put<double>(&b[at + 25], 500.0 + number);
    LE::Put<double>(&b[at + 33], x);
    LE::Put<double>(&b[at + 41], 20.0);
    LE::Put<double>(&b[at + 49], -1.0);
  };
  fix(second, 0, 8, 10.0);
  fix(0, first, 7, 11.0);
  WriteBytes(m_path, b);
  CKVD model;
  IProgress silent;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, silent));
  EXPECT_EQ(model.GetSystemCount(), 0u);
  ASSERT_EQ(model.Fixes().size(), 2u);
  EXPECT_EQ(model.Fixes()[0].GetFixNumber(), 8);
  EXPECT_EQ(model.Fixes()[1].Values().x, 11.0);
  EXPECT_EQ(model.Fixes()[1].GetTimeSeconds(), 507.0);
  EXPECT_EQ(model.GetFirstFixNumber(), 7);
  EXPECT_EQ(model.GetLastFixNumber(), 8);
}

TEST_F(KVDLoadTest, OlderArchiveLoadsWithOneProgressStep) {
  CKVD original;
  CConfiguration configuration;
  configuration.SetProjectName("Old harbour");
  original.SetConfiguration(configuration);
  CFixData fix;
  fix.Set(4, 10.0);
  original.AddFix(fix);
  KVDArchiveFile archive;
  ASSERT_TRUE(archive.Save(original, m_path)) << archive.Error();
  int generation = 0, version = 0;
  ASSERT_TRUE(DetectFileVersion(m_path, generation, version));
  EXPECT_EQ(generation, 1);
  EXPECT_EQ(version, 7);

  CKVD model;
  CRecordingProgress progress;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, progress));
  ASSERT_EQ(progress.steps.size(), 1u);
  EXPECT_EQ(progress.steps[0].status, "Reading Older KVD, please wait...");
  EXPECT_DOUBLE_EQ(progress.steps[0].fraction, 0.5);
  EXPECT_EQ(progress.steps[0].title, "Loading KVD " + m_path);
  EXPECT_EQ(model.GetVersion(), 7);
  EXPECT_EQ(model.Fixes().size(), 1u);
  EXPECT_EQ(model.GetConfiguration().GetProjectName(), "Old harbour");

  // Without the pings bit only sections are read: the header alone with all options false.
  ASSERT_TRUE(LoadWithOptions(model, m_path, false, false, false));
  EXPECT_TRUE(model.Fixes().empty());
  ASSERT_TRUE(LoadWithOptions(model, m_path, false, false, true));
  EXPECT_EQ(model.Fixes().size(), 1u) << "the coverage option reads the fixes too";
}

TEST_F(KVDLoadTest, NotAKVDFileFailsNamingTheFile) {
  WriteBytes(m_path, Bytes(300, 0x41));
  CKVD model;
  IProgress silent;
  sLoadReport report;
  EXPECT_FALSE(Load(model, m_path, kLoadEverything, silent, &report));
  EXPECT_NE(report.error.find(m_path), std::string::npos);
}

// Truncated and corrupted copies of a valid file: the load never crashes or hangs, never writes
// the file, and a failure names the file; a success reports what it left out.
TEST_F(KVDLoadTest, DamagedFilesFailCleanly) {
  ASSERT_TRUE(WriteSampleKVD(m_path, 8, 6, [](uint32_t k) { return k % 3 != 0; }));
  const Bytes valid = ReadBytes(m_path);
  const std::string damagedPath = m_folder.File("damaged.kvd");
  std::mt19937 random(11);
  IProgress silent;
  int failures = 0, partial = 0;
  auto load = [&](const Bytes& image) {
    WriteBytes(damagedPath, image);
    CKVD model;
    sLoadReport report;
    if (!Load(model, damagedPath, kLoadEverything, silent, &report)) {
      ++failures;
      EXPECT_NE(report.error.find(damagedPath), std::string::npos) << report.error;
    } else if (report.droppedRecords > 0) {
      ++partial;
    }
    EXPECT_EQ(ReadBytes(damagedPath), image);
  };
  for (std::size_t length = 0; length < valid.size(); length += (length < 15000 ? 331 : 17)) {
    SCOPED_TRACE(testing::Message() << "truncated to " << length);
    load(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  for (int trial = 0; trial < 400; ++trial) {
    Bytes image = valid;
    const std::size_t at = trial < 100 ? random() % 14700 : 14620 + random() % (valid.size() - 14620);
    for (int k = 0; k < 3 && at + k < image.size(); ++k) image[at + k] = static_cast<uint8_t>(random());
    SCOPED_TRACE(testing::Message() << "corrupted at " << at);
    load(image);
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(partial, 0) << "truncated files load what they hold and say what they left out";
}

// The same for the older generation: a saved archive truncated and corrupted.
TEST_F(KVDLoadTest, DamagedOlderArchivesFailCleanly) {
  CKVD original;
  CConfiguration configuration;
  configuration.SetProjectName("Old harbour");
  original.SetConfiguration(configuration);
  CSystem system;
  system.SetSystemID(kSystemID);
  original.AddSystem(system);
  for (int32_t f = 0; f < 5; ++f) {
    CFixData fix;
    fix.Set(f, 10.0 + f);
    original.AddFix(fix);
  }
  KVDArchiveFile archive;
  ASSERT_TRUE(archive.Save(original, m_path)) << archive.Error();
  const Bytes valid = ReadBytes(m_path);
  const std::string damagedPath = m_folder.File("damaged.kvd");
  std::mt19937 random(5);
  IProgress silent;
  auto load = [&](const Bytes& image) {
    WriteBytes(damagedPath, image);
    CKVD model;
    sLoadReport report;
    if (!Load(model, damagedPath, kLoadEverything, silent, &report)) {
      EXPECT_NE(report.error.find(damagedPath), std::string::npos) << report.error;
    }
    EXPECT_EQ(ReadBytes(damagedPath), image);
  };
  for (std::size_t length = 0; length < valid.size(); ++length) load(Bytes(valid.begin(), valid.begin() + length));
  for (int trial = 0; trial < 300; ++trial) {
    Bytes image = valid;
    const std::size_t at = random() % valid.size();
    for (int k = 0; k < 4 && at + k < image.size(); ++k) image[at + k] = static_cast<uint8_t>(random());
    SCOPED_TRACE(testing::Message() << "corrupted at " << at);
    load(image);
  }
}

}  // namespace
}  // namespace Vyk::KVD2
