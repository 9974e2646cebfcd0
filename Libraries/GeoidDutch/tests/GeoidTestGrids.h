#pragma once
// What the tests know of each grid: its synthetic surface, the exports that serve it and the
// values the surface gives at a point (the national GEODEMIN correction included).

#include "GeoidDutch.h"
#include "SyntheticSurface.h"

#include <ostream>

namespace Vyk::GeoidDutch::Test {

using CalculateFunction = double (*)(double, double, double);
using ExtentsFunction = int (*)(double*, double*, double*, double*, double*, double*);

inline constexpr double kNoValue = -999.0;
inline constexpr double kLatitudeSpacing = 0.05;
inline constexpr double kLongitudeSpacing = 1.0 / 12.0;

struct sGridCase {
  const char* name;
  const sSyntheticGrid* surface;
  const char* calculateName;
  const char* extentsName;
  CalculateFunction calculate;
  ExtentsFunction extents;
  int nodeCount;
  double minimumLatitude, maximumLatitude, minimumLongitude, maximumLongitude;
  bool corrected;

  double Latitude(double row) const { return minimumLatitude + row * kLatitudeSpacing; }
  double Longitude(double column) const { return minimumLongitude + column * kLongitudeSpacing; }

  // The geoid height at fractional indices, from the synthetic surface.
  double Height(double column, double row) const {
    double height = SurfaceMillimetres(*surface, column, row) / 1000.0 + 44.0;
    if (corrected) height += -0.5082 - 0.0414 * (Latitude(row) - 52.0) + 0.0529 * (Longitude(column) - 5.0);
    return height;
  }
};

// Failures name the grid, not its bytes.
inline void PrintTo(const sGridCase& grid, std::ostream* os) { *os << grid.name; }

inline const sGridCase kGridCases[] = {
    {"GEODEMIN", &kSyntheticGeodemin, "CalculateGEODEMIN", "MinMaxDelGEODEMIN", CalculateGEODEMIN,
     MinMaxDelGEODEMIN, 3328, 50.525, 53.675, 3.2083333333333333, 7.4583333333333333, true},
    {"NZ97", &kSyntheticNz97, "CalculateGEONZ97", "MinMaxDelGEONZ97", CalculateGEONZ97, MinMaxDelGEONZ97, 5280,
     51.025, 54.975, 2.5416666666666667, 7.9583333333333333, false},
};

}  // namespace Vyk::GeoidDutch::Test
