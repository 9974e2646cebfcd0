// Terrain grid benchmarks on a grid of N x N cells in memory (N = 10,000; MELVO_BENCH_GRID_N
// overrides), each timed beside a plain reference in the same run; "ratio" is our time over the
// reference's (1 = as fast as the plain code).
// - BM_UpdateEveryCell: every cell through CDTM::Update against a plain loop coding the same
//   depths into a flat array of 16-bit cells.
// - BM_BilinearGetDepth: 10^7 bilinear CDTM::GetDepth at scattered world positions against a
//   plain bilinear interpolation over the flat array (its weights, with empty cells skipped).
// - BM_DifferenceAndVolumes: CDTMdiff::Create and CalculateVolumes against one plain loop over
//   two flat arrays coding the differences and summing the volumes.
// - BM_CompressedSaveAndRead: SaveCompressed and reading the file back against bare
//   compress2 / uncompress of the same grid image (same level).
// - BM_PointFile: the point file of a 2000 x 2000 grid against GDAL's XYZ driver writing the
//   same cells.

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "DTMdiff.h"

namespace {

using Clock = std::chrono::steady_clock;

// Grid side in cells. Without the variable it is 10,000; atol answers 0 for text that is no
// number, so that, negative values and 0 or 1 also fall back to 10,000.
uint32_t GridSize() {
  const char* v = std::getenv("MELVO_BENCH_GRID_N");
  const long n = v ? std::atol(v) : 10000;
  return n > 1 ? uint32_t(n) : 10000;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A smooth surface of depths between 2 and 38 m.
inline double Surface(uint32_t x, uint32_t y) { return 20.0 + 9.0 * std::sin(x * 0.003) + 9.0 * std::cos(y * 0.002); }

// Code c stands for the depth c * kInterval + kMin, so this range needs codes up to 10,000 and
// fits 16 bits. Code 0 is kept for empty cells.
constexpr double kMin = -50, kMax = 50, kInterval = 0.01;

// Adding half an interval before truncating rounds to the nearest step: 20 m gives (70 + 0.005) /
// 0.01 = 7000.5, hence 7000. A depth of exactly kMin truncates to 0 and so counts as empty. The
// negated range test also turns NaN into 0.
inline uint16_t PlainCode(double d) {
  if (!(d >= kMin && d <= kMax)) return 0;
  const double v = std::trunc(((d - kMin) + kInterval / 2) / kInterval);
  return v >= 1 && v <= 65535 ? uint16_t(v) : 0;
}

std::unique_ptr<CDTM> NewGrid(uint32_t n) {
  auto g = std::make_unique<CDTM>(nullptr, Gridpt(1000, 2000, 0), n, n, 1.0, 1.0, 0.0, 0);
  g->SetMinMaxDepth(kMin, kMax, kInterval, 0);
  return g;
}

// The positions are cell centres counted from the grid's corner, without the 1000 and 2000 of its
// origin. Running y in the inner loop matches the flat arrays, where a cell lies at x * n + y. The
// sine and cosine of Surface are computed here as well as in the plain loops, so both timings
// carry that cost.
void Fill(CDTM& g, uint32_t n, double offset) {
  bool ok = true;
  for (uint32_t x = 0; x < n; ++x)
    for (uint32_t y = 0; y < n; ++y) g.Update(x + 0.5, y + 0.5, Surface(x, y) + offset, &ok, CGPM::UPD_OVERWRITE);
}

// Hands the benchmark only our time; the reference shows up in the counters alone. Each call
// overwrites the counters, so they hold the last iteration's values.
void Report(benchmark::State& state, double ours, double reference, double items) {
  state.SetIterationTime(ours);
  state.counters["reference s"] = reference;
  state.counters["ratio"] = ours / reference;
  state.counters["items/s"] = items / ours;
}

void BM_UpdateEveryCell(benchmark::State& state) {
  const uint32_t n = GridSize();
  for (auto _ : state) {
    // The grid is made before t0 and the plain array is allocated and zeroed before t2, so both
    // timings cover filling only.
    auto g = NewGrid(n);
    const auto t0 = Clock::now();
    Fill(*g, n, 0.0);
    const auto t1 = Clock::now();
    std::vector<uint16_t> plain(size_t(n) * n);
    const auto t2 = Clock::now();
    for (uint32_t x = 0; x < n; ++x)
      for (uint32_t y = 0; y < n; ++y) plain[size_t(x) * n + y] = PlainCode(Surface(x, y));
    // Makes the result count as used, so the optimiser cannot drop the loop that filled it.
    benchmark::DoNotOptimize(plain.data());
    const auto t3 = Clock::now();
    Report(state, Seconds(t0, t1), Seconds(t2, t3), double(n) * n);
  }
}

void BM_BilinearGetDepth(benchmark::State& state) {
  const uint32_t n = GridSize();
  auto g = NewGrid(n);
  Fill(*g, n, 0.0);
  std::vector<uint16_t> plain(size_t(n) * n);
  for (uint32_t x = 0; x < n; ++x)
    for (uint32_t y = 0; y < n; ++y) plain[size_t(x) * n + y] = PlainCode(Surface(x, y));
  constexpr int kQueries = 10000000;
  std::vector<double> xs(kQueries), ys(kQueries);
  // A fixed seed repeats the same positions in every run. The multiplication wraps modulo 2^64 by
  // design; the top 53 bits over 2^53 give a fraction in [0, 1), scaled to [0, n) cells. Storing
  // the positions first keeps the generator out of both timings.
  uint64_t seed = 12345;
  for (int i = 0; i < kQueries; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    xs[i] = double(seed >> 11) / double(1ull << 53) * n;
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    ys[i] = double(seed >> 11) / double(1ull << 53) * n;
  }
  for (auto _ : state) {
    double sum = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      double d = 0;
      if (g->GetDepth(Gridpt(1000 + xs[i], 2000 + ys[i], 0), d, CDTM::INTERPOLATION_BILINEAR)) sum += d;
    }
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(sum);
    double plainSum = 0;
    const auto t2 = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      const double x = xs[i], y = ys[i];
      const long ix = long(x), iy = long(y);
      // Picks the neighbour on the side of the cell centre where the point lies. For x = 3.7 that
      // is cell 4, with weights 0.8 for centre 3.5 and 0.2 for 4.5; for x = 3.2 it is cell 2, with
      // weights 0.7 and 0.3.
      const long dx = x - ix - 0.5 >= 0 ? 1 : -1, dy = y - iy - 0.5 >= 0 ? 1 : -1;
      const long cx[4] = {ix, ix + dx, ix, ix + dx}, cy[4] = {iy, iy, iy + dy, iy + dy};
      double s = 0, w = 0;
      int found = 0;
      for (int k = 0; k < 4; ++k) {
        // Within half a cell of the border a neighbour falls outside the grid, at -1 or n. The
        // indices are signed so that -1 can be tested before the cast to size_t.
        if (cx[k] < 0 || cy[k] < 0 || cx[k] >= long(n) || cy[k] >= long(n)) continue;
        const uint16_t c = plain[size_t(cx[k]) * n + size_t(cy[k])];
        if (!c) continue;
        const double wk = (1 - std::fabs(cx[k] + 0.5 - x)) * (1 - std::fabs(cy[k] + 0.5 - y));
        s += wk * (c * kInterval + kMin);
        w += wk;
        ++found;
      }
      // With all four cells the weights add up to 1 and no division is needed. Otherwise the sum
      // is divided by the weight found, and the query counts only above 0.49: at (0.1, 0.1) just
      // the corner cell remains, with 0.6 * 0.6 = 0.36, and it is left out.
      if (found == 4) plainSum += s;
      else if (w > 0.49) plainSum += s / w;
    }
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(plainSum);
    Report(state, Seconds(t0, t1), Seconds(t2, t3), kQueries);
  }
}

void BM_DifferenceAndVolumes(benchmark::State& state) {
  const uint32_t n = GridSize();
  auto survey = NewGrid(n), reference = NewGrid(n);
  Fill(*survey, n, 0.3);
  Fill(*reference, n, 0.0);
  std::vector<uint16_t> s(size_t(n) * n), r(size_t(n) * n);
  for (uint32_t x = 0; x < n; ++x)
    for (uint32_t y = 0; y < n; ++y) {
      s[size_t(x) * n + y] = PlainCode(Surface(x, y) + 0.3);
      r[size_t(x) * n + y] = PlainCode(Surface(x, y));
    }
  for (auto _ : state) {
    double above = 0, below = 0;
    const auto t0 = Clock::now();
    {
      // The inner block destroys the difference grid before t1, so its construction and release
      // are both part of our time.
      CDTMdiff diff(*survey, *reference);
      diff.SetMinMaxDepth(-5, 5, 0.001, 0);
      diff.Create(nullptr, nullptr, 0);
      diff.CalculateVolumes(above, below, nullptr, 0);
    }
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(above + below);
    const auto t2 = Clock::now();
    // Allocated after t2 on purpose of comparison: the zeroed result array belongs to the
    // reference's time. Cells skipped below keep code 0, meaning empty.
    std::vector<uint16_t> d(size_t(n) * n);
    double pa = 0, pb = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      if (!s[i] || !r[i]) continue;
      const double diff = (s[i] * kInterval + kMin) - (r[i] * kInterval + kMin);
      // Same rounding as PlainCode with a range starting at -5 and steps of 0.001: a difference of
      // 0.3 gives 5300.5, hence 5300. A difference whose code does not fit leaves the cell empty
      // but still enters the volumes.
      const double v = std::trunc(((diff + 5) + 0.0005) / 0.001);
      if (v >= 1 && v <= 65535) d[i] = uint16_t(v);
      // Cells measure 1 x 1, so a difference is also its volume. Subtracting the negative ones
      // keeps pa positive.
      if (diff <= 0) pa -= diff;
      else pb += diff;
    }
    benchmark::DoNotOptimize(d.data());
    benchmark::DoNotOptimize(pa + pb);
    const auto t3 = Clock::now();
    Report(state, Seconds(t0, t1), Seconds(t2, t3), double(n) * n);
  }
}

void BM_CompressedSaveAndRead(benchmark::State& state) {
  const uint32_t n = GridSize();
  auto g = NewGrid(n);
  Fill(*g, n, 0.0);
  const std::string file = (Bench::TempFolder() / "grid.mtr").string();
  const int level = 6;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    g->SaveCompressed(file.c_str(), level);
    { CDTM read(file.c_str()); }
    const auto t1 = Clock::now();
    const auto* image = static_cast<const Bytef*>(g->GetMemoryMap());
    const uLong size = uLong(g->GetDataSize());
    // compressBound gives the worst-case packed size, so compress2 has enough room. Both buffers
    // are allocated before t2 and stay out of the reference's time.
    std::vector<Bytef> packed(compressBound(size)), unpacked(size);
    const auto t2 = Clock::now();
    // In and out value: the buffer's capacity before the call, the packed length after it, which
    // uncompress then needs as its input size.
    uLongf packedLength = packed.size();
    compress2(packed.data(), &packedLength, image, size, level);
    uLongf unpackedLength = size;
    uncompress(unpacked.data(), &unpackedLength, packed.data(), packedLength);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(unpacked.data());
    Report(state, Seconds(t0, t1), Seconds(t2, t3), double(n) * n);
    std::filesystem::remove(file);
  }
}

void BM_PointFile(benchmark::State& state) {
  // Fixed at 4 million points; MELVO_BENCH_GRID_N has no effect here.
  const uint32_t n = 2000;
  auto g = NewGrid(n);
  Fill(*g, n, 0.0);
  // The drivers must be registered before GDALGetDriverByName can find MEM and XYZ.
  GDALAllRegister();
  const std::string ours = (Bench::TempFolder() / "ours.xyz").string();
  const std::string theirs = (Bench::TempFolder() / "gdal.xyz").string();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    g->Export(ours.c_str(), false, true);
    const auto t1 = Clock::now();
    // The same depths in a GDAL raster (north-up: row 0 is the grid's last row), written by the
    // XYZ driver with three decimals.
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = GDALCreate(mem, "", int(n), int(n), 1, GDT_Float64, nullptr);
    double transform[6] = {1000, 1, 0, 2000 + n, 0, -1};
    GDALSetGeoTransform(ds, transform);
    std::vector<double> row(n);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    for (uint32_t line = 0; line < n; ++line) {
      const uint32_t y = n - 1 - line;
      for (uint32_t x = 0; x < n; ++x) {
        double d = 0;
        g->GetDepthLocal(x, y, d);
        row[x] = d;
      }
      if (GDALRasterIO(band, GF_Write, 0, int(line), int(n), 1, row.data(), int(n), 1, GDT_Float64, 0, 0) != CE_None)
        state.SkipWithError("GDAL could not take a row");
    }
    // Filling the raster ends here, so the reference covers only the writing of the file.
    const auto t2 = Clock::now();
    char decimals[] = "DECIMAL_PRECISION=3";
    char* options[] = {decimals, nullptr};
    GDALDatasetH out = GDALCreateCopy(GDALGetDriverByName("XYZ"), theirs.c_str(), ds, FALSE, options, nullptr, nullptr);
    // Closing flushes what GDAL still buffers, so it has to come before t3 for the whole write to
    // be counted.
    if (out) GDALClose(out);
    const auto t3 = Clock::now();
    GDALClose(ds);
    Report(state, Seconds(t0, t1), Seconds(t2, t3), double(n) * n);
  }
}

}  // namespace

// Manual time makes the reported time ours alone; wall time would include the reference and the
// setup inside the loop. A single iteration suffices for work on this many cells.
BENCHMARK(BM_UpdateEveryCell)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearGetDepth)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceAndVolumes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedSaveAndRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
