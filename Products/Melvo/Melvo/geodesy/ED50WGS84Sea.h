#pragma once
// The North Sea transformation between a WGS 84 datum and ED50 (International 1924), through an
// intermediate datum on an inner International 1924 ellipsoid (a = 6378388, b = 6356911.946).
// The block's own seven parameters act between the WGS 84 side and the intermediate datum;
// between the intermediate datum and ED50 one of three built-in methods applies, by mode and
// latitude:
//   - the North Sea polynomial (at or south of 62 degrees, and everywhere in mode 2);
//   - mode 1: seven-parameter set 1 at or north of 65 degrees, between 62 and 65 a linear blend
//     of the polynomial result at 62 degrees and the set-1 result at 65 degrees;
//   - mode 3: seven-parameter set 2 north of 62 degrees, without a blend.
// The latitude that decides is the intermediate position's on the way to ED50 and the ED50
// position's on the way back. Shift number below 2 selects mode 1, 101 mode 2, others mode 3.

#include "DatumShift.h"

class CED50WGS84Sea : public CDatumShift {
 public:
  CED50WGS84Sea();
  ~CED50WGS84Sea() override;
  int SetShiftId(int32_t id) override;
  // Takes the International 1924 ellipsoid (by parameters and name) as ED50 and the WGS 84 one
  // (by parameters) as WGS 84; ready when both were found.
  bool IsReady() override;
  const char* ClassName() const override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;

  // The polynomial's corrections (degrees) at a latitude and longitude in degrees.
  static void NorthSeaPolynomial(double latDeg, double lonDeg, double& dLatDeg, double& dLonDeg);
  // The intermediate ellipsoid and the two built-in sets, for tests.
  const sEllipsoid& Intermediate() const { return m_intermediate; }

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  // Between the intermediate datum and ED50, by mode and latitude.
  sGeographicPoint IntermediateToED50(const sGeographicPoint& p);
  sGeographicPoint ED50ToIntermediate(const sGeographicPoint& p);
  sGeographicPoint BySet(CDatumShift& set, const sGeographicPoint& p, bool toED50);
  sGeographicPoint ByPolynomial(const sGeographicPoint& p, bool toED50) const;

  sEllipsoid m_intermediate;
  const sEllipsoid* m_ed50 = nullptr;
  const sEllipsoid* m_wgs84 = nullptr;
  // The block's parameters between the WGS 84 side and the intermediate datum.
  CDatumShift m_block;
  // The built-in sets, each from ED50 to the intermediate datum.
  CDatumShift m_set1, m_set2;
};
