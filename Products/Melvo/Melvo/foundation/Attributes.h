#pragma once
// Attribute values and attribute maps of chart features and cells: small typed values keyed by
// a numeric attribute code (the S-57 attribute codes; the chart kernel keeps cell header values
// under codes from 64001 up). The map knows nothing of what a code means: the catalogues give
// each code its value type.

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Vyk {

// The attribute is present but its value is unknown (an empty value in the chart data).
struct UnknownValue {
  bool operator==(const UnknownValue&) const = default;
};
// An update deleted the attribute.
struct DeletedValue {
  bool operator==(const DeletedValue&) const = default;
};

// The S-57 list type.
using AttributeList = std::vector<int16_t>;

// Exactly six alternatives; their order is the alternative index every switch uses:
// 0 int, 1 float, 2 text (bytes as read, no encoding conversion), 3 list, 4 unknown, 5 deleted.
// A default value holds int 0. Assigning a text to a value that holds a text (or a list to one
// that holds a list) replaces only the content; any other assignment changes the alternative.
using AttributeValue = std::variant<int32_t, float, std::string, AttributeList, UnknownValue, DeletedValue>;

enum AttributeValueIndex : std::size_t {
  AttributeInt = 0,
  AttributeFloat = 1,
  AttributeText = 2,
  AttributeListOfInts = 3,
  AttributeUnknown = 4,
  AttributeDeleted = 5,
};

// Whether the text form of the value equals text byte for byte. The text forms: an int in
// decimal; a float as "%.9g" ("nan", "infinity", with a minus sign when negative); a text as it
// stands; a list as its elements in decimal joined by single commas. The two markers equal no
// text, not even the empty one.
bool ValueEqualsText(const std::string& text, const AttributeValue& value);

// An ordered map from attribute code to value, one value per code, in ascending code order.
// Insertion, replacement, removal and iteration are those of std::map.
template <class Code>
class CAttributes : public std::map<Code, AttributeValue> {
 public:
  class bad_attribute : public std::exception {
   public:
    explicit bad_attribute(Code code) : m_code(code) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    Code code() const noexcept { return m_code; }

   private:
    Code m_code;
    std::string m_message = "unknown attribute";
  };

  // Whether the map holds a value for the code (the markers included). Never inserts.
  bool Has(Code code) const {
    const auto it = this->lower_bound(code);
    return it != this->end() && it->first == code;
  }

  // The stored value; bad_attribute ("unknown attribute", with the code) when absent.
  const AttributeValue& Get(Code code) const {
    const auto it = this->lower_bound(code);
    if (it == this->end() || it->first != code) throw bad_attribute(code);
    return it->second;
  }
};

}  // namespace Vyk
