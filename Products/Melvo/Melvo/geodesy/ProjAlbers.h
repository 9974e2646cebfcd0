#pragma once
// Albers equal-area conic on the ellipsoid (Snyder's formulas). The two extra parameters are the
// standard parallels; closer than 1e-8 radians they act as one (n = sin φ1, as PROJ does). A cone
// constant of 0 (|n| below 1e-8, e.g. parallels symmetric about the equator) cannot be set up.

#include "Projection.h"

class ProjAlbers : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjAlbers"; }
  bool Setup() override;
  bool IsConformal() const override { return false; }
  void SetExtraParameters(double first, double second) override {
    m_parallel1 = first;
    m_parallel2 = second;
  }
  double ConeConstant() const { return m_n; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 private:
  double m_parallel1 = 0.0, m_parallel2 = 0.0;
  double m_qp = 0.0, m_n = 0.0, m_C = 0.0, m_aOverN = 0.0, m_rho0 = 0.0;
};
