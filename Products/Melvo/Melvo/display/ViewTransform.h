#pragma once
// The view transform of a viewport: geographic positions (x = longitude, y = latitude, degrees)
// to device pixels and back, with the projection it works through; the default transform of
// every viewport; and the function object that hands a viewport's transform to code written
// for Vyk::Geo::CTransform.

#include <cstdint>

#include "ChartDatumTransform.h"
#include "GdiTypes.h"
#include "ViewportState.h"

namespace Vyk::DisplayManagers {

using POINT = Vyk::Canvas::POINT;

class IProjection {
 public:
  virtual ~IProjection() = default;
  virtual point& Forward(point& out, const point& in) const = 0;
  virtual point& Inverse(point& out, const point& in) const = 0;
};

// A plate carrée of metres: x' = cos x k, y' = y k.
class CDefaultProjection : public IProjection {
 public:
  CDefaultProjection(double cosine = 1.0, double metresPerDegree = 1.0) : m_cos(cosine), m_k(metresPerDegree) {}
  point& Forward(point& out, const point& in) const override;
  point& Inverse(point& out, const point& in) const override;
  double Cosine() const { return m_cos; }
  double MetresPerDegree() const { return m_k; }

 private:
  double m_cos;
  double m_k;
};

class ITransform {
 public:
  virtual ~ITransform() = default;
  virtual POINT& WorldToDevice(POINT& out, const point& world) const = 0;
  // Through WorldToDevice with (lon, lat).
  virtual POINT& LatLonToDevice(POINT& out, const double& lat, const double& lon) const;
  // Through WorldToDevice with (x, y).
  virtual POINT& XYToDevice(POINT& out, const double& x, const double& y) const;
  // Through DeviceToWorld of a POINT.
  virtual point& DeviceToWorld(point& out, const int& x, const int& y) const;
  virtual point& DeviceToWorld(point& out, const POINT& device) const = 0;
  // Null: the transform works without a projection.
  virtual IProjection* GetProjection() const { return nullptr; }
  // Takes the view geometry: the centre (through the projection's forward operation when there
  // is one), the scale, the rotation in radians and half the screen's width and height in metres.
  virtual void Update(const sViewportState& state);
  virtual void GetReferenceLatitude(double& out) const { out = 0.0; }
  virtual void SetReferenceLatitude(double) {}

  const point& Centre() const { return m_centre; }
  double Scale() const { return m_scale; }
  double Rotation() const { return m_rotation; }  // radians
  double HalfWidthMetres() const { return m_halfWidth; }
  double HalfHeightMetres() const { return m_halfHeight; }

 protected:
  point m_centre;
  double m_scale = 1000.0;
  double m_rotation = 0.0;
  double m_halfWidth = 0.0, m_halfHeight = 0.0;
};

// Six doubles of a 2-D affine map of row vectors: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct sAffine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  point Apply(const point& p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
};

// The viewport's own transform: the centre in the middle of the device rectangle, the view's
// height spanning twice its range, longitudes shortened by the cosine of the centre latitude,
// turned by the rotation. Views centred beyond 90 degrees east or west count longitudes in
// [0, 360), so that a view across the date line stays whole.
class CDefaultTransform : public ITransform {
 public:
  using ITransform::DeviceToWorld;
  POINT& WorldToDevice(POINT& out, const point& world) const override;
  point& DeviceToWorld(point& out, const POINT& device) const override;
  // WorldToDevice before rounding: the device position as doubles.
  point WorldToDevicePoint(const point& world) const;
  IProjection* GetProjection() const override { return const_cast<CDefaultProjection*>(&m_projection); }
  // Nothing when the state's range is 0 or its device rectangle has no height.
  void Update(const sViewportState& state) override;

  bool IsWrapped() const { return m_wrap; }
  const sAffine& WorldToDeviceMatrix() const { return m_toDevice; }
  const sAffine& DeviceToWorldMatrix() const { return m_toWorld; }

 private:
  bool m_wrap = false;
  sAffine m_toDevice;
  sAffine m_toWorld;
  CDefaultProjection m_projection;
};

// A viewport transform as a Vyk::Geo::CTransform: forward, (longitude, latitude) to the device
// pixel as doubles; inverse, the pixel (rounded) back to (longitude, latitude). z passes through.
// The transform is not owned and must outlive the object; without one vertices pass unchanged.
class CGeoTransform : public Vyk::Geo::CTransform {
 public:
  explicit CGeoTransform(ITransform* transform, bool inverse = false) : m_transform(transform), m_inverse(inverse) {}
  void Invert() override { m_inverse = !m_inverse; }
  Vyk::CVertex3D operator()(const Vyk::CVertex3D& vertex) const override;
  CGeoTransform* Clone() const override { return new CGeoTransform(*this); }
  bool IsInverse() const { return m_inverse; }
  ITransform* Transform() const { return m_transform; }

 private:
  ITransform* m_transform;
  bool m_inverse;
};

// Rounds to the nearest int32, saturating; NaN gives 0.
int32_t RoundToInt32(double value);

}  // namespace Vyk::DisplayManagers
