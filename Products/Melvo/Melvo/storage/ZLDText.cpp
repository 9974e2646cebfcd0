/*
 * Converts terrain model text between narrow and UTF-16 form and moves it in and out of fixed-size
 * little-endian fields. Writing goes through the same cut that protects surrogate pairs, so a
 * shortened text stays well formed if it was before.
 */
#include "ZLDText.h"

#include "LittleEndian.h"
#include "TextConversion.h"

namespace VYK::ZLD2::Text {

std::u16string ToWide(const std::string& utf8) {
  std::u16string out;
  if (Vyk::Text::TryUtf8ToUtf16(utf8, out) == Vyk::Text::Utf8Status::Valid) return out;
  // Not UTF-8: text written by the Windows family, in its code page.
  out.clear();
  // One invalid sequence sends the whole string through this byte-by-byte path, including parts
  // that were valid UTF-8.
  for (unsigned char b : utf8)
    Vyk::Text::AppendUtf16(out, Vyk::Text::Cp1252ToCodePoint(b, Vyk::Text::Cp1252Unassigned::Control));
  return out;
}

std::string ToNarrow(const std::u16string& wide) {
  // A lone surrogate has no UTF-8 form and becomes U+FFFD.
  return Vyk::Text::Utf16ToUtf8(wide);
}

std::u16string Cut(std::u16string text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  std::size_t n = maxUnits;
  // With maxUnits 3, "ab" plus a surrogate pair would end on the high half, so n drops to 2.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  text.resize(n);
  return text;
}

std::u16string ReadField(const uint8_t* p, std::size_t units) {
  std::u16string out;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t c = Vyk::LE::Get<char16_t>(p + 2 * i);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

void WriteField(uint8_t* p, std::size_t units, const std::u16string& text) {
  std::u16string t = Cut(text, units > 0 ? units - 1 : 0);
  for (std::size_t i = 0; i < units; ++i) Vyk::LE::Put<char16_t>(p + 2 * i, i < t.size() ? t[i] : u'\0');
}

}  // namespace VYK::ZLD2::Text
