// S-57 cells: our readers (base cell, updates read and applied) against GDAL's S-57 driver on
// the same files with OGR_S57_OPTIONS=UPDATES=APPLY: `ogrinfo -ro -al -q` and `ogr2ogr -f
// Memory`, each less its start-up (`--version`, timed in the same run). Counters: MB/s of ours,
// and ratio_info, ratio_copy = GDAL's time / ours (above 1: we are faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplyUpdateVisitor.h"
#include "BenchTempFolder.h"
#include "Catalog.h"
#include "Iso8211Notation.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double Run(const std::string& command) {
  const auto t0 = Clock::now();
  const int status = std::system(command.c_str());
  const double s = Seconds(t0, Clock::now());
  return status == 0 ? s : -1.0;
}

void LoadCatalogue() {
  static bool loaded = false;
  if (loaded) return;
  Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
  loaded = true;
}

// Reads the base cell and applies its updates (".001", ".002" ... beside it).
std::size_t ReadCellWithUpdates(const std::string& base) {
  Vyk::S57::CCell cell;
  Vyk::CS57Reader reader(cell);
  reader.Read(base);
  std::size_t bytes = std::filesystem::file_size(base);
  Vyk::S57::CApplyUpdateVisitor visitor(cell);
  const auto comf = std::get<int32_t>(cell.Header().Get(64110));
  for (int u = 1;; ++u) {
    std::string path = base;
    path.replace(path.size() - 3, 3, "00" + std::to_string(u));
    if (!std::filesystem::exists(path)) break;
    Vyk::S57::CUpdate update;
    Vyk::CS57UpdateReader updateReader(update);
    updateReader.SetCoordinateFactor(static_cast<uint32_t>(comf));
    updateReader.Read(path);
    static_cast<const Vyk::S57::CUpdate&>(update).Accept(visitor);
    bytes += std::filesystem::file_size(path);
  }
  visitor.Finish();
  benchmark::DoNotOptimize(cell.children.size());
  return bytes;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The start-up of a GDAL program (its --version), the best of three.
double StartUp(const std::string& program) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, Run(program + " --version > /dev/null 2>&1"));
  return best;
}

// GDAL's time on the cells with their updates applied, less the program's start-up per cell:
// `ogrinfo -ro -al -q` (which still prints every feature), or, with copy, `ogr2ogr -f Memory`
// (every feature read and copied into memory, nothing printed).
double GdalTime(const std::vector<std::string>& cells, bool copy) {
  const double startUp = StartUp(copy ? "ogr2ogr" : "ogrinfo");
  double total = 0.0;
  for (const std::string& cell : cells) {
    const std::string command = copy ? "ogr2ogr -f Memory mem " + Quote(cell) : "ogrinfo -ro -al -q " + Quote(cell);
    const double s = Run("OGR_S57_OPTIONS=UPDATES=APPLY " + command + " > /dev/null 2>&1");
    if (s < 0) continue;  // GDAL refuses a few faulty S-58 cells
    total += std::max(0.0, s - startUp);
  }
  return total;
}

void Report(benchmark::State& state, double ours, const std::vector<std::string>& cells, std::size_t bytes) {
  const double info = GdalTime(cells, false);
  const double copy = GdalTime(cells, true);
  state.SetIterationTime(ours);
  state.counters["ours_s"] = ours;
  state.counters["MB_per_s"] = bytes / 1e6 / ours;
  state.counters["gdal_info_s"] = info;
  state.counters["ratio_info"] = info / ours;
  state.counters["gdal_copy_s"] = copy;
  state.counters["ratio_copy"] = copy / ours;
}

std::vector<std::string> S58Cells() {
  std::vector<std::string> cells;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57/S-58"))
    if (e.path().extension() == ".000") cells.push_back(e.path().string());
  return cells;
}

void BM_S58CellsWithUpdates(benchmark::State& state) {
  LoadCatalogue();
  const std::vector<std::string> cells = S58Cells();
  for (auto _ : state) {
    std::size_t bytes = 0;
    std::vector<std::string> read;
    const auto t0 = Clock::now();
    for (int pass = 0; pass < 20; ++pass) {
      for (const std::string& cell : cells) {
        try {
          bytes += ReadCellWithUpdates(cell);
          if (pass == 0) read.push_back(cell);
        } catch (const std::exception&) {
          // the S-58 cells we refuse on purpose
        }
      }
    }
    const double ours = Seconds(t0, Clock::now()) / 20;
    Report(state, ours, read, bytes / 20);
  }
}
BENCHMARK(BM_S58CellsWithUpdates)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A synthetic cell: 1000 isolated nodes of 1000 soundings each (10^6 soundings) with a SOUNDG
// feature each, and 99,000 point features (BOYLAT, with three attributes) on 10,000 further
// isolated nodes: 10^5 features.
std::string SyntheticCell() {
  const std::string path = (Bench::TempFolder() / "SYNTH001.000").string();
  if (std::filesystem::exists(path)) return path;
  Vyk::Test::CNotationWriter writer({
      "DSID:\t1600;&   Data Set Identification Field!RCNM!RCID!EXPP!INTU!DSNM!EDTN!UPDN!UADT!ISDT!STED!PRSP!PSDN!PRED!PROF!AGEN!COMT!(b11,b14,2b11,3A,2A(8),R(4),b11,2A,b11,b12,A)",
      "DSSI:\t1600;&   Data Set Structure Information Field!DSTR!AALL!NALL!NOMR!NOCR!NOGR!NOLR!NOIN!NOCN!NOED!NOFA!(3b11,8b14)",
      "DSPM:\t1600;&   Data Set Parameter Field!RCNM!RCID!HDAT!VDAT!SDAT!CSCL!DUNI!HUNI!PUNI!COUN!COMF!SOMF!COMT!(b11,b14,3b11,b14,4b11,2b14,A)",
      "FRID:\t1600;&   Feature Record Identifier Field!RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN!(b11,b14,2b11,2b12,b11)",
      "FOID:\t1600;&   Feature Object Identifier Field!AGEN!FIDN!FIDS!(b12,b14,b12)",
      "ATTF:\t2600;&-A Feature Record Attribute Field!*ATTL!ATVL!(b12,A)",
      "FSPT:\t2000;&   Feature Record To Spatial Record Pointer Field!*NAME!ORNT!USAG!MASK!(B(40),3b11)",
      "VRID:\t1600;&   Vector Record Identifier Field!RCNM!RCID!RVER!RUIN!(b11,b14,b12,b11)",
      "SG2D:\t2200;&   2-D Coordinate Field!*YCOO!XCOO!(2b24)",
      "SG3D:\t2200;&   3-D Coordinate Field!*YCOO!XCOO!VE3D!(3b24)",
  });
  writer.AddRecord({"DSID:\t<10><1><1><5>SYNTH001.000!1!0!202601012026010103.1<1>!2.0!<1><1810>!",
                    "DSSI:\t<2><1><1><0><0><100000><0><11000><0><0><0>"});
  writer.AddRecord({"DSPM:\t<20><1><2><17><10><22000><1><1><1><1><10000000><10>!"});
  for (int n = 1; n <= 1000; ++n) {
    std::vector<std::string> parts;
    for (int s = 0; s < 1000; ++s)
      parts.push_back("<" + std::to_string(-320000000 - n * 1000 - s) + "><" + std::to_string(610000000 + s * 7 + n) + "><" +
                      std::to_string(10 + (s * 13 + n) % 900) + ">");
    std::vector<std::string> lines = {"VRID:\t<110><" + std::to_string(n) + "><1><1>", "SG3D:\t" + parts[0]};
    for (std::size_t k = 1; k < parts.size(); ++k) lines.push_back("\t" + parts[k]);
    writer.AddRecord(lines);
  }
  for (int n = 1001; n <= 11000; ++n)
    writer.AddRecord({"VRID:\t<110><" + std::to_string(n) + "><1><1>",
                      "SG2D:\t<" + std::to_string(-320000000 - n * 31) + "><" + std::to_string(610000000 + n * 17) + ">"});
  for (int f = 1; f <= 100000; ++f) {
    const bool sounding = f <= 1000;
    const int node = sounding ? f : 1001 + f % 10000;
    std::vector<std::string> lines = {
        "FRID:\t<100><" + std::to_string(f) + "><1><2><" + (sounding ? "129" : "17") + "><1><1>",
        "FOID:\t<1810><" + std::to_string(1000000 + f) + "><1>"};
    if (!sounding) {
      lines.push_back("ATTF:\t<75>" + std::to_string(1 + f % 5) + "!");
      lines.push_back("\t<4>" + std::to_string(1 + f % 2) + "!");
      lines.push_back("\t<116>Buoy " + std::to_string(f) + "!");
    }
    lines.push_back("FSPT:\t<<110><" + std::to_string(node) + ">><255><255><255>");
    writer.AddRecord(lines);
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(writer.Bytes().data(), 1, writer.Bytes().size(), out);
  std::fclose(out);
  return path;
}

void BM_SyntheticCell(benchmark::State& state) {
  LoadCatalogue();
  const std::string path = SyntheticCell();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::size_t bytes = 0;
    for (int pass = 0; pass < 3; ++pass) bytes += ReadCellWithUpdates(path);
    const double ours = Seconds(t0, Clock::now()) / 3;
    Report(state, ours, {path}, bytes / 3);
  }
}
BENCHMARK(BM_SyntheticCell)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
