// The exports of GeoidDutch.so: thin wrappers over the grids that keep the last height.
#include "GeoidDutch.h"

#include "GeoidGrid.h"

#include <atomic>
#include <cmath>

namespace {

constexpr double kNoValue = -999.0;

// The last result of either calculation function. Atomic, so threads that calculate at the same
// time never read a torn value; which thread's result it holds is the last writer's.
std::atomic<double> g_lastHeight{kNoValue};

double Calculate(const Vyk::GeoidDutch::sGeoidGrid& grid, double latitude, double longitude, double h) {
  double height = 0.0;
  // A non-finite h would turn a height into NaN; the interface has one way to say "no value".
  const double result = std::isfinite(h) && Vyk::GeoidDutch::GridHeight(grid, latitude, longitude, height)
                            ? height - h
                            : kNoValue;
  g_lastHeight.store(result);
  return result;
}

}  // namespace

extern "C" {

double CalculateGEODEMIN(double latitude, double longitude, double h) {
  return Calculate(Vyk::GeoidDutch::kGeodemin, latitude, longitude, h);
}

double CalculateGEONZ97(double latitude, double longitude, double h) {
  return Calculate(Vyk::GeoidDutch::kNz97, latitude, longitude, h);
}

double GetGeoidHeight() { return g_lastHeight.load(); }

int MinMaxDelGEODEMIN(double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                      double* minimumLongitude, double* maximumLongitude, double* spacingLongitude) {
  return Vyk::GeoidDutch::GridExtents(Vyk::GeoidDutch::kGeodemin, minimumLatitude, maximumLatitude, spacingLatitude,
                                      minimumLongitude, maximumLongitude, spacingLongitude);
}

int MinMaxDelGEONZ97(double* minimumLatitude, double* maximumLatitude, double* spacingLatitude,
                     double* minimumLongitude, double* maximumLongitude, double* spacingLongitude) {
  return Vyk::GeoidDutch::GridExtents(Vyk::GeoidDutch::kNz97, minimumLatitude, maximumLatitude, spacingLatitude,
                                      minimumLongitude, maximumLongitude, spacingLongitude);
}

}  // extern "C"
