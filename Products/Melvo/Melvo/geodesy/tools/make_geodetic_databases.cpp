// Writes the shipped geodetic databases and catalogues into a data folder:
//   make_geodetic_databases <data folder>
#include <cstdio>
#include <string>

#include "ShippedDatabases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!WriteShippedGeodeticData(argv[1], error)) {
    std::fprintf(stderr, "make_geodetic_databases: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
