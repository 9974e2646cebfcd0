/*
 * Computes bearings, distances, rotations, line intersections and arc data with free functions
 * that share no state. The bearing functions go through ArcBearing and the distance functions
 * through ArcDistance, with radius 0 for straight lines. Intersection and bisector code builds on
 * those bearings, so it takes over their clockwise-from-north sense. For an arc, ArcCentre gives
 * the centre, ArcBearings the two bearings seen from it, and ArcStepAngle a step between them.
 */
#include "PlaneGeometry.h"

#include <cmath>
#include <utility>

#include "NumericHelpers.h"

namespace Vyk {
namespace {

constexpr double kPi = 3.141592653589793;

// Corrects by one turn only, which is enough because atan2 gives -pi to pi and ArcBearing then
// turns by at most a quarter circle.
double Wrap2Pi(double t) {
  if (t < 0) t += TwoPi;
  else if (t >= TwoPi) t -= TwoPi;
  return t;
}

// The slope tan(90 - b) is unbounded at these bearings, so the intersection code treats them
// apart. 360 is not matched; bearings are expected in [0, 360).
bool IsNorthSouth(double b) { return std::fabs(b) < 1e-10 || std::fabs(b - 180.0) < 1e-10; }

}  // namespace

double NormalizeAngle360(double a) {
  // trunc drops whole turns but keeps the sign: -450 leaves -90, which becomes 270 below.
  double r = (a / 360.0 - std::trunc(a / 360.0)) * 360.0;
  if (r < 0) r += 360.0;
  if (r >= 360.0) r -= 360.0;  // a tiny negative fraction can round up to 360
  return r;
}

double NormalizeAngle180(double a) {
  double r = NormalizeAngle360(a);
  if (r > 180.0) r -= 360.0;
  return r;
}

// With a single correction the result stays within 180 either way as long as a and b are at most
// 540 apart: 350 - 10 gives 340, then -20.
double AngleDifference(double a, double b) {
  double d = a - b;
  if (d > 180.0) d -= 360.0;
  else if (d < -180.0) d += 360.0;
  return d;
}

void RotateQuarterClockwise(double& x, double& y) {
  const double t = x;
  x = y;
  y = -t;
}

void RotateQuarterCounterClockwise(double& x, double& y) {
  const double t = x;
  x = -y;
  y = t;
}

void RotatePoint(double& x, double& y, double angle) {
  const double c = std::cos(angle * DegreesToRadians), s = std::sin(angle * DegreesToRadians);
  const double nx = x * c - y * s;
  const double ny = y * c + x * s;
  x = nx;
  y = ny;
}

int PointSide(double ax, double ay, double bx, double by, double px, double py) {
  // g is twice the area of triangle ABP, so the tolerance applies to an area, not to P's distance
  // from the line.
  const double g = (by - ay) * (px - ax) - (bx - ax) * (py - ay);
  if (g > 1e-10) return 1;
  if (g < -1e-10) return -1;
  return 0;
}

double Hypot2(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
double Hypot3(double dx, double dy, double dz) { return std::sqrt(dx * dx + dy * dy + dz * dz); }

double ArcDistance(double dx, double dy, double dz, double radius) {
  double c = Hypot2(dx, dy);
  if (radius != 0) {
    // The sine of half the arc's angle. A negative radius makes q and its asin negative, so the
    // product stays positive: chord 2 with radius 1 or -1 gives pi. A chord longer than the
    // diameter keeps its straight length.
    const double q = c * 0.5 / radius;
    if (q >= -1.0 && q <= 1.0) c = radius * 2.0 * std::asin(q);
  }
  return dz != 0 ? Hypot2(c, dz) : c;
}

double Distance2D(double x1, double y1, double x2, double y2, double radius) {
  return ArcDistance(x2 - x1, y2 - y1, 0, radius);
}

double Distance3D(double x1, double y1, double z1, double x2, double y2, double z2, double radius) {
  return ArcDistance(x2 - x1, y2 - y1, z2 - z1, radius);
}

double ArcBearing(double dx, double dy, double radius, bool side) {
  const double t = (dx == 0 && dy == 0) ? 0.0 : Wrap2Pi(std::atan2(dx, dy));
  if (radius == 0) return t;
  const double q = Hypot2(dx, dy) * 0.5 / std::fabs(radius);
  if (q < -1.0 || q > 1.0) return t;
  const double m = std::acos(q);
  const double turn = side ? kPi / 2 - m : m - kPi / 2;
  return Wrap2Pi(radius > 0 ? t - turn : t + turn);
}

double BearingRadians(double x1, double y1, double x2, double y2, double radius, bool side) {
  return ArcBearing(x2 - x1, y2 - y1, radius, side);
}

double BearingDegrees(double x1, double y1, double x2, double y2, double radius, bool side) {
  return ArcBearing(x2 - x1, y2 - y1, radius, side) * RadiansToDegrees;
}

double BearingDegreesOfVector(double dx, double dy, double radius, bool side) {
  return ArcBearing(dx, dy, radius, side) * RadiansToDegrees;
}

// At radius 0 ArcBearing returns before it reads side, so the true passed here has no effect.
double BearingRadiansOfVector(double dx, double dy) { return ArcBearing(dx, dy, 0, true); }
double BearingOfVector(double dx, double dy) { return ArcBearing(dx, dy, 0, true) * RadiansToDegrees; }

void PolarPoint(double x, double y, double distance, double bearing, double& xOut, double& yOut) {
  const double b = bearing * DegreesToRadians;
  xOut = x + distance * std::sin(b);
  yOut = y + distance * std::cos(b);
}

bool MovePointScaled(double& x, double& y, double distance, double bearing, double scale) {
  const double d = scale * distance;
  if (scale == 0 || d == 0) return false;
  // x and y can be both input and output because PolarPoint takes its inputs by value.
  PolarPoint(x, y, d, bearing, x, y);
  return true;
}

bool LineIntersectionByBearings(double x1, double y1, double b1, double x2, double y2, double b2, double& x,
                                double& y) {
  x = 0;
  y = 0;
  if (std::fabs(b1 - b2) < 1e-10 || std::fabs(180.0 - std::fabs(b1 - b2)) < 1e-10) return false;
  if (IsNorthSouth(b1)) {
    x = x1;
    y = y2 + (x1 - x2) * std::tan((90.0 - b2) * DegreesToRadians);
    return true;
  }
  if (IsNorthSouth(b2)) {
    x = x2;
    y = y1 + (x2 - x1) * std::tan((90.0 - b1) * DegreesToRadians);
    return true;
  }
  // Both lines now have a finite slope. Bearing 45 through (0, 0) and 135 through (2, 0) give
  // slopes 1 and -1, meeting at (1, 1).
  const double m1 = std::tan((90.0 - b1) * DegreesToRadians);
  const double m2 = std::tan((90.0 - b2) * DegreesToRadians);
  const double c1 = y1 - m1 * x1;
  x = (y2 - m2 * x2 - c1) / (m1 - m2);
  y = c1 + m1 * x;
  return true;
}

// Two equal points have bearing 0 and so count as a north-south line. For parallel lines the
// outputs are still written, as 0.
bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y) {
  const double b1 = BearingDegrees(x1, y1, x2, y2, 0, true);
  const double b2 = BearingDegrees(x3, y3, x4, y4, 0, true);
  double ix = 0, iy = 0;
  const bool ok = LineIntersectionByBearings(x1, y1, b1, x3, y3, b2, ix, iy);
  if (x) *x = ix;
  if (y) *y = iy;
  return ok;
}

double VertexBisector(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (x3 != x2 || y3 != y2) return -1;
  const double b1 = NormalizeAngle360(BearingDegrees(x1, y1, x2, y2, 0, true) + 180.0);
  const double d = BearingDegrees(x3, y3, x4, y4, 0, true);
  const double e = (b1 + d) / 2;
  // Of the mean and its opposite, takes the one less than 180 clockwise from d, which lies to the
  // right of travel. North then east: 180 and 90 give 135. North then west: 180 and 270 give 225,
  // turned to 45.
  return NormalizeAngle360(e - d) < 180.0 ? e : NormalizeAngle360(e + 180.0);
}

void ArcCentre(double x1, double y1, double x2, double y2, double radius, double& cx, double& cy) {
  const double r = std::fabs(radius);
  const double c = Hypot2(x2 - x1, y2 - y1);
  const double t = std::atan2(x2 - x1, y2 - y1);
  // Angle at point 1 between chord and centre; needs a non-zero radius and a chord of at most 2r.
  // From (0, 0) to (0, 2) with radius 2 it is 60 degrees, putting the centre near (1.73, 1).
  const double a = std::acos(c / 2 / r);
  const double dir = radius > 0 ? t + a : t - a;
  cx = x1 + r * std::sin(dir);
  cy = y1 + r * std::cos(dir);
}

bool ArcBearings(double x1, double y1, double x2, double y2, double cx, double cy, double& start, double& end) {
  start = BearingDegrees(cx, cy, x1, y1, 0, true);
  end = BearingDegrees(cx, cy, x2, y2, 0, true);
  if (end < start) end += 360.0;
  // Keeps the sweep at 180 or less: 10 and 350 become 350 and 370. Results may both pass 360, as
  // 300 and 200 become 560 and 660.
  if (end - start > 180.0) {
    std::swap(start, end);
    if (start > end) end += 360.0;
    return true;
  }
  return false;
}

double ArcStepAngle(double start, double end, double radius, int minSteps, double maxChord) {
  double sweep = NormalizeAngle360(end - start);
  // Coinciding bearings mean a full circle, not an empty arc.
  if (sweep < 0.0001) sweep = 360.0;
  double n = std::floor(std::fabs(sweep / 360.0 * TwoPi * radius) / maxChord);
  // Also keeps n above 0 for an arc shorter than maxChord.
  if (n < minSteps) n = minSteps;
  const double step = sweep / n;
  return step < 0.1 ? 0.1 : step;
}

}  // namespace Vyk
