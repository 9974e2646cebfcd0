#pragma once
// Tangent plane: topocentric east, north and up about an origin (latitude, longitude and the
// origin height, the first extra parameter), turned by the grid orientation (the second extra
// parameter) and scaled by 1/k0. Unlike the other methods it changes the height: grid height is
// the distance above the tangent plane.

#include "Projection.h"

class ProjTangent : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjTangent"; }
  bool Setup() override;
  bool IsConformal() const override { return false; }
  void SetExtraParameters(double originHeight, double orientation) override {
    m_originHeight = originHeight;
    m_orientation = orientation;
  }
  bool Forward(const CGeographicPosition& geographic, CGridPosition& grid) const override;
  bool Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const override;
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

  bool ProjectWithHeight(double phi, double lambda, double h, double& northing, double& easting, double& up) const;
  bool UnprojectWithHeight(double northing, double easting, double up, double& phi, double& lambda, double& h) const;

 private:
  double m_originHeight = 0.0;
  double m_orientation = 0.0;
  double m_sinTheta = 0.0, m_cosTheta = 1.0;
  double m_X0 = 0.0, m_Y0 = 0.0, m_Z0 = 0.0;
  // Rows of the rotation from earth-centred differences into east, north, up.
  double m_rot[3][3] = {};
};
