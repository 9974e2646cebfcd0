// Heights from the two built-in grids.
//
// A point within 0.05 of a node in index units on both axes takes that node's value. Any other
// point is interpolated from the 4 x 4 nodes of columns c - 1 .. c + 2 and rows r - 1 .. r + 2
// around its cell (c, r: the cell's south-west node, counted from the west and from the south)
// with the cubic convolution weights of Catmull-Rom, which reproduce any quadratic surface, so a
// smooth geoid keeps its curvature between nodes. The whole window must lie in the grid and hold
// data; the library never extrapolates and never fills a missing node.
#include "GeoidGrid.h"

#include "GeoidTables.h"

#include <cmath>

namespace Vyk::GeoidDutch {

const sGeoidGrid kGeodemin = {kGeodeminTable, kGeodeminRows, kGeodeminColumns,
                              50.525, 53.675, 3.2083333333333333, 7.4583333333333333, true};
const sGeoidGrid kNz97 = {kNz97Table, kNz97Rows, kNz97Columns,
                          51.025, 54.975, 2.5416666666666667, 7.9583333333333333, false};

namespace {

// Integers below this mark nodes without data.
constexpr int32_t kMissingLimit = -9998;

// A point closer than this to a node, in index units on both axes, takes the node's value.
constexpr double kNodeTolerance = 0.05;

// The value in metres of the node at `column` (from the west) and `row` (from the south); false
// when it lies outside the grid or holds no data.
bool NodeValue(const sGeoidGrid& grid, int column, int row, double& value) {
  if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return false;
  const int32_t stored = grid.table[(grid.rows - 1 - row) * grid.columns + column];
  if (stored < kMissingLimit) return false;
  value = stored / 1000.0 + 44.0;
  if (grid.linearCorrection) {
    const double latitude = grid.southLatitude + row * kLatitudeStep;
    const double longitude = grid.westLongitude + column * kLongitudeStep;
    value += -0.5082 - 0.0414 * (latitude - 52.0) + 0.0529 * (longitude - 5.0);
  }
  return true;
}

// The cubic convolution weights of the nodes at -1, 0, +1 and +2 for a fraction t in [0, 1).
void CubicWeights(double t, double weights[4]) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  weights[0] = -0.5 * t3 + t2 - 0.5 * t;
  weights[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
  weights[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
  weights[3] = 0.5 * t3 - 0.5 * t2;
}

}  // namespace

bool GridHeight(const sGeoidGrid& grid, double latitude, double longitude, double& height) {
  const double u = (longitude - grid.westLongitude) / kLongitudeStep;
  const double w = (latitude - grid.southLatitude) / kLatitudeStep;
  // Far outside (and NaN) fails before any index is formed, so no conversion can overflow.
  if (!(u > -2.0 && u < grid.columns + 1.0 && w > -2.0 && w < grid.rows + 1.0)) return false;

  const double nearU = u + kNodeTolerance;
  const double nearW = w + kNodeTolerance;
  if (nearU - std::floor(nearU) < 2 * kNodeTolerance && nearW - std::floor(nearW) < 2 * kNodeTolerance) {
    return NodeValue(grid, static_cast<int>(std::floor(nearU)), static_cast<int>(std::floor(nearW)), height);
  }

  const int column = static_cast<int>(std::floor(u));
  const int row = static_cast<int>(std::floor(w));
  if (column - 1 < 0 || column + 2 >= grid.columns || row - 1 < 0 || row + 2 >= grid.rows) return false;

  double columnWeights[4];
  double rowWeights[4];
  CubicWeights(u - column, columnWeights);
  CubicWeights(w - row, rowWeights);
  double sum = 0.0;
  for (int j = 0; j < 4; ++j) {
    double rowSum = 0.0;
    for (int i = 0; i < 4; ++i) {
      double node = 0.0;
      if (!NodeValue(grid, column - 1 + i, row - 1 + j, node)) return false;
      rowSum += columnWeights[i] * node;
    }
    sum += rowWeights[j] * rowSum;
  }
  height = sum;
  return true;
}

int GridExtents(const sGeoidGrid& grid, double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                double* minimumLongitude, double* maximumLongitude, double* spacingLongitude) {
  if (minimumLatitude) *minimumLatitude = grid.southLatitude;
  if (maximumLatitude) *maximumLatitude = grid.northLatitude;
  if (spacingLatitude) *spacingLatitude = kLatitudeStep;
  if (minimumLongitude) *minimumLongitude = grid.westLongitude;
  if (maximumLongitude) *maximumLongitude = grid.eastLongitude;
  if (spacingLongitude) *spacingLongitude = kLongitudeStep;
  return grid.rows * grid.columns;
}

}  // namespace Vyk::GeoidDutch
