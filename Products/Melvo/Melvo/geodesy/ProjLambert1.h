#pragma once
// Lambert conic conformal with one standard parallel (ProjLambert1: variants 1, and 2 for the
// west orientated kind, which computes alike) and with two (ProjLambert2: variants 3, and 4 for
// the Belgian kind, which computes alike). Both share one forward and one inverse.
//
// One parallel: the first extra parameter; a parallel of 0 (no cone) takes the latitude of
// origin, as the EPSG one-parallel method does. Two parallels: the two extra parameters; closer
// than 1e-8 radians they act as one. A cone constant of 0 (|n| below 1e-8) cannot be set up.

#include "Projection.h"

class ProjLambert1 : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjLambert1"; }
  bool Setup() override;
  void SetVariant(int variant) override { m_variant = variant; }
  void SetExtraParameters(double first, double second) override {
    m_parallel1 = first;
    m_parallel2 = second;
  }
  int GetVariant() const { return m_variant; }
  double ConeConstant() const { return m_n; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 protected:
  // Sets K and r0 for the cone constant m_n and the parallel φ1.
  bool SetupCone(double phi1);

  int m_variant = 1;
  double m_parallel1 = 0.0;
  double m_parallel2 = 0.0;
  double m_n = 0.0, m_K = 0.0, m_r0 = 0.0;
};

class ProjLambert2 : public ProjLambert1 {
 public:
  ProjLambert2() { m_variant = 3; }
  const char* GetClassName() const override { return "ProjLambert2"; }
  bool Setup() override;
};
