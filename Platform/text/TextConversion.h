#pragma once
// Conversions between UTF-8, UTF-16 and Windows-1252: the one implementation that the archive
// readers, the registry's key names and the foundation's Unicode helpers share.
//
// Narrow text in memory is UTF-8; 16-bit text is UTF-16 in char16_t units, with surrogate pairs
// for characters above U+FFFF. Callers differ in what they do with bad input (the archive
// readers replace it with U+FFFD and go on, the foundation's helpers throw), so each
// conversion comes in a replacing form and a checking form that stops at the first fault and
// says what it was. Nothing here throws.

#include <cstddef>
#include <string>
#include <string_view>

namespace Vyk::Text {

// U+FFFD, which stands for text that cannot be converted.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

enum class Utf8Status {
  Valid,          // a well-formed sequence of a Unicode scalar value
  Malformed,      // a bad lead or continuation byte, a sequence cut short, or an overlong form
  Surrogate,      // well formed, but it encodes U+D800-U+DFFF, which UTF-8 must not carry
  BeyondUnicode,  // well formed, but above U+10FFFF (the old 5- and 6-byte forms included)
};

// One sequence decoded by DecodeUtf8.
struct sUtf8Sequence {
  char32_t value;      // the decoded value; also set for Surrogate and BeyondUnicode
  std::size_t length;  // the bytes it takes; 1 when Malformed
  Utf8Status status;
};

// Decodes the sequence that starts at text[pos] (pos < text.size()). Only the shortest form of
// each value is accepted. Lead bytes 0xF8-0xFD start the old 5- and 6-byte forms (31-bit
// values), reported as BeyondUnicode; 0xFE and 0xFF are Malformed.
sUtf8Sequence DecodeUtf8(std::string_view text, std::size_t pos);

// One UTF-16 character decoded by DecodeUtf16.
struct sUtf16Sequence {
  char32_t value;      // the character, or the unpaired surrogate itself
  std::size_t length;  // 2 for a surrogate pair, else 1
  bool paired;         // false for an unpaired surrogate
};

// Decodes the character that starts at text[pos] (pos < text.size()).
sUtf16Sequence DecodeUtf16(std::u16string_view text, std::size_t pos);

// Appends the UTF-8 form of c. Values up to U+10FFFF are written as they are (surrogates too:
// callers that must not produce them check first); a larger value becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
// Appends the UTF-16 form of c: a surrogate pair from U+10000; a value above U+10FFFF becomes
// U+FFFD.
void AppendUtf16(std::u16string& out, char32_t c);

// Whether the bytes are well-formed UTF-8: every sequence Valid.
bool IsValidUtf8(std::string_view text);

// Replacing forms: each byte that does not start a Valid sequence becomes one U+FFFD, and so
// does each unpaired surrogate. They never fail. A zero character is kept.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Checking forms: convert into out (cleared first) and stop at the first fault. Utf8ToUtf16
// returns Valid when the whole text converted, else the status of the first sequence that is
// not Valid; Utf16ToUtf8 returns false at the first unpaired surrogate. On a fault out holds
// the text before it.
Utf8Status TryUtf8ToUtf16(std::string_view text, std::u16string& out);
bool TryUtf16ToUtf8(std::u16string_view text, std::string& out);

// What the five bytes that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to.
enum class Cp1252Unassigned {
  Replace,  // U+FFFD
  Control,  // the control character of the same value, as Windows itself decodes them
};

// The character of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte, Cp1252Unassigned unassigned);
// Windows-1252 bytes to UTF-8. Never fails.
std::string Cp1252ToUtf8(std::string_view text, Cp1252Unassigned unassigned);
// The Windows-1252 byte of c (the five unassigned bytes stand for their control characters),
// or -1 when the code page lacks c.
int CodePointToCp1252(char32_t c);

}  // namespace Vyk::Text
