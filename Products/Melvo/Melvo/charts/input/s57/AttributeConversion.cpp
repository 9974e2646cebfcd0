/*
 * Turns the text of one attribute into a typed value, choosing the parser by the catalogue's value
 * type for the code. Coded and free text is stored as it stands, numbers go through strict
 * whole-text parsers after an optional cut of a trailing unit or remark, and lists are split at
 * commas. The parsers return an empty optional on bad input, so the caller's value is assigned
 * only once parsing has succeeded, or set to UnknownValue for an empty number or list.
 */
#include "AttributeConversion.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "Catalog.h"

namespace Vyk::S57 {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and decimal digits, nothing else, within 32 bits.
std::optional<int32_t> WholeInteger(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  // At most one sign is consumed; an empty text or a lone sign then ends at the next check.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The bound lets 2147483648 through, one more than the largest int32_t, so that "-2147483648"
    // can still be negated; the range check after the loop refuses it without the minus. Testing
    // after each digit keeps value from overflowing, however long the text.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

// A whole decimal number with optional sign, point and exponent, or nan/inf/infinity in any
// case; no blanks, nothing after it. Independent of the locale.
std::optional<float> WholeFloat(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes a minus but no leading plus, so the plus is stepped over here. A second
  // sign is refused, otherwise "+-5" would read as -5.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && (*first == '-' || *first == '+')) return std::nullopt;
  }
  if (first == last) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// The text cut before the first character outside allowed, when it starts like a number and
// does not end in a digit; empty optional when no cut applies.
bool NeedsCut(const std::string& text) { return (IsDigit(text.front()) || text.front() == '-') && !IsDigit(text.back()); }

// With the integer set "12m" becomes "12", while "5-" stays whole and is then refused by
// WholeInteger.
std::string Cut(const std::string& text, const char* allowed) {
  const std::size_t stop = text.find_first_not_of(allowed);
  return stop == std::string::npos ? text : text.substr(0, stop);
}

}  // namespace

ConvertResult ConvertAttributeValue(int code, AttributeValue& value, const std::string& text) {
  const CCatalog* catalog = CCatalog::Instance();
  if (code < 0 || !catalog->attributes.Has(static_cast<uint32_t>(code))) return UnknownAttribute;
  const int32_t type = catalog->attributes.At(static_cast<uint32_t>(code)).valueType;
  switch (type) {
    case ValueTypeCoded:
    case ValueTypeFreeText:
      value = text;
      return Converted;
    case ValueTypeEnumerated:
    case ValueTypeInteger: {
      if (text.empty()) {
        value = UnknownValue{};
        return NotConverted;
      }
      // The empty text has to be dealt with first, because NeedsCut reads the front and back
      // characters. "12.5" ends in a digit, so it is not cut and fails as an integer.
      const bool cut = NeedsCut(text);
      const auto number = WholeInteger(cut ? Cut(text, "0123456789+-") : text);
      if (!number) return NotConverted;
      value = *number;
      return cut ? ConvertedPrefix : Converted;
    }
    case ValueTypeFloat: {
      if (text.empty()) {
        value = UnknownValue{};
        return NotConverted;
      }
      const bool cut = NeedsCut(text);
      const auto number = WholeFloat(cut ? Cut(text, "0123456789.+-") : text);
      if (!number) return NotConverted;
      value = *number;
      return cut ? ConvertedPrefix : Converted;
    }
    case ValueTypeList: {
      if (text.empty()) {
        value = UnknownValue{};
        return NotConverted;
      }
      AttributeList list;
      std::string piece;
      // An empty piece counts as success and adds nothing, so "1,,2" gives 1 and 2. Pieces hold
      // digits only, so a failure means a number beyond 32 bits.
      auto flush = [&]() {
        if (piece.empty()) return true;
        const auto number = WholeInteger(piece);
        piece.clear();
        if (!number) return false;
        // Only the low 16 bits are kept: 40000 is stored as -25536.
        list.push_back(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFF)));
        return true;
      };
      for (const char c : text) {
        if (IsDigit(c)) {
          piece += c;
        } else if (c == ',' && !flush()) {
          return NotConverted;
        }
      }
      // The last number has no comma after it to flush it.
      if (!flush()) return NotConverted;
      value = std::move(list);
      return Converted;
    }
    default:
      return UnknownValueType;
  }
}

ConvertResult ConvertAttributeValue(std::pair<const int, AttributeValue>& entry, const std::string& text) {
  return ConvertAttributeValue(entry.first, entry.second, text);
}

}  // namespace Vyk::S57
