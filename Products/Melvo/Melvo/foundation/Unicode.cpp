#include "Unicode.h"

#include <cstdint>

namespace Vyk {
namespace {

// One decoded UTF-8 sequence: its value and how many bytes it took.
struct Decoded {
  uint32_t value;
  int length;
};

// Decodes the sequence at text[i]. Lead bytes 0x80-0xC1, 0xFE and 0xFF, a missing or wrong
// continuation byte, and a value that a shorter form could hold (overlong) throw
// utf_encoding_error. Range checks are left to the caller.
Decoded DecodeAt(const std::string& text, std::size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  if (lead < 0x80) return {lead, 1};
  int length;
  uint32_t value;
  if (lead < 0xC2) throw utf_encoding_error();
  else if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
  else if ((lead & 0xFC) == 0xF8) { length = 5; value = lead & 0x03; }
  else if ((lead & 0xFE) == 0xFC) { length = 6; value = lead & 0x01; }
  else throw utf_encoding_error();
  if (text.size() - i < static_cast<std::size_t>(length)) throw utf_encoding_error();
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<uint8_t>(text[i + k]);
    if ((c & 0xC0) != 0x80) throw utf_encoding_error();
    value = (value << 6) | (c & 0x3F);
  }
  // The smallest value each length may carry; below it the form is overlong.
  static constexpr uint32_t minimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (value < minimum[length]) throw utf_encoding_error();
  return {value, length};
}

void AppendUtf8(std::string& out, uint32_t v) {
  if (v < 0x80) {
    out += static_cast<char>(v);
  } else if (v < 0x800) {
    out += static_cast<char>(0xC0 | (v >> 6));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    out += static_cast<char>(0xE0 | (v >> 12));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (v >> 18));
    out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  }
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Windows-1252 characters of the bytes 0x80-0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string latin1_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string utf8_to_latin1(const std::string& text) {
  const std::u16string units = utf8_to_utf16(text);
  std::string out;
  out.reserve(units.size());
  for (char16_t u : units) {
    if (u > 0xFF) throw utf_encoding_error();
    out += static_cast<char>(u);
  }
  return out;
}

std::u16string utf8_to_utf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    i += static_cast<std::size_t>(d.length);
    if (d.length > 4 || d.value > 0x10FFFF) throw unicode_plane_error();
    if (d.value >= 0xD800 && d.value <= 0xDFFF) throw utf_encoding_error();
    if (d.value == 0) continue;
    if (d.value >= 0x10000) {
      const uint32_t v = d.value - 0x10000;
      out += static_cast<char16_t>(0xD800 | (v >> 10));
      out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(d.value);
    }
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint32_t u = text[i];
    if (IsHighSurrogate(u)) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) throw utf_encoding_error();
      const uint32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsLowSurrogate(u)) {
      throw utf_encoding_error();
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string utf8_to_wstring(const std::string& text) { return utf8_to_utf16(text); }

std::string wstring_to_utf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint32_t u = text[i];
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const uint32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u32string utf8_to_utf32(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    i += static_cast<std::size_t>(d.length);
    if (d.value != 0) out += static_cast<char32_t>(d.value);
  }
  return out;
}

std::string utf32_to_utf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t v : text) {
    if (v > 0x10FFFF) throw unicode_plane_error();
    AppendUtf8(out, v);
  }
  return out;
}

bool IsValidUtf8(const std::string& text) {
  try {
    for (std::size_t i = 0; i < text.size();) {
      const Decoded d = DecodeAt(text, i);
      if (d.length > 4 || d.value > 0x10FFFF || (d.value >= 0xD800 && d.value <= 0xDFFF)) return false;
      i += static_cast<std::size_t>(d.length);
    }
  } catch (const utf_encoding_error&) {
    return false;
  }
  return true;
}

std::string cp1252_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

std::string utf8_to_cp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::string utf8 = NarrowTextToUtf8(text);
  for (std::size_t i = 0; i < utf8.size();) {
    const Decoded d = DecodeAt(utf8, i);
    i += static_cast<std::size_t>(d.length);
    const uint32_t v = d.value;
    if (v < 0x80 || (v >= 0xA0 && v <= 0xFF)) {
      out += static_cast<char>(v);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == v) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

std::string NarrowTextToUtf8(const std::string& text) {
  return IsValidUtf8(text) ? text : cp1252_to_utf8(text);
}

}  // namespace Vyk
