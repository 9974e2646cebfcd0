/*
 * Turns the variances of one shared error model into 95 % figures for single footprints. The model
 * is filled from the outside in: a system's error budget, then a ping's input, then a footprint's
 * offset. A result therefore rests on the last system and ping set before it, so the calls must
 * keep that order.
 */
#include "FootprintTpe.h"

#include <cmath>

#include "Ping.h"
#include "System.h"

namespace Vyk::KVD2 {

CFootprintTpe::CFootprintTpe() { m_model.SetModel(2); }

void CFootprintTpe::SetSystem(const CSystem& system) {
  m_model.SetModel(2);
  m_model.SetErrorBudget(system.GetErrorBudget().data());
}

void CFootprintTpe::SetPing(const CPing& ping) {
  const auto input = ping.GetTpuInput().Decode();
  const double values[6] = {input.soundVelocity, input.horizontalTpu, input.verticalTpu,
                            input.roll,          input.pitch,         input.heading};
  // The decoded angles are radians already: they go in as they are, not through
  // SetTpuInputEntry, which takes degrees.
  for (int k = 0; k < 6; ++k) m_model.SetTpuInputInternal(k + 1, values[k]);
  m_model.Invalidate();
}

void CFootprintTpe::Compute(const CPing& ping, std::size_t f, double& horizontal95, double& vertical95) {
  const sMetres offset = ping.GetRawFootprintOffset(f);
  m_model.Compute(offset.x, offset.y, offset.z);
  const double h = m_model.GetHorizontalVariance();
  const double v = m_model.GetVerticalVariance();
  // The test h >= 0 is false for NaN too, so a NaN variance takes the -999 path like a negative
  // one.
  horizontal95 = ScaleToConfidence95(h >= 0 ? std::sqrt(h) : -999.0, 2);
  vertical95 = ScaleToConfidence95(v >= 0 ? std::sqrt(v) : -999.0, 1);
}

}  // namespace Vyk::KVD2
