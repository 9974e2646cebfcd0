// Small synthetic batches of soundings for the despike tests.
#pragma once

#include "VestobrinGlissan.h"

#include <cstdint>
#include <vector>

namespace Vyk::Vestobrin::Test {

// A side x side grid (spacing 1 m) on the plane z = depth + slopeX x + slopeY y, with uniform
// noise of +-noise, from a fixed seed. Ids are the batch indexes; flags 0.
std::vector<VESTOBRIN_POINT_ASD> NoisyPlane(int side, double depth, double slopeX, double slopeY, double noise,
                                            uint32_t seed);

// Index of the grid node (column, row) in a NoisyPlane batch.
inline std::size_t GridIndex(int side, int column, int row) { return static_cast<std::size_t>(row * side + column); }

// The flags of a batch, for before/after comparisons.
std::vector<uint32_t> Flags(const std::vector<VESTOBRIN_POINT_ASD>& batch);

}  // namespace Vyk::Vestobrin::Test
