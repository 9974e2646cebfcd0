#pragma once
// Latitude and longitude texts: the fifteen fixed formats in which angles are shown and typed
// (degrees, minutes and seconds with a hemisphere letter, decimal minutes, decimal degrees,
// signed and compact forms, radians), each in a normal and a high-precision variant and with
// two-digit degrees for latitudes, three-digit degrees for longitudes. The splitting of a value
// into degrees, minutes and seconds with carry, the formatting, and the parsers.
//
// Numbers are printed and read without the locale's help: the program keeps LC_NUMERIC at "C".

#include <string>
#include <vector>

namespace Vyk {

struct sDmsAngle {
  int degrees = 0;  // not negative
  int minutes = 0;
  float seconds = 0;
  char hemisphere = 'N';  // 'N'/'S' for a latitude, 'E'/'W' for a longitude
};

// Format kinds 0 to 14 (see AngleText.cpp for the table).
inline constexpr int kAngleFormatKinds = 15;

// The kind's name as shown to the user and its printf format; the empty text for an unknown
// kind (kinds come from the settings).
std::string AngleFormatName(int kind, bool isLatitude, bool highPrecision);
std::string AngleFormatString(int kind, bool isLatitude, bool highPrecision);
// Seconds at or above this single-precision limit carry into the next minute; infinity for
// the kinds that print one number (2, 7, 14) and for an unknown kind.
float AngleCarryLimit(int kind, bool highPrecision);

// degrees = floor(|value|), minutes = floor(fraction * 60), seconds the rest * 60 as float;
// seconds >= limit carry into the minutes, 60 minutes into the degrees. The letter is N/E for
// a value >= 0, else S/W. A value that is not finite, or beyond the int range, gives zeros.
void SplitAngle(double value, bool isLatitude, sDmsAngle& parts, float carryLimit);
// degrees + minutes / 60 + seconds / 3600, negative for S, s, W, w; and the same in radians.
double DmsToDegrees(const sDmsAngle& parts);
double DmsToRadians(const sDmsAngle& parts);

// The parts printed with the kind's format; for the signed kinds 8, 9 and 11 every '+' becomes
// '-' when the letter is S or W. The empty text for an unknown kind.
std::string FormatAngleParts(int kind, const sDmsAngle& parts, bool isLatitude, bool highPrecision);
// Splits the value with the kind's carry limit and prints it. The kinds that print one number
// (2, 7 signed degrees, 14 radians) print it from the value itself, so no digit is lost to the
// single-precision seconds. The empty text for an unknown kind or a value that is not finite.
std::string FormatAngle(int kind, double value, bool isLatitude, bool highPrecision);

// The angle text of the settings and parameter displays: degrees, minutes and seconds with five
// decimals and the hemisphere letter of a latitude (N/S) or a longitude (E/W), zero-padded
// ("52;09;22.17800N", "005;23;15.50000E"; kind 10 at high precision).
std::string FormatAngleText(double degrees, bool isLatitude);

// Reads "52;30;00.0N", "4;30W", "-52.5": an optional leading '-', an optional last letter
// N, S, E or W (S and W flip the sign), then one part (decimal degrees), two (whole degrees;
// decimal minutes) or three (whole degrees; whole minutes; decimal seconds) separated by ';'.
// Each part skips leading blanks and uses its longest leading number. False, with value 0, for
// an empty text, a part that is no number, negative or not finite, or another number of parts.
bool ParseAngle(const std::string& text, double& value);
// ParseAngle, then SplitAngle of the result (carrying only at 60 seconds); on failure the
// parts are zero with the letter N or E.
bool ParseAngleToDms(const std::string& text, bool isLatitude, sDmsAngle& parts);
// A forgiving reader for typed or pasted texts: the first of "nNeEsSwW+-" decides the sign,
// then up to three numbers (degrees, minutes, seconds). Degrees, or radians.
double ParseAngleLoose(const std::string& text);
double ParseAngleLooseRadians(const std::string& text);

// The entries of the angle-format chooser: kinds 5, 0, 6, 1, 7, 2 in that order, 5, 6 and 7
// only at the higher of its two levels, named with the longitude names, high precision at the
// higher level.
struct sAngleFormatChoice {
  int kind;
  std::string name;
};
std::vector<sAngleFormatChoice> AngleFormatChoices(bool higherLevel);

}  // namespace Vyk
