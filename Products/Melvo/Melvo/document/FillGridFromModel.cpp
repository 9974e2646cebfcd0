#include "FillGridFromModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FormatString.h"
#include "IProgress.h"
#include "RealPolygon.h"
#include "VYKGrid.h"
#include "VYKGridLevelWriter.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

namespace {

// Empties the whole grid: made anew at its own path with its cell size, index mode, origin and
// layers. A grid without any partition is already empty and is left as it is. False when the
// grid is read-only or cannot be made anew.
bool EmptyWholeGrid(CVYKGrid& grid) {
  if (grid.IsReadOnly() || !grid.IsOpen()) return false;
  bool holdsPartitions = false;
  for (int layer = 0; layer < grid.GetLayerCount() && !holdsPartitions; ++layer)
    for (int level = 0; level < kGridLevels && !holdsPartitions; ++level)
      holdsPartitions = grid.GetLevelPartitionCount(layer, level) > 0;
  if (!holdsPartitions) return true;

  struct sLayer {
    std::string name;
    std::vector<uint8_t> fields;
  };
  std::vector<sLayer> layers;
  for (int layer = 0; layer < grid.GetLayerCount(); ++layer)
    layers.push_back({grid.GetLayerCodec(layer).GetName(), grid.GetLayerCodec(layer).GetFieldList()});
  const std::string name = grid.GetFileName();
  const double cellSize = grid.GetBaseCellSize();
  const int indexMode = grid.GetIndexMode();
  const bool originSet = grid.IsOriginSet();
  double ox, oy;
  grid.GetOrigin(ox, oy);

  if (!grid.Create(name, cellSize, indexMode, true)) return false;
  if (originSet && !grid.SetOrigin(ox, oy, false)) return false;
  for (const auto& layer : layers)
    if (!grid.AddLayer(layer.name, layer.fields)) return false;
  return true;
}

}  // namespace

double SmallestCellSizeHolding(const CRealRectPosUp& extent) {
  // A point may lie the whole span plus one cell (the snap of the origin) from the origin, and
  // must stay below 1,048,576 cells: c > span / 1,048,575.
  const double span = std::max(std::fabs(extent.x2 - extent.x1), std::fabs(extent.y1 - extent.y2));
  const double needed = span / 1048575.0;
  if (!(needed > 0.0) || !std::isfinite(needed)) return 0.0;
  const double unit = std::pow(10.0, std::floor(std::log10(needed)) - 1);  // two significant digits
  double rounded = std::ceil(needed / unit) * unit;
  if (rounded <= needed) rounded += unit;  // strictly above, whatever the rounding of the division
  return rounded;
}

bool FillGridFromModel(CVYKGrid& grid, VYK::ZLD2::CZLD& model, const CRealRectPosUp& area, IProgress* progress,
                       int valueLayer, int countLayer, int64_t* outside) {
  if (outside) *outside = 0;
  if (model.IsEmpty()) return true;
  if (!grid.IsLayer(valueLayer) || !grid.IsLayer(countLayer)) return false;

  const std::string status = FormatString("Importing %s...\n", model.GetPath().c_str());
  const std::string title = "Importing ZLD File...";
  const int64_t step = std::max<int64_t>(1, model.GetSoundingCount() / 100);

  VYK::ZLD2::CZLDIterator iterator(model);
  const bool whole = area.IsNull();
  if (!whole) {
    CRealPolygon polygon;
    polygon.AddPoint(area.x1, area.y2);
    polygon.AddPoint(area.x1, area.y1);
    polygon.AddPoint(area.x2, area.y1);
    polygon.AddPoint(area.x2, area.y2);
    if (!grid.ClearCells(valueLayer, &polygon, true, nullptr, progress)) return false;
    if (countLayer != valueLayer && !grid.ClearCells(countLayer, &polygon, true, nullptr, progress)) return false;
    iterator.SetRectangle(area, false);
  } else if (!EmptyWholeGrid(grid)) {
    // A grid that cannot be emptied would add the soundings onto its old statistics.
    return false;
  }

  CVYKGridLevelWriter values(grid, valueLayer, 0);
  CVYKGridLevelWriter counts(grid, countLayer, 2);
  bool ok = true;
  int64_t visited = 0;
  VYK::ZLD2::SZLDSounding s;
  // A sounding outside the grid's index range is refused by both writers alike (they share the
  // origin and the level-0 range); only other refusals are failures.
  auto add = [](CVYKGridLevelWriter& writer, double x, double y, double value) {
    const int64_t refused = writer.GetRefusedCount();
    return writer.Add(x, y, sGridValue{value}) || writer.GetRefusedCount() != refused;
  };
  for (bool more = iterator.First(s); more; more = iterator.Next(s)) {
    ok &= add(counts, s.x, s.y, 0.0);
    if ((s.flags & 0x0001) == 0) ok &= add(values, s.x, s.y, s.height);
    if (++visited % step == 0 && progress &&
        !progress->Update(ProgressInfo{iterator.GetProgress(), status, title})) {
      values.Finish();
      counts.Finish();
      return false;
    }
  }
  ok &= values.Finish();
  ok &= counts.Finish();
  if (!values.RebuildLevels(area, progress)) return false;
  if (outside) *outside = counts.GetRefusedCount();
  return ok;
}

}  // namespace Vyk
