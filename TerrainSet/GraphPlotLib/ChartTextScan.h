#pragma once
// A locale-free scanner that acts as the C library's scanf conversions over one line, field by
// field: each call skips white space first (as a space in a format does) and converts one field.
// A conversion that fails leaves its output unchanged and the scanner where it was, so a run of
// calls joined with && counts the fields as scanf does. "nan" and "inf" are not numbers here.

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

class ChartScan {
 public:
  explicit ChartScan(std::string_view text) : m_text(text) {}

  // "%d": an optional sign and decimal digits; a value beyond 32 bits is held at the limit.
  bool Int(int& out) {
    SkipSpace();
    std::size_t p = m_pos;
    bool negative = false;
    if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-')) negative = m_text[p++] == '-';
    const std::size_t digits = p;
    int64_t value = 0;
    while (p < m_text.size() && IsDigit(m_text[p])) {
      if (value <= int64_t{1} << 33) value = value * 10 + (m_text[p] - '0');
      ++p;
    }
    if (p == digits) return false;
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) value = std::numeric_limits<int>::min();
    out = static_cast<int>(value);
    m_pos = p;
    return true;
  }

  // "%lf": sign, digits with an optional point, an optional exponent.
  bool Double(double& out) {
    SkipSpace();
    std::size_t p = m_pos;
    if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-')) ++p;
    const std::size_t mantissa = p;
    std::size_t digitCount = 0;
    while (p < m_text.size() && IsDigit(m_text[p])) ++p, ++digitCount;
    if (p < m_text.size() && m_text[p] == '.') {
      ++p;
      while (p < m_text.size() && IsDigit(m_text[p])) ++p, ++digitCount;
    }
    if (digitCount == 0) return false;
    if (p < m_text.size() && (m_text[p] == 'e' || m_text[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < m_text.size() && (m_text[q] == '+' || m_text[q] == '-')) ++q;
      if (q < m_text.size() && IsDigit(m_text[q])) {
        while (q < m_text.size() && IsDigit(m_text[q])) ++q;
        p = q;
      }
    }
    std::size_t begin = m_pos;
    if (m_text[begin] == '+') ++begin;  // from_chars takes no plus sign
    double value = 0;
    const auto result = std::from_chars(m_text.data() + begin, m_text.data() + p, value);
    if (result.ec == std::errc::result_out_of_range) {
      // As strtod: an overflow gives infinity, an underflow zero.
      const bool negative = m_text[m_pos] == '-';
      const std::size_t e = std::string_view(m_text.data(), p).find_first_of("eE", mantissa);
      const bool big = e != std::string_view::npos && e + 1 < p && m_text[e + 1] != '-';
      value = big ? std::numeric_limits<double>::infinity() : 0.0;
      if (negative) value = -value;
    } else if (result.ec != std::errc()) {
      return false;
    }
    out = value;
    m_pos = p;
    return true;
  }

  // "%f": as "%lf", stored in single precision.
  bool Float(float& out) {
    double value = 0;
    if (!Double(value)) return false;
    out = static_cast<float>(value);
    return true;
  }

  // "%<max>s": a word of at most max characters.
  bool Word(std::size_t max, std::string& out) {
    SkipSpace();
    std::size_t p = m_pos;
    while (p < m_text.size() && p - m_pos < max && !IsSpace(m_text[p])) ++p;
    if (p == m_pos) return false;
    out.assign(m_text.substr(m_pos, p - m_pos));
    m_pos = p;
    return true;
  }

  // " %<max>[^\r\n]": at most max characters up to the line end.
  bool Rest(std::size_t max, std::string& out) {
    SkipSpace();
    std::size_t p = m_pos;
    while (p < m_text.size() && p - m_pos < max && m_text[p] != '\r' && m_text[p] != '\n') ++p;
    if (p == m_pos) return false;
    out.assign(m_text.substr(m_pos, p - m_pos));
    m_pos = p;
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
  void SkipSpace() {
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
  }
  std::string_view m_text;
  std::size_t m_pos = 0;
};
