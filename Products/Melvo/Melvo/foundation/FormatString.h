#pragma once
// printf-style formatting into a std::string.
//
// The length is measured first with vsnprintf; an empty result or a format error gives the
// empty string, never an exception. Used by logging and by every diagnostic text.

#include <cstdarg>
#include <string>

namespace Vyk {

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);

}  // namespace Vyk
