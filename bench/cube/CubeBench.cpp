// CUBE benchmarks on a synthetic survey of 10^7 soundings (file in /tmp, deleted at the end):
// a sloping seabed with sand waves, 1 m cells, survey lines of 200 beams, TPE_h 0.3 to 1 m and
// TPE_v 0.1 to 0.3 m growing toward the outer beams, depth noise matching TPE_v, 1 % spikes of 2
// to 10 m.
// - BM_PlainIteration: the reference, a pass over every sounding of the model;
// - BM_Estimator: soundings of the first parts from memory into each part's estimator grid:
//   insert, flush and extract; "peak part MiB" is the most heap a part's estimator held, "part
//   buffer MiB" what the driver on worker threads holds besides for a part's gathered soundings;
// - BM_Run/threads:t/workersRead:r: the driver with a writer that discards, on the caller's
//   thread (t = 1), on 8 workers or on one worker per processor (t = 0), the caller's thread
//   reading every part (r = 0) or the workers reading their parts through models of their own
//   (r = 1, the default where the survey is saved). Run each alone in a fresh process
//   (--benchmark_filter) for what a user's first run costs: later runs in the same process find
//   the memory of the runs before already mapped.
// Each reports soundings/s and "ratio" = its rate / the plain iteration's rate, timed in the
// same benchmark; runs on several threads also "speed-up" against a one-thread run timed beside
// it, and fail when what their writer received differs from what the one-thread run's did.
// MELVO_BENCH_SOUNDINGS overrides the survey size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VykCube.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace VYK::ZLD2;
using namespace Vyk;

namespace {

constexpr double kCell = 1.0;

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Lines along x, 50 m apart, each sweeping a 100 m swath (every point seen by two lines), pings
// 0.8 m apart: about 5 soundings per square metre over 2000 x 1000 m for 10^7 soundings.
int64_t FillSurvey(CZLD& model, int64_t count) {
  const int beams = 200;
  const double length = 2000.0, pingStep = 0.8;
  const int pingsPerLine = static_cast<int>(length / pingStep);
  std::mt19937 random(2003);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  int64_t added = 0;
  for (int line = 0; added < count; ++line) {
    const double centre = 25.0 + line * 50.0;
    for (int p = 0; p < pingsPerLine && added < count; ++p) {
      const double along = (line % 2 ? pingsPerLine - 1 - p : p) * pingStep;
      for (int b = 0; b < beams && added < count; ++b) {
        const double across = (b - (beams - 1) / 2.0) * 0.5;  // -49.75 .. 49.75
        const double outward = std::fabs(across) / 50.0;      // 0 at nadir, 1 at the swath edge
        const double x = along + 0.3 * unit(random), y = centre + across + 0.3 * unit(random);
        const double tpeH = 0.3 + 0.7 * outward, tpeV = 0.1 + 0.2 * outward;
        const double seabed = -(20.0 + 0.005 * x + 0.002 * y) + 0.5 * std::sin(2.0 * M_PI * x / 15.0);
        double z = seabed + normal(random) * tpeV / 1.95996428539;
        if (unit(random) < 0.01) z += 2.0 + 8.0 * unit(random);
        const uint32_t quality = static_cast<uint32_t>(std::lround(tpeV * 100)) << 16 |
                                 static_cast<uint32_t>(std::lround(tpeH * 100));
        if (!model.AddSounding(x, y, z, &quality, p, b, 0, 0)) std::abort();
        ++added;
      }
    }
  }
  return added;
}

struct Survey {
  std::string path = (std::filesystem::temp_directory_path() / ("melvo-cube-bench-" + std::to_string(getpid()) + ".zld")).string();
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

// The survey opened read-only, with the driver's part layout.
void OpenWithLayout(CZLD& model, VykCube::sLayout& layout) {
  if (!model.Open(TheSurvey().path, true)) std::abort();
  double minX, minY, maxX, maxY;
  model.GetExtents(minX, minY, maxX, maxY);
  if (!VykCube::ComputeLayout(minX, minY, maxX, maxY, kCell, layout)) std::abort();
}

// Part (p, q): the origin of its node grid and the rectangle the driver reads.
CRealRectPosUp PartRect(const VykCube::sLayout& layout, int p, int q, double& x0, double& y0) {
  x0 = layout.area.x1 - 2 * kCell + p * (layout.columns - 4) * kCell + kCell / 2;
  y0 = layout.area.y1 + 2 * kCell - q * (layout.rows - 4) * kCell - kCell / 2;
  return CRealRectPosUp(x0 - kCell / 2, y0 + kCell / 2, x0 + layout.columns * kCell + kCell / 2,
                        y0 - layout.rows * kCell - kCell / 2);
}

// The reference: every sounding of the model, warm.
double PlainIterationSeconds(CZLD& model, int64_t& visited) {
  const auto t0 = std::chrono::steady_clock::now();
  CZLDIterator it(model);
  SZLDSounding s;
  double sum = 0.0;
  int64_t n = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    sum += s.height;
    ++n;
  }
  benchmark::DoNotOptimize(sum);
  visited = n;
  return Seconds(t0, std::chrono::steady_clock::now());
}

class CDiscardingWriter : public CVykCubePointWriter {
 public:
  bool Begin(const CRealRectPosUp&, bool) override { return true; }
  bool End() override { return true; }
  bool WriteNode(double x, double y, double depth, double ratio, double uncertainty, int count) override {
    ++nodes;
    sum += depth;
    for (double v : {x, y, depth, ratio, uncertainty, static_cast<double>(count)}) Mix(&v, sizeof v);
    return true;
  }
  bool WriteHypotheses(int n, int chosen, const double* depths, const double* uncertainties, const int* counts) override {
    Mix(&n, sizeof n);
    Mix(&chosen, sizeof chosen);
    Mix(depths, n * sizeof *depths);
    Mix(uncertainties, n * sizeof *uncertainties);
    Mix(counts, n * sizeof *counts);
    return true;
  }
  // A hash of every value the writer received, eight bytes at a time (the writer's thread must
  // keep up with the workers): runs that must agree compare this.
  void Mix(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, p + i, std::min<std::size_t>(8, bytes - i));
      hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
      hash ^= hash >> 29;
    }
  }
  int64_t nodes = 0;
  double sum = 0.0;
  uint64_t hash = 0xcbf29ce484222325ull;
};

void BM_PlainIteration(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CZLD model;
  if (!model.Open(survey.path, true)) std::abort();
  int64_t visited = 0, total = 0;
  double seconds = 0.0;
  PlainIterationSeconds(model, visited);  // warm up
  for (auto _ : state) {
    const double t = PlainIterationSeconds(model, visited);
    seconds += t;
    total += visited;
    state.SetIterationTime(t);
  }
  state.counters["soundings/s"] = total / seconds;
}
BENCHMARK(BM_PlainIteration)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Heap in use on this thread's arena, mapped blocks included.
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The soundings of a part, as the driver offers them.
struct sPartSoundings {
  double x0, y0;
  std::vector<std::array<double, 5>> soundings;  // x, y, z, horizontal and vertical variance
};

void BM_Estimator(benchmark::State& state) {
  CZLD model;
  VykCube::sLayout layout;
  OpenWithLayout(model, layout);
  // The first 16 parts of the Z order, gathered into memory.
  std::vector<sPartSoundings> parts;
  for (auto [p, q] : VykCube::ZOrder(layout.across, layout.down)) {
    if (parts.size() == 16) break;
    sPartSoundings part;
    CZLDIterator it(model);
    it.SetRectangle(PartRect(layout, p, q, part.x0, part.y0), false);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
      const double h = s.tpeH / VykCube::kHorizontalTpeScale, v = s.tpeV / VykCube::kVerticalTpeScale;
      part.soundings.push_back({s.x, s.y, s.height, h * h, v * v});
    }
    parts.push_back(std::move(part));
  }
  int64_t visited = 0, inserted = 0;
  double plainSeconds = 0.0, seconds = 0.0, peak = 0.0;
  for (auto _ : state) {
    plainSeconds += PlainIterationSeconds(model, visited);
    const auto t0 = std::chrono::steady_clock::now();
    for (const sPartSoundings& part : parts) {
      const std::size_t before = HeapInUse();
      CubeEngine engine;
      if (!engine.Init(kCell, layout.columns, layout.rows)) std::abort();
      engine.SetOrigin(part.x0, part.y0);
      for (const auto& s : part.soundings) engine.AddSounding(s[0], s[1], s[2], s[3], s[4]);
      const double queued = static_cast<double>(HeapInUse() - before);
      CubeResultGrid result;
      if (!engine.Extract(result)) std::abort();
      const double extracted = static_cast<double>(HeapInUse() - before);
      peak = std::max({peak, queued, extracted});
      inserted += static_cast<int64_t>(part.soundings.size());
    }
    const double t = Seconds(t0, std::chrono::steady_clock::now());
    seconds += t;
    state.SetIterationTime(t);
  }
  const double rate = inserted / seconds, plainRate = visited * static_cast<double>(state.iterations()) / plainSeconds;
  state.counters["soundings/s"] = rate;
  state.counters["plain soundings/s"] = plainRate;
  state.counters["ratio"] = rate / plainRate;
  state.counters["peak part MiB"] = peak / (1 << 20);
  const double perPart = static_cast<double>(inserted) / static_cast<double>(state.iterations() * parts.size());
  state.counters["soundings/part"] = perPart;
  // What the driver on worker threads holds per part in flight besides: the gathered soundings.
  state.counters["part buffer MiB"] = perPart * 32 / (1 << 20);
}
BENCHMARK(BM_Estimator)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Reading alone: every part's rectangle in Z order, as the driver's reading thread does.
void BM_ReadParts(benchmark::State& state) {
  CZLD model;
  VykCube::sLayout layout;
  OpenWithLayout(model, layout);
  int64_t visited = 0, read = 0;
  double plainSeconds = 0.0, seconds = 0.0;
  for (auto _ : state) {
    plainSeconds += PlainIterationSeconds(model, visited);
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (auto [p, q] : VykCube::ZOrder(layout.across, layout.down)) {
      double x0, y0;
      const CRealRectPosUp r = PartRect(layout, p, q, x0, y0);
      CZLDIterator it(model);
      it.SetRectangle(r, true);  // as the driver reads: sections, then its own rectangle test
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s)) {
        if (!(s.x >= r.x1 && s.x < r.x2 && s.y >= r.y2 && s.y < r.y1)) continue;
        sum += s.height;
        ++read;
      }
    }
    benchmark::DoNotOptimize(sum);
    const double t = Seconds(t0, std::chrono::steady_clock::now());
    seconds += t;
    state.SetIterationTime(t);
  }
  state.counters["soundings/s"] = read / seconds;
  state.counters["ratio"] = (read / seconds) / (visited * static_cast<double>(state.iterations()) / plainSeconds);
}
BENCHMARK(BM_ReadParts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

double RunSeconds(CZLD& model, int threads, int64_t& nodes, bool workersRead = false, uint64_t* hash = nullptr) {
  VykCube cube;
  cube.SetCellSize(kCell);
  cube.SetWorkerThreads(threads);
  cube.SetWorkerReading(workersRead);
  CDiscardingWriter writer;
  const auto t0 = std::chrono::steady_clock::now();
  if (!cube.Run(model, nullptr, writer, nullptr)) std::abort();
  const double t = Seconds(t0, std::chrono::steady_clock::now());
  benchmark::DoNotOptimize(writer.sum);
  nodes = writer.nodes;
  if (hash) *hash = writer.hash;
  return t;
}

// Args: worker threads (1: the caller's thread only; 0: one per processor) and who reads (0: the
// caller's thread; 1: the workers, through models of their own).
void BM_Run(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CZLD model;
  if (!model.Open(survey.path, true)) std::abort();
  const int threads = static_cast<int>(state.range(0));
  const bool workersRead = state.range(1) != 0;
  int64_t visited = 0, nodes = 0;
  double plainSeconds = 0.0, seconds = 0.0, singleSeconds = 0.0;
  PlainIterationSeconds(model, visited);  // warm up
  bool agree = true;
  for (auto _ : state) {
    plainSeconds += PlainIterationSeconds(model, visited);
    uint64_t hash = 0, singleHash = 0;
    const double t = RunSeconds(model, threads, nodes, workersRead, &hash);
    seconds += t;
    if (threads != 1) {
      singleSeconds += RunSeconds(model, 1, nodes, false, &singleHash);
      agree = agree && hash == singleHash;
    }
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(survey.count) * static_cast<double>(state.iterations());
  state.counters["soundings/s"] = n / seconds;
  state.counters["ratio"] = plainSeconds / seconds;
  state.counters["nodes"] = static_cast<double>(nodes);
  if (!agree) state.SkipWithError("the run's output differs from the one-thread run's");
  if (threads != 1) {
    state.counters["speed-up"] = singleSeconds / seconds;
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
  }
}
BENCHMARK(BM_Run)
    ->ArgNames({"threads", "workersRead"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;  // the static survey is deleted at exit
}
