#pragma once
// The zoom grid as the point-load worker reads it: the grid file of the open survey, opened
// read-only by the worker for each job (so the worker never shares the document's open grid
// object), its value layer's cells of one level inside a rectangle. The document sets the path
// when a survey opens and empties it when it closes; the worker reads it under a lock.

#include <functional>
#include <mutex>
#include <string>

#include "ZoomGridReader.h"

namespace Vyk {

class CZoomGridFileReader : public IZoomGridReader {
 public:
  CZoomGridFileReader() = default;
  explicit CZoomGridFileReader(const std::string& path) : m_path(path) {}

  // The grid file to read (empty: no grid).
  void SetPath(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_path = path;
  }
  std::string GetPath() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
  }

  // Selector 0 the mean, 1 the smallest, 2 the largest value of a cell.
  bool ReadCells(int level, int selector, double minX, double minY, double maxX, double maxY,
                 const std::function<bool(double x, double y, double value)>& visit, std::string& error) override;

 private:
  mutable std::mutex m_lock;
  std::string m_path;
};

}  // namespace Vyk
