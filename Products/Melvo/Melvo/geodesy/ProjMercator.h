#pragma once
// Mercator (normal aspect) on the ellipsoid. A latitude of origin other than 0 with a scale factor
// of exactly 1 is taken as the standard parallel (the origin moving to the equator); otherwise
// the scale factor gives the radius a·k0. The false easting and northing are adjusted once so
// that the origin lands on them.

#include "Projection.h"

class ProjMercator : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjMercator"; }
  bool Setup() override;
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 private:
  double m_R = 0.0;
};
