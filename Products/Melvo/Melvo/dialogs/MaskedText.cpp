/*
 * Converts between values and the text of a masked field, and applies editing keys to that text.
 * SetMask chooses mask and printf format from m_kind, so the kind must be set first; the setters
 * print through m_format, and the getters parse m_text again, as no separate value is kept. The
 * editing methods change m_text and a caret state that the caller holds. Places in the mask and
 * characters in the text share one index, so the text is padded with blanks before a write beyond
 * its end.
 */
#include "MaskedText.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

namespace Vyk {

namespace {

// Made once and kept for the life of the process. It is null if newlocale fails, so both users
// test it.
locale_t CLocale() {
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// printf in the "C" locale. The formats come from the tables below or from DerivedFormat, never
// from outside, and each caller passes the arguments its format's conversions take.
std::string CFormat(const char* format, ...) {
  const locale_t c = CLocale();
  // uselocale changes the calling thread only. Under a locale with a decimal comma the text would
  // hold "3,5", and the searches for '.' would fail.
  const locale_t previous = c ? ::uselocale(c) : static_cast<locale_t>(0);
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so the first pass gets a copy and the second the original.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // An error (negative) and an empty result both give an empty string.
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(args);
  if (c) ::uselocale(previous);
  return out;
}

// The leading number of a text as strtod reads it (blanks skipped); 0 when there is none.
double LeadingNumber(const std::string& text) {
  const locale_t c = CLocale();
  const double value = c ? ::strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
  // strtod also accepts "inf" and "nan" and returns infinity for numbers too large; all of these
  // become 0.
  return std::isfinite(value) ? value : 0.0;
}

// The leading whole number of a text, truncated toward zero and kept inside int.
int LeadingInt(const std::string& text) {
  const double value = std::trunc(LeadingNumber(text));
  // The limits are checked as doubles because casting a value outside int is undefined. "-12.9"
  // gives -12 and "1e12" the largest int.
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The piece of text from `from` up to (not including) the next `stop`; from moves behind it.
std::string Piece(const std::string& text, size_t& from, char stop) {
  // A missing piece is empty and reads as 0, so a text that is cut short still gives a full set of
  // numbers.
  if (from >= text.size()) return {};
  const size_t end = text.find(stop, from);
  std::string piece = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  from = end == std::string::npos ? text.size() : end + 1;
  return piece;
}

// Index 0 is normal and index 1 high precision. Each format prints as many characters as its mask
// has places while the values fit, which keeps text and mask aligned; change them together.
struct sAngleMasks {
  const char* latMask[2];
  const char* latFormat[2];
  const char* lonMask[2];
  const char* lonFormat[2];
};

// Per angle kind: normal and high-precision masks and formats, latitude and longitude.
const sAngleMasks& AngleMasks(int kind) {
  static const sAngleMasks dms{{"##;##;##.### N", "##;##;##.##### N"},
                               {"%2d;%2.2d;%06.3f %c", "%2d;%2.2d;%08.5f %c"},
                               {"###;##;##.### E", "###;##;##.##### E"},
                               {"%3d;%2.2d;%06.3f %c", "%3d;%2.2d;%08.5f %c"}};
  static const sAngleMasks degMin{{"##;##.##### N", "##;##.####### N"},
                                  {"%2d;%08.5f %c", "%2d;%010.7f %c"},
                                  {"###;##.##### E", "###;##.####### E"},
                                  {"%3d;%08.5f %c", "%3d;%010.7f %c"}};
  static const sAngleMasks degrees{{"##.####### N", "##.######### N"},
                                   {"%010.7f %c", "%012.9f %c"},
                                   {"###.####### E", "###.######### E"},
                                   {"%011.7f %c", "%013.9f %c"}};
  if (kind == CMaskedText::KindDegMin) return degMin;
  if (kind == CMaskedText::KindDegrees) return degrees;
  // KindDms and KindDms2 share this table, and any unknown kind gets it too.
  return dms;
}

bool IsDigitOrSign(char ch) { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-'; }

}  // namespace

// Builds the number format from the mask's length, its places after the point and a '+'. "###.##"
// has length 6 and 2 decimals, so the width is 4 and the format "%3.2f"; "+##.#" gives "%+3.1f".
std::string CMaskedText::DerivedFormat(const std::string& mask, int kind) {
  int decimals = 0;
  const size_t point = mask.find('.');
  if (point != std::string::npos) {
    for (size_t i = point + 1; i < mask.size(); ++i) {
      if (mask[i] == '#' || mask[i] == '0' || mask[i] == 's') ++decimals;
    }
  }
  const bool sign = mask.find('+') != std::string::npos;
  const int length = static_cast<int>(mask.size());
  const int width = length - decimals;
  std::string format = (sign ? "%+" : "%") + std::to_string(width - 1);
  // SetInt and SetDouble look at the final 'd' to decide whether to pass an int or a double.
  // printf has undefined behaviour if the two disagree.
  if (kind == KindInt) return format + "d";
  if (decimals > 0) return format + "." + std::to_string(decimals) + "f";
  // Without decimals the precision is the mask's length less three; a mask shorter than three
  // places would give a negative precision, which printf takes as none (six places): use 0.
  return format + "." + std::to_string(std::max(0, length - 3)) + "lf";
}

// A number's text is not reprinted here, while an angle is reset to zero. KindNone leaves
// everything as it was.
void CMaskedText::SetMask(const std::string& mask, bool highPrecision) {
  const int precision = highPrecision ? 1 : 0;
  switch (m_kind) {
    case KindNone:
      return;
    case KindInt:
    case KindFloat:
    case KindDouble:
      m_mask = mask;
      m_format = DerivedFormat(mask, m_kind);
      return;
    case KindDms:
    case KindDms2:
    case KindDegMin:
    case KindDegrees: {
      // For angles only the last letter of the given mask counts: N or S means latitude, anything
      // else, even an empty mask, longitude. The mask itself comes from the table.
      const char last = mask.empty() ? 0 : mask.back();
      m_latitude = last == 'N' || last == 'n' || last == 'S' || last == 's';
      const sAngleMasks& table = AngleMasks(m_kind);
      m_mask = m_latitude ? table.latMask[precision] : table.lonMask[precision];
      m_format = m_latitude ? table.latFormat[precision] : table.lonFormat[precision];
      // Must follow the m_format assignment, since SetAngle prints only through a format it knows.
      // A normal DMS latitude starts as " 0;00;00.000 N".
      SetAngle(0, 0, 0.0f, 0);
      return;
    }
    case KindDate:
      m_mask = "##-##-####";
      // SetDate compares m_format with this exact string, as SetTime does with its own, so change
      // both places together.
      m_format = "%2.2d-%2.2d-%4.4d";
      return;
    case KindTime:
      m_mask = "##:##";
      m_format = "%02d:%02d";
      return;
    default:
      // Kinds the control does not know keep the mask for typing but format nothing.
      m_mask = mask;
      // An empty format makes the setters clear the text.
      m_format.clear();
      return;
  }
}

// Normalises by parsing and printing again, so text that cannot be read as a number becomes a
// formatted zero once a format is set.
void CMaskedText::SetText(const std::string& text) {
  switch (m_kind) {
    case KindInt:
      SetInt(LeadingInt(text));
      return;
    case KindFloat:
      SetFloat(static_cast<float>(LeadingNumber(text)));
      return;
    case KindDouble:
      SetDouble(LeadingNumber(text));
      return;
    case KindDms:
    case KindDms2:
    case KindDegMin:
    case KindDegrees: {
      // The raw text goes in first because GetAngle reads m_text. With the normal DMS latitude
      // mask "12;5;3.5 N" comes out as "12;05;03.500 N".
      m_text = text;
      const sMaskedAngle a = GetAngle();
      SetAngle(a.degrees, a.minutes, a.seconds, a.hemisphere);
      return;
    }
    case KindDate: {
      m_text = text;
      const sMaskedDate d = GetDate();
      SetDate(d.day, d.month, d.year);
      return;
    }
    case KindTime: {
      m_text = text;
      const sMaskedTime t = GetTime();
      SetTime(t.hours, t.minutes);
      return;
    }
    default:
      m_text = text;
      return;
  }
}

// Switches the kind but not the mask or format, so the format in use may come from another kind.
void CMaskedText::SetInt(int value) {
  m_kind = KindInt;
  if (m_format.empty()) {
    m_text.clear();
    return;
  }
  // The format may still be a decimal one from an earlier kind: pass what it converts.
  m_text = m_format.back() == 'd' ? CFormat(m_format.c_str(), value)
                                  : CFormat(m_format.c_str(), static_cast<double>(value));
  // Text longer than the mask loses its end: 12345 in the mask "###" leaves "123".
  if (m_text.size() > m_mask.size()) m_text.resize(m_mask.size());
}

void CMaskedText::SetFloat(float value) {
  SetDouble(static_cast<double>(value));
  // Set last because SetDouble has just changed the kind to KindDouble.
  m_kind = KindFloat;
}

void CMaskedText::SetDouble(double value) {
  m_kind = KindDouble;
  if (m_format.empty()) {
    m_text.clear();
    return;
  }
  if (m_format.back() == 'd') {
    // A non-finite value becomes 0 and the rest is clamped before the cast, which would otherwise
    // be undefined.
    const double whole = std::trunc(std::isfinite(value) ? value : 0.0);
    const int clamped = whole >= std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                        : whole <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                   : static_cast<int>(whole);
    m_text = CFormat(m_format.c_str(), clamped);
  } else {
    m_text = CFormat(m_format.c_str(), value);
  }
  if (m_text.size() > m_mask.size()) m_text.resize(m_mask.size());
}

void CMaskedText::SetAngle(int degrees, int minutes, float seconds, char hemisphere) {
  // An angle kind already set is kept, because it decides how the parts are combined below.
  if (!IsAngleKind()) m_kind = KindDms;
  if (hemisphere == 0 || hemisphere == ' ') hemisphere = m_latitude ? 'N' : 'E';
  // Only the kinds' own formats print angles; any other format (none set yet) prints nothing.
  const sAngleMasks& table = AngleMasks(m_kind);
  // Either precision will do, but the format must belong to this kind and hemisphere pair, since
  // each kind passes printf different arguments.
  const bool own = m_format == (m_latitude ? table.latFormat[0] : table.lonFormat[0]) ||
                   m_format == (m_latitude ? table.latFormat[1] : table.lonFormat[1]);
  if (!own) {
    m_text.clear();
    return;
  }
  const char* format = m_format.c_str();
  const double s = seconds;
  if (m_kind == KindDegMin) {
    // 12 degrees, 30 minutes, 30 seconds give 30.5 minutes, printed as "12;30.50000 N" at normal
    // precision.
    m_text = CFormat(format, degrees, minutes + s / 60.0, hemisphere);
  } else if (m_kind == KindDegrees) {
    // The same angle gives "12.5083333 N" here.
    m_text = CFormat(format, degrees + minutes / 60.0 + s / 3600.0, hemisphere);
  } else {
    m_text = CFormat(format, degrees, minutes, s, hemisphere);
  }
}

void CMaskedText::SetDate(int day, int month, int year) {
  m_kind = KindDate;
  // Any other format might expect different arguments, so it gives an empty text.
  m_text = m_format == "%2.2d-%2.2d-%4.4d" ? CFormat(m_format.c_str(), day, month, year) : std::string();
}

void CMaskedText::SetTime(int hours, int minutes) {
  m_kind = KindTime;
  m_text = m_format == "%02d:%02d" ? CFormat(m_format.c_str(), hours, minutes) : std::string();
}

sMaskedAngle CMaskedText::GetAngle() const {
  sMaskedAngle a;
  if (m_text.empty()) return a;
  size_t at = 0;
  std::string letter;
  if (m_kind == KindDegMin) {
    // Each Piece call moves at behind its separator, so the parts must be read in this order.
    a.degrees = LeadingInt(Piece(m_text, at, ';'));
    const double m = LeadingNumber(Piece(m_text, at, ' '));
    a.minutes = static_cast<int>(std::floor(m));
    // The fraction of the minutes becomes seconds: 30.5 gives 30 minutes and 30 seconds.
    a.seconds = static_cast<float>((m - std::floor(m)) * 60.0);
  } else if (m_kind == KindDegrees) {
    // The degrees may be printed with leading zeros and no blanks: read up to the blank.
    const double v = LeadingNumber(Piece(m_text, at, ' '));
    // floor keeps minutes and seconds from going negative: -12.25 becomes -13 degrees and 45
    // minutes, which SetAngle adds up to -12.25 again.
    const double d = std::floor(v);
    const double r = (v - d) * 60.0;
    a.degrees = static_cast<int>(d);
    a.minutes = static_cast<int>(std::floor(r));
    a.seconds = static_cast<float>((r - std::floor(r)) * 60.0);
  } else {
    a.degrees = LeadingInt(Piece(m_text, at, ';'));
    a.minutes = LeadingInt(Piece(m_text, at, ';'));
    a.seconds = static_cast<float>(LeadingNumber(Piece(m_text, at, ' ')));
  }
  // at now stands behind the blank, on the hemisphere letter. If the text ended earlier, the
  // default stays.
  if (at < m_text.size()) a.hemisphere = m_text[at];
  return a;
}

sMaskedDate CMaskedText::GetDate() const {
  sMaskedDate d;
  size_t at = 0;
  d.day = LeadingInt(Piece(m_text, at, '-'));
  d.month = LeadingInt(Piece(m_text, at, '-'));
  d.year = LeadingInt(Piece(m_text, at, '-'));
  return d;
}

sMaskedTime CMaskedText::GetTime() const {
  sMaskedTime t;
  size_t at = 0;
  t.hours = LeadingInt(Piece(m_text, at, ':'));
  t.minutes = LeadingInt(Piece(m_text, at, ':'));
  return t;
}

double CMaskedText::GetNumber() const { return LeadingNumber(m_text); }

// Decimal kinds have no fixed places, so the caret can stop on their point. A place outside the
// mask is no separator, which also ends the skipping loops.
bool CMaskedText::IsSeparator(int place) const {
  if (m_kind == KindFloat || m_kind == KindDouble) return false;
  if (place < 0 || place >= MaskLength()) return false;
  switch (m_mask[static_cast<size_t>(place)]) {
    case ' ':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
      return true;
    default:
      return false;
  }
}

bool CMaskedText::Accepts(int place, char ch) const {
  if (place < 0 || place >= MaskLength()) return false;
  // Decimal kinds take any character; one that is no part of a number is lost only when the text
  // is parsed again.
  if (m_kind == KindFloat || m_kind == KindDouble) return true;
  switch (m_mask[static_cast<size_t>(place)]) {
    case '#':
    case '0':
    case 'd':
    case 'm':
    case 's':
      return IsDigitOrSign(ch);
    case '+':
    case '-':
      return ch == '+' || ch == '-';
    case '?':
    case 'E':
    case 'N':
    case 'S':
    case 'W':
      // The field's direction decides which letters fit, not the mask letter, so an 'N' place
      // takes S as well.
      if (m_latitude) return ch == 'N' || ch == 'n' || ch == 'S' || ch == 's';
      return ch == 'E' || ch == 'e' || ch == 'W' || ch == 'w';
    default:
      return false;
  }
}

// The result can be MaskLength, so check it before using it as an index.
int CMaskedText::SkipSeparators(int place) const {
  while (place < MaskLength() && IsSeparator(place)) ++place;
  return place;
}

// Blanks the selected places instead of removing them, so the characters behind keep their
// positions. The two ends may come in either order.
void CMaskedText::ClearSelection(sMaskedCaret& state) {
  const int from = std::clamp(std::min(state.selStart, state.selEnd), 0, MaskLength());
  const int to = std::clamp(std::max(state.selStart, state.selEnd), 0, MaskLength());
  if (from < to) {
    if (m_text.size() < static_cast<size_t>(to)) m_text.resize(static_cast<size_t>(to), ' ');
    for (int i = from; i < to; ++i) {
      m_text[static_cast<size_t>(i)] = ' ';
      m_mask[static_cast<size_t>(i)] = '#';
    }
    state.caret = from;
  }
  state.selStart = state.selEnd = state.caret;
}

bool CMaskedText::TypeChar(char ch, sMaskedCaret& state) {
  // Only 'n' is raised to upper case; other accepted letters are stored as typed.
  if (ch == 'n') ch = 'N';
  state.caret = std::clamp(state.caret, 0, MaskLength());
  const bool hasSelection = state.selStart != state.selEnd;

  if (ch == ';' && (m_kind == KindDms || m_kind == KindDms2 || m_kind == KindDegMin)) {
    size_t next = m_mask.find(';', static_cast<size_t>(state.caret));
    // Behind the last ';' the search wraps to the first one. In "##;##;##.### N" the caret goes
    // from 0 to 3, then 6, then back to 3.
    if (next == std::string::npos) next = m_mask.find(';');
    if (next == std::string::npos) return false;
    state.caret = static_cast<int>(next) + 1;
    state.selStart = state.selEnd = state.caret;
    return true;
  }
  if (ch == ' ') {
    // The space bar writes a 0 at the next place that takes digits and moves on.
    const int place = SkipSeparators(state.caret);
    if (place >= MaskLength()) return false;
    // The caret moves even if the place refuses a 0, so the space bar steps over the hemisphere
    // letter without changing it.
    state.caret = place + 1;
    if (Accepts(place, '0')) {
      if (m_text.size() <= static_cast<size_t>(place)) m_text.resize(static_cast<size_t>(place) + 1, ' ');
      m_text[static_cast<size_t>(place)] = '0';
      Reformat();
    }
    state.selStart = state.selEnd = state.caret;
    return true;
  }
  if (ch == '.' && (m_kind == KindInt || m_kind == KindFloat || m_kind == KindDouble)) {
    if (hasSelection) ClearSelection(state);
    const size_t at = std::min(static_cast<size_t>(state.caret), m_text.size());
    const std::string before = m_text.substr(0, at);
    const bool negative = before.find('-') != std::string::npos;
    // Splits the number at the caret and prints it again: "12" with the caret at its end becomes
    // "12.00" under "%3.2f", with the caret at 3.
    SetText(before + "." + Trim(m_text.substr(at)));
    const size_t point = m_text.find('.');
    state.caret = point == std::string::npos ? static_cast<int>(m_text.size()) : static_cast<int>(point) + 1;
    if (negative && m_text.find('-') == std::string::npos) {
      // "-." or "-0." reads as 0 and loses its sign: put it back before the units.
      const int signAt = state.caret - 3;
      // The caret stands behind the point, so two back is the units digit and three back the place
      // for the sign: "  0.00" becomes " -0.00".
      if (signAt >= 0 && m_text[static_cast<size_t>(signAt)] == ' ') {
        m_text[static_cast<size_t>(signAt)] = '-';
      } else if (signAt < 0) {
        // No room before the units: "0.00" grows to "-0.00" and the caret moves along with it.
        m_text.insert(m_text.begin(), '-');
        ++state.caret;
      }
    }
    state.selStart = state.selEnd = state.caret;
    return true;
  }

  if (m_kind == KindInt || m_kind == KindFloat || m_kind == KindDouble) {
    if (hasSelection) ClearSelection(state);
  } else if (hasSelection) {
    // Other kinds keep the selected text, and typing overwrites a single place from the
    // selection's start.
    state.caret = std::clamp(std::min(state.selStart, state.selEnd), 0, MaskLength());
  }
  state.selStart = state.selEnd = state.caret;
  const int place = SkipSeparators(state.caret);
  // A refused key still drops the selection, as the caret state was changed above.
  if (!Accepts(place, ch)) return false;
  if (m_text.size() <= static_cast<size_t>(place)) m_text.resize(static_cast<size_t>(place) + 1, ' ');
  m_text[static_cast<size_t>(place)] = ch;
  // Skipping here puts the caret on the next place to fill: after the second digit in "##;##" it
  // stands at 3, not on the ';'.
  state.caret = SkipSeparators(place + 1);
  state.selStart = state.selEnd = state.caret;
  return true;
}

// Writes a 0 over the place before the caret instead of removing it, so nothing behind it shifts.
bool CMaskedText::Backspace(sMaskedCaret& state) {
  int place = std::clamp(state.caret, 0, MaskLength());
  if (place == 0) return false;
  --place;
  while (place > 0 && IsSeparator(place)) --place;
  state.caret = place;
  state.selStart = state.selEnd = place;
  // True only if there were nothing but separators down to place 0; then just the caret moves.
  if (IsSeparator(place)) return true;
  if (m_text.size() <= static_cast<size_t>(place)) m_text.resize(static_cast<size_t>(place) + 1, ' ');
  // The hemisphere letter's place refuses a 0 and keeps its letter.
  if (Accepts(place, '0')) m_text[static_cast<size_t>(place)] = '0';
  Reformat();
  return true;
}

bool CMaskedText::Delete(sMaskedCaret& state) {
  int from = std::clamp(std::min(state.selStart, state.selEnd), 0, MaskLength());
  int to = std::clamp(std::max(state.selStart, state.selEnd), 0, MaskLength());
  // Without a selection the character at the caret is deleted.
  if (from == to) from = to = std::clamp(state.caret, 0, MaskLength());
  from = SkipSeparators(from);
  // Skipping separators can carry from beyond the selection's end, so at least one place is always
  // taken.
  to = std::max(to, from + 1);
  if (static_cast<size_t>(from) >= m_text.size()) {
    state.caret = std::min(from, MaskLength());
    state.selStart = state.selEnd = state.caret;
    return false;
  }
  // Unlike Backspace this pulls the following characters left before Reformat runs.
  m_text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  Reformat();
  // Number formats pad with blanks on the left, so the caret moves on to the first character that
  // is not blank.
  size_t next = m_text.find_first_not_of(' ', static_cast<size_t>(from));
  if (next == std::string::npos) next = m_text.size();
  state.caret = std::min(static_cast<int>(next), MaskLength());
  state.selStart = state.selEnd = state.caret;
  return true;
}

// Stops at 0 even if a separator stands there, and reports the key as handled although the caret
// may not have moved.
bool CMaskedText::Left(sMaskedCaret& state) {
  int place = std::clamp(state.caret, 0, MaskLength());
  if (place > 0) --place;
  while (place > 0 && IsSeparator(place)) --place;
  state.caret = place;
  state.selStart = state.selEnd = place;
  return true;
}

bool CMaskedText::Right(sMaskedCaret& state) {
  // From the end the sum lies one past MaskLength, and min brings it back. In "##;##" the caret
  // goes from 1 to 3.
  const int place = std::min(SkipSeparators(std::clamp(state.caret, 0, MaskLength()) + 1), MaskLength());
  state.caret = place;
  state.selStart = state.selEnd = place;
  return true;
}

}  // namespace Vyk
