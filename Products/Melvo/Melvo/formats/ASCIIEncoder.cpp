/*
 * Turns points into lines of text in a temporary file that takes the target's place when Finish
 * commits it. The constructor opens that file and lets the header writer begin; Write then walks
 * the layout's fields, and AppendField adds each value's text, mostly from ValueText, which hands
 * angles to AngleText. Suspend and Resume can close and reopen the file between lines. Write
 * reports nothing itself: a write error stays in the stream's state until Suspend or Finish tests
 * it.
 */
#include "ASCIIEncoder.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>

#include "VYKTime.h"

namespace Vyk::Format::ASCII {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kStreamBuffer = 16384;
constexpr double kDegreesToRadians = 0.017453292519943295;

// Formats with to_chars, so the decimal point does not depend on the locale. The buffer has room
// for the 309 digits of the largest double.
void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec == std::errc()) out.append(buffer, end);
}

int RealDecimals(int formatType) {
  switch (formatType) {
    case 30: return 0;
    case 31: return 1;
    case 33: return 3;
    case 34: return 4;
    case 35: return 5;
    default: return 2;
  }
}

// The time and date patterns in their C-locale forms ("%X", "%x" are the locale's own).
std::string CLocalePattern(std::string pattern) {
  for (std::size_t at; (at = pattern.find("%X")) != std::string::npos;) pattern.replace(at, 2, "%H:%M:%S");
  for (std::size_t at; (at = pattern.find("%x")) != std::string::npos;) pattern.replace(at, 2, "%m/%d/%y");
  return pattern;
}

std::string Printf(const std::string& pattern, auto... args) {
  char buffer[128];
  // snprintf returns the length the whole text would need, so the count is capped at the 127
  // characters that fit; an error gives an empty text.
  const int n = std::snprintf(buffer, sizeof buffer, pattern.c_str(), args...);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
}

// A south or west angle of no whole degree has no sign in its degrees (-0 prints as 0): the sign
// goes in front of the first digit, where the pattern's width leaves a blank for it.
std::string SignedBelowOneDegree(std::string text) {
  // A latitude of -0.5 arrives as ' 0;30;00.00000' and leaves as '-0;30;00.00000', with its width
  // unchanged; a text without a leading blank grows by one character.
  const std::size_t digit = text.find_first_not_of(' ');
  if (digit == std::string::npos) return text;
  if (digit > 0) text[digit - 1] = '-';
  else text.insert(0, 1, '-');
  return text;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

void CCycloneHeader::Begin(std::ostream& out, const CLayout&) { out << std::string(20, ' ') << kLineEnd; }

// Overwrites the first of the reserved blanks with the digits and leaves the rest, so the first
// line keeps its length. SetCount must be called before this, or the count written is 0.
void CCycloneHeader::Finish(std::ostream& out, const CLayout&) {
  out.seekp(0);
  // Digits only, whatever locale the stream carries (a grouping one would write "1.234").
  const std::string digits = std::to_string(m_count);
  out.write(digits.data(), static_cast<std::streamsize>(digits.size()));
}

CEncoder::CEncoder(const std::string& fileName, const CLayout& layout, IEncodeHeader& header)
    : m_layout(layout), m_header(header), m_fileName(fileName) {
  m_target = std::make_unique<Vyk::File::CReplaceFile>(fileName);
  if (!m_target->Ok()) {
    m_error = m_target->Error();
    return;
  }
  m_streamBuffer = std::make_unique<char[]>(kStreamBuffer);
  m_stream.rdbuf()->pubsetbuf(m_streamBuffer.get(), kStreamBuffer);
  m_stream.imbue(std::locale::classic());
  // Binary mode keeps the CR LF from being translated again; trunc lets an open for both reading
  // and writing create the file.
  m_stream.open(m_target->TempPath(), std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!m_stream.is_open()) {
    Fail("Cannot create");
    return;
  }
  m_open = true;
  m_header.Begin(m_stream, m_layout);
}

// The stream must be closed here: m_streamBuffer is declared after m_stream and so is destroyed
// before it, and a stream still open would then flush from freed memory.
CEncoder::~CEncoder() {
  // Without a successful Finish the temporary file is removed with m_target.
  if (m_stream.is_open()) m_stream.close();
}

bool CEncoder::Fail(const char* what) {
  if (m_error.empty()) m_error = std::string(what) + " '" + m_fileName + "': " + std::strerror(errno ? errno : EIO);
  return false;
}

bool CEncoder::Suspend() {
  if (!m_open || !m_stream.is_open()) return m_open;
  m_stream.close();
  if (m_stream.fail()) return Fail("Cannot write");
  return true;
}

bool CEncoder::Resume() {
  if (!m_open || m_stream.is_open()) return m_open;
  m_stream.clear();
  // Opened with in as well as out, since out alone would empty the file. Such an open starts at
  // the first byte, hence the seek to the end.
  m_stream.open(m_target->TempPath(), std::ios::in | std::ios::out | std::ios::binary);
  if (!m_stream.is_open()) return Fail("Cannot write");
  m_stream.seekp(0, std::ios::end);
  return true;
}

// Splits the angle's size into whole degrees d, whole minutes m and seconds s; the format code
// then picks the parts to print and whether a sign or a letter shows the hemisphere. A latitude of
// 52.5 gives 52, 30 and 0, which code 11 writes as '5230.0000000,N'.
std::string CEncoder::AngleText(int valueType, int formatType, double v) {
  const bool latitude = valueType == kLatitude;
  const std::string pattern = FormatPattern(valueType, formatType);
  if (pattern.empty()) return {};
  const double a = std::fabs(v);
  double d = std::floor(a);
  double m = std::floor((a - d) * 60.0);
  float s = static_cast<float>(((a - d) * 60.0 - m) * 60.0);
  const char letter = latitude ? (v >= 0 ? 'N' : 'S') : (v >= 0 ? 'E' : 'W');
  const bool south = v < 0;
  // Carry a seconds part that would print as 60 into the minutes, and 60 minutes into a degree.
  auto carry = [&](float limit) {
    if (s >= limit) {
      m += 1.0;
      s = 0.0f;
      if (m >= 60.0) {
        d += 1.0;
        m = 0.0;
      }
    }
  };
  const int di = static_cast<int>(d);
  switch (formatType) {
    // These codes print minutes with seven decimals: 59.999997 seconds are 0.99999995 minutes,
    // which would round up to a whole one.
    case 11: case 13: case 157: case 161: case 165:
      carry(59.999997f);
      return Printf(pattern, static_cast<int>(d), m + static_cast<double>(s) / 60.0, letter);
    // Seconds are printed with five decimals here, so 59.999995 is where they would start to show
    // as 60.00000.
    case 12: case 156: case 160: case 164:
      carry(59.999995f);
      return Printf(pattern, static_cast<int>(d), static_cast<int>(m), static_cast<double>(s), letter);
    case 14: case 150:
      return Printf(pattern, v);
    case 151:
      return Printf(pattern, a, letter);
    case 15: case 152:
      return Printf(pattern, v * kDegreesToRadians);
    case 153:
      return Printf(pattern, a * kDegreesToRadians, letter);
    case 154: case 158: case 162: {
      carry(59.999995f);
      const std::string text = Printf(pattern, south ? -static_cast<int>(d) : static_cast<int>(d),
                                      static_cast<int>(m), static_cast<double>(s));
      // Tested after the carry: -0.9999999999 has become a whole degree by then and prints its own
      // minus, as '-1;00;00.00000'.
      return south && d == 0.0 ? SignedBelowOneDegree(text) : text;
    }
    case 155: case 159: case 163: {
      carry(59.999997f);
      const std::string text =
          Printf(pattern, south ? -static_cast<int>(d) : static_cast<int>(d), m + static_cast<double>(s) / 60.0);
      return south && d == 0.0 ? SignedBelowOneDegree(text) : text;
    }
    default:
      (void)di;
      return {};
  }
}

std::string CEncoder::ValueText(const CField& field, const CPoint::Value& value, bool delimited) {
  std::string out;
  auto number = [&]() -> double {
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const int* i = std::get_if<int>(&value)) return *i;
    return 0.0;
  };
  switch (field.valueType) {
    case kInteger: {
      // The fraction is cut towards zero after scaling, so 7 with a factor of 0.5 writes 3; an
      // infinite or NaN result writes 0.
      const double r = std::trunc(number() * field.scaleFactor);
      char buffer[32];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::isfinite(r) ? r : 0));
      out.assign(buffer, end);
      break;
    }
    case kReal:
      AppendFixed(out, number() * field.scaleFactor, RealDecimals(field.formatType));
      break;
    case kText:
      if (const std::string* s = std::get_if<std::string>(&value)) out = *s;
      break;
    case kTime: {
      const double t = number();
      // The negated test refuses NaN along with zero and negative times; the text then stays
      // empty.
      if (!(t > 0)) break;
      const int code = field.formatType;
      // Both codes write the seconds as a number with two decimals and bypass the table's pattern,
      // so 103 must be tested before the range that includes it.
      if (code == 20 || code == 103) AppendFixed(out, t, 2);
      else if (code == 21 || code == 24 || (code >= 100 && code <= 106))
        out = CVYKTime(t).FormatPattern(CLocalePattern(FormatPattern(kTime, code)));
      break;
    }
    case kDate: {
      const double t = number();
      if (!(t > 0)) break;
      const std::string pattern = FormatPattern(kDate, field.formatType);
      if (!pattern.empty()) out = CVYKTime(t).FormatPattern(CLocalePattern(pattern));
      break;
    }
    case kLatitude:
    case kLongitude:
      out = AngleText(field.valueType, field.formatType, number());
      if (delimited) out = std::string(TrimBlanks(out));
      break;
    default:
      break;
  }
  return out;
}

void CEncoder::AppendField(std::string& line, const CField& field, const CPoint::Value& value) const {
  const bool delimited = !m_layout.IsFixedColumns();
  // The common case, a real in a delimited layout, is formatted straight into the line.
  if (delimited && field.valueType == kReal) {
    const double* d = std::get_if<double>(&value);
    const int* i = d ? nullptr : std::get_if<int>(&value);
    const double v = d ? *d : (i ? *i : 0.0);
    AppendFixed(line, v * field.scaleFactor, RealDecimals(field.formatType));
    return;
  }
  std::string text = ValueText(field, value, delimited);
  if (!delimited && field.length > 0 && text.size() < static_cast<std::size_t>(field.length)) {
    const std::size_t pad = static_cast<std::size_t>(field.length) - text.size();
    const bool numeric = field.valueType == kInteger || field.valueType == kReal;
    switch (m_layout.alignment) {
      case 1:
        text.append(pad, ' ');
        break;
      // With a width of 8, '-5.00' becomes '-   5.00'.
      case 2:
        // Internal adjustment: blanks between a number's sign and its digits; other text is
        // padded in front.
        if (numeric && !text.empty() && (text[0] == '-' || text[0] == '+')) text.insert(1, pad, ' ');
        else text.insert(0, pad, ' ');
        break;
      default:
        text.insert(0, pad, ' ');
        break;
    }
  }
  line += text;
}

// Does nothing while the encoder is suspended or if it never opened, so Resume must come first.
void CEncoder::Write(const CPoint& point) {
  if (!m_open || !m_stream.is_open()) return;
  m_line.clear();
  const bool delimited = !m_layout.IsFixedColumns();
  bool first = true;
  for (const CField& field : m_layout.fields) {
    const bool isFirst = first;
    first = false;
    if (field.valueType == kSkip) continue;
    const CPoint::Value* value = point.FindValue(field.id);
    if (!value) continue;
    if (delimited && !isFirst) m_line += static_cast<char>(m_layout.separation);
    AppendField(m_line, field, *value);
  }
  m_line += kLineEnd;
  m_stream.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

void CEncoder::WriteLine(const std::string& text) {
  if (!m_open || !m_stream.is_open()) return;
  m_stream << text << kLineEnd;
}

// The first call does the work; a later one just tells whether an error was recorded. A suspended
// file is reopened because the header writer needs the stream for its patch. The close comes
// before Commit so that buffered text is written out and a failure in doing so is still caught.
bool CEncoder::Finish() {
  if (m_finished) return m_error.empty();
  m_finished = true;
  if (!m_open) return false;
  if (!Resume()) return false;
  m_header.Finish(m_stream, m_layout);
  m_stream.flush();
  if (m_stream.fail()) {
    Fail("Cannot write");
    m_stream.close();
    return false;
  }
  m_stream.close();
  if (m_stream.fail()) return Fail("Cannot write");
  if (!m_target->Commit()) {
    m_error = m_target->Error();
    return false;
  }
  return true;
}

}  // namespace Vyk::Format::ASCII
