#pragma once
// The grid manager: draws the zoom grid and owns the zoom grid file object that the document
// clears, opens, creates and fills. It holds the six chart-datum transforms (not owned) in the
// member order of kinds 0, 3, 1, 4, 5, 2, and the value ranges of the displayed grid.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ColorMap.h"
#include "DisplayManagers.h"
#include "VYKGrid.h"

class CChartDatumTransform;

namespace Vyk::DisplayManagers {

// The value ranges of the zoom grid's value layer: mean, shallowest, deepest and count over the
// cells that hold data at the coarsest level in use.
struct sGridValueRanges {
  bool valid = false;
  int level = -1;
  double minMean = 0, maxMean = 0;
  double minSmallest = 0, maxLargest = 0;
  double minCount = 0, maxCount = 0;
};

// Visits every cell of a layer and level that holds data (flag bit 0), partition by partition,
// with its centre and record; only partitions overlapping the rectangle when one is given
// (minX, minY, maxX, maxY; the cells themselves are not tested). visit returns false to stop;
// the result is false when stopped.
using GridCellVisitor = std::function<bool(double x, double y, const uint8_t* record, const Vyk::CVYKGridCodec& codec)>;
bool VisitGridCells(Vyk::CVYKGrid& grid, int layer, int level, const double* rect, const GridCellVisitor& visit);

class CGridManager : public CLayeredManager {
 public:
  // The member order of the transforms, by kind.
  static constexpr std::array<int, 6> kTransformOrder = {0, 3, 1, 4, 5, 2};

  const char* KindName() const override { return "grid"; }

  Vyk::CVYKGrid& Grid() { return m_grid; }
  const Vyk::CVYKGrid& Grid() const { return m_grid; }

  // Kind 0..5; others are ignored (null from Get).
  void SetTransform(int kind, CChartDatumTransform* transform);
  CChartDatumTransform* GetTransform(int kind) const;

  // (x, y) of the survey's grid to world easting and northing through the local-to-grid
  // transform (kind 2). False, outputs untouched, when it is not set.
  bool GridToWorld(double x, double y, double& worldX, double& worldY) const;
  // To latitude and longitude through the WGS84-to-grid transform's inverse (kind 0).
  bool GridToGeographic(double x, double y, double* latitude, double* longitude) const;

  // Rescans the value layer (layer 0) of the grid for its value ranges.
  void UpdateValueRanges();
  const sGridValueRanges& ValueRanges() const { return m_ranges; }
  int UpdateCount() const { return m_updates; }

  // Reads the colour map file and, when that succeeds, makes it the grid's colour map (its
  // reversed copy with reverse), stretched over minimum..maximum when mapping is set. A file
  // that cannot be read keeps the previous map, range and switch; the result says which.
  bool SetColorMap(const std::string& path, bool mapping, double minimum, double maximum, bool reverse);
  const Vyk::colormap::colormap& ColorMap() const { return m_colorMap; }
  double RangeMinimum() const { return m_rangeMinimum; }
  double RangeMaximum() const { return m_rangeMaximum; }
  bool IsMapping() const { return m_mapping; }

  // Extent of the grid and the pan flag the views use.
  double extent[4] = {0, 0, 0, 0};
  bool panApplied = true;

 private:
  static int Slot(int kind);

  Vyk::CVYKGrid m_grid;
  std::array<CChartDatumTransform*, 6> m_transforms{};
  sGridValueRanges m_ranges;
  Vyk::colormap::colormap m_colorMap;
  double m_rangeMinimum = 0;
  double m_rangeMaximum = 0;
  bool m_mapping = false;
  int m_updates = 0;
};

}  // namespace Vyk::DisplayManagers
