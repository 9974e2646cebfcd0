#pragma once
// The zoom grid as the point buffer and the document data read it: the cells of one level
// inside a rectangle, with one of the grid reader's value selectors. CZoomGridFileReader reads
// the open survey's grid file (ZoomGridFileReader.h); CUnavailableZoomGrid stands in where no
// grid is given (a point-load worker made without one) and answers that there is none.

#include <functional>
#include <string>

namespace Vyk {

class IZoomGridReader {
 public:
  virtual ~IZoomGridReader() = default;
  // Visits the cells of `level` that hold a value inside the rectangle, with the value of
  // `selector` (0, 1 or 2, as the grid reader numbers them) in metres, at the cell's position.
  // visit returns false to stop early. False when the grid cannot be opened or read; `error`
  // then says why.
  virtual bool ReadCells(int level, int selector, double minX, double minY, double maxX, double maxY,
                         const std::function<bool(double x, double y, double value)>& visit, std::string& error) = 0;
};

class CUnavailableZoomGrid : public IZoomGridReader {
 public:
  bool ReadCells(int, int, double, double, double, double, const std::function<bool(double, double, double)>&,
                 std::string& error) override {
    error = "No zoom grid is open.";
    return false;
  }
};

}  // namespace Vyk
