#include "ASCIIDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "PaletteColour.h"
#include "TextConversion.h"
#include "TextScan.h"
#include "VYKTime.h"

namespace Vyk::Format::ASCII {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr double kRadiansToDegrees = 57.29577951308232;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool HasHighBytes(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// value * scale truncated to int; false when it does not fit.
bool ScaledInt(double value, double scale, int& out) {
  const double r = std::trunc(value * scale);
  if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(r);
  return true;
}

// Cuts a user pattern at each of the given characters; empty pieces are dropped.
std::vector<std::string_view> Pieces(std::string_view pattern, std::string_view cuts) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i == pattern.size() || cuts.find(pattern[i]) != std::string_view::npos) {
      if (i > start) pieces.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// Scans a time of day "h<sep>m<sep>s"-like by a fixed pattern; the numbers not reached count 0.
// False when not even the first number was read.
bool ScanClock(std::string_view token, std::string_view pattern, double& secondsOfDay) {
  sScanValue v[3];
  const int n = ScanText(token, pattern, v, 3);
  if (n < 1) return false;
  const bool hasSeconds = pattern.find("lf") != std::string_view::npos;
  const double seconds = (hasSeconds && n >= 3) ? v[2].real : 0.0;
  secondsOfDay = static_cast<double>(v[0].integer) * 3600.0 + static_cast<double>(n >= 2 ? v[1].integer : 0) * 60.0 +
                 seconds;
  return true;
}

// Seconds since 1970 of a calendar date at midnight; 0 for a date that does not exist.
double DateSeconds(double year, double month, double day) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(day)) return 0.0;
  if (std::fabs(year) > 1e6 || month < 1 || month > 12 || day < 1 || day > 31) return 0.0;
  CVYKTime t(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0.0);
  if (!t.IsSet()) return 0.0;
  int y = 0, m = 0, d = 0;
  t.GetDate(y, m, d);
  if (y != static_cast<int>(year) || m != static_cast<int>(month) || d != static_cast<int>(day)) return 0.0;
  return (static_cast<double>(t.GetDay()) - 40587.0) * 86400.0;
}

// The angle patterns by format type; the trailing %c reads an optional hemisphere letter.
struct sAnglePattern {
  const char* pattern;
  int degreeParts;  // 1: decimal degrees, 2: degrees and decimal minutes, 3: with seconds
};
bool AnglePattern(int code, sAnglePattern& out) {
  switch (code) {
    case 12: case 154: case 156: out = {"%d;%d;%lf%c", 3}; return true;
    case 13: case 155: case 157: out = {"%d;%lf%c", 2}; return true;
    case 14: case 150: case 151: case 15: case 152: case 153: out = {"%lf%c", 1}; return true;
    case 158: case 160: out = {"%d:%d:%lf%c", 3}; return true;
    case 159: case 161: out = {"%d:%lf%c", 2}; return true;
    case 162: case 164: out = {"%d/%d/%lf%c", 3}; return true;
    case 163: case 165: out = {"%d/%lf%c", 2}; return true;
    default: return false;
  }
}

// Scans with the letter directly after the number; a blank found there is scanned again with
// one blank before the letter. Returns the conversions made; letter 0 when none.
int ScanWithLetter(std::string_view token, const std::string& pattern, sScanValue* v, int count, char& letter) {
  int n = ScanText(token, pattern, v, count);
  letter = 0;
  if (n == count && v[count - 1].character == ' ') {
    std::string spaced = pattern;
    spaced.insert(spaced.size() - 2, " ");
    n = ScanText(token, spaced, v, count);
  }
  if (n == count) letter = v[count - 1].character;
  return n;
}

// NMEA texts written with blank-padded minutes: minutes below 10 stand apart from the degrees
// ("05 6.0000000,N" for 5.1 degrees). Read as whole degrees (at most three digits), blanks, then
// the minutes (below 60) and the letter; false for any other text.
bool OlderNmea(std::string_view token, double& degrees, char& letter) {
  std::size_t at = 0;
  while (at < token.size() && token[at] == ' ') ++at;
  const std::size_t first = at;
  while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
  const std::size_t digits = at - first;
  if (digits == 0 || digits > 3 || at >= token.size() || token[at] != ' ') return false;
  sScanValue v[2];
  if (ScanWithLetter(token.substr(at), "%lf,%c", v, 2, letter) < 1) return false;
  const double minutes = v[0].real;
  if (!(minutes >= 0.0 && minutes < 60.0)) return false;
  int whole = 0;
  for (std::size_t i = first; i < first + digits; ++i) whole = whole * 10 + (token[i] - '0');
  degrees = whole + minutes / 60.0;
  return true;
}

bool DecodeAngle(int code, std::string_view token, double& degrees) {
  char letter = 0;
  sScanValue v[4];
  if (code == 11) {
    if (!OlderNmea(token, degrees, letter)) {
      const int n = ScanWithLetter(token, "%lf,%c", v, 2, letter);
      if (n < 1) return false;
      const double value = v[0].real;
      degrees = std::trunc(value / 100.0) + std::fmod(value, 100.0) / 60.0;
    }
  } else {
    sAnglePattern p{};
    if (!AnglePattern(code, p)) return false;
    const int n = ScanWithLetter(token, p.pattern, v, p.degreeParts + 1, letter);
    if (n < 1) return false;
    if (p.degreeParts == 1) {
      degrees = v[0].real;
      if (code == 15 || code == 152 || code == 153) degrees *= kRadiansToDegrees;
    } else {
      // A negative degree count signs the whole angle (the encoder writes south and west so).
      const double whole = static_cast<double>(v[0].integer);
      const bool negative = whole < 0 || (whole == 0 && Trim(token).substr(0, 1) == "-");
      double minutes = 0.0, seconds = 0.0;
      if (p.degreeParts == 2) minutes = n >= 2 ? v[1].real : 0.0;
      else {
        minutes = n >= 2 ? static_cast<double>(v[1].integer) : 0.0;
        seconds = n >= 3 ? v[2].real : 0.0;
      }
      degrees = std::fabs(whole) + minutes / 60.0 + seconds / 3600.0;
      if (negative) degrees = -degrees;
    }
  }
  if (letter == 'S' || letter == 'W' || letter == 's' || letter == 'w') degrees = -degrees;
  return std::isfinite(degrees);
}

// The character an angle form writes between its number and its hemisphere letter: the comma of
// the NMEA form, the blank of the forms with a letter behind the number; 0 for forms without one.
char HemisphereLead(const CField& field) {
  if (field.valueType != kLatitude && field.valueType != kLongitude) return 0;
  switch (field.formatType) {
    case 11: return ',';
    case 12: case 13: case 151: case 153: case 156: case 157: case 160: case 161: case 164: case 165: return ' ';
    default: return 0;
  }
}

bool IsHemisphereLetter(std::string_view token) {
  return token.size() == 1 && std::string_view("NSEWnsew").find(token[0]) != std::string_view::npos;
}

}  // namespace

CDecoder::CDecoder(const CLayout& layout)
    : m_layout(&layout), m_separator(static_cast<char>(layout.separation)) {}

CDecoder::CDecoder(const std::string& fileName, const CLayout& layout) : CDecoder(layout) {
  // Opened without blocking, so a named pipe or device never hangs the reader; only regular
  // files are read.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  m_file = ::fdopen(fd, "rb");
  if (!m_file) {
    ::close(fd);
    return;
  }
  m_fileSize = static_cast<uint64_t>(st.st_size);
  m_buffer.resize(kChunk);
  Fill();
  const auto* b = reinterpret_cast<const unsigned char*>(m_buffer.data());
  const std::size_t have = m_bufferEnd;
  if (have >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    m_bufferStart = 3;
    m_consumed = 3;
  } else if (have >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    // UTF-16: the whole file is converted to UTF-8 once and read from memory.
    const bool little = b[0] == 0xFF;
    std::string raw(m_buffer.data() + 2, m_bufferEnd - 2);
    char chunk[kChunk];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, m_file)) > 0) raw.append(chunk, got);
    std::u16string units(raw.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      const auto lo = static_cast<unsigned char>(raw[2 * i + (little ? 0 : 1)]);
      const auto hi = static_cast<unsigned char>(raw[2 * i + (little ? 1 : 0)]);
      units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    std::string text;
    for (std::size_t pos = 0; pos < units.size();) {
      const Vyk::Text::sUtf16Sequence seq = Vyk::Text::DecodeUtf16(units, pos);
      const bool surrogate = seq.value >= 0xD800 && seq.value <= 0xDFFF;
      Vyk::Text::AppendUtf8(text, surrogate ? U'\uFFFD' : seq.value);
      pos += seq.length ? seq.length : 1;
    }
    std::fclose(m_file);
    m_file = nullptr;
    m_memoryMode = true;
    m_buffer.assign(text.begin(), text.end());
    m_bufferStart = 0;
    m_bufferEnd = m_buffer.size();
    m_eof = true;
    m_sizeRatio = m_buffer.empty() ? 1.0 : static_cast<double>(m_fileSize) / static_cast<double>(m_buffer.size());
  }
}

CDecoder::~CDecoder() {
  if (m_file) std::fclose(m_file);
}

bool CDecoder::Fill() {
  if (!m_file || m_eof) return false;
  if (m_bufferStart > 0) {
    std::memmove(m_buffer.data(), m_buffer.data() + m_bufferStart, m_bufferEnd - m_bufferStart);
    m_bufferEnd -= m_bufferStart;
    m_bufferStart = 0;
  }
  if (m_bufferEnd == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
  const std::size_t got = std::fread(m_buffer.data() + m_bufferEnd, 1, m_buffer.size() - m_bufferEnd, m_file);
  if (got == 0) m_eof = true;
  m_bufferEnd += got;
  return got > 0;
}

bool CDecoder::ReadLine(std::string& line) {
  for (;;) {
    const char* begin = m_buffer.data() + m_bufferStart;
    const std::size_t have = m_bufferEnd - m_bufferStart;
    const void* nl = have ? std::memchr(begin, '\n', have) : nullptr;
    if (nl || (m_eof && have > 0)) {
      const std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : have;
      std::size_t keep = len;
      if (keep > 0 && begin[keep - 1] == '\r') --keep;
      line.assign(begin, keep);
      const std::size_t used = nl ? len + 1 : len;
      m_bufferStart += used;
      m_consumed += used;
      return true;
    }
    if (m_eof || !Fill()) {
      if (m_bufferEnd - m_bufferStart == 0) return false;
    }
  }
}

CDecoder::LineResult CDecoder::NextLine(CPoint& point) {
  if (!IsOpen() || !ReadLine(m_line)) return LineResult::End;
  ++m_row;
  if (m_row < m_layout->startRow) return LineResult::Skipped;
  if (m_layout->endRow > 0 && m_row > m_layout->endRow) return LineResult::End;
  point.Clear();
  if (m_line.empty()) return LineResult::Empty;
  std::string_view text = m_line;
  if (HasHighBytes(text) && !Vyk::Text::IsValidUtf8(text)) {
    m_converted = Vyk::Text::Cp1252ToUtf8(text, Vyk::Text::Cp1252Unassigned::Control);
    text = m_converted;
  }
  return DecodeLine(text, point) ? LineResult::Decoded : LineResult::Failed;
}

uint64_t CDecoder::FileSize() { return IsOpen() ? m_fileSize : 0; }

uint64_t CDecoder::Position() const {
  if (!IsOpen()) return 0;
  if (m_memoryMode) return static_cast<uint64_t>(static_cast<double>(m_bufferStart) * m_sizeRatio);
  return m_consumed;
}

bool CDecoder::DecodeLine(std::string_view line, CPoint& point) const {
  if (line.empty()) return false;
  try {
    return m_layout->IsFixedColumns() ? SplitColumns(line, point) : SplitDelimited(line, point);
  } catch (const std::exception&) {
    return false;
  }
}

bool CDecoder::SplitDelimited(std::string_view line, CPoint& point) const {
  const bool mergeRuns = IsBlank(m_separator);
  std::size_t pos = 0;
  bool done = false;
  // The next token; false when the tokens have run out.
  auto nextToken = [&](std::string_view& token) {
    for (;;) {
      if (done) return false;
      const std::size_t cut = line.find(m_separator, pos);
      token = line.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
      if (cut == std::string_view::npos) done = true;
      else pos = cut + 1;
      if (!(mergeRuns && token.empty())) return true;
    }
  };
  // An angle whose form writes the separator between its number and its hemisphere letter
  // ("5230.0000000,S" in a comma layout, the NMEA way; "52;30;00.00000 S" in a blank layout) stands
  // in two fields of the line. The field after the number is its hemisphere when it holds one
  // hemisphere letter; the angle takes it as its own, so the layout's next field reads the field
  // after it. A layout that gives the letter a [Skip] field of its own keeps that field: the
  // letter still signs the angle. Any other field after the number (or none) means the angle has
  // no hemisphere and is counted as one field.
  std::string joined;
  const auto& fields = m_layout->fields;
  std::string_view token;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const CField& field = fields[i];
    if (!nextToken(token)) break;
    if (field.valueType == kCoordinateList) {
      std::vector<double> list;
      do {
        double v = 0.0;
        if (!ParseWholeDouble(Trim(token), v)) return false;
        list.push_back(v);
      } while (nextToken(token));
      if (field.valueType != kSkip) point.Set(field.id, std::move(list));
      return true;
    }
    std::string_view prepared = token;
    if (field.valueType == kDate) prepared = Trim(token.substr(0, token.find(' ')));
    else if (field.valueType != kText) prepared = Trim(token);
    if (const char lead = HemisphereLead(field); lead != 0 && lead == m_separator) {
      const std::size_t afterNumber = pos;
      const bool endedAtNumber = done;
      std::string_view next;
      if (nextToken(next) && IsHemisphereLetter(Trim(next))) {
        if (i + 1 < fields.size() && fields[i + 1].valueType == kSkip) {
          pos = afterNumber;
          done = endedAtNumber;
        }
        if (!prepared.empty()) {
          joined.assign(prepared);
          joined += lead;
          joined += Trim(next);
          prepared = joined;
        }
      } else {
        pos = afterNumber;
        done = endedAtNumber;
      }
    }
    if (!DecodeToken(field, prepared, point)) return false;
  }
  return true;
}

bool CDecoder::SplitColumns(std::string_view line, CPoint& point) const {
  for (const CField& field : m_layout->fields) {
    if (field.length <= 0 || field.start < 1) continue;
    const std::size_t first = static_cast<std::size_t>(field.start) - 1;
    const std::size_t length = static_cast<std::size_t>(field.length);
    if (first + length > line.size()) continue;
    DecodeToken(field, line.substr(first, length), point);
  }
  return true;
}

bool CDecoder::DecodeToken(const CField& field, std::string_view token, CPoint& point) const {
  if (token.empty()) return true;
  switch (field.valueType) {
    case kSkip:
      return true;
    case kInteger: {
      int v = 0, scaled = 0;
      if (!ParseWholeInt(token, v) || !ScaledInt(v, field.scaleFactor, scaled)) return false;
      point.Set(field.id, scaled);
      return true;
    }
    case kReal: {
      double v = 0.0;
      if (!ParseLeadingDouble(token, v)) return false;
      point.Set(field.id, v * field.scaleFactor);
      return true;
    }
    case kText:
      point.Set(field.id, std::string(token));
      return true;
    case kTime: {
      int code = field.formatType;
      if (code < 100 && field.formatString.empty()) {
        // The program's own layouts carry no format string: read these codes by their fixed form.
        if (code == 20) code = 103;
        else if (code == 21 || code == 24) code = 101;
      }
      double seconds = 0.0;
      switch (code) {
        case 100: if (!ScanClock(token, "%2d%2d%lf", seconds)) return false; break;
        case 101: if (!ScanClock(token, "%d:%d:%lf", seconds)) return false; break;
        case 102: if (!ScanClock(token, "%d/%d/%lf", seconds)) return false; break;
        case 104: if (!ScanClock(token, "%2d%2d", seconds)) return false; break;
        case 105: if (!ScanClock(token, "%d:%d", seconds)) return false; break;
        case 106: if (!ScanClock(token, "%d/%d", seconds)) return false; break;
        case 103: {
          sScanValue v[1];
          if (ScanText(token, "%lf", v, 1) < 1) return false;
          seconds = v[0].real;
          break;
        }
        default: {
          if (code >= 100) return false;
          const auto pieces = Pieces(field.formatString, ":%");
          if (pieces.empty() || pieces.size() > 3) return false;
          std::string pattern;
          for (std::size_t i = 0; i < pieces.size(); ++i) pattern += i ? ":%lf" : "%lf";
          sScanValue v[3];
          const int n = ScanText(token, pattern, v, 3);
          if (n < 1) return false;
          double h = 0, m = 0, s = 0;
          for (int i = 0; i < n; ++i) {
            if (pieces[i] == "H") h = std::trunc(v[i].real);
            else if (pieces[i] == "M") m = std::trunc(v[i].real);
            else if (pieces[i] == "S") s = v[i].real;
          }
          CVYKTime today;
          today.SetToNowLocal();
          seconds = static_cast<double>(today.GetDay()) * 86400.0 + h * 3600.0 + m * 60.0 + s;
        }
      }
      if (!std::isfinite(seconds)) return false;
      point.Set(field.id, seconds);
      return true;
    }
    case kDate: {
      int code = field.formatType;
      if (code < 50 && field.formatString.empty()) {
        if (code == 22) code = 50;
        else if (code == 23) code = 56;
        else if (code == 24) code = 53;
      }
      double year = 0, month = 0, day = 0;
      if (code >= 50) {
        static constexpr struct { const char* pattern; int y, m, d; } kDates[9] = {
            {"%d/%d/%d", 2, 1, 0}, {"%d-%d-%d", 2, 1, 0}, {"%d:%d:%d", 2, 1, 0},
            {"%d/%d/%d", 2, 0, 1}, {"%d-%d-%d", 2, 0, 1}, {"%d:%d:%d", 2, 0, 1},
            {"%d/%d/%d", 0, 1, 2}, {"%d-%d-%d", 0, 1, 2}, {"%d:%d:%d", 0, 1, 2}};
        if (code > 58) return false;
        const auto& form = kDates[code - 50];
        sScanValue v[3];
        const int n = ScanText(token, form.pattern, v, 3);
        if (n < 1) return false;
        auto part = [&](int i) { return i < n ? static_cast<double>(v[i].integer) : 0.0; };
        year = part(form.y);
        month = part(form.m);
        day = part(form.d);
        if (year < 100) year += 2000;
      } else {
        const auto pieces = Pieces(field.formatString, "/%");
        if (pieces.empty() || pieces.size() > 3) return false;
        std::string pattern;
        for (std::size_t i = 0; i < pieces.size(); ++i) pattern += i ? "/%lf" : "%lf";
        sScanValue v[3];
        const int n = ScanText(token, pattern, v, 3);
        if (n < 1) return false;
        for (int i = 0; i < n; ++i) {
          if (pieces[i] == "Y") year = v[i].real;
          else if (pieces[i] == "m") month = v[i].real;
          else if (pieces[i] == "d") day = v[i].real;
        }
      }
      point.Set(field.id, DateSeconds(year, month, day));
      return true;
    }
    case kLatitude:
    case kLongitude: {
      if (field.formatType == 10) return true;
      double degrees = 0.0;
      if (!DecodeAngle(field.formatType, token, degrees)) return false;
      point.Set(field.id, degrees);
      return true;
    }
    case kCoordinateList: {
      double v = 0.0;
      if (!ParseWholeDouble(token, v)) return false;
      point.Set(field.id, std::vector<double>{v});
      return true;
    }
    case kColour: {
      int v = 0;
      switch (field.formatType) {
        case 200:
          if (!ParseWholeInt(token, v)) return false;
          point.Set(field.id, v);
          return true;
        case 204:
        case 205:
          if (!ParseWholeInt(token, v)) return false;
          try {
            point.Set(field.id, PaletteColour(field.formatType == 205, v));
          } catch (const std::out_of_range&) {
            return false;  // an index outside the palette fails the line
          }
          return true;
        case 201: case 202: case 203:
          point.Set(field.id, 0);
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

}  // namespace Vyk::Format::ASCII
