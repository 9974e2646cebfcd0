/*
 * Turns distances, bearings and speeds into short texts with their units.
 */
#include "Formatter.h"

#include <charconv>

namespace Vyk::DisplayManagers {

// The buffer fits the largest double, 309 digits before the point, with sign, point and 89
// decimals; a longer result gives "?".
std::string FixedText(double value, int decimals) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "?";
  return std::string(buffer, result.ptr);
}

void IFormatter::FormatDistance(std::string& out, double nauticalMiles) const {
  // 0.5 becomes "926 m", 0.54 becomes "0.5 NM".
  if (nauticalMiles >= 0.5399568034557235)
    out = FixedText(nauticalMiles, 1) + " NM";
  else
    out = FixedText(nauticalMiles * 1852.0, 0) + " m";
}

void IFormatter::FormatBearing(std::string& out, double degrees) const { out = FixedText(degrees, 1) + "\u00B0"; }

void IFormatter::FormatSpeed(std::string& out, double knots) const { out = FixedText(knots, 1) + " kn"; }

}  // namespace Vyk::DisplayManagers
