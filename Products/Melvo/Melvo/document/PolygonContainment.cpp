#include "PolygonContainment.h"

#include <algorithm>
#include <cmath>

namespace Vyk::Melvo::Filters {

void CPolygonContainment::Set(const CRealPolygon& polygon) {
  m_edges.clear();
  m_flatEdges.clear();
  m_bandStart.clear();
  m_bandEdges.clear();
  m_bandCount = 0;
  m_fallback = false;
  m_polygon.RemoveAll();
  const auto& points = polygon.GetPoints();
  const std::size_t n = points.size();
  if (n < 3) return;
  for (const auto& p : points) {
    if (!std::isfinite(p.y)) {
      m_fallback = true;
      m_polygon = polygon;
      return;
    }
  }
  double minY = points[0].y, maxY = points[0].y;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto& pi = points[i];
    const auto& pj = points[j];
    minY = std::min(minY, pi.y);
    maxY = std::max(maxY, pi.y);
    // Horizontal edges (and edges with a coordinate that is not a number) never count.
    if (pi.y < pj.y || pj.y < pi.y)
      m_edges.push_back({pi.x, pi.y, pj.x, pj.y});
    else
      m_flatEdges.push_back({pi.x, pi.y, pj.x, pj.y});
  }
  // A point counts only when some edge spans its y, so only [minY, maxY) can be inside.
  if (m_edges.empty() || !(minY < maxY)) return;
  if (!std::isfinite(maxY - minY)) {
    m_fallback = true;
    m_polygon = polygon;
    return;
  }
  m_minY = minY;
  m_maxY = maxY;
  m_bandCount = std::clamp<std::size_t>(m_edges.size() * 2, 1, 1 << 14);
  m_bandScale = static_cast<double>(m_bandCount) / (maxY - minY);
  auto bandOf = [&](double y) {
    const double f = (y - m_minY) * m_bandScale;
    if (!(f > 0.0)) return std::size_t{0};
    return f < static_cast<double>(m_bandCount - 1) ? static_cast<std::size_t>(f) : m_bandCount - 1;
  };
  // Each edge goes into every band its y range touches (one band more on each side, so that
  // rounding of the band arithmetic can never leave an edge out).
  std::vector<uint32_t> counts(m_bandCount + 1, 0);
  auto forBands = [&](const sEdge& e, auto&& visit) {
    std::size_t lo = bandOf(std::min(e.yi, e.yj)), hi = bandOf(std::max(e.yi, e.yj));
    lo = lo > 0 ? lo - 1 : 0;
    hi = std::min(hi + 1, m_bandCount - 1);
    for (std::size_t b = lo; b <= hi; ++b) visit(b);
  };
  for (const sEdge& e : m_edges) forBands(e, [&](std::size_t b) { ++counts[b + 1]; });
  for (std::size_t b = 0; b < m_bandCount; ++b) counts[b + 1] += counts[b];
  m_bandStart = counts;
  m_bandEdges.resize(counts[m_bandCount]);
  std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
  for (uint32_t k = 0; k < m_edges.size(); ++k) forBands(m_edges[k], [&](std::size_t b) { m_bandEdges[fill[b]++] = k; });
}

namespace {

// Whether the segment comes within the rectangle (Liang-Barsky clipping).
bool SegmentMeetsRectangle(double x0, double y0, double x1, double y1, double minX, double minY, double maxX,
                           double maxY) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0.0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
      }
    }
  }
  return true;
}

}  // namespace

int CPolygonContainment::Classify(double minX, double minY, double maxX, double maxY) const {
  if (m_fallback) return 0;
  if (m_bandCount == 0) return -1;
  // A margin far above rounding: a rectangle that an edge only nearly touches is tested point by point.
  const double margin = 1e-6 * (1.0 + std::fabs(minX) + std::fabs(minY) + (maxX - minX) + (maxY - minY));
  const double x0 = minX - margin, y0 = minY - margin, x1 = maxX + margin, y1 = maxY + margin;
  if (!(x0 <= x1 && y0 <= y1)) return 0;
  for (const std::vector<sEdge>* edges : {&m_edges, &m_flatEdges}) {
  for (const sEdge& e : *edges) {
    if (std::max(e.xi, e.xj) < x0 || std::min(e.xi, e.xj) > x1 || std::max(e.yi, e.yj) < y0 ||
        std::min(e.yi, e.yj) > y1)
      continue;
    if (SegmentMeetsRectangle(e.xi, e.yi, e.xj, e.yj, x0, y0, x1, y1)) return 0;
  }
  }
  // No edge near: every point of the rectangle lies on the side of its centre.
  return Contains((minX + maxX) / 2, (minY + maxY) / 2) ? 1 : -1;
}

}  // namespace Vyk::Melvo::Filters
