// Writes the synthetic grids of SyntheticSurface.h as GEODEMIN.txt and NZ97.txt into the folder
// given, in the layout of the library's data files (north row first).
#include "SyntheticSurface.h"

#include <cstdio>
#include <string>

using namespace Vyk::GeoidDutch::Test;

namespace {

bool WriteGrid(const std::string& folder, const sSyntheticGrid& grid) {
  const std::string path = folder + "/" + grid.name + ".txt";
  const std::string part = path + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", part.c_str());
    return false;
  }
  for (int row = grid.rows - 1; row >= 0; --row) {
    for (int column = 0; column < grid.columns; ++column) {
      std::fprintf(out, column ? " %d" : "%d", static_cast<int>(StoredValue(grid, column, row)));
    }
    std::fputc('\n', out);
  }
  const bool written = std::fclose(out) == 0;
  if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  return WriteGrid(argv[1], kSyntheticGeodemin) && WriteGrid(argv[1], kSyntheticNz97) ? 0 : 1;
}
