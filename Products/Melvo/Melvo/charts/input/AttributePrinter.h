#pragma once
// An S-57 attribute (code and value) written as readable text: enumerated values as the
// attribute catalogue's texts, lists as comma-separated items, the unknown and deleted markers
// as fixed texts. The value only is written, never the code.

#include <ostream>
#include <utility>

#include "Attributes.h"

namespace Vyk::S57 {

// int: the value-th enumeration text of the code's catalogue entry when 1 <= value <= their
// number, else decimal; float: with the stream's settings; text: as it stands; list: items
// separated by ", ", each as its text (1 <= item <= count), "!(UNKNOWN VALUE)!" (item above
// the count) or decimal (no texts, or item <= 0); unknown "<!UNKNOWN!>", deleted "<DELETED>".
// A code without a catalogue entry is printed without texts.
void PrintAttribute(std::ostream& out, const std::pair<const int, AttributeValue>& attribute);
void PrintAttribute(std::ostream& out, int code, const AttributeValue& value);

// A list on its own, without catalogue: the items in decimal joined by "," without spaces.
void PrintAttributeList(std::ostream& out, const AttributeList& list);

}  // namespace Vyk::S57
