/*
 * Collects flagged points but keeps only those on the border of their common bounding box. The box
 * grows with Add until Clear resets it, and points that come to lie strictly inside are dropped,
 * so indices from FarthestPair hold only until the next change.
 */
#include "PointList.h"

#include <algorithm>
#include <limits>

namespace Vyk {

void PointList::Clear() {
  m_points.clear();
  // The inverted box lets the first Add set both corners, and nothing counts as inside before
  // that.
  constexpr double kMax = std::numeric_limits<double>::max();
  m_minX = m_minY = kMax;
  m_maxX = m_maxY = -kMax;
}

bool PointList::IsInside(double x, double y) const {
  return x > m_minX && x < m_maxX && y > m_minY && y < m_maxY;
}

void PointList::Add(double x, double y, uint8_t flag) {
  m_points.push_back({x, y, flag});
  m_minX = std::min(m_minX, x);
  m_minY = std::min(m_minY, y);
  m_maxX = std::max(m_maxX, x);
  m_maxY = std::max(m_maxY, y);
  // Runs after the box has grown, so the new point itself may go: after (0, 0) and (4, 4), (2, 2)
  // is dropped at once. Points on an edge stay, duplicates included.
  std::erase_if(m_points, [this](const sListPoint& p) { return IsInside(p.x, p.y); });
}

void PointList::Append(const PointList& other) {
  for (const sListPoint& p : other.m_points) Add(p.x, p.y, p.flag);
}

bool PointList::FirstWithFlag(uint8_t flag, double& x, double& y) const {
  for (const sListPoint& p : m_points)
    if (p.flag == flag) {
      x = p.x;
      y = p.y;
      return true;
    }
  return false;
}

bool PointList::FarthestPair(std::size_t& first, std::size_t& second) const {
  if (m_points.size() < 2) return false;
  double best = -1.0;
  for (std::size_t i = 0; i < m_points.size(); ++i)
    for (std::size_t j = i + 1; j < m_points.size(); ++j) {
      const double dx = m_points[j].x - m_points[i].x, dy = m_points[j].y - m_points[i].y;
      const double d = dx * dx + dy * dy;
      // Starting from -1, even coincident points qualify; among equally distant pairs the last
      // wins.
      if (d >= best) {
        best = d;
        first = i;
        second = j;
      }
    }
  return true;
}

namespace KVD2 {
// Exact and order-sensitive: the same points kept in another order compare unequal.
bool BoxEqual(const PointList& a, const PointList& b) {
  if (a.MinX() != b.MinX() || a.MinY() != b.MinY() || a.MaxX() != b.MaxX() || a.MaxY() != b.MaxY()) return false;
  if (a.Size() != b.Size()) return false;
  for (std::size_t i = 0; i < a.Size(); ++i) {
    const sListPoint& p = a.Points()[i];
    const sListPoint& q = b.Points()[i];
    if (p.flag != q.flag || p.x != q.x || p.y != q.y) return false;
  }
  return true;
}
}  // namespace KVD2

}  // namespace Vyk
