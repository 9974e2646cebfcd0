#pragma once
// Walks over the cells of one level of a grid: cell by cell or row by row, bottom-up (south to
// north) or top-down, over the grid's whole extent (CVYKGridIterator) or a rectangle
// (CVYKGridAltIterator); and over the partitions listed for a layer (CVYKGridPartitionIterator).
//
// Global cell indices count from the south-west cell of the walk: column = (partition column -
// first partition column) / F x 32 + cell column - first cell column, rows likewise. With
// skip-missing, partitions that no layer holds are passed over whole.

#include <cstdint>
#include <map>
#include <vector>

#include "RealRect.h"
#include "VYKGrid.h"

namespace Vyk {

class CVYKGridIterator {
 public:
  explicit CVYKGridIterator(CVYKGrid& grid);

  // The grid's level-0 extent rounded down to multiples of the level's factor.
  void Start(int level, bool topDown, bool skipMissing);
  // A sub-range: partitions firstColumn..lastColumn, firstRow..lastRow (multiples of F away
  // from 32768), cells from (firstCellColumn, firstCellRow) in the first partitions to
  // (endCellColumn, endCellRow), exclusive, in the last ones.
  void StartRange(int level, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
                  int firstCellColumn, int firstCellRow, int endCellColumn, int endCellRow, bool topDown,
                  bool skipMissing);

  bool First(int& column, int& row);
  bool Next(int& column, int& row);
  bool IsEnd() const { return m_end; }
  // The current cell's record (zero-filled, false, when its partition does not exist).
  bool ReadRecord(int layer, uint8_t* buffer);

  // A walk over cell rows (with skip-missing, partition rows that no layer holds are passed over).
  bool FirstRow(int& row);
  bool NextRow(int& row);
  // The current row of a layer, GetTotalColumns() records; zero records for missing
  // partitions. Raises Vyk::File::FormatError naming the file when a partition is damaged.
  void ReadRow(int layer, uint8_t* buffer);

  void GetCellCenter(double& x, double& y) const;
  int GetLevel() const { return m_level; }
  int GetTotalColumns() const { return m_totalColumns; }
  int GetTotalRows() const { return m_totalRows; }
  const CRealRectPosUp& GetExtent() const { return m_extent; }
  void GetPosition(int32_t& partitionColumn, int32_t& partitionRow, int& cellColumn, int& cellRow) const {
    partitionColumn = m_column, partitionRow = m_row, cellColumn = m_cellColumn, cellRow = m_cellRow;
  }
  int CurrentColumn() const { return ((m_column - m_firstColumn) >> m_shift) * 32 + m_cellColumn - m_firstCellColumn; }
  int CurrentRow() const { return ((m_row - m_firstRow) >> m_shift) * 32 + m_cellRow - m_firstCellRow; }
  // Rows done from the start of the walk (from the top when top-down).
  int RowsDone() const { return m_topDown ? m_totalRows - 1 - CurrentRow() : CurrentRow(); }

 private:
  void Normalize();
  void NextCellRow();
  bool StartRow();
  bool NextColumn();
  bool NextPartitionRow();
  int ColumnEnd() const { return m_column == m_lastColumn ? m_endCellColumn : 32; }

  CVYKGrid& m_grid;
  int m_level = 0;
  int m_factor = 1;
  int m_shift = 0;  // log2 of the factor
  double m_cellSize = 1.0;
  int32_t m_firstColumn = 0, m_lastColumn = 0, m_firstRow = 0, m_lastRow = 0;
  int m_firstCellColumn = 0, m_firstCellRow = 0, m_endCellColumn = 32, m_endCellRow = 32;
  int32_t m_column = 0, m_row = 0;
  int m_cellColumn = 0, m_cellRow = 0;
  bool m_topDown = false;
  bool m_skipMissing = true;
  int m_step = 1;
  bool m_end = true;
  int m_totalColumns = 0, m_totalRows = 0;
  CRealRectPosUp m_extent;
  // With skip-missing: the partition rows holding partitions, each with its sorted columns, so
  // a walk costs the cells of existing partitions, however wide the extent.
  std::map<int32_t, std::vector<int32_t>> m_existing;
  const std::vector<int32_t>* m_rowColumns = nullptr;
  std::size_t m_columnIndex = 0;
};

class CVYKGridAltIterator {
 public:
  explicit CVYKGridAltIterator(CVYKGrid& grid);
  virtual ~CVYKGridAltIterator();

  // The walk over the cells of `rectangle` at the level. Without useClampedIndices a rectangle
  // reaching beyond the index range walks nothing. Partitions that do not exist are skipped
  // unless skipMissing is false.
  void Start(int level, const CRealRectPosUp& rectangle, bool topDown, bool useClampedIndices, bool skipMissing = true);
  // The next cell (the first after Start); false at the end.
  bool Next(int32_t& partitionColumn, int32_t& partitionRow, int& cellColumn, int& cellRow);
  double Progress() const;
  void GetCellCenter(double& x, double& y) const { m_walk.GetCellCenter(x, y); }
  bool ReadRecord(int layer, uint8_t* buffer) { return m_walk.ReadRecord(layer, buffer); }

 private:
  CVYKGrid& m_grid;
  CVYKGridIterator m_walk;
  CRealRectPosUp m_rectangle;
  bool m_started = false;
  bool m_empty = true;
};

class CVYKGridPartitionIterator {
 public:
  CVYKGridPartitionIterator(const CVYKGrid& grid, int layer, int level);
  virtual ~CVYKGridPartitionIterator();
  bool First(int32_t& column, int32_t& row);
  bool Next(int32_t& column, int32_t& row);
  int GetCount() const { return static_cast<int>(m_partitions.size()); }

 private:
  std::vector<const CVYKGridPartition*> m_partitions;
  std::size_t m_next = 0;
};

}  // namespace Vyk
