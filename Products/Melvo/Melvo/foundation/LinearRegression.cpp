/*
 * Fits a line from running sums, so the points themselves are not kept and more can follow a fit.
 * Slope, intercept and estimates reflect the last Compute, not points added since.
 */
#include "LinearRegression.h"

#include <cmath>
#include <limits>

namespace Vyk {

CLinearRegression::CLinearRegression(const sPair* pairs, int32_t count) {
  for (int32_t i = 0; pairs != nullptr && i < count; ++i) AddPoint(pairs[i].x, pairs[i].y);
}

void CLinearRegression::AddPoint(double x, double y) {
  ++m_count;
  m_sumX += x;
  m_sumY += y;
  m_sumXX += x * x;
  m_sumYY += y * y;
  m_sumXY += x * y;
}

void CLinearRegression::Compute() {
  const double n = m_count;
  if (m_count <= 2) return;
  // Zero when every x is the same, as a vertical line has no slope.
  const double d = n * m_sumXX - m_sumX * m_sumX;
  if (std::fabs(d) <= std::numeric_limits<double>::epsilon()) {
    m_intercept = m_slope = m_r2 = m_r = m_standardError = 0;
    return;
  }
  m_slope = (n * m_sumXY - m_sumX * m_sumY) / d;
  m_intercept = (m_sumY - m_sumX * m_slope) / n;
  // The part of the spread in y that the line explains; sst is the whole.
  const double ssr = (m_sumXY - m_sumX * m_sumY / n) * m_slope;
  const double sst = m_sumYY - m_sumY * m_sumY / n;
  m_r2 = ssr / sst;
  m_r = std::sqrt(m_r2);
  m_standardError = std::sqrt((sst - ssr) / (n - 2));
}

}  // namespace Vyk
