#include "Formatter.h"

#include "StringHelpers.h"

namespace Vyk::DisplayManagers {

namespace {
constexpr double kMetresPerNauticalMile = 1852.0;
constexpr double kOneKilometreInNauticalMiles = 0.5399568034557235;
}  // namespace

void IFormatter::FormatDistance(std::string& out, double nauticalMiles) {
  if (nauticalMiles >= kOneKilometreInNauticalMiles)
    out = Vyk::ToString(nauticalMiles, 1) + " NM";
  else
    out = Vyk::ToString(nauticalMiles * kMetresPerNauticalMile, 0) + " m";
}

void IFormatter::FormatBearing(std::string& out, double degrees) { out = Vyk::ToString(degrees, 1) + "\xC2\xB0"; }

void IFormatter::FormatSpeed(std::string& out, double knots) { out = Vyk::ToString(knots, 1) + " kn"; }

}  // namespace Vyk::DisplayManagers
