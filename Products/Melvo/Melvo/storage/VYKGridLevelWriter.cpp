/*
 * Turns a stream of points into cell records and derives coarser levels from finer ones. For each
 * level it fills, Add keeps the record of the cell last hit in m_pending and adds values in memory
 * while points stay in that cell; a point in another cell makes WritePending store the old record
 * before the new one is read. Finish stores what is left. It has to come before RebuildLevels,
 * which aggregates the grid's records of one level into the next coarser one and does not look at
 * pending ones.
 */
#include "VYKGridLevelWriter.h"

#include <cmath>
#include <cstdio>

#include "IProgress.h"

namespace Vyk {

CVYKGridLevelWriter::CVYKGridLevelWriter(CVYKGrid& grid, int layer, int level) : m_grid(grid), m_layer(layer) {
  if (level == kAllLevels) m_firstLevel = 0, m_lastLevel = kGridLevels - 1;
  else m_firstLevel = m_lastLevel = level;
  const CVYKGridCodec& codec = grid.GetLayerCodec(layer);
  for (auto& p : m_pending) {
    p.codec = codec;
    p.codec.AllocateRecords(1);
  }
}

CVYKGridLevelWriter::~CVYKGridLevelWriter() {
  try {
    // An exception leaving the destructor would end the program, so it is dropped here.
    Finish();
  } catch (...) {
  }
}

bool CVYKGridLevelWriter::WritePending(int level) {
  sPending& p = m_pending[level];
  if (p.column < 0 || p.row < 0 || p.cellColumn < 0 || p.cellRow < 0) return true;
  const bool ok = m_grid.WriteRecord(m_layer, level, p.column, p.row, p.cellColumn, p.cellRow, p.codec.Record());
  // Cleared even after a failed write: the record is not tried again, and m_failed keeps the
  // failure for Finish.
  p.column = p.row = -1;
  p.cellColumn = p.cellRow = -1;
  if (!ok) m_failed = true;
  return ok;
}

bool CVYKGridLevelWriter::Add(double x, double y, const sGridValue& value) {
  if (!m_grid.IsLayer(m_layer) || m_firstLevel < 0 || m_lastLevel >= kGridLevels) return false;
  if (!m_grid.IsOriginSet() && !m_grid.SetOrigin(x, y, true)) return false;
  if (m_base <= 0) {  // the grid's geometry, fixed once its origin is set
    double ox, oy;
    m_grid.GetOrigin(ox, oy);
    m_base = m_grid.GetBaseCellSize();
    m_westOrigin = ox - m_grid.GetIndexOffsetX();
    m_southOrigin = oy;
  }
  // Global level-0 cell indices from the origin; the cell of level L is their floor divided by
  // F(L), its partition that divided by 32 again. Points outside the partition index range
  // 0..65535 are refused rather than clamped into the edge partition.
  const double qx = (x - m_westOrigin) / m_base, qy = (y - m_southOrigin) / m_base;
  constexpr double kLow = -32768.0 * 32, kHigh = 32768.0 * 32;  // level-0 cells of columns 0..65535
  // Written as a negated conjunction so that NaN, which fails every comparison, is refused too,
  // before the casts to integers.
  if (!(qx >= kLow && qx < kHigh && qy >= kLow && qy < kHigh)) {
    ++m_refused;
    return false;
  }
  // For -0.25 the cast gives 0, which is greater, so 1 is subtracted and the cell index is -1.
  int64_t gx = static_cast<int64_t>(qx), gy = static_cast<int64_t>(qy);  // toward zero, then down
  gx -= qx < static_cast<double>(gx);
  gy -= qy < static_cast<double>(gy);
  for (int level = m_firstLevel; level <= m_lastLevel; ++level) {
    // Floor divisions by powers of two: arithmetic shifts.
    const int shift = kGridLevelShifts[level];
    const int64_t lx = gx >> shift, ly = gy >> shift;
    // With gx = -1 and a shift of 2, lx is -1, the column is -4 + 32768 = 32764 and the cell is
    // 31, the easternmost one of the partition just west of the centre column.
    const int32_t column = static_cast<int32_t>(((lx >> 5) << shift) + Grid::kCentreIndex);
    const int32_t row = static_cast<int32_t>(((ly >> 5) << shift) + Grid::kCentreIndex);
    const int cx = static_cast<int>(lx & 31), cy = static_cast<int>(ly & 31);
    sPending& p = m_pending[level];
    if (p.column != column || p.row != row || p.cellColumn != cx || p.cellRow != cy) {
      if (!WritePending(level)) return false;
      // Starts from what the grid already holds for the cell, so that new values add to earlier
      // ones instead of replacing them.
      m_grid.ReadRecord(m_layer, level, column, row, cx, cy, p.codec.Record());
      p.column = column, p.row = row, p.cellColumn = cx, p.cellRow = cy;
      const double s = m_grid.GetCellSize(level);
      m_grid.GetPartitionOrigin(level, column, row, p.frame.west, p.frame.south);
      p.frame.west += s * cx;
      p.frame.south += s * cy;
      p.frame.size = s;
    }
    p.codec.AddValue(p.codec.Record(), p.frame, x, y, value);
  }
  return true;
}

bool CVYKGridLevelWriter::Finish() {
  for (int level = 0; level < kGridLevels; ++level) WritePending(level);
  return !m_failed;
}

bool CVYKGridLevelWriter::RebuildLevels(const CRealRectPosUp& area, IProgress* progress) {
  return m_grid.RebuildLevels(m_layer, area, progress);
}

// --- building coarser levels ------------------------------------------------------------------------------

bool CVYKGrid::RebuildLevels(int layer, const CRealRectPosUp& area, IProgress* progress) {
  if (!IsLayer(layer) || m_readOnly || !IsOpen()) return false;
  const CVYKGridCodec& codec = m_layers[layer]->codec;
  const int rs = codec.GetRecordSize();
  std::vector<uint8_t> parent(rs), old(rs);
  const bool everywhere = area.IsNull();
  CRealRectPosUp box = area;
  box.Normalize();
  bool ok = true;
  // Ascending order matters: each level is built from the one just rebuilt.
  for (int level = 1; level < kGridLevels; ++level) {
    const int childFactor = kGridLevelFactors[level - 1];
    const int f = kGridLevelFactors[level];
    const int r = f / childFactor;
    const int side = Grid::kPartitionSide / r;  // parent cells per axis covered by one child partition
    char status[160];
    std::snprintf(status, sizeof status, "Rebuilding level %d on Layer %s...", level, m_layers[layer]->name.c_str());
    std::vector<std::pair<int32_t, int32_t>> children;
    for (const auto& p : m_layers[layer]->partitions)
      if (p->level == level - 1 &&
          (everywhere || (p->west < box.x2 && p->east > box.x1 && p->south < box.y1 && p->north > box.y2)))
        children.emplace_back(p->column, p->row);
    for (std::size_t i = 0; i < children.size(); ++i) {
      // Cancelling returns at once and leaves the parent records written so far in place.
      if (progress && !progress->Update(ProgressInfo{static_cast<double>(i) / children.size(), status, {}})) return false;
      const auto [column, row] = children[i];
      const uint8_t* records = GetPartitionRecords(layer, level - 1, column, row);
      if (!records) continue;
      // With f = 4 and childFactor = 2, child column 32766 is -2 from the centre, which floors to
      // -4 and gives parent column 32764. The offset is then (32766 - 32764) / 2 * 16 = 16, so
      // this child fills parent cells 16 to 31.
      const int32_t parentColumn = static_cast<int32_t>(f * GridFloorDiv(column - Grid::kCentreIndex, f) + Grid::kCentreIndex);
      const int32_t parentRow = static_cast<int32_t>(f * GridFloorDiv(row - Grid::kCentreIndex, f) + Grid::kCentreIndex);
      const int offsetX = (column - parentColumn) / childFactor * side;
      const int offsetY = (row - parentRow) / childFactor * side;
      for (int cy = 0; cy < side; ++cy)
        for (int cx = 0; cx < side; ++cx) {
          // Writing the parent loads only partitions of the parent level, so `records` stays valid.
          codec.Aggregate(parent.data(), records + static_cast<std::size_t>(cx * r + cy * r * 32) * rs, 32, r);
          if (!codec.HoldsData(parent.data())) {
            // An empty result is written only over a cell that held data, to clear it; where both
            // are empty there is nothing to store.
            ReadRecord(layer, level, parentColumn, parentRow, offsetX + cx, offsetY + cy, old.data());
            if (!codec.HoldsData(old.data())) continue;
          }
          if (!WriteRecord(layer, level, parentColumn, parentRow, offsetX + cx, offsetY + cy, parent.data())) ok = false;
        }
    }
  }
  if (progress) progress->Update(ProgressInfo{1.0, {}, {}});
  return ok;
}

}  // namespace Vyk
