/*
 * Converts numbers to and from text, and compares, searches and rewrites strings. The 16-bit
 * number parsers narrow their input to bytes and reuse the byte versions, while the last-number
 * and replace-all overloads share templates. Case folding goes through one ASCII-only function, so
 * the bytes of multi-byte UTF-8 characters pass through unchanged. The functions share no state
 * and can be called in any order.
 */
#include "StringHelpers.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "Unicode.h"

namespace Vyk {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The ASCII part of a 16-bit text, for number parsing: other units become a byte that no
// number contains, so parsing stops there as it would at any other non-digit.
std::string AsciiOf(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  // A foreign unit is replaced, not dropped, so that the digits around it stay apart: '1', a
  // non-ASCII unit, '2' parses as 1 and not as 12.
  for (char16_t u : text) out += u < 0x80 ? static_cast<char>(u) : '\x7F';
  return out;
}

template <class Str>
int LastNumberImpl(const Str& text, int defaultValue) {
  // Two backward scans bracket the run: in "a1b22c" end drops from 6 to 5, then begin moves from 5
  // to 3, which leaves "22".
  std::size_t end = text.size();
  while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) --end;
  if (end == 0) return defaultValue;
  std::size_t begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  std::string digits;
  for (std::size_t i = begin; i < end; ++i) digits += static_cast<char>(text[i]);
  // A run too long for an int makes the parse fail, so it also ends in the default.
  return TextToInt(digits, defaultValue);
}

template <class Str>
void ReplaceAllImpl(Str& text, const Str& from, const Str& to) {
  // An empty pattern matches at every position, so the loop below would not end.
  if (from.empty()) return;
  for (std::size_t pos = text.find(from); pos != Str::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

}  // namespace

std::string ToString(int value) { return std::to_string(value); }

std::string ToString(double value, int decimals) {
  std::ostringstream s;
  // The classic locale keeps '.' as the decimal mark and leaves out digit grouping, whatever the
  // global locale is.
  s.imbue(std::locale::classic());
  s.setf(std::ios::fixed, std::ios::floatfield);
  s.precision(decimals < 0 ? 0 : decimals);
  s << value;
  return s.str();
}

std::u16string ToU16String(int value) { return utf8_to_utf16(ToString(value)); }
std::u16string ToU16String(double value, int decimals) { return utf8_to_utf16(ToString(value, decimals)); }

int TextToInt(const std::string& text, int defaultValue) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    // std::stoi throws for text without a number and for a value out of range; both land here.
    return defaultValue;
  }
}

double TextToDouble(const std::string& text, double defaultValue) {
  try {
    return std::stod(text);
  } catch (const std::exception&) {
    return defaultValue;
  }
}

int TextToInt(const std::u16string& text, int defaultValue) { return TextToInt(AsciiOf(text), defaultValue); }
double TextToDouble(const std::u16string& text, double defaultValue) {
  return TextToDouble(AsciiOf(text), defaultValue);
}

int LastNumberInText(const std::string& text, int defaultValue) { return LastNumberImpl(text, defaultValue); }
int LastNumberInText(const std::u16string& text, int defaultValue) { return LastNumberImpl(text, defaultValue); }

bool TextContains(const std::string& text, const std::string& part, bool ignoringCase) {
  if (part.empty()) return true;
  if (!ignoringCase) return text.find(part) != std::string::npos;
  return ToLowerAscii(text).find(ToLowerAscii(part)) != std::string::npos;
}

bool TextsEqual(const std::string& first, const std::string& second, bool ignoringCase, bool withoutBlanks,
                bool withoutPunctuation) {
  auto prepare = [&](const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      // std::isspace and std::ispunct are undefined for negative values, hence the unsigned copy;
      // the test below 0x80 keeps UTF-8 bytes out of the classification. With all three options
      // on, "A-1 b" and "a1B" both become "a1b".
      const auto u = static_cast<unsigned char>(c);
      if (withoutBlanks && u < 0x80 && std::isspace(u)) continue;
      if (withoutPunctuation && u < 0x80 && std::ispunct(u)) continue;
      out += ignoringCase ? LowerAscii(c) : c;
    }
    return out;
  };
  return prepare(first) == prepare(second);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  ReplaceAllImpl(text, from, to);
}
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  ReplaceAllImpl(text, from, to);
}

std::string NormalizePath(const std::string& path, bool trailingSeparator) {
  if (path.empty()) return {};
  std::string out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  if (trailingSeparator) {
    if (out.back() != '/') out += '/';
  } else if (out.back() == '/') {
    // One separator goes, not a whole run: "a//" becomes "a/".
    out.pop_back();
  }
  return out;
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  // The length test must come first, as the unsigned subtraction would wrap for a text shorter
  // than the tail.
  return text.size() >= tail.size() && EqualsIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace Vyk
