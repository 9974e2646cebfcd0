#pragma once
// The abridged Molodensky shift on geographic coordinates: the block's three translations and
// the differences of the two ellipsoids' axes and flattenings (target minus source). The
// corrections are evaluated twice, at the input with the input ellipsoid and again at that
// first result with the other ellipsoid, and their mean is applied.

#include "DatumShift.h"

class CMolodensky : public CDatumShift {
 public:
  CMolodensky() { m_kind = KindGeographic; }
  // Every shift number selects the evaluated-twice abridged formulas (mode 3).
  int SetShiftId(int32_t id) override;
  // Stores the axis and flattening differences and each ellipsoid's term da f + a df.
  bool IsReady() override;
  const char* ClassName() const override;
  bool ShiftGeographic(const sGeographicPoint& in, sGeographicPoint& out) override;

 protected:
  bool ShiftsGeographic() const override { return true; }

 private:
  // The corrections (radians, radians, metres) at a point, with an ellipsoid's radii and term.
  void Corrections(const sEllipsoid& e, double term, double lat, double lon, double d[3]) const;

  bool m_prepared = false;
  double m_da = 0.0, m_df = 0.0;
  double m_sourceTerm = 0.0, m_targetTerm = 0.0;
};
