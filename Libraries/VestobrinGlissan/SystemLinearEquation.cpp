#include "SystemLinearEquation.h"

#include <cmath>
#include <new>

namespace Vyk::Vestobrin {

int CSystemLinearEquation::Reserve(int order) {
  if (order <= m_capacity) return 0;
  Free();
  if (order <= 0) return -1;
  const std::size_t n = static_cast<std::size_t>(order);
  m_matrix.reset(new (std::nothrow) double[n * n]);
  m_rhs.reset(new (std::nothrow) double[n]);
  m_work.reset(new (std::nothrow) double[n]);
  m_pivots.reset(new (std::nothrow) int[n]);
  if (!m_matrix || !m_rhs || !m_work || !m_pivots) {
    Free();
    return -1;
  }
  m_capacity = order;
  return 0;
}

void CSystemLinearEquation::Free() {
  m_matrix.reset();
  m_rhs.reset();
  m_work.reset();
  m_pivots.reset();
  m_capacity = 0;
}

int CSystemLinearEquation::Solve(int n) {
  const int order = n + 3;
  if (n < 0 || order > m_capacity) return -1;
  if (Factor(m_matrix.get(), order, m_pivots.get()) != 0) return -1;
  SolveFactored(m_matrix.get(), order, m_pivots.get(), m_rhs.get());
  return 0;
}

// DGEFA: for each column k, the pivot is the first element of largest magnitude at or below
// the diagonal; it is swapped onto the diagonal, the multipliers below it are scaled by
// -1/pivot, and every later column is swapped the same way and updated by an axpy. A zero pivot
// is recorded and the column skipped, as LINPACK does.
// The elimination is compiled twice, for AVX2 and for the baseline, and the loader picks the
// one the processor runs. Neither version contracts to fused multiply-adds, so both give the
// same bits.
__attribute__((target_clones("avx2", "default")))
int CSystemLinearEquation::Factor(double* a, int order, int* pivots) {
  const std::size_t n = static_cast<std::size_t>(order);
  int info = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    double* __restrict colK = a + k * n;
    std::size_t l = k;
    double largest = std::fabs(colK[k]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double v = std::fabs(colK[i]);
      if (v > largest) {
        largest = v;
        l = i;
      }
    }
    pivots[k] = static_cast<int>(l);
    if (colK[l] == 0.0) {
      info = static_cast<int>(k + 1);
      continue;
    }
    if (l != k) {
      const double t = colK[l];
      colK[l] = colK[k];
      colK[k] = t;
    }
    const double scale = -1.0 / colK[k];
    for (std::size_t i = k + 1; i < n; ++i) colK[i] *= scale;
    // Later columns: swap row l into row k, then colJ += t * colK below the diagonal. Four
    // columns share one pass over colK; each element still gets exactly its one update, and a
    // column whose factor is zero is left alone, as daxpy returns at once for a zero factor.
    std::size_t j = k + 1;
    for (; j + 3 < n; j += 4) {
      double* __restrict c0 = a + j * n;
      double* __restrict c1 = c0 + n;
      double* __restrict c2 = c1 + n;
      double* __restrict c3 = c2 + n;
      const double t0 = c0[l], t1 = c1[l], t2 = c2[l], t3 = c3[l];
      if (l != k) {
        c0[l] = c0[k], c0[k] = t0;
        c1[l] = c1[k], c1[k] = t1;
        c2[l] = c2[k], c2[k] = t2;
        c3[l] = c3[k], c3[k] = t3;
      }
      if (t0 != 0.0 && t1 != 0.0 && t2 != 0.0 && t3 != 0.0) {
        for (std::size_t i = k + 1; i < n; ++i) {
          const double v = colK[i];
          c0[i] += t0 * v;
          c1[i] += t1 * v;
          c2[i] += t2 * v;
          c3[i] += t3 * v;
        }
      } else {
        double* cols[4] = {c0, c1, c2, c3};
        const double ts[4] = {t0, t1, t2, t3};
        for (int c = 0; c < 4; ++c) {
          if (ts[c] == 0.0) continue;
          double* __restrict col = cols[c];
          for (std::size_t i = k + 1; i < n; ++i) col[i] += ts[c] * colK[i];
        }
      }
    }
    for (; j < n; ++j) {
      double* __restrict colJ = a + j * n;
      const double t = colJ[l];
      if (l != k) {
        colJ[l] = colJ[k];
        colJ[k] = t;
      }
      if (t == 0.0) continue;
      for (std::size_t i = k + 1; i < n; ++i) colJ[i] += t * colK[i];
    }
  }
  if (n > 0) {
    pivots[n - 1] = static_cast<int>(n - 1);
    if (a[(n - 1) * n + (n - 1)] == 0.0) info = order;
  }
  return info;
}

// DGESL without transposition: apply the row swaps and multipliers to b (forward), then solve
// the upper triangle column by column (backward).
__attribute__((target_clones("avx2", "default")))
void CSystemLinearEquation::SolveFactored(const double* a, int order, const int* pivots, double* b) {
  const std::size_t n = static_cast<std::size_t>(order);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double* __restrict colK = a + k * n;
    const std::size_t l = static_cast<std::size_t>(pivots[k]);
    const double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    if (t == 0.0) continue;
    for (std::size_t i = k + 1; i < n; ++i) b[i] += t * colK[i];
  }
  for (std::size_t kb = 0; kb < n; ++kb) {
    const std::size_t k = n - 1 - kb;
    const double* __restrict colK = a + k * n;
    b[k] /= colK[k];
    const double t = -b[k];
    if (t == 0.0) continue;
    for (std::size_t i = 0; i < k; ++i) b[i] += t * colK[i];
  }
}

}  // namespace Vyk::Vestobrin
