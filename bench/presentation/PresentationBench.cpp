// Chart presentation benchmarks.
//
// - BM_ReadDai: CIHOReader::ReadDai of the shipped S-52 library (S52RAZDS.RLE, 1.3 MB, 45000
//   fields) into a new library, rules resolved, with gdal-data's catalogue; against
//   BM_SplitTaggedLines: reading the same file and splitting its bytes into (tag, data) lines.
// - BM_SymbolizeFeature: SymbolizeFeature over every feature of the S-58 base cells, loaded
//   before the timing; against BM_FindRules: only finding each feature's rule list. The cells
//   are read by GDAL's `ogrinfo` into text and their features built from it (the S-57 reader of
//   this program is not in the tree yet); the folder is $MELVO_S58_DIR, by default
//   /work/shared/data/s57/S-58. Cells that ogrinfo cannot open are left out.
//
// Rates are fields/s and features/s; the ratios against the references are what to compare
// between runs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "BenchTempFolder.h"
#include "Catalog.h"
#include "Features.h"
#include "IHOReader.h"
#include "Notifier.h"
#include "SymbolizationRegistry.h"

namespace {

using namespace Vyk;

// Times loading a presentation library and symbolizing chart features, each beside a cheaper
// reference. Process-wide state ties the steps together: Prepare fills the catalogue and the
// procedure registry, S58Features turns ogrinfo text into features using that catalogue, and
// Tables reads the library and hands it to the registry. The feature benchmarks call S58Features
// before Tables, so the catalogue is loaded by the time the rules are read. These fixtures are
// function-local statics, built on first use and outside the timed loops.
void NoProcedure(const S57::CFeature&, CPresentation&) {}

// gdal-data's catalogue and a do-nothing procedure under every name the library calls; once.
bool Prepare() {
  // The outcome is kept for the whole process, failure included: if the catalogue is absent at the
  // first call, later calls return false without looking again.
  static const bool ready = [] {
    const std::string folder = S57::CCatalog::GdalDataFolder();
    if (!std::filesystem::exists(folder + "/s57attributes.csv")) return false;
    S57::CCatalog::Instance()->ReadGdalCatalogs(folder);
    for (const char* name : {"CLRLIN01", "DATCVR01", "DEPARE01", "DEPARE02", "DEPCNT02", "LEGLIN02", "LIGHTS05",
                             "OBSTRN04", "OWNSHP02", "PASTRK01", "QUAPOS01", "RESARE02", "RESTRN01", "SLCONS03",
                             "SOUNDG02", "SYMINS01", "TOPMAR01", "TOPMARI1", "VESSEL01", "VRMEBL01", "WRECKS02"})
      SymbolizationRegistry::Instance().Register(name, &NoProcedure);
    return true;
  }();
  return ready;
}

// Counts line feeds only, so a CR LF pair counts once: "A\r\nB\r\n" gives 2. A last line without a
// line feed is not counted.
int CountFields(const std::string& bytes) {
  int n = 0;
  for (const char c : bytes) n += c == '\n';
  return n;
}

void BM_ReadDai(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("gdal-data's S-57 catalogue is not installed");
    return;
  }
  std::size_t rules = 0;
  for (auto _ : state) {
    // A new library and new tables in each iteration keep rules from piling up across runs. Their
    // destruction falls inside the timed loop too.
    CPresentationLibrary library;
    CLookupTables tables;
    CIHOReader reader(library, tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
    rules = tables.RuleCount();
    benchmark::DoNotOptimize(library.symbols.size());
  }
  // The file is read again after the loop, so counting its fields costs no measured time. The
  // count is multiplied by the iterations because kIsRate divides by the time of the whole run.
  std::ifstream in(MELVO_S52_LIBRARY, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  state.counters["fields/s"] = benchmark::Counter(static_cast<double>(CountFields(bytes.str())) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["rules"] = static_cast<double>(rules);
}
BENCHMARK(BM_ReadDai)->Unit(benchmark::kMillisecond);

void BM_SplitTaggedLines(benchmark::State& state) {
  int fields = 0;
  for (auto _ : state) {
    std::ifstream in(MELVO_S52_LIBRARY, std::ios::binary);
    const std::string buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The views point into buffer, which must therefore outlive them and stay unmodified.
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    std::size_t pos = 0;
    while (pos < buffer.size()) {
      std::size_t end = buffer.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = buffer.size();
      const std::string_view line(buffer.data() + pos, end - pos);
      // The tag is the first four characters and the data starts at index 9: a 12-character line
      // yields three characters of data, and one of nine or fewer yields empty data.
      lines.emplace_back(line.substr(0, 4), line.size() > 9 ? line.substr(9) : std::string_view());
      // Skipping the whole run of CR and LF makes CR LF a single break and drops blank lines
      // between records: "A\r\n\r\nB" gives two entries.
      pos = end;
      while (pos < buffer.size() && (buffer[pos] == '\r' || buffer[pos] == '\n')) ++pos;
    }
    fields = static_cast<int>(lines.size());
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["fields/s"] =
      benchmark::Counter(static_cast<double>(fields) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitTaggedLines)->Unit(benchmark::kMillisecond);

// --- the S-58 features -------------------------------------------------------------------------

std::string S58Folder() {
  // A variable that is set but empty counts as unset.
  if (const char* folder = std::getenv("MELVO_S58_DIR"); folder && *folder) return folder;
  return "/work/shared/data/s57/S-58";
}

// One ogrinfo feature block into a feature, attributes converted by the catalogue's types.
std::unique_ptr<S57::CFeature> BuildFeature(const std::vector<std::pair<std::string, std::string>>& fields) {
  const S57::CCatalog& catalog = *S57::CCatalog::Instance();
  int primitive = 0;
  uint32_t objectClass = 0;
  // PRIM and OBJL are gathered in a pass of their own, because the primitive decides which class
  // to construct before any attribute can be stored, wherever PRIM stands in the block.
  for (const auto& [name, value] : fields) {
    if (name == "PRIM") primitive = std::atoi(value.c_str());
    if (name == "OBJL") objectClass = static_cast<uint32_t>(std::atoi(value.c_str()));
  }
  std::unique_ptr<S57::CFeature> feature;
  if (primitive == 1) feature = std::make_unique<S57::CPoint>();
  if (primitive == 2) feature = std::make_unique<S57::CLine>();
  if (primitive == 3) feature = std::make_unique<S57::CArea>();
  // A block with no PRIM, or with a value other than 1, 2 or 3, gives no feature; the caller drops
  // it.
  if (!feature) return nullptr;
  feature->objectClass = objectClass;
  for (const auto& [name, value] : fields) {
    // Attribute acronyms have six characters, so this passes over fields such as PRIM and OBJL
    // without a catalogue search.
    if (name.size() != 6) continue;
    const auto it = catalog.FindAttribute(name);
    if (it == catalog.attributes.end()) continue;
    const int code = static_cast<int>(it->first);
    std::string text = value;
    // For example "(3:1,2,4)" loses everything up to the colon and then the closing bracket,
    // leaving "1,2,4" for the list case below.
    if (text.size() > 2 && text.front() == '(' && text.back() == ')') {  // StringList (n:a,b)
      text = text.substr(text.find(':') + 1);
      text.pop_back();
    }
    switch (it->second.valueType) {
      case S57::ValueTypeEnumerated:
      case S57::ValueTypeInteger:
        feature->attributes[code] = static_cast<int32_t>(std::atoi(text.c_str()));
        break;
      case S57::ValueTypeFloat:
        feature->attributes[code] = std::strtof(text.c_str(), nullptr);
        break;
      case S57::ValueTypeList: {
        AttributeList list;
        std::istringstream items(text);
        // Items are split at commas and narrowed to 16 bits: "1,2,4" becomes three entries, and an
        // empty text an empty list.
        for (std::string item; std::getline(items, item, ',');) list.push_back(static_cast<int16_t>(std::atoi(item.c_str())));
        feature->attributes[code] = list;
        break;
      }
      default:
        feature->attributes[code] = text;
    }
  }
  return feature;
}

const std::vector<std::unique_ptr<S57::CFeature>>& S58Features() {
  static const std::vector<std::unique_ptr<S57::CFeature>> features = [] {
    std::vector<std::unique_ptr<S57::CFeature>> all;
    // An empty result is how missing data is reported; the benchmarks test for it and skip.
    if (!Prepare() || !std::filesystem::exists(S58Folder())) return all;
    const std::string dump = (Bench::TempFolder() / "cells.txt").string();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(S58Folder())) {
      if (entry.path().extension() != ".000") continue;
      // The shell redirection truncates the dump, so one file serves all cells in turn. Geometry
      // is switched off, as only the attribute lines are parsed.
      const std::string command = "OGR_S57_OPTIONS=RETURN_PRIMITIVES=OFF ogrinfo -ro -q -al -geom=NO '" + entry.path().string() +
                                  "' > '" + dump + "' 2>/dev/null";
      if (std::system(command.c_str()) != 0) continue;
      std::ifstream in(dump);
      std::vector<std::pair<std::string, std::string>> fields;
      // Ends the feature being collected. A block's end shows only when the next header arrives,
      // so this runs at each header and once more after the last line. Before the first header
      // there is nothing collected and it does nothing.
      const auto flush = [&] {
        if (!fields.empty())
          if (auto feature = BuildFeature(fields)) all.push_back(std::move(feature));
        fields.clear();
      };
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
          flush();
          continue;
        }
        // In "  PRIM (Integer) = 3" the name runs from index 2 to the " (" at 6, giving "PRIM",
        // and the value starts four characters after the ")" at 15, giving "3". Lines without this
        // shape are ignored.
        const std::size_t open = line.find(" ("), equals = line.find(") = ");
        if (line.rfind("  ", 0) != 0 || open == std::string::npos || equals == std::string::npos) continue;
        fields.emplace_back(line.substr(2, open - 2), line.substr(equals + 4));
      }
      // The last feature of a cell has no header after it to trigger this.
      flush();
    }
    return all;
  }();
  return features;
}

// Reads the library once for both feature benchmarks. References are linked after the reader has
// filled the library, and the registry then receives the library's address, so the object has to
// stay where it is; the static in Tables sees to that.
struct SymbolTables {
  CPresentationLibrary library;
  CLookupTables tables;
  SymbolTables() {
    CIHOReader reader(library, tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
    library.LinkReferences();
    SymbolizationRegistry::Instance().SetPresentationLibrary(&library);
  }
};

SymbolTables& Tables() {
  static SymbolTables tables;
  return tables;
}

void BM_SymbolizeFeature(benchmark::State& state) {
  const auto& features = S58Features();
  if (features.empty()) {
    state.SkipWithError("no S-58 features (gdal-data, ogrinfo or the cells missing)");
    return;
  }
  // The first call parses the library, so it is made ahead of the timed loop.
  const CLookupTables& tables = Tables().tables;
  const std::set<std::string> excluded = {"SIMPLIFIED", "SYMBOLIZED_BOUNDARIES"};
  std::size_t instructions = 0;
  for (auto _ : state)
    for (const auto& feature : features) {
      const CPresentation p = SymbolizeFeature(tables, excluded, *feature);
      // The sum grows over all iterations and is not reported; it only gives the loop a result
      // that the compiler must keep.
      instructions += p.instructions.size();
    }
  benchmark::DoNotOptimize(instructions);
  state.counters["features"] = static_cast<double>(features.size());
  state.counters["features/s"] = benchmark::Counter(static_cast<double>(features.size()) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SymbolizeFeature)->Unit(benchmark::kMillisecond);

void BM_FindRules(benchmark::State& state) {
  const auto& features = S58Features();
  if (features.empty()) {
    state.SkipWithError("no S-58 features (gdal-data, ogrinfo or the cells missing)");
    return;
  }
  const CLookupTables& tables = Tables().tables;
  std::size_t found = 0;
  // The same walk over the same features as BM_SymbolizeFeature, stopping at the rule lookup, so
  // the gap between the two rates is the cost of building the presentations.
  for (auto _ : state)
    for (const auto& feature : features) found += FindFeatureRules(tables, *feature) != nullptr;
  benchmark::DoNotOptimize(found);
  state.counters["features/s"] = benchmark::Counter(static_cast<double>(features.size()) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindRules)->Unit(benchmark::kMillisecond);

}  // namespace

// Any subset of the benchmarks can be selected, since each one requests the fixtures it needs
// itself.
BENCHMARK_MAIN();
