#pragma once
// For the tests: hand-made Surfer 6 binary grids, laid out byte by byte from the format's own
// definition, and a fixture that points the procedure at a folder of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DutchGridTrans.h"
#include "TempFolder.h"

namespace DutchGridTransTest {

// Little-endian bytes of a value, written out by hand (no record layout of ours involved).
template <class T>
void Append(std::vector<uint8_t>& bytes, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(raw[i]);  // the test machine is little-endian
}

// "DSBB", nx, ny (16-bit), x min, x max, y min, y max, value min, value max (64-bit floats), then
// nx * ny 32-bit floats, rows of constant y from the minimum up.
inline std::vector<uint8_t> DsbbBytes(int16_t nx, int16_t ny, double min_x, double max_x, double min_y,
                                      double max_y, double min_value, double max_value,
                                      const std::vector<float>& values) {
  std::vector<uint8_t> bytes = {'D', 'S', 'B', 'B'};
  Append(bytes, nx);
  Append(bytes, ny);
  for (double v : {min_x, max_x, min_y, max_y, min_value, max_value}) Append(bytes, v);
  for (float v : values) Append(bytes, v);
  return bytes;
}

// A grid of f(x, y) at its nodes, with its value range.
inline std::vector<uint8_t> DsbbOf(int16_t nx, int16_t ny, double min_x, double max_x, double min_y, double max_y,
                                   const std::function<double(double, double)>& f) {
  std::vector<float> values;
  double lo = 1e300, hi = -1e300;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) {
      const double x = min_x + (max_x - min_x) * c / (nx - 1);
      const double y = min_y + (max_y - min_y) * r / (ny - 1);
      const float v = static_cast<float>(f(x, y));
      values.push_back(v);
      lo = std::min<double>(lo, v);
      hi = std::max<double>(hi, v);
    }
  return DsbbBytes(nx, ny, min_x, max_x, min_y, max_y, lo, hi, values);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The data folder of the build tree (beside the program's folder), which holds the published grids.
inline std::string BuildDataFolder() { return CDutchGridTrans::data_folder(); }

// Points the procedure at a temporary folder of its own; the published grids again afterwards.
class CFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { CDutchGridTrans::open_files(BuildDataFolder()); }
  // Opens the folder's files as the library does when it is loaded.
  void Load() { CDutchGridTrans::open_files(m_folder.Path().string()); }
  std::string File(const std::string& name) const { return m_folder.File(name); }

  Vyk::Test::CTempFolder m_folder{"dutchgridtrans"};
};

}  // namespace DutchGridTransTest
