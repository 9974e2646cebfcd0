#include "LibraryTables.h"
#include "SplineFilter.h"

namespace Vyk::Vestobrin {

// Beam and ping numbers are placed on the frame grid: coordinate / 30. Whole numbers inside the
// grid read their kernel from the frame table; others are computed.
bool CFilter_LL::Normalise() {
  m_beam.resize(m_loaded);
  m_ping.resize(m_loaded);
  for (std::size_t p = 0; p < m_loaded; ++p) {
    const double bx = m_x[p], py = m_y[p];
    const bool onGrid = bx >= 0.0 && bx < kFrameGrid && py >= 0.0 && py < kFrameGrid &&
                        bx == std::floor(bx) && py == std::floor(py);
    m_beam[p] = onGrid ? static_cast<int>(bx) : -1;
    m_ping[p] = onGrid ? static_cast<int>(py) : -1;
    m_x[p] = bx / kFrameGrid;
    m_y[p] = py / kFrameGrid;
  }
  return true;
}

void CFilter_LL::ComputeKernel() {
  const float* table = FrameKernelTable();
  FillKernel([this, table](std::size_t p, std::size_t q) -> double {
    if (table && m_beam[p] >= 0 && m_beam[q] >= 0)
      return table[FrameKernelIndex(m_beam[p], m_ping[p], m_beam[q], m_ping[q])];
    const double dx = m_x[p] - m_x[q];
    const double dy = m_y[p] - m_y[q];
    return ThinPlateKernel(dx * dx + dy * dy);
  });
}

int CFilter_LL::Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) { return ExecuteHorizontal(count, points); }

}  // namespace Vyk::Vestobrin
