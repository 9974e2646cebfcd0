#pragma once
// The scroll line: the polyline along which the side view's slice box steps and onto which the
// 3-D view projects positions. Vertices are kept as device positions of a view or as grid
// coordinates; device positions convert to grid coordinates once, on first use.

#include <functional>
#include <vector>

namespace Vyk::Melvo::Coordinates {

// Converts a view's device positions to grid coordinates (the grid manager's view transform).
class IDeviceTransform {
 public:
  virtual ~IDeviceTransform() = default;
  virtual bool DeviceToGrid(int x, int y, double& gridX, double& gridY) const = 0;
};

class Coordinate {
 public:
  Coordinate(int deviceX, int deviceY, const IDeviceTransform* transform)
      : m_deviceX(deviceX), m_deviceY(deviceY), m_transform(transform), m_isDevice(true) {}
  Coordinate(double gridX, double gridY) : m_x(gridX), m_y(gridY), m_isDevice(false) {}

  bool IsDevice() const { return m_isDevice; }
  // The grid coordinates (0 when a device position cannot be converted).
  double X() const {
    Resolve();
    return m_x;
  }
  double Y() const {
    Resolve();
    return m_y;
  }

 private:
  void Resolve() const;

  int m_deviceX = 0, m_deviceY = 0;
  const IDeviceTransform* m_transform = nullptr;
  mutable double m_x = 0.0, m_y = 0.0;
  mutable bool m_isDevice;
};

}  // namespace Vyk::Melvo::Coordinates

class CScrollLine {
 public:
  // Posted to the main window whenever the line changes, so the views redraw it.
  static constexpr int kMessageChanged = 2685;

  struct sProjection {
    bool onLine = false;
    int segment = -1;
    // On the line: the distance along it; off the line: the distance beyond the nearest
    // segment's end (or before its start), or to the only vertex.
    double distance = 0.0;
    double x = 0.0, y = 0.0, bearing = 0.0;
  };

  void SetNotifier(std::function<void(int)> post) { m_post = std::move(post); }
  void SetTransform(const Vyk::Melvo::Coordinates::IDeviceTransform* transform) { m_transform = transform; }

  void Clear();
  void AppendDevicePoint(int x, int y);
  void AppendGridPoint(double x, double y);

  int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
  const Vyk::Melvo::Coordinates::Coordinate& Vertex(int i) const { return m_vertices[static_cast<std::size_t>(i)]; }
  double GetSegmentLength(int i) const;
  double GetLength() const;
  // The position and segment bearing at a distance along the line; false below 0 or beyond the end.
  bool PointAtDistance(double distance, double& x, double& y, double& bearing) const;
  sProjection Project(double x, double y) const;

  bool active = false;

 private:
  void Changed() const {
    if (m_post) m_post(kMessageChanged);
  }

  std::vector<Vyk::Melvo::Coordinates::Coordinate> m_vertices;
  const Vyk::Melvo::Coordinates::IDeviceTransform* m_transform = nullptr;
  std::function<void(int)> m_post;
};
