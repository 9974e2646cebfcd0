/*
 * Tests cell records against optional limits and zeroes the stored cells of a grid layer that fail
 * them. ClearCells picks the lowest-numbered level with a nonzero count, builds a search box and
 * walks its cells. A cell holding data is overwritten with zeros when it lies on the requested
 * side of the polygon and the filter does not accept it, so acceptance means the cell is kept.
 */
#include "VYKGridCellFilter.h"

#include <algorithm>
#include <limits>

#include "IProgress.h"
#include "VYKGrid.h"
#include "VYKGridIterator.h"

namespace Vyk {

bool CVYKGridCellFilter::Accept(const uint8_t* record) const {
  const sGridCellCriteria& c = m_criteria;
  if (c.mask == 0) return false;
  using F = CVYKGridCodec;
  if (c.mask & 0x01) {
    int32_t count;
    // A layout without a count reads as 0 here, so it fails once minCount is above 0.
    m_codec.GetInt(record, F::kCount, count);
    if (count < c.minCount || (c.maxCount > 0 && count > c.maxCount)) return false;
  }
  // Fewer than two values give a deviation of 0, so such a cell passes for a maxDeviation of 0 or
  // more.
  if ((c.mask & 0x02) && m_codec.HasField(F::kSumSquares) && m_codec.GetValue(record, 4) > c.maxDeviation) return false;
  const double mean = m_codec.GetValue(record, 0);
  if ((c.mask & 0x04) && (mean < c.meanLower || mean > c.meanUpper)) return false;
  if ((c.mask & 0x08) && mean == 0.0) return false;
  double secondary;
  if ((c.mask & 0x10) && m_codec.GetDouble(record, F::kSecondary, secondary) &&
      (secondary < c.secondaryLower || secondary > c.secondaryUpper))
    return false;
  // Without a flags field this stays 0 and both rank tests pass.
  uint8_t flags = 0;
  m_codec.GetByte(record, F::kFlags, flags);
  if ((c.mask & 0x20) && (flags & F::kRank2)) return false;
  if ((c.mask & 0x40) && (flags & F::kRank3)) return false;
  return true;
}

// --- area clearing ----------------------------------------------------------------------------------------

bool CVYKGrid::ClearCells(int layer, const CRealPolygon* polygon, bool inside, const CVYKGridCellFilter* filter,
                          IProgress* progress) {
  if (!IsLayer(layer) || m_readOnly || !IsOpen()) return false;
  int level = 0;
  while (level < kGridLevels && m_layers[layer]->levelCounts[level] == 0) ++level;
  if (level == kGridLevels) return true;  // nothing to clear
  const bool usePolygon = polygon && !polygon->IsEmpty();
  CRealRectPosUp box;
  // Cells outside a polygon lie beyond its bounding rectangle too: only an inside clearing may
  // keep to the rectangle.
  if (usePolygon && inside) {
    double minX, minY, maxX, maxY;
    polygon->GetExtents(minX, minY, maxX, maxY);
    box = CRealRectPosUp(minX, maxY, maxX, minY);
  } else {
    // The extent of the layer's partitions at that level, shrunk by a sliver so the far edges
    // stay inside the last cells.
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const auto& p : m_layers[layer]->partitions)
      if (p->level == level) {
        minX = std::min(minX, p->west), minY = std::min(minY, p->south);
        maxX = std::max(maxX, p->east), maxY = std::max(maxY, p->north);
      }
    const double e = GetCellSize(level) / 4;
    // A quarter cell comes off each side: with 10-unit cells, an extent of 0 to 100 becomes 2.5 to
    // 97.5, still touching the first and last cells.
    box = CRealRectPosUp(minX + e, maxY - e, maxX - e, minY + e);
  }
  const CVYKGridCodec& codec = m_layers[layer]->codec;
  std::vector<uint8_t> record(codec.GetRecordSize()), zero(codec.GetRecordSize(), 0);
  CVYKGridAltIterator it(*this);
  it.Start(level, box, false, true);
  int32_t column, row;
  int cellColumn, cellRow;
  while (it.Next(column, row, cellColumn, cellRow)) {
    // Stopping here leaves the cells already zeroed as they are.
    if (progress && !progress->Update(ProgressInfo{it.Progress(), {}, {}})) return false;
    if (!ReadRecord(layer, level, column, row, cellColumn, cellRow, record.data()) || !codec.HoldsData(record.data()))
      continue;
    if (usePolygon) {
      double x, y;
      it.GetCellCenter(x, y);
      if (polygon->Contains(x, y) != inside) continue;
    }
    // Without a filter every cell that gets this far is cleared, and so it is with a zero mask.
    if (filter && filter->Accept(record.data())) continue;
    WriteRecord(layer, level, column, row, cellColumn, cellRow, zero.data());
  }
  return true;
}

}  // namespace Vyk
