#pragma once
// How the views write distances, bearings and speeds (the range tool's legs, the zoom box's
// size). The base writes nautical miles from 1000 m up and whole metres below; a view may
// override any of the three. Numbers are written without the process locale.

#include <string>

namespace Vyk::DisplayManagers {

class IFormatter {
 public:
  virtual ~IFormatter() = default;
  // "%.1f NM" from 1000 metres (0.5399568034557235 NM) up, "%.0f m" below.
  virtual void FormatDistance(std::string& out, double nauticalMiles) const;
  // "%.1f°".
  virtual void FormatBearing(std::string& out, double degrees) const;
  // "%.1f kn".
  virtual void FormatSpeed(std::string& out, double knots) const;
};

// A number with a fixed count of decimals, whatever the process locale.
std::string FixedText(double value, int decimals);

}  // namespace Vyk::DisplayManagers
