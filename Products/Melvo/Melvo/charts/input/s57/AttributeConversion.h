#pragma once
// Text of an S-57 attribute (as read from an ATTF, NATF or ATTV field or an update) to a typed
// value, by the value type the catalogue gives the attribute's code. The cell readers and the
// update code convert every attribute through it; the chart kernel's match expressions
// compare stored values with texts by the same rules (ValueEqualsText, Attributes.h).

#include <string>
#include <utility>

#include "Attributes.h"

namespace Vyk::S57 {

// The outcome of a conversion. 0 and 1 are success (1 is worth a remark), 3 and up failure.
enum ConvertResult : int {
  Converted = 0,         // the whole text was converted
  ConvertedPrefix = 1,   // only a leading numeric part was converted; the rest is ignored
  UnknownValueType = 3,  // the catalogue gives the code a value type outside 1 to 6
  NotConverted = 4,      // empty text (stores UnknownValue) or not a number of the kind
  UnknownAttribute = 6,  // the code is not in the catalogue
};

// Converts text by the value type of entry's code in CCatalog::Instance() and stores the value
// in entry.second; on failure the value is left as it was, except that an empty text for an
// integer, float or list attribute stores UnknownValue. Never throws for bad text.
ConvertResult ConvertAttributeValue(std::pair<const int, AttributeValue>& entry, const std::string& text);
ConvertResult ConvertAttributeValue(int code, AttributeValue& value, const std::string& text);

}  // namespace Vyk::S57
