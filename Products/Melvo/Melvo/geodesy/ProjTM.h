#pragma once
// The transverse Mercator family: transverse Mercator by Krüger's series in the flattening to
// third order (variants 1 UTM north, 2 UTM south, 3 north orientated, 4 south orientated),
// Cassini-Soldner and the American Polyconic on the classical meridian arc.
//
// A point on the equator more than 90 degrees from the central meridian lies on the southern
// branch in variant 2 (UTM south) and on the northern one otherwise (the south orientated variant
// computes as the north orientated one, as the family's surveys do). For Cassini and Polyconic
// the variant follows the latitude of origin (1 at or north of the equator, 2 south) and chooses
// the branch of the fold over the pole. Otherwise the variants compute alike.

#include "Projection.h"

class ProjTM : public CProjection {
 public:
  ProjTM();
  const char* GetClassName() const override { return "ProjTM"; }
  bool Setup() override;
  int GetZone() const override;
  void SetVariant(int variant) override { m_variant = variant; }
  int GetVariant() const { return m_variant; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 protected:
  // Folds a point beyond 90 degrees of the central meridian over the pole (the Cassini and
  // Polyconic rule): Δλ becomes ±π - Δλ and, unless near a pole, φ becomes ±π - φ.
  void FoldOverPole(double& phi, double& dLambda) const;
  // Meridian arc M(φ) and its footpoint latitude.
  double MeridianArc(double phi) const;
  double FootpointLatitude(double arc) const;
  // dM/dφ divided by a.
  double MeridianArcDerivative(double phi) const;
  void SetupMeridianArc();

  int m_variant = 3;
  // Krüger's series.
  double m_A = 0.0;
  double m_h[3] = {};
  double m_delta[3] = {};
  double m_x0 = 0.0;
  // Meridian arc coefficients and the footpoint series.
  double m_c[4] = {};
  double m_foot[4] = {};
  double m_M0 = 0.0;
};

class ProjCassini : public ProjTM {
 public:
  const char* GetClassName() const override { return "ProjCassini"; }
  bool Setup() override;
  int GetZone() const override { return -999; }
  bool IsConformal() const override { return false; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;
};

class ProjPolyconic : public ProjTM {
 public:
  const char* GetClassName() const override { return "ProjPolyconic"; }
  bool Setup() override;
  int GetZone() const override { return -999; }
  bool IsConformal() const override { return false; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;
};
