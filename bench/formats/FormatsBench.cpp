// Point text throughput. Each pair of benchmarks runs the same numbers through our code and
// through the plain C library, so the ratio shows what the layout machinery costs:
//   Encode/Layout1 vs PlainWrite: 10^7 points "E,N,H" with three decimals;
//   Encode/Dms     vs PlainWriteDms: latitude and longitude in degrees, minutes and seconds;
//   Decode/Layout1 vs PlainRead: the file of Encode/Layout1 read back;
//   Export and Import: whole workers against a terrain model.
// MELVO_BENCH_POINTS sets the number of points (default 10^7).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ASCIIDecoder.h"
#include "ASCIIEncoder.h"
#include "ASCIIPointExport.h"
#include "ASCIIPointImport.h"
#include "ZLD.h"

using namespace Vyk::Format::ASCII;

namespace {

// Read afresh at each call, so writers and readers agree on the count only while the variable
// keeps its value. atoll gives 0 for text that is not a number, and the loops then handle no
// points.
int64_t Points() {
  const char* env = std::getenv("MELVO_BENCH_POINTS");
  return env ? std::atoll(env) : 10'000'000;
}

// The folder is made once, on the first call. Its name carries no process id and nothing here
// deletes it, so files stay behind and a later process can decode what an earlier one encoded.
std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / "melvo-formats-bench";
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

CField Field(int id, int category, int valueType, int formatType) {
  CField f;
  f.id = id;
  f.category = category;
  f.valueType = valueType;
  f.formatType = formatType;
  return f;
}

CLayout Layout1() { return BuiltInLayouts()[0]; }
// Works on a copy, so the built-in layout keeps its own format types. Fields 0 and 1 are the two
// angles.
CLayout DmsLayout() {
  CLayout l = BuiltInLayouts()[2];
  l.fields[0].formatType = 156;
  l.fields[1].formatType = 156;
  return l;
}

// X and Y lay the points out in rows of 100000: i = 250000 gives X = 100000 + 50000 * 0.137 =
// 106850 and Y = 400000 + 2 * 0.211 = 400000.422. The steps have three decimals, so a "%.3f" text
// loses nothing of them.
double X(int64_t i) { return 100000.0 + static_cast<double>(i % 100000) * 0.137; }
double Y(int64_t i) { return 400000.0 + static_cast<double>(i / 100000) * 0.211; }
// Repeats every 977 points, from -10 down to -10 - 976 * 0.013 = -22.688.
double Z(int64_t i) { return -10.0 - static_cast<double>(i % 977) * 0.013; }

// Called after the timing loop, when iterations() holds the final count; kIsRate divides the total
// by the measured time.
void SetRate(benchmark::State& state, int64_t n) {
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

// Opening the file and Finish are inside the timed loop, as fopen and fclose are in the plain
// versions, and both sides compute their coordinates on the fly. One CPoint is reused: every pass
// sets ids 1, 2 and 3 again, so no value of the previous point remains.
void Encode(benchmark::State& state, const CLayout& layout, bool geographic, const std::string& name) {
  const int64_t n = Points();
  const std::string path = (Folder() / name).string();
  for (auto _ : state) {
    IEncodeHeader none;
    CEncoder encoder(path, layout, none);
    CPoint p;
    for (int64_t i = 0; i < n; ++i) {
      // Must stay the same formulas as in BM_PlainWriteDms, or the two would format different
      // numbers. Id 1 is the latitude, id 2 the longitude.
      if (geographic) {
        p.Set(1, 52.0 + static_cast<double>(i % 100000) * 1e-6);
        p.Set(2, 4.0 + static_cast<double>(i / 100000) * 1e-6);
      } else {
        p.Set(1, X(i));
        p.Set(2, Y(i));
      }
      p.Set(3, Z(i));
      encoder.Write(p);
    }
    if (!encoder.Finish()) state.SkipWithError(encoder.Error().c_str());
  }
  SetRate(state, n);
}

// The decode and plain read benchmarks take this file name as their input.
void BM_EncodeLayout1(benchmark::State& state) { Encode(state, Layout1(), false, "layout1.pts"); }
void BM_EncodeDms(benchmark::State& state) { Encode(state, DmsLayout(), true, "dms.pts"); }

void BM_PlainWrite(benchmark::State& state) {
  const int64_t n = Points();
  const std::string path = (Folder() / "plain.pts").string();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char line[128];
    for (int64_t i = 0; i < n; ++i) {
      const int len = std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f\r\n", X(i), Y(i), Z(i));
      std::fwrite(line, 1, static_cast<std::size_t>(len), f);
    }
    std::fclose(f);
  }
  SetRate(state, n);
}

void BM_PlainWriteDms(benchmark::State& state) {
  const int64_t n = Points();
  const std::string path = (Folder() / "plaindms.pts").string();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char line[160];
    for (int64_t i = 0; i < n; ++i) {
      double lat = 52.0 + static_cast<double>(i % 100000) * 1e-6, lon = 4.0 + static_cast<double>(i / 100000) * 1e-6;
      // Splits by truncation, which suits the positive angles used here. For i = 12500 the
      // latitude is 52.0125: d = 52, 0.0125 * 60 = 0.75 gives m = 0, and 0.75 * 60 gives s = 45.
      auto dms = [](double v, int& d, int& m, double& s) {
        d = static_cast<int>(v);
        m = static_cast<int>((v - d) * 60);
        s = ((v - d) * 60 - m) * 60;
      };
      int d1, m1, d2, m2;
      double s1, s2;
      dms(lat, d1, m1, s1);
      dms(lon, d2, m2, s2);
      const int len = std::snprintf(line, sizeof line, "%2d;%02d;%08.5f N,%3d;%02d;%08.5f E,%.3f\r\n", d1, m1, s1, d2,
                                    m2, s2, Z(i));
      std::fwrite(line, 1, static_cast<std::size_t>(len), f);
    }
    std::fclose(f);
  }
  SetRate(state, n);
}

void BM_DecodeLayout1(benchmark::State& state) {
  const int64_t n = Points();
  const std::string path = (Folder() / "layout1.pts").string();
  const CLayout layout = Layout1();
  for (auto _ : state) {
    CDecoder decoder(path, layout);
    CPoint p;
    double sum = 0;
    int64_t lines = 0;
    // Ends at the first result other than Decoded, be it the end of the file or a line that fails;
    // the count check below tells a complete read from a short one.
    while (decoder.NextLine(p) == CDecoder::LineResult::Decoded) {
      sum += p.GetNumber(3);
      ++lines;
    }
    if (lines != n) state.SkipWithError("wrong line count (run the encoder benchmark first)");
    benchmark::DoNotOptimize(sum);
  }
  SetRate(state, n);
}

void BM_PlainRead(benchmark::State& state) {
  const int64_t n = Points();
  const std::string path = (Folder() / "layout1.pts").string();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    char line[256];
    double sum = 0;
    while (std::fgets(line, sizeof line, f)) {
      // strtod leaves p on the comma after each number, and p + 1 steps over it. The line end
      // after the third number is left unread.
      char* p = line;
      const double x = std::strtod(p, &p);
      const double y = std::strtod(p + 1, &p);
      sum += x + y + std::strtod(p + 1, &p);
    }
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  SetRate(state, n);
}

// Built on first use and closed before the path is returned. BM_ExportModel calls it ahead of its
// loop, so filling the model is not timed.
const std::string& Model() {
  static const std::string path = [] {
    const std::string p = (Folder() / "bench.zld").string();
    VYK::ZLD2::CZLD model;
    model.Create(p);
    const int64_t n = Points();
    for (int64_t i = 0; i < n; ++i) model.AddSounding(X(i), Y(i), Z(i), 0);
    model.Close();
    return p;
  }();
  return path;
}

void BM_ExportModel(benchmark::State& state) {
  VYK::ZLD2::CZLD model;
  model.Open(Model(), true);
  AsciiExportSettings settings;
  settings.layouts = {Layout1()};
  // BM_ImportModel reads this file back with the same layout.
  settings.target = (Folder() / "export.pts").string();
  for (auto _ : state) {
    const sExportResult r = ExportAscii(model, settings, nullptr);
    if (!r.ok) state.SkipWithError("export failed");
  }
  state.counters["soundings/s"] =
      benchmark::Counter(static_cast<double>(model.GetSoundingCount()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ImportModel(benchmark::State& state) {
  const std::string source = (Folder() / "export.pts").string();
  AsciiImportSettings settings;
  settings.layout = Layout1();
  int64_t added = 0;
  for (auto _ : state) {
    VYK::ZLD2::CZLD model;
    // A new model for each pass; creating and closing it count towards the import time.
    model.Create((Folder() / "import.zld").string());
    added = ImportAsciiFile(model, source, settings.layout, settings, nullptr).added;
    model.Close();
  }
  state.counters["soundings/s"] = benchmark::Counter(static_cast<double>(added) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

// Benchmarks run in the order registered here, and that order matters: layout1.pts must be written
// before the two readers, and export.pts before the import. A filtered run needs those files from
// an earlier one, with the same number of points for the decoder.
BENCHMARK(BM_EncodeLayout1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteDms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLayout1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportModel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportModel)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
