/*
 * Formats in two passes, one to count and one to write, each over its own copy of the arguments
 * because vsnprintf uses up the list it reads.
 */
#include "FormatString.h"

#include <cstdio>

namespace Vyk {

std::string FormatStringV(const char* format, va_list args) {
  if (format == nullptr) return {};
  va_list counting;
  va_copy(counting, args);
  const int n = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  if (n <= 0) return {};
  // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it.
  std::string result(static_cast<std::size_t>(n) + 1, '\0');
  va_list writing;
  va_copy(writing, args);
  const int written = std::vsnprintf(result.data(), result.size(), format, writing);
  va_end(writing);
  if (written != n) return {};
  result.resize(static_cast<std::size_t>(n));
  return result;
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = FormatStringV(format, args);
  va_end(args);
  return result;
}

}  // namespace Vyk
