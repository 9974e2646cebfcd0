// Terrain-model storage benchmarks on a survey of 10^7 soundings (files in /tmp, deleted at the
// end):
// - adding soundings into a new model (soundings/s);
// - a pass over every sounding, cold (page cache dropped for the file) and warm, timed beside a
//   plain sequential read of the same file; "ratio" = plain-read time / pass time (1 would be a
//   pass as fast as reading the bytes), for two read buffer sizes (see PlainRead);
// - a pass inside a 100-vertex polygon;
// - flags changed on 1 %, 10 % and 100 % of the soundings and written back;
// - passes on 1, 8 and 32 threads at once, each over its own model of the same file (warm), kept
//   open or opened for every pass: the aggregate rate and its ratio to the one-thread rate of
//   the same kind in the same run; the models take their section buffers from the process-wide
//   slab pool, which a closed model hands its slabs to ("slabs mapped/pass": how many a pass
//   still had to map afresh).
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSectionBufferPool.h"

using namespace VYK::ZLD2;

namespace {

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("melvo-bench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

// Survey lines along x, 250 beams over a 100 m swath, pings 10 m apart, lines 100 m apart:
// 20 km x 2 km, four root squares, several quadtree levels.
int64_t FillSurvey(CZLD& model, int64_t count) {
  const int beams = 250;
  const int pingsPerLine = 2000;
  unsigned seed = 7;
  int64_t added = 0;
  for (int line = 0; added < count; ++line) {
    const double y = 50.0 + line * 100.0;
    for (int p = 0; p < pingsPerLine && added < count; ++p) {
      const double x = 5.0 + (line % 2 ? pingsPerLine - 1 - p : p) * 10.0;
      for (int b = 0; b < beams && added < count; ++b) {
        seed = seed * 1664525u + 1013904223u;
        const double jitter = static_cast<double>(seed >> 8) / 16777216.0;
        const uint32_t tpe = (30u << 16) | 15u;
        model.AddSounding(x + jitter, y - 50.0 + b * 0.4, -10.0 - jitter, &tpe, static_cast<int32_t>(p), b, 0, 0);
        ++added;
      }
    }
  }
  return added;
}

struct Survey {
  std::string path = TempPath("survey.zld");
  int64_t count = 0;
  Survey() {
    CZLD model;
    if (!model.Create(path)) std::abort();
    count = FillSurvey(model, SurveySize());
    model.Close();
  }
  ~Survey() { std::filesystem::remove(path); }
};

Survey& TheSurvey() {
  static Survey survey;
  return survey;
}

void DropCache(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The reference: the whole file read front to back with read(2) into one buffer. "ratio" uses
// a buffer the size of a section's sounding block (block header and full payload), the most the
// pass reads per call; "ratio 1MiB" a 1 MiB buffer, as a plain copy tool would.
constexpr std::size_t kBlockBytes = kBlockHeaderSize + 4 + static_cast<std::size_t>(CZLD::kDefaultSectionSize) * Sounding::kSize;

int64_t PlainRead(const std::string& path, std::size_t bufferBytes = kBlockBytes) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(bufferBytes);
  int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

int64_t PassOverModel(CZLD& model, double& checksum) {
  CZLDIterator it(model);
  SZLDSounding s;
  int64_t n = 0;
  double sum = 0.0;  // a local: the caller's reference would make every step store and reload it
  for (bool more = it.First(s); more; more = it.Next(s)) {
    sum += s.height;
    ++n;
  }
  checksum += sum;
  return n;
}

int64_t PassOverAll(const std::string& path, double& checksum) {
  CZLD model;
  if (!model.Open(path, true)) std::abort();
  return PassOverModel(model, checksum);
}

void BM_AddSoundings(benchmark::State& state) {
  const std::string path = TempPath("add.zld");
  int64_t added = 0;
  for (auto _ : state) {
    CZLD model;
    if (!model.Create(path)) std::abort();
    added += FillSurvey(model, SurveySize());
    model.Close();  // the save is part of the cost
  }
  std::filesystem::remove(path);
  state.counters["soundings/s"] = benchmark::Counter(static_cast<double>(added), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddSoundings)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Arg 1: cold: the model is opened for each pass after the page cache was dropped for the file.
// Arg 0: warm: the file in the page cache, the model opened once (as the document keeps it) and
// passed over repeatedly; its section cache keeps 3 million soundings (600 sections), so on a
// model of 10^7 soundings every pass reads each section again (its used slots only).
void BM_IterateVsPlainRead(benchmark::State& state) {
  Survey& survey = TheSurvey();
  const bool cold = state.range(0) != 0;
  CZLD warmModel;
  if (!cold && !warmModel.Open(survey.path, true)) std::abort();
  double passTime = 0, readTime = 0, read1MTime = 0, checksum = 0;
  int64_t visited = 0, bytes = 0;
  if (!cold) {  // warm up
    PlainRead(survey.path);
    PassOverModel(warmModel, checksum);
  }
  for (auto _ : state) {
    if (cold) DropCache(survey.path);
    auto t0 = std::chrono::steady_clock::now();
    bytes += PlainRead(survey.path);
    auto t1 = std::chrono::steady_clock::now();
    if (cold) DropCache(survey.path);
    auto t2 = std::chrono::steady_clock::now();
    visited += cold ? PassOverAll(survey.path, checksum) : PassOverModel(warmModel, checksum);
    auto t3 = std::chrono::steady_clock::now();
    if (cold) DropCache(survey.path);
    auto t4 = std::chrono::steady_clock::now();
    PlainRead(survey.path, 1 << 20);
    auto t5 = std::chrono::steady_clock::now();
    readTime += Seconds(t0, t1);
    passTime += Seconds(t2, t3);
    read1MTime += Seconds(t4, t5);
    state.SetIterationTime(Seconds(t2, t3));
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["soundings/s"] = static_cast<double>(visited) / passTime;
  state.counters["pass MB/s"] = static_cast<double>(bytes) / passTime / 1e6;
  state.counters["plain MB/s"] = static_cast<double>(bytes) / readTime / 1e6;
  state.counters["ratio"] = readTime / passTime;
  state.counters["plain 1MiB MB/s"] = static_cast<double>(bytes) / read1MTime / 1e6;
  state.counters["ratio 1MiB"] = read1MTime / passTime;
}
BENCHMARK(BM_IterateVsPlainRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_IteratePolygon100(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CZLD model;
  if (!model.Open(survey.path, true)) std::abort();
  CRealPolygon polygon;  // a wobbly ring over the middle of the survey
  for (int v = 0; v < 100; ++v) {
    const double a = v * 2.0 * M_PI / 100.0, r = 900.0 + 150.0 * std::sin(5 * a);
    polygon.AddPoint(10000.0 + 4.0 * r * std::cos(a), 1000.0 + r * std::sin(a));
  }
  int64_t returned = 0;
  double checksum = 0;
  for (auto _ : state) {
    CZLDIterator it(model);
    it.SetPolygon(polygon, false);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      checksum += s.height;
      ++returned;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["returned/s"] = benchmark::Counter(static_cast<double>(returned), benchmark::Counter::kIsRate);
  state.counters["returned"] = static_cast<double>(returned) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IteratePolygon100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arg: percent of the soundings whose flags change; the pass sets them and the close writes
// them back.
void BM_FlagWriteBack(benchmark::State& state) {
  Survey& survey = TheSurvey();
  const int64_t every = 100 / state.range(0);
  int64_t changed = 0, visited = 0;
  uint16_t value = 1;
  for (auto _ : state) {
    CZLD model;
    if (!model.Open(survey.path, false)) std::abort();
    CZLDIterator it(model);
    SZLDSounding s;
    int64_t n = 0;
    for (bool more = it.First(s); more; more = it.Next(s), ++n)
      if (n % every == 0 && model.SetFlags(s.sectionId, s.index, value)) ++changed;
    model.Close();
    visited += n;
    value ^= 1;
  }
  state.counters["changed/s"] = benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kIsRate);
  state.counters["soundings/s"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlagWriteBack)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Args: threads, and whether each pass opens its model afresh. Each thread passes over its own
// model of the survey (read-only, as every reader that works beside others does). Kept open
// (0): the models are warmed up by one pass first, so the timed passes read from the page cache
// and reuse their section buffers, as the document's model does. Opened afresh (1): every pass
// opens its model (the file in the page cache), as a one-off job does, so it fills its section
// cache from nothing. "x one thread" is the aggregate rate over the one-thread rate of the same
// kind in this run (threads 1 runs first).
double g_oneThreadRate[2] = {0.0, 0.0};

void BM_IterateThreads(benchmark::State& state) {
  Survey& survey = TheSurvey();
  const auto threads = static_cast<std::size_t>(state.range(0));
  const bool fresh = state.range(1) != 0;
  std::vector<std::unique_ptr<CZLD>> models(threads);
  for (auto& m : models) {
    m = std::make_unique<CZLD>();
    if (!m->Open(survey.path, true)) std::abort();
  }
  std::vector<double> checksums(threads, 0.0);
  auto passAll = [&] {
    std::vector<int64_t> counts(threads, 0);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < threads; ++i)
      workers.emplace_back([&, i] {
        counts[i] = fresh ? PassOverAll(survey.path, checksums[i]) : PassOverModel(*models[i], checksums[i]);
      });
    for (auto& w : workers) w.join();
    int64_t total = 0;
    for (int64_t c : counts) total += c;
    return total;
  };
  passAll();  // warm up: the file in the page cache (and the kept models' buffers allocated)
  if (fresh) models.clear();
  int64_t visited = 0, passes = 0;
  double seconds = 0.0;
  rusage before {}, after {};
  const auto poolBefore = CZLDSectionBufferPool::Instance().GetStatistics();
  ::getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    visited += passAll();
    passes += static_cast<int64_t>(threads);
    const auto t1 = std::chrono::steady_clock::now();
    seconds += Seconds(t0, t1);
    state.SetIterationTime(Seconds(t0, t1));
  }
  ::getrusage(RUSAGE_SELF, &after);
  const auto poolAfter = CZLDSectionBufferPool::Instance().GetStatistics();
  benchmark::DoNotOptimize(checksums.data());
  const double rate = static_cast<double>(visited) / seconds;
  if (threads == 1) g_oneThreadRate[fresh] = rate;
  state.counters["soundings/s"] = rate;
  state.counters["x one thread"] = g_oneThreadRate[fresh] > 0.0 ? rate / g_oneThreadRate[fresh] : 0.0;
  // Page faults per pass: memory a pass faults in (none for a pass that reuses its buffers).
  state.counters["faults/pass"] = static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(passes);
  state.counters["slabs mapped/pass"] =
      static_cast<double>(poolAfter.mapped - poolBefore.mapped) / static_cast<double>(passes);
}
BENCHMARK(BM_IterateThreads)
    ->Args({1, 0})->Args({8, 0})->Args({32, 0})->Args({1, 1})->Args({8, 1})->Args({32, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;  // the static survey is deleted at exit
}
