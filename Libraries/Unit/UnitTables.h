#pragma once
// The fixed tables of length and angle unit types.

namespace Vyk::Unit {

struct sUnitType {
  const char* name;
  const char* shortName;
  const char* abbr;
  double factor;  // metres or degrees per unit
};

constexpr int kFirstLengthType = 1;
constexpr int kUserLengthType = 14;  // factor and name are the current ones
constexpr int kFirstAngleType = 1;
constexpr int kUserAngleType = 8;

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerUsFoot = 0.304800609601219;
constexpr double kMetresPerNauticalMile = 1852.0;
constexpr double kMetresPerMile = 1609.344;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The entry of a type, or nullptr when the type is not in the table (the user types are in it).
const sUnitType* LengthType(int type);
const sUnitType* AngleType(int type);

}  // namespace Vyk::Unit
