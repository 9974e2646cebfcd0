#pragma once
// Stereographic projections. ProjStereo: the oblique aspect through the Gauss conformal sphere
// (EPSG oblique stereographic, variant 0), or, when the first extra parameter (latitude of the
// standard parallel) is not 0, the polar aspect of that parallel's pole (EPSG polar
// stereographic variant B: variant 1 north, 2 south; a parallel short of the pole gives the
// scale factor at the pole).
//
// ProjRDNAPTRANS: the oblique aspect followed by the RDNAPTRANS correction of the Dutch grid,
// from the library "DutchGridTrans" when it lies in the program's folder (a test may name
// another folder). Without the library, or without one of its functions, the projection is the
// plain oblique stereographic one.

#include <string>

#include "DynamicLibrary.h"
#include "Projection.h"

class ProjStereo : public CProjection {
 public:
  const char* GetClassName() const override { return "ProjStereo"; }
  bool Setup() override;
  void SetExtraParameters(double standardParallel, double /*second*/) override { m_parallel = standardParallel; }
  int GetVariant() const { return m_variant; }
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

 protected:
  int m_variant = 0;
  double m_parallel = 0.0;
  // Polar aspect.
  double m_aPrime = 0.0;
  double m_twoAk = 0.0;
  // Oblique aspect: the conformal sphere.
  double m_R = 0.0, m_n = 1.0, m_c = 0.0, m_chi0 = 0.0;
  double m_sinChi0 = 0.0, m_cosChi0 = 1.0;
  double m_twoRk = 0.0;
};

class ProjRDNAPTRANS : public ProjStereo {
 public:
  using Correction = int (*)(double x, double y, double* xOut, double* yOut);

  // Binds the library from the program's folder, or from `libraryFolder` when it is not empty.
  explicit ProjRDNAPTRANS(const std::string& libraryFolder = {});
  ~ProjRDNAPTRANS() override;

  const char* GetClassName() const override { return "ProjRDNAPTRANS"; }
  bool Setup() override;
  void SetExtraParameters(double, double) override {}
  bool Project(double phi, double lambda, double& northing, double& easting) const override;
  bool Unproject(double northing, double easting, double& phi, double& lambda) const override;

  // Whether the correction functions were found.
  bool IsCorrectionBound() const { return m_pseudoToRd && m_rdToPseudo; }

 private:
  Vyk::DynLib::CLibrary m_library;
  Correction m_bessel2Rd = nullptr;
  Correction m_rd2Bessel = nullptr;
  Correction m_pseudoToRd = nullptr;
  Correction m_rdToPseudo = nullptr;
};
