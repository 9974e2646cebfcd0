// Grid benchmarks on a terrain model of 10^7 soundings (MELVO_BENCH_SOUNDINGS overrides; files
// in the temporary folder, deleted at the end). Base cell size 2 m: about one sounding per
// level-0 cell on the 20 km x 2 km survey.
// - BM_ZoomGridFill: the zoom grid fill: every sounding walked from the model, heights into the
//   value layer "SURVEYDATA" (fields 0-9) at level 0, one count per sounding into "COUNTDATA"
//   (fields 0-1) at level 2; soundings/s. Then RebuildLevels of levels 1-5 of the value layer,
//   timed apart ("rebuild s").
// - BM_AllLevelsAdd: the same soundings added to all six levels by one writer; soundings/s.
// - BM_WalkLevel0: the closed and reopened (read-only) grid, every level-0 row read with ReadRow,
//   then every level-0 cell read with ReadRecord, each timed beside a plain sequential read of
//   the whole grid file (read(2), 1 MiB buffer) in the same run, warm page cache;
//   "ReadRow/plain" and "cells/plain" are walk time / plain-read time (1 = as fast as reading the
//   file's bytes; the file also holds levels 1-5 and the count layer, which the walk skips).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VYKGrid.h"
#include "VYKGridIterator.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;
using namespace VYK::ZLD2;

namespace {

constexpr double kBaseCell = 2.0;

int64_t SurveySize() {
  const char* v = std::getenv("MELVO_BENCH_SOUNDINGS");
  return v ? std::atoll(v) : 10000000;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("melvo-gridbench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Survey lines along x, 250 beams over a 100 m swath, pings 10 m apart, lines 100 m apart; one
// sounding in 50 rejected.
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
        model.AddSounding(x + jitter * 10.0, y - 50.0 + b * 0.4, -10.0 - jitter, &tpe, p, b, 0,
                          added % 50 == 0 ? 1 : 0);
        ++added;
      }
    }
  }
  return added;
}

struct Survey {
  std::string model = TempPath("survey.zld");
  std::string grid = TempPath("survey.zlg");
  int64_t count = 0;
  Survey() {
    CZLD m;
    if (!m.Create(model)) std::abort();
    count = FillSurvey(m, SurveySize());
    m.Close();
  }
  ~Survey() {
    std::filesystem::remove(model);
    std::filesystem::remove(grid);
  }
};

Survey& TheSurvey() {
  static Survey survey;
  return survey;
}

bool MakeZoomGrid(CVYKGrid& grid, const std::string& path) {
  return grid.Create(path, kBaseCell, 0) && grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) &&
         grid.AddLayer("COUNTDATA", {0, 1});
}

void BM_ZoomGridFill(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CZLD model;
  if (!model.Open(survey.model, true)) std::abort();
  int64_t added = 0;
  double fillTime = 0, rebuildTime = 0;
  for (auto _ : state) {
    CVYKGrid grid;
    if (!MakeZoomGrid(grid, survey.grid)) std::abort();
    const auto t0 = std::chrono::steady_clock::now();
    {
      CVYKGridLevelWriter values(grid, 0, 0);
      CVYKGridLevelWriter counts(grid, 1, 2);
      CZLDIterator it(model);
      SZLDSounding s;
      for (bool more = it.First(s); more; more = it.Next(s)) {
        counts.Add(s.x, s.y, {0.0, 0, 0.0});
        if (!(s.flags & 1)) values.Add(s.x, s.y, {s.height, 0, 0.0});
        ++added;
      }
      if (!values.Finish() || !counts.Finish()) std::abort();
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!grid.RebuildLevels(0, CRealRectPosUp(), nullptr)) std::abort();
    if (!grid.Close()) std::abort();
    const auto t2 = std::chrono::steady_clock::now();
    fillTime += Seconds(t0, t1);
    rebuildTime += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["soundings/s"] = static_cast<double>(added) / fillTime;
  state.counters["rebuild s"] = rebuildTime / static_cast<double>(state.iterations());
  state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(survey.grid)) / 1e6;
}
BENCHMARK(BM_ZoomGridFill)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_AllLevelsAdd(benchmark::State& state) {
  Survey& survey = TheSurvey();
  CZLD model;
  if (!model.Open(survey.model, true)) std::abort();
  // The soundings in memory, so the rate is the writer's alone.
  std::vector<double> xs, ys, zs;
  {
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) xs.push_back(s.x), ys.push_back(s.y), zs.push_back(s.height);
  }
  const std::string path = TempPath("levels.zlg");
  int64_t added = 0;
  for (auto _ : state) {
    CVYKGrid grid;
    if (!grid.Create(path, kBaseCell, 0) || !grid.AddLayer("SURVEYDATA", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) std::abort();
    CVYKGridLevelWriter writer(grid, 0);
    for (std::size_t i = 0; i < xs.size(); ++i) writer.Add(xs[i], ys[i], {zs[i], 0, 0.0});
    if (!writer.Finish()) std::abort();
    added += static_cast<int64_t>(xs.size());
  }
  std::filesystem::remove(path);
  state.counters["soundings/s"] = benchmark::Counter(static_cast<double>(added), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllLevelsAdd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int64_t PlainRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

void BM_WalkLevel0(benchmark::State& state) {
  Survey& survey = TheSurvey();
  if (!std::filesystem::exists(survey.grid)) {  // run alone: build the grid first
    CZLD model;
    CVYKGrid grid;
    if (!model.Open(survey.model, true) || !MakeZoomGrid(grid, survey.grid)) std::abort();
    CVYKGridLevelWriter values(grid, 0, 0);
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) values.Add(s.x, s.y, {s.height, 0, 0.0});
    values.Finish();
    grid.RebuildLevels(0, CRealRectPosUp(), nullptr);
    grid.Close();
  }
  PlainRead(survey.grid);  // warm
  double plainTime = 0, rowTime = 0, cellTime = 0, checksum = 0;
  int64_t rowCells = 0, cells = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainRead(survey.grid));
    const auto t1 = std::chrono::steady_clock::now();
    {
      CVYKGrid grid;
      if (!grid.Open(survey.grid, true)) std::abort();
      const CVYKGridCodec& codec = grid.GetLayerCodec(0);
      CVYKGridIterator it(grid);
      it.Start(0, false, false);
      std::vector<uint8_t> line(static_cast<std::size_t>(it.GetTotalColumns()) * codec.GetRecordSize());
      int row;
      for (bool more = it.FirstRow(row); more; more = it.NextRow(row)) {
        it.ReadRow(0, line.data());
        checksum += line[41];
        rowCells += it.GetTotalColumns();
      }
    }
    const auto t2 = std::chrono::steady_clock::now();
    {
      CVYKGrid grid;
      if (!grid.Open(survey.grid, true)) std::abort();
      CVYKGridIterator it(grid);
      it.Start(0, false, true);
      uint8_t record[41];
      int column, row;
      for (bool more = it.First(column, row); more; more = it.Next(column, row)) {
        it.ReadRecord(0, record);
        checksum += record[0];
        ++cells;
      }
    }
    const auto t3 = std::chrono::steady_clock::now();
    plainTime += Seconds(t0, t1);
    rowTime += Seconds(t1, t2);
    cellTime += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t1, t3));
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["ReadRow cells/s"] = static_cast<double>(rowCells) / rowTime;
  state.counters["cells/s"] = static_cast<double>(cells) / cellTime;
  state.counters["plain MB/s"] =
      static_cast<double>(std::filesystem::file_size(survey.grid)) * state.iterations() / plainTime / 1e6;
  state.counters["ReadRow/plain"] = rowTime / plainTime;
  state.counters["cells/plain"] = cellTime / plainTime;
}
BENCHMARK(BM_WalkLevel0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
