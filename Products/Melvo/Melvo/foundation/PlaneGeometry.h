#pragma once
// Angles and plane geometry in degrees.
//
// Plane coordinates are easting x and northing y (y up). A bearing is measured clockwise from
// north (+y): atan2(dx, dy) brought into [0, 360). Arc helpers take a signed radius: its sign
// picks the side of the chord the arc bulges to; radius 0 means a straight line.

#include <cmath>

namespace Vyk {

// [0, 360)
double NormalizeAngle360(double a);
// (-180, 180]
double NormalizeAngle180(double a);
// a - b, then -360 when above 180 and +360 when below -180.
double AngleDifference(double a, double b);

// (x, y) -> (y, -x)
void RotateQuarterClockwise(double& x, double& y);
// (x, y) -> (-y, x)
void RotateQuarterCounterClockwise(double& x, double& y);
// Counter-clockwise by angle degrees about the origin.
void RotatePoint(double& x, double& y, double angle);
// 1 when P lies right of the directed line A->B, -1 left, 0 on it (within 1e-10).
int PointSide(double ax, double ay, double bx, double by, double px, double py);

double Hypot2(double dx, double dy);
double Hypot3(double dx, double dy, double dz);
// The plane length, as the arc over the chord when radius != 0 and the chord fits, combined
// with dz.
double ArcDistance(double dx, double dy, double dz, double radius);
double Distance2D(double x1, double y1, double x2, double y2, double radius);
double Distance3D(double x1, double y1, double z1, double x2, double y2, double z2, double radius);

// Radians in [0, 2pi): the direction of (dx, dy), turned to the tangent at an end of the arc of
// the signed radius through both points (side picks which end).
double ArcBearing(double dx, double dy, double radius, bool side);
double BearingRadians(double x1, double y1, double x2, double y2, double radius, bool side);
double BearingDegrees(double x1, double y1, double x2, double y2, double radius, bool side);
double BearingDegreesOfVector(double dx, double dy, double radius, bool side);
// The plain directions, 0 for a zero vector.
double BearingRadiansOfVector(double dx, double dy);
double BearingOfVector(double dx, double dy);

// (x + d sin b, y + d cos b), bearing b in degrees.
void PolarPoint(double x, double y, double distance, double bearing, double& xOut, double& yOut);
inline void PolarOffset(double x, double y, double distance, double bearing, double& xOut, double& yOut) {
  PolarPoint(x, y, distance, bearing, xOut, yOut);
}
// Moves the point by scale * distance along bearing; false and no change when that is 0.
bool MovePointScaled(double& x, double& y, double distance, double bearing, double scale);

// Intersection of two infinite lines given by a point and a bearing; false when parallel.
bool LineIntersectionByBearings(double x1, double y1, double b1, double x2, double y2, double b2, double& x,
                                double& y);
// Intersection of the infinite lines through 1-2 and 3-4; either output may be null.
bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y);
// The bisecting direction at the shared vertex 2 = 3 of segments 1-2 and 3-4; -1 when point 3
// differs from point 2.
double VertexBisector(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// The centre of the circle of |radius| through both points, on the side given by radius's sign.
void ArcCentre(double x1, double y1, double x2, double y2, double radius, double& cx, double& cy);
// Bearings from the centre to both points (end >= start); true when they were swapped because
// the arc runs the other way.
bool ArcBearings(double x1, double y1, double x2, double y2, double cx, double cy, double& start, double& end);
// The angle step (degrees, at least 0.1) that divides an arc into chords of at most maxChord,
// with at least minSteps steps (minSteps >= 1).
double ArcStepAngle(double start, double end, double radius, int minSteps, double maxChord);

// Distance from P to the line through A and B (A != B) and the parameter t of the foot
// A + t (B - A). P is any type with x, y, z members (CRealPolygon::sRealPoint among them).
template <class Point>
void PointToLine3D(const Point& p, const Point& a, const Point& b, double& distance, double& t) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  t = ((p.x - a.x) * ux + (p.y - a.y) * uy + (p.z - a.z) * uz) / (ux * ux + uy * uy + uz * uz);
  const double fx = a.x + t * ux, fy = a.y + t * uy, fz = a.z + t * uz;
  distance = std::sqrt((p.x - fx) * (p.x - fx) + (p.y - fy) * (p.y - fy) + (p.z - fz) * (p.z - fz));
}

}  // namespace Vyk
