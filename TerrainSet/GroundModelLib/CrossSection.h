#pragma once
// The plane through three points (Face3D) and a cross section of a grid along a line.

#include "DTM.h"
#include "GroundModelApi.h"

// H = a·E + b·N + c through three points; a = b = c = 0 when they lie on one line.
class GROUNDMODEL_API Face3D {
 public:
  Face3D() = default;
  Face3D(const Gridpt& p1, const Gridpt& p2, const Gridpt& p3);
  Face3D(const Face3D&) = default;
  Face3D& operator=(const Face3D&) = default;
  // Sets p's height to the plane's height at its E and N.
  void GetHeight(Gridpt& p) const { p.z = a * p.x + b * p.y + c; }
  double HeightAt(double e, double n) const { return a * e + b * n + c; }

  double a = 0, b = 0, c = 0;
};

// Screen point of a section's drawing.
struct CPoint {
  long x = 0, y = 0;
};

// One cross section: world distances and depths along a line, the largest depth and room for
// count + 6 screen points that the caller who draws it fills.
class GROUNDMODEL_API CCrossSection {
 public:
  CCrossSection() = default;
  CCrossSection(const CCrossSection&) = delete;
  CCrossSection& operator=(const CCrossSection&) = delete;
  virtual ~CCrossSection();

  // Takes the section of model from -> to (nothing for a null model). Called once per object.
  void Initialize(CDTM* model, Gridpt& from, Gridpt& to, CDTM::_INTERPOLATION_MODE mode);
  int GetNrOfElements() const { return m_count; }
  double* GetDistances() const { return m_distances; }
  double* GetDepths() const { return m_depths; }
  double GetMaxDepth() const { return m_maxDepth; }
  CPoint* GetPointArray() const { return m_points; }
  // A polyline through the first count screen points (logical units of dc).
  void Draw(Vyk::Canvas::CDrawContext* dc) const;

 private:
  int m_count = 0;
  double* m_distances = nullptr;
  double* m_depths = nullptr;
  double m_maxDepth = 0;
  CPoint* m_points = nullptr;
};
