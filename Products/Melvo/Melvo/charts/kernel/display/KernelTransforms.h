#pragma once
// Chart positions (longitude, latitude in degrees) to device pixels for the chart kernel, and the
// view transform that hands the kernel view's mapping to every other layer of a view so that
// grid, CAD and raster layers fall on exactly the pixels of the chart.

#include <memory>

#include "CanvasBase.h"
#include "Primitives.h"
#include "ViewTransform.h"

namespace Vyk {

// An affine map built from scales, rotation, the world point at the device origin, the device
// origin and the reference latitude whose cosine shortens x. Every setter recomputes the matrix:
// x' = a x + c y + e, y' = b x + d y + f.
class C2DTransform {
 public:
  C2DTransform() { UpdateMatrix(); }
  virtual ~C2DTransform() = default;
  C2DTransform(const C2DTransform&) = default;
  C2DTransform& operator=(const C2DTransform&) = default;

  virtual Cad::Point Apply(const Cad::Point& p) const;
  // The same parameters with the inverted matrix; std::runtime_error when the matrix has no
  // inverse (a zero scale).
  virtual std::unique_ptr<C2DTransform> Inverse() const;

  // Translate by the negated world origin, scale by (scale x cos(reference latitude), scale y),
  // rotate by the rotation, translate by the device origin.
  void UpdateMatrix();

  void SetScale(double sx, double sy);
  void SetRotation(double radians);
  void SetWorldOrigin(double x, double y);
  void SetDeviceOrigin(double x, double y);
  void SetReferenceLatitude(double radians);

  double ScaleX() const { return m_scaleX; }
  double ScaleY() const { return m_scaleY; }
  double Rotation() const { return m_rotation; }
  double WorldOriginX() const { return m_worldX; }
  double WorldOriginY() const { return m_worldY; }
  double DeviceOriginX() const { return m_deviceX; }
  double DeviceOriginY() const { return m_deviceY; }
  double ReferenceLatitude() const { return m_referenceLatitude; }
  // The matrix: a, b, c, d, e, f.
  double A() const { return m_a; }
  double B() const { return m_b; }
  double C() const { return m_c; }
  double D() const { return m_d; }
  double E() const { return m_e; }
  double F() const { return m_f; }

 protected:
  double m_scaleX = 1.0, m_scaleY = 1.0;
  double m_rotation = 0.0;
  double m_worldX = 0.0, m_worldY = 0.0;
  double m_deviceX = 0.0, m_deviceY = 0.0;
  double m_referenceLatitude = 0.0;
  double m_a = 1.0, m_b = 0.0, m_c = 0.0, m_d = 1.0, m_e = 0.0, m_f = 0.0;
};

// (n x, n y).
Cad::Point ScaleVertex(const Cad::Point& v, int n);
// p - q.
DevicePoint PointDifference(const DevicePoint& p, const DevicePoint& q);
// The vector turned by the angle of sine s and cosine c: (x c - y s, y c + x s).
Cad::Point RotateBySinCos(const Cad::Point& v, double s, double c);
// v rounded to the nearest multiple of the step, halves away from zero (2.5 by 1 gives 3, -2.5
// gives -3). A step of 0 returns v unchanged.
float RoundToMultiple(float v, double step);
// A longitude brought into (-180, 180].
double NormalizeLongitude(double longitude);

}  // namespace Vyk

namespace Vyk::DisplayManagers {

class CViewport;

// The projection of the chart transform: x shortened by k = cos(reference latitude).
// Forward is FromGeographic, Inverse ToGeographic.
class CTabrinProjection : public IProjection {
 public:
  explicit CTabrinProjection(double referenceLatitudeRadians);
  point& Forward(point& out, const point& in) const override { return out = FromGeographic(in); }
  point& Inverse(point& out, const point& in) const override { return out = ToGeographic(in); }
  point ToGeographic(const point& p) const { return {p.x / m_k, p.y}; }
  point FromGeographic(const point& p) const { return {m_k * p.x, p.y}; }
  double K() const { return m_k; }

 private:
  double m_k;
};

// The view transform of a view that shows charts: a copy of the kernel view's C2DTransform.
// Device points are truncated toward zero, as the kernel truncates its own geometry, so a layer
// and the chart put one position on one pixel. When the view's centre longitude lies beyond 90
// degrees east or west, longitudes are counted in [0, 360) on the way in and come back in
// (-180, 180].
class CTabrinTransform : public ITransform {
 public:
  using ITransform::DeviceToWorld;

  CTabrinTransform();
  explicit CTabrinTransform(const C2DTransform& transform);
  CTabrinTransform(const CTabrinTransform& other);
  CTabrinTransform& operator=(const CTabrinTransform& other);
  ~CTabrinTransform() override;

  POINT& WorldToDevice(POINT& out, const point& world) const override;
  point& DeviceToWorld(point& out, const POINT& device) const override;
  IProjection* GetProjection() const override { return m_projection.get(); }
  // The base's update; the wrap flag follows the viewport's centre longitude.
  void Update(const sViewportState& state) override;
  // Degrees.
  void GetReferenceLatitude(double& out) const override;
  void SetReferenceLatitude(double degrees) override;

  // Radians.
  double GetRotation() const { return m_transform.Rotation(); }
  void SetRotation(double radians);

  // Copies the kernel view's transform again and makes a new projection for it.
  void UpdateFrom(const C2DTransform& transform);
  const C2DTransform& Transform() const { return m_transform; }
  bool IsWrapped() const { return m_wrap; }
  void SetWrapped(bool wrap) { m_wrap = wrap; }

 private:
  void Rebuild();

  C2DTransform m_transform;
  bool m_wrap = false;
  std::unique_ptr<CTabrinProjection> m_projection;
  // The inverse matrix, kept beside the transform; false when the matrix has none.
  bool m_invertible = false;
  double m_inv[6] = {};
};

namespace Impl {

// A viewport's view transform seen as a C2DTransform: Apply maps through the viewport's
// transform (world to device, or, inverted, device pixel to world).
class CViewport2DTransform : public C2DTransform {
 public:
  explicit CViewport2DTransform(CViewport& viewport);
  Cad::Point Apply(const Cad::Point& p) const override;
  // A copy that maps the other way.
  std::unique_ptr<C2DTransform> Inverse() const override;
  bool IsInverse() const { return m_inverse; }

 private:
  ITransform* m_viewTransform;
  CViewport* m_viewport;
  bool m_inverse = false;
};

}  // namespace Impl

}  // namespace Vyk::DisplayManagers
