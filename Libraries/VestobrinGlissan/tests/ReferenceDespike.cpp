/*
 * Works out which points of a batch should be flagged, by fitting smoothing thin-plate splines and
 * rejecting points with large residuals. ReferenceAsd and ReferenceVasd both load the batch into
 * an sReference, which normalises it and fills one kernel matrix, then repeat a round: collect the
 * active points, fit them through sReferenceSpline and SolveDense, and mask the extremes. Judge
 * then replaces those provisional marks, and HandBack merges the outcome into the caller's words.
 * The flags in pts are the state that links the steps: each fit depends on what the step before it
 * marked.
 */
#include "ReferenceDespike.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vyk::Vestobrin::Test {

bool SolveDense(std::vector<std::vector<long double>> m, std::vector<long double>& solution) {
  const std::size_t n = m.size();
  // Records which unknown each column stands for, since full pivoting moves columns as well as
  // rows.
  std::vector<std::size_t> column(n);
  for (std::size_t i = 0; i < n; ++i) column[i] = i;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pr = k, pc = k;
    for (std::size_t i = k; i < n; ++i)
      for (std::size_t j = k; j < n; ++j)
        if (std::fabs(m[i][j]) > std::fabs(m[pr][pc])) pr = i, pc = j;
    // The pivot is the largest element left, so zero here means that the whole remaining block is
    // zero. The solution is left untouched.
    if (m[pr][pc] == 0.0L) return false;
    std::swap(m[k], m[pr]);
    // Rows above k take part too: they still hold values in the columns not yet eliminated.
    for (auto& row : m) std::swap(row[k], row[pc]);
    std::swap(column[k], column[pc]);
    // Clearing the column above the pivot as well as below leaves a diagonal matrix, so no back
    // substitution is needed.
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const long double f = m[i][k] / m[k][k];
      if (f == 0.0L) continue;
      for (std::size_t j = k; j <= n; ++j) m[i][j] -= f * m[k][j];
    }
  }
  solution.assign(n, 0.0L);
  // Undoes the column swaps. For x + 4y = 9, 2x + 3y = 8 the first pivot is 4, column becomes {1,
  // 0}, and the first row's 8 / 4 = 2 goes to solution[1], which is y.
  for (std::size_t k = 0; k < n; ++k) solution[column[k]] = m[k][n] / m[k][k];
  return true;
}

sReferenceSpline::sReferenceSpline(const std::vector<double>& xs, const std::vector<double>& ys,
                                   const std::vector<double>& zs, const std::vector<std::vector<double>>& kernel,
                                   double smoothing)
    : x(xs), y(ys), k(kernel) {
  const std::size_t n = xs.size(), N = n + 3;
  std::vector<std::vector<long double>> m(N, std::vector<long double>(N + 1, 0.0L));
  for (std::size_t i = 0; i < n; ++i) {
    // With the smoothing on the diagonal, row i reads f(i) + smoothing * w_i = z_i, so smoothing 0
    // makes the surface pass through the points.
    for (std::size_t j = 0; j < n; ++j) m[i][j] = i == j ? smoothing : kernel[i][j];
    m[i][n] = 1.0L, m[i][n + 1] = xs[i], m[i][n + 2] = ys[i];
    // These rows, with their zero right-hand side, force the sums of w, w x and w y to 0.
    m[n][i] = 1.0L, m[n + 1][i] = xs[i], m[n + 2][i] = ys[i];
    m[i][N] = zs[i];
  }
  ok = SolveDense(std::move(m), solution);
}

long double sReferenceSpline::Surface(std::size_t p) const {
  const std::size_t n = x.size();
  long double f = solution[n] + solution[n + 1] * x[p] + solution[n + 2] * y[p];
  for (std::size_t j = 0; j < n; ++j)
    if (j != p) f += solution[j] * k[p][j];
  return f;
}

// The cutoff returns the limit at 0, where the product itself would be 0 times minus infinity, a
// NaN.
double PlaneKernel(double r2) { return r2 < 1e-50 ? 0.0 : r2 * std::log(r2); }

double SpaceKernel(double r2) {
  if (r2 < 1e-50) return 0.0;
  // For example, r2 = 2.5e-6 gives index 2 and the result 2.5e-6 * ln(2e-6): only the logarithm's
  // argument is rounded down.
  const double index = std::floor(r2 * 1e6);
  if (index < 1.0 || index > 3000000.0) return 0.0;
  return r2 * std::log(index * 1e-6);
}

namespace {

double Gap(long double a, long double b) {
  // The floor avoids 0 / 0: two zeros give gap 0, an exact tie. As an example, 2.0 against 1.9
  // gives 0.05.
  const long double scale = std::max({std::fabs(a), std::fabs(b), 1e-300L});
  return static_cast<double>(std::fabs(a - b) / scale);
}

// One loaded point with its own flag word, as the rules carry it.
struct sLoaded {
  // Index in the caller's batch; it differs from the position in pts once a flagged record has
  // been left out.
  std::size_t record;
  double x, y, z;
  uint32_t flags;
};

struct sReference {
  std::vector<sLoaded> pts;
  std::vector<std::vector<double>> kernel;  // over all loaded points
  // Must stay the third member: the callers initialise the aggregate as {{}, {}, mask}.
  uint32_t mask;
  double margin = 1e300;

  // Loads the records whose flags & mask are 0 and normalises x and y (and z when asked).
  // false for fewer than three points or zero extent.
  bool Load(const std::vector<VESTOBRIN_POINT_ASD>& batch, bool normaliseZ, double& zMin, double& zScale) {
    for (std::size_t i = 0; i < batch.size(); ++i)
      if ((batch[i].flags & mask) == 0) pts.push_back({i, batch[i].x, batch[i].y, batch[i].z, batch[i].flags});
    if (pts.size() < 3) return false;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0, z0 = pts[0].z, z1 = z0;
    for (const auto& p : pts) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    // One divisor for both axes keeps the horizontal shape: 30 by 20 becomes 1 by 0.667.
    const double extent = std::max(x1 - x0, y1 - y0);
    if (extent <= 0.0) return false;
    zMin = z0;
    // Flat heights would divide by 0; with scale 1 they normalise to 0.
    zScale = z1 - z0 == 0.0 ? 1.0 : std::fabs(z1 - z0);
    for (auto& p : pts) {
      p.x = (p.x - x0) / extent;
      p.y = (p.y - y0) / extent;
      if (normaliseZ) p.z = (p.z - zMin) / zScale;
    }
    kernel.assign(pts.size(), std::vector<double>(pts.size(), 0.0));
    for (std::size_t i = 0; i < pts.size(); ++i)
      for (std::size_t j = 0; j < pts.size(); ++j) {
        if (i == j) continue;
        const double dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y, dz = pts[i].z - pts[j].z;
        kernel[i][j] = normaliseZ ? SpaceKernel(dx * dx + dy * dy + dz * dz) : PlaneKernel(dx * dx + dy * dy);
      }
    return true;
  }

  std::vector<std::size_t> Active() const {
    std::vector<std::size_t> a;
    for (std::size_t i = 0; i < pts.size(); ++i)
      if ((pts[i].flags & mask) == 0) a.push_back(i);
    return a;
  }

  double MeanZ(const std::vector<std::size_t>& active) const {
    double s = 0.0;
    for (std::size_t i : active) s += pts[i].z;
    return s / static_cast<double>(active.size());
  }

  // Residuals z - f of every loaded point against the fit over the active points; false when
  // the system is singular.
  bool Residuals(const std::vector<std::size_t>& active, double smoothing, std::vector<long double>& residual) const {
    std::vector<double> xs, ys, zs;
    for (std::size_t i : active) xs.push_back(pts[i].x), ys.push_back(pts[i].y), zs.push_back(pts[i].z);
    std::vector<std::vector<double>> k(active.size(), std::vector<double>(active.size()));
    for (std::size_t a = 0; a < active.size(); ++a)
      for (std::size_t b = 0; b < active.size(); ++b) k[a][b] = kernel[active[a]][active[b]];
    const sReferenceSpline spline(xs, ys, zs, k, smoothing);
    if (!spline.ok) return false;
    const std::size_t n = active.size();
    residual.assign(pts.size(), 0.0L);
    // Dropped points get a residual too, which lets Judge take them back.
    for (std::size_t p = 0; p < pts.size(); ++p) {
      long double f = spline.solution[n] + spline.solution[n + 1] * pts[p].x + spline.solution[n + 2] * pts[p].y;
      for (std::size_t j = 0; j < n; ++j) f += spline.solution[j] * kernel[p][active[j]];
      residual[p] = pts[p].z - f;
    }
    return true;
  }

  // Every loaded point beyond the threshold (at it too when inclusive) gets the mask; the others lose it.
  void Judge(const std::vector<long double>& residual, long double threshold, bool inclusive) {
    for (std::size_t p = 0; p < pts.size(); ++p) {
      const long double r = std::fabs(residual[p]);
      margin = std::min(margin, Gap(r, threshold));
      const bool reject = inclusive ? r >= threshold : r > threshold;
      // Clearing loses nothing of the caller's, because Load admits only points without mask bits.
      pts[p].flags = reject ? (pts[p].flags | mask) : (pts[p].flags & ~mask);
    }
  }

  // The point with the largest (or, with sign -1, the smallest) value among the active points;
  // the first one wins a tie. Notes how close the runner-up came.
  std::size_t Extreme(const std::vector<std::size_t>& active, const std::vector<long double>& v, int sign) {
    std::size_t best = active[0];
    for (std::size_t i : active)
      if (sign * v[i] > sign * v[best]) best = i;
    for (std::size_t i : active)
      if (i != best) margin = std::min(margin, Gap(v[i], v[best]));
    return best;
  }

  sReferenceRun HandBack(std::vector<uint32_t> flags, int rounds) const {
    for (const auto& p : pts)
      if (p.flags & mask) flags[p.record] |= mask;
    return {1, flags, rounds, margin};
  }
};

std::vector<uint32_t> FlagsOf(const std::vector<VESTOBRIN_POINT_ASD>& batch) {
  std::vector<uint32_t> f;
  for (const auto& p : batch) f.push_back(p.flags);
  return f;
}

}  // namespace

sReferenceRun ReferenceAsd(const std::vector<VESTOBRIN_POINT_ASD>& batch, uint32_t mask, double p2, double p3) {
  // Every early return hands back the caller's flags unchanged, whatever was marked in ref by
  // then.
  const sReferenceRun failed{0, FlagsOf(batch), 0, 1e300};
  sReference ref{{}, {}, mask};
  double zMin = 0.0, zScale = 1.0;
  if (!ref.Load(batch, false, zMin, zScale)) return failed;
  const std::size_t m = ref.pts.size();

  double lambda = 0.0, sigma = 0.0;
  std::vector<long double> residual;
  int rounds = 0;
  for (;;) {
    const auto active = ref.Active();
    if (active.empty()) return failed;
    lambda = std::fabs(ref.MeanZ(active) * p3 / 100.0);
    if (!ref.Residuals(active, lambda, residual)) return failed;
    ++rounds;
    std::vector<long double> heights(m);
    long double sumSq = 0.0L;
    for (std::size_t p = 0; p < m; ++p) heights[p] = ref.pts[p].z;
    for (std::size_t i : active) sumSq += residual[i] * residual[i];
    // All four extremes are picked before any is masked, so they may coincide and a round drops
    // one to four points.
    const std::size_t hiZ = ref.Extreme(active, heights, 1), loZ = ref.Extreme(active, heights, -1);
    const std::size_t hiR = ref.Extreme(active, residual, 1), loR = ref.Extreme(active, residual, -1);
    const std::size_t k = active.size();
    sigma = (k < 1 || sumSq == 0.0L) ? lambda : static_cast<double>(std::sqrt(sumSq / k));
    for (std::size_t p : {hiZ, loZ, hiR, loR}) ref.pts[p].flags |= mask;
    // Tests the count from before this round's drop: of 49 points, 25 active continue and 24 end
    // the pass. As each round drops at least one point, the loop terminates.
    if (static_cast<double>(active.size()) < 0.5 * static_cast<double>(m)) break;
    ref.margin = std::min(ref.margin, Gap(lambda, sigma));
    if (lambda > sigma) break;
  }
  ref.Judge(residual, 2.0L * lambda, true);

  const auto active = ref.Active();
  if (active.empty()) return failed;
  lambda = std::fabs(ref.MeanZ(active) * p3 / 100.0);
  // For sigma 0.04, lambda 0.1 and p2 2, s is 0.04 and the threshold below is max(0.08, 0.1) =
  // 0.1.
  const double s = std::min(sigma, lambda);
  if (!ref.Residuals(active, s, residual)) return failed;
  ref.Judge(residual, std::max(p2 * s, lambda), false);
  return ref.HandBack(FlagsOf(batch), rounds);
}

sReferenceRun ReferenceVasd(const std::vector<VESTOBRIN_POINT_ASD>& batch, uint32_t mask, double p1, double p2,
                            double p3) {
  const sReferenceRun failed{0, FlagsOf(batch), 0, 1e300};
  sReference ref{{}, {}, mask};
  double zMin = 0.0, zScale = 1.0;
  if (!ref.Load(batch, true, zMin, zScale)) return failed;
  const std::size_t m = ref.pts.size();

  double sigma = 0.0;
  std::vector<long double> residual;
  int rounds = 0;
  for (;;) {
    const auto active = ref.Active();
    if (active.empty()) return failed;
    // Takes p3 percent of the mean in original units, then normalises it. With zMin 20, zScale 2,
    // mean 0.5 and p3 0.5: 21 gives 0.105, and |0.105 - 20| / 2 = 9.9475.
    const double lambda = std::fabs((p3 / 100.0 * (ref.MeanZ(active) * zScale + zMin) - zMin) / zScale);
    // Here p2 is the smoothing itself, the same in every round, whereas ReferenceAsd uses it as a
    // threshold factor.
    if (!ref.Residuals(active, p2, residual)) return failed;
    ++rounds;
    long double sumSq = 0.0L;
    for (std::size_t i : active) sumSq += residual[i] * residual[i];
    const std::size_t hiR = ref.Extreme(active, residual, 1), loR = ref.Extreme(active, residual, -1);
    const std::size_t k = active.size();
    // Divides by k - 1, where ReferenceAsd divides by k. Residuals that are all 0 make sigma equal
    // lambda, which repeats the pass.
    sigma = (k < 2 || sumSq == 0.0L) ? lambda : static_cast<double>(std::sqrt(sumSq / (k - 1)));
    ref.pts[hiR].flags |= mask;
    ref.pts[loR].flags |= mask;
    if (static_cast<double>(active.size()) < 0.5 * static_cast<double>(m)) break;
    ref.margin = std::min(ref.margin, Gap(lambda, sigma));
    if (lambda > sigma) break;
  }
  // Uses the last round's fit and sigma; there is no second fit, so these marks are final.
  ref.Judge(residual, static_cast<long double>(p1) * sigma, true);
  return ref.HandBack(FlagsOf(batch), rounds);
}

}  // namespace Vyk::Vestobrin::Test
