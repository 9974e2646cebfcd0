#include "LibraryTables.h"
#include "SplineFilter.h"

namespace Vyk::Vestobrin {

// K = r^2 ln r^2 over the normalised plane; 0 for coincident points.
void CFilter_ASD::ComputeKernel() {
  FillKernel([this](std::size_t p, std::size_t q) {
    const double dx = m_x[p] - m_x[q];
    const double dy = m_y[p] - m_y[q];
    return ThinPlateKernel(dx * dx + dy * dy);
  });
}

int CFilter_ASD::Execute(uint32_t count, VESTOBRIN_POINT_ASD* points) { return ExecuteHorizontal(count, points); }

}  // namespace Vyk::Vestobrin
