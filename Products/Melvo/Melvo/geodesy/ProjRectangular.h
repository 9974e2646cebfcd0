#pragma once
// Plate Carrée (variant 0) and equirectangular (variant 1) on a sphere: the earth radius is the
// second extra parameter when above 0, else 6371000 m; the first extra parameter is the standard
// parallel (0, or 90 degrees or more, give Plate Carrée).

#include "Projection.h"

class ProjRectangular : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjRectangular"; }
  bool Setup() override;
  bool IsConformal() const override { return false; }
  void SetExtraParameters(double standardParallel, double radius) override {
    m_parallel = standardParallel;
    m_radius = radius;
  }
  int GetVariant() const { return m_variant; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 private:
  int m_variant = 0;
  double m_parallel = 0.0;
  double m_radius = 0.0;
  double m_Rk = 0.0, m_RkCos = 0.0;
};
