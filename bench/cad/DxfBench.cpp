// DXF and CAD file benchmarks; each reports "ratio" = our time / the reference's time, measured
// in the same run on the same file:
// - CDxfReader::Read of a drawing of MELVO_BENCH_DXF_ENTITIES (10^6) entities written by ezdxf
//   (lines, bulged lightweight polylines, arcs, texts), against GDAL's `ogr2ogr -f CSV
//   /vsimem/x.csv` and `ezdxf.readfile` of the same file (both timed as whole processes, their
//   start-up included);
// - CCadFile::Load and Save of a 10^6-vertex drawing against a plain read and write of the same
//   bytes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "CadFile.h"
#include "DxfReader.h"
#include "Primitives.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An unset variable gives 1000000. atoi turns text that isn't a number into 0, so a mistyped value
// asks the script for 0 entities rather than the default.
int Entities() {
  const char* v = std::getenv("MELVO_BENCH_DXF_ENTITIES");
  return v ? std::atoi(v) : 1000000;
}

// The function-local static runs the script on the first call and keeps the path, so both DXF
// benchmarks read the same drawing. An empty path stands for a failed script and is kept too: the
// second benchmark then skips without a retry.
const std::string& DxfFile() {
  static const std::string path = [] {
    const std::string p = (Bench::TempFolder() / "bench.dxf").string();
    // MELVO_BENCH_CAD_DIR has to be a string literal, because it is joined to its neighbours at
    // compile time. The single quotes keep a folder name with spaces as one shell argument.
    const std::string command = "/usr/bin/python3 '" MELVO_BENCH_CAD_DIR "/make_dxf.py' '" + p + "' " +
                                std::to_string(Entities());
    if (std::system(command.c_str()) != 0) return std::string();
    return p;
  }();
  return path;
}

// Wall time of the command, with the shell that starts it. A non-zero status gives -1, which
// DxfAgainst tells from a real time by testing for <= 0.
double Run(const std::string& command) {
  const auto t0 = Clock::now();
  const int rc = std::system(command.c_str());
  const auto t1 = Clock::now();
  return rc == 0 ? Seconds(t0, t1) : -1.0;
}

// The reference is the front part of a shell command: the quoted drawing path and the redirection
// are appended, so the path must be able to stand as its last argument.
void DxfAgainst(benchmark::State& state, const std::string& reference) {
  const std::string& path = DxfFile();
  if (path.empty()) {
    state.SkipWithError("the drawing could not be written (python3-ezdxf)");
    return;
  }
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Vyk::CadLib::CCadFile file;
    Vyk::CadLib::CDxfReader reader;
    if (!reader.Read(path, file)) {
      state.SkipWithError(reader.Error().c_str());
      return;
    }
    // The clock is read before the reference starts, so its run isn't counted in ours; the file
    // and reader constructors are.
    const double ours = Seconds(t0, Clock::now());
    const double theirs = Run(reference + " '" + path + "' > /dev/null 2>&1");
    if (theirs <= 0) {
      state.SkipWithError(("the reference failed: " + reference).c_str());
      return;
    }
    state.SetIterationTime(ours);
    state.counters["ours_s"] = ours;
    state.counters["reference_s"] = theirs;
    state.counters["ratio"] = ours / theirs;
  }
}

void BM_DxfReadVsOgr2ogr(benchmark::State& state) {
  // ogr2ogr takes the destination before the source, so the appended path becomes the input.
  // /vsimem/ is GDAL's in-memory file system, which keeps disk writes of the CSV out of the time.
  DxfAgainst(state, "ogr2ogr -f CSV /vsimem/x.csv --config DXF_INLINE_BLOCKS FALSE");
}
BENCHMARK(BM_DxfReadVsOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DxfReadVsEzdxf(benchmark::State& state) {
  // With -c, the appended path arrives as sys.argv[1].
  DxfAgainst(state, "/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])'");
}
BENCHMARK(BM_DxfReadVsEzdxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A drawing of 10^6 vertices: 1000 lines of 1000 vertices over 10 layers.
Vyk::CadLib::CCadFile BigDrawing() {
  Vyk::CadLib::CCadFile file;
  for (int l = 0; l < 1000; ++l) {
    std::vector<Vyk::Cad::Point> points;
    for (int i = 0; i < 1000; ++i) points.push_back({l + i * 0.001, l * 0.5 + i * 0.002});
    auto line = std::make_unique<Vyk::Cad::CLine>(std::move(points));
    line->identifier = l;
    // The layer takes over the line, so the identifier has to be set before this move. l % 10 puts
    // 100 lines on each layer.
    file.Layer(l % 10).Add(std::move(line));
  }
  file.name = "bench";
  return file;
}

void BM_CadSaveLoadVsPlainIo(benchmark::State& state) {
  const std::string path = (Bench::TempFolder() / "bench.cad").string();
  const std::string copy = (Bench::TempFolder() / "bench.copy").string();
  const Vyk::CadLib::CCadFile drawing = BigDrawing();
  // The order matters: Load needs the file Save has just written, the plain read takes that file,
  // and the plain write uses the bytes it read.
  for (auto _ : state) {
    std::string error;
    const auto t0 = Clock::now();
    if (!drawing.Save(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto t1 = Clock::now();
    Vyk::CadLib::CCadFile loaded;
    if (!loaded.Load(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto t2 = Clock::now();
    std::vector<char> bytes;
    {
      // Opening at the end makes tellg give the file size; the seek back to 0 must come before the
      // read.
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      bytes.resize(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto t3 = Clock::now();
    {
      // The block closes the stream before t4, so the final flush counts as part of the write.
      std::ofstream out(copy, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto t4 = Clock::now();
    // The reported time is save plus load; the two ratios split it at t1.
    state.SetIterationTime(Seconds(t0, t2));
    state.counters["save_ratio"] = Seconds(t0, t1) / Seconds(t3, t4);
    state.counters["load_ratio"] = Seconds(t1, t2) / Seconds(t2, t3);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  }
}
BENCHMARK(BM_CadSaveLoadVsPlainIo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
