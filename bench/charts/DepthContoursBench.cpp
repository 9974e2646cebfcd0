// Depth contours and the safety contour over a synthetic cell: a 300 x 300 grid of depth areas
// (every inner edge shared by two areas, depths rising across the grid so the safety contour
// runs diagonally) with a depth contour along every tenth grid row.
//
// - DepthContourEdges: SymbolizeDepthContourEdges against a plain walk of the same users lists
//   that reads the same attributes and builds nothing; ratio = our time / the walk's.
// - CloneCell: the cell's deep copy against copying its node and edge tables and cloning its
//   features without re-seating any reference; ratio = our time / the copy's.
// Both are timed in the same iterations, so the machine's load falls on both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Cell.h"
#include "DepthContours.h"
#include "Features.h"
#include "PresentationSettings.h"
#include "SymbolizationRegistry.h"

namespace {

using namespace Vyk;
using Clock = std::chrono::steady_clock;

constexpr uint32_t GridSize = 300;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

uint32_t NodeId(uint32_t i, uint32_t j) { return 1 + j * (GridSize + 1) + i; }
// Horizontal edge from (i, j) to (i + 1, j), vertical edge from (i, j) to (i, j + 1).
uint32_t HorizontalEdge(uint32_t i, uint32_t j) { return 1 + j * GridSize + i; }
uint32_t VerticalEdge(uint32_t i, uint32_t j) { return 1 + GridSize * (GridSize + 1) + i * GridSize + j; }

std::unique_ptr<S57::CCell> BuildGrid() {
  auto cell = std::make_unique<S57::CCell>();
  for (uint32_t j = 0; j <= GridSize; ++j)
    for (uint32_t i = 0; i <= GridSize; ++i) {
      S57::NodeRecord& node = cell->connectedNodes[NodeId(i, j)];
      node.recordId = NodeId(i, j);
      node.x = i;
      node.y = j;
    }
  const auto addEdge = [&](uint32_t id, uint32_t from, uint32_t to, int32_t quapos) {
    S57::EdgeRecord& edge = cell->edges[id];
    edge.recordId = id;
    edge.startNode = &cell->connectedNodes.at(from);
    edge.endNode = &cell->connectedNodes.at(to);
    if (quapos) edge.attributes[402] = quapos;
  };
  for (uint32_t j = 0; j <= GridSize; ++j)
    for (uint32_t i = 0; i < GridSize; ++i) {
      addEdge(HorizontalEdge(i, j), NodeId(i, j), NodeId(i + 1, j), static_cast<int32_t>((i + j) % 5));
      addEdge(VerticalEdge(j, i), NodeId(j, i), NodeId(j, i + 1), static_cast<int32_t>((i * 3 + j) % 5));
    }
  const auto ref = [&](uint32_t id, bool forward) {
    return S57::CFeatureEdge{&cell->edges.at(id), forward ? S57::OrientationForward : S57::OrientationReverse,
                             S57::UsageExterior, false};
  };
  cell->Reserve(static_cast<std::size_t>(GridSize) * GridSize + GridSize / 10 + 1);
  for (uint32_t j = 0; j < GridSize; ++j)
    for (uint32_t i = 0; i < GridSize; ++i) {
      auto& area = static_cast<S57::CArea&>(**cell->AddNewArea());
      area.objectClass = (i + j) % 17 == 0 ? 46 : 42;
      area.recordId = 1 + j * GridSize + i;
      area.attributes[87] = static_cast<float>((i + j) / 20) * 2.0f;
      area.rings.push_back({ref(HorizontalEdge(i, j), true), ref(VerticalEdge(i + 1, j), true),
                            ref(HorizontalEdge(i, j + 1), false), ref(VerticalEdge(i, j), false)});
    }
  for (uint32_t j = 10; j < GridSize; j += 10) {
    auto& contour = static_cast<S57::CLine&>(**cell->AddNewLine());
    contour.objectClass = 43;
    contour.attributes[174] = static_cast<float>(j / 10);
    if (j % 20 == 0) contour.attributes[133] = int32_t{50000};
    for (uint32_t i = 0; i < GridSize; ++i) contour.edges.push_back(ref(HorizontalEdge(i, j), true));
  }
  cell->CrossReferenceEdges();
  return cell;
}

const S57::CCell& Grid() {
  static const std::unique_ptr<S57::CCell> cell = BuildGrid();
  return *cell;
}

// The same users lists read with the same guards, nothing built.
std::size_t PlainWalk(const S57::CCell& cell, float safety) {
  std::size_t qualifying = 0;
  for (const auto& [id, edge] : cell.edges) {
    float first = -2, second = -2;
    bool contour = false;
    for (const S57::CFeature* user : edge.users) {
      const uint32_t c = user->objectClass;
      if (c == 42 || c == 46) {
        const auto it = user->attributes.find(87);
        const float* d = it == user->attributes.end() ? nullptr : std::get_if<float>(&it->second);
        (first == -2 ? first : second) = d ? *d : -1.0f;
      } else if (c == 43) {
        contour = true;
      }
    }
    if (first == -2) continue;
    qualifying += (second != -2 && (safety <= first) != (safety <= second)) + contour;
  }
  return qualifying;
}

void BM_DepthContourEdges(benchmark::State& state) {
  const S57::CCell& cell = Grid();
  PresentationSettings settings;
  SymbolizationRegistry::Instance().SetSettings(&settings);
  double ours = 0, walk = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    std::vector<CPresentation> list;
    const auto t0 = Clock::now();
    SymbolizeDepthContourEdges(cell, list);
    const auto t1 = Clock::now();
    const std::size_t walked = PlainWalk(cell, settings.m_dSafetyContour);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(walked);
    records = list.size();
    ours += Seconds(t0, t1);
    walk += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  SymbolizationRegistry::Instance().SetSettings(nullptr);
  state.counters["records"] = static_cast<double>(records);
  state.counters["edges"] = static_cast<double>(cell.edges.size());
  state.counters["ratio"] = walk > 0 ? ours / walk : 0;
}
BENCHMARK(BM_DepthContourEdges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CloneCell(benchmark::State& state) {
  const S57::CCell& cell = Grid();
  double ours = 0, copy = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::unique_ptr<S57::CCell> clone(cell.CloneCell());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(clone.get());
    clone.reset();
    const auto t2 = Clock::now();
    {
      S57::NodeTable isolated = cell.isolatedNodes;
      S57::NodeTable connected = cell.connectedNodes;
      S57::EdgeTable edges = cell.edges;
      std::vector<std::unique_ptr<S57::CFeature>> features;
      features.reserve(cell.children.size());
      for (const auto& child : cell.children) features.emplace_back(child->Clone());
      const auto t3 = Clock::now();
      benchmark::DoNotOptimize(features.data());
      benchmark::DoNotOptimize(edges.size());
      copy += Seconds(t2, t3);
    }
    ours += Seconds(t0, t1);
    state.SetIterationTime(Seconds(t0, t1));
  }
  state.counters["ratio"] = copy > 0 ? ours / copy : 0;
}
BENCHMARK(BM_CloneCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
