// A second, deliberately plain implementation of the despike rules, for comparing against the
// library. It shares no code with it: its own loading and normalisation, its own kernels (the
// vertical one takes logarithms directly instead of reading a table), systems written out row by
// row and solved by Gauss-Jordan elimination with full pivoting in long double, and flag words
// carried as the rules describe them (the mask set and cleared on the loaded points' own flags).
#pragma once

#include "VestobrinGlissan.h"

#include <cstdint>
#include <vector>

namespace Vyk::Vestobrin::Test {

// Solves the augmented system m (N rows of N + 1 values) by Gauss-Jordan elimination with full
// pivoting. false when a pivot is exactly zero (a singular system).
bool SolveDense(std::vector<std::vector<long double>> m, std::vector<long double>& solution);

// The smoothing thin-plate spline through points (x, y, z) with kernel matrix k (k[i][i] unused):
// row i holds k[i][j] for j != i, the smoothing on the diagonal, then 1, x_i, y_i; the three
// polynomial rows follow with a zero corner. The solution holds w_1..w_n, a0, a1, a2.
struct sReferenceSpline {
  std::vector<double> x, y;
  std::vector<std::vector<double>> k;  // k[p][j]: kernel between point p and fitted point j
  std::vector<long double> solution;
  bool ok = false;

  sReferenceSpline(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& zs,
                   const std::vector<std::vector<double>>& kernel, double smoothing);
  // Surface value at a fitted point p.
  long double Surface(std::size_t p) const;
};

// Result of a reference run.
struct sReferenceRun {
  int result = 0;                // 1 or 0, as the library's ExecuteFilter
  std::vector<uint32_t> flags;   // the caller's flag words afterwards
  int rounds = 0;                // rounds of the iterative pass
  // The smallest relative gap seen at a decision that rounding could tip: a residual against a
  // threshold, lambda against sigma, or the two largest (smallest) residuals of a round. A
  // comparison with the library is meaningful only when this is well above rounding.
  double margin = 1e300;
};

// The horizontal rules with the library's defaults (p3 0.5 unless given).
sReferenceRun ReferenceAsd(const std::vector<VESTOBRIN_POINT_ASD>& batch, uint32_t mask, double p2, double p3 = 0.5);
// The vertical rules.
sReferenceRun ReferenceVasd(const std::vector<VESTOBRIN_POINT_ASD>& batch, uint32_t mask, double p1, double p2,
                            double p3);

// Thin-plate kernels written out: r^2 ln r^2, and r^2 ln(floor(r^2 1e6) 1e-6) with 0 for index 0
// and for indexes above 3,000,000; both 0 below 1e-50.
double PlaneKernel(double r2);
double SpaceKernel(double r2);

}  // namespace Vyk::Vestobrin::Test
