#pragma once
// For the grid command tests: the record of the cell holding a point.

#include <cstdint>
#include <vector>

#include "VYKGrid.h"

namespace Vyk::Test {

// The record of layer's cell at level holding (x, y); zero bytes when its partition does not exist.
inline std::vector<uint8_t> RecordAt(Vyk::CVYKGrid& grid, int layer, int level, double x, double y) {
  int32_t column, row;
  int cx, cy;
  grid.GetPartitionIndex(level, x, y, column, row);
  grid.GetCellIndex(level, x, y, column, row, cx, cy);
  std::vector<uint8_t> record(static_cast<std::size_t>(grid.GetRecordSize(layer)));
  grid.ReadRecord(layer, level, column, row, cx, cy, record.data());
  return record;
}

}  // namespace Vyk::Test
