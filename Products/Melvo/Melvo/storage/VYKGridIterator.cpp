/*
 * Steps a position, made of a partition index and a cell index inside that partition, over a range
 * of partitions of 32 x 32 cells. StartRange fixes the range and must run before First or
 * FirstRow, which place the position. Next moves by one cell and leaves it to Normalize to carry
 * into the next partition column, cell row or partition row, while NextRow moves by cell rows
 * only. With missing partitions skipped, the carries follow m_existing instead of adding the
 * level's factor. The rectangle walk turns coordinates into such a range and drives the same walk;
 * the partition walk steps through a list of pointers.
 */
#include "VYKGridIterator.h"

#include <algorithm>
#include <cstring>

#include "FileException.h"

namespace Vyk {

CVYKGridIterator::CVYKGridIterator(CVYKGrid& grid) : m_grid(grid) {}

void CVYKGridIterator::Start(int level, bool topDown, bool skipMissing) {
  const int f = CVYKGrid::LevelFactor(level);
  int32_t minColumn, maxColumn, minRow, maxRow;
  m_grid.GetLevel0Extent(minColumn, maxColumn, minRow, maxRow);
  // Floor rather than truncation, so an index goes to the partition of this level that contains
  // it: with f = 4, 32770 becomes 32768.
  auto down = [f](int32_t v) { return static_cast<int32_t>(f * GridFloorDiv(v, f)); };
  StartRange(level, down(minColumn), down(maxColumn), down(minRow), down(maxRow), 0, 0, 32, 32, topDown, skipMissing);
}

void CVYKGridIterator::StartRange(int level, int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                                  int32_t lastRow, int firstCellColumn, int firstCellRow, int endCellColumn,
                                  int endCellRow, bool topDown, bool skipMissing) {
  m_level = std::clamp(level, 0, kGridLevels - 1);
  m_factor = CVYKGrid::LevelFactor(m_level);
  m_shift = kGridLevelShifts[m_level];
  m_cellSize = m_grid.GetCellSize(m_level);
  m_firstColumn = firstColumn, m_lastColumn = std::max(lastColumn, firstColumn);
  m_firstRow = firstRow, m_lastRow = std::max(lastRow, firstRow);
  m_firstCellColumn = firstCellColumn, m_firstCellRow = firstCellRow;
  m_endCellColumn = endCellColumn, m_endCellRow = endCellRow;
  m_topDown = topDown;
  m_skipMissing = skipMissing;
  m_step = 1;
  // With factor 4, columns 32768 to 32776 and cells from 5 up to 10, this is 8 / 4 * 32 + 10 - 5 =
  // 69, that is 27 + 32 + 10 cells.
  m_totalColumns = (m_lastColumn - m_firstColumn) / m_factor * 32 + m_endCellColumn - m_firstCellColumn;
  m_totalRows = (m_lastRow - m_firstRow) / m_factor * 32 + m_endCellRow - m_firstCellRow;
  double west, south, east, north;
  m_grid.GetPartitionOrigin(m_level, m_firstColumn, m_firstRow, west, south);
  m_grid.GetPartitionOrigin(m_level, m_lastColumn, m_lastRow, east, north);
  west += m_firstCellColumn * m_cellSize, south += m_firstCellRow * m_cellSize;
  east += m_endCellColumn * m_cellSize, north += m_endCellRow * m_cellSize;
  m_extent = CRealRectPosUp(west, north, east, south);
  m_existing.clear();
  if (m_skipMissing) {
    for (int layer = 0; layer < m_grid.GetLayerCount(); ++layer)
      for (const CVYKGridPartition* p : m_grid.GetPartitions(layer, m_level))
        if (p->column >= m_firstColumn && p->column <= m_lastColumn && p->row >= m_firstRow && p->row <= m_lastRow &&
            m_grid.PartitionExists(m_level, p->column, p->row))
          m_existing[p->row].push_back(p->column);
    for (auto& [row, columns] : m_existing) {
      // Several layers can list the same partition, and unique drops only neighbouring duplicates,
      // so sorting comes first; a repeated column would be walked twice.
      std::sort(columns.begin(), columns.end());
      columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    }
  }
  m_end = m_totalColumns <= 0 || m_totalRows <= 0;
  m_column = m_firstColumn;
  m_cellColumn = m_firstCellColumn;
  m_row = m_topDown ? m_lastRow : m_firstRow;
  m_cellRow = m_topDown ? m_endCellRow - 1 : m_firstCellRow;
}

// Enters the partition row m_row at its first (existing) partition column.
bool CVYKGridIterator::StartRow() {
  if (m_skipMissing) {
    const auto it = m_existing.find(m_row);
    if (it == m_existing.end() || it->second.empty()) return false;
    m_rowColumns = &it->second;
    m_columnIndex = 0;
    m_column = it->second.front();
  } else {
    m_column = m_firstColumn;
  }
  // Only the range's first partition column starts at m_firstCellColumn; when that one is missing,
  // the first existing column lies further east and starts at cell 0.
  m_cellColumn = m_column == m_firstColumn ? m_firstCellColumn : 0;
  return true;
}

bool CVYKGridIterator::NextColumn() {
  if (m_skipMissing) {
    if (!m_rowColumns || ++m_columnIndex >= m_rowColumns->size()) return false;
    m_column = (*m_rowColumns)[m_columnIndex];
    return true;
  }
  if (m_column >= m_lastColumn) return false;
  m_column += m_factor;
  return true;
}

bool CVYKGridIterator::NextPartitionRow() {
  if (m_skipMissing) {
    if (!m_topDown) {
      // upper_bound gives the nearest existing row north of m_row. Going down, lower_bound gives
      // m_row itself or the next one north, so the entry before it is the nearest row south.
      const auto it = m_existing.upper_bound(m_row);
      if (it == m_existing.end()) return false;
      m_row = it->first;
    } else {
      auto it = m_existing.lower_bound(m_row);
      if (it == m_existing.begin()) return false;
      m_row = (--it)->first;
    }
    return true;
  }
  if (!m_topDown) {
    if (m_row >= m_lastRow) return false;
    m_row += m_factor;
  } else {
    if (m_row <= m_firstRow) return false;
    m_row -= m_factor;
  }
  return true;
}

void CVYKGridIterator::NextCellRow() {
  if (!m_topDown) {
    m_cellRow += m_step;
    const int end = m_row == m_lastRow ? m_endCellRow : 32;
    if (m_cellRow < end) return;
    const int over = m_cellRow - end;
    if (!NextPartitionRow()) {
      m_end = true;
      return;
    }
    m_cellRow = over;
  } else {
    m_cellRow -= m_step;
    const int start = m_row == m_firstRow ? m_firstCellRow : 0;
    if (m_cellRow >= start) return;
    // Counted from the edge downwards: stepping from cell row 0 gives -1, so under is 0 and the
    // next partition row south is entered at cell row 31.
    const int under = start - m_cellRow - 1;
    if (!NextPartitionRow()) {
      m_end = true;
      return;
    }
    m_cellRow = (m_row == m_lastRow ? m_endCellRow : 32) - 1 - under;
  }
}

void CVYKGridIterator::Normalize() {
  // Repeats because a partition just entered may have no cell at this position, as when the last
  // column ends at cell 0. The cell row changes only once NextColumn finds no further column.
  while (!m_end) {
    const int end = ColumnEnd();
    if (m_cellColumn < end) return;
    const int over = m_cellColumn - end;
    if (NextColumn()) {
      m_cellColumn = over;
      continue;
    }
    NextCellRow();
    if (m_end) return;
    // The result can be ignored: when skipping, m_row is a key of m_existing with at least one
    // column. Within the same partition row this rewinds to its first column.
    StartRow();
  }
}

bool CVYKGridIterator::First(int& column, int& row) {
  if (m_totalColumns <= 0 || m_totalRows <= 0) return !(m_end = true);
  m_end = false;
  if (m_skipMissing) {
    if (m_existing.empty()) return !(m_end = true);
    // The outermost existing partition row need not be the edge of the range, so the starting cell
    // row below depends on comparing m_row with that edge.
    m_row = m_topDown ? m_existing.rbegin()->first : m_existing.begin()->first;
  } else {
    m_row = m_topDown ? m_lastRow : m_firstRow;
  }
  if (m_topDown) m_cellRow = (m_row == m_lastRow ? m_endCellRow : 32) - 1;
  else m_cellRow = m_row == m_firstRow ? m_firstCellRow : 0;
  StartRow();
  Normalize();
  if (m_end) return false;
  column = CurrentColumn(), row = CurrentRow();
  return true;
}

bool CVYKGridIterator::Next(int& column, int& row) {
  if (m_end) return false;
  m_cellColumn += m_step;
  Normalize();
  if (m_end) return false;
  column = CurrentColumn(), row = CurrentRow();
  return true;
}

bool CVYKGridIterator::ReadRecord(int layer, uint8_t* buffer) {
  return m_grid.ReadRecord(layer, m_level, m_column, m_row, m_cellColumn, m_cellRow, buffer);
}

bool CVYKGridIterator::FirstRow(int& row) {
  if (m_totalColumns <= 0 || m_totalRows <= 0) return !(m_end = true);
  m_end = false;
  if (m_skipMissing) {
    if (m_existing.empty()) return !(m_end = true);
    m_row = m_topDown ? m_existing.rbegin()->first : m_existing.begin()->first;
  } else {
    m_row = m_topDown ? m_lastRow : m_firstRow;
  }
  if (m_topDown) m_cellRow = (m_row == m_lastRow ? m_endCellRow : 32) - 1;
  else m_cellRow = m_row == m_firstRow ? m_firstCellRow : 0;
  // Only the row matters here, since ReadRow runs over the partition columns itself. The column
  // stays at the walk's first cell, so GetCellCenter gives the centre of the westernmost cell of
  // the row.
  m_column = m_firstColumn;
  m_cellColumn = m_firstCellColumn;
  row = CurrentRow();
  return true;
}

bool CVYKGridIterator::NextRow(int& row) {
  if (m_end) return false;
  NextCellRow();
  if (m_end) return false;
  row = CurrentRow();
  return true;
}

void CVYKGridIterator::ReadRow(int layer, uint8_t* buffer) {
  const int rs = m_grid.GetRecordSize(layer);
  uint8_t* out = buffer;
  // Missing partitions are not skipped within a row: out advances by n records either way, so a
  // column keeps its place in the buffer, which needs GetTotalColumns() times the record size in
  // bytes.
  for (int32_t column = m_firstColumn; column <= m_lastColumn; column += m_factor) {
    const int start = column == m_firstColumn ? m_firstCellColumn : 0;
    const int end = column == m_lastColumn ? m_endCellColumn : 32;
    const int n = end - start;
    if (n <= 0) continue;
    // A false read may just mean that the partition is absent; it is an error only when this layer
    // does hold the partition.
    if (!m_grid.ReadRecords(layer, m_level, column, m_row, start, m_cellRow, n, out) &&
        m_grid.PartitionExists(layer, m_level, column, m_row))
      throw File::FormatError(m_grid.GetFileName(), m_grid.GetFileName() + ": the partition (" +
                                                        std::to_string(column) + ", " + std::to_string(m_row) +
                                                        ") of level " + std::to_string(m_level) + " cannot be read");
    out += static_cast<std::size_t>(n) * rs;
  }
}

void CVYKGridIterator::GetCellCenter(double& x, double& y) const {
  m_grid.GetCellCenter(m_level, m_column, m_row, m_cellColumn, m_cellRow, x, y);
}

// --- rectangle walk -----------------------------------------------------------------------------------

CVYKGridAltIterator::CVYKGridAltIterator(CVYKGrid& grid) : m_grid(grid), m_walk(grid) {}
CVYKGridAltIterator::~CVYKGridAltIterator() = default;

void CVYKGridAltIterator::Start(int level, const CRealRectPosUp& rectangle, bool topDown, bool useClampedIndices,
                                bool skipMissing) {
  m_rectangle = rectangle;
  m_rectangle.Normalize();
  m_started = false;
  m_empty = skipMissing && !m_grid.IsOriginSet();
  const double minX = m_rectangle.x1, maxX = m_rectangle.x2, minY = m_rectangle.y2, maxY = m_rectangle.y1;
  int32_t c0, r0, c1, r1;
  const bool inside0 = m_grid.GetPartitionIndex(level, minX, minY, c0, r0);
  const bool inside1 = m_grid.GetPartitionIndex(level, maxX, maxY, c1, r1);
  if (!useClampedIndices && !(inside0 && inside1)) m_empty = true;
  int cc0, cr0, cc1, cr1;
  m_grid.GetCellIndex(level, minX, minY, c0, r0, cc0, cr0);
  m_grid.GetCellIndex(level, maxX, maxY, c1, r1, cc1, cr1);
  if (skipMissing) {
    // Nothing exists outside the grid's extent: never walk the empty index range around it.
    const int f = CVYKGrid::LevelFactor(level);
    auto down = [f](int32_t v) { return static_cast<int32_t>(f * GridFloorDiv(v, f)); };
    int32_t minC, maxC, minR, maxR;
    m_grid.GetLevel0Extent(minC, maxC, minR, maxR);
    // When an index is moved to the extent, its cell goes to the outer edge of the new partition,
    // because the old cell index belonged to another partition.
    if (c0 < down(minC)) c0 = down(minC), cc0 = 0;
    if (r0 < down(minR)) r0 = down(minR), cr0 = 0;
    if (c1 > down(maxC)) c1 = down(maxC), cc1 = 31;
    if (r1 > down(maxR)) r1 = down(maxR), cr1 = 31;
    // StartRange would turn a reversed range into a single partition, so a rectangle wholly
    // outside the extent has to be caught here.
    if (c0 > c1 || r0 > r1) m_empty = true;
  }
  // The cells holding the far corner belong to the walk, hence + 1 for the exclusive ends.
  m_walk.StartRange(level, c0, c1, r0, r1, cc0, cr0, cc1 + 1, cr1 + 1, topDown, skipMissing);
}

bool CVYKGridAltIterator::Next(int32_t& partitionColumn, int32_t& partitionRow, int& cellColumn, int& cellRow) {
  if (m_empty) return false;
  int column, row;
  const bool more = m_started ? m_walk.Next(column, row) : m_walk.First(column, row);
  m_started = true;
  if (!more) return false;
  m_walk.GetPosition(partitionColumn, partitionRow, cellColumn, cellRow);
  return true;
}

double CVYKGridAltIterator::Progress() const {
  if (m_empty || !m_started || m_walk.IsEnd()) return m_started || m_empty ? 1.0 : 0.0;
  const double columns = m_walk.GetTotalColumns(), rows = m_walk.GetTotalRows();
  if (columns <= 0 || rows <= 0) return 1.0;
  // Goes by position in the whole range, so skipped partitions count as done: column 20 after 10
  // rows of a 100 x 50 range gives 1020 / 5000 = 0.204.
  return (m_walk.CurrentColumn() + m_walk.RowsDone() * columns) / (columns * rows);
}

// --- partitions ---------------------------------------------------------------------------------------

CVYKGridPartitionIterator::CVYKGridPartitionIterator(const CVYKGrid& grid, int layer, int level)
    : m_partitions(grid.GetPartitions(layer, level)) {}
CVYKGridPartitionIterator::~CVYKGridPartitionIterator() = default;

bool CVYKGridPartitionIterator::First(int32_t& column, int32_t& row) {
  m_next = 0;
  return Next(column, row);
}

bool CVYKGridPartitionIterator::Next(int32_t& column, int32_t& row) {
  if (m_next >= m_partitions.size()) return false;
  // The list was taken at construction and holds pointers, so the partitions must stay in memory
  // while it is walked.
  column = m_partitions[m_next]->column;
  row = m_partitions[m_next]->row;
  ++m_next;
  return true;
}

}  // namespace Vyk
