#pragma once
// One geoid grid of the library and the height at a point: the node test, then cubic convolution
// (Catmull-Rom) over the 4 x 4 nodes around the point's cell.

#include <cstdint>

namespace Vyk::GeoidDutch {

// Both grids step 0.05 degree in latitude and 1/12 degree in longitude.
inline constexpr double kLatitudeStep = 0.05;
inline constexpr double kLongitudeStep = 0.083333333333333333;

struct sGeoidGrid {
  const int32_t* table;   // rows x columns integers, north row first
  int rows;
  int columns;
  double southLatitude;   // latitude of the southernmost row, degrees
  double northLatitude;   // latitude of the northernmost row
  double westLongitude;   // longitude of the westernmost column
  double eastLongitude;   // longitude of the easternmost column
  bool linearCorrection;  // GEODEMIN: nodes carry a plane correction in latitude and longitude
};

extern const sGeoidGrid kGeodemin;
extern const sGeoidGrid kNz97;

// The geoid height at (latitude, longitude) in metres. False, leaving `height` alone, when the
// point is outside the grid, its window does not fit inside the grid, or a node it needs holds no
// data. Non-finite coordinates are outside.
bool GridHeight(const sGeoidGrid& grid, double latitude, double longitude, double& height);

// The extents of a grid as the extents functions report them; returns the node count. Null
// pointers are skipped.
int GridExtents(const sGeoidGrid& grid, double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                double* minimumLongitude, double* maximumLongitude, double* spacingLongitude);

}  // namespace Vyk::GeoidDutch
