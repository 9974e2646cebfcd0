// The units library's conversions between metres, degrees and the current units.

#include "Unit.h"

#include "UnitTables.h"

using namespace Vyk::Unit;

namespace {

// The in-place form of a conversion: nothing for a null pointer.
template <double (*Convert)(double)>
void InPlace(double* x) {
  // The converted value replaces the original, so calling the same form twice on one variable
  // converts it twice.
  if (x) *x = Convert(*x);
}

// The second template serves the angle conversions, which need the unit type as well; it is handed
// on unchanged.
template <double (*Convert)(double, int)>
void InPlace(double* x, int type) {
  if (x) *x = Convert(*x, type);
}

}  // namespace

// The factor is metres per current unit, so going to units divides: with international feet
// current, 3.048 m / 0.3048 gives 10. The factor is read anew, under the settings lock, on each
// call.
double MetersToUnits(double x) { return x / GetConvToMeters(); }
// The cast picks the by-value overload, so both forms share one formula.
void MetersToUnits(double* x) { InPlace<static_cast<double (*)(double)>(&MetersToUnits)>(x); }
double UnitsToMeters(double x) { return x * GetConvToMeters(); }
void UnitsToMeters(double* x) { InPlace<static_cast<double (*)(double)>(&UnitsToMeters)>(x); }

// Goes by way of metres: 10 ft become 3.048 m, which are then divided by the current factor.
double FeetToUnits(double x) { return x * kMetresPerFoot / GetConvToMeters(); }
void FeetToUnits(double* x) { InPlace<static_cast<double (*)(double)>(&FeetToUnits)>(x); }
double UnitsToFeet(double x) { return x * GetConvToMeters() / kMetresPerFoot; }
void UnitsToFeet(double* x) { InPlace<static_cast<double (*)(double)>(&UnitsToFeet)>(x); }

// The US survey foot is about 0.00000061 m longer than the international one, a difference of some
// 0.61 m over a million feet, so the two constants must not be interchanged.
double FeetUSToUnits(double x) { return x * kMetresPerUsFoot / GetConvToMeters(); }
void FeetUSToUnits(double* x) { InPlace<static_cast<double (*)(double)>(&FeetUSToUnits)>(x); }
double UnitsToFeetUS(double x) { return x * GetConvToMeters() / kMetresPerUsFoot; }
void UnitsToFeetUS(double* x) { InPlace<static_cast<double (*)(double)>(&UnitsToFeetUS)>(x); }

double NMToUnits(double x) { return x * kMetresPerNauticalMile / GetConvToMeters(); }
void NMToUnits(double* x) { InPlace<static_cast<double (*)(double)>(&NMToUnits)>(x); }
double UnitsToNM(double x) { return x * GetConvToMeters() / kMetresPerNauticalMile; }
void UnitsToNM(double* x) { InPlace<static_cast<double (*)(double)>(&UnitsToNM)>(x); }

// Nautical miles per hour become metres per second, then units per second: 36 knots are 18.52 m/s.
double KnotsToUnits(double x) { return x * kMetresPerNauticalMile / 3600.0 / GetConvToMeters(); }
double UnitsToKnots(double x) { return x * GetConvToMeters() * 3600.0 / kMetresPerNauticalMile; }
// 3.6 is 3600 seconds over 1000 metres, so 36 km/h give 10 m/s.
double KphToUnits(double x) { return x / 3.6 / GetConvToMeters(); }
double UnitsToKph(double x) { return x * GetConvToMeters() * 3.6; }
double MphToUnits(double x) { return x * kMetresPerMile / 3600.0 / GetConvToMeters(); }
double UnitsToMph(double x) { return x * GetConvToMeters() * 3600.0 / kMetresPerMile; }

// With type 2 (grads), 100 becomes 100 * 0.9 = 90 degrees.
double AngUnitsToDegrees(double x, int type) { return x * GetConvToDegrees(type); }
void AngUnitsToDegrees(double* x, int type) {
  InPlace<static_cast<double (*)(double, int)>(&AngUnitsToDegrees)>(x, type);
}
double DegreesToAngUnits(double x, int type) { return x / GetConvToDegrees(type); }
void DegreesToAngUnits(double* x, int type) {
  InPlace<static_cast<double (*)(double, int)>(&DegreesToAngUnits)>(x, type);
}
// Goes by way of degrees: 200 grads are 180 degrees, which gives pi.
double AngUnitsToRadians(double x, int type) { return x * GetConvToDegrees(type) / kDegreesPerRadian; }
void AngUnitsToRadians(double* x, int type) {
  InPlace<static_cast<double (*)(double, int)>(&AngUnitsToRadians)>(x, type);
}
double RadiansToAngUnits(double x, int type) { return x * kDegreesPerRadian / GetConvToDegrees(type); }
void RadiansToAngUnits(double* x, int type) {
  InPlace<static_cast<double (*)(double, int)>(&RadiansToAngUnits)>(x, type);
}

double DegreesToRadians(double x) { return x / kDegreesPerRadian; }
void DegreesToRadians(double* x) { InPlace<static_cast<double (*)(double)>(&DegreesToRadians)>(x); }
double RadiansToDegrees(double x) { return x * kDegreesPerRadian; }
void RadiansToDegrees(double* x) { InPlace<static_cast<double (*)(double)>(&RadiansToDegrees)>(x); }

// Takes degrees per second: 6 * 60 / 360 is one revolution per minute.
double DegreesToRPM(double x) { return x * 60.0 / 360.0; }
double RPMToDegrees(double x) { return x * 360.0 / 60.0; }
