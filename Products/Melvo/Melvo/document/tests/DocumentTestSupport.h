#pragma once
// Helpers for the document tests: terrain models laid out on a regular grid of soundings.

#include <cstdint>
#include <string>

#include "RealPolygon.h"
#include "ZLD.h"

namespace DocumentTest {

// Writes `columns` x `rows` soundings 1 m apart from (0.5, 0.5), height -(column + row) / 10;
// every `flagEvery`-th sounding (when not 0) gets flag bit 0. Leaves the model open for
// writing.
inline bool FillGrid(VYK::ZLD2::CZLD& model, const std::string& path, int columns, int rows, int flagEvery = 0) {
  if (!model.Create(path)) return false;
  int n = 0;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r, ++n) {
      const int32_t flags = flagEvery != 0 && n % flagEvery == 0 ? 1 : 0;
      if (!model.AddSounding(c + 0.5, r + 0.5, -(c + r) / 10.0, nullptr, n, 0, 7, flags)) return false;
    }
  }
  return model.FlushBlocks();
}

inline CRealPolygon Rectangle(double x1, double y1, double x2, double y2) {
  CRealPolygon p;
  p.SetRect(x1, y1, x2, y2);
  return p;
}

}  // namespace DocumentTest
