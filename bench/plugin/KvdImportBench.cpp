// The KVD import on a survey of 10^7 soundings (MELVO_BENCH_SOUNDINGS overrides): one KVD file
// written by the store (250 beams per ping), imported through CZLDImportFromKVD into a new
// terrain model, with TPE and with the Q value, timed beside CZLD::AddSounding of the same
// points into a new model in the same run. Counters: soundings/s, "ratio" = direct-add time /
// import time (1 would be an import as fast as adding the points alone; the import also reads
// and decodes the file), and the process's peak resident memory in MB. Files live in /tmp and
// are deleted at the end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KVD.h"
#include "KvdImport.h"
#include "KvdStore.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"
#include "ZLD.h"

using namespace VYK::ZLD2;
using namespace Vyk::KVD2;

namespace {

constexpr int kBeams = 250;

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("melvo-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

double PeakMB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct sPoint {
  double x, y, z;
  int32_t beam, status;
};

// The survey file and its points, made once.
struct sSurvey {
  std::string path;
  std::vector<sPoint> points;
  int64_t soundings = 0;
  sSurvey() {
    path = TempPath("survey.kvd");
    const int64_t pings = std::max<int64_t>(1, SurveySize() / kBeams);
    CKVD kvd;
    CSystem system;
    system.SetSystemID(1);
    system.SetType(1);
    system.SetName("MBES");
    CTransducer t;
    t.MutableHeader().systemID = 1;
    t.MutableHeader().transducerID = 1;
    t.Pings().reserve(static_cast<std::size_t>(pings));
    for (int64_t k = 0; k < pings; ++k) {
      CPing p;
      p.SetPingID(static_cast<uint32_t>(k));
      p.SetStatus(0x40000);
      p.SetTimeSeconds(1000.0 + k * 0.1);
      const double x = 1000.0 + static_cast<double>(k % 2000) * 10.0;
      const double y = 5000.0 + static_cast<double>(k / 2000) * 100.0;
      p.SetPosition(CPing::kRaw | CPing::kValidated, x, y, 0.0);
      p.RawFootprints().List().resize(kBeams);
      auto& footprints = p.MutableFootprints();
      footprints.resize(kBeams);
      for (int b = 0; b < kBeams; ++b) {
        footprints[b].beamID = static_cast<int16_t>(b);
        footprints[b].status = 0x40000;
        footprints[b].quality = static_cast<uint8_t>(b);
        p.SetFootprintOffset(static_cast<std::size_t>(b), 0.0, (b - kBeams / 2) * 0.4, -20.0 - b * 0.01, false);
      }
      t.Pings().push_back(std::move(p));
    }
    system.AddTransducer(t);
    kvd.AddSystem(system);
    kvd.SetCurrentVersion();
    IProgress silent;
    Save(kvd, path, false, silent);
    const CTransducer* stored = kvd.GetSystem(0)->GetTransducer(0);
    points.reserve(static_cast<std::size_t>(pings * kBeams));
    for (const CPing& p : stored->Pings())
      for (std::size_t f = 0; f < p.GetFootprintCount(); ++f) {
        const sMetres m = p.GetFootprintPosition(f);
        points.push_back({m.x, m.y, m.z, p.GetFootprint(f).beamID, static_cast<int32_t>(p.GetFootprint(f).status)});
      }
    soundings = static_cast<int64_t>(points.size());
  }
  ~sSurvey() { std::filesystem::remove(path); }
};

sSurvey& Survey() {
  static sSurvey survey;
  return survey;
}

double g_directSeconds = 0.0;

void BM_AddSoundingsDirect(benchmark::State& state) {
  sSurvey& survey = Survey();
  const std::string model = TempPath("direct.zld");
  for (auto _ : state) {
    CZLD zld;
    zld.Create(model);
    const auto start = std::chrono::steady_clock::now();
    const uint32_t tpe = (30u << 16) | 15u;
    for (const sPoint& p : survey.points) zld.AddSounding(p.x, p.y, p.z, &tpe, 0, p.beam, p.status, 0);
    zld.EndImport();
    g_directSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(g_directSeconds);
    zld.Close();
    std::filesystem::remove(model);
  }
  state.counters["soundings/s"] = static_cast<double>(survey.soundings) / g_directSeconds;
  state.counters["peak MB"] = PeakMB();
}

void BM_ImportKvd(benchmark::State& state) {
  sSurvey& survey = Survey();
  const bool tpe = state.range(0) != 0;
  const std::string model = TempPath("import.zld");
  double seconds = 0.0;
  for (auto _ : state) {
    CZLD zld;
    if (tpe) zld.Create(model);
    else zld.CreateWithQName(model, "Quality");
    const auto start = std::chrono::steady_clock::now();
    CZLDImportFromKVD import(&zld);
    import.SetFileName(survey.path);
    IZLDTransform identity;
    IProgress silent;
    SKvdImportOptions options;
    if (import.Import({-1}, options, identity, silent) != 0) state.SkipWithError("import failed");
    zld.EndImport();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (zld.GetSoundingCount() != survey.soundings) state.SkipWithError("sounding count differs");
    zld.Close();
    std::filesystem::remove(model);
  }
  state.counters["soundings/s"] = static_cast<double>(survey.soundings) / seconds;
  if (g_directSeconds > 0) state.counters["ratio"] = g_directSeconds / seconds;
  state.counters["peak MB"] = PeakMB();
}

}  // namespace

BENCHMARK(BM_AddSoundingsDirect)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportKvd)->Arg(1)->Arg(0)->ArgNames({"tpe"})->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
