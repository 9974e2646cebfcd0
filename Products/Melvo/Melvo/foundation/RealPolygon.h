#pragma once
// CRealPolygon: an implicitly closed polygon of three-dimensional points (the last point joins
// the first, which is never repeated), with the free polygon functions that the document,
// views and filters call: point-in-polygon tests, segment intersection, overlap, containment
// and the convex intersection of two polygons.
//
// Operations that need an area (containment, area, overlap, intersection) treat a polygon of
// fewer than three points as empty. No operation raises an error for degenerate input.
//
// Archive forms: sRealPoint is three doubles x, y, z without a version (24 bytes);
// CRealPolygon (tag "Real Polygon") is int32 version 1, the point count as an archive count
// (uint16, or 0xFFFF then uint32 above 0xFFFE), then each point.

#include <cstdint>
#include <vector>

#include "Archive.h"

class CRealPolygon : public Vyk::ISerializable {
 public:
  struct sRealPoint : public Vyk::ISerializable {
    sRealPoint() = default;
    sRealPoint(double x, double y, double z = 0.0) : x(x), y(y), z(z) {}
    sRealPoint(const sRealPoint&) = default;
    sRealPoint& operator=(const sRealPoint&) = default;
    ~sRealPoint() override = default;

    void Save(Vyk::IArchive& archive, int32_t form) const override;
    void Load(Vyk::IArchive& archive) override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
  };

  CRealPolygon() = default;
  // `count` points, all (0, 0, 0); a negative count gives an empty polygon.
  explicit CRealPolygon(int count);
  CRealPolygon(const CRealPolygon&) = default;
  CRealPolygon& operator=(const CRealPolygon&) = default;
  CRealPolygon(CRealPolygon&&) = default;
  CRealPolygon& operator=(CRealPolygon&&) = default;
  ~CRealPolygon() override = default;

  void Save(Vyk::IArchive& archive, int32_t form) const override;
  // Version 1 only; another version raises archive error 7 "Real Polygon". The polygon keeps
  // its points when the version is refused or the archive ends early.
  void Load(Vyk::IArchive& archive) override;

  // --- points ------------------------------------------------------------------------------
  std::size_t GetCount() const { return m_points.size(); }
  bool IsEmpty() const { return m_points.empty(); }
  const std::vector<sRealPoint>& GetPoints() const { return m_points; }
  std::vector<sRealPoint>& GetPoints() { return m_points; }
  const sRealPoint& operator[](std::size_t index) const { return m_points[index]; }
  sRealPoint& operator[](std::size_t index) { return m_points[index]; }
  void AddPoint(double x, double y, double z = 0.0) { m_points.emplace_back(x, y, z); }
  void AddPoint(const sRealPoint& point) { m_points.push_back(point); }
  void Resize(std::size_t count) { m_points.resize(count); }
  void RemoveAll() { m_points.clear(); }
  // False (nothing changed) when `index` is not below the point count.
  bool SetPoint(unsigned index, double x, double y, double z);
  // Four points (x1, y1), (x2, y1), (x2, y2), (x1, y2); the z of existing points is kept.
  void SetRect(double x1, double y1, double x2, double y2);
  // Appends the points of `other` in their order, or from the last to the first.
  void Append(const CRealPolygon& other, bool reverse);

  // --- queries -----------------------------------------------------------------------------
  // False (outputs untouched) for an empty polygon.
  bool GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  // Even-odd rule, half-open in y: of a square's edges the left and bottom ones are inside,
  // the right and top ones outside.
  bool Contains(double x, double y) const;
  // True when a point of `other` lies inside (even-odd); false for the same object.
  bool ContainsAnyPoint(const CRealPolygon& other) const;
  // True when an edge of the open chain (point 0 to the last, without the closing edge)
  // crosses the segment (SegmentsCross).
  bool IntersectsSegment(double x1, double y1, double x2, double y2) const;
  // Signed area, positive counter-clockwise (x east, y north); 0 below three points.
  double GetArea() const;
  bool IsClockwise() const { return GetArea() < 0.0; }
  void GetMean(double& x, double& y, double& z) const;
  // Plane length of the open chain (closing edge not included).
  double GetLength() const;
  // maxZ - minZ; all 0 for an empty polygon.
  double GetZRange(double& minZ, double& maxZ) const;

  // --- reshaping ---------------------------------------------------------------------------
  // Removes middle points collinear with their input neighbours; returns how many.
  int RemoveCollinear();
  // Replaces consecutive groups of n points by their means (n < 2: nothing happens).
  void AverageGroups(unsigned n);
  // Counter-clockwise convex hull, starting at the lowest (then right-most) point.
  void GetConvexHull(CRealPolygon& hull) const;
  // Moves every edge by `distance` (positive: outward) and joins the moved edges.
  void Offset(double distance);

 private:
  std::vector<sRealPoint> m_points;
};

// Containment with an explicit answer for points on the boundary (vertices and edges).
bool PointInPolygon(const CRealPolygon& polygon, const CRealPolygon::sRealPoint& point, bool onBoundary);

// Intersection of segment a1-a2 with segment b1-b2. The low 32 bits hold the code when the
// segments meet (else 0); the high 32 bits hold the code, or 1 when they are parallel.
// Codes: 1 crossing, 2 at a1, 3 at a2, 4 at b1, 5 at b2 (the last that applies wins).
// When they meet, `out` is the point on a (z interpolated along a).
uint64_t SegmentIntersection(const CRealPolygon::sRealPoint& a1, const CRealPolygon::sRealPoint& a2,
                             const CRealPolygon::sRealPoint& b1, const CRealPolygon::sRealPoint& b2,
                             CRealPolygon::sRealPoint& out);
inline uint32_t SegmentIntersectionMeetCode(uint64_t result) { return static_cast<uint32_t>(result); }
inline uint32_t SegmentIntersectionCode(uint64_t result) { return static_cast<uint32_t>(result >> 32); }

// Appends the points where p1-p2 meets the polygon's edges; returns the size of `out`
// afterwards, or 0 (and `out` untouched) for a polygon of fewer than three points.
int PolygonEdgeIntersections(const CRealPolygon& polygon, const CRealPolygon::sRealPoint& p1,
                             const CRealPolygon::sRealPoint& p2, std::vector<CRealPolygon::sRealPoint>& out);
// Touching counts as overlapping.
bool PolygonsOverlap(const CRealPolygon& a, const CRealPolygon& b);
// An inner polygon that touches the outer boundary is not contained.
bool PolygonContainsPolygon(const CRealPolygon& outer, const CRealPolygon& inner);
// The convex ring of the crossings and mutually contained vertices of a and b.
bool IntersectPolygons(const CRealPolygon& a, const CRealPolygon& b, CRealPolygon& out);
// Winding-number containment.
bool PointInPolygonWinding(const CRealPolygon& polygon, double x, double y);
// Parametric test: segments 1-2 and 3-4 share a point (parallel segments never do).
bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// A monotone substitute for the counter-clockwise angle from +x, in [0, 360).
double PseudoAngle(const CRealPolygon::sRealPoint& from, const CRealPolygon::sRealPoint& to);
