#include "SplineFilter.h"

#include <algorithm>
#include <new>

namespace Vyk::Vestobrin {

void CSplineFilter::Free() { CSystemLinearEquation::Free(); }

void CSplineFilter::FreeAll() {
  Free();
  m_loaded = 0;
  std::vector<uint32_t>().swap(m_index);
  std::vector<double>().swap(m_x);
  std::vector<double>().swap(m_y);
  std::vector<double>().swap(m_z);
  std::vector<uint8_t>().swap(m_rejected);
  std::vector<double>().swap(m_kernel);
  std::vector<int>().swap(m_active);
  std::vector<sRound>().swap(m_rounds);
}

bool CSplineFilter::Load(uint32_t count, const VESTOBRIN_POINT_ASD* points) {
  m_loaded = 0;
  m_active.clear();
  m_rounds.clear();
  if (count == 0 || points == nullptr) return false;

  std::size_t m = 0;
  for (uint32_t i = 0; i < count; ++i)
    if ((points[i].flags & m_mask) == 0) ++m;
  if (m < 3 || m > kMaxLoadedPoints) return false;

  try {
    // Arrays only grow: resize keeps the capacity of earlier, larger batches.
    m_index.resize(m);
    m_x.resize(m);
    m_y.resize(m);
    m_z.resize(m);
    m_rejected.assign(m, 0);
    m_kernel.resize(m * m);
  } catch (const std::bad_alloc&) {
    return false;
  }

  std::size_t p = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const VESTOBRIN_POINT_ASD& rec = points[i];
    if ((rec.flags & m_mask) != 0) continue;
    const double x = rec.x, y = rec.y, z = rec.z;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    m_index[p] = i;
    m_x[p] = x;
    m_y[p] = y;
    m_z[p] = z;
    ++p;
  }
  m_loaded = m;
  if (!Normalise()) {
    m_loaded = 0;
    return false;
  }
  return true;
}

// x <- (x - x-min) / extent, y <- (y - y-min) / extent, with extent the larger of the two ranges:
// the points keep their shape and fill the unit square along their longer side.
bool CSplineFilter::Normalise() {
  m_xMin = m_yMin = 1e99;
  m_xMax = m_yMax = -1e99;
  for (std::size_t p = 0; p < m_loaded; ++p) {
    m_xMin = std::min(m_xMin, m_x[p]);
    m_xMax = std::max(m_xMax, m_x[p]);
    m_yMin = std::min(m_yMin, m_y[p]);
    m_yMax = std::max(m_yMax, m_y[p]);
  }
  const double extent = std::max(m_xMax - m_xMin, m_yMax - m_yMin);
  if (!(extent > 0.0) || !std::isfinite(extent)) return false;
  for (std::size_t p = 0; p < m_loaded; ++p) {
    m_x[p] = (m_x[p] - m_xMin) / extent;
    m_y[p] = (m_y[p] - m_yMin) / extent;
  }
  return true;
}

int CSplineFilter::CollectActive() {
  m_active.clear();
  for (std::size_t p = 0; p < m_loaded; ++p)
    if (!m_rejected[p]) m_active.push_back(static_cast<int>(p));
  return static_cast<int>(m_active.size());
}

// Row i < n: K(i, j) in column j != i, the smoothing value on the diagonal, then 1, x_i, y_i;
// right-hand side z_i. Rows n..n+2: 1, x_j, y_j across the point columns, a zero 3 x 3 corner and
// a zero right-hand side. The matrix is symmetric, so its columns are filled like its rows.
int CSplineFilter::Build(int n, double smoothing) {
  const int order = n + 3;
  if (n < 0 || static_cast<std::size_t>(n) > m_active.size() || Reserve(order) != 0) return -1;
  const std::size_t N = static_cast<std::size_t>(order);
  double* a = m_matrix.get();
  const int* act = m_active.data();
  for (int c = 0; c < n; ++c) {
    double* col = a + static_cast<std::size_t>(c) * N;
    const std::size_t pc = static_cast<std::size_t>(act[c]);
    const double* row = m_kernel.data() + pc * m_loaded;
    for (int r = 0; r < n; ++r) col[r] = row[act[r]];
    col[c] = smoothing;
    col[n] = 1.0;
    col[n + 1] = m_x[pc];
    col[n + 2] = m_y[pc];
  }
  double* c0 = a + static_cast<std::size_t>(n) * N;
  double* c1 = c0 + N;
  double* c2 = c1 + N;
  for (int r = 0; r < n; ++r) {
    c0[r] = 1.0;
    c1[r] = m_x[act[r]];
    c2[r] = m_y[act[r]];
  }
  for (int r = n; r < order; ++r) c0[r] = c1[r] = c2[r] = 0.0;
  double* b = m_rhs.get();
  for (int r = 0; r < n; ++r) b[r] = m_z[act[r]];
  b[n] = b[n + 1] = b[n + 2] = 0.0;
  return 0;
}

bool CSplineFilter::Fit(double smoothing) {
  const int n = static_cast<int>(m_active.size());
  if (Build(n, smoothing) != 0) return false;
  if (Solve(n) != 0) return false;
  // A pivot that is tiny but not zero can still blow the solution up; such a fit says nothing.
  const double* w = m_rhs.get();
  for (int i = 0; i < n + 3; ++i)
    if (!std::isfinite(w[i])) return false;
  return true;
}

double CSplineFilter::SurfaceValue(std::size_t p) const {
  const std::size_t n = m_active.size();
  const double* w = m_rhs.get();
  const double* row = m_kernel.data() + p * m_loaded;
  const int* act = m_active.data();
  double sum = 0.0;
  for (std::size_t j = 0; j < n; ++j) sum += w[j] * row[act[j]];
  return sum + w[n] + w[n + 1] * m_x[p] + w[n + 2] * m_y[p];
}

double CSplineFilter::MeanActiveZ() const {
  double sum = 0.0;
  for (int p : m_active) sum += m_z[p];
  return sum / static_cast<double>(m_active.size());
}

bool CSplineFilter::RunHorizontalRules() {
  const std::size_t m = m_loaded;
  double lambda = 0.0, sigma = 0.0;

  // First pass: fit, drop the highest, lowest, most positive and most negative residual point,
  // and repeat while the smoothing lambda stays within the spread sigma of the residuals.
  for (;;) {
    const int n = CollectActive();
    if (n == 0) return false;
    lambda = std::fabs(MeanActiveZ() * m_p3 / 100.0);
    if (!Fit(lambda)) return false;

    int hiZ = m_active[0], loZ = m_active[0], hiR = m_active[0], loR = m_active[0];
    double hiZv = m_z[hiZ], loZv = m_z[loZ];
    double hiRv = Residual(hiR), loRv = hiRv;
    double sumSq = 0.0;
    for (int p : m_active) {
      const double r = Residual(p);
      if (m_z[p] > hiZv) { hiZv = m_z[p]; hiZ = p; }
      if (m_z[p] < loZv) { loZv = m_z[p]; loZ = p; }
      if (r > hiRv) { hiRv = r; hiR = p; }
      if (r < loRv) { loRv = r; loR = p; }
      sumSq += r * r;
    }
    sigma = sumSq == 0.0 ? lambda : std::sqrt(sumSq / n);  // n >= 1 here
    m_rejected[hiZ] = m_rejected[loZ] = m_rejected[hiR] = m_rejected[loR] = 1;
    m_rounds.push_back({n, lambda, sigma});
    if (IterationEnds(static_cast<std::size_t>(n), m, lambda, sigma)) break;
  }

  // Every loaded point is judged again against the last fit: 2 lambda or more is a spike.
  for (std::size_t p = 0; p < m; ++p) m_rejected[p] = IsAtOrBeyond(Residual(p), 2.0 * lambda) ? 1 : 0;

  // Second pass on the survivors, smoothed no more than the first pass's spread.
  const int n = CollectActive();
  if (n == 0) return false;
  lambda = std::fabs(MeanActiveZ() * m_p3 / 100.0);
  const double s = std::min(sigma, lambda);
  if (!Fit(s)) return false;
  const double threshold = std::max(m_p2 * s, lambda);
  for (std::size_t p = 0; p < m; ++p) m_rejected[p] = IsBeyond(Residual(p), threshold) ? 1 : 0;
  return true;
}

int CSplineFilter::ExecuteHorizontal(uint32_t count, VESTOBRIN_POINT_ASD* points) {
  if (!Load(count, points)) return 0;
  ComputeKernel();
  if (!RunHorizontalRules()) return 0;
  HandBack(points);
  return 1;
}

bool CSplineFilter::RunVerticalRules(double zMin, double zScale) {
  const std::size_t m = m_loaded;
  double sigma = 0.0;
  for (;;) {
    const int n = CollectActive();
    if (n == 0) return false;
    const double lambda =
        std::fabs((m_p3 / 100.0 * (MeanActiveZ() * zScale + zMin) - zMin) / zScale);
    if (!Fit(m_p2)) return false;

    int hiR = m_active[0], loR = m_active[0];
    double hiRv = Residual(hiR), loRv = hiRv;
    double sumSq = 0.0;
    for (int p : m_active) {
      const double r = Residual(p);
      if (r > hiRv) { hiRv = r; hiR = p; }
      if (r < loRv) { loRv = r; loR = p; }
      sumSq += r * r;
    }
    sigma = (n < 2 || sumSq == 0.0) ? lambda : std::sqrt(sumSq / (n - 1));
    m_rejected[hiR] = m_rejected[loR] = 1;
    m_rounds.push_back({n, lambda, sigma});
    if (IterationEnds(static_cast<std::size_t>(n), m, lambda, sigma)) break;
  }
  const double threshold = m_p1 * sigma;
  for (std::size_t p = 0; p < m; ++p) m_rejected[p] = IsAtOrBeyond(Residual(p), threshold) ? 1 : 0;
  return true;
}

void CSplineFilter::HandBack(VESTOBRIN_POINT_ASD* points) const {
  for (std::size_t p = 0; p < m_loaded; ++p)
    if (m_rejected[p]) points[m_index[p]].flags |= m_mask;
}

}  // namespace Vyk::Vestobrin
