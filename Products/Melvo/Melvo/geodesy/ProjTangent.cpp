/*
 * Converts between geographic positions and a flat grid by way of earth-centred coordinates. Setup
 * fixes the origin point and the axes there; the forward path turns a point's difference from that
 * origin into those axes, and the inverse path undoes the same steps in reverse. ProjectWithHeight
 * and UnprojectWithHeight hold the arithmetic and the other conversions are built on them, so
 * Setup must have succeeded before any of them runs.
 */
#include "ProjTangent.h"

#include <cmath>

bool ProjTangent::Setup() {
  if (!LoadEllipsoid() || !(m_scale != 0.0)) return false;
  m_sinTheta = std::sin(m_orientation);
  m_cosTheta = std::cos(m_orientation);
  const double sp = std::sin(m_latOrigin), cp = std::cos(m_latOrigin);
  const double sl = std::sin(m_lonOrigin), cl = std::cos(m_lonOrigin);
  const double N = m_a / std::sqrt(1.0 - m_es * sp * sp);
  m_X0 = (N + m_originHeight) * cp * cl;
  m_Y0 = (N + m_originHeight) * cp * sl;
  m_Z0 = ((1.0 - m_es) * N + m_originHeight) * sp;
  // At latitude 0, longitude 0 the rows become (0,1,0), (0,0,1) and (1,0,0): east is Y, north is Z
  // and up is X.
  const double rot[3][3] = {{-sl, cl, 0.0}, {-sp * cl, -sp * sl, cp}, {cp * cl, cp * sl, sp}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_rot[i][j] = rot[i][j];
  return true;
}

bool ProjTangent::ProjectWithHeight(double phi, double lambda, double h, double& northing, double& easting,
                                    double& up) const {
  double X = 0, Y = 0, Z = 0;
  m_ellipsoid->GeodeticToGeocentric(phi, lambda, h * m_scale, X, Y, Z);
  const double d[3] = {X - m_X0, Y - m_Y0, Z - m_Z0};
  double enu[3];
  for (int i = 0; i < 3; ++i) enu[i] = m_rot[i][0] * d[0] + m_rot[i][1] * d[1] + m_rot[i][2] * d[2];
  // The false origin comes off before the turn and the scaling, so it is measured along the
  // unturned axes; UnprojectWithHeight must add it back after undoing both.
  const double e = enu[0] - m_falseEasting, n = enu[1] - m_falseNorthing;
  easting = (m_cosTheta * e - m_sinTheta * n) / m_scale;
  northing = (m_sinTheta * e + m_cosTheta * n) / m_scale;
  up = enu[2] / m_scale;
  return std::isfinite(easting) && std::isfinite(northing) && std::isfinite(up);
}

bool ProjTangent::UnprojectWithHeight(double northing, double easting, double up, double& phi, double& lambda,
                                      double& h) const {
  const double E = easting * m_scale, N = northing * m_scale;
  const double e = m_cosTheta * E + m_sinTheta * N + m_falseEasting;
  const double n = -m_sinTheta * E + m_cosTheta * N + m_falseNorthing;
  const double u = up * m_scale;
  // The rotation is orthonormal: its transpose turns back.
  const double X = m_rot[0][0] * e + m_rot[1][0] * n + m_rot[2][0] * u + m_X0;
  const double Y = m_rot[0][1] * e + m_rot[1][1] * n + m_rot[2][1] * u + m_Y0;
  const double Z = m_rot[0][2] * e + m_rot[1][2] * n + m_rot[2][2] * u + m_Z0;
  m_ellipsoid->GeocentricToGeodetic(X, Y, Z, phi, lambda, h);
  h /= m_scale;
  return std::isfinite(phi) && std::isfinite(lambda) && std::isfinite(h);
}

bool ProjTangent::Forward(const CGeographicPosition& geographic, CGridPosition& grid) const {
  double n = 0, e = 0, u = 0;
  if (!ProjectWithHeight(geographic.Latitude(), geographic.Longitude(), geographic.Height(), n, e, u)) return false;
  grid.Set(n, e, u);
  return true;
}

bool ProjTangent::Inverse(const CGridPosition& grid, CGeographicPosition& geographic) const {
  double phi = 0, lambda = 0, h = 0;
  if (!UnprojectWithHeight(grid.Northing(), grid.Easting(), grid.Height(), phi, lambda, h)) return false;
  geographic.Set(phi, lambda, h);
  return true;
}

bool ProjTangent::Project(double phi, double lambda, double& northing, double& easting) const {
  double up = 0.0;
  return ProjectWithHeight(phi, lambda, 0.0, northing, easting, up);
}

bool ProjTangent::Unproject(double northing, double easting, double& phi, double& lambda) const {
  // The point on the ellipsoid below the grid position: the up coordinate that gives height 0,
  // found by a few fixed-point steps (the up coordinate of a height-0 point changes slowly).
  double up = 0.0, h = 0.0;
  // With scale 1, no false origin and origin height 0, a grid point 10 km out starts about 7.8 m
  // above the ellipsoid (10000² / 2R), so up moves to about -7.8 and the next pass leaves almost
  // nothing. After ten passes a looser 1 mm limit decides; phi, lambda and h then all come from
  // the same last pass.
  for (int i = 0; i < 10; ++i) {
    if (!UnprojectWithHeight(northing, easting, up, phi, lambda, h)) return false;
    if (std::fabs(h) < 1e-6) return true;
    up -= h;
  }
  return std::fabs(h) < 1e-3;
}
