#include "Unicode.h"

#include <cstdint>

#include "TextConversion.h"

// The decoding and encoding themselves live in Platform/text; these functions add the
// foundation's rules on top: faults throw, and a decoded zero character is dropped.

namespace Vyk {

std::string latin1_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) Text::AppendUtf8(out, static_cast<uint8_t>(c));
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
  switch (Text::TryUtf8ToUtf16(text, out)) {
    case Text::Utf8Status::Valid: break;
    case Text::Utf8Status::BeyondUnicode: throw unicode_plane_error();
    case Text::Utf8Status::Malformed:
    case Text::Utf8Status::Surrogate: throw utf_encoding_error();
  }
  std::erase(out, u'\0');
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  std::string out;
  if (!Text::TryUtf16ToUtf8(text, out)) throw utf_encoding_error();
  return out;
}

std::u16string utf8_to_wstring(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Text::sUtf8Sequence s = Text::DecodeUtf8(text, i);
    switch (s.status) {
      case Text::Utf8Status::Malformed: throw utf_encoding_error();
      case Text::Utf8Status::Valid: Text::AppendUtf16(out, s.value); break;
      // A surrogate written on its own (as the 16-bit text it came from held it) is kept as
      // that unit, so two of them written one after the other give back their pair.
      case Text::Utf8Status::Surrogate: out += static_cast<char16_t>(s.value); break;
      // The old 5- and 6-byte forms and 4-byte values above U+10FFFF are accepted but name no
      // character: they become U+FFFD rather than a truncated unit.
      case Text::Utf8Status::BeyondUnicode: out += static_cast<char16_t>(Text::kReplacementCharacter); break;
    }
    i += s.length;
  }
  std::erase(out, u'\0');
  return out;
}

std::string wstring_to_utf8(const std::u16string& text) { return Text::Utf16ToUtf8(text); }

std::u32string utf8_to_utf32(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Surrogates and values beyond U+10FFFF pass here: only malformed bytes are refused.
    const Text::sUtf8Sequence s = Text::DecodeUtf8(text, i);
    if (s.status == Text::Utf8Status::Malformed) throw utf_encoding_error();
    i += s.length;
    if (s.value != 0) out += s.value;
  }
  return out;
}

std::string utf32_to_utf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t v : text) {
    if (v > 0x10FFFF) throw unicode_plane_error();
    Text::AppendUtf8(out, v);
  }
  return out;
}

bool IsValidUtf8(const std::string& text) { return Text::IsValidUtf8(text); }

std::string cp1252_to_utf8(const std::string& text) {
  return Text::Cp1252ToUtf8(text, Text::Cp1252Unassigned::Control);
}

std::string utf8_to_cp1252(const std::string& text) {
  const std::string utf8 = NarrowTextToUtf8(text);  // valid UTF-8 from here on
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Text::sUtf8Sequence s = Text::DecodeUtf8(utf8, i);
    i += s.length;
    const int byte = Text::CodePointToCp1252(s.value);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string NarrowTextToUtf8(const std::string& text) {
  return IsValidUtf8(text) ? text : cp1252_to_utf8(text);
}

}  // namespace Vyk
