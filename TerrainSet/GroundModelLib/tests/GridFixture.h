#pragma once
// Small grids for the tests of queries, exports and difference grids.

#include <functional>
#include <memory>
#include <string>

#include "DTM.h"

namespace GridTest {

// A scratch grid in memory (never written): origin (E0, N0), square cells of `cell` metres,
// coding min -100, max 100, interval 0.01.
inline std::unique_ptr<CDTM> Scratch(unsigned long columns, unsigned long rows, double cell = 1.0, double e0 = 0,
                                     double n0 = 0, double rotation = 0) {
  auto grid = std::make_unique<CDTM>(nullptr, Gridpt(e0, n0, 0), columns, rows, cell, cell, rotation, 0);
  grid->SetMinMaxDepth(-100, 100, 0.01, 0);
  return grid;
}

// Sets cell (x, y) to depth (through Update at the cell's centre); false when it did not code.
inline bool SetDepth(CDTM& grid, unsigned long x, unsigned long y, double depth) {
  bool ok = true;
  grid.Update(x + 0.5, y + 0.5, depth, &ok, CGPM::UPD_OVERWRITE);
  return ok;
}

inline std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (CMatrixException* e) {
    std::string text = e->GetTxt();
    e->Delete();
    return text;
  }
  return {};
}

inline unsigned short CodeAt(const CDTM& grid, uint32_t x, uint32_t y) { return grid.CellAt(x, y); }

}  // namespace GridTest
