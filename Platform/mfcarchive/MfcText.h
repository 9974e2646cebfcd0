#pragma once
// Text conversions of the archive readers and writers (private to this library).

#include <string>
#include <string_view>

namespace Vyk::Mfc::Text {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Windows-1252 to UTF-8 (its five unassigned bytes become U+FFFD).
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace Vyk::Mfc::Text
