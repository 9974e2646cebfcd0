/*
 * Answers plane geometry questions with free functions that share no changing state: distances,
 * angles, crossings, membership of polygons and ring sectors, and mapping to the screen. The
 * segment and circle crossings are the base of the polygon overlap tests, which try edge after
 * edge. Crossing functions return how many points they found and write output points only for
 * those, so test the count first. Two angle conventions occur: CalculateAngle runs
 * counter-clockwise from the x axis, while grid bearings and sector limits run clockwise from the
 * y axis.
 */
#include "PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const double kPi = 2 * std::asin(1.0);
constexpr double kNormPi = 3.1415926535898;
constexpr double kNormTwoPi = 6.2831853071796;

double ToDegrees(double radians) { return radians * 180 / kPi; }
double ToRadians(double degrees) { return degrees * kPi / 180; }

// Scales with the segment: a length of 100 gives 0.01. A length of 0 gives 0, by which the
// crossing functions turn away segments without direction.
double SegmentTolerance(const Point& a, const Point& b) { return 0.0001 * CalculateDistance(a, b); }
bool IsVertical(const Point& a, const Point& b, double tol) { return std::fabs(a.x - b.x) < tol; }
bool IsHorizontal(const Point& a, const Point& b, double tol) {
  return !IsVertical(a, b, tol) && std::fabs(a.y - b.y) < tol;
}

// Takes the limits in either order and includes both, so touching an end counts.
bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Foot of the perpendicular from p on the line a-b (a itself for a = b).
Point Foot(const Point& p, const Point& a, const Point& b) {
  const Point d = b - a;
  const double l2 = d.x * d.x + d.y * d.y;
  if (l2 == 0) return a;
  // t is 0 at a and 1 at b and is not limited, so the foot may lie beyond either end.
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2;
  return a + d * t;
}

// Distance of p to the segment a-b: to the line when the foot lies within the segment's box,
// else to the nearer end.
double DistanceToSegment(const Point& p, const Point& a, const Point& b, bool& footInBox) {
  const Point f = Foot(p, a, b);
  footInBox = Between(f.x, a.x, b.x) && Between(f.y, a.y, b.y);
  if (footInBox) return CalculateDistance(p, f);
  return std::min(CalculateDistance(p, a), CalculateDistance(p, b));
}

// A difference of degrees brought into [0, 360] as adding or subtracting whole turns would:
// below 0 up to [0, 360), above 360 down to (0, 360].
double WrapTurns(double a) {
  if (a < 0) {
    const double r = std::fmod(a, 360.0);
    return r < 0 ? r + 360 : r;
  }
  // 360 itself is kept and 720 becomes 360, not 0, while 370 becomes 10.
  if (a > 360) {
    const double r = std::fmod(a, 360.0);
    return r == 0 ? 360 : r;
  }
  return a;
}

// Converting a double outside the integer's range is undefined in C++, so the limits are applied
// before the cast.
int32_t ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);  // truncated towards zero
}

}  // namespace

// Wraps radians to within half a turn either side of 0. fmod keeps the sign and leaves less than
// one turn, so a single correction is enough: 4 becomes 4 - 6.2832 = -2.2832. Non-finite and huge
// values give 0.
double NormAngle(double a) {
  if (!std::isfinite(a) || std::fabs(a) > 1e12) return 0;
  double r = std::fmod(a, kNormTwoPi);
  if (r > kNormPi) r -= kNormTwoPi;
  if (r <= -kNormPi) r += kNormTwoPi;
  return r;
}

double CalculateDistance(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Degrees counter-clockwise from the positive x axis, in [0, 360): straight up the y axis is 90.
// Equal points give 0.
double CalculateAngle(Point from, Point to) {
  const Point d = to - from;
  double a = ToDegrees(std::atan2(d.y, d.x));
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;  // a tiny negative angle rounds up to 360
  return a;
}

// Degrees clockwise from the positive y axis, built per quadrant from the acute angle a: a
// difference of (1, 1) gives 45, (1, -1) 135, (-1, -1) 225 and (-1, 1) 315. Equal points give 0.
double CalculateGridBearing(Point from, Point to) {
  const Point d = to - from;
  const double a = d.x == 0 ? 0 : ToDegrees(std::atan(std::fabs(d.y / d.x)));
  if (d.x == 0) return d.y >= 0 ? 0 : 180;
  if (d.x > 0) return d.y >= 0 ? 90 - a : 90 + a;
  return d.y < 0 ? 270 - a : 270 + a;
}

// Returns 1 for clockwise and 0 for counter-clockwise along the shorter arc from start to end;
// equal angles give 1.
int GetCircleDirection(Point start, Point end, Point centre) {
  const double a1 = CalculateAngle(centre, start), a2 = CalculateAngle(centre, end);
  double d = a2 - a1;
  // More than half a turn apart, the shorter arc passes 0 degrees with one point above the centre
  // and one below, so comparing y settles the direction. From 350 to 10: 340 - 360 = -20, start is
  // lower, so d becomes 20, counter-clockwise.
  if (std::fabs(d) > 180) {
    d = std::fabs(d) - 360;
    if (start.y < end.y) d = -d;
  }
  return d <= 0 ? 1 : 0;
}

// Compares angles only; whether p lies at the arc's radius is left to the caller. An arc passing 0
// degrees is split into two ranges: direction 0 from 350 to 10 accepts 350 to 360 and 0 to 10.
int PointOnCurvedSegment(Point start, Point end, Point centre, int direction, Point p) {
  const double a1 = CalculateAngle(centre, start), a2 = CalculateAngle(centre, end), a3 = CalculateAngle(centre, p);
  if (direction == 0) {
    if (a1 <= a2) return a1 <= a3 && a3 <= a2 ? 1 : 0;
    return (a1 <= a3 && a3 <= 360) || (0 <= a3 && a3 <= a2) ? 1 : 0;
  }
  if (a2 <= a1) return a2 <= a3 && a3 <= a1 ? 1 : 0;
  return (0 <= a3 && a3 <= a1) || (a2 <= a3 && a3 <= 360) ? 1 : 0;
}

Point GetMiddlePoint(Point a, Point b) { return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}; }

// Halves the sweep in the given direction, with the radius taken from start. From 350 to 10
// degrees, direction 0 sweeps 20 and has its middle at 360; direction 1 sweeps 340 and has it at
// 180.
Point GetMiddlePoint(Point start, Point end, Point centre, int direction) {
  const double a1 = CalculateAngle(centre, start), a2 = CalculateAngle(centre, end);
  const double r = CalculateDistance(centre, start);
  double m;
  if (direction == 0) {
    double s = a2 - a1;
    if (s < 0) s += 360;
    m = a1 + s / 2;
  } else {
    double s = a1 - a2;
    if (s < 0) s += 360;
    m = a1 - s / 2;
  }
  const double rad = m * 2 * kPi / 360;
  return {centre.x + r * std::cos(rad), centre.y + r * std::sin(rad)};
}

// Puts the line into the circle equation and solves the quadratic, in y for a vertical line and in
// x otherwise. The root nearer p2 comes first, and without second it is the only one examined. For
// (0, 0) to (10, 0), centre (5, 0) and r = 3, the roots are 8 and 2, so (8, 0) is first.
int CalculateCrossPoint(Point p1, Point p2, Point c, double r, Point* first, Point* second, int onSegmentOnly) {
  if (!(r > 0) || !std::isfinite(r)) return 0;
  const double tol = SegmentTolerance(p1, p2);
  // A line of length 0 has no direction: nothing crosses it.
  if (!(tol > 0) || !std::isfinite(tol)) return 0;
  const bool vertical = IsVertical(p1, p2, tol);
  const bool horizontal = !vertical && IsHorizontal(p1, p2, tol);
  double A, B, C, m = 0, k = 0;
  if (vertical) {
    A = 1, B = -2 * c.y, C = (p1.x - c.x) * (p1.x - c.x) + c.y * c.y - r * r;
  } else if (horizontal) {
    A = 1, B = -2 * c.x, C = c.x * c.x + (p1.y - c.y) * (p1.y - c.y) - r * r;
  } else {
    m = (p1.y - p2.y) / (p1.x - p2.x);
    k = p1.y - m * p1.x;
    A = m * m + 1, B = 2 * m * (k - c.y) - 2 * c.x, C = c.x * c.x + (k - c.y) * (k - c.y) - r * r;
  }
  const double D = B * B - 4 * A * C;
  // Written as a negation so that a NaN ends here too, not just a line that misses the circle.
  if (!(D >= 0)) return 0;
  double t[2] = {(-B + std::sqrt(D)) / (2 * A), (-B - std::sqrt(D)) / (2 * A)};
  int candidates = 1;
  if (D > 0) {
    const double ref = vertical ? p2.y : p2.x;
    if (std::fabs(t[1] - ref) < std::fabs(t[0] - ref)) std::swap(t[0], t[1]);
    if (second) candidates = 2;
  }
  Point accepted[2];
  int count = 0;
  for (int i = 0; i < candidates; ++i) {
    const Point q = vertical ? Point(p1.x, t[i]) : horizontal ? Point(t[i], p1.y) : Point(t[i], m * t[i] + k);
    if (onSegmentOnly) {
      bool footInBox = false;
      const double d = DistanceToSegment(q, p1, p2, footInBox);
      if (!(d < tol) || !footInBox) continue;
    }
    // Filled without gaps, so a lone accepted root lands in first whichever of the two it was.
    accepted[count++] = q;
  }
  if (count >= 1) *first = accepted[0];
  if (count == 2) *second = accepted[1];
  return count;
}

// Subtracting the two circle equations leaves the straight line e*x + h*y = -v through the
// crossings, which is then solved against the first circle. Centres (0, 0) and (6, 0) with radii 5
// give e = 12, h = 0, v = -36, so x0 = 3 and the points (3, 4) and (3, -4).
int CalculateCrossPoint(Point c1, double r1, Point c2, double r2, Point* first, Point reference, Point* second) {
  const double s1 = r1 * r1 - c1.x * c1.x - c1.y * c1.y;
  const double s2 = r2 * r2 - c2.x * c2.x - c2.y * c2.y;
  const double e = 2 * (c2.x - c1.x), h = 2 * (c2.y - c1.y);
  const double v = s2 - s1;
  if (e == 0 && h == 0) return 0;  // concentric
  double A, B, C, q = 0, k = 0, x0 = 0;
  if (h != 0) {
    q = -v / h, k = e / h;
    A = k * k + 1, B = 2 * (c1.y * k - k * q - c1.x), C = q * q - 2 * c1.y * q - s1;
  } else {
    x0 = -v / e;
    A = 1, B = -2 * c1.y, C = x0 * x0 - 2 * c1.x * x0 - s1;
  }
  const double D = B * B - 4 * A * C;
  if (!(D >= 0)) return 0;
  const double t1 = (-B + std::sqrt(D)) / (2 * A), t2 = (-B - std::sqrt(D)) / (2 * A);
  auto at = [&](double t) { return h != 0 ? Point(t, (-e * t - v) / h) : Point(x0, t); };
  if (D == 0) {
    *first = at(t1);
    return 1;
  }
  Point a = at(t1), b = at(t2);
  // The crossing closer to reference goes to first, which lets the caller pick a side.
  if (CalculateDistance(b, reference) < CalculateDistance(a, reference)) std::swap(a, b);
  *first = a;
  if (second) *second = b;
  return 2;
}

int CalculateCrossPoint(Point a1, Point a2, Point b1, Point b2, Point* crossing) {
  const double tol1 = SegmentTolerance(a1, a2), tol2 = SegmentTolerance(b1, b2);
  if (!(tol1 > 0) || !(tol2 > 0)) return 0;
  // Moves an axis-parallel segment into the first place, so the cases below need not cover a
  // sloping first segment with an axis-parallel second.
  if (IsVertical(b1, b2, tol2) || IsHorizontal(b1, b2, tol2)) {
    std::swap(a1, b1);
    std::swap(a2, b2);
  }
  // The tolerances stay with the argument positions.
  const bool v1 = IsVertical(a1, a2, tol1), h1 = IsHorizontal(a1, a2, tol1);
  const bool v2 = IsVertical(b1, b2, tol2), h2 = IsHorizontal(b1, b2, tol2);
  const double m2 = (b1.y - b2.y) / (b1.x - b2.x);
  const double k2 = b1.y - m2 * b1.x;
  double X, Y;
  if (v1) {
    if (v2) return 0;
    X = a1.x;
    Y = h2 ? b1.y : m2 * a1.x + k2;
    if (!(Between(Y, a1.y, a2.y) && Between(Y, b1.y, b2.y) && Between(X, b1.x, b2.x))) return 0;
  } else if (h1) {
    if (v2) {
      X = b1.x, Y = a1.y;
    } else if (h2) {
      return 0;
    } else {
      X = (a1.y - k2) / m2, Y = a1.y;
    }
    if (!(Between(X, a1.x, a2.x) && Between(X, b1.x, b2.x) && Between(Y, b1.y, b2.y))) return 0;
  } else {
    const double m1 = (a1.y - a2.y) / (a1.x - a2.x);
    const double k1 = a1.y - m1 * a1.x;
    // Eliminates X from the two line equations; j = -1 means equal slopes, where the division
    // would fail. For y = x and y = 10 - x, j = 1, Y = 10 / 2 = 5 and X = 5.
    const double j = -m2 / m1;
    if (j == -1) return 0;
    Y = (k1 * j + k2) / (j + 1);
    X = (Y - k2) / m2;
    if (!(Between(Y, a1.y, a2.y) && Between(Y, b1.y, b2.y) && Between(X, a1.x, a2.x) && Between(X, b1.x, b2.x)))
      return 0;
  }
  *crossing = Point(X, Y);
  return 1;
}

// Follows a horizontal ray from p towards larger x and reports where it meets the edge. Both edge
// ends count, so a ray through a shared vertex is reported for both edges. A sloping edge is
// solved for x; a horizontal one is never met.
int CheckForCross(Point a, Point b, Point p, Point* crossing) {
  if (!Between(p.y, a.y, b.y)) return 0;
  double X;
  if (a.x == b.x) {
    X = a.x;
  } else {
    if (a.y == b.y) return 0;
    const double m = (a.y - b.y) / (a.x - b.x);
    X = (p.y - (a.y - m * a.x)) / m;
  }
  if (X < p.x) return 0;
  *crossing = Point(X, p.y);
  return 1;
}

// Even-odd test with a ray towards larger y: an odd number of crossed edges means inside. In the
// square (0, 0) to (10, 10), the point (5, 5) crosses just the top edge.
bool CheckInside(double polygon[][2], int count, double x, double y) {
  if (count <= 0 || !polygon) return false;
  int crossings = 0;
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    const double xi = polygon[i][0], yi = polygon[i][1], xj = polygon[j][0], yj = polygon[j][1];
    // Half-open in x, so a ray through a vertex where the outline runs on counts it once. Vertical
    // edges never pass, which keeps xj - xi below from being 0.
    if (!((xi <= x && x < xj) || (xj <= x && x < xi))) continue;
    if (y <= yi && y <= yj) {
      ++crossings;
    } else if (y <= yi || y <= yj) {
      if (yi + (yj - yi) * (x - xi) / (xj - xi) > y) ++crossings;
    }
  }
  return (crossings & 1) != 0;
}

int IsPointInPoly(Point p, const Point* polygon, int count) {
  if (count < 3 || !polygon) return 0;
  // A closing vertex that repeats the first is dropped, since CheckInside joins the last to the
  // first itself.
  if (polygon[count - 1] == polygon[0]) --count;
  std::vector<double> pairs(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    pairs[static_cast<std::size_t>(i) * 2] = polygon[i].x;
    pairs[static_cast<std::size_t>(i) * 2 + 1] = polygon[i].y;
  }
  return CheckInside(reinterpret_cast<double(*)[2]>(pairs.data()), count, p.x, p.y) ? 1 : 0;
}

// Tries vertices of A in B, then of B in A, then edge pairs. The last step is needed for shapes
// such as two crossed bars, where neither has a vertex inside the other. With fewer than three
// points a shape has no inside and skips that test.
int IsPolyInPartOfReg(const Point* A, int countA, const Point* B, int countB) {
  if (!A || !B || countA <= 0 || countB <= 0) return 0;
  if (countB >= 3)
    for (int i = 0; i < countA; ++i)
      if (IsPointInPoly(A[i], B, countB)) return 1;
  if (countA >= 3)
    for (int i = 0; i < countB; ++i)
      if (IsPointInPoly(B[i], A, countA)) return 1;
  for (int i = 0; i < countA; ++i) {
    const Point& a1 = A[i];
    const Point& a2 = A[(i + 1) % countA];
    for (int j = 0; j < countB; ++j) {
      Point crossing;
      if (CalculateCrossPoint(a1, a2, B[j], B[(j + 1) % countB], &crossing)) return 1;
    }
  }
  return 0;
}

int IsPointInPartOfDonut(Point& p, Point& centre, double rMin, double rMax, double& start, double& sweep) {
  // Turns a negative sweep into the same sector with a positive one, and does so in the caller's
  // variables: start 10, sweep -20 become -10 and 20.
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  const double d = CalculateDistance(p, centre);
  if (d > rMax || d < rMin) return 0;
  if (!std::isfinite(start) || !std::isfinite(sweep)) return 0;
  double b = ToDegrees(std::atan2(p.x - centre.x, p.y - centre.y));
  if (b < 0) b += 360;
  // Measured from start, so a sector passing north needs no special case: with start 350 and sweep
  // 20, bearing 5 gives -345, wrapped to 15, which is inside.
  const double rel = WrapTurns(b - start);
  return rel <= sweep ? 1 : 0;
}

// Decides by boundary crossings alone: each polygon edge is tried against the outer and inner arcs
// and the two radial sides until one hits.
int IsPolyInPartOfDonut(Point* polygon, int count, Point& centre, double& rMin, double& rMax, double& start,
                        double& sweep) {
  if (count < 3 || !polygon) return 0;
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  int counted = 0;
  // Crossings computed at exactly rMin or rMax may round to just outside the ring; the slack of
  // 0.5 leaves the decision to the bearing.
  double innerMin = rMin - 0.5, innerMax = rMax + 0.5;
  auto inSector = [&](Point q) {
    // Copies, because the callee takes both by reference and may change them.
    double s = start, w = sweep;
    return IsPointInPartOfDonut(q, centre, innerMin, innerMax, s, w) != 0;
  };
  auto radial = [&](double bearing, Point& from, Point& to) {
    const double s = bearing * kPi / 180;
    // Sine goes with x and cosine with y because bearings start at the y axis: bearing 90 points
    // along positive x.
    from = centre + Point(std::sin(s), std::cos(s)) * rMin;
    to = centre + Point(std::sin(s), std::cos(s)) * rMax;
  };
  for (int i = 0; i < count && counted == 0; ++i) {
    const Point a = polygon[i], b = polygon[(i + 1) % count];
    for (double radius : {rMax, rMin}) {
      if (counted) break;
      Point f, s;
      const int n = CalculateCrossPoint(a, b, centre, radius, &f, &s, 1);
      if (n >= 1 && (inSector(f) || (n == 2 && inSector(s)))) counted += n;
    }
    for (double bearing : {start, start + sweep}) {
      if (counted) break;
      Point from, to, crossing;
      radial(bearing, from, to);
      if (CalculateCrossPoint(a, b, from, to, &crossing)) counted += 1;
    }
  }
  return counted ? 1 : 0;
}

// Shifts to the origin, scales by 100000 / scale and rotates counter-clockwise by degrees. At
// scale 1000, a distance of 2 becomes 200. Scale 0 returns a default point instead of dividing.
Vyk::Canvas::POINT GetScreenCoordinates(Point p, Point origin, int scale, double rotation) {
  if (scale == 0) return {};
  const double dx = (p.x - origin.x) * 100000 / scale, dy = (p.y - origin.y) * 100000 / scale;
  const double r = ToRadians(rotation);
  return {ClampToInt(dx * std::cos(r) - dy * std::sin(r)), ClampToInt(dx * std::sin(r) + dy * std::cos(r))};
}

// Draws the shorter arc from start to end as chords, computed in plane coordinates and mapped one
// by one. It selects no pen, so the context's current one is used.
void DrawCircleSegment(Vyk::Canvas::CDrawContext* dc, Point centre, Point start, Point end, Point origin, int scale,
                       double rotation) {
  if (!dc) return;
  const Vyk::Canvas::POINT S = GetScreenCoordinates(start, origin, scale, rotation);
  const Vyk::Canvas::POINT E = GetScreenCoordinates(end, origin, scale, rotation);
  dc->MoveTo(S.x, S.y);
  const double R = CalculateDistance(start, centre);
  if (R > 0.01 && std::isfinite(R)) {
    const double b1 = std::atan2(start.x - centre.x, start.y - centre.y);
    const double b2 = std::atan2(end.x - centre.x, end.y - centre.y);
    const double w = std::atan2(std::sin(b2 - b1), std::cos(b2 - b1));
    // Chords may depart from the arc by 0.01 in plane units: R = 10 gives a step of about 0.0895,
    // so a quarter arc takes 18.
    const double step = std::fabs(2 * std::acos((R - 0.01) / R));
    const double steps = std::floor(std::fabs(w / step) + 0.5);
    const int n = static_cast<int>(std::min(steps, 200.0));
    const double dx = start.x - centre.x, dy = start.y - centre.y;
    for (int i = 0; i < n; ++i) {
      const double t = i * w / n;
      const Point q(centre.x + dx * std::cos(t) + dy * std::sin(t), centre.y + dy * std::cos(t) - dx * std::sin(t));
      const Vyk::Canvas::POINT Q = GetScreenCoordinates(q, origin, scale, rotation);
      dc->LineTo(Q.x, Q.y);
    }
  }
  // Closes on the given end point, so rounding cannot leave the arc short; with a tiny radius or n
  // = 0 it draws the whole segment as one line.
  dc->LineTo(E.x, E.y);
}
