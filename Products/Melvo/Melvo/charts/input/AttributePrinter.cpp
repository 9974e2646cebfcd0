/*
 * Writes an attribute value as text on a stream: the code only selects the catalogue's enumeration
 * texts, and the variant's index picks the form. The pair overload forwards to the one taking code
 * and value, while the plain list printer never consults the catalogue.
 */
#include "AttributePrinter.h"

#include <string>
#include <vector>

#include "Catalog.h"

namespace Vyk::S57 {

namespace {

// The catalogue's enumeration texts of the code; null when there is no entry or no texts.
const std::vector<std::string>* EnumerationTexts(int code) {
  // A negative code would wrap in the unsigned cast below, -1 becoming 4294967295.
  if (code < 0) return nullptr;
  try {
    const AttributeDesc& desc = CCatalog::Instance()->attributes.At(static_cast<uint32_t>(code));
    return desc.enumerations.empty() ? nullptr : &desc.enumerations;
  } catch (const CCatalog::AttributeTable::bad_index&) {
    return nullptr;
  }
}

}  // namespace

void PrintAttribute(std::ostream& out, int code, const AttributeValue& value) {
  const std::vector<std::string>* texts = EnumerationTexts(code);
  switch (value.index()) {
    case AttributeInt: {
      const int32_t v = std::get<int32_t>(value);
      // Texts count from 1: with three texts, 3 takes element 2, while 0 and 4 print as numbers.
      // The lower bound keeps 0 from indexing element -1.
      if (texts && v >= 1 && static_cast<std::size_t>(v) <= texts->size())
        out << (*texts)[static_cast<std::size_t>(v - 1)];
      else
        out << std::to_string(v);
      break;
    }
    case AttributeFloat:
      out << std::get<float>(value);
      break;
    case AttributeText:
      out << std::get<std::string>(value);
      break;
    case AttributeListOfInts: {
      bool first = true;
      for (const int16_t item : std::get<AttributeList>(value)) {
        if (!first) out << ", ";
        first = false;
        // Unlike a single integer, an item above the count gets a marker: with three texts, the
        // items 2, 5, 0 give the second text, the marker and "0".
        if (texts && item >= 1 && static_cast<std::size_t>(item) <= texts->size())
          out << (*texts)[static_cast<std::size_t>(item - 1)];
        else if (texts && item >= 1)
          out << "!(UNKNOWN VALUE)!";
        else
          out << std::to_string(item);
      }
      break;
    }
    case AttributeUnknown:
      out << "<!UNKNOWN!>";
      break;
    case AttributeDeleted:
      out << "<DELETED>";
      break;
    default:
      break;
  }
}

void PrintAttribute(std::ostream& out, const std::pair<const int, AttributeValue>& attribute) {
  PrintAttribute(out, attribute.first, attribute.second);
}

void PrintAttributeList(std::ostream& out, const AttributeList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) out << (i ? "," : "") << std::to_string(list[i]);
}

}  // namespace Vyk::S57
