#pragma once
// Hotine oblique Mercator, variant A (variant 0: natural origin at the equator of the aposphere)
// and variant B (variant 1: centred on the projection centre). The latitude and longitude of
// origin are those of the projection centre; the extra parameters are the azimuth of the central
// line αc and the angle from the rectified to the skew grid γc (radians).

#include "Projection.h"

class ProjOblMercator : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjOblMercator"; }
  bool Setup() override;
  void SetVariant(int variant) override { m_variant = variant; }
  void SetExtraParameters(double azimuth, double rectifiedToSkew) override {
    m_azimuth = azimuth;
    m_gammaC = rectifiedToSkew;
  }
  int GetVariant() const { return m_variant; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 private:
  int m_variant = 1;
  double m_azimuth = 0.0;
  double m_gammaC = 0.0;
  double m_B = 0.0, m_AB = 0.0, m_A = 0.0, m_D = 0.0, m_F = 0.0, m_H = 0.0;
  double m_sinGamma0 = 0.0, m_cosGamma0 = 1.0;
  double m_lambda0 = 0.0;
  double m_sinGammaC = 0.0, m_cosGammaC = 1.0;
  double m_uc = 0.0;
};
