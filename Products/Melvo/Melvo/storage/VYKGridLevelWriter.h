#pragma once
// Fills grid levels from points: one pending cell record per level, written back when a point
// falls into another cell, so a stream of nearby points reads and writes each cell once per
// visit instead of once per point. Built for either all six levels (each point goes into its
// cell at every level) or one chosen level (the zoom grid fill writes the value layer at level
// 0 and then rebuilds levels 1 to 5 from it, and the count layer at level 2 alone).
//
// Call Finish to write the last pending records and learn whether every write succeeded; the
// destructor finishes too but cannot report a failure.

#include <array>
#include <cstdint>

#include "VYKGrid.h"

class IProgress;

namespace Vyk {

class CVYKGridLevelWriter {
 public:
  static constexpr int kAllLevels = -1;

  CVYKGridLevelWriter(CVYKGrid& grid, int layer, int level = kAllLevels);
  ~CVYKGridLevelWriter();
  CVYKGridLevelWriter(const CVYKGridLevelWriter&) = delete;
  CVYKGridLevelWriter& operator=(const CVYKGridLevelWriter&) = delete;

  // Adds the value at (x, y). Sets the grid's origin (snapped to the base cell size) at the
  // first point when it has none. False, nothing written, when the origin cannot be set, the
  // point lies outside the index range, the layer is not a layer of the grid, or writing the
  // previous cell failed.
  bool Add(double x, double y, const sGridValue& value);
  // The number of points Add refused because they lie outside the index range (more than
  // 32768 partitions, 1,048,576 level-0 cells, from the origin).
  int64_t GetRefusedCount() const { return m_refused; }
  // Writes the pending records. False when any write of this writer failed.
  bool Finish();
  // Rebuilds levels 1 to 5 of the writer's layer inside area (Finish first).
  bool RebuildLevels(const CRealRectPosUp& area, IProgress* progress);

 private:
  struct sPending {
    CVYKGridCodec codec;
    int32_t column = -1, row = -1;
    int cellColumn = -1, cellRow = -1;
    sGridCellFrame frame;
  };
  bool WritePending(int level);

  CVYKGrid& m_grid;
  int m_layer;
  int m_firstLevel, m_lastLevel;
  bool m_failed = false;
  int64_t m_refused = 0;
  double m_base = 0, m_westOrigin = 0, m_southOrigin = 0;
  std::array<sPending, kGridLevels> m_pending;
};

}  // namespace Vyk
