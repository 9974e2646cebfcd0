// The CUBE estimator: no-data values, the IHO table, parameter defaults, the radius of influence,
// the node queue, the Bayes factor monitor, the Kalman update against its closed form, and the
// four ways of choosing a node's hypothesis, a grid emptied for reuse, and the hypothesis lists
// the engine hands out.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Cube.h"
#include "CubeEngine.h"

namespace {

struct ParamDeleter {
  void operator()(sCubeParam* p) const { cube_free(p); }
};
struct GridDeleter {
  void operator()(sCubeGrid* g) const { cube_grid_release(g); }
};
struct HypoDeleter {
  void operator()(HypoArray* a) const { cube_hypo_array_free(a); }
};
using ParamPtr = std::unique_ptr<sCubeParam, ParamDeleter>;
using GridPtr = std::unique_ptr<sCubeGrid, GridDeleter>;
using HypoPtr = std::unique_ptr<HypoArray, HypoDeleter>;

// A small grid of nodes 1 m apart with node (0, 0) at the origin (0, 0), and helpers to put
// soundings exactly on a node. With a large vertical variance (ratio 2) and a tiny horizontal
// one, the radius is the spacing and a sounding on a node reaches that node only.
struct Estimator {
  ParamPtr param;
  GridPtr grid;
  Estimator(int columns = 5, int rows = 5) : param(cube_param_init(3, 1.0, 1.0)), grid(cube_grid_alloc(columns, rows, 1.0, 1.0, 0)) {}

  int Insert(double x, double y, float depth, float v, float h = 1e-6f) {
    const sCubeSounding s{x, y, depth, 0.0f, v, h};
    int inserted = -1;
    EXPECT_EQ(cube_grid_insert(grid.get(), param.get(), &s, 1, 0.0, 0.0, inserted), 1);
    return inserted;
  }
  // Node (column, row) lies at (column, -row).
  void AtNode(int column, int row, float depth, float v) { Insert(column, -row, depth, v); }
  HypoPtr Hypotheses(int column, int row) {
    return HypoPtr(cube_grid_enumerate(grid.get(), param.get(), column, row, 0.0, 0.0));
  }
  std::vector<double> Depths(int column, int row) {
    HypoPtr h = Hypotheses(column, row);
    std::vector<double> out;
    for (int i = 0; h && i < h->count; ++i) out.push_back(h->entries[i].depth);
    return out;
  }
  void Flush() { ASSERT_EQ(cube_grid_flush(grid.get(), param.get()), 1); }
  struct Surface {
    std::vector<float> depth, uncertainty, ratio;
  };
  Surface Extract() {
    const std::size_t n = static_cast<std::size_t>(grid->columns) * grid->rows;
    Surface s{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    EXPECT_EQ(cube_grid_extract(grid.get(), param.get(), s.depth.data(), s.uncertainty.data(), s.ratio.data()), 1);
    return s;
  }
  std::size_t At(int column, int row) const { return static_cast<std::size_t>(row) * grid->columns + column; }
};

TEST(CubeEstimator, NoDataValuesPerType) {
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  int32_t s32 = 0;
  float f32 = 0;
  double f64 = 0;
  EXPECT_EQ(mapsheet_get_invalid(MAPSHEET_U8, &u8), 1);
  EXPECT_EQ(mapsheet_get_invalid(MAPSHEET_U16, &u16), 1);
  EXPECT_EQ(mapsheet_get_invalid(MAPSHEET_S32, &s32), 1);
  EXPECT_EQ(mapsheet_get_invalid(MAPSHEET_F32, &f32), 1);
  EXPECT_EQ(mapsheet_get_invalid(MAPSHEET_F64, &f64), 1);
  EXPECT_EQ(u8, 255);
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(s32, INT32_MAX);
  EXPECT_EQ(f32, FLT_MAX);
  EXPECT_EQ(f64, DBL_MAX);

  testing::internal::CaptureStderr();
  double untouched = 1.5;
  EXPECT_EQ(mapsheet_get_invalid(5, &untouched), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mapsheet: internal: error: unknown data type (5) in call to mapsheet_get_invalid().\n");
  EXPECT_EQ(untouched, 1.5);
}

TEST(CubeEstimator, IhoOrderTable) {
  struct Case {
    int order;
    double a, b;
  } cases[] = {{0, 0.2, 0.0075}, {1, 0.5, 0.013}, {2, 1.0, 0.023}, {3, 1.0, 0.023}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    double a = -1, b = -1;
    EXPECT_EQ(errmod_get_iho_limits(c.order, a, b), 1);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
  for (int order : {-1, 4}) {
    double a = -1, b = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(errmod_get_iho_limits(order, a, b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "errmod: error: IHO survey order (" + std::to_string(order) + ") not known.\n");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(cube_param_init(7, 1.0, 1.0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "errmod: error: IHO survey order (7) not known.\n");
}

TEST(CubeEstimator, ParameterDefaults) {
  ParamPtr p(cube_param_init(1, 2.0, 0.5));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->noData, FLT_MAX);
  EXPECT_EQ(p->method, CUBE_LIKELIHOOD);
  EXPECT_EQ(p->distanceExponent, 2.0);
  EXPECT_EQ(p->inverseDistanceExponent, 0.5);
  EXPECT_EQ(p->spacing, 0.5);
  EXPECT_EQ(p->varianceScale, 4.0);
  EXPECT_EQ(p->iho_a2, 0.5 * 0.5);
  EXPECT_EQ(p->iho_b2, 0.013 * 0.013);
  EXPECT_EQ(p->queueLength, 11);
  EXPECT_EQ(p->quotientLimit, 30.0f);
  EXPECT_EQ(p->discount, 1.0f);
  EXPECT_EQ(p->bayesOffset, 4.0f);
  EXPECT_EQ(p->bayesThreshold, 0.135f);
  EXPECT_EQ(p->runLengthLimit, 5);
  EXPECT_EQ(p->minContext, 10.0f);
  EXPECT_EQ(p->maxContext, 20.0f);
  EXPECT_EQ(p->confidenceScale, 1.96f);
  EXPECT_EQ(p->blunderMin, 10.0f);
  EXPECT_EQ(p->blunderFraction, 0.25f);
  EXPECT_EQ(p->blunderScalar, 3.0f);
  EXPECT_EQ(p->captureScale, 0.05f);
}

TEST(CubeEstimator, GridStartsEmptyAndRefusesImpossibleSizes) {
  GridPtr g(cube_grid_alloc(4, 3, 1.0, 2.0, CUBE_CACHE_DEPTH));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->columns, 4);
  EXPECT_EQ(g->rows, 3);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(g->cache[i], FLT_MAX);
    EXPECT_EQ(g->nodes[i].hypotheses, nullptr);
    EXPECT_EQ(g->nodes[i].guideDepth, FLT_MAX);
  }
  for (auto [c, r] : {std::pair{0, 5}, std::pair{5, -1}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(cube_grid_alloc(c, r, 1.0, 1.0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cube_grid: error: failed allocating memory for the cache depth surface (" + std::to_string(r) + "x" +
                  std::to_string(c) + " nodes).\n");
  }
}

// The radius of influence, seen as the nodes that receive a sounding placed on node (4, 4) of a
// 9 x 9 grid (capture widened so that every node within the radius takes it). Node distances
// are 0, 1 (4 nodes), 1.414 (4), 2 (4), 2.236 (8).
TEST(CubeEstimator, RadiusOfInfluence) {
  struct Case {
    const char* what;
    float v, h;
    int nodes;
  } cases[] = {
      // ratio stays 2.0: t = spacing - hdist, and the radius is the spacing
      {"ratio 2.0, small hdist", 1.0f, 0.01f, 1},
      {"ratio 2.0, hdist above spacing", 1.0f, 0.5f, 1},
      // ratio 27.4: t = 5.14 - hdist; the radius is hdist
      {"hdist 1.475", 0.01f, 0.25f, 9},
      {"hdist 2.086", 0.01f, 0.5f, 13},
      // hdist 5.9 beyond t: t is replaced by the spacing
      {"t negative", 0.01f, 4.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Estimator e(9, 9);
    e.param->captureScale = 1.0f;
    EXPECT_EQ(e.Insert(4.0, -4.0, 10.0f, c.v, c.h), c.nodes);
  }
}

// Node ranges truncate toward zero: a sounding just west of column 0 still reaches it; one
// beyond the last column reaches nothing.
TEST(CubeEstimator, SoundingsAtTheGridEdge) {
  Estimator e(5, 5);
  e.param->captureScale = 1.0f;
  EXPECT_EQ(e.Insert(-0.5, -2.0, 10.0f, 0.01f, 0.25f), 3);  // (0,1) (0,2) (0,3)
  EXPECT_EQ(e.Insert(5.6, -2.0, 10.0f, 0.01f, 0.25f), 0);
  EXPECT_EQ(e.Insert(2.0, 0.7, 10.0f, 0.01f, 0.25f), 3);  // row 0, columns 1..3
  // Beyond the capture distance (0.5 m at 10 m depth) a node within the radius keeps nothing.
  Estimator far(5, 5);
  EXPECT_EQ(far.Insert(2.6, -2.0, 10.0f, 1.0f), 2);  // radius 1: nodes (2, 2) at 0.6 and (3, 2) at 0.4
  far.Flush();
  EXPECT_TRUE(far.Depths(2, 2).empty());
  EXPECT_EQ(far.Depths(3, 2).size(), 1u);
  far.Insert(2.5, -2.0, 10.0f, 1.0f);  // 0.5 from both: captured
  far.Flush();
  EXPECT_EQ(far.Depths(2, 2).size(), 1u);
}

// Queue of 11: the first eleven soundings are held back; the twelfth releases the sixth-largest
// of them to the hypotheses.
TEST(CubeEstimator, FullQueueReleasesItsMedian) {
  Estimator e;
  for (int i = 1; i <= 11; ++i) e.AtNode(2, 2, static_cast<float>(i), 1.0f);
  EXPECT_TRUE(e.Depths(2, 2).empty());
  e.AtNode(2, 2, 5.5f, 1.0f);
  EXPECT_EQ(e.Depths(2, 2), std::vector<double>{6.0});
  EXPECT_EQ(e.grid->nodes[e.At(2, 2)].queued, 11);
  EXPECT_EQ(e.grid->nodes[e.At(2, 2)].queue[0].depth, 11.0f);
  EXPECT_EQ(e.grid->nodes[e.At(2, 2)].queue[5].depth, 5.5f);
}

// A flush sends the queue middle first; soundings far apart each open a hypothesis, so the
// hypothesis list (newest first) shows the order.
TEST(CubeEstimator, FlushFeedsMiddleFirst) {
  struct Case {
    std::vector<float> depths;
    std::vector<double> newestFirst;
  } cases[] = {
      {{10, 20, 30, 40, 50}, {10, 50, 20, 40, 30}},  // sorted 50..10: indices 2, 1, 3, 0, 4
      {{10, 20, 30, 40}, {10, 40, 20, 30}},          // sorted 40..10: indices 1, 2, 0, 3
      {{10, 20, 30}, {10, 30, 20}},                  // indices 1, 0, 2
      {{10, 20}, {10, 20}},                          // indices 0, 1; no quotient test below 3
      {{10}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depths.size());
    Estimator e;
    for (float d : c.depths) e.AtNode(2, 2, d, 0.01f);
    e.Flush();
    EXPECT_EQ(e.Depths(2, 2), c.newestFirst);
    EXPECT_EQ(e.grid->nodes[e.At(2, 2)].queue, nullptr);
  }
}

// The quotient test removes a queued blunder that the spread of the others cannot explain.
TEST(CubeEstimator, QuotientTestRemovesBlunderFromQueue) {
  Estimator e;
  for (float d : {10.0f, 10.1f, 9.9f, 10.05f, 9.95f, 10.0f}) e.AtNode(2, 2, d, 0.01f);
  e.AtNode(2, 2, 25.0f, 0.01f);
  e.Flush();
  HypoPtr h = e.Hypotheses(2, 2);
  ASSERT_EQ(h->count, 1);
  EXPECT_EQ(h->entries[0].soundings, 6);
  EXPECT_NEAR(h->entries[0].depth, 10.0, 1e-6);
}

// Bayes factor monitor with tau 4 and threshold 0.135: B = exp(8 - 4|e|) falls below the
// threshold at |e| = 2.5006, where e is the innovation in standard deviations.
TEST(CubeEstimator, BayesFactorOpensHypothesisBeyondTwoAndAHalfSigma) {
  struct Case {
    double sigmas;
    int hypotheses;
  } cases[] = {{0.0, 1}, {2.0, 1}, {2.45, 1}, {2.49, 1}, {2.52, 2}, {2.6, 2}, {6.0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sigmas);
    Estimator e;
    // Two soundings of variance 1 each: the innovation's deviation is sqrt(2). The flush of
    // two sends the deeper-numbered (larger) first.
    e.AtNode(2, 2, 0.0f, 1.0f);
    e.AtNode(2, 2, static_cast<float>(-c.sigmas * std::sqrt(2.0)), 1.0f);
    e.Flush();
    EXPECT_EQ(static_cast<int>(e.Depths(2, 2).size()), c.hypotheses);
  }
}

// Soundings of equal variance v at a node's position, all accepted, give the mean and v / n.
TEST(CubeEstimator, SingleHypothesisConvergesToTheMean) {
  for (int n : {1, 2, 7, 11, 12, 40, 301}) {
    SCOPED_TRACE(n);
    Estimator e;
    const float v = 0.25f;  // sigma 0.5
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      // Spread evenly within one sigma of 12 m, in a scrambled order.
      const float d = static_cast<float>(12.0 + 0.5 * std::sin(i * 2.4));
      sum += d;
      e.AtNode(2, 2, d, v);
    }
    e.Flush();
    HypoPtr h = e.Hypotheses(2, 2);
    ASSERT_EQ(h->count, 1);
    EXPECT_EQ(h->entries[0].soundings, n);
    EXPECT_NEAR(h->entries[0].depth, sum / n, 1e-9);
    const sCubeHypothesis* hyp = e.grid->nodes[e.At(2, 2)].hypotheses;
    EXPECT_NEAR(hyp->variance, static_cast<double>(v) / n, 1e-15);
    EXPECT_NEAR(h->entries[0].uncertainty, 1.96f * std::sqrt(v / n), 1e-6);
    const auto s = e.Extract();
    EXPECT_FLOAT_EQ(s.depth[e.At(2, 2)], static_cast<float>(sum / n));
    EXPECT_FLOAT_EQ(s.uncertainty[e.At(2, 2)], static_cast<float>(1.96f * std::sqrt(v / n)));
    EXPECT_EQ(s.ratio[e.At(2, 2)], 0.0f);
    EXPECT_EQ(s.depth[e.At(1, 2)], FLT_MAX);
  }
}

// A blunder that reaches the hypotheses (a queue of one holds nothing back) opens a second
// hypothesis and leaves the first at the seabed.
TEST(CubeEstimator, BlunderOpensSecondHypothesis) {
  Estimator e;
  e.param->queueLength = 1;
  for (float d : {20.0f, 20.02f, 19.98f, 20.01f, 25.0f, 19.99f, 20.0f, 20.03f, 19.97f}) e.AtNode(2, 2, d, 0.01f);
  e.Flush();
  HypoPtr h = e.Hypotheses(2, 2);
  ASSERT_EQ(h->count, 2);
  ASSERT_GE(h->best, 0);
  EXPECT_NEAR(h->entries[h->best].depth, 20.0, 0.02);
  EXPECT_EQ(h->entries[h->best].soundings, 8);
}

// Disambiguation. Node (1, 1) holds 8 soundings at 10.3 m and 2 at 10.0 m; node (3, 1), two
// nodes away, holds one hypothesis at 10.1 m with uncertainty 0.1 m.
struct Disambiguation : testing::Test {
  Estimator e{6, 3};
  void SetUp() override {
    e.param->minContext = 1;
    e.param->maxContext = 3;
    for (int i = 0; i < 8; ++i) e.AtNode(1, 1, 10.3f, 1e-4f);
    for (int i = 0; i < 2; ++i) e.AtNode(1, 1, 10.0f, 1e-4f);
    const float sigma = 0.1f / 1.96f;
    e.AtNode(3, 1, 10.1f, sigma * sigma);
    e.Flush();
  }
};

TEST_F(Disambiguation, MethodsChooseAsPublished) {
  struct Case {
    int method;
    float depth, ratio;
  } cases[] = {
      {CUBE_PRIOR, 10.3f, 5.0f - 8.0f / 2.0f},       // most soundings: ratio 1.0
      {CUBE_LIKELIHOOD, 10.0f, 5.0f - 2.0f / 8.0f},  // closest to the single-hypothesis neighbour
      {CUBE_POSTERIOR, 10.3f, 5.0f - 8.0f / 2.0f},   // ln 8 - 0.2^2 / 0.2 beats ln 2 - 0.1^2 / 0.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    e.param->method = c.method;
    const auto s = e.Extract();
    EXPECT_NEAR(s.depth[e.At(1, 1)], c.depth, 1e-5);
    EXPECT_FLOAT_EQ(s.ratio[e.At(1, 1)], c.ratio);
    EXPECT_NEAR(s.depth[e.At(3, 1)], 10.1f, 1e-5);  // a lone hypothesis: ratio 0
    EXPECT_EQ(s.ratio[e.At(3, 1)], 0.0f);
  }
}

TEST_F(Disambiguation, LikelihoodWithoutNeighbourFallsBackToPrior) {
  e.param->method = CUBE_LIKELIHOOD;
  e.param->minContext = 3;  // the neighbour lies at ring 2
  const auto s = e.Extract();
  EXPECT_NEAR(s.depth[e.At(1, 1)], 10.3f, 1e-5);
  EXPECT_FLOAT_EQ(s.ratio[e.At(1, 1)], 1.0f);
}

TEST_F(Disambiguation, PredictedSurfaceUsesTheNodeGuide) {
  e.param->method = CUBE_PREDICTED;
  e.grid->nodes[e.At(1, 1)].guideDepth = 10.05f;
  e.grid->nodes[e.At(1, 1)].guideVariance = 0.01f;
  auto s = e.Extract();
  EXPECT_NEAR(s.depth[e.At(1, 1)], 10.0f, 1e-5);
  EXPECT_FLOAT_EQ(s.ratio[e.At(1, 1)], 5.0f - 2.0f / 8.0f);
  // Without a guide surface the node chooses as method 0.
  e.grid->nodes[e.At(1, 1)].guideDepth = FLT_MAX;
  s = e.Extract();
  EXPECT_NEAR(s.depth[e.At(1, 1)], 10.3f, 1e-5);
}

TEST_F(Disambiguation, CountsEnumerationAndErrors) {
  std::vector<float> counts(18);
  ASSERT_EQ(cube_grid_hypothesis_counts(e.grid.get(), e.param.get(), counts.data()), 1);
  EXPECT_EQ(counts[e.At(1, 1)], 2.0f);
  EXPECT_EQ(counts[e.At(3, 1)], 1.0f);
  EXPECT_EQ(counts[e.At(0, 0)], FLT_MAX);

  HypoPtr h = e.Hypotheses(1, 1);
  ASSERT_EQ(h->count, 2);
  EXPECT_EQ(h->x, 1.0);
  EXPECT_EQ(h->y, -1.0);
  EXPECT_EQ(h->entries[h->best].soundings, 8);  // method 0's choice
  // Counts are kept whole, beyond 16 bits.
  e.grid->nodes[e.At(1, 1)].hypotheses->soundings = 70000;
  h = e.Hypotheses(1, 1);
  EXPECT_EQ(h->entries[0].soundings, 70000);
  EXPECT_EQ(h->best, 0);
  h = e.Hypotheses(0, 0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 0);
  EXPECT_EQ(h->best, -1);

  testing::internal::CaptureStderr();
  EXPECT_EQ(cube_grid_enumerate(e.grid.get(), e.param.get(), 6, 0, 0.0, 0.0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cube_grid: error: cell (6, 0) is outside of tile, size (6, 3).\n");

  e.param->method = 4;
  std::vector<float> depth(18);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cube_grid_extract(e.grid.get(), e.param.get(), depth.data(), nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cube_grid: error: unknown multi-hypothesis disambiguation algorithm (4).\n");
}

// The cache answers a request for the depth surface alone; any other request evaluates the
// nodes and refreshes it.
TEST_F(Disambiguation, CacheServesDepthOnlyRequests) {
  e.param->method = CUBE_PRIOR;
  std::vector<float> depth(18), uncertainty(18);
  ASSERT_EQ(cube_grid_extract(e.grid.get(), e.param.get(), depth.data(), nullptr, nullptr), 1);
  EXPECT_NEAR(depth[e.At(3, 1)], 10.1f, 1e-5);
  e.grid->nodes[e.At(3, 1)].hypotheses->estimate = 11.0;
  ASSERT_EQ(cube_grid_extract(e.grid.get(), e.param.get(), depth.data(), nullptr, nullptr), 1);
  EXPECT_NEAR(depth[e.At(3, 1)], 10.1f, 1e-5);
  ASSERT_EQ(cube_grid_extract(e.grid.get(), e.param.get(), depth.data(), uncertainty.data(), nullptr), 1);
  EXPECT_EQ(depth[e.At(3, 1)], 11.0f);
  // New data clear the node's cache cell.
  e.AtNode(3, 1, 11.0f, 0.01f);
  EXPECT_TRUE(std::isnan(e.grid->cache[e.At(3, 1)]));
}

// A grid emptied for the next part is a fresh grid: the same soundings give the same surface
// and the same hypotheses, whatever the queue length (a queue of more than 128 entries is a
// block the grid's store takes from the C heap, and one left unflushed must go with the reset).
TEST(CubeEstimator, ResetGridGivesWhatAFreshGridGives) {
  // A seabed at 20 m sloping east, with a blunder every seventh sounding, over a 6 x 6 grid.
  auto feed = [](Estimator& e, float offset) {
    for (int i = 0; i < 300; ++i) {
      const double x = (i * 37 % 50) / 10.0, y = -((i * 53 % 50) / 10.0);
      const float depth = 20.0f + 0.1f * static_cast<float>(x) + offset + (i % 7 == 3 ? 4.0f : 0.0f);
      const sCubeSounding s{x, y, depth, 0.0f, 0.01f, 0.04f};
      int inserted = 0;
      ASSERT_EQ(cube_grid_insert(e.grid.get(), e.param.get(), &s, 1, 0.0, 0.0, inserted), 1);
    }
  };
  for (int queueLength : {1, 7, 11, 200}) {
    SCOPED_TRACE(queueLength);
    Estimator fresh(6, 6), reused(6, 6);
    fresh.param->queueLength = reused.param->queueLength = queueLength;
    // The reused grid first holds other soundings, flushed into hypotheses and then queued again.
    feed(reused, 3.0f);
    reused.Flush();
    feed(reused, -2.0f);
    cube_grid_reset(reused.grid.get());
    for (int i = 0; i < 36; ++i) {
      EXPECT_EQ(reused.grid->nodes[i].queue, nullptr);
      EXPECT_EQ(reused.grid->nodes[i].hypotheses, nullptr);
      EXPECT_EQ(reused.grid->cache[i], FLT_MAX);
    }
    feed(fresh, 0.0f);
    feed(reused, 0.0f);
    fresh.Flush();
    reused.Flush();
    const auto a = fresh.Extract(), b = reused.Extract();
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.uncertainty, b.uncertainty);
    EXPECT_EQ(a.ratio, b.ratio);
    for (int row = 0; row < 6; ++row)
      for (int column = 0; column < 6; ++column) EXPECT_EQ(fresh.Depths(column, row), reused.Depths(column, row));
    EXPECT_NE(a.depth[fresh.At(2, 2)], FLT_MAX);
  }
}

// The node hypotheses without a record made for them: the entries the enumeration lists, as
// many as there is room for, and the count the node holds.
TEST_F(Disambiguation, NodeHypothesesWithoutARecord) {
  const HypoPtr h = e.Hypotheses(1, 1);
  ASSERT_EQ(h->count, 2);
  sHypoEntry entries[3] = {};
  entries[1].depth = entries[2].depth = -7.0;
  for (int room : {3, 1, 0}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(cube_grid_node_hypotheses(e.grid.get(), e.param.get(), 1, 1, entries, room), 2);
    for (int i = 0; i < std::min(room, 2); ++i) {
      EXPECT_EQ(entries[i].depth, h->entries[i].depth);
      EXPECT_EQ(entries[i].uncertainty, h->entries[i].uncertainty);
      EXPECT_EQ(entries[i].soundings, h->entries[i].soundings);
    }
    EXPECT_EQ(entries[2].depth, -7.0);
    if (room == 3) entries[1].depth = -7.0;
  }
  EXPECT_EQ(entries[1].depth, -7.0);  // rooms below 2 left the second entry alone
  EXPECT_EQ(cube_grid_node_hypotheses(e.grid.get(), e.param.get(), 0, 0, nullptr, 0), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cube_grid_node_hypotheses(e.grid.get(), e.param.get(), 0, 3, entries, 3), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cube_grid: error: cell (0, 3) is outside of tile, size (6, 3).\n");
}

// The engine's hypothesis lists: the enumeration's entries, sorted by uncertainty with equal
// ones kept newest first, for nodes of a few hypotheses and of more than the engine's buffer
// holds at once.
TEST(CubeEngineHypotheses, SortedByUncertaintyNewestFirstAmongEquals) {
  struct Case {
    const char* what;
    int count;
    bool equalUncertainties;
  } cases[] = {{"a few, all alike", 5, true}, {"a few, apart", 5, false}, {"many, all alike", 30, true},
               {"many, apart", 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::CubeEngine engine;
    ASSERT_TRUE(engine.Init(1.0, 5, 5));
    engine.SetOrigin(0.0, 0.0);
    // Depths far apart with tiny variances: every sounding opens a hypothesis of its own.
    for (int i = 0; i < c.count; ++i) {
      const double variance = c.equalUncertainties ? 1e-4 : 1e-4 * (1 + (i * 7) % 5);
      ASSERT_TRUE(engine.AddSounding(2.0, -2.0, 10.0 + 3.0 * i, 1e-8, variance));
    }
    Vyk::CubeResultGrid result;
    ASSERT_TRUE(engine.Extract(result));
    const HypoPtr h(cube_grid_enumerate(engine.GetGrid(), engine.GetParam(), 2, 2, 0.0, 0.0));
    ASSERT_TRUE(h);
    ASSERT_EQ(h->count, c.count);
    std::vector<sHypoEntry> expected(h->entries, h->entries + h->count);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const sHypoEntry& a, const sHypoEntry& b) { return a.uncertainty < b.uncertainty; });
    std::vector<Vyk::sCubeHypothesisInfo> got;
    ASSERT_TRUE(engine.GetHypotheses(2, 2, got));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].depth, expected[i].depth) << i;
      EXPECT_EQ(got[i].uncertainty, expected[i].uncertainty) << i;
      EXPECT_EQ(got[i].count, expected[i].soundings) << i;
    }
    if (c.equalUncertainties) {  // equal ones stay in the enumeration's order, newest first
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].depth, h->entries[i].depth) << i;
    } else {
      EXPECT_LT(got.front().uncertainty, got.back().uncertainty);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.GetHypotheses(5, 0, got));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cube_grid: error: cell (5, 0) is outside of tile, size (5, 5).\n");
  }
}

TEST(CubeEstimator, LogPrefixesModule) {
  testing::internal::CaptureStderr();
  cube_log("cube_node", "failed to add data to node at (%.1lf,%.1lf) m.\n", 1.25, -2.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cube_node: failed to add data to node at (1.2,-2.0) m.\n");
}

}  // namespace
