// Terrain-model heights: GetDtmElevation of the project bridge at 10^6 random points on a model
// of 10^5 random points, against CGAL's own locate and the plane through the face's corners on
// the same triangulation (the reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TMProjectFile.h"
#include "ToolpakDtm.h"

namespace {

using namespace Vyk::Toolpak;

constexpr int kModelPoints = 100000;
constexpr int kQueries = 1000000;

struct sModel {
  std::unique_ptr<CTMProjectFile> project;
  int handle = -1;
  std::vector<std::pair<double, double>> queries;
};

// Built on the first call and then shared, so both benchmarks query the same triangulation at the
// same points, whichever runs first.
sModel& Model() {
  static sModel model = [] {
    sModel m;
    // A new project in memory: nothing is written.
    m.project = std::make_unique<CTMProjectFile>("/nonexistent-folder-for-bench/dtm.pro", false, false, false);
    const int layer = m.project->GetOrCreateLayer("GEOIDPOINTS");
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> at(0.0, 10000.0);
    for (int i = 0; i < kModelPoints; ++i) {
      const double x = at(random), y = at(random);
      // A tilted plane with a sine wave along x: at (1000, 500) the height is 1 - 1 + 5 sin(2),
      // about 4.55.
      TM_NewPtRec(m.project->Context(), x, y, 0.001 * x - 0.002 * y + 5.0 * std::sin(x / 500.0), layer, 0, 0, nullptr);
    }
    m.project->SetLinkSettings(M_PI, 1e9, true);
    m.project->SetLayerDtmLink(layer, true);
    // The points and link settings have to be in place before linking. Both benchmarks look the
    // model up by this handle.
    m.project->LinkDtm(layer, m.handle);
    // Queries come from the same square as the points, so some near its border can fall outside
    // the triangulation; both loops leave those out of the sum.
    for (int i = 0; i < kQueries; ++i) m.queries.push_back({at(random), at(random)});
    return m;
  }();
  return model;
}

void BM_GetDtmElevation(benchmark::State& state) {
  sModel& m = Model();
  for (auto _ : state) {
    double sum = 0.0;
    int corners[3];
    for (const auto& [x, y] : m.queries) {
      double z = 0.0;
      if (m.project->GetDtmElevation(x, y, m.handle, z, corners)) sum += z;
    }
    // Using the sum keeps the compiler from dropping the lookups.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_GetDtmElevation)->Unit(benchmark::kMillisecond);

void BM_CgalLocateAndPlane(benchmark::State& state) {
  sModel& m = Model();
  const DtmTriangulation& t = TM_DtmModel(m.project->Context(), m.handle)->triangulation;
  for (auto _ : state) {
    double sum = 0.0;
    for (const auto& [x, y] : m.queries) {
      const auto face = t.locate(DtmTriangulation::Point(x, y));
      // The infinite test comes first because an infinite face has no three real corners to put a
      // plane through.
      if (!t.is_infinite(face) && face->info()) sum += DtmPlaneHeight(face, x, y);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_CgalLocateAndPlane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
