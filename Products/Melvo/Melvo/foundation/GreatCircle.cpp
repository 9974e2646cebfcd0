/*
 * Solves the direct and inverse great-circle problems by spherical trigonometry, in radians inside
 * and degrees outside. The inverse uses the haversine form, which stays precise over short
 * distances. GreatCircleCourses runs it both ways and turns the course back from 2 to 1 by 180
 * degrees.
 */
#include "GreatCircle.h"

#include <cmath>

#include "NumericHelpers.h"
#include "PlaneGeometry.h"

namespace Vyk {
namespace {
constexpr double kPi = 3.141592653589793;
}

void GreatCircleDestination(double lat1, double lon1, double course, double distance, double& lat2, double& lon2,
                            double& finalCourse) {
  const double phi1 = lat1 * DegreesToRadians;
  const double theta = course * DegreesToRadians;
  const double delta = distance * MinutesToDegrees * DegreesToRadians;
  const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta));
  const double dLambda =
      std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1), std::cos(delta) - std::sin(phi1) * std::sin(phi2));
  lon2 = NormalizeAngle180(lon1 + dLambda * RadiansToDegrees);
  // The course from 2 back to 1 is minus this atan2; half a turn more gives the course on arrival.
  // Eastward along the equator the atan2 is 90 degrees, and 180 - 90 = 90.
  const double fc =
      kPi - std::atan2(std::sin(dLambda), std::tan(phi1) * std::cos(phi2) - std::cos(dLambda) * std::sin(phi2));
  finalCourse = NormalizeAngle360(fc * RadiansToDegrees);
  lat2 = phi2 * RadiansToDegrees;
}

void GreatCircleInverse(double lat1, double lon1, double lat2, double lon2, double& distance, double& course) {
  distance = 0;
  course = 0;
  if (std::fabs(lat1 - lat2) < 1e-8 && std::fabs(lon1 - lon2) < 1e-8) return;
  double dLon = lon2 - lon1;
  // Takes the short way across the 180 degree meridian: from 179 to -179 the difference of -358
  // becomes 2.
  if (dLon > 180.0) dLon -= 360.0;
  else if (dLon < -180.0) dLon += 360.0;
  const double phi1 = lat1 * DegreesToRadians, phi2 = lat2 * DegreesToRadians, dLambda = dLon * DegreesToRadians;
  const double sLat = std::sin((phi2 - phi1) / 2), sLon = std::sin(dLambda / 2);
  const double h = std::sqrt(sLat * sLat + std::cos(phi1) * std::cos(phi2) * sLon * sLon);
  if (std::fabs(h) > 1.0) return;
  distance = 2.0 * std::asin(h) * RadiansToDegrees * 60.0;
  double c = std::atan2(std::sin(dLambda), std::cos(phi1) * std::tan(phi2) - std::sin(phi1) * std::cos(dLambda));
  // Clears rounding noise around north, where a tiny negative angle would otherwise come out as
  // almost 360.
  if (std::fabs(c) < 1e-8) c = 0;
  course = NormalizeAngle360(c * RadiansToDegrees);
}

void GreatCircleCourses(double lat1, double lon1, double lat2, double lon2, double& distance, double& course,
                        double& finalCourse) {
  GreatCircleInverse(lat1, lon1, lat2, lon2, distance, course);
  double back = 0, ignored = 0;
  GreatCircleInverse(lat2, lon2, lat1, lon1, ignored, back);
  finalCourse = NormalizeAngle360(back + 180.0);
}

}  // namespace Vyk
