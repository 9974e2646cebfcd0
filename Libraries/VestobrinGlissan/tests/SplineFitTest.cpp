// The spline fit and its rejection rules, driven on the filter classes directly.
#include "SplineFilter.h"
#include "TestBatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Vestobrin;
using namespace VestobrinTest;

namespace {

// Smoothing thin-plate spline solved independently: the system written out from the raw
// coordinates and solved by Gauss-Jordan elimination with full pivoting in long double.
struct sReferenceSpline {
  std::vector<double> x, y, z;
  std::vector<long double> solution;  // w_1..w_n, a0, a1, a2

  sReferenceSpline(const std::vector<VESTOBRIN_POINT_ASD>& pts, double smoothing) {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const auto& p : pts) {  // fields copied out: the record is packed
      const double px = p.x, py = p.y;
      xmin = std::min(xmin, px), xmax = std::max(xmax, px);
      ymin = std::min(ymin, py), ymax = std::max(ymax, py);
    }
    const double extent = std::max(xmax - xmin, ymax - ymin);
    for (const auto& p : pts) {
      const double px = p.x, py = p.y, pz = p.z;
      x.push_back((px - xmin) / extent);
      y.push_back((py - ymin) / extent);
      z.push_back(pz);
    }
    const int n = static_cast<int>(pts.size()), N = n + 3;
    std::vector<std::vector<long double>> m(N, std::vector<long double>(N + 1, 0.0L));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) m[i][j] = i == j ? smoothing : K(i, j);
      m[i][n] = 1, m[i][n + 1] = x[i], m[i][n + 2] = y[i];
      m[n][i] = 1, m[n + 1][i] = x[i], m[n + 2][i] = y[i];
      m[i][N] = z[i];
    }
    std::vector<int> column(N);
    for (int i = 0; i < N; ++i) column[i] = i;
    for (int k = 0; k < N; ++k) {
      int pr = k, pc = k;
      for (int i = k; i < N; ++i)
        for (int j = k; j < N; ++j)
          if (std::fabs(m[i][j]) > std::fabs(m[pr][pc])) pr = i, pc = j;
      std::swap(m[k], m[pr]);
      for (auto& row : m) std::swap(row[k], row[pc]);
      std::swap(column[k], column[pc]);
      for (int i = 0; i < N; ++i) {
        if (i == k) continue;
        const long double f = m[i][k] / m[k][k];
        for (int j = k; j <= N; ++j) m[i][j] -= f * m[k][j];
      }
    }
    solution.assign(N, 0.0L);
    for (int k = 0; k < N; ++k) solution[column[k]] = m[k][N] / m[k][k];
  }
  double K(int i, int j) const {
    const double r2 = (x[i] - x[j]) * (x[i] - x[j]) + (y[i] - y[j]) * (y[i] - y[j]);
    return r2 < 1e-50 ? 0.0 : r2 * std::log(r2);
  }
  double Surface(int p) const {
    const int n = static_cast<int>(x.size());
    long double f = solution[n] + solution[n + 1] * x[p] + solution[n + 2] * y[p];
    for (int j = 0; j < n; ++j) f += solution[j] * K(p, j);
    return static_cast<double>(f);
  }
};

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
    const sReferenceSpline ref(batch, smoothing);

    double largest = 0.0;
    for (long double w : ref.solution) largest = std::max(largest, static_cast<double>(std::fabs(w)));
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(f.RightHandSide()[i], static_cast<double>(ref.solution[i]), 1e-9 * largest) << "unknown " << i;
    for (int p = 0; p < 9; ++p) {
      EXPECT_NEAR(f.SurfaceValue(p), ref.Surface(p), 1e-9 * std::fabs(ref.Surface(p))) << "point " << p;
      // The smoothing spline's residual is the smoothing times the point's weight.
      EXPECT_NEAR(f.Residual(p), smoothing * f.RightHandSide()[p], 1e-9);
    }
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
