#include "GridManager.h"

#include <algorithm>

#include "ChartDatumTransform.h"
#include "ColorMapFile.h"

namespace Vyk::DisplayManagers {

bool CGridManager::SetColorMap(const std::string& path, bool mapping, double minimum, double maximum, bool reverse) {
  Vyk::colormap::colormap read;
  if (!Vyk::colormap::colormapfile(read).Load(path)) return false;
  m_colorMap = reverse ? read.Reversed() : read;
  m_rangeMinimum = minimum;
  m_rangeMaximum = maximum;
  m_mapping = mapping;
  return true;
}

int CGridManager::Slot(int kind) {
  for (int i = 0; i < 6; ++i)
    if (kTransformOrder[i] == kind) return i;
  return -1;
}

void CGridManager::SetTransform(int kind, CChartDatumTransform* transform) {
  const int slot = Slot(kind);
  if (slot >= 0) m_transforms[slot] = transform;
}

CChartDatumTransform* CGridManager::GetTransform(int kind) const {
  const int slot = Slot(kind);
  return slot >= 0 ? m_transforms[slot] : nullptr;
}

bool CGridManager::GridToWorld(double x, double y, double& worldX, double& worldY) const {
  const CChartDatumTransform* transform = GetTransform(CChartDatumTransform::kLocalToGrid);
  if (!transform) return false;
  double a, b;
  if (!transform->Forward(x, y, a, b)) return false;
  worldX = a;
  worldY = b;
  return true;
}

bool CGridManager::GridToGeographic(double x, double y, double* latitude, double* longitude) const {
  const CChartDatumTransform* transform = GetTransform(CChartDatumTransform::kWgs84ToGrid);
  if (!transform || !latitude || !longitude) return false;
  double a, b;
  if (!transform->Inverse(x, y, a, b)) return false;
  *latitude = a;
  *longitude = b;
  return true;
}

void CGridManager::UpdateValueRanges() {
  ++m_updates;
  m_ranges = sGridValueRanges{};
  if (!m_grid.IsOpen() || m_grid.GetLayerCount() < 1) return;
  constexpr int layer = 0;
  int level = Vyk::kGridLevels - 1;
  while (level >= 0 && m_grid.GetLevelPartitionCount(layer, level) == 0) --level;
  if (level < 0) return;
  VisitGridCells(m_grid, layer, level, nullptr, [&](double, double, const uint8_t* record, const Vyk::CVYKGridCodec& codec) {
    const double mean = codec.GetValue(record, 0), smallest = codec.GetValue(record, 1),
                 largest = codec.GetValue(record, 2), count = codec.GetValue(record, 3);
    if (!m_ranges.valid) {
      m_ranges = {true, level, mean, mean, smallest, largest, count, count};
      return true;
    }
    m_ranges.minMean = std::min(m_ranges.minMean, mean);
    m_ranges.maxMean = std::max(m_ranges.maxMean, mean);
    m_ranges.minSmallest = std::min(m_ranges.minSmallest, smallest);
    m_ranges.maxLargest = std::max(m_ranges.maxLargest, largest);
    m_ranges.minCount = std::min(m_ranges.minCount, count);
    m_ranges.maxCount = std::max(m_ranges.maxCount, count);
    return true;
  });
}

bool VisitGridCells(Vyk::CVYKGrid& grid, int layer, int level, const double* rect, const GridCellVisitor& visit) {
  if (!grid.IsLayer(layer)) return true;
  const Vyk::CVYKGridCodec& codec = grid.GetLayerCodec(layer);
  const int size = codec.GetRecordSize();
  std::vector<std::pair<int32_t, int32_t>> partitions;
  for (const auto* p : grid.GetPartitions(layer, level))
    if (!rect || (p->west < rect[2] && p->east > rect[0] && p->south < rect[3] && p->north > rect[1]))
      partitions.emplace_back(p->column, p->row);
  for (const auto& [column, row] : partitions) {
    const uint8_t* records = grid.GetPartitionRecords(layer, level, column, row);
    if (!records) continue;
    for (int cellRow = 0; cellRow < Vyk::Grid::kPartitionSide; ++cellRow)
      for (int cellColumn = 0; cellColumn < Vyk::Grid::kPartitionSide; ++cellColumn) {
        const uint8_t* record =
            records + static_cast<std::size_t>(cellRow * Vyk::Grid::kPartitionSide + cellColumn) * size;
        if (!codec.TestFlags(record, Vyk::CVYKGridCodec::kHasData)) continue;
        double x, y;
        grid.GetCellCenter(level, column, row, cellColumn, cellRow, x, y);
        if (!visit(x, y, record, codec)) return false;
      }
  }
  return true;
}

}  // namespace Vyk::DisplayManagers
