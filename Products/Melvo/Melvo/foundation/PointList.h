#pragma once
// Vyk::PointList: points (x, y, a one-byte flag) with their bounding box. Adding a point widens
// the box and then drops every point strictly inside it, so only points on the box's edges stay:
// the list keeps the extreme points of what was added (the KVD data model collects the end
// footprints of its pings this way).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vyk {

struct sListPoint {
  double x = 0.0;
  double y = 0.0;
  uint8_t flag = 0;
};

class PointList {
 public:
  PointList() { Clear(); }

  // Empties the list; the box becomes (max, max, -max, -max) of the largest double.
  void Clear();
  void Add(double x, double y, uint8_t flag);
  // Adds every point of the other list through Add.
  void Append(const PointList& other);
  // The first point with the flag; false when none has it.
  bool FirstWithFlag(uint8_t flag, double& x, double& y) const;
  // Indices of the pair with the greatest plane distance (the last such pair in list order when
  // several tie); false with fewer than two points.
  bool FarthestPair(std::size_t& first, std::size_t& second) const;
  // Strictly inside the box.
  bool IsInside(double x, double y) const;

  const std::vector<sListPoint>& Points() const { return m_points; }
  std::size_t Size() const { return m_points.size(); }
  double MinX() const { return m_minX; }
  double MinY() const { return m_minY; }
  double MaxX() const { return m_maxX; }
  double MaxY() const { return m_maxY; }

 private:
  std::vector<sListPoint> m_points;
  double m_minX, m_minY, m_maxX, m_maxY;
};

namespace KVD2 {
// Equal boxes and equal lists (same length; flags, x and y equal position by position).
bool BoxEqual(const PointList& a, const PointList& b);
}  // namespace KVD2

}  // namespace Vyk
