// The KVD load: generations, what the flags read, progress texts, raw and TPU records placed on
// their own pings, files laid out by hand, and damaged files.

#include "KVDLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ByteVectorArchive.h"
#include "GenBin2File.h"
#include "KVD2FileFormat.h"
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

// Thousands of records, decoded in many batches on several threads: every ping in its slot,
// each TPU and raw record on its own ping however far behind its ping it stands in the file,
// the beam IDs of pings in every batch in the transducer's list, and the same result on every
// load.
TEST_F(KVDLoadTest, ManyPingsWithCompanionsFarBehindLoadOntoTheirOwnPings) {
  constexpr uint32_t kPings = 1500, kRawLag = 700;
  auto ping = [](uint32_t k) {
    CPing p = SamplePing(k, 4, k % 4 != 0);
    p.RawFootprints().List()[0].x = static_cast<int16_t>(k);
    // Every 100th ping has one beam of its own, so the transducer's beam list depends on
    // pings all through the file.
    if (k % 100 == 0) {
      p.MutableFootprints()[3].beamID = static_cast<int16_t>(-1000 - static_cast<int>(k));
      p.RebuildBeamIndex();
    }
    return p;
  };
  {
    KVDFile file;
    ASSERT_TRUE(file.Open(m_path, KVDFile::kCreate));
    ASSERT_TRUE(file.WriteMetaData(SampleMetaData()));
    // Validated pings, each raw record kRawLag pings later, then every TPU record at the end.
    for (uint32_t k = 0; k < kPings + kRawLag; ++k) {
      if (k < kPings) {
        ASSERT_TRUE(file.AppendPingRecord(kSystemID, kTransducerID, ping(k), KVDFile::kPingValidated));
      }
      if (k >= kRawLag) {
        ASSERT_TRUE(file.AppendPingRecord(kSystemID, kTransducerID, ping(k - kRawLag), KVDFile::kPingRaw));
      }
    }
    for (uint32_t k = 0; k < kPings; ++k) {
      if (k % 4 != 0) {
        ASSERT_TRUE(file.AppendPingRecord(kSystemID, kTransducerID, ping(k), KVDFile::kPingTpu));
      }
    }
    file.Close();
  }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "load " << round);
    CKVD model;
    IProgress silent;
    sLoadReport report;
    ASSERT_TRUE(Load(model, m_path, kLoadEverything | kLoadPreparePings, silent, &report));
    EXPECT_EQ(report.droppedRecords, 0u);
    CTransducer* t = model.GetSystem(0)->FindTransducer(kTransducerID);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Pings().size(), kPings);
    for (uint32_t k = 0; k < kPings; ++k) {
      const CPing& got = t->Pings()[k];
      const CPing expected = ping(k);
      ASSERT_EQ(got.GetPingID(), expected.GetPingID()) << "ping " << k;
      ASSERT_EQ(got.RawFootprints().GetAt(0).x, static_cast<int16_t>(k)) << "raw record of ping " << k;
      ASSERT_EQ(got.Tpu().Horizontal().size(), expected.Tpu().Horizontal().size()) << "TPU of ping " << k;
      if (!got.Tpu().Horizontal().empty()) {
        ASSERT_NEAR(got.Tpu().Horizontal()[0], expected.Tpu().Horizontal()[0], 1e-3) << "TPU of ping " << k;
      }
      ASSERT_EQ(got.FindBeam(expected.GetFootprint(3).beamID), 3) << "beam index of ping " << k;
    }
    EXPECT_EQ(t->BeamList().size(), 4u + kPings / 100);  // beams 0 to 3 and one of every 100th ping
    EXPECT_EQ(t->BeamMap().count(static_cast<int16_t>(-1000 - 1400)), 1u);
  }

  // Damage anywhere in the records fails naming the file or loads what is left: never a crash.
  const Bytes valid = ReadBytes(m_path);
  const std::string damagedPath = m_folder.File("damaged.kvd");
  std::mt19937 random(29);
  int failures = 0, partial = 0;
  for (int trial = 0; trial < 60; ++trial) {
    Bytes image = valid;
    const std::size_t at = valid.size() / 4 + random() % (valid.size() / 2);
    for (int k = 0; k < 4; ++k) image[at + k] = static_cast<uint8_t>(random());
    SCOPED_TRACE(testing::Message() << "corrupted at " << at);
    WriteBytes(damagedPath, image);
    CKVD model;
    IProgress silent;
    sLoadReport report;
    if (!Load(model, damagedPath, kLoadEverything, silent, &report)) {
      ++failures;
      EXPECT_NE(report.error.find(damagedPath), std::string::npos) << report.error;
    } else if (report.droppedRecords > 0) {
      ++partial;
    }
  }
  EXPECT_GT(failures + partial, 0);
}

// A ping record of a type the format does not know, in the middle of a long stream, is dropped
// without taking a slot: the pings after it keep their order and the list has no gap.
TEST_F(KVDLoadTest, APingOfAnUnknownTypeIsDroppedWithoutTakingASlot) {
  constexpr uint32_t kPings = 1200, kBad = 700;
  ASSERT_TRUE(WriteSampleKVD(m_path, kPings, 3, [](uint32_t) { return false; }));
  uint32_t position = 0, stream = 0;
  {
    GenBin2::File file;
    ASSERT_TRUE(file.Open(m_path, GenBin2::kRead, false));
    GenBin2::StreamRecords records;
    ASSERT_TRUE(file.FindRecords(kStreamValidatedPings, kSystemID, kTransducerID, records));
    ASSERT_EQ(records.records.size(), kPings);
    position = records.records[kBad].position;
    const auto entry = file.FindStream(kStreamValidatedPings, kSystemID, kTransducerID);
    ASSERT_TRUE(entry.has_value());
    stream = entry->streamNumber;
    file.Close();
  }
  Bytes image = ReadBytes(m_path);
  ASSERT_LT(position + 20u, image.size());
  ASSERT_EQ(LE::Get<uint16_t>(&image[position]), stream);  // the record header's stream number
  LE::Put<uint16_t>(&image[position + 6], 0xFFFF);  // the record header's packet type
  WriteBytes(m_path, image);

  CKVD model;
  IProgress silent;
  sLoadReport report;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, silent, &report));
  EXPECT_GE(report.droppedRecords, 1u);
  const CTransducer* t = model.GetSystem(0)->FindTransducer(kTransducerID);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Pings().size(), kPings - 1);
  for (uint32_t k = 0; k + 1 < kPings; ++k) {
    const uint32_t id = 1000 + (k < kBad ? k : k + 1);
    ASSERT_EQ(t->Pings()[k].GetPingID(), id) << "slot " << k;
  }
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

// The fix-number range comes from the metadata; only reading the fixes replaces it with the
// range of the fixes read, (-1, -1) when the file holds none.
TEST_F(KVDLoadTest, FixNumberRangeFromMetadataUnlessFixesAreRead) {
  struct Case {
    const char* what;
    uint32_t fixes;  // fixes in the file, numbered from 10
    uint32_t flags;
    int32_t first, last;
  } cases[] = {
      {"metadata only", 3, 0, 3, 40},
      {"survey line, history and coverage", 3, 7, 3, 40},
      {"pings without fixes", 3, kLoadPings, 3, 40},
      {"fixes read", 3, kLoadFixes, 10, 12},
      {"everything", 3, kLoadEverything, 10, 12},
      {"fixes asked for, none in the file", 0, kLoadFixes, -1, -1},
      {"nothing asked, none in the file", 0, 0, 3, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      KVDFile file;
      ASSERT_TRUE(file.Open(m_path, KVDFile::kCreate));
      MetaData meta = SampleMetaData();
      meta.Header().fixMin = 3;
      meta.Header().fixMax = 40;
      ASSERT_TRUE(file.WriteMetaData(meta));
      for (uint32_t f = 0; f < c.fixes; ++f) {
        CFixData fix;
        fix.Set(static_cast<int32_t>(12 - f), 100.0 + f);
        ASSERT_TRUE(file.AppendFix(fix));
      }
      file.Close();
    }
    CKVD model;
    IProgress silent;
    ASSERT_TRUE(Load(model, m_path, c.flags, silent));
    EXPECT_EQ(model.GetFirstFixNumber(), c.first);
    EXPECT_EQ(model.GetLastFixNumber(), c.last);
  }
}

// A KVD2 file laid out byte by byte: the GenBin2 header, the index record with three streams,
// the metadata packet (made by the metadata record's writer), two fix packets and one validated
// ping whose bodies follow the record tables:
//   fix:  uint8 version 2, int32 number, double time, X, Y, Z
//   ping: uint8 version 7, double time, 3 doubles raw and 3 validated position, 3 int32 shift,
//         int16 tide, uint32 status, ping ID, ping number, 2 uint16, 2 float, int32 origins 0,
//         source information (uint8 1, int32 0), 16 bytes TPU input, int32 footprint count n,
//         n x (int16 beam, x, y, z, uint32 status, status ex), bool 0 qualities, bool 0 intensities
TEST_F(KVDLoadTest, HandMadeFileLoadsIntoTheModel) {
  Bytes b = GenBin2Header("ULMET_RESULTS", 9);
  LE::Put<uint32_t>(&b[32], 256);
  b.resize(14620, 0);
  LE::Put<uint32_t>(&b[258], 14344);
  LE::Put<uint16_t>(&b[262], 1);
  b[264] = 2;
  LE::Put<int32_t>(&b[276], 1);
  LE::Put<int32_t>(&b[280], 3);
  // Appends a record and returns its position; links are patched below.
  auto record = [&](uint16_t stream, uint16_t type, uint8_t version, const Bytes& body) {
    const uint32_t at = static_cast<uint32_t>(b.size());
    b.resize(at + 20, 0);
    LE::Put<uint16_t>(&b[at], stream);
    LE::Put<uint32_t>(&b[at + 2], static_cast<uint32_t>(body.size()));
    LE::Put<uint16_t>(&b[at + 6], type);
    b[at + 8] = version;
    b.insert(b.end(), body.begin(), body.end());
    return at;
  };
  auto fixBody = [](int32_t number, double x) {
    Bytes f = {2};
    LE::Append<int32_t>(f, number);
    for (double v : {500.0 + number, x, 20.0, -1.0}) LE::Append<double>(f, v);
    return f;
  };
  Bytes ping = {7};
  for (double v : {61234.5, 10.0, 20.0, -1.0, 11.0, 21.0, -2.0}) LE::Append<double>(ping, v);
  for (int i = 0; i < 3; ++i) LE::Append<int32_t>(ping, 0);
  LE::Append<int16_t>(ping, 0);
  LE::Append<uint32_t>(ping, kStatusValid);
  LE::Append<uint32_t>(ping, 4242);  // ping ID
  LE::Append<uint32_t>(ping, 0);     // ping number
  ping.insert(ping.end(), 4 + 8, 0);  // carried words and reals
  LE::Append<int32_t>(ping, 0);       // origins
  ping.push_back(1);                  // source information, version 1, no keys
  LE::Append<int32_t>(ping, 0);
  ping.insert(ping.end(), 16, 0);     // TPU input
  LE::Append<int32_t>(ping, 2);
  for (int16_t beam : {17, 18}) {
    LE::Append<int16_t>(ping, beam);
    for (int i = 0; i < 3; ++i) LE::Append<int16_t>(ping, 0);
    LE::Append<uint32_t>(ping, kStatusValid);
    LE::Append<uint32_t>(ping, 0);
  }
  ping.push_back(0);
  ping.push_back(0);

  Bytes meta;
  EncodeToBytes(meta, SampleMetaData(), 0);
  const uint32_t pMeta = record(1, 11, 1, meta);
  const uint32_t pFix1 = record(2, 13, 2, fixBody(8, 10.0));
  const uint32_t pPing = record(3, 19, 7, ping);
  const uint32_t pFix2 = record(2, 13, 2, fixBody(7, 11.0));
  LE::Put<uint32_t>(&b[pFix1 + 12], pFix2);
  LE::Put<uint32_t>(&b[pFix2 + 16], pFix1);
  const uint32_t entries[3][7] = {{1, 1000, 0, 0, pMeta, pMeta, 1},
                                  {2, 2000, 0, 0, pFix1, pFix2, 2},
                                  {3, 2010, kSystemID, kTransducerID, pPing, pPing, 1}};
  for (int e = 0; e < 3; ++e)
    for (int f = 0; f < 7; ++f) LE::Put<uint32_t>(&b[284 + 56 * e + 4 * f], entries[e][f]);
  WriteBytes(m_path, b);

  CKVD model;
  IProgress silent;
  sLoadReport report;
  ASSERT_TRUE(Load(model, m_path, kLoadEverything, silent, &report));
  EXPECT_EQ(report.droppedRecords, 0u);
  ASSERT_EQ(model.GetSystemCount(), 1u);
  ASSERT_EQ(model.Fixes().size(), 2u);
  EXPECT_EQ(model.Fixes()[0].GetFixNumber(), 8);
  EXPECT_EQ(model.Fixes()[1].Values().x, 11.0);
  EXPECT_EQ(model.Fixes()[1].GetTimeSeconds(), 507.0);
  EXPECT_EQ(model.GetFirstFixNumber(), 7);
  EXPECT_EQ(model.GetLastFixNumber(), 8);
  const CTransducer* t = model.GetSystem(0)->FindTransducer(kTransducerID);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Pings().size(), 1u);
  const CPing& p = t->Pings()[0];
  EXPECT_EQ(p.GetPingID(), 4242u);
  EXPECT_EQ(p.GetTimeSeconds(), 61234.5);
  ASSERT_EQ(p.GetFootprintCount(), 2u);
  EXPECT_EQ(p.GetFootprint(1).beamID, 18);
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
