#pragma once
// Plane geometry of the terrain set on `Point` values: angles and grid bearings, crossings of
// lines, segments and circles, arcs, point-in-polygon and overlap tests for polygons and ring
// sectors, distances, and a circular arc drawn through a scale-and-rotate screen mapping.
//
// Angles are degrees unless a function says otherwise. A math angle runs counter-clockwise from
// +x in [0, 360); a grid bearing clockwise from +y (grid north) in [0, 360). An arc direction
// flag 0 means counter-clockwise, any other value clockwise. A segment counts as vertical when
// its x coordinates differ by less than 0.0001 of its length, as horizontal when its y
// coordinates do (and it is not vertical). Output pointers are written only when the result
// says something was found.

#include <cmath>

#include "DrawContext.h"
#include "GdiTypes.h"
#include "ReckonApi.h"

// The plane point of the terrain set: x east, y north.
struct Point {
  double x = 0, y = 0;

  Point() = default;
  Point(double x_, double y_) : x(x_), y(y_) {}

  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  Point operator*(double f) const { return {x * f, y * f}; }
  Point& operator+=(const Point& o) { x += o.x; y += o.y; return *this; }
  Point& operator-=(const Point& o) { x -= o.x; y -= o.y; return *this; }
  bool operator==(const Point&) const = default;
  // Lexicographic: x first, y for equal x.
  bool operator>(const Point& o) const { return x > o.x || (x == o.x && y > o.y); }
  double Length() const { return std::hypot(x, y); }
  // This point divided by its length; a point of length 0 stays as it is.
  Point Normalised() const {
    const double l = Length();
    return l == 0 ? *this : Point(x / l, y / l);
  }
  double Distance(const Point& o) const { return (*this - o).Length(); }
};

// a brought into (-3.1415926535898, 3.1415926535898] radians; 0 for a non-finite a or |a| > 1e12.
RECKON_API double NormAngle(double a);
RECKON_API double CalculateDistance(const Point& a, const Point& b);
// Math angle of to - from; equal points give 0.
RECKON_API double CalculateAngle(Point from, Point to);
// Grid bearing of to seen from from; equal points give 0.
RECKON_API double CalculateGridBearing(Point from, Point to);
// 1 when the short way from start to end about centre turns clockwise (or not at all), 0 when
// counter-clockwise.
RECKON_API int GetCircleDirection(Point start, Point end, Point centre);
// 1 when p's angle about centre lies on the arc from start to end in `direction` (bounds
// included); distances from the centre are not tested.
RECKON_API int PointOnCurvedSegment(Point start, Point end, Point centre, int direction, Point p);
// Midpoint of the chord a-b.
RECKON_API Point GetMiddlePoint(Point a, Point b);
// Midpoint of the arc from start to end about centre in `direction`, at start's radius.
RECKON_API Point GetMiddlePoint(Point start, Point end, Point centre, int direction);
// Crossings of the line p1-p2 with a circle: 0, 1 or 2 written (`second` may be null; with two
// the one nearer to p2 goes first). With onSegmentOnly, only crossings on the segment count. A
// zero-length line gives 0.
RECKON_API int CalculateCrossPoint(Point p1, Point p2, Point centre, double radius, Point* first, Point* second,
                                   int onSegmentOnly);
// Crossings of two circles: 0, 1 or 2 (`second` may be null; the one nearer to `reference`
// goes first). Concentric circles give 0.
RECKON_API int CalculateCrossPoint(Point centre1, double radius1, Point centre2, double radius2, Point* first,
                                   Point reference, Point* second);
// 1 and the crossing when the segments a1-a2 and b1-b2 meet (ends included), else 0.
RECKON_API int CalculateCrossPoint(Point a1, Point a2, Point b1, Point b2, Point* crossing);
// One step of a ray cast: 1 when segment a-b meets the ray from p towards +x.
RECKON_API int CheckForCross(Point a, Point b, Point p, Point* crossing);
// Even-odd test of (x, y) against `count` vertices of (x, y) pairs.
RECKON_API bool CheckInside(double polygon[][2], int count, double x, double y);
// 1 when p lies inside the polygon (a repeated closing vertex is allowed); fewer than 3
// vertices give 0.
RECKON_API int IsPointInPoly(Point p, const Point* polygon, int count);
// 1 when the two polygons overlap (a vertex inside the other, or crossing edges).
RECKON_API int IsPolyInPartOfReg(const Point* polygonA, int countA, const Point* polygonB, int countB);
// 1 when p lies in the ring sector between rMin and rMax whose grid bearings run from start
// through start + sweep. A negative sweep is turned round and written back (start += sweep,
// sweep = -sweep).
RECKON_API int IsPointInPartOfDonut(Point& p, Point& centre, double rMin, double rMax, double& start, double& sweep);
// 1 when an edge of the polygon meets the boundary of the ring sector (sweep turned round as
// above).
RECKON_API int IsPolyInPartOfDonut(Point* polygon, int count, Point& centre, double& rMin, double& rMax, double& start,
                                   double& sweep);
// Logical coordinates (units of 0.01 mm at map scale 1:scale, y not flipped) of p, rotated
// counter-clockwise by `rotation` degrees about origin; truncated towards zero and limited to
// +-2147483647. A scale of 0 gives (0, 0).
RECKON_API Vyk::Canvas::POINT GetScreenCoordinates(Point p, Point origin, int scale, double rotation);
// Draws the arc about centre from start to end the short way round, in at most 200 straight
// steps whose chords stay within 0.01 of the arc; a radius of at most 0.01 draws a straight
// line. A null dc draws nothing.
RECKON_API void DrawCircleSegment(Vyk::Canvas::CDrawContext* dc, Point centre, Point start, Point end, Point origin,
                                  int scale, double rotation);
