#pragma once
// New Zealand Map Grid: the complex-polynomial method with its published coefficients. The origin
// and false coordinates come from the projection's parameters, the radius from its ellipsoid.

#include "Projection.h"

class ProjNZMG : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjNZMG"; }
  bool Setup() override;
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;
};
