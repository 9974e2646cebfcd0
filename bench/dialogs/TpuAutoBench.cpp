// The TPU colouring's "Auto" (the range of the horizontal TPE over the whole survey, through the
// value getter) against a plain iterator pass that finds the same range over the same model, in
// the same run; "ratio" = plain pass time / Auto time (1: Auto costs nothing beyond the pass).
// A survey of 10^7 soundings with TPE values (MELVO_BENCH_SOUNDINGS overrides), in /tmp, deleted
// at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "OptionPages.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace VYK::ZLD2;

namespace {

struct Survey {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("melvo-bench-" + std::to_string(getpid()) + "-tpu.zld")).string();
  Survey() {
    const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
    const int64_t wanted = v ? std::atoll(v) : 10000000;
    CZLD model;
    if (!model.Create(path)) std::abort();
    unsigned seed = 11;
    int64_t count = 0;
    for (int line = 0; count < wanted; ++line)
      for (int p = 0; p < 2000 && count < wanted; ++p)
        for (int b = 0; b < 250 && count < wanted; ++b, ++count) {
          seed = seed * 1664525u + 1013904223u;
          const uint32_t h = (seed >> 8) % 500, vtpe = (seed >> 4) % 300;
          const uint32_t quality = h | (vtpe << 16);
          model.AddSounding(1.0 + p * 2.0, 1.0 + line * 100.0 + b * 0.4, -10.0, &quality, p, b, 0, 0);
        }
    if (!model.Close()) std::abort();
  }
  ~Survey() { std::filesystem::remove(path); }
};

Survey& TheSurvey() {
  static Survey survey;
  return survey;
}

double plainSeconds = 0, autoSeconds = 0;

void BM_PlainPass(benchmark::State& state) {
  CZLD model;
  if (!model.Open(TheSurvey().path, true)) std::abort();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CZLDIterator it(model);
    SZLDSounding s;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (bool got = it.First(s); got; got = it.Next(s)) {
      lo = std::min(lo, s.tpeH);
      hi = std::max(hi, s.tpeH);
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
    plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void BM_TpuAuto(benchmark::State& state) {
  CZLD model;
  if (!model.Open(TheSurvey().path, true)) std::abort();
  Vyk::CMelvoOptions options;
  Vyk::OptionPages::CTpuColoursModel page(options);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto getter = Vyk::OptionPages::CTpuColoursModel::MakeGetter(model, 0);
    if (!page.Auto(*getter, [](double, const std::string&) {})) std::abort();
    autoSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["min"] = options.TpuRanges[0].minimum;
  state.counters["max"] = options.TpuRanges[0].maximum;
  if (autoSeconds > 0) state.counters["ratio"] = plainSeconds / autoSeconds;
}

}  // namespace

// Alternated, so that both see the same cache state; the ratio is taken from the pair just run.
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_TpuAuto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_TpuAuto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

BENCHMARK_MAIN();
