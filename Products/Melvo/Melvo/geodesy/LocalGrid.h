#pragma once
// A local grid: a projection (owned) followed by a similarity transformation into the grid of
// a site. Variant 1 is fixed by a point and an azimuth, variant 2 by two points known in both
// grids. `Forward` projects and then goes local (`ToLocal`); `Inverse` goes global first.

#include <memory>

#include "Projection.h"

class CLocalGrid : public CProjection {
 public:
  enum Variant : int { kPointAndAzimuth = 1, kTwoCommonPoints = 2 };

  // Takes the inner projection; variant 1 or 2; the two parameter sets of six values each.
  CLocalGrid(std::unique_ptr<CProjection> inner, int variant, const double set1[6], const double set2[6]);

  const char* GetClassName() const override { return "CLocalGrid"; }
  bool Setup() override;
  std::string GetMethodName() const override;
  int GetZone() const override { return m_inner ? m_inner->GetZone() : -999; }
  bool IsConformal() const override { return m_inner && m_inner->IsConformal(); }
  bool IsLocalGrid() const override { return true; }
  bool Forward(const CGeographicPosition& geographic, CGridPosition& grid) const override;
  bool Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const override;
  CGridPosition ToLocal(const CGridPosition& grid) const override;
  CGridPosition ToGlobal(const CGridPosition& grid) const override;
  double GetConvergence(const CGeographicPosition& geographic) const override;
  double GetPointScaleFactor(const CGeographicPosition& geographic) const override;
  void Report(std::ostream& out) const override;
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

  // The projection inside (owned by the local grid).
  CProjection* GetProjection() const { return m_inner.get(); }
  int GetVariant() const { return m_variant; }
  double Rotation() const { return m_rotation; }

 private:
  void LocalFromGlobal(double& northing, double& easting, double& height) const;
  void GlobalFromLocal(double& northing, double& easting, double& height) const;

  std::unique_ptr<CProjection> m_inner;
  int m_variant = kPointAndAzimuth;
  double m_localE = 0, m_localN = 0, m_localH = 0;
  double m_globalE = 0, m_globalN = 0, m_globalH = 0;
  double m_localAzimuth = 0, m_globalAzimuth = 0, m_rotation = 0;
  double m_localDistance = 0, m_globalDistance = 0;
  double m_scaleE = 1.0, m_scaleN = 1.0, m_scaleH = 1.0;
  double m_inverseE = 1.0, m_inverseN = 1.0, m_inverseH = 1.0;
  double m_sin = 0.0, m_cos = 1.0;
};
