/*
 * Turns slices of text into numbers with std::from_chars, which needs no terminating zero. That
 * function skips no blanks and takes no plus sign, so the code here deals with both before calling
 * it. The whole-text double parser and the pattern scanner's real conversion both rest on
 * ParseLeadingDouble and use the length it reports. The single-value parsers set their outputs
 * only on success.
 */
#include "TextScan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Vyk::Format::ASCII {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// The length in used counts from the start of the text, with blanks and sign included: "  -2.5x"
// gives -2.5 and 6. A caller can thus advance by it directly.
bool ParseLeadingDouble(std::string_view text, double& value, std::size_t* used) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars takes no sign of its own; a second sign is not a number.
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return false;
  double v = 0.0;
  const char* first = text.data() + i;
  auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), v);
  if (ptr == first) return false;
  if (ec == std::errc::result_out_of_range) {
    // As strtod: overflow gives infinity, underflow zero; both keep the sign.
    const bool tiny = [&] {
      for (const char* p = first; p < ptr; ++p)
        if (*p == 'e' || *p == 'E') return p + 1 < ptr && p[1] == '-';
      return false;
    }();
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  if (used) *used = static_cast<std::size_t>(ptr - text.data());
  return true;
}

bool ParseWholeInt(std::string_view text, int& value) {
  std::size_t i = 0;
  if (!text.empty() && text[0] == '+') i = 1;
  // from_chars accepts a minus but no plus, so a plus is stepped over by hand. These two tests
  // then refuse "+", "++5" and "+-5".
  if (i >= text.size() || text[i] == '+') return false;
  if (text[i] == '-' && i == 1) return false;
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
  // Stopping short of the end means trailing characters, so "12a" fails although 12 was read.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

bool ParseWholeDouble(std::string_view text, double& value) {
  // ParseLeadingDouble would skip leading blanks and still report the full length, so they have to
  // be refused here.
  if (text.empty() || IsSpace(text[0])) return false;
  std::size_t used = 0;
  double v = 0.0;
  if (!ParseLeadingDouble(text, v, &used) || used != text.size()) return false;
  // from_chars also reads "nan", which is refused, while an infinity passes.
  if (std::isnan(v)) return false;
  value = v;
  return true;
}

// A literal that does not match ends the scan with the count so far, which may be 0; -1 is
// returned only when the text runs out with nothing stored. Values stored before the stop remain
// in out.
int ScanText(std::string_view text, std::string_view pattern, sScanValue* out, int maxOut) {
  std::size_t t = 0;
  int stored = 0;
  auto skipSpace = [&] {
    while (t < text.size() && IsSpace(text[t])) ++t;
  };
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const char pc = pattern[p];
    if (IsSpace(pc)) {
      skipSpace();
      continue;
    }
    if (pc != '%') {
      if (t >= text.size()) return stored == 0 ? -1 : stored;
      if (text[t] != pc) return stored;
      ++t;
      continue;
    }
    // A conversion: optional width, then d, lf or c.
    ++p;
    std::size_t width = 0;
    while (p < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[p])))
      width = width * 10 + static_cast<std::size_t>(pattern[p++] - '0');
    if (p >= pattern.size() || stored >= maxOut) return stored;
    const char conv = pattern[p];
    // Handled before the white space is skipped, so that a blank can itself be the character read.
    if (conv == 'c') {
      if (t >= text.size()) return stored == 0 ? -1 : stored;
      out[stored++].character = text[t++];
      continue;
    }
    skipSpace();
    if (t >= text.size()) return stored == 0 ? -1 : stored;
    std::string_view rest = text.substr(t);
    // The width limits the slice, sign included, and the rest stays for the next conversion:
    // "%2d%2d" on "1234" stores 12 and 34. A width of 0 means no limit.
    if (width > 0 && rest.size() > width) rest = rest.substr(0, width);
    if (conv == 'd') {
      std::size_t i = 0;
      bool negative = false;
      if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
      const std::size_t digits = i;
      while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
      if (i == digits) return stored;
      long long v = 0;
      auto [ptr, ec] = std::from_chars(rest.data() + digits, rest.data() + i, v);
      if (ec != std::errc() || v > std::numeric_limits<int>::max()) return stored;
      out[stored++].integer = negative ? -v : v;
      t += i;
    } else if (conv == 'l' && p + 1 < pattern.size() && pattern[p + 1] == 'f') {
      // Steps over the l; the loop's own increment then passes the f.
      ++p;
      double v = 0.0;
      std::size_t used = 0;
      if (!ParseLeadingDouble(rest, v, &used)) return stored;
      out[stored++].real = v;
      t += used;
    } else {
      return stored;
    }
  }
  return stored;
}

}  // namespace Vyk::Format::ASCII
