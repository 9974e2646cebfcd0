#include "LibraryTables.h"
#include "SplineFilter.h"

#include <algorithm>

namespace Vyk::Vestobrin {

// As the plane's normalisation, and z <- (z - z-min) / |z-max - z-min| (scale 1 for a flat batch),
// so that heights weigh in the three-dimensional distances on the same unit scale.
bool CFilter_VASD::Normalise() {
  if (!CSplineFilter::Normalise()) return false;
  m_zMin = 1e99;
  m_zMax = -1e99;
  for (std::size_t p = 0; p < m_loaded; ++p) {
    m_zMin = std::min(m_zMin, m_z[p]);
    m_zMax = std::max(m_zMax, m_z[p]);
  }
  m_zScale = std::fabs(m_zMax - m_zMin);
  if (m_zScale == 0.0) m_zScale = 1.0;
  if (!std::isfinite(m_zScale)) return false;
  for (std::size_t p = 0; p < m_loaded; ++p) m_z[p] = (m_z[p] - m_zMin) / m_zScale;
  return true;
}

// K = r^2 T[floor(r^2 1e6)] over x, y and z with the library's logarithm table.
void CFilter_VASD::ComputeKernel() {
  const double* table = LogTable();
  FillKernel([this, table](std::size_t p, std::size_t q) {
    const double dx = m_x[p] - m_x[q];
    const double dy = m_y[p] - m_y[q];
    const double dz = m_z[p] - m_z[q];
    return LogTableKernel(dx * dx + dy * dy + dz * dz, table);
  });
}

int CFilter_VASD::Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) {
  if (LogTable() == nullptr) return 0;
  if (!Load(count, points)) return 0;
  ComputeKernel();
  if (!RunVerticalRules(m_zMin, m_zScale)) return 0;
  HandBack(points);
  return 1;
}

}  // namespace Vyk::Vestobrin
