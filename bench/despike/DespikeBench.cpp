// The surface-spline despike of a synthetic survey (a sloping seabed with 2 cm noise and one
// spike of 1 to 3 m in 37 soundings) of 10^6 and 10^7 soundings, for each of the seven survey
// orders, each case run once:
//   ref_s        the despike library's own time for the same cells: VESTOBRIN_ASD_ExecuteFilter
//                per cell, the calls alone timed, one after another on one thread;
//   lib1_s, lib8_s, lib32_s   the library alone on 1, 8 and 32 threads: the same cells' records,
//                made beforehand, taken one cell at a time from a shared counter by threads with
//                one library handle each (threads started and joined inside the time): the
//                ceiling of any driver on that many workers. Each is timed right before the
//                driver on as many threads; on 8 and 32 threads both take the best of three;
//   L1/L8, L1/L32   the library's own scaling;
//   t1_s, t8_s, t32_s   the despike driver (gather, despike queue, write-back) on 1, 8 and 32
//                worker threads;
//   rate1, rate8, rate32   soundings/s of those runs;
//   T1/T8, T1/T32   the driver's scaling; t1/ref   the 1-thread driver against the library alone;
//   share8, share32   the driver's scaling as a share of the library's on as many threads
//                ((T1/Tn) / (L1/Ln): 1 when the driver scales as the library alone does);
//   lib32/t32    the library alone on 32 threads against the driver on 32 workers, in time;
//   producer_s   the run with workers that fit nothing: what the one reading thread costs, the
//                floor of any run however many workers it has.
// The flags written by a run are cleared before the next, so every run sees the same survey.
// The flags of every run are checked against the reference's (mismatch counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "DespikeTestSupport.h"
#include "MelvoOptions.h"
#include "SplineDespikeFilters.h"
#include "TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using VYK::ZLD2::CZLD;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct sSurveyFiles {
  Vyk::Test::CTempFolder dir{"despike-bench"};
  CZLD model;
  Vyk::CVYKGrid grid;
};

// One survey per size, built on first use and kept for every order.
sSurveyFiles& Survey(int64_t soundings) {
  static std::map<int64_t, std::unique_ptr<sSurveyFiles>> surveys;
  auto& s = surveys[soundings];
  if (!s) {
    s = std::make_unique<sSurveyFiles>();
    DespikeTest::sSurvey layout;
    layout.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(soundings))));
    layout.rows = static_cast<int>((soundings + layout.columns - 1) / layout.columns);
    if (!DespikeTest::BuildSurvey(s->model, s->dir.File("survey.zld"), layout) ||
        !DespikeTest::BuildCountGrid(s->grid, s->dir.File("survey.zlg"), s->model))
      std::fprintf(stderr, "cannot build the survey of %lld soundings\n", static_cast<long long>(soundings));
  }
  return *s;
}

void ClearFlags(CZLD& model, const DespikeTest::SoundingSet& flagged) {
  for (const auto& k : flagged) model.ChangeFlags(k.first, static_cast<int>(k.second), false, 1);
}

// The library's time on the driver's cells: the ExecuteFilter calls alone, one after another.
double ReferenceSeconds(CZLD& model, const Vyk::SplineDespikeDriver& driver, DespikeTest::SoundingSet& rejected) {
  double seconds = 0.0;
  rejected = DespikeTest::ReferenceRejections(model, driver, nullptr, nullptr, {}, SIZE_MAX, &seconds);
  return seconds;
}

// The records of every cell the driver despikes (those it calls the library on), in its order.
std::vector<std::vector<VESTOBRIN_POINT_ASD>> CellRecords(CZLD& model, const Vyk::SplineDespikeDriver& driver) {
  const Vyk::sGlissanSettings& set = driver.GetSettings();
  std::vector<std::vector<VESTOBRIN_POINT_ASD>> cells;
  std::vector<CRealRectPosUp> parts, gather;
  int skipped = 0;
  if (!driver.ListPartitions(parts, gather, skipped)) return cells;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    VYK::ZLD2::ZLDPointSplitter splitter(model, nullptr);
    splitter.Run(gather[k], parts[k], set.batchSize, false);
    for (std::size_t c = 0; c < splitter.GetLeafCount(); ++c) {
      const auto& cell = splitter.GetLeaf(c);
      std::vector<VESTOBRIN_POINT_ASD> records;
      for (std::size_t i = 0; i < cell.size(); ++i)
        if (!(cell[i].flags & 1))
          records.push_back(Vyk::MakeDespikeRecord(static_cast<uint32_t>(i), cell[i].x, cell[i].y,
                                                   cell[i].height + set.rovDepth - set.verticalReference,
                                                   cell[i].tpeH, cell[i].tpeV));
      if (records.size() >= Vyk::CGlissanWorkItem::kMinimumFitCount) cells.push_back(std::move(records));
    }
  }
  return cells;
}

// The library alone on `threads` threads over a fresh copy of the cells' records: wall time.
double LibrarySeconds(std::vector<std::vector<VESTOBRIN_POINT_ASD>> cells, const Vyk::sGlissanSettings& set,
                      int threads) {
  std::atomic<std::size_t> next{0};
  const auto t0 = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      VESTOBRIN_HANDLE h = VESTOBRIN_ASD_Initialise();
      VESTOBRIN_ASD_SetParameters(h, set.mask, set.fpsd, set.spsd, set.appr);
      for (std::size_t i = next++; i < cells.size(); i = next++)
        VESTOBRIN_ASD_ExecuteFilter(h, static_cast<uint32_t>(cells[i].size()), cells[i].data());
      VESTOBRIN_ASD_DeInitialise(h);
    });
  for (std::thread& t : pool) t.join();
  return Seconds(t0);
}

void Despike(benchmark::State& state) {
  const int64_t soundings = state.range(0);
  const int order = static_cast<int>(state.range(1));
  sSurveyFiles& survey = Survey(soundings);
  const Vyk::CMelvoOptions defaults;  // the options' defaults, nothing read from the registry
  const auto orders = Vyk::Melvo::Filters::ReadSurveyOrders(defaults);
  const auto& o = orders[static_cast<std::size_t>(order)];

  for (auto _ : state) {
    Vyk::SplineDespikeDriver probe(survey.model, nullptr, survey.grid);
    probe.SetParameters(o.batchSize, o.fpsd, o.spsd, o.appr, 0.0, 0.0);
    DespikeTest::SoundingSet expected;
    const double reference = ReferenceSeconds(survey.model, probe, expected);
    const auto cells = CellRecords(survey.model, probe);
    // The library alone and the driver, side by side for each thread count; on 8 and 32 threads
    // the faster of three tries of each (the machine may be shared: the least disturbed try).
    std::map<int, double> library, times;
    int64_t mismatches = 0;
    for (int threads : {1, 8, 32}) {
      library[threads] = times[threads] = 1e300;
      for (int tries = threads == 1 ? 1 : 3; tries > 0; --tries) {
        library[threads] = std::min(library[threads], LibrarySeconds(cells, probe.GetSettings(), threads));
        Vyk::SplineDespikeDriver driver(survey.model, nullptr, survey.grid);
        driver.SetParameters(o.batchSize, o.fpsd, o.spsd, o.appr, 0.0, 0.0);
        driver.SetQueueOptions({threads, {}, {}});
        IProgress progress;
        const auto t0 = Clock::now();
        driver.Run(progress);
        times[threads] = std::min(times[threads], Seconds(t0));
        const DespikeTest::SoundingSet flagged = DespikeTest::Flagged(survey.model);
        if (flagged != expected) ++mismatches;
        ClearFlags(survey.model, flagged);
      }
    }
    // The producer alone: the same run with workers that fit nothing (gather, split, hand-out).
    {
      struct CNoFit : Vyk::IGlissanFilter {
        int Execute(uint32_t, VESTOBRIN_POINT_ASD*) override { return 1; }
      };
      Vyk::SplineDespikeDriver driver(survey.model, nullptr, survey.grid);
      driver.SetParameters(o.batchSize, o.fpsd, o.spsd, o.appr, 0.0, 0.0);
      driver.SetQueueOptions({32, [](const Vyk::sGlissanSettings&) { return std::make_unique<CNoFit>(); }, {}});
      IProgress progress;
      const auto t0 = Clock::now();
      driver.Run(progress);
      state.counters["producer_s"] = Seconds(t0);
    }
    state.SetIterationTime(times[1]);
    state.counters["ref_s"] = reference;
    state.counters["t1_s"] = times[1];
    state.counters["t8_s"] = times[8];
    state.counters["t32_s"] = times[32];
    state.counters["rate1"] = static_cast<double>(soundings) / times[1];
    state.counters["rate8"] = static_cast<double>(soundings) / times[8];
    state.counters["rate32"] = static_cast<double>(soundings) / times[32];
    state.counters["T1/T8"] = times[1] / times[8];
    state.counters["T1/T32"] = times[1] / times[32];
    state.counters["t1/ref"] = times[1] / reference;
    state.counters["lib1_s"] = library[1];
    state.counters["lib8_s"] = library[8];
    state.counters["lib32_s"] = library[32];
    state.counters["L1/L8"] = library[1] / library[8];
    state.counters["L1/L32"] = library[1] / library[32];
    state.counters["share8"] = (times[1] / times[8]) / (library[1] / library[8]);
    state.counters["share32"] = (times[1] / times[32]) / (library[1] / library[32]);
    state.counters["lib32/t32"] = library[32] / times[32];
    state.counters["flagged"] = static_cast<double>(expected.size());
    state.counters["mismatch"] = static_cast<double>(mismatches);
  }
  state.SetLabel("order " + std::to_string(order) + ", batch " + std::to_string(o.batchSize));
}
BENCHMARK(Despike)
    ->ArgsProduct({{1000000, 10000000}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgNames({"soundings", "order"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
