// The KVD import into a real terrain model: what reaches the model's own records, the
// selection, the status-bit pre-filter, TPE or quality attributes, extents, and the results.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "KvdImport.h"
#include "Ping.h"
#include "System.h"
#include "TempFolder.h"
#include "TotalPropagatedError.h"
#include "Transducer.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace VYK::ZLD2;
using namespace Vyk::KVD2;

namespace {

constexpr uint32_t kAccepted = 0x40000;

// Two systems (IDs 3 and 5), one transducer each with two pings of two footprints. The second
// footprint of every ping lacks the accepted bit; system 5's first footprint has the depth
// blocking bit 0x1.
void Survey(CKVD& kvd) {
  CConfiguration configuration;
  configuration.SetProjectName("Harbour");
  configuration.SetUserName("surveyor");
  configuration.AddVehicle("Vessel A");
  configuration.AddVehicle("Vessel B");
  kvd.SetConfiguration(configuration);
  for (int32_t id : {3, 5}) {
    auto system = std::make_unique<CSystem>();
    system->SetSystemID(id);
    system->SetType(1);
    system->SetName("MBES " + std::to_string(id));
    system->SetValue(0, 250.0);
    CTransducer t;
    t.MutableHeader().systemID = id;
    t.MutableHeader().transducerID = 10 + id;
    t.MutableHeader().offsets = {1.5, 2.5, 3.5};
    for (int k = 0; k < 2; ++k) {
      CPing p;
      p.SetPingID(100 * id + k);
      p.SetStatus(kAccepted);
      p.SetTimeSeconds(5000.0 + k);
      p.SetTideField(static_cast<int16_t>(-25));
      p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0 * id, 2000.0 + k, -1.0);
      Footprint a, b;
      a.beamID = 1;
      a.status = kAccepted | (id == 5 ? 0x1u : 0u);
      a.quality = 7;
      b.beamID = 2;
      b.status = 0;
      b.quality = 9;
      p.AddFootprint(a);
      p.AddFootprint(b);
      p.SetFootprintPosition(0, 1000.0 * id - 10.0, 2000.0 + k, -20.0, false);
      p.SetFootprintPosition(1, 1000.0 * id + 10.0, 2000.0 + k, -21.0, false);
      t.AddPingBeams(&p);
      t.Pings().push_back(p);
    }
    system->AddTransducer(t);
    kvd.AddSystem(*system);
  }
}

class CMemoryLoader : public IKvdFileLoader {
 public:
  bool Load(const std::string& path, CKVD& kvd, std::string& reason) override {
    ++loads;
    if (fail) {
      reason = "damaged record";
      return false;
    }
    Survey(kvd);
    return true;
  }
  bool fail = false;
  int loads = 0;
};

class CRecordingProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override {
    reports.push_back(info);
    return false;  // never consulted
  }
  std::vector<ProgressInfo> reports;
};

std::vector<SZLDSounding> AllSoundings(CZLD& model) {
  std::vector<SZLDSounding> out;
  CZLDIterator it(model);
  SZLDSounding s;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) out.push_back(s);
  return out;
}

}  // namespace

struct sImportCase {
  const char* name;
  std::vector<int32_t> selection;
  bool filter;
  uint32_t mask;
  bool skip;
  bool loaderFails;
  int32_t result;
  std::set<int32_t> systems;   // system IDs that reach the model
  int soundings;               // soundings added
  int rejected;                // of them with the reject value 0x101
  int lineFiles;
};

void PrintTo(const sImportCase& c, std::ostream* os) { *os << c.name; }

class KvdImportCases : public ::testing::TestWithParam<sImportCase> {};

TEST_P(KvdImportCases, ReachesTheModel) {
  const sImportCase& c = GetParam();
  Vyk::Test::CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  CMemoryLoader loader;
  loader.fail = c.loaderFails;
  CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/line 7.kvd");
  SKvdImportOptions options;
  options.filterOnlineFlags = c.filter;
  options.rejectMask = c.mask;
  options.skipRejected = c.skip;
  IZLDTransform identity;
  CRecordingProgress progress;
  EXPECT_EQ(import.Import(c.selection, options, identity, progress), c.result);
  EXPECT_EQ(loader.loads, c.selection.empty() ? 0 : 1);
  EXPECT_EQ(model.GetLineFileCount(), c.lineFiles);
  std::set<int32_t> systems;
  for (int i = 0; i < model.GetSystemCount(); ++i) {
    int32_t lineFile, id, type;
    double value;
    std::string name;
    ASSERT_TRUE(model.GetSystem(i, lineFile, id, type, value, name));
    systems.insert(id);
  }
  EXPECT_EQ(systems, c.systems);
  ASSERT_TRUE(model.EndImport());
  auto soundings = AllSoundings(model);
  EXPECT_EQ(static_cast<int>(soundings.size()), c.soundings);
  int rejected = 0;
  for (const auto& s : soundings) {
    EXPECT_TRUE(s.flags == 0 || s.flags == 0x101) << s.flags;
    rejected += s.flags == 0x101;
  }
  EXPECT_EQ(rejected, c.rejected);
  double e[4];
  EXPECT_EQ(import.GetExtents(&e[0], &e[1], &e[2], &e[3]), c.soundings > 0);
}

INSTANTIATE_TEST_SUITE_P(
    KvdImport, KvdImportCases,
    ::testing::Values(
        // All systems, no pre-filter: every footprint, none rejected.
        sImportCase{"all", {-1}, false, 0x40000, false, false, 0, {3, 5}, 8, 0, 1},
        // {-1, 5}: the set holds -1 and 5, so only system 5.
        sImportCase{"minus one and five", {-1, 5}, false, 0, false, false, 0, {5}, 4, 0, 1},
        // Nothing selected: nothing read, not even the line file.
        sImportCase{"empty selection", {}, true, 0x40000, true, false, 0, {}, 0, 0, 0},
        // No matching system: the line file only.
        sImportCase{"no match", {7}, false, 0, false, false, 0, {}, 0, 0, 1},
        // 0x40000 in the mask rejects footprints whose accepted bit is clear: flagged...
        sImportCase{"accepted bit flagged", {-1}, true, 0x40000, false, false, 0, {3, 5}, 8, 4, 1},
        // ...or left out.
        sImportCase{"accepted bit skipped", {-1}, true, 0x40000, true, false, 0, {3, 5}, 4, 0, 1},
        // Any other bit rejects footprints that have it.
        sImportCase{"depth blocking", {-1}, true, 0x1, false, false, 0, {3, 5}, 8, 2, 1},
        // The pre-filter off: never rejected, whatever the mask.
        sImportCase{"pre-filter off", {-1}, false, 0x40001, true, false, 0, {3, 5}, 8, 0, 1},
        // Mask 0 with the pre-filter on (the dialog's default): nothing rejected.
        sImportCase{"mask zero", {-1}, true, 0, true, false, 0, {3, 5}, 8, 0, 1},
        // An unreadable file: 103, nothing added.
        sImportCase{"unreadable", {-1}, false, 0, false, true, 103, {}, 0, 0, 0}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Every record the import writes, read back through the model's own storage code.
TEST(KvdImport, RecordsReadBackFromTheModel) {
  Vyk::Test::CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.CreateWithQName(dir.File("survey.zld"), "Quality"));
  ASSERT_FALSE(model.IsTpeEnabled());
  CMemoryLoader loader;
  CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/line 7.kvd");
  IZLDTransform identity;
  CRecordingProgress progress;
  ASSERT_EQ(import.Import({5}, SKvdImportOptions{}, identity, progress), 0);
  ASSERT_EQ(progress.reports.size(), 2u);
  EXPECT_EQ(progress.reports[0].status, "Reading line 7.kvd");
  EXPECT_EQ(progress.reports[1].status, "Importing line 7.kvd");
  EXPECT_EQ(progress.reports[1].title, "Importing KVD File...");

  std::string name, path, project, user, vessel;
  ASSERT_TRUE(model.GetLineFile(0, name, path, project, user, vessel));
  EXPECT_EQ(name, "line 7.kvd");
  EXPECT_EQ(path, "/data/line 7.kvd");
  EXPECT_EQ(project, "Harbour");
  EXPECT_EQ(user, "surveyor");
  EXPECT_EQ(vessel, "Vessel A");

  int32_t lineFile, id, type;
  double value;
  std::string systemName;
  ASSERT_EQ(model.GetSystemCount(), 1);
  ASSERT_TRUE(model.GetSystem(0, lineFile, id, type, value, systemName));
  EXPECT_EQ(lineFile, 0);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(type, 1);
  EXPECT_DOUBLE_EQ(value, 2.5);
  EXPECT_EQ(systemName, "MBES 5");

  int32_t system, transducerID, beams;
  double o1, o2, o3;
  ASSERT_TRUE(model.GetTransducer(0, system, transducerID, beams, o1, o2, o3));
  EXPECT_EQ(system, 0);
  EXPECT_EQ(transducerID, 15);
  EXPECT_EQ(beams, 2);
  EXPECT_EQ(o1, 1.5);  // in stored order
  EXPECT_EQ(o2, 2.5);
  EXPECT_EQ(o3, 3.5);

  ASSERT_EQ(model.GetPingCount(), 2);
  ASSERT_EQ(model.GetTransducerPositionCount(), 2);
  for (int k = 0; k < 2; ++k) {
    int32_t s, t, pingID, status, first, second;
    double time, tide;
    ASSERT_TRUE(model.GetPing(k, s, t, pingID, status, time, tide, first, second));
    EXPECT_EQ(pingID, 500 + k);
    EXPECT_EQ(status, static_cast<int32_t>(kAccepted));
    EXPECT_EQ(time, 5000.0 + k);
    EXPECT_DOUBLE_EQ(tide, -0.25);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    double x, y;
    float z;
    ASSERT_TRUE(model.GetTransducerPosition(k, x, y, z));
    EXPECT_NEAR(x, 5000.0, 1e-6);
    EXPECT_NEAR(y, 2000.0 + k, 1e-6);
    EXPECT_EQ(z, -1.0f);
  }

  ASSERT_TRUE(model.EndImport());
  auto soundings = AllSoundings(model);
  ASSERT_EQ(soundings.size(), 4u);
  int beam1 = 0;
  for (const auto& s : soundings) {
    float q;
    std::memcpy(&q, &s.quality, sizeof q);
    if (s.beam == 1) {
      ++beam1;
      EXPECT_NEAR(s.x, 4990.0, 1e-3);
      EXPECT_NEAR(s.height, -20.0, 1e-6);
      EXPECT_EQ(q, 7.0f);
      EXPECT_EQ(s.attribute, static_cast<int32_t>(kAccepted | 0x1));
    } else {
      EXPECT_EQ(s.beam, 2);
      EXPECT_EQ(q, 9.0f);
      EXPECT_EQ(s.attribute, 0);
    }
    EXPECT_EQ(s.flags, 0);
    EXPECT_GE(s.ping, 0);
  }
  EXPECT_EQ(beam1, 2);
  double minX, maxY, maxX, minY;
  ASSERT_TRUE(import.GetExtents(&minX, &maxY, &maxX, &minY));
  EXPECT_NEAR(minX, 4990.0, 1e-6);
  EXPECT_NEAR(maxX, 5010.0, 1e-6);
  EXPECT_NEAR(minY, 2000.0, 1e-6);
  EXPECT_NEAR(maxY, 2001.0, 1e-6);
}

// A TPE model stores the horizontal, then the vertical TPE at 95 % in centimetres.
TEST(KvdImport, TpeModelCarriesTheScaledErrors) {
  Vyk::Test::CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  ASSERT_TRUE(model.IsTpeEnabled());
  CMemoryLoader loader;
  CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/line 7.kvd");
  IZLDTransform identity;
  IProgress progress;
  ASSERT_EQ(import.Import({3}, SKvdImportOptions{}, identity, progress), 0);
  ASSERT_TRUE(model.EndImport());

  // The expected values from the same error model, fed as the import feeds it.
  CKVD kvd;
  Survey(kvd);
  const CPing& ping = kvd.GetSystem(0)->GetTransducer(0)->Pings()[0];
  Vyk::CTotalPropagatedError tpe;
  tpe.SetModel(2);
  tpe.SetErrorBudget(kvd.GetSystem(0)->GetErrorBudget().data());
  const auto in = ping.GetTpuInput().Decode();
  const double values[6] = {in.soundVelocity, in.horizontalTpu, in.verticalTpu, in.roll, in.pitch, in.heading};
  for (int k = 0; k < 6; ++k) tpe.SetTpuInputInternal(k + 1, values[k]);  // angles in radians
  tpe.Invalidate();
  const sMetres offset = ping.GetRawFootprintOffset(0);
  tpe.Compute(offset.x, offset.y, offset.z);
  auto sigma = [](double v) { return v >= 0 ? std::sqrt(v) : -999.0; };
  const int16_t h = TpeCentimetres(ScaleToConfidence95(sigma(tpe.GetHorizontalVariance()), 2));
  const int16_t v = TpeCentimetres(ScaleToConfidence95(sigma(tpe.GetVerticalVariance()), 1));

  auto soundings = AllSoundings(model);
  ASSERT_EQ(soundings.size(), 4u);
  const SZLDSounding* first = nullptr;
  for (const auto& s : soundings)
    if (s.beam == 1 && std::abs(s.y - 2000.0) < 1e-3) first = &s;
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->tpeH, h / 100.0, 1e-9);
  EXPECT_NEAR(first->tpeV, v / 100.0, 1e-9);
}

// Centimetres truncated toward zero and saturated, so the -999 marker and values beyond
// 327.67 m do not wrap.
TEST(KvdImport, TpeCentimetresSaturate) {
  const struct {
    double metres;
    int16_t expected;
  } cases[] = {{0.0, 0},        {0.129, 12},        {-0.129, -12},        {327.67, 32767},
               {327.68, 32767}, {1e9, 32767},       {-999.0 * 2.44774794454, -32768},
               {-327.68, -32768}, {std::numeric_limits<double>::quiet_NaN(), -32768},
               {0.999, 99},     {-0.009, 0},        {327.665, 32766},     {-327.675, -32767},
               {std::numeric_limits<double>::infinity(), 32767}, {-std::numeric_limits<double>::infinity(), -32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(TpeCentimetres(c.metres), c.expected);
  }
}

// ImportFile: every system, mask 0x40000, rejected footprints left out.
TEST(KvdImport, WholeFileImportLeavesOutUnacceptedFootprints) {
  Vyk::Test::CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  CMemoryLoader loader;
  CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/line 7.kvd");
  IZLDTransform identity;
  IProgress progress;
  ASSERT_EQ(import.ImportFile(identity, progress, 2.0, true), 0);
  ASSERT_TRUE(model.EndImport());
  auto soundings = AllSoundings(model);
  ASSERT_EQ(soundings.size(), 4u);
  for (const auto& s : soundings) {
    EXPECT_EQ(s.beam, 1);
    EXPECT_NEAR(s.height, -40.0, 1e-6);
  }
}

// A model that refuses new entries (opened read-only here) stops the file with 104 and a
// reason, instead of using -1 as an index.
TEST(KvdImport, RefusedEntryStopsTheFile) {
  Vyk::Test::CTempFolder dir;
  {
    CZLD model;
    ASSERT_TRUE(model.Create(dir.File("survey.zld")));
    model.Close();
  }
  CZLD model;
  ASSERT_TRUE(model.Open(dir.File("survey.zld"), true));
  CMemoryLoader loader;
  CZLDImportFromKVD import(&model, &loader);
  import.SetFileName("/data/line 7.kvd");
  IZLDTransform identity;
  IProgress progress;
  EXPECT_EQ(import.Import({-1}, SKvdImportOptions{}, identity, progress), CZLDImportFromKVD::kModelRefused);
  EXPECT_NE(import.GetLastError().find("line file"), std::string::npos);
  EXPECT_EQ(model.GetSystemCount(), 0);
  double e[4];
  EXPECT_FALSE(import.GetExtents(&e[0], &e[1], &e[2], &e[3]));
}
