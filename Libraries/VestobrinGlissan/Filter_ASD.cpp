#include "SplineFilter.h"

namespace Vestobrin {

// K = r^2 ln r^2 over the normalised plane; 0 for coincident points.
void CFilter_ASD::ComputeKernel() {
  const std::size_t m = m_loaded;
  double* k = m_kernel.data();
  for (std::size_t p = 0; p < m; ++p) {
    k[p * m + p] = 0.0;
    for (std::size_t q = 0; q < p; ++q) {
      const double dx = m_x[p] - m_x[q];
      const double dy = m_y[p] - m_y[q];
      const double r2 = dx * dx + dy * dy;
      const double v = r2 < 1e-50 ? 0.0 : r2 * std::log(r2);
      k[p * m + q] = v;
      k[q * m + p] = v;
    }
  }
}

int CFilter_ASD::Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) {
  if (!Load(count, points)) return 0;
  ComputeKernel();
  if (!RunHorizontalRules()) return 0;
  HandBack(points);
  return 1;
}

}  // namespace Vestobrin
