/*
 * Answers one request for cells by walking a grid opened for that call alone, after refusing an
 * empty path or an out-of-range level or selector with a message.
 */
#include "ZoomGridFileReader.h"

#include "GridManager.h"
#include "VYKGrid.h"

namespace Vyk {

bool CZoomGridFileReader::ReadCells(int level, int selector, double minX, double minY, double maxX, double maxY,
                                    const std::function<bool(double, double, double)>& visit, std::string& error) {
  const std::string path = GetPath();
  if (path.empty()) {
    error = "No zoom grid is open.";
    return false;
  }
  if (level < 0 || level >= kGridLevels || selector < 0 || selector > 2) {
    error = path + ": no such grid level or value";
    return false;
  }
  CVYKGrid grid;
  if (!grid.Open(path, true)) {
    error = grid.GetLastError().empty() ? path + ": the grid cannot be opened" : grid.GetLastError();
    return false;
  }
  const double rect[4] = {minX, minY, maxX, maxY};
  DisplayManagers::VisitGridCells(grid, 0, level, rect, [&](double x, double y, const uint8_t* record,
                                                             const CVYKGridCodec& codec) {
    // Edges count as inside. A cell outside is skipped with true, which keeps the walk going, so
    // only the caller's visit asks for an early end.
    if (x < minX || x > maxX || y < minY || y > maxY) return true;
    return visit(x, y, codec.GetValue(record, selector));
  });
  return true;
}

}  // namespace Vyk
