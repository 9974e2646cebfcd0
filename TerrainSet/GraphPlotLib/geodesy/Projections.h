#pragma once
// The map projection formula families behind the codes of ProjectionX. Forward functions take
// latitude and longitude in degrees and the ellipsoid (a, f) and give easting and northing
// without the false origin; inverse functions take easting and northing with the false origin
// removed and give latitude and longitude in degrees. Each family keeps the constants derived
// from its most recent ellipsoid and record in a thread_local cache.

#include "Geodesy.h"

namespace Geodesy {

// Code 0 (and any code outside 1..7). The inverse is false for an easting outside
// +-5,000,000 or a northing outside +-10,000,000 (latitude and longitude then 0).
GEODESY_API void TransverseMercatorForward(double lat, double lon, double a, double f, const ProjectionX& p,
                                           double& easting, double& northing);
GEODESY_API bool TransverseMercatorInverse(double easting, double northing, double a, double f,
                                           const ProjectionX& p, double& lat, double& lon);

// Codes 1 (Belgian variant) and 3: two standard parallels.
GEODESY_API void LambertConic2Forward(double lat, double lon, double a, double f, const ProjectionX& p,
                                      double& easting, double& northing);
GEODESY_API bool LambertConic2Inverse(double easting, double northing, double a, double f, const ProjectionX& p,
                                      double& lat, double& lon);

// Code 2: one standard parallel.
GEODESY_API void LambertConic1Forward(double lat, double lon, double a, double f, const ProjectionX& p,
                                      double& easting, double& northing);
GEODESY_API bool LambertConic1Inverse(double easting, double northing, double a, double f, const ProjectionX& p,
                                      double& lat, double& lon);

// Codes 4 (variant A) and 5 (variant B).
GEODESY_API void HotineForward(double lat, double lon, double a, double f, const ProjectionX& p, double& easting,
                               double& northing);
GEODESY_API bool HotineInverse(double easting, double northing, double a, double f, const ProjectionX& p,
                               double& lat, double& lon);

// Code 7 and the built-in projection of code 6.
GEODESY_API void StereographicForward(double lat, double lon, double a, double f, const ProjectionX& p,
                                      double& easting, double& northing);
GEODESY_API bool StereographicInverse(double easting, double northing, double a, double f, const ProjectionX& p,
                                      double& lat, double& lon);

}  // namespace Geodesy
