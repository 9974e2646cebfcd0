/*
 * Moves text between UTF-8, UTF-16 and Windows-1252 one character at a time. The two decoders
 * judge a single sequence and report its length, the whole-text loops use that length to find the
 * next one, and the Append functions write the value in the target form. The decoders read
 * text[pos] without a bounds check, so each loop tests its index first. Nothing is remembered
 * between calls; the tables are constant.
 */
#include "TextConversion.h"

namespace Vyk::Text {
namespace {

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Windows-1252 characters of the bytes 0x80-0x9F; the five unassigned bytes hold their own
// value here (the Control reading).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

sUtf8Sequence DecodeUtf8(std::string_view text, std::size_t pos) {
  // Length 1 lets a caller step over the bad byte alone and look at the next byte afresh, so a
  // good character after a cut sequence is not swallowed.
  constexpr sUtf8Sequence kMalformed{kReplacementCharacter, 1, Utf8Status::Malformed};
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, Utf8Status::Valid};
  std::size_t length;
  char32_t value;
  // The mask tests the length marker and the rest of the lead byte starts the value: 0xE2 matches
  // 0xE0, so three bytes with 0x02 as the top bits.
  if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
  else if ((lead & 0xFC) == 0xF8) { length = 5; value = lead & 0x03; }
  else if ((lead & 0xFE) == 0xFC) { length = 6; value = lead & 0x01; }
  else return kMalformed;  // a continuation byte, 0xFE or 0xFF
  // This must come before the loop, which reads length - 1 bytes more. With pos inside the text
  // the subtraction cannot wrap.
  if (text.size() - pos < length) return kMalformed;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[pos + k]);
    if ((c & 0xC0) != 0x80) return kMalformed;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (c & 0x3F);
  }
  // The smallest value each length may carry; below it the form is overlong.
  static constexpr char32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  // Tested before the ranges below, so an overlong surrogate is Malformed: F0 8D A0 80 gives
  // 0xD800, under the 0x10000 that four bytes need.
  if (value < kMinimum[length]) return kMalformed;
  if (value > 0x10FFFF) return {value, length, Utf8Status::BeyondUnicode};
  if (value >= 0xD800 && value <= 0xDFFF) return {value, length, Utf8Status::Surrogate};
  return {value, length, Utf8Status::Valid};
}

sUtf16Sequence DecodeUtf16(std::u16string_view text, std::size_t pos) {
  const char32_t u = text[pos];
  // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (IsHighSurrogate(u) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1]))
    return {0x10000 + ((u - 0xD800) << 10) + (text[pos + 1] - 0xDC00), 2, true};
  // A high surrogate without its partner takes one unit, so the unit after it is still decoded on
  // its own.
  return {u, 1, !IsHighSurrogate(u) && !IsLowSurrogate(u)};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF) c = kReplacementCharacter;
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

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF) c = kReplacementCharacter;
  if (c >= 0x10000) {
    // What is left fits in 20 bits, ten for each half: 0x1F600 becomes 0xF600, then 0x3D and
    // 0x200, written as D83D DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const sUtf8Sequence s = DecodeUtf8(text, i);
    if (s.status != Utf8Status::Valid) return false;
    i += s.length;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence gives more units than it has bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const sUtf8Sequence s = DecodeUtf8(text, i);
    if (s.status == Utf8Status::Valid) {
      AppendUtf16(out, s.value);
      i += s.length;
    } else {
      out += static_cast<char16_t>(kReplacementCharacter);
      // One byte, not s.length: an encoded surrogate has length 3, yet each of its bytes must give
      // its own U+FFFD.
      ++i;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const sUtf16Sequence s = DecodeUtf16(text, i);
    // AppendUtf8 would encode a lone surrogate as it stands, so it is swapped here.
    AppendUtf8(out, s.paired ? s.value : kReplacementCharacter);
    i += s.length;
  }
  return out;
}

Utf8Status TryUtf8ToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const sUtf8Sequence s = DecodeUtf8(text, i);
    // Returning before the append leaves out with just the text ahead of the fault.
    if (s.status != Utf8Status::Valid) return s.status;
    AppendUtf16(out, s.value);
    i += s.length;
  }
  return Utf8Status::Valid;
}

bool TryUtf16ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const sUtf16Sequence s = DecodeUtf16(text, i);
    if (!s.paired) return false;
    AppendUtf8(out, s.value);
    i += s.length;
  }
  return true;
}

char32_t Cp1252ToCodePoint(unsigned char byte, Cp1252Unassigned unassigned) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t c = kCp1252High[byte - 0x80];
  // In the table only the unassigned bytes map to themselves, so equality identifies them.
  if (c == byte && unassigned == Cp1252Unassigned::Replace) return kReplacementCharacter;
  return c;
}

std::string Cp1252ToUtf8(std::string_view text, Cp1252Unassigned unassigned) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char b : text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(b), unassigned));
  return out;
}

int CodePointToCp1252(char32_t c) {
  // U+0080-U+009F must go through the table, where only the five unassigned values are found;
  // U+0080 itself gives -1, while U+20AC at index 0 gives 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k) {
    if (kCp1252High[k] == c) return 0x80 + k;
  }
  return -1;
}

}  // namespace Vyk::Text
