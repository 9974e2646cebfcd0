#include "Attributes.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <typeinfo>

namespace Vyk {

namespace {

// The formatters cannot fail on these buffers; if one ever did, the comparison raises the
// standard bad cast of a failed text conversion instead of returning a guess.
template <class... Args>
std::string_view ToChars(char* first, char* last, Args... args) {
  const auto result = std::to_chars(first, last, args...);
  if (result.ec != std::errc()) throw std::bad_cast();
  return std::string_view(first, static_cast<std::size_t>(result.ptr - first));
}

std::string FloatText(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-infinity" : "infinity";
  char buffer[64];
  // Exactly printf's "%.9g", without the locale.
  return std::string(ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9));
}

}  // namespace

bool ValueEqualsText(const std::string& text, const AttributeValue& value) {
  char buffer[32];
  switch (value.index()) {
    case AttributeInt:
      return text == ToChars(buffer, buffer + sizeof buffer, std::get<AttributeInt>(value));
    case AttributeFloat:
      return text == FloatText(std::get<AttributeFloat>(value));
    case AttributeText:
      return text == std::get<AttributeText>(value);
    case AttributeListOfInts: {
      std::string joined;
      for (const int16_t element : std::get<AttributeListOfInts>(value)) {
        if (!joined.empty()) joined += ',';
        joined += ToChars(buffer, buffer + sizeof buffer, element);
      }
      return text == joined;
    }
    case AttributeUnknown:
    case AttributeDeleted:
    default:
      return false;
  }
}

}  // namespace Vyk
