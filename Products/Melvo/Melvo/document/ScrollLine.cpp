/*
 * Walks a polyline by distance and projects positions onto it. Lengths and positions are worked
 * out from the vertices at each call, so nothing needs refreshing after a change; only the grid
 * coordinates of a converted device position are remembered. Project finds the segment and the
 * distance along it, then asks PointAtDistance for the position and bearing there. SetTransform
 * has to come before AppendDevicePoint, because a vertex keeps the transform pointer that was set
 * when it was added.
 */
#include "ScrollLine.h"

#include <cmath>

namespace Vyk::Melvo::Coordinates {

// Runs inside X() and Y(), which is why the coordinates are mutable. A failed conversion gives 0,
// 0 but leaves the device mark set, so the next access tries again.
void Coordinate::Resolve() const {
  if (!m_isDevice) return;
  double x = 0.0, y = 0.0;
  if (m_transform && m_transform->DeviceToGrid(m_deviceX, m_deviceY, x, y)) {
    m_x = x;
    m_y = y;
    m_isDevice = false;
  } else {
    m_x = m_y = 0.0;
  }
}

}  // namespace Vyk::Melvo::Coordinates

namespace {

// Degrees clockwise from the positive y axis, 0 up to 360: dx before dy in atan2 makes (1, 0) give
// 90, and (-1, 0) gives -90, which becomes 270.
double Bearing(double dx, double dy) {
  double b = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
  return b < 0 ? b + 360.0 : b;
}

}  // namespace

void CScrollLine::Clear() {
  m_vertices.clear();
  active = false;
  Changed();
}

void CScrollLine::AppendDevicePoint(int x, int y) {
  m_vertices.emplace_back(x, y, m_transform);
  Changed();
}

void CScrollLine::AppendGridPoint(double x, double y) {
  m_vertices.emplace_back(x, y);
  Changed();
}

double CScrollLine::GetSegmentLength(int i) const {
  if (i < 0 || i + 1 >= GetVertexCount()) return 0.0;
  const auto& a = Vertex(i);
  const auto& b = Vertex(i + 1);
  return std::hypot(b.X() - a.X(), b.Y() - a.Y());
}

double CScrollLine::GetLength() const {
  double sum = 0.0;
  for (int i = 0; i + 1 < GetVertexCount(); ++i) sum += GetSegmentLength(i);
  return sum;
}

bool CScrollLine::PointAtDistance(double distance, double& x, double& y, double& bearing) const {
  if (distance < 0 || GetVertexCount() < 2) return false;
  double walked = 0.0;
  for (int i = 0; i + 1 < GetVertexCount(); ++i) {
    const double length = GetSegmentLength(i);
    // A distance that falls exactly on an inner vertex belongs to the segment ending there, and so
    // takes that segment's bearing.
    if (distance <= walked + length) {
      const auto& a = Vertex(i);
      const auto& b = Vertex(i + 1);
      // A segment of no length would divide by zero; its start point is used.
      const double t = length > 0 ? (distance - walked) / length : 0.0;
      x = a.X() + (b.X() - a.X()) * t;
      y = a.Y() + (b.Y() - a.Y()) * t;
      bearing = Bearing(b.X() - a.X(), b.Y() - a.Y());
      return true;
    }
    walked += length;
  }
  return false;
}

CScrollLine::sProjection CScrollLine::Project(double x, double y) const {
  sProjection result;
  const int n = GetVertexCount();
  if (n == 0) return result;
  if (n == 1) {
    // No segment: off the line, at the distance to the only vertex.
    result.x = Vertex(0).X();
    result.y = Vertex(0).Y();
    result.distance = std::hypot(x - result.x, y - result.y);
    return result;
  }
  auto projectOn = [&](int i, double& t, double& perpendicular) {
    const auto& a = Vertex(i);
    const auto& b = Vertex(i + 1);
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    const double l2 = dx * dx + dy * dy;
    // t is left unclamped: 0 to 1 lies on the segment, below 0 before its start, above 1 past its
    // end.
    t = l2 > 0 ? ((x - a.X()) * dx + (y - a.Y()) * dy) / l2 : 0.0;
    perpendicular = std::hypot(x - (a.X() + t * dx), y - (a.Y() + t * dy));
  };
  double best = 10000000.0;
  int winner = -1;
  double winnerT = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    double t, d;
    projectOn(i, t, d);
    if (t >= 0.0 && t <= 1.0 && d < best) {  // a later segment needs a strictly smaller distance
      best = d;
      winner = i;
      winnerT = t;
    }
  }
  if (winner >= 0) {
    double along = 0.0;
    // Summed in the same order as in PointAtDistance, so rounding cannot push the distance past
    // the line's end.
    for (int i = 0; i < winner; ++i) along += GetSegmentLength(i);
    along += winnerT * GetSegmentLength(winner);
    result.onLine = true;
    result.segment = winner;
    result.distance = along;
    PointAtDistance(along, result.x, result.y, result.bearing);
    return result;
  }
  // Off every segment: the nearest vertex (ties to the later one), then the segment ending at
  // it (the first segment for the first vertex).
  int nearest = 0;
  double nearestD2 = -1.0;
  for (int i = 0; i < n; ++i) {
    const double d2 = (x - Vertex(i).X()) * (x - Vertex(i).X()) + (y - Vertex(i).Y()) * (y - Vertex(i).Y());
    if (nearestD2 < 0 || d2 <= nearestD2) {
      nearestD2 = d2;
      nearest = i;
    }
  }
  const int segment = nearest > 0 ? nearest - 1 : 0;
  double t, d;
  projectOn(segment, t, d);
  const double length = GetSegmentLength(segment);
  const auto& a = Vertex(segment);
  const auto& b = Vertex(segment + 1);
  result.segment = segment;
  // For a segment from (0, 0) to (10, 0) and the position (13, 4), t is 1.3: the distance is 3 and
  // the point (13, 0), on the segment's extension.
  result.distance = (t > 1.0 ? t - 1.0 : -t) * length;
  result.x = a.X() + (b.X() - a.X()) * t;
  result.y = a.Y() + (b.Y() - a.Y()) * t;
  result.bearing = Bearing(b.X() - a.X(), b.Y() - a.Y());
  return result;
}
