#pragma once
// The OSi/OSNI third-order polynomial between ETRS89 (GRS 80) and the Irish datum (Airy
// Modified 1849) on geographic coordinates. From ETRS89 the corrections (arc-seconds) are
// evaluated at the input clamped to 51.38333333..55.41666667 N, 10.55..5.33333333 W and added to
// the unclamped input; the reverse iterates the forward polynomial (at most 50 rounds). A block
// that also carries a non-identity Helmert part (mode 1) adds half of that part's height change.

#include "DatumShift.h"

class COSIOSNIShift : public CDatumShift {
 public:
  static constexpr int kMaxInverseRounds = 50;

  COSIOSNIShift() { m_kind = KindGeographic; }
  // Identifies the ETRS89 and Irish sides by their ellipsoids; ready when both are known.
  bool IsReady() override;
  const char* ClassName() const override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;

  // The corrections (arc-seconds) at a latitude and longitude in degrees, clamped into the box.
  static void Corrections(double latDeg, double lonDeg, double& dLatSec, double& dLonSec);
  // ETRS89 to Irish (radians), and its reverse: false, with the point unchanged, when the
  // iteration does not settle within kMaxInverseRounds rounds.
  static void PolynomialForward(double& lat, double& lon);
  static bool PolynomialInverse(double& lat, double& lon);

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  const sEllipsoid* m_etrs = nullptr;
  const sEllipsoid* m_irish = nullptr;
};
