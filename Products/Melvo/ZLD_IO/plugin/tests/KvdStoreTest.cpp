// Storing a model as a current-generation KVD file: what the file holds afterwards (read back
// through the KVD2 file layer), the progress texts and steps, and the replace-on-success rule.

#include <gtest/gtest.h>

#include <filesystem>

#include "History.h"
#include "KVD.h"
#include "KVDFile.h"
#include "KVDLoad.h"
#include "KvdStore.h"
#include "MetaData.h"
#include "Ping.h"
#include "System.h"
#include "TempFolder.h"
#include "Transducer.h"

using namespace Vyk::KVD2;

namespace {

CPing OnePing(double y, bool withTpu) {
  CPing p;
  p.SetStatus(0x40000);
  p.SetTimeSeconds(1000.0 + y);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 100.0, y, 0.0);
  Footprint f;
  f.beamID = 1;
  f.status = 0x40000;
  p.AddFootprint(f);
  p.SetFootprintPosition(0, 101.0, y, -10.0, false);
  if (withTpu) {
    p.Tpu().MutableHorizontal() = {0.5f};
    p.Tpu().MutableVertical() = {0.25f};
  }
  return p;
}

void Fill(CKVD& kvd, std::size_t pings, bool tpuOnFirst) {
  CSystem system;
  system.SetSystemID(4);
  system.SetType(1);
  system.SetName("MBES");
  CTransducer t;
  t.MutableHeader().systemID = 4;
  t.MutableHeader().transducerID = 2;
  for (std::size_t i = 0; i < pings; ++i) t.Pings().push_back(OnePing(static_cast<double>(i), tpuOnFirst && i == 0));
  system.AddTransducer(t);
  kvd.AddSystem(system);
  kvd.SetCurrentVersion();
}

// A file name of 245 characters: the file fits, "<name>.tmp-XXXXXX" does not (255 at most).
std::string LongName() { return std::string(241, 'k') + ".kvd"; }

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    reports.push_back(info);
    return false;  // not consulted
  }
  std::vector<ProgressInfo> reports;
};

}  // namespace

TEST(KvdStore, WritesEveryStreamAndNoTpuRecordForAPingWithoutTpu) {
  Vyk::Test::CTempFolder dir;
  CKVD kvd;
  Fill(kvd, 3, true);
  CConfiguration configuration;
  configuration.SetProjectName("Harbour");
  kvd.SetConfiguration(configuration);
  MetaData given;
  given.Header().splitSequence = 7;
  CRecordingProgress progress;
  const std::string path = dir.File("line.kvd");
  ASSERT_TRUE(Store(kvd, path, given, false, progress));
  EXPECT_EQ(kvd.GetFileName(), path);
  EXPECT_FALSE(kvd.GetCoverage().IsEmpty());  // computed on the way

  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kRead));
  MetaData header;
  ASSERT_TRUE(file.ReadMetaData(header));
  EXPECT_EQ(header.Header().splitSequence, 7);  // kept from the given metadata
  EXPECT_EQ(header.Configuration().GetProjectName(), "Harbour");
  ASSERT_EQ(header.Systems().size(), 1u);
  EXPECT_EQ(header.Systems()[0]->GetSystemID(), 4);
  EXPECT_TRUE(file.HasSystemExtents());
  EXPECT_TRUE(file.HasCoverage());
  EXPECT_TRUE(file.HasSpatialIndex());
  auto streams = file.GetPingStreams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0][0], 4);
  EXPECT_EQ(streams[0][1], 2);
  EXPECT_EQ(streams[0][3], 3);  // validated pings
  EXPECT_EQ(streams[0][5], 3);  // raw ping data
  EXPECT_EQ(streams[0][7], 1);  // TPU: the first ping only
}

// The progress texts in order, and the ping reports every max(20, N / 20) pings.
TEST(KvdStore, ReportsProgressInSteps) {
  struct sCase {
    std::size_t pings;
    std::size_t pingReports;
  } cases[] = {{399, 19}, {10000, 20}};
  Vyk::Test::CTempFolder dir;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.pings);
    CKVD kvd;
    Fill(kvd, c.pings, false);
    CRecordingProgress progress;
    ASSERT_TRUE(Save(kvd, dir.File("steps.kvd"), false, progress));
    std::vector<std::string> fixed;
    std::size_t pingReports = 0;
    for (const auto& r : progress.reports) {
      EXPECT_EQ(r.title, "Storing KVDsteps.kvd");
      if (r.status == "Adding Pings" && r.fraction > 0.4) ++pingReports;
      else fixed.push_back(r.status);
    }
    EXPECT_EQ(fixed, (std::vector<std::string>{"Adding Meta Data", "Adding Fixes", "Adding Object Tracks",
                                               "Adding Pings", "Adding Spatial Index"}));
    EXPECT_EQ(pingReports, c.pingReports);
  }
}

// A store that cannot write leaves the old file byte for byte and no temporary file.
TEST(KvdStore, FailureLeavesTheOldFile) {
  Vyk::Test::CTempFolder dir;
  // A name so long that no temporary name fits beside it: the new file cannot be created.
  const std::string path = dir.File(LongName());
  const std::vector<uint8_t> old{'o', 'l', 'd', 0, 1, 2};
  Vyk::Test::WriteBytes(path, old);
  CKVD kvd;
  Fill(kvd, 2, false);
  IProgress progress;
  EXPECT_FALSE(Save(kvd, path, false, progress));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), old);

  // The target is a folder: written, but not renamed over it; the temporary file is removed.
  const std::string folder = dir.File("folder.kvd");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(Save(kvd, folder, false, progress));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2u);  // the old file and folder.kvd

}

// Forced, an older-generation model is written in the current generation with its TPE.
TEST(KvdStore, ForcedOlderGenerationGetsItsTpe) {
  Vyk::Test::CTempFolder dir;
  CKVD older;
  Fill(older, 2, false);
  older.SetOlderVersion();
  IProgress progress;
  ASSERT_TRUE(Save(older, dir.File("older.kvd"), true, progress));
  const CPing& ping = older.GetSystem(0)->GetTransducer(0)->Pings()[0];
  EXPECT_EQ(ping.Tpu().Horizontal().size(), 1u);
  KVDFile file;
  ASSERT_TRUE(file.Open(dir.File("older.kvd"), KVDFile::kRead));
  EXPECT_EQ(file.GetPingStreams()[0][7], 2);
}

namespace {
// A current-generation file with metadata and pings but without coverage and spatial index.
void WriteIncomplete(const std::string& path) {
  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kCreate));
  MetaData metadata;
  metadata.Header().splitSequence = 3;
  CSystem system;
  system.SetSystemID(4);
  system.SetType(1);
  CTransducer t;
  t.MutableHeader().systemID = 4;
  t.MutableHeader().transducerID = 2;
  system.AddTransducer(t);
  metadata.AddSystem(system);
  ASSERT_TRUE(file.WriteMetaData(metadata));
  for (int k = 0; k < 3; ++k) {
    CPing p = OnePing(k, false);
    ASSERT_TRUE(file.AppendPingRecord(4, 2, p, KVDFile::kPingValidated));
    ASSERT_TRUE(file.AppendPingRecord(4, 2, p, KVDFile::kPingRaw));
  }
  file.Close();
}
}  // namespace

TEST(KvdUpgrade, UpgradeFileResults) {
  Vyk::Test::CTempFolder dir;
  IProgress progress;
  EXPECT_EQ(UpgradeFile(dir.File("missing.kvd"), progress), 0);
  const std::vector<uint8_t> garbage{1, 0, 0, 0, 99, 0, 0, 0, 7};
  Vyk::Test::WriteBytes(dir.File("garbage.kvd"), garbage);
  EXPECT_EQ(UpgradeFile(dir.File("garbage.kvd"), progress), 0);
  EXPECT_EQ(Vyk::Test::ReadBytes(dir.File("garbage.kvd")), garbage);

  CKVD kvd;
  Fill(kvd, 2, false);
  ASSERT_TRUE(Save(kvd, dir.File("current.kvd"), false, progress));
  const auto before = Vyk::Test::ReadBytes(dir.File("current.kvd"));
  EXPECT_EQ(UpgradeFile(dir.File("current.kvd"), progress), 2);
  EXPECT_EQ(Vyk::Test::ReadBytes(dir.File("current.kvd")), before);
}

// An older archive is converted (1) into a current-generation file with its pings.
TEST(KvdUpgrade, ConvertsAnOlderArchive) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("older.kvd");
  CKVD older;
  Fill(older, 2, false);
  older.SetConfiguration(CConfiguration());  // a model with a header, as one read from a file
  older.SetOlderVersion();
  IProgress progress;
  ASSERT_TRUE(Save(older, path, false, progress));  // written as an older archive
  int generation = 0, version = 0;
  ASSERT_TRUE(DetectFileVersion(path, generation, version));
  ASSERT_EQ(generation, 1);
  EXPECT_EQ(UpgradeFile(path, progress), 1);
  ASSERT_TRUE(DetectFileVersion(path, generation, version));
  EXPECT_EQ(generation, 2);
  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kRead));
  EXPECT_EQ(file.GetPingStreams()[0][3], 2);
  EXPECT_EQ(file.GetPingStreams()[0][7], 2);  // TPE computed on the way
  EXPECT_EQ(UpgradeFile(path, progress), 2);
}

TEST(KvdUpgrade, CompletesACurrentFileAndKeepsItsMetadata) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line.kvd");
  WriteIncomplete(path);
  CKVD model;
  IProgress progress;
  ASSERT_TRUE(UpgradeCurrentFile(model, path, progress));
  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kRead));
  EXPECT_TRUE(file.HasCoverage());
  EXPECT_TRUE(file.HasSpatialIndex());
  MetaData metadata;
  ASSERT_TRUE(file.ReadMetaData(metadata));
  EXPECT_EQ(metadata.Header().splitSequence, 3);
  EXPECT_EQ(file.GetPingStreams()[0][3], 3);
  file.Close();
  EXPECT_EQ(model.GetSystem(0)->GetTransducerCount(), 0u);  // measurements released

  // Complete now: only read, never rewritten.
  const auto complete = Vyk::Test::ReadBytes(path);
  const auto stamp = std::filesystem::last_write_time(path);
  CKVD again;
  EXPECT_TRUE(UpgradeCurrentFile(again, path, progress));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), complete);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

// A failed upgrade leaves the original file byte for byte.
TEST(KvdUpgrade, FailedUpgradeLeavesTheOriginal) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File(LongName());
  WriteIncomplete(path);
  const auto original = Vyk::Test::ReadBytes(path);
  CKVD model;
  IProgress progress;
  EXPECT_FALSE(UpgradeCurrentFile(model, path, progress));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), original);
}

TEST(KvdUpgrade, AppendHistoryItemToACurrentFile) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line.kvd");
  CKVD kvd;
  Fill(kvd, 2, false);
  IProgress progress;
  ASSERT_TRUE(Save(kvd, path, false, progress));
  const std::size_t before = kvd.History().Items().size();
  CHistoryItem item(4, CVYKTime(1.0e9), CVYKTime(1.0e9 + 60.0));
  ASSERT_TRUE(AppendHistoryItem(kvd, path, item));
  EXPECT_EQ(kvd.History().Items().size(), before);  // the model is not changed
  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kRead));
  CHistory history;
  ASSERT_TRUE(file.ReadHistory(history));
  ASSERT_EQ(history.Items().size(), before + 1);
  EXPECT_EQ(history.Items().back().GetAction(), 4);
  EXPECT_FALSE(AppendHistoryItem(kvd, dir.File("missing.kvd"), item));
}

// A file one of whose pings does not decode loads without it; rewriting it would lose the
// ping for good, so the upgrade refuses and leaves the file as it was.
TEST(KvdUpgrade, PartialLoadIsNeverRewritten) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line.kvd");
  WriteIncomplete(path);
  {
    KVDFile file;
    ASSERT_TRUE(file.Open(path, KVDFile::kAppend));
    const uint8_t damaged[] = {7, 1, 2, 3};  // a version-7 ping cut off after its first bytes
    ASSERT_TRUE(file.File().AppendRecordBytes(2010, 4, 2, 19, 7, damaged, sizeof damaged));
    file.Close();
  }
  const auto original = Vyk::Test::ReadBytes(path);
  CKVD model;
  IProgress progress;
  EXPECT_FALSE(UpgradeCurrentFile(model, path, progress));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), original);
}
