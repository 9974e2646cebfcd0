// Library-wide look-up tables, built once on first use (thread-safe) and freed when the library
// is unloaded. Building them lazily keeps the cost (about 24 MB and 3 million logarithms for
// the logarithm table) away from the program's start; only the fits that read them pay it.
#pragma once

#include <cmath>
#include <cstddef>

namespace Vyk::Vestobrin {

// The thin-plate kernel of a squared distance, r^2 ln r^2; 0 for coincident points (r^2 < 1e-50).
// The plane fits compute it, and the ping-frame table below holds it precomputed.
inline double ThinPlateKernel(double r2) { return r2 < 1e-50 ? 0.0 : r2 * std::log(r2); }

// Natural logarithms on a 1e-6 grid: entry 0 is 0.0, entry i is ln(i * 1e-6), i = 1..3,000,000.
// Read by the vertical fit's kernel. Null when the table cannot be allocated.
constexpr std::size_t kLogTableLast = 3000000;
const double* LogTable();

// The vertical fit's kernel of a squared distance: r^2 T[floor(r^2 1e6)], read from the table
// without interpolation. 0 for coincident points (r^2 < 1e-50) and for an index beyond the
// table's last entry; an r^2 just above 3 still reads the last entry, as its index is 3,000,000.
inline double LogTableKernel(double r2, const double* table) {
  if (r2 < 1e-50) return 0.0;
  const double index = std::floor(r2 * 1e6);
  if (!(index <= static_cast<double>(kLogTableLast))) return 0.0;
  return r2 * table[static_cast<std::size_t>(index)];
}

// Ping-frame kernel: 30 x 30 x 30 x 30 floats; entry (a, b, i, j) is ThinPlateKernel(f) with
// f = ((i - a) / 30)^2 + ((j - b) / 30)^2. Null when it cannot be allocated.
constexpr int kFrameGrid = 30;
const float* FrameKernelTable();
inline std::size_t FrameKernelIndex(int a, int b, int i, int j) {
  return ((static_cast<std::size_t>(a) * kFrameGrid + b) * kFrameGrid + i) * kFrameGrid + j;
}

}  // namespace Vyk::Vestobrin
