#pragma once
// The node tables of the two grids, generated at build time from data/GEODEMIN.txt and
// data/NZ97.txt (cmake/GeoidTables.cmake). Rows run from the northernmost latitude down to the
// southernmost, columns from west to east. A node's value in metres is integer / 1000 + 44; an
// integer below -9998 (the files write -9999) marks a node without data.

#include <cstdint>

namespace Vyk::GeoidDutch {

inline constexpr int kGeodeminRows = 64;
inline constexpr int kGeodeminColumns = 52;
inline constexpr int kNz97Rows = 80;
inline constexpr int kNz97Columns = 66;

extern const int32_t kGeodeminTable[kGeodeminRows * kGeodeminColumns];
extern const int32_t kNz97Table[kNz97Rows * kNz97Columns];

}  // namespace Vyk::GeoidDutch
