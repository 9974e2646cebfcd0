/*
 * Holds the constant length and angle unit types and finds them by number. Type numbers start at 1
 * and follow row order, so type 4 is the row at index 3; inserting or moving a row renumbers the
 * types that callers pass in. The user-defined row must stay at the number its constant in the
 * header gives.
 */
#include "UnitTables.h"

#include <array>

namespace Vyk::Unit {

namespace {

// The degrees abbreviation is taken from GetDegreesAbbr() by the callers; the entry here is unused.
constexpr std::array<sUnitType, 14> kLength = {{
    {"Meters", "meters", "m", 1.0},
    {"International Feet", "feet", "ft", kMetresPerFoot},
    {"International Yards", "yards", "yd", 0.9144},
    {"US Survey Feet", "US feet", "ftUS", kMetresPerUsFoot},
    {"Links", "links", "lk", 0.201168},
    {"Fathoms", "fathoms", "fm", 1.8288},
    {"Rods", "rods", "rd", 5.0292},
    {"Chains", "chains", "ch", 20.1168},
    {"Furlongs", "furlongs", "fur", 201.168},
    {"Cables", "cables", "cbl", 219.456},
    {"International Miles", "miles", "mi", kMetresPerMile},
    {"US Survey Miles", "US miles", "miUS", 1609.347218694437},
    {"Nautical Miles", "N Miles", "NM", kMetresPerNauticalMile},
    {"User Defined", "user", "user", 0.0},
}};

// Each factor is degrees per unit, for example 360 / 400 = 0.9 for grads.
constexpr std::array<sUnitType, 8> kAngle = {{
    {"Degrees", "degrees", "deg", 1.0},
    {"Grads", "grads", "gon", 0.9},
    {"Mils", "mils", "mil", 0.05625},
    {"Radians", "radians", "rad", kDegreesPerRadian},
    {"Arc Minutes", "arcmins", "'", 0.016666666666666666},
    {"Arc Seconds", "arcsecs", "\"", 0.0002777777777777778},
    {"Revolutions", "rev", "r", 360.0},
    {"User Defined", "user", "user", 0.0},
}};

}  // namespace

// The range check comes before the shift to a zero-based index, so type 0 gives nullptr.
const sUnitType* LengthType(int type) {
  return (type >= 1 && type <= static_cast<int>(kLength.size())) ? &kLength[type - 1] : nullptr;
}

const sUnitType* AngleType(int type) {
  return (type >= 1 && type <= static_cast<int>(kAngle.size())) ? &kAngle[type - 1] : nullptr;
}

}  // namespace Vyk::Unit
