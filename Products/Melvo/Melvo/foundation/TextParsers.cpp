#include "TextParsers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const char* const kDigits = "0123456789";

// Reads a run of decimal digits at `pos` as an int, saturating instead of overflowing.
// Returns the position after the run.
std::size_t ReadInt(const std::string& text, std::size_t pos, int& value) {
  long long v = 0;
  std::size_t i = pos;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (v < std::numeric_limits<int>::max()) v = v * 10 + (text[i] - '0');
    ++i;
  }
  value = static_cast<int>(std::min<long long>(v, std::numeric_limits<int>::max()));
  return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Converts plain decimal text (digits, '.', an exponent) with the point as the decimal mark,
// whatever the process locale says.
double ToDouble(const char* first, const char* last) {
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

// Reads digits with an optional fraction ("07.5", ".25", "30") at `pos` as a double; only
// plain decimal notation is taken (no signs, exponents, hexadecimal or "inf").
std::size_t ReadDecimal(const std::string& text, std::size_t pos, double& value) {
  std::size_t i = pos;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  const bool hasDigit = i - pos > 1 || (i > pos && text[pos] != '.');
  value = hasDigit ? ToDouble(text.data() + pos, text.data() + i) : 0.0;
  return i;
}

// Reads fields the way the C scanf family reads "%<width>d" and "%lf": leading blanks are
// skipped, then a sign and digits (at most `width` characters for an integer; a fraction and
// an exponent for a double). A field without digits fails, and the fields after it are not
// read, so a value keeps 0.
class CFieldScanner {
 public:
  explicit CFieldScanner(const std::string& text) : m_text(text) {}

  bool Int(std::size_t width, int& value) {
    if (m_failed) return false;
    SkipBlanks();
    std::size_t i = m_pos;
    const std::size_t end = std::min(m_text.size(), m_pos + width);
    bool negative = false;
    if (i < end && (m_text[i] == '+' || m_text[i] == '-')) negative = m_text[i++] == '-';
    long long v = 0;
    const std::size_t digits = i;
    for (; i < end && IsDigit(m_text[i]); ++i)
      if (v < std::numeric_limits<int>::max()) v = v * 10 + (m_text[i] - '0');
    if (i == digits) return Fail();
    v = std::min<long long>(v, std::numeric_limits<int>::max());
    value = static_cast<int>(negative ? -v : v);
    m_pos = i;
    return true;
  }

  bool Double(double& value) {
    if (m_failed) return false;
    SkipBlanks();
    std::size_t i = m_pos;
    bool negative = false;
    if (i < m_text.size() && (m_text[i] == '+' || m_text[i] == '-')) negative = m_text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < m_text.size() && IsDigit(m_text[i]); ++i) ++digits;
    if (i < m_text.size() && m_text[i] == '.')
      for (++i; i < m_text.size() && IsDigit(m_text[i]); ++i) ++digits;
    if (digits == 0) return Fail();
    if (i < m_text.size() && (m_text[i] == 'e' || m_text[i] == 'E')) {
      std::size_t e = i + 1;
      if (e < m_text.size() && (m_text[e] == '+' || m_text[e] == '-')) ++e;
      if (e < m_text.size() && IsDigit(m_text[e])) {
        while (e < m_text.size() && IsDigit(m_text[e])) ++e;
        i = e;
      }
    }
    const double magnitude = ToDouble(m_text.data() + start, m_text.data() + i);
    value = negative ? -magnitude : magnitude;
    m_pos = i;
    return true;
  }

 private:
  void SkipBlanks() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }
  bool Fail() {
    m_failed = true;
    return false;
  }

  const std::string& m_text;
  std::size_t m_pos = 0;
  bool m_failed = false;
};

// The integer of at most `width` digits at `pos` ("%2d" on a run of digits); 0 when none.
int Field(const std::string& text, std::size_t pos, std::size_t width) {
  if (pos >= text.size()) return 0;
  int value = 0;
  ReadInt(text.substr(pos, width), 0, value);
  return value;
}

}  // namespace

bool ParseDateFields(const std::string& text, int& year, int& month, int& day) {
  year = month = day = 0;
  if (text.empty()) return false;
  const std::size_t first = text.find_first_of(kDigits);
  if (first != std::string::npos) {
    const std::size_t end = ReadInt(text, first, day);
    if (end < text.size()) {
      // separated form: the next numbers are the month and the year
      std::size_t at = text.find_first_of(kDigits, end);
      if (at != std::string::npos) {
        at = ReadInt(text, at, month);
        at = text.find_first_of(kDigits, at);
        if (at != std::string::npos) ReadInt(text, at, year);
      }
    } else if (end - first == 6) {  // ddmmyy
      day = Field(text, first, 2);
      month = Field(text, first + 2, 2);
      year = Field(text, first + 4, 2);
    } else if (end - first == 8) {  // ddmmyyyy
      day = Field(text, first, 2);
      month = Field(text, first + 2, 2);
      year = Field(text, first + 4, 4);
    }
  }
  if (year < 100) year += 2000;
  return true;
}

bool ParseTimeOfDayFields(const std::string& text, int& hour, int& minute, double& second) {
  hour = minute = 0;
  second = 0.0;
  if (text.empty()) return false;
  const std::size_t first = text.find_first_of("0123456789.");
  if (first == std::string::npos) return true;
  const std::size_t end = ReadInt(text, first, hour);
  if (end < text.size() && text[end] != '.') {
    // separated form: hour, minute (integer), second (with its fraction)
    std::size_t at = text.find_first_of(kDigits, end);
    if (at == std::string::npos) return true;
    at = ReadInt(text, at, minute);
    at = text.find_first_of("0123456789.", at);
    if (at != std::string::npos) ReadDecimal(text, at, second);
    return true;
  }
  // Compact form, split by the length of the text from its first digit with the scanf
  // formats "%1d%2d" (3), "%2d%2d" (4), "%1d%2d%2d" (5), "%2d%2d%2d" (6), else "%2d%2d%lf".
  // A field that cannot be read ends the split: "9.30" is 9 o'clock, not 9:30.
  const std::string compact = text.substr(first);
  hour = 0;
  CFieldScanner scan(compact);
  int seconds = 0;
  switch (compact.size()) {
    case 3:
      scan.Int(1, hour) && scan.Int(2, minute);
      break;
    case 4:
      scan.Int(2, hour) && scan.Int(2, minute);
      break;
    case 5:
      scan.Int(1, hour) && scan.Int(2, minute) && scan.Int(2, seconds);
      second = seconds;
      break;
    case 6:
      scan.Int(2, hour) && scan.Int(2, minute) && scan.Int(2, seconds);
      second = seconds;
      break;
    default:
      scan.Int(2, hour) && scan.Int(2, minute) && scan.Double(second);
      break;
  }
  return true;
}

CVYKTime ParseDate(const std::string& text) {
  CVYKTime time;
  int year = 0, month = 0, day = 0;
  if (ParseDateFields(text, year, month, day)) time.SetDateTime(year, month, day, 0, 0, 0.0);
  return time;
}

CVYKTime ParseTimeOfDay(const std::string& text) {
  CVYKTime time;
  int hour = 0, minute = 0;
  double second = 0.0;
  if (ParseTimeOfDayFields(text, hour, minute, second)) time.SetDateTime(0, 0, 0, hour, minute, second);
  return time;
}

double ParseTimeOfDaySeconds(const std::string& text) { return ParseTimeOfDay(text).GetSecondsOfDay(); }

double ParseDMS(const std::string& text) {
  double sign = 1.0;
  const std::size_t signAt = text.find_first_of("nNeEsSwW+-");
  if (signAt != std::string::npos) {
    const char c = text[signAt];
    if (c == '-' || c == 'S' || c == 's' || c == 'W' || c == 'w') sign = -1.0;
  }
  double parts[3] = {0.0, 0.0, 0.0};
  std::size_t at = 0;
  for (double& part : parts) {
    at = text.find_first_of(kDigits, at);
    if (at == std::string::npos) break;
    at = ReadDecimal(text, at, part);
  }
  return (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0) * sign;
}

std::string FormatDMS(double degrees, int decimals, bool latitude) {
  if (!std::isfinite(degrees)) return std::string();
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const char letter = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  const double value = std::fabs(degrees);
  double whole = std::floor(value);
  const double fraction = (value - whole) * 60.0;
  double minutes = std::floor(fraction);
  double seconds = (fraction - minutes) * 60.0;
  const double halfUnit = 0.5 * std::pow(10.0, -decimals);
  if (seconds >= 60.0 - halfUnit) {
    seconds -= 60.0;
    minutes += 1.0;
    if (minutes >= 60.0) {
      minutes -= 60.0;
      whole += 1.0;
    }
  }
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "%%2d;%%02d;%%0%d.%dlf%%c", decimals == 0 ? 2 : decimals + 3, decimals);
  // Degrees beyond the int range cannot be angles; they print saturated.
  const double clamped = std::min(whole, static_cast<double>(std::numeric_limits<int>::max()));
  char out[128];
  std::snprintf(out, sizeof out, pattern, static_cast<int>(clamped), static_cast<int>(minutes), std::fabs(seconds),
                letter);
  return out;
}

std::string WildcardToRegex(const std::string& wildcard) {
  const std::string source = wildcard.empty() ? std::string("*") : wildcard;
  // Escaping every special character in one pass gives what escaping them one after the
  // other gives when the backslash goes first.
  const std::string special = "\\^.$|()[]*+?/";
  std::string escaped;
  escaped.reserve(source.size() * 2);
  for (char c : source) {
    if (special.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  // Then the escaped wildcards become their patterns, scanning left to right.
  std::string out;
  out.reserve(escaped.size() + 8);
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\\' && i + 1 < escaped.size()) {
      const char next = escaped[i + 1];
      if (next == '?') {
        out += '.';
        ++i;
        continue;
      }
      if (next == '*') {
        out += ".*";
        ++i;
        continue;
      }
      // an escaped pair stays as it is
      out += escaped[i];
      out += next;
      ++i;
      continue;
    }
    out += escaped[i];
  }
  return out;
}
