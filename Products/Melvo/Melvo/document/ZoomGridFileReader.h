#pragma once
// The zoom grid as the point-load worker reads it: the grid file that the grid manager holds,
// opened read-only by the worker for each job (so the worker never shares the document's open
// grid object), its value layer's cells of one level inside a rectangle.

#include <functional>
#include <string>

#include "ZoomGridReader.h"

namespace Vyk {

class CZoomGridFileReader : public IZoomGridReader {
 public:
  // Returns the path of the grid file to read (empty: no grid).
  explicit CZoomGridFileReader(std::function<std::string()> path) : m_path(std::move(path)) {}

  // Selector 0 the mean, 1 the smallest, 2 the largest value of a cell.
  bool ReadCells(int level, int selector, double minX, double minY, double maxX, double maxY,
                 const std::function<bool(double x, double y, double value)>& visit, std::string& error) override;

 private:
  std::function<std::string()> m_path;
};

}  // namespace Vyk
