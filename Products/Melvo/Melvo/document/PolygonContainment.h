#pragma once
// CPolygonContainment: the even-odd test of CRealPolygon::Contains, answered from the edges of
// one horizontal band instead of every edge, for tests of millions of points against one
// polygon of up to thousands of vertices. The edges are sorted once into bands by their y
// range; a point is tested against the edges of its band with the very same arithmetic as
// Contains, so both always agree, boundary points included.

#include <cstdint>
#include <vector>

#include "RealPolygon.h"

namespace Vyk::Melvo::Filters {

class CPolygonContainment {
 public:
  CPolygonContainment() = default;
  // What Contains answers for every point of a rectangle (borders included): 1 inside, -1
  // outside, 0 when an edge comes near the rectangle and each point must be tested.
  int Classify(double minX, double minY, double maxX, double maxY) const;
  explicit CPolygonContainment(const CRealPolygon& polygon) { Set(polygon); }
  void Set(const CRealPolygon& polygon);
  // As CRealPolygon::Contains: false for a polygon of fewer than three points.
  bool Contains(double x, double y) const {
    if (m_fallback) return m_polygon.Contains(x, y);
    if (m_bandCount == 0 || !(y >= m_minY && y < m_maxY)) return false;
    const double f = (y - m_minY) * m_bandScale;
    std::size_t band = f < static_cast<double>(m_bandCount - 1) ? static_cast<std::size_t>(f) : m_bandCount - 1;
    bool inside = false;
    for (uint32_t k = m_bandStart[band], end = m_bandStart[band + 1]; k < end; ++k) {
      const sEdge& e = m_edges[m_bandEdges[k]];
      if ((e.yi <= y && y < e.yj) || (e.yj <= y && y < e.yi)) {
        const double xAt = e.xi + (e.xj - e.xi) * (y - e.yi) / (e.yj - e.yi);
        if (xAt > x) inside = !inside;
      }
    }
    return inside;
  }

 private:
  struct sEdge {
    double xi, yi, xj, yj;  // i the current point, j the previous one, as Contains pairs them
  };
  std::vector<sEdge> m_edges;
  std::vector<sEdge> m_flatEdges;  // horizontal edges: they never count, but Classify needs them
  std::vector<uint32_t> m_bandStart;  // per band: first entry in m_bandEdges; one more at the end
  std::vector<uint32_t> m_bandEdges;
  std::size_t m_bandCount = 0;
  // Vertices too far apart for bands (infinite spans): the polygon answers itself.
  bool m_fallback = false;
  CRealPolygon m_polygon;
  double m_minY = 0.0, m_maxY = 0.0, m_bandScale = 0.0;
};

}  // namespace Vyk::Melvo::Filters
