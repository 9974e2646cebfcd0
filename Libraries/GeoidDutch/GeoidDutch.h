#pragma once
// GeoidDutch.so (the program's "GeoidDutch.dll"): two Dutch national geoid grids, GEODEMIN and
// NZ97, built into the library, behind the geoid-library interface the geoid catalogue binds by
// name. The library exports these five plain C functions and its version record, nothing else.
//
// Calculation functions: the grid's geoid height at (latitude, longitude), in degrees, minus h;
// -999 when the point lies outside the grid, too near its border for the 4 x 4 window, or when a
// node it needs holds no data. Extents functions: fill latitude minimum, maximum, spacing and
// longitude minimum, maximum, spacing (degrees; null pointers are skipped) and return the node
// count.

#ifndef GEOIDDUTCH_API
#define GEOIDDUTCH_API __attribute__((visibility("default")))
#endif

extern "C" {

GEOIDDUTCH_API double CalculateGEODEMIN(double latitude, double longitude, double h);
GEOIDDUTCH_API double CalculateGEONZ97(double latitude, double longitude, double h);
// The last result of either calculation function, on any thread: -999 after loading and after
// a failure.
GEOIDDUTCH_API double GetGeoidHeight();
GEOIDDUTCH_API int MinMaxDelGEODEMIN(double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                                     double* minimumLongitude, double* maximumLongitude, double* spacingLongitude);
GEOIDDUTCH_API int MinMaxDelGEONZ97(double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                                    double* minimumLongitude, double* maximumLongitude, double* spacingLongitude);

}  // extern "C"
