#pragma once
// The synthetic grids the tests build the library over: on each grid a quadratic surface in the
// node indices (integers, in millimetres), which cubic convolution reproduces exactly between
// nodes, with a few nodes without data. Columns count from the west, rows from the south, as the
// library counts them; the table writer turns the rows north side up.

#include "GeoidTables.h"

#include <cstdint>

namespace Vyk::GeoidDutch::Test {

struct sNode {
  int column;
  int row;  // from the south
};

struct sSyntheticGrid {
  const char* name;
  int rows;
  int columns;
  // Surface: a cc c^2 + a_rr r^2 + a_cr c r + a_c c + a_r r + a_0 (millimetres). Positive
  // definite quadratic part, so no node falls below the missing-data mark.
  double cc, rr, cr, c, r, constant;
  sNode holes[2];
};

inline constexpr sSyntheticGrid kSyntheticGeodemin = {
    "GEODEMIN", kGeodeminRows, kGeodeminColumns, 1, 1, -1, 3, -2, 500, {{20, 30}, {0, 0}}};
inline constexpr sSyntheticGrid kSyntheticNz97 = {
    "NZ97", kNz97Rows, kNz97Columns, 2, 1, -1, -5, 4, 1500, {{40, 10}, {65, 79}}};

// The surface in millimetres at fractional indices.
inline double SurfaceMillimetres(const sSyntheticGrid& grid, double column, double row) {
  return grid.cc * column * column + grid.rr * row * row + grid.cr * column * row + grid.c * column +
         grid.r * row + grid.constant;
}

inline bool IsHole(const sSyntheticGrid& grid, int column, int row) {
  for (const sNode& hole : grid.holes) {
    if (hole.column == column && hole.row == row) return true;
  }
  return false;
}

// The integer the table holds for a node.
inline int32_t StoredValue(const sSyntheticGrid& grid, int column, int row) {
  return IsHole(grid, column, row) ? -9999 : static_cast<int32_t>(SurfaceMillimetres(grid, column, row));
}

}  // namespace Vyk::GeoidDutch::Test
