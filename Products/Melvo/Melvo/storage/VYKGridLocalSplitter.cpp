#include "VYKGridLocalSplitter.h"

#include <algorithm>
#include <cmath>

#include "VYKGridIterator.h"

namespace Vyk {

namespace {
constexpr double kMaxHistogram = 1 << 22;  // columns or rows
// How far past the area's border a gathering rectangle reaches, so soundings on the border are
// gathered: those on its east and north sides (which a rectangle leaves out) and those whose
// stored coordinates round a hair outside it. Far below any survey's spacing, far above the
// rounding of the model's coordinates.
constexpr double kClosingReach = 1.0e-3;
}  // namespace

std::vector<CRealRectPosUp> GatheringRectangles(const std::vector<CRealRectPosUp>& parts, const CRealRectPosUp& area) {
  std::vector<CRealRectPosUp> out(parts);
  if (parts.empty()) return out;
  CRealRectPosUp box = area;
  box.Normalize();
  double west = parts[0].x1, east = parts[0].x2, south = parts[0].y2, north = parts[0].y1;
  for (const CRealRectPosUp& part : parts) {
    west = std::min(west, part.x1);
    east = std::max(east, part.x2);
    south = std::min(south, part.y2);
    north = std::max(north, part.y1);
  }
  for (CRealRectPosUp& part : out) {
    if (part.x1 == west) part.x1 = std::min(part.x1, box.x1 - kClosingReach);
    if (part.x2 == east) part.x2 = std::max(part.x2, box.x2 + kClosingReach);
    if (part.y2 == south) part.y2 = std::min(part.y2, box.y2 - kClosingReach);
    if (part.y1 == north) part.y1 = std::max(part.y1, box.y1 + kClosingReach);
  }
  return out;
}

CVYKGridLocalSplitter::CVYKGridLocalSplitter(CVYKGrid& grid, int layer) : m_grid(grid), m_layer(layer) {}
CVYKGridLocalSplitter::~CVYKGridLocalSplitter() = default;

std::vector<double> CVYKGridLocalSplitter::Cuts(const std::vector<int64_t>& histogram, int pieces, double start,
                                                double cell) {
  // Trim empty leading and trailing columns, then cut where the running sum reaches k / pieces.
  // A column holds the cells whose centres fall in it, and a cell reaches half a cell beyond its
  // centre, so the outer cuts stand half a cell outside the first and last columns kept: the
  // parts together cover every sounding of the counted cells.
  std::size_t first = 0, last = histogram.size();
  while (first < last && histogram[first] == 0) ++first;
  while (last > first && histogram[last - 1] == 0) --last;
  int64_t total = 0;
  for (std::size_t i = first; i < last; ++i) total += histogram[i];
  std::vector<double> cuts{start + (static_cast<double>(first) - 0.5) * cell};
  int64_t running = 0;
  int k = 1;
  for (std::size_t i = first; i < last && k < pieces; ++i) {
    running += histogram[i];
    while (k < pieces && running * pieces >= total * k) {
      const double at = start + (i + 1) * cell;
      if (at > cuts.back() && i + 1 < last) cuts.push_back(at);
      ++k;
    }
  }
  cuts.push_back(start + (static_cast<double>(last) + 0.5) * cell);
  return cuts;
}

bool CVYKGridLocalSplitter::Split(const CRealRectPosUp& area, int64_t targetCount, bool forceLevel0) {
  m_parts.clear();
  m_columns.clear(), m_rows.clear();
  m_total = 0;
  if (targetCount < 1 || !m_grid.IsLayer(m_layer) || area.IsNull()) return false;
  CRealRectPosUp box = area;
  box.Normalize();
  const double width = box.Width(), height = box.Height();
  m_level = 0;
  if (!forceLevel0)
    for (int level = kGridLevels - 1; level >= 0; --level) {
      const double s = m_grid.GetCellSize(level);
      if ((width / s) * (height / s) > 10000.0) {
        m_level = level;
        break;
      }
    }
  const CVYKGridCodec& codec = m_grid.GetLayerCodec(m_layer);
  // A layer without a count field (the document's count grid keeps each cell's count as its
  // sum) is counted by its sums.
  const bool bySum = !codec.HasField(CVYKGridCodec::kCount) && codec.HasField(CVYKGridCodec::kSum);
  std::vector<uint8_t> record(codec.GetRecordSize());
  double s = 0.0, columns = 0.0, rows = 0.0;
  // A grid may hold only its finer levels (a count grid is written at level 0 alone): when the
  // chosen level counts nothing, the next finer one is tried.
  for (;; --m_level) {
    s = m_grid.GetCellSize(m_level);
    m_area = CRealRectPosUp(box.x1 - s / 2, box.y1 + s / 2, box.x2 + s / 2, box.y2 - s / 2);
    columns = std::ceil(m_area.Width() / s), rows = std::ceil(m_area.Height() / s);
    if (!(columns <= kMaxHistogram && rows <= kMaxHistogram)) return false;
    m_columns.assign(static_cast<std::size_t>(columns), 0);
    m_rows.assign(static_cast<std::size_t>(rows), 0);
    m_total = 0;
    CVYKGridAltIterator it(m_grid);
    it.Start(m_level, m_area, false, true);
    int32_t column, row;
    int cellColumn, cellRow;
    while (it.Next(column, row, cellColumn, cellRow)) {
      if (!it.ReadRecord(m_layer, record.data()) || !codec.HoldsData(record.data())) continue;
      int64_t count = 0;
      if (bySum) {
        double sum = 0.0;
        codec.GetDouble(record.data(), CVYKGridCodec::kSum, sum);
        if (!(sum >= 1.0 && sum < 9.0e15)) continue;
        count = static_cast<int64_t>(std::llround(sum));
      } else {
        int32_t value = 0;
        codec.GetInt(record.data(), CVYKGridCodec::kCount, value);
        count = value;
      }
      if (count <= 0) continue;
      double x, y;
      it.GetCellCenter(x, y);
      const double cx = std::floor((x - m_area.x1) / s), cy = std::floor((y - m_area.y2) / s);
      if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) continue;
      m_columns[static_cast<std::size_t>(cx)] += count;
      m_rows[static_cast<std::size_t>(cy)] += count;
      m_total += count;
    }
    if (m_total > 0 || m_level == 0) break;
  }
  if (m_total <= targetCount) {
    m_parts.push_back(m_area);
    return true;
  }
  int a = 1, b = 1;
  const double tiles = static_cast<double>(m_total) / static_cast<double>(targetCount);
  for (bool addColumn = true; a * static_cast<double>(b) < tiles; addColumn = !addColumn) (addColumn ? a : b)++;
  const std::vector<double> xs = Cuts(m_columns, a, m_area.x1, s);
  const std::vector<double> ys = Cuts(m_rows, b, m_area.y2, s);
  for (std::size_t j = 0; j + 1 < ys.size(); ++j)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) m_parts.emplace_back(xs[i], ys[j + 1], xs[i + 1], ys[j]);
  return true;
}

}  // namespace Vyk
