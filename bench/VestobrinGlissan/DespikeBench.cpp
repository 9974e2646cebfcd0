// Benchmarks of the despike library:
//   ExecuteFilter/N      one ASD batch of N soundings of a realistic seabed (points/s, time per batch);
//   ExecuteVerticalFilter/N  the same with the vertical variant;
//   Solver/N, Dgesv/N    the dense solve of the batch's first system, ours against LAPACK's dgesv;
//   SolverVsDgesv/N      both in the same loop, with the ratio dgesv time / our time;
//   ThreadScaling        batches/s of 1 thread and of 32 threads with one handle each, and the ratio.
#include "SplineFilter.h"
#include "VestobrinGlissan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

extern "C" void dgesv_(int* n, int* nrhs, double* a, int* lda, int* ipiv, double* b, int* ldb, int* info);

namespace {

// Soundings scattered over a 10 m x 10 m cell of a sloping, gently undulating seabed 25 m deep,
// with 3 cm noise and one spike (0.5 m to 2 m, up or down) per 40 soundings.
std::vector<VESTOBRIN_POINT_ASD> Seabed(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0.0, 10.0);
  std::normal_distribution<double> noise(0.0, 0.03);
  std::uniform_real_distribution<double> spike(0.5, 2.0);
  std::vector<VESTOBRIN_POINT_ASD> batch(count);
  for (int i = 0; i < count; ++i) {
    const double x = pos(rng), y = pos(rng);
    batch[i] = {};
    batch[i].id = static_cast<uint32_t>(i);
    batch[i].x = 431000.0 + x;
    batch[i].y = 5790000.0 + y;
    batch[i].z = 25.0 + 0.05 * x + 0.02 * y + 0.1 * std::sin(x * 0.7) * std::cos(y * 0.5) + noise(rng);
  }
  for (int s = 0; s < std::max(1, count / 40); ++s) {
    const int i = static_cast<int>(rng() % static_cast<uint32_t>(count));
    batch[i].z += (rng() & 1 ? 1.0 : -1.0) * spike(rng);
  }
  return batch;
}

std::vector<std::vector<VESTOBRIN_POINT_ASD>> Batches(int count, int howMany) {
  std::vector<std::vector<VESTOBRIN_POINT_ASD>> out;
  for (int i = 0; i < howMany; ++i) out.push_back(Seabed(count, 7000u + static_cast<uint32_t>(i)));
  return out;
}

void ExecuteFilter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto batches = Batches(n, 32);
  auto work = batches;
  VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
  VESTOBRIN_ASD_SetParameters(h, 1, 3.0, 2.0, 0.5);
  std::size_t i = 0, flagged = 0;
  for (auto _ : state) {
    auto& b = work[i % work.size()];
    std::copy(batches[i % batches.size()].begin(), batches[i % batches.size()].end(), b.begin());
    benchmark::DoNotOptimize(VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(n), b.data()));
    for (const auto& p : b) flagged += p.flags & 1u;
    ++i;
  }
  VESTOBRIN_ASD_DeInitialise(h);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  state.counters["batches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["flagged/batch"] = static_cast<double>(flagged) / static_cast<double>(state.iterations());
}
BENCHMARK(ExecuteFilter)->Arg(64)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// The vertical variant on the same batches (its kernel reads the logarithm table).
void ExecuteVerticalFilter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto batches = Batches(n, 32);
  auto work = batches;
  VESTOBRIN_HANDLE h = VESTOBRIN_VASD_Initialise();
  VESTOBRIN_VASD_SetParameters(h, 1, 3.0, 2.0, 0.5);
  std::size_t i = 0;
  for (auto _ : state) {
    auto& b = work[i % work.size()];
    std::copy(batches[i % batches.size()].begin(), batches[i % batches.size()].end(), b.begin());
    benchmark::DoNotOptimize(VESTOBRIN_VASD_ExecuteFilter(h, static_cast<uint32_t>(n), b.data()));
    ++i;
  }
  VESTOBRIN_VASD_DeInitialise(h);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(ExecuteVerticalFilter)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// The first system of a batch: order n + 3, smoothing lambda of the first round, column by column.
struct sSystem {
  int order = 0;
  std::vector<double> a, b;
};
sSystem FirstSystem(int n) {
  auto batch = Seabed(n, 99);
  Vyk::Vestobrin::CFilter_ASD f;
  f.m_mask = 1;
  f.Load(static_cast<uint32_t>(n), batch.data());
  f.ComputeKernel();
  const int active = f.CollectActive();
  double mean = 0.0;
  for (std::size_t p = 0; p < f.LoadedCount(); ++p) mean += f.Z(p);
  f.Build(active, std::fabs(mean / active * 0.5 / 100.0));
  sSystem s;
  s.order = active + 3;
  s.a.assign(f.Matrix(), f.Matrix() + static_cast<std::size_t>(s.order) * s.order);
  s.b.assign(f.RightHandSide(), f.RightHandSide() + s.order);
  return s;
}

// Our solve on a copy of the system (the copy is part of both measurements).
class CCopySystem : public Vyk::Vestobrin::CSystemLinearEquation {
public:
  int Build(int, double) override { return 0; }
  int Load(const sSystem& s) {
    if (Reserve(s.order) != 0) return -1;
    std::copy(s.a.begin(), s.a.end(), Matrix());
    std::copy(s.b.begin(), s.b.end(), RightHandSide());
    return 0;
  }
};

void Solver(benchmark::State& state) {
  const sSystem s = FirstSystem(static_cast<int>(state.range(0)));
  CCopySystem sys;
  for (auto _ : state) {
    sys.Load(s);
    benchmark::DoNotOptimize(sys.Solve(s.order - 3));
  }
}
BENCHMARK(Solver)->Arg(64)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void Dgesv(benchmark::State& state) {
  const sSystem s = FirstSystem(static_cast<int>(state.range(0)));
  std::vector<double> a(s.a.size()), b(s.b.size());
  std::vector<int> ipiv(s.order);
  for (auto _ : state) {
    std::copy(s.a.begin(), s.a.end(), a.begin());
    std::copy(s.b.begin(), s.b.end(), b.begin());
    int n = s.order, nrhs = 1, lda = s.order, ldb = s.order, info = 0;
    dgesv_(&n, &nrhs, a.data(), &lda, ipiv.data(), b.data(), &ldb, &info);
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(Dgesv)->Arg(64)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Both solvers alternately in one loop; counters: microseconds each, ratio dgesv / ours (above 1:
// ours is faster), and the largest difference between the two solutions.
void SolverVsDgesv(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const sSystem s = FirstSystem(static_cast<int>(state.range(0)));
  CCopySystem sys;
  std::vector<double> a(s.a.size()), b(s.b.size());
  std::vector<int> ipiv(s.order);
  double ours = 0.0, lapack = 0.0, diff = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    sys.Load(s);
    sys.Solve(s.order - 3);
    const auto t1 = Clock::now();
    std::copy(s.a.begin(), s.a.end(), a.begin());
    std::copy(s.b.begin(), s.b.end(), b.begin());
    int n = s.order, nrhs = 1, lda = s.order, ldb = s.order, info = 0;
    dgesv_(&n, &nrhs, a.data(), &lda, ipiv.data(), b.data(), &ldb, &info);
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    lapack += std::chrono::duration<double>(t2 - t1).count();
    for (int i = 0; i < s.order; ++i) diff = std::max(diff, std::fabs(b[i] - sys.RightHandSide()[i]));
  }
  const double iters = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / iters * 1e6;
  state.counters["dgesv_us"] = lapack / iters * 1e6;
  state.counters["dgesv/ours"] = lapack / ours;
  state.counters["max_diff"] = diff;
}
BENCHMARK(SolverVsDgesv)->Arg(64)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Batches of 100 soundings on 1 and on 32 threads, one handle per thread, for a fixed time each.
double BatchesPerSecond(int threads, const std::vector<std::vector<VESTOBRIN_POINT_ASD>>& batches, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<long> done{0};
  std::vector<std::thread> pool;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
      VESTOBRIN_ASD_SetParameters(h, 1, 3.0, 2.0, 0.5);
      auto work = batches[0];
      long mine = 0;
      for (std::size_t i = static_cast<std::size_t>(t); !stop.load(std::memory_order_relaxed); ++i) {
        const auto& src = batches[i % batches.size()];
        std::copy(src.begin(), src.end(), work.begin());
        VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(work.size()), work.data());
        ++mine;
      }
      done += mine;
      VESTOBRIN_ASD_DeInitialise(h);
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& th : pool) th.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(done.load()) / elapsed;
}

void ThreadScaling(benchmark::State& state) {
  const auto batches = Batches(100, 64);
  double one = 0.0, many = 0.0;
  for (auto _ : state) {
    one = BatchesPerSecond(1, batches, 1.0);
    many = BatchesPerSecond(32, batches, 1.0);
  }
  state.counters["1_thread_batches/s"] = one;
  state.counters["32_threads_batches/s"] = many;
  state.counters["speed-up"] = many / one;
}
BENCHMARK(ThreadScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
