/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, one code point at a time. AppendUtf8
 * encodes for both conversions that produce UTF-8, and DecodeUtf8 serves both Utf8ToUtf16 and the
 * validity check. Bad input does not stop a conversion: U+FFFD takes its place, and IsValidUtf8 is
 * the way to detect it beforehand.
 */
#include "MfcText.h"

#include <cstdint>

namespace Vyk::Mfc::Text {

namespace {

// Does not check c, so callers replace surrogates first. U+00E9 takes the two-byte branch and
// gives C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `i`; returns false (and advances by one byte) for an invalid
// one: bad lead or continuation bytes, overlong forms, surrogates, values above U+10FFFF.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
  // The caller guarantees i < s.size().
  const auto b0 = static_cast<uint8_t>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    min = 0x80;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    min = 0x800;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    min = 0x10000;
    c = b0 & 0x07;
  } else {
    ++i;
    return false;
  }
  // i + extra is the index of the last byte needed.
  if (i + extra >= s.size()) {  // the sequence runs past the end
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Skipping just the lead byte keeps what follows: C3 41 gives U+FFFD and then "A".
      ++i;
      return false;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // C0 AF would decode to 0x2F, below the two-byte minimum of 0x80, and is refused as overlong.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the unassigned ones.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    // c may hold a partial value after a failure, so it is overwritten.
    if (!DecodeUtf8(text, i, c)) c = 0xFFFD;
    if (c >= 0x10000) {
      // The remaining 20 bits are split into two halves of ten, the reverse of the sum in
      // Utf16ToUtf8.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  char32_t c = 0;
  while (i < text.size())
    if (!DecodeUtf8(text, i, c)) return false;
  return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    char32_t c = b;
    // Outside 0x80 to 0x9F the byte equals its code point. 0x80 maps to U+20AC, while 0x81 finds a
    // 0 and becomes U+FFFD.
    if (b >= 0x80 && b <= 0x9F) c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace Vyk::Mfc::Text
