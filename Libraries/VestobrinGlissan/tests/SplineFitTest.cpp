// The spline fit and its rejection rules, driven on the filter classes directly.
#include "LibraryTables.h"
#include "ReferenceDespike.h"
#include "SplineFilter.h"
#include "TestBatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Vyk::Vestobrin;
using namespace Vyk::Vestobrin::Test;

namespace {

// The smoothing thin-plate spline of a batch, solved by the plain reference (ReferenceDespike.h):
// its own normalisation and kernel, Gauss-Jordan elimination with full pivoting in long double.
sReferenceSpline ReferenceOf(const std::vector<VESTOBRIN_POINT_ASD>& pts, double smoothing) {
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const auto& p : pts) {  // fields copied out: the record is packed
    const double px = p.x, py = p.y;
    xmin = std::min(xmin, px), xmax = std::max(xmax, px);
    ymin = std::min(ymin, py), ymax = std::max(ymax, py);
  }
  const double extent = std::max(xmax - xmin, ymax - ymin);
  std::vector<double> x, y, z;
  for (const auto& p : pts) {
    const double px = p.x, py = p.y, pz = p.z;
    x.push_back((px - xmin) / extent);
    y.push_back((py - ymin) / extent);
    z.push_back(pz);
  }
  std::vector<std::vector<double>> k(pts.size(), std::vector<double>(pts.size(), 0.0));
  for (std::size_t i = 0; i < pts.size(); ++i)
    for (std::size_t j = 0; j < pts.size(); ++j)
      if (i != j) k[i][j] = PlaneKernel((x[i] - x[j]) * (x[i] - x[j]) + (y[i] - y[j]) * (y[i] - y[j]));
  return sReferenceSpline(x, y, z, k, smoothing);
}

std::vector<VESTOBRIN_POINT_ASD> IrregularBatch() {
  // Nine scattered soundings over 40 m x 25 m: the x range sets the extent.
  const double pts[][3] = {{512.0, 80.0, 21.3},  {530.5, 91.2, 21.9}, {547.1, 84.4, 22.6},
                           {519.8, 102.7, 21.0}, {551.9, 99.0, 22.4}, {536.2, 76.3, 21.7},
                           {524.4, 95.5, 23.8},  {541.0, 104.6, 22.2}, {548.7, 90.1, 22.0}};
  std::vector<VESTOBRIN_POINT_ASD> batch;
  for (const auto& p : pts) {
    VESTOBRIN_POINT_ASD r{};
    r.id = static_cast<uint32_t>(batch.size());
    r.x = p[0], r.y = p[1], r.z = p[2];
    batch.push_back(r);
  }
  return batch;
}

}  // namespace

TEST(SplineFit, SurfaceAgreesWithAnIndependentDenseSolve) {
  const auto batch = IrregularBatch();
  for (double smoothing : {0.0, 0.1, 0.5}) {
    SCOPED_TRACE(smoothing);
    CFilter_ASD f;
    f.m_mask = 1;
    ASSERT_TRUE(f.Load(static_cast<uint32_t>(batch.size()), batch.data()));
    f.ComputeKernel();
    ASSERT_EQ(f.CollectActive(), 9);
    ASSERT_TRUE(f.Fit(smoothing));
    const sReferenceSpline ref = ReferenceOf(batch, smoothing);
    ASSERT_TRUE(ref.ok);

    double largest = 0.0;
    for (long double w : ref.solution) largest = std::max(largest, static_cast<double>(std::fabs(w)));
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(f.RightHandSide()[i], static_cast<double>(ref.solution[i]), 1e-9 * largest) << "unknown " << i;
    for (int p = 0; p < 9; ++p) {
      EXPECT_NEAR(f.SurfaceValue(p), static_cast<double>(ref.Surface(p)), 1e-9 * std::fabs(static_cast<double>(ref.Surface(p))))
          << "point " << p;
      // The smoothing spline's residual is the smoothing times the point's weight.
      EXPECT_NEAR(f.Residual(p), smoothing * f.RightHandSide()[p], 1e-9);
    }
    // The weights are orthogonal to the plane: sum w = sum w x = sum w y = 0.
    double sw = 0.0, swx = 0.0, swy = 0.0, sAbs = 0.0;
    for (int p = 0; p < 9; ++p) {
      const double w = f.RightHandSide()[p];
      sw += w, swx += w * f.X(p), swy += w * f.Y(p), sAbs += std::fabs(w);
    }
    EXPECT_NEAR(sw, 0.0, 1e-12 * sAbs);
    EXPECT_NEAR(swx, 0.0, 1e-12 * sAbs);
    EXPECT_NEAR(swy, 0.0, 1e-12 * sAbs);
  }
}

// Heights on a plane are a plane: zero weights and the plane's coefficients in normalised
// coordinates, whatever the smoothing. The batch's x range (39.9 m) is its extent.
TEST(SplineFit, PlaneIsReproducedExactly) {
  auto batch = IrregularBatch();
  for (auto& p : batch) p.z = 30.0 + 0.02 * (p.x - 512.0) - 0.05 * (p.y - 76.3);
  for (double smoothing : {0.0, 0.3}) {
    SCOPED_TRACE(smoothing);
    CFilter_ASD f;
    f.m_mask = 1;
    ASSERT_TRUE(f.Load(static_cast<uint32_t>(batch.size()), batch.data()));
    f.ComputeKernel();
    ASSERT_EQ(f.CollectActive(), 9);
    ASSERT_TRUE(f.Fit(smoothing));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(f.RightHandSide()[i], 0.0, 1e-10) << i;
    EXPECT_NEAR(f.RightHandSide()[9], 30.0, 1e-10);
    EXPECT_NEAR(f.RightHandSide()[10], 0.02 * 39.9, 1e-10);
    EXPECT_NEAR(f.RightHandSide()[11], -0.05 * 39.9, 1e-10);
  }
}

TEST(SplineFit, LoadingLeavesOutFlaggedPointsAndNormalisesOnTheLongerSide) {
  auto batch = IrregularBatch();
  batch[1].flags = 0x4;  // outside the mask: loaded
  batch[2].flags = 0x3;  // inside the mask: left out
  CFilter_ASD f;
  f.m_mask = 1;
  ASSERT_TRUE(f.Load(static_cast<uint32_t>(batch.size()), batch.data()));
  ASSERT_EQ(f.LoadedCount(), 8u);
  EXPECT_EQ(f.LoadedIndex(1), 1u);
  EXPECT_EQ(f.LoadedIndex(2), 3u);
  const double extent = 551.9 - 512.0;
  EXPECT_DOUBLE_EQ(f.X(0), 0.0);
  EXPECT_DOUBLE_EQ(f.Y(0), (80.0 - 76.3) / extent);
  EXPECT_DOUBLE_EQ(f.Z(0), 21.3);
}

TEST(SplineFit, VerticalKernelReadsTheLogarithmTable) {
  auto batch = IrregularBatch();
  CFilter_VASD f;
  f.m_mask = 1;
  ASSERT_TRUE(f.Load(static_cast<uint32_t>(batch.size()), batch.data()));
  f.ComputeKernel();
  EXPECT_DOUBLE_EQ(f.m_zMin, 21.0);
  EXPECT_DOUBLE_EQ(f.m_zScale, 2.8);
  for (std::size_t p = 0; p < 9; ++p)
    for (std::size_t q = 0; q < 9; ++q) {
      const double r2 = std::pow(f.X(p) - f.X(q), 2) + std::pow(f.Y(p) - f.Y(q), 2) + std::pow(f.Z(p) - f.Z(q), 2);
      const double expected = p == q ? 0.0 : r2 * std::log(std::floor(r2 * 1e6) * 1e-6);
      EXPECT_NEAR(f.Kernel(p, q), expected, 1e-12) << p << "," << q;
    }
}

// The table is read at floor(r^2 1e6), without interpolation; index 0 reads 0, and only an index
// above 3,000,000 reads nothing (an r^2 a little above 3 still has index 3,000,000).
TEST(SplineFit, LogarithmTableLookUp) {
  const double* table = LogTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 0.0);
  EXPECT_EQ(table[1], std::log(1e-6));
  EXPECT_EQ(table[kLogTableLast], std::log(3.0));
  struct sCase {
    double r2;
    double expected;
  };
  const std::vector<sCase> cases = {
      {0.0, 0.0},
      {1e-51, 0.0},                                  // coincident
      {5e-7, 0.0},                                   // index 0
      {0.25, 0.25 * std::log(0.25)},                 // index 250,000 exactly
      {0.5000009, 0.5000009 * std::log(0.5)},        // index 500,000: no interpolation
      {3.0, 3.0 * std::log(3.0)},                    // the last entry
      {3.0000005, 3.0000005 * std::log(3.0)},        // index 3,000,000 still
      {3.0000015, 0.0},                              // index 3,000,001: beyond the table
      {12.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r2);
    EXPECT_DOUBLE_EQ(LogTableKernel(c.r2, table), c.expected);
  }
}

// Opposite corners of the normalised unit cube are at r^2 = 3 exactly: the kernel reads the
// table's last entry.
TEST(SplineFit, VerticalKernelAcrossTheWholeCube) {
  const auto batch = [] {
    std::vector<VESTOBRIN_POINT_ASD> b(4);
    const double xyz[4][3] = {{10.0, 20.0, 5.0}, {12.0, 22.0, 7.0}, {12.0, 20.0, 6.0}, {10.0, 22.0, 5.5}};
    for (int i = 0; i < 4; ++i) b[i].x = xyz[i][0], b[i].y = xyz[i][1], b[i].z = xyz[i][2];
    return b;
  }();
  CFilter_VASD f;
  f.m_mask = 1;
  ASSERT_TRUE(f.Load(4, batch.data()));
  f.ComputeKernel();
  EXPECT_EQ(f.Kernel(0, 1), 3.0 * std::log(3.0));
  EXPECT_EQ(f.Kernel(1, 0), 3.0 * std::log(3.0));
  EXPECT_DOUBLE_EQ(f.Kernel(0, 2), 1.25 * std::log(1.25));  // (1, 0, 0.5): index 1,250,000
  EXPECT_EQ(f.Kernel(2, 2), 0.0);
}

// ---- Rejection rules ---------------------------------------------------------------------------

TEST(RejectionRules, ComparisonsAtTheThresholds) {
  struct sCase {
    const char* name;
    bool got, expected;
  };
  const std::vector<sCase> cases = {
      {"2 lambda rule: residual at 2 lambda is rejected", IsAtOrBeyond(1.0, 1.0), true},
      {"2 lambda rule: negative residual at 2 lambda is rejected", IsAtOrBeyond(-1.0, 1.0), true},
      {"2 lambda rule: below is kept", IsAtOrBeyond(0.999, 1.0), false},
      {"second pass: residual at the threshold is kept", IsBeyond(0.5, 0.5), false},
      {"second pass: above is rejected", IsBeyond(-0.501, 0.5), true},
      {"pass: half the loaded points active still continues", IterationEnds(4, 8, 0.1, 0.2), false},
      {"pass: fewer than half active ends", IterationEnds(3, 8, 0.1, 0.2), true},
      {"pass: odd count, 2 of 5 is below 2.5", IterationEnds(2, 5, 0.1, 0.2), true},
      {"pass: 3 of 5 continues", IterationEnds(3, 5, 0.1, 0.2), false},
      {"pass: lambda equal to sigma repeats", IterationEnds(8, 8, 0.2, 0.2), false},
      {"pass: lambda above sigma ends", IterationEnds(8, 8, 0.3, 0.2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

// A smooth plane 100 m deep: lambda (0.5 m) exceeds the first sigma, so the first pass ends after one
// round; its four extreme points were dropped but the 2 lambda rule takes them back, and nothing is
// flagged in the end.
TEST(RejectionRules, LambdaAboveFirstSigmaEndsThePassAfterOneRound) {
  auto batch = NoisyPlane(7, 100.0, 0.03, 0.01, 0.02, 41);
  CFilter_ASD f;
  f.m_mask = 1;
  f.m_p2 = 2.0;
  ASSERT_EQ(f.Execute(static_cast<uint32_t>(batch.size()), batch.data()), 1);
  ASSERT_EQ(f.Rounds().size(), 1u);
  EXPECT_NEAR(f.Rounds()[0].lambda, 0.5, 0.01);
  EXPECT_GT(f.Rounds()[0].lambda, f.Rounds()[0].sigma);
  for (const auto& p : batch) EXPECT_EQ(p.flags, 0u);
}

// A spike raises the first sigma above lambda: the pass repeats, and the spike ends up flagged.
TEST(RejectionRules, SpikeRaisesSigmaAndThePassRepeats) {
  auto batch = NoisyPlane(7, 20.0, 0.03, 0.01, 0.01, 42);
  batch[GridIndex(7, 5, 1)].z += 3.0;
  CFilter_ASD f;
  f.m_mask = 1;
  ASSERT_EQ(f.Execute(static_cast<uint32_t>(batch.size()), batch.data()), 1);
  ASSERT_GE(f.Rounds().size(), 2u);
  EXPECT_LE(f.Rounds()[0].lambda, f.Rounds()[0].sigma);
  EXPECT_GT(f.Rounds().back().lambda, f.Rounds().back().sigma);
  for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i].flags, i == GridIndex(7, 5, 1) ? 1u : 0u) << i;
}

// Rough ground: sigma stays above lambda, so the pass drops up to four points per round until
// fewer than half of the loaded points were active in a round.
TEST(RejectionRules, RoughGroundEndsThePassOnTheActiveCount) {
  auto batch = NoisyPlane(7, 10.0, 0.0, 0.0, 1.0, 43);
  CFilter_ASD f;
  f.m_mask = 1;
  ASSERT_EQ(f.Execute(static_cast<uint32_t>(batch.size()), batch.data()), 1);
  const auto& rounds = f.Rounds();
  ASSERT_GE(rounds.size(), 2u);
  EXPECT_EQ(rounds[0].active, 49);
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(rounds[i].lambda, rounds[i].sigma);
    if (i + 1 < rounds.size()) {
      EXPECT_GE(rounds[i].active, 24.5);
      EXPECT_GE(rounds[i].active - rounds[i + 1].active, 1);
      EXPECT_LE(rounds[i].active - rounds[i + 1].active, 4);
    }
  }
  EXPECT_LT(rounds.back().active, 24.5);
}

// Second pass: a point is flagged exactly when its residual against the second fit is above
// max(p2 * s, lambda), s = min(first-pass sigma, lambda); a larger p2 flags no more points.
TEST(RejectionRules, SecondPassThresholdFollowsP2) {
  auto base = NoisyPlane(8, 12.0, 0.05, -0.03, 0.15, 44);
  base[9].z += 0.6;
  base[30].z -= 0.5;
  base[51].z += 0.35;
  std::size_t previous = base.size() + 1;
  for (double p2 : {1.0, 2.0, 3.0, 4.0}) {
    SCOPED_TRACE(p2);
    auto batch = base;
    CFilter_ASD f;
    f.m_mask = 1;
    f.m_p2 = p2;
    ASSERT_EQ(f.Execute(static_cast<uint32_t>(batch.size()), batch.data()), 1);
    double mean = 0.0;
    for (int p : f.Active()) mean += f.Z(p);
    const double lambda = std::fabs(mean / f.Active().size() * 0.5 / 100.0);
    const double s = std::min(f.Rounds().back().sigma, lambda);
    const double threshold = std::max(p2 * s, lambda);
    std::size_t flagged = 0;
    for (std::size_t p = 0; p < f.LoadedCount(); ++p) {
      EXPECT_EQ(f.IsRejected(p), std::fabs(f.Residual(p)) > threshold) << p;
      EXPECT_EQ(batch[f.LoadedIndex(p)].flags, f.IsRejected(p) ? 1u : 0u);
      flagged += f.IsRejected(p);
    }
    EXPECT_LE(flagged, previous);
    previous = flagged;
  }
}

// Vertical rules: the last round's sigma times p1 is the threshold, reached or passed to be flagged.
TEST(RejectionRules, VerticalThresholdIsP1TimesSigma) {
  auto batch = NoisyPlane(7, 30.0, 0.1, 0.0, 0.05, 45);
  batch[20].z += 2.0;
  CFilter_VASD f;
  f.m_mask = 1;
  f.m_p1 = 3.0;
  f.m_p2 = 2.0;
  f.m_p3 = 0.5;
  ASSERT_EQ(f.Execute(static_cast<uint32_t>(batch.size()), batch.data()), 1);
  const double threshold = 3.0 * f.Rounds().back().sigma;
  for (std::size_t p = 0; p < f.LoadedCount(); ++p)
    EXPECT_EQ(f.IsRejected(p), std::fabs(f.Residual(p)) >= threshold) << p;
  EXPECT_EQ(batch[20].flags, 1u);
}

// Exact ties. Heights that are all 0 give a zero right-hand side, so every fit is exactly 0 and
// every residual is 0: sigma falls back to lambda (0), and lambda <= sigma repeats the pass. All
// four extremes are the first active point (ties go to the first), so each round drops one point:
// 9, 8, 7, 6, 5 active (not below 4.5), then 4 ends the pass. The 2 lambda rule then rejects every
// point (|0| >= 0), and the second pass finds no active point: the call fails, no flag changes.
TEST(RejectionRules, FlatZeroHeightsPinTheInclusiveComparisons) {
  std::vector<VESTOBRIN_POINT_ASD> batch(9);
  for (int i = 0; i < 9; ++i) batch[i].x = 100.0 + 3.0 * (i % 3), batch[i].y = 50.0 + 2.0 * (i / 3), batch[i].z = 0.0;
  CFilter_ASD f;
  f.m_mask = 1;
  EXPECT_EQ(f.Execute(9, batch.data()), 0);
  std::vector<int> active;
  for (const auto& r : f.Rounds()) {
    active.push_back(r.active);
    EXPECT_EQ(r.sigma, r.lambda);
  }
  EXPECT_EQ(active, (std::vector<int>{9, 8, 7, 6, 5, 4}));
  for (const auto& p : batch) EXPECT_EQ(p.flags, 0u);
}

// The vertical pass on a flat batch of 8 soundings 5 m deep: z normalises to 0 (scale 1), every
// residual is 0 and sigma = lambda' = |0.5 / 100 * 5 - 5| = 4.975, so the pass repeats, dropping
// one point a round; 4 active is not below half of 8, 3 is. The threshold p1 * sigma keeps every
// point; with p1 = 0 it is 0, and a residual at the threshold is rejected.
TEST(RejectionRules, FlatVerticalBatchPinsTheInclusiveComparisons) {
  for (double p1 : {3.0, 0.0}) {
    SCOPED_TRACE(p1);
    std::vector<VESTOBRIN_POINT_ASD> batch(8);
    for (int i = 0; i < 8; ++i) batch[i].x = 100.0 + 3.0 * (i % 4), batch[i].y = 50.0 + 2.0 * (i / 4), batch[i].z = 5.0;
    CFilter_VASD f;
    f.m_mask = 1;
    f.m_p1 = p1;
    EXPECT_EQ(f.Execute(8, batch.data()), 1);
    std::vector<int> active;
    for (const auto& r : f.Rounds()) {
      active.push_back(r.active);
      EXPECT_DOUBLE_EQ(r.sigma, 4.975);
    }
    EXPECT_EQ(active, (std::vector<int>{8, 7, 6, 5, 4, 3}));
    for (const auto& p : batch) EXPECT_EQ(p.flags, p1 == 0.0 ? 1u : 0u);
  }
}
