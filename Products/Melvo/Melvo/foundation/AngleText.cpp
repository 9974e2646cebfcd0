/*
 * Converts angles between decimal degrees, degree-minute-second parts and text. Formatting is
 * driven by one table indexed by kind: a row gives the format strings, the rounding limit and the
 * ePrinted value that decides which arguments are printed. FormatAngle prints decimal degrees and
 * radians directly and sends the other kinds through SplitAngle and then FormatAngleParts. In the
 * other direction ParseAngle reads text into signed degrees, and ParseAngleToDms splits that
 * result into parts. The table is constant and nothing else is shared, so calls need no particular
 * order.
 */
#include "AngleText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>

#include "TextParsers.h"

namespace Vyk {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;  // pi / 180
// No seconds value that SplitAngle computes reaches infinity, so with this limit its seconds are
// never carried.
constexpr float kNoCarry = std::numeric_limits<float>::infinity();

// What a kind prints.
enum class ePrinted {
  DmsLetter,      // degrees, minutes, seconds, letter
  DmLetter,       // degrees, minutes + seconds / 60, letter
  Degrees,        // signed decimal degrees
  DmsSign,        // degrees with '+', minutes, seconds; the sign from the letter
  DmSign,         // degrees with '+', minutes + seconds / 60; the sign from the letter
  Radians,        // signed radians
};

// One row per kind. Where a kind has two variants, [0] is the high-precision one and [1] the
// normal one; kinds with one variant repeat it.
struct sAngleKind {
  const char* latitudeName[2];
  const char* longitudeName[2];
  // The conversions must match, in number, order and type, the arguments FormatAngleParts passes
  // for this row's printed value. The compiler's check is switched off in Print, so a mismatch
  // would go unnoticed.
  const char* latitudeFormat[2];
  const char* longitudeFormat[2];
  ePrinted printed;
  // Seconds from which the last printed digit would round up to 60. With three decimals of a
  // second that is 59.9995. Kinds printing decimal minutes still state it in seconds: five
  // decimals of a minute round at 0.000005 minutes, which is 0.0003 seconds, hence 59.9997.
  float carryLimit[2];
};

// clang-format off
const std::array<sAngleKind, kAngleFormatKinds> kKinds = {{
  /* 0 */ {{"dd;mm;ss.sssss H", "dd;mm;ss.sss H"}, {"ddd;mm;ss.sssss H", "ddd;mm;ss.sss H"},
           {"%2d;%02.2d;%08.5lf %1c", "%2d;%02.2d;%06.3lf %1c"}, {"%3d;%02.2d;%08.5lf %1c", "%3d;%02.2d;%06.3lf %1c"},
           ePrinted::DmsLetter, {59.999995f, 59.9995f}},
  /* 1 */ {{"dd;mm.mmmmmmm H", "dd;mm.mmmmm H"}, {"ddd;mm.mmmmmmm H", "ddd;mm.mmmmm H"},
           {"%2d;%010.7lf %1c", "%2d;%08.5lf %1c"}, {"%3d;%010.7lf %1c", "%3d;%08.5lf %1c"},
           ePrinted::DmLetter, {59.999997f, 59.9997f}},
  /* 2 */ {{"+dd.ddddddddd", "+dd.ddddddd"}, {"+ddd.ddddddddd", "+ddd.ddddddd"},
           {"%13.9lf", "%11.7lf"}, {"%14.9lf", "%12.7lf"},
           ePrinted::Degrees, {kNoCarry, kNoCarry}},
  /* 3 */ {{"dddmmss.sssH", "dddmmss.sssH"}, {"dddmmss.sssH", "dddmmss.sssH"},
           {"%3.3d%2.2d%06.3lf%1c", "%3.3d%2.2d%06.3lf%1c"}, {"%3.3d%2.2d%06.3lf%1c", "%3.3d%2.2d%06.3lf%1c"},
           ePrinted::DmsLetter, {59.9995f, 59.9995f}},
  /* 4 */ {{"dd;mm;ss.s H", "dd;mm;ss.s H"}, {"ddd;mm;ss.s H", "ddd;mm;ss.s H"},
           {"%2d;%2.2d;%04.1lf %1c", "%2d;%2.2d;%04.1lf %1c"}, {"%3d;%2.2d;%04.1lf %1c", "%3d;%2.2d;%04.1lf %1c"},
           ePrinted::DmsLetter, {59.95f, 59.95f}},
  /* 5 */ {{"dd;mm;ss.sssssss H", "dd;mm;ss.sssss H"}, {"ddd;mm;ss.sssssss H", "ddd;mm;ss.sssss H"},
           {"%2d;%02.2d;%010.7lf %1c", "%2d;%02.2d;%08.5lf %1c"}, {"%3d;%02.2d;%010.7lf %1c", "%3d;%02.2d;%08.5lf %1c"},
           ePrinted::DmsLetter, {59.99999995f, 59.999995f}},
  /* 6 */ {{"dd;mm.mmmmmmmmm H", "dd;mm.mmmmmmm H"}, {"ddd;mm.mmmmmmmmm H", "ddd;mm.mmmmmmm H"},
           {"%2d;%012.9lf %1c", "%2d;%010.7lf %1c"}, {"%3d;%012.9lf %1c", "%3d;%010.7lf %1c"},
           ePrinted::DmLetter, {59.99999997f, 59.999997f}},
  /* 7 */ {{"+dd.ddddddddddd", "+dd.ddddddddd"}, {"+ddd.ddddddddddd", "+ddd.ddddddddd"},
           {"%15.11lf", "%13.9lf"}, {"%16.11lf", "%14.9lf"},
           ePrinted::Degrees, {kNoCarry, kNoCarry}},
  /* 8 */ {{"+dd;mm;ss.sssss", "+dd;mm;ss.sss"}, {"+ddd;mm;ss.sssss", "+ddd;mm;ss.sss"},
           {"%+3d;%02.2d;%08.5lf", "%+3d;%02.2d;%06.3lf"}, {"%+4d;%02.2d;%08.5lf", "%+4d;%02.2d;%06.3lf"},
           ePrinted::DmsSign, {59.999995f, 59.9995f}},
  /* 9 */ {{"+dd;mm.mmmmmmm", "+dd;mm.mmmmm"}, {"+ddd;mm.mmmmmmm", "+ddd;mm.mmmmm"},
           {"%+3d;%010.7lf", "%+3d;%08.5lf"}, {"%+4d;%010.7lf", "%+4d;%08.5lf"},
           ePrinted::DmSign, {59.999997f, 59.9997f}},
  /* 10 */ {{"dd;mm;ss.sssssH", "dd;mm;ss.sssH"}, {"ddd;mm;ss.sssssH", "ddd;mm;ss.sssH"},
            {"%02d;%02.2d;%08.5lf%1c", "%02d;%02.2d;%06.3lf%1c"}, {"%03d;%02.2d;%08.5lf%1c", "%03d;%02.2d;%06.3lf%1c"},
            ePrinted::DmsLetter, {59.999995f, 59.9995f}},
  /* 11 */ {{"+dd;mm;ss.sssssss", "+dd;mm;ss.sssss"}, {"+ddd;mm;ss.sssssss", "+ddd;mm;ss.sssss"},
            {"%+3d;%02.2d;%010.7lf", "%+3d;%02.2d;%08.5lf"}, {"%+4d;%02.2d;%010.7lf", "%+4d;%02.2d;%08.5lf"},
            ePrinted::DmsSign, {59.99999995f, 59.999995f}},
  /* 12 */ {{"ddmm.mmmmmm,H", "ddmm.mmmmmm,H"}, {"dddmm.mmmmmm,H", "dddmm.mmmmmm,H"},
            {"%2d%09.6lf,%1c", "%2d%09.6lf,%1c"}, {"%3d%09.6lf,%1c", "%3d%09.6lf,%1c"},
            ePrinted::DmLetter, {59.99997f, 59.99997f}},
  /* 13 */ {{"dd mm.mmmmH", "dd mm.mmmmH"}, {"ddd mm.mmmmH", "ddd mm.mmmmH"},
            {"%2d %07.4lf%1c", "%2d %07.4lf%1c"}, {"%3d %07.4lf%1c", "%3d %07.4lf%1c"},
            ePrinted::DmLetter, {59.997f, 59.997f}},
  /* 14 */ {{"+r.rrrrrrrrrrrr", "+r.rrrrrrrrrr"}, {"+r.rrrrrrrrrrrr", "+r.rrrrrrrrrr"},
            {"%15.12lf", "%13.10lf"}, {"%15.12lf", "%13.10lf"},
            ePrinted::Radians, {kNoCarry, kNoCarry}},
}};
// clang-format on

const sAngleKind* KindOf(int kind) {
  // The range is tested before the cast, so a negative kind cannot turn into a huge index. Callers
  // must handle the null pointer.
  return kind >= 0 && kind < kAngleFormatKinds ? &kKinds[static_cast<std::size_t>(kind)] : nullptr;
}

int Variant(bool highPrecision) { return highPrecision ? 0 : 1; }

// Lower case counts here because parts can be filled in by a caller; ParseAngle itself takes
// capitals only.
bool IsNegativeLetter(char c) { return c == 'S' || c == 's' || c == 'W' || c == 'w'; }

// printf with a format from the table above (never from outside).
template <class... Args>
std::string Print(const char* format, Args... args) {
  char buffer[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
#pragma GCC diagnostic pop
  if (n < 0) return {};
  // snprintf returns the length it wanted, not what it wrote. A decimal kind given 1e200 wants
  // over 200 characters, so the text is cut to the 127 that fit.
  return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                          : sizeof buffer - 1);
}

std::string FormatNumber(const sAngleKind& k, bool isLatitude, bool highPrecision, double number) {
  const int v = Variant(highPrecision);
  return Print(isLatitude ? k.latitudeFormat[v] : k.longitudeFormat[v], number);
}

// One part of ParseAngle: leading blanks skipped, an optional '+', the longest leading number.
// False for no number, a number out of range, one that is not finite.
template <class T>
bool ReadPart(std::string_view part, T& out) {
  std::size_t at = part.find_first_not_of(" \t\n\r\f\v");
  if (at == std::string_view::npos) return false;
  // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand. A lone "+"
  // leaves an empty range, which from_chars reports as an error.
  if (part[at] == '+') ++at;
  const char* first = part.data() + at;
  const char* last = part.data() + part.size();
  const auto result = std::from_chars(first, last, out);
  if (result.ec != std::errc() || result.ptr == first) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars also reads "inf" and "nan" as floating-point numbers; they are refused here.
    if (!std::isfinite(out)) return false;
  }
  return true;
}

}  // namespace

std::string AngleFormatName(int kind, bool isLatitude, bool highPrecision) {
  const sAngleKind* k = KindOf(kind);
  if (!k) return {};
  const int v = Variant(highPrecision);
  return isLatitude ? k->latitudeName[v] : k->longitudeName[v];
}

std::string AngleFormatString(int kind, bool isLatitude, bool highPrecision) {
  const sAngleKind* k = KindOf(kind);
  if (!k) return {};
  const int v = Variant(highPrecision);
  return isLatitude ? k->latitudeFormat[v] : k->longitudeFormat[v];
}

float AngleCarryLimit(int kind, bool highPrecision) {
  const sAngleKind* k = KindOf(kind);
  return k ? k->carryLimit[Variant(highPrecision)] : kNoCarry;
}

// Splits the absolute value and keeps the sign only in the letter. Latitude -12.99999999 with
// limit 59.9995 first gives 12, 59 and about 59.99996; the seconds carry to minute 60, the minutes
// to degree 13, and the result is 13, 0, 0, 'S'. Without the carry it would print as 12;59;60.000.
void SplitAngle(double value, bool isLatitude, sDmsAngle& parts, float carryLimit) {
  const bool negative = value < 0;
  parts.hemisphere = isLatitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
  const double a = std::fabs(value);
  // Casting such a value to int would be undefined. The parts become zero, while the letter
  // already set stays.
  if (!std::isfinite(a) || a >= static_cast<double>(std::numeric_limits<int>::max())) {
    parts.degrees = 0;
    parts.minutes = 0;
    parts.seconds = 0;
    return;
  }
  const double degrees = std::floor(a);
  const double minutes = std::floor((a - degrees) * 60.0);
  parts.degrees = static_cast<int>(degrees);
  parts.minutes = static_cast<int>(minutes);
  parts.seconds = static_cast<float>(((a - degrees) * 60.0 - minutes) * 60.0);
  // Seconds must carry before minutes are tested, since this step can itself bring the minutes to
  // 60. Degrees are not wrapped, so a longitude just below 180 can become 180.
  if (parts.seconds >= carryLimit) {
    parts.minutes += 1;
    parts.seconds = 0;
  }
  if (parts.minutes >= 60) {
    parts.degrees += 1;
    parts.minutes = 0;
  }
}

// The letter alone gives the sign, so the parts are expected to be non-negative: 12, 30, 36, 'S'
// is -(12 + 0.5 + 0.01) = -12.51.
double DmsToDegrees(const sDmsAngle& parts) {
  const double value = parts.degrees + parts.minutes / 60.0 + static_cast<double>(parts.seconds) / 3600.0;
  return IsNegativeLetter(parts.hemisphere) ? -value : value;
}

double DmsToRadians(const sDmsAngle& parts) { return DmsToDegrees(parts) * kDegreesToRadians; }

// Does no carrying of its own: the parts should already be split with the limit of the same kind
// and precision, or the seconds may print as 60.
std::string FormatAngleParts(int kind, const sDmsAngle& parts, bool isLatitude, bool highPrecision) {
  const sAngleKind* k = KindOf(kind);
  if (!k) return {};
  const char* format = isLatitude ? k->latitudeFormat[Variant(highPrecision)] : k->longitudeFormat[Variant(highPrecision)];
  const double seconds = static_cast<double>(parts.seconds);
  const double decimalMinutes = parts.minutes + seconds / 60.0;
  std::string text;
  switch (k->printed) {
    case ePrinted::DmsLetter: return Print(format, parts.degrees, parts.minutes, seconds, parts.hemisphere);
    case ePrinted::DmLetter: return Print(format, parts.degrees, decimalMinutes, parts.hemisphere);
    case ePrinted::Degrees: return Print(format, DmsToDegrees(parts));
    case ePrinted::Radians: return Print(format, DmsToRadians(parts));
    case ePrinted::DmsSign: text = Print(format, parts.degrees, parts.minutes, seconds); break;
    case ePrinted::DmSign: text = Print(format, parts.degrees, decimalMinutes); break;
  }
  // The signed formats print '+' because the degrees are non-negative, and it is swapped
  // afterwards. Half a degree south has 0 degrees, and an integer 0 cannot hold a minus, yet the
  // text must read -0;30;00.000.
  if (IsNegativeLetter(parts.hemisphere))
    for (char& c : text)
      if (c == '+') c = '-';
  return text;
}

std::string FormatAngle(int kind, double value, bool isLatitude, bool highPrecision) {
  const sAngleKind* k = KindOf(kind);
  if (!k || !std::isfinite(value)) return {};
  // Decimal kinds skip the split, so they keep the full double instead of passing through float
  // seconds.
  if (k->printed == ePrinted::Degrees) return FormatNumber(*k, isLatitude, highPrecision, value);
  if (k->printed == ePrinted::Radians) return FormatNumber(*k, isLatitude, highPrecision, value * kDegreesToRadians);
  sDmsAngle parts;
  SplitAngle(value, isLatitude, parts, AngleCarryLimit(kind, highPrecision));
  return FormatAngleParts(kind, parts, isLatitude, highPrecision);
}

// Latitude 54.5 gives 54;30;00.00000N.
std::string FormatAngleText(double degrees, bool isLatitude) { return FormatAngle(10, degrees, isLatitude, true); }

// Accepts one to three parts separated by semicolons, with a minus in front, a capital letter at
// the end, or both. The two signs multiply, so "-10S" is +10. On failure value is left at 0,
// because it is written again only at the end.
bool ParseAngle(const std::string& text, double& value) {
  value = 0;
  if (text.empty()) return false;
  std::string_view rest(text);
  bool negative = false;
  if (rest.front() == '-') {
    negative = true;
    rest.remove_prefix(1);
  }
  // A text of just "-" is empty by now, and back() needs at least one character. It then fails in
  // ReadPart as an empty part.
  if (!rest.empty()) {
    const char last = rest.back();
    if (last == 'N' || last == 'S' || last == 'E' || last == 'W') {
      if (last == 'S' || last == 'W') negative = !negative;
      rest.remove_suffix(1);
    }
  }
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    // A closing semicolon adds an empty part, so "12;30;" counts as three parts and is refused.
    parts.push_back(rest.substr(0, semicolon));
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  double result = 0;
  switch (parts.size()) {
    case 1: {
      // The leading minus is already removed, so a negative number here comes from text such as
      // "--5" or a minus after blanks.
      if (!ReadPart(parts[0], result) || result < 0) return false;
      break;
    }
    case 2: {
      int degrees = 0;
      double minutes = 0;
      // Only the last part may hold a fraction that counts. Minutes have no upper limit: "10;75"
      // gives 11.25.
      if (!ReadPart(parts[0], degrees) || !ReadPart(parts[1], minutes) || degrees < 0 || minutes < 0) return false;
      result = degrees + minutes / 60.0;
      break;
    }
    case 3: {
      int degrees = 0;
      int minutes = 0;
      double seconds = 0;
      if (!ReadPart(parts[0], degrees) || !ReadPart(parts[1], minutes) || !ReadPart(parts[2], seconds) ||
          degrees < 0 || minutes < 0 || seconds < 0)
        return false;
      result = degrees + minutes / 60.0 + seconds / 3600.0;
      break;
    }
    default:
      return false;
  }
  value = negative ? -result : result;
  return true;
}

bool ParseAngleToDms(const std::string& text, bool isLatitude, sDmsAngle& parts) {
  parts = sDmsAngle{};
  parts.hemisphere = isLatitude ? 'N' : 'E';
  double value = 0;
  if (!ParseAngle(text, value)) return false;
  // Only the sign of the text's letter survives, so "10W" read as a latitude gets 'S'. Nothing is
  // printed here, so the limit of 60 carries only seconds that float rounding has brought to 60.
  SplitAngle(value, isLatitude, parts, 60.0f);
  return true;
}

double ParseAngleLoose(const std::string& text) { return ParseDMS(text); }

double ParseAngleLooseRadians(const std::string& text) { return ParseDMS(text) * kDegreesToRadians; }

std::vector<sAngleFormatChoice> AngleFormatChoices(bool higherLevel) {
  std::vector<sAngleFormatChoice> choices;
  // The order is seconds, decimal minutes, decimal degrees, each with its finer kind first. At the
  // lower level only 0, 1 and 2 remain, named in their normal precision; at the higher level all
  // six get their high-precision names. The names shown are the longitude ones.
  for (const int kind : {5, 0, 6, 1, 7, 2}) {
    if (!higherLevel && (kind == 5 || kind == 6 || kind == 7)) continue;
    choices.push_back({kind, AngleFormatName(kind, false, higherLevel)});
  }
  return choices;
}

}  // namespace Vyk
