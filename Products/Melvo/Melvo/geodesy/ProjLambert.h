#pragma once
// Lambert azimuthal equal area (EPSG). The latitude of origin chooses the aspect: within
// 2e-5 radians of a pole the polar aspect of that pole (variant 1 north, 2 south, the origin
// moved onto the pole), otherwise the oblique aspect (variant 0).

#include "Projection.h"

class ProjLambert : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjLambert"; }
  bool Setup() override;
  bool IsConformal() const override { return false; }
  int GetVariant() const { return m_variant; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 private:
  int m_variant = 0;
  double m_qp = 0.0, m_Rq = 0.0, m_halfOverRq = 0.0, m_D = 1.0;
  double m_sinBeta1 = 0.0, m_cosBeta1 = 1.0;
};
