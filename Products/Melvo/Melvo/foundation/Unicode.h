#pragma once
// Conversions between Latin-1, Windows-1252, UTF-8, UTF-16 and UTF-32.
//
// Narrow text in memory is UTF-8. 16-bit text (on disk and in the wide helpers) is UTF-16 in
// char16_t units, with surrogate pairs for characters above U+FFFF; wchar_t is never used for
// stored text. Each function takes a whole string and returns a new one; on error it throws and
// produces nothing.
//
// The UTF-8 decoders accept only the shortest form of each character: a lead byte 0x80-0xC1,
// a missing or wrong continuation byte, or an overlong 3-, 4-, 5- or 6-byte form throws
// utf_encoding_error. A decoded zero character is dropped from the result.

#include <stdexcept>
#include <string>

namespace Vyk {

class utf_encoding_error : public std::runtime_error {
 public:
  utf_encoding_error() : std::runtime_error("invalid UTF encoding") {}
};

class unicode_plane_error : public std::runtime_error {
 public:
  unicode_plane_error() : std::runtime_error("character value is outside the Unicode plane") {}
};

// Latin-1 bytes to UTF-8; never fails.
std::string latin1_to_utf8(const std::string& text);
// UTF-8 to Latin-1; a character above U+00FF throws utf_encoding_error.
std::string utf8_to_latin1(const std::string& text);

// UTF-8 to UTF-16 (surrogate pairs from U+10000). Values above U+10FFFF and 5-/6-byte forms
// throw unicode_plane_error; encoded surrogates (U+D800-U+DFFF) throw utf_encoding_error.
std::u16string utf8_to_utf16(const std::string& text);
// UTF-16 to UTF-8; an unpaired surrogate throws utf_encoding_error.
std::string utf16_to_utf8(const std::u16string& text);

// The wide-string forms. Characters above U+FFFF become surrogate pairs, as in utf8_to_utf16,
// but utf8_to_wstring is lenient where utf8_to_utf16 throws: it never throws
// unicode_plane_error (a 5- or 6-byte form or a value above U+10FFFF becomes U+FFFD), and an
// encoded surrogate (ED A0 80 ...) is stored as its unit. Malformed bytes and overlong forms
// still throw utf_encoding_error. wstring_to_utf8 never fails: a surrogate pair becomes one
// 4-byte sequence, an unpaired surrogate U+FFFD.
std::u16string utf8_to_wstring(const std::string& text);
std::string wstring_to_utf8(const std::u16string& text);

// UTF-8 to 32-bit values; sequences of 1 to 6 bytes (values up to 31 bits) accepted.
std::u32string utf8_to_utf32(const std::string& text);
// 32-bit values to UTF-8; a value above U+10FFFF throws unicode_plane_error.
std::string utf32_to_utf8(const std::u32string& text);

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string& text);
// Windows-1252 bytes to UTF-8; the five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the control characters of the same value, as Windows does. Never fails.
std::string cp1252_to_utf8(const std::string& text);
// UTF-8 to Windows-1252; a character that code page lacks becomes '?'. Never fails.
std::string utf8_to_cp1252(const std::string& text);
// Narrow text read from a file: kept when it is valid UTF-8, else decoded as Windows-1252
// (text written by the Windows programs of the family).
std::string NarrowTextToUtf8(const std::string& text);

}  // namespace Vyk
