/*
 * Builds repeatable grids of soundings on a tilted, noisy plane and pulls out their flags for
 * comparison.
 */
#include "TestBatches.h"

#include <random>

namespace Vyk::Vestobrin::Test {

std::vector<VESTOBRIN_POINT_ASD> NoisyPlane(int side, double depth, double slopeX, double slopeY, double noise,
                                            uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-noise, noise);
  std::vector<VESTOBRIN_POINT_ASD> batch;
  // GridIndex relies on this order, rows outside and columns inside: with side 10, column 3 of row
  // 2 is element 23.
  for (int row = 0; row < side; ++row)
    for (int col = 0; col < side; ++col) {
      VESTOBRIN_POINT_ASD p{};
      p.id = static_cast<uint32_t>(batch.size());
      p.x = 1000.0 + col;
      p.y = 5000.0 + row;
      // Slopes multiply grid steps, not the offset x and y, so node (0, 0) lies at depth plus
      // jitter.
      p.z = depth + slopeX * col + slopeY * row + jitter(rng);
      p.flags = 0;
      p.horizontalUncertainty = 0.1;
      p.verticalUncertainty = 0.2;
      batch.push_back(p);
    }
  return batch;
}

std::vector<uint32_t> Flags(const std::vector<VESTOBRIN_POINT_ASD>& batch) {
  std::vector<uint32_t> flags;
  for (const auto& p : batch) flags.push_back(p.flags);
  return flags;
}

}  // namespace Vyk::Vestobrin::Test
