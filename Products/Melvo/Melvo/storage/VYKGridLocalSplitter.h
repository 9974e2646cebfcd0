#pragma once
// Cuts an area of a grid into rectangles holding about equal numbers of points, from the count
// field of a layer: the level is the coarsest whose cells cover the area more than 10000 times
// (or level 0 when forced), the counts are summed per column and per row, and the area is cut
// where the running sums reach equal shares.

#include <cstdint>
#include <vector>

#include "RealRect.h"
#include "VYKGrid.h"

namespace Vyk {

class CVYKGridLocalSplitter {
 public:
  CVYKGridLocalSplitter(CVYKGrid& grid, int layer);
  virtual ~CVYKGridLocalSplitter();

  // False (no parts) for a target count below 1, an invalid layer, a null area or one too large
  // to histogram. A total at or below the target gives the (widened) area as the one part.
  bool Split(const CRealRectPosUp& area, int64_t targetCount, bool forceLevel0 = false);
  const std::vector<CRealRectPosUp>& GetParts() const { return m_parts; }
  int GetLevel() const { return m_level; }
  int64_t GetTotal() const { return m_total; }
  const CRealRectPosUp& GetArea() const { return m_area; }

 private:
  static std::vector<double> Cuts(const std::vector<int64_t>& histogram, int pieces, double start, double cell);

  CVYKGrid& m_grid;
  int m_layer;
  int m_level = 0;
  int64_t m_total = 0;
  CRealRectPosUp m_area;
  std::vector<int64_t> m_columns, m_rows;
  std::vector<CRealRectPosUp> m_parts;
};

// The rectangles to gather the parts of a cut with, part by part: the part itself, its sides on
// the outer border of the cut pushed out, where the area reaches further, to a hair beyond the
// area's bounding rectangle (a rectangle holds x1 <= x < x2, y2 <= y < y1, so it would leave out
// a sounding on the area's largest x or y, and a stored coordinate may round a hair outside). The parts of a count grid
// that agrees with the model hold every sounding of the area already; the gathering rectangles
// also keep soundings the grid does not know (a grid behind the model, no grid at all). The
// parts keep their own rectangles for cutting their soundings into cells.
std::vector<CRealRectPosUp> GatheringRectangles(const std::vector<CRealRectPosUp>& parts, const CRealRectPosUp& area);

}  // namespace Vyk
