// S-52 conditional symbology: every feature of the S-58 base cells through the procedures its
// look-up rule names (the shipped library's rules), and synthetic cells of 10^4 and 10^5
// features (depth areas sharing their edges, depth contours on those edges, obstructions and
// rocks, lights), each against a plain loop that reads the same attributes with the same
// guards and draws nothing. Counters: features/s of ours, ratio = our time / the plain loop's,
// and, for the synthetic cells, the time per feature (per_feature_us): the 10^5 cell should
// stay within twice that of the 10^4 cell.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApplyUpdateVisitor.h"
#include "Catalog.h"
#include "Cell.h"
#include "IHOReader.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"
#include "S52Procedures.h"
#include "S57Reader.h"
#include "S57UpdateReader.h"
#include "SymbolizationRegistry.h"

namespace {

using namespace Vyk;
using Clock = std::chrono::steady_clock;

// Takes the start first, so a later second argument gives a positive number of seconds.
double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The catalogue, the set, the shipped library with its rules; once.
struct Context {
  // The reader fills the library and tables, and the registry is given the addresses of the
  // library and settings below, so this object must stay in place for as long as procedures run.
  CPresentationLibrary library;
  CLookupTables tables;
  PresentationSettings settings;

  // The order matters: the rules are read once procedures have been registered, references are
  // linked after the library has been read, and the registry gets the library last, when it is
  // complete.
  Context() {
    S57::CCatalog::Instance()->ReadGdalCatalogs(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57catalog");
    SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
    // Procedures of the other sets that the rules name draw nothing here.
    static constexpr const char* others[] = {"RESARE02", "RESTRN01", "SLCONS03", "SOUNDG02", "TOPMAR01", "TOPMARI1",
                                             "WRECKS02", "RESARE01", "RESARE03", "SLCONS01", "WRECKS03", "WRECKS04"};
    // A name that already has a procedure keeps it; the empty one is registered just for names the
    // registry lacks.
    for (const char* name : others)
      if (registry.procedures.FindNode(name) == registry.procedures.end())
        registry.Register(name, [](const S57::CFeature&, CPresentation&) {});
    RegisterS52Symbolization();
    CIHOReader reader(library, tables);
    reader.ReadDai(MELVO_S52_LIBRARY);
    library.LinkReferences();
    registry.SetPresentationLibrary(&library);
    registry.SetSettings(&settings);
  }
};

// The static is built on the first call and lives until the program exits, so the benchmarks share
// one library and the addresses held by the registry stay good between them.
Context& Shared() {
  static Context context;
  return context;
}

// The attributes the procedures read, read with the same guards, summed so nothing is elided.
double PlainRead(const S57::CFeature& feature) {
  static constexpr int floats[] = {87, 88, 174, 179, 117, 136, 137, 178, 142, 95};
  static constexpr int ints[] = {42, 187, 107, 82};
  static constexpr int lists[] = {131, 75, 37, 108, 156, 125};
  double sum = 0;
  // An absent attribute counts as 0, so the loop does a lookup per code whatever the feature
  // carries.
  for (const int code : floats) sum += ReadFloatAttribute(feature.attributes, code).value_or(0.0f);
  for (const int code : ints) sum += ReadIntAttribute(feature.attributes, code).value_or(0);
  // A list adds its length; its elements are not read.
  for (const int code : lists)
    if (const AttributeList* list = ReadListAttribute(feature.attributes, code)) sum += static_cast<double>(list->size());
  // This value sits on the spatial record, not the feature: a point reads it from its node and a
  // line from each edge it references. Areas match neither cast, so their edges are not walked.
  if (const auto* point = dynamic_cast<const S57::CPoint*>(&feature); point && point->node)
    sum += ReadIntAttribute(point->node->attributes, 402).value_or(0);
  if (const auto* line = dynamic_cast<const S57::CLine*>(&feature))
    for (const auto& reference : line->edges)
      if (reference.edge) sum += ReadIntAttribute(reference.edge->attributes, 402).value_or(0);
  return sum;
}

// The pointers don't own anything: the cells must outlive the jobs. The procedures are registry
// indexes, run in the order listed.
struct Job {
  const S57::CCell* cell;
  const S57::CFeature* feature;
  std::vector<int> procedures;
};

// Runs the jobs through their procedures, then through the plain loop; reports both.
void Measure(benchmark::State& state, const std::vector<Job>& jobs, bool perFeature) {
  SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  // Both times are assigned afresh in each iteration while instructions adds up over them, so the
  // counters agree with one another only because the benchmarks here run a single iteration.
  double ours = 0;
  double plain = 0;
  std::size_t instructions = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const S57::CCell* current = nullptr;
    for (const Job& job : jobs) {
      // The registry is switched only when the cell changes. The switch falls inside the timed
      // part, so jobs should be grouped by cell, as both builders of the list do.
      if (job.cell != current) {
        current = job.cell;
        registry.cells = {current};
        registry.SetCurrentCell(current);
      }
      // Each feature starts with an empty presentation, and all its procedures add to that same
      // one; building it counts towards our time.
      CPresentation presentation(job.feature);
      for (const int procedure : job.procedures) registry.Call(procedure, *job.feature, presentation);
      instructions += presentation.instructions.size();
    }
    // One reading ends our time and starts the plain loop's, so both loops run back to back over
    // the same jobs.
    const auto t1 = Clock::now();
    double sum = 0;
    for (const Job& job : jobs) sum += PlainRead(*job.feature);
    // Without a use of the sum the compiler could drop the whole plain loop and the ratio would
    // mean nothing.
    benchmark::DoNotOptimize(sum);
    const auto t2 = Clock::now();
    ours = Seconds(t0, t1);
    plain = Seconds(t1, t2);
    // Only the procedures' time is reported as the benchmark's time; the plain loop shows up in
    // the ratio alone.
    state.SetIterationTime(ours);
  }
  // The registry outlives the caller's cells, so its pointers to them are cleared before the
  // caller destroys them.
  registry.SetCurrentCell(nullptr);
  registry.cells.clear();
  state.counters["features"] = static_cast<double>(jobs.size());
  state.counters["features_per_s"] = static_cast<double>(jobs.size()) / ours;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
  state.counters["instructions"] = static_cast<double>(instructions);
  // Divides by the jobs really run, not the number asked for: 0.05 s over 10,000 jobs gives 5 us.
  if (perFeature) state.counters["per_feature_us"] = ours / static_cast<double>(jobs.size()) * 1e6;
}

// Reads the base file, applies its updates in number order, then derives the edge data. A failure
// in the base file is thrown to the caller; a failure in an update only ends the updating.
std::unique_ptr<S57::CCell> ReadCellWithUpdates(const std::filesystem::path& base) {
  auto cell = std::make_unique<S57::CCell>();
  CS57Reader reader(*cell);
  reader.Read(base.string());
  // Stays null when the base header lacks the entry; the update readers then keep their own
  // default factor.
  const AttributeValue* comf = cell->Header().Has(64110) ? &cell->Header().Get(64110) : nullptr;
  S57::CApplyUpdateVisitor visitor(*cell);
  for (int u = 1; u <= 9; ++u) {
    std::filesystem::path path = base;
    // For AA400002.000 and u = 1 this gives AA400002.001. The prefix leaves room for one digit,
    // which is why the loop stops at 9.
    path.replace_extension(".00" + std::to_string(u));
    // Updates build on one another, so the first gap in the numbers ends the sequence.
    if (!std::filesystem::exists(path)) break;
    try {
      S57::CUpdate update;
      CS57UpdateReader updateReader(update);
      if (comf && std::holds_alternative<int32_t>(*comf))
        updateReader.SetCoordinateFactor(static_cast<uint32_t>(std::get<int32_t>(*comf)));
      updateReader.Read(path.string());
      static_cast<const S57::CUpdate&>(update).Accept(visitor);
    } catch (const std::exception&) {
      // Later updates would rest on this one, so none is tried; the cell is still finished and
      // returned with what was applied until now.
      break;
    }
  }
  // Updates can change edges, so finishing the visitor and the two edge steps come after the last
  // of them.
  visitor.Finish();
  cell->CrossReferenceEdges();
  cell->ComputeEdgeExtents();
  return cell;
}

void BM_S58FeaturesThroughTheirRules(benchmark::State& state) {
  Context& context = Shared();
  // Owns the cells for the whole run. The jobs point into them, and growth of the vector moves the
  // owners, not the cells.
  std::vector<std::unique_ptr<S57::CCell>> cells;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(MELVO_BENCH_TESTDATA_DIR) + "/s57/S-58")) {
    // Update files lie in the same folders and are picked up through their base cell, so they are
    // passed over here.
    if (entry.path().extension() != ".000") continue;
    try {
      cells.push_back(ReadCellWithUpdates(entry.path()));
    } catch (const std::exception&) {
      // faulty on purpose
    }
  }
  std::vector<Job> jobs;
  const std::set<std::string> none;
  for (const auto& cell : cells) {
    for (const auto& child : cell->children) {
      const CLookupRule* rule = MatchRule(context.tables, none, *child);
      // Features with no rule, or whose rule names no procedure, make no job and are missing from
      // the features counter too.
      if (!rule || rule->procedures.empty()) continue;
      jobs.push_back({cell.get(), child.get(), rule->procedures});
    }
  }
  Measure(state, jobs, false);
}
BENCHMARK(BM_S58FeaturesThroughTheirRules)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A grid of g x g depth areas over shared edges, a depth contour on every horizontal edge, and
// one obstruction, rock or light on each of `points` area centres. With `featureSet`, the
// points are wrecks, soundings, topmarks on buoys and restricted areas instead, and every tenth
// contour is a shoreline construction.
struct SyntheticCell {
  std::unique_ptr<S57::CCell> cell = std::make_unique<S57::CCell>();
  std::vector<Job> jobs;

  // Needs the procedures registered already, since it looks up their indexes; the benchmarks call
  // Shared() first for that reason.
  SyntheticCell(int g, int points, bool featureSet = false) {
    SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
    const int depare = registry.IndexOf("DEPARE01");
    const int depcnt = registry.IndexOf("DEPCNT02");
    const int obstrn = registry.IndexOf("OBSTRN06");
    const int lights = registry.IndexOf("LIGHTS05");
    S57::CCell& c = *cell;
    // Row i sets y and column j sets x; ids start at 1. With g = 200, node (1, 0) gets 1 + 1 * 201
    // = 202.
    const auto nodeId = [&](int i, int j) { return static_cast<uint32_t>(1 + i * (g + 1) + j); };
    for (int i = 0; i <= g; ++i)
      for (int j = 0; j <= g; ++j) {
        S57::NodeRecord& node = c.connectedNodes[nodeId(i, j)];
        node.recordId = nodeId(i, j);
        node.kind = S57::NodeConnected;
        node.x = j * 0.001;
        node.y = i * 0.001;
      }
    uint32_t nextEdge = 1;
    // The returned pointers are kept while more edges are added, so the container must not move
    // its entries.
    const auto edge = [&](uint32_t from, uint32_t to) -> S57::EdgeRecord* {
      S57::EdgeRecord& e = c.edges[nextEdge];
      e.recordId = nextEdge++;
      e.startNode = &c.connectedNodes.at(from);
      e.endNode = &c.connectedNodes.at(to);
      return &e;
    };
    // There are g + 1 rows of g horizontal edges, indexed i * g + j, and g rows of g + 1 vertical
    // ones, indexed i * (g + 1) + j. Mixing the two strides would join the wrong squares.
    std::vector<S57::EdgeRecord*> horizontal(static_cast<std::size_t>((g + 1) * g));
    std::vector<S57::EdgeRecord*> vertical(static_cast<std::size_t>(g * (g + 1)));
    for (int i = 0; i <= g; ++i)
      for (int j = 0; j < g; ++j) horizontal[static_cast<std::size_t>(i * g + j)] = edge(nodeId(i, j), nodeId(i, j + 1));
    for (int i = 0; i < g; ++i)
      for (int j = 0; j <= g; ++j) vertical[static_cast<std::size_t>(i * (g + 1) + j)] = edge(nodeId(i, j), nodeId(i + 1, j));
    const auto ref = [](S57::EdgeRecord* e, bool forward) {
      return S57::CFeatureEdge{e, forward ? S57::OrientationForward : S57::OrientationReverse, S57::UsageExterior, false};
    };
    // Gives whole numbers from 0 to 39 that vary between neighbours: depth(2, 5) = (14 + 15) % 40
    // = 29, so that area gets 29 and 34.
    const auto depth = [](int i, int j) { return static_cast<float>((i * 7 + j * 3) % 40); };
    for (int i = 0; i < g; ++i)
      for (int j = 0; j < g; ++j) {
        auto& area = static_cast<S57::CArea&>(**c.AddNewArea());
        area.objectClass = 42;
        area.attributes[87] = depth(i, j);
        area.attributes[88] = depth(i, j) + 5;
        // Each edge must begin where the one before ended: along row i, up column j + 1, back
        // along row i + 1, down column j. The last two run against their stored direction, so they
        // are reversed. An inner edge is thus used by two areas in opposite directions.
        area.rings.push_back({ref(horizontal[static_cast<std::size_t>(i * g + j)], true),
                              ref(vertical[static_cast<std::size_t>(i * (g + 1) + j + 1)], true),
                              ref(horizontal[static_cast<std::size_t>((i + 1) * g + j)], false),
                              ref(vertical[static_cast<std::size_t>(i * (g + 1) + j)], false)});
        auto& contour = static_cast<S57::CLine&>(**c.AddNewLine());
        contour.objectClass = 43;
        contour.attributes[174] = depth(i, j);
        contour.edges.push_back(ref(horizontal[static_cast<std::size_t>(i * g + j)], true));
        // The line made above is changed in place, so the number of features stays the same. The
        // attribute at 707 goes on the shared edge record, where the areas using that edge meet it
        // too.
        if (featureSet && (i * g + j) % 10 == 0) {
          contour.objectClass = 122;
          contour.attributes[187] = int32_t{(i + j) % 5};
          if (j % 3 == 0) horizontal[static_cast<std::size_t>(i * g + j)]->attributes[402] = int32_t{4};
        }
      }
    for (int k = 0; k < points; ++k) {
      // Scatters the points: 7919 is prime, so while g is not a multiple of it, the first g * g
      // values of k hit different squares. With g = 200, k = 1 gives square 7919, which is row 39,
      // column 119.
      const int cellIndex = static_cast<int>((static_cast<long>(k) * 7919) % (static_cast<long>(g) * g));
      const int i = cellIndex / g;
      const int j = cellIndex % g;
      S57::NodeRecord& node = c.isolatedNodes[static_cast<uint32_t>(k + 1)];
      node.recordId = static_cast<uint32_t>(k + 1);
      node.x = (j + 0.5) * 0.001;
      node.y = (i + 0.5) * 0.001;
      auto& point = static_cast<S57::CPoint&>(**c.AddNewPoint());
      point.node = &node;
      if (featureSet) {
        switch (k % 6) {
          case 0:
            point.objectClass = 159;  // wreck with a sounding
            point.attributes[179] = static_cast<float>(k % 30);
            break;
          case 1:
            point.objectClass = 159;  // wreck by category and water level
            point.attributes[71] = int32_t{1 + k % 5};
            point.attributes[187] = int32_t{k % 6};
            break;
          case 2:
            point.objectClass = 129;
            // One feature with three soundings at the same position, so a single call has several
            // depths to handle.
            node.soundings = {{node.x, node.y, 4.2f}, {node.x, node.y, 11.0f}, {node.x, node.y, 35.5f}};
            break;
          case 3: {
            point.objectClass = 144;
            point.attributes[171] = int32_t{k % 34};
            // Shares the topmark's node, so the two features stand on the same spot. It gets no
            // job of its own below.
            auto& buoy = static_cast<S57::CPoint&>(**c.AddNewPoint());
            buoy.objectClass = 17;
            buoy.node = &node;
            break;
          }
          // Takes k % 6 of 4 and 5, a third of the points. For k = 16 the lists are {17, 3} and
          // {17}.
          default:
            point.objectClass = 112;
            point.attributes[131] = AttributeList{static_cast<int16_t>(1 + k % 27), static_cast<int16_t>(1 + k % 14)};
            point.attributes[56] = AttributeList{static_cast<int16_t>(1 + k % 25)};
            break;
        }
        // Skips the second switch, which would otherwise overwrite the class just set.
        continue;
      }
      switch (k % 4) {
        case 0:
        case 1:
          point.objectClass = 86;
          point.attributes[179] = static_cast<float>(k % 30);
          break;
        case 2:
          point.objectClass = 153;
          point.attributes[187] = int32_t{3};
          break;
        default:
          point.objectClass = 75;
          point.attributes[75] = AttributeList{static_cast<int16_t>(1 + k % 4)};
          // Every second light gets the two extra values: k = 3 has none, k = 7 has both.
          if (k % 8 == 7) {
            point.attributes[136] = 10.0f;
            point.attributes[137] = 100.0f;
          }
          break;
      }
    }
    // Run after the last feature is added, as at the end of ReadCellWithUpdates, so that
    // procedures find the same derived edge data in both kinds of cell.
    c.CrossReferenceEdges();
    c.ComputeEdgeExtents();
    // Entries here override the choice by class below. The plain set has none of these classes, so
    // it is unaffected.
    const std::map<uint32_t, int> featureProcedures = {
        {112, registry.IndexOf("RESARE02")}, {122, registry.IndexOf("SLCONS03")}, {129, registry.IndexOf("SOUNDG02")},
        {144, registry.IndexOf("TOPMAR01")}, {159, registry.IndexOf("WRECKS02")}};
    const int wrecks04 = registry.IndexOf("WRECKS04");
    int wreck = 0;
    for (const auto& child : c.children) {
      const uint32_t objectClass = child->objectClass;
      if (objectClass == 17) continue;  // carries a topmark
      int procedure = objectClass == 42 ? depare : objectClass == 43 ? depcnt : objectClass == 75 ? lights : obstrn;
      if (const auto it = featureProcedures.find(objectClass); it != featureProcedures.end()) procedure = it->second;
      // Alternates in the order of the children: the first wreck keeps WRECKS02, the second takes
      // WRECKS04. The count moves only for wrecks, because the class is tested first.
      if (objectClass == 159 && ++wreck % 2 == 0) procedure = wrecks04;
      jobs.push_back({cell.get(), child.get(), {procedure}});
    }
  }
};

void BM_SyntheticCell(benchmark::State& state) {
  Shared();
  const int features = static_cast<int>(state.range(0));
  // A fifth of the features are points; the rest, areas and contours, fill a g x g grid.
  const int points = features / 5;
  // Each square yields one area and one contour, hence the halving. 100,000 gives 20,000 points
  // and g = 200, exactly 100,000 features; 10,000 gives 2,000 points and g = 63, rounded down, so
  // 9,938.
  const int g = static_cast<int>(std::sqrt((features - points) / 2.0));
  SyntheticCell synthetic(g, points);
  Measure(state, synthetic.jobs, true);
}
BENCHMARK(BM_SyntheticCell)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same grid with wrecks, soundings, topmarks, restricted areas and shoreline constructions.
void BM_SyntheticCellFeatureProcedures(benchmark::State& state) {
  Shared();
  const int features = static_cast<int>(state.range(0));
  const int points = features / 5;
  const int g = static_cast<int>(std::sqrt((features - points) / 2.0));
  // The buoys under the topmarks come on top of the requested number but make no jobs, so the job
  // count matches that of the plain grid.
  SyntheticCell synthetic(g, points, true);
  Measure(state, synthetic.jobs, true);
}
BENCHMARK(BM_SyntheticCellFeatureProcedures)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
