#pragma once
// Great-circle navigation on a sphere: latitudes, longitudes and courses in degrees, distances
// in minutes of arc (one minute of a great circle counts as one nautical mile).

namespace Vyk {

// The point reached from (lat1, lon1) along course over distance, and the course on arrival.
void GreatCircleDestination(double lat1, double lon1, double course, double distance, double& lat2, double& lon2,
                            double& finalCourse);
// Distance and initial course from 1 to 2; both 0 for the same position.
void GreatCircleInverse(double lat1, double lon1, double lat2, double lon2, double& distance, double& course);
// As GreatCircleInverse, plus the course on arrival at 2.
void GreatCircleCourses(double lat1, double lon1, double lat2, double lon2, double& distance, double& course,
                        double& finalCourse);

}  // namespace Vyk
