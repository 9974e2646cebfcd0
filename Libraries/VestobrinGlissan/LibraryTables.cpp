/*
 * Computes two read-only kernel tables, each filled by its own builder on the first request and
 * then handed out as a raw pointer that stays owned here. The static keeps whatever the builder
 * returned, so after a failed allocation every later call gets null again without a retry.
 */
#include "LibraryTables.h"

#include <cmath>
#include <memory>
#include <new>

namespace Vyk::Vestobrin {

namespace {

std::unique_ptr<double[]> BuildLogTable() {
  std::unique_ptr<double[]> table(new (std::nothrow) double[kLogTableLast + 1]);
  if (!table) return table;
  // Set by hand because ln 0 is minus infinity; squared distances below 1e-6 read this entry and
  // give a kernel of 0.
  table[0] = 0.0;
  for (std::size_t i = 1; i <= kLogTableLast; ++i) table[i] = std::log(static_cast<double>(i) * 1e-6);
  return table;
}

std::unique_ptr<float[]> BuildFrameKernelTable() {
  // 30^4 = 810,000 floats, about 3.2 MB.
  constexpr std::size_t size = static_cast<std::size_t>(kFrameGrid) * kFrameGrid * kFrameGrid * kFrameGrid;
  std::unique_ptr<float[]> table(new (std::nothrow) float[size]);
  if (!table) return table;
  for (int a = 0; a < kFrameGrid; ++a)
    for (int b = 0; b < kFrameGrid; ++b)
      for (int i = 0; i < kFrameGrid; ++i)
        for (int j = 0; j < kFrameGrid; ++j) {
          const double di = static_cast<double>(i - a) / kFrameGrid;
          const double dj = static_cast<double>(j - b) / kFrameGrid;
          table[FrameKernelIndex(a, b, i, j)] = static_cast<float>(ThinPlateKernel(di * di + dj * dj));
        }
  return table;
}

}  // namespace

// Function-local statics: initialised once under the compiler's thread-safe guard on first
// call, destroyed by the library's static destructors when it is unloaded.
const double* LogTable() {
  static const std::unique_ptr<double[]> table = BuildLogTable();
  return table.get();
}

const float* FrameKernelTable() {
  static const std::unique_ptr<float[]> table = BuildFrameKernelTable();
  return table.get();
}

}  // namespace Vyk::Vestobrin
