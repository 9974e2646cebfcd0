// Storing a model as a current-generation KVD file: what the file holds afterwards (read back
// through the KVD2 file layer), the progress texts and steps, and the replace-on-success rule.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "KVD.h"
#include "KVDFile.h"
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
    p.Tpu().Horizontal() = {0.5f};
    p.Tpu().Vertical() = {0.25f};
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
  const std::string path = dir.File("line.kvd");
  const std::vector<uint8_t> old{'o', 'l', 'd', 0, 1, 2};
  Vyk::Test::WriteBytes(path, old);
  // The temporary name is taken by a folder, so the new file cannot be created.
  const std::string blocker = dir.File(".line.kvd." + std::to_string(::getpid()) + ".tmp");
  std::filesystem::create_directory(blocker);
  CKVD kvd;
  Fill(kvd, 2, false);
  IProgress progress;
  EXPECT_FALSE(Save(kvd, path, false, progress));
  EXPECT_EQ(Vyk::Test::ReadBytes(path), old);
  std::filesystem::remove(blocker);

  // The target is a folder: written, but not renamed over it; the temporary file is removed.
  const std::string folder = dir.File("folder.kvd");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(Save(kvd, folder, false, progress));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2u);  // line.kvd and folder.kvd

  // An older-generation model unforced is refused: this build writes no older archive.
  CKVD older;
  Fill(older, 1, false);
  older.SetOlderVersion();
  EXPECT_FALSE(Save(older, dir.File("older.kvd"), false, progress));
  EXPECT_FALSE(std::filesystem::exists(dir.File("older.kvd")));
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
