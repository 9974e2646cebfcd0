// The Inland ENC feature catalogue ("IENC_FC_23.xml"): the elements the reader acts on.
//
//   <Attribute code="..." acronym="..." valueType="E|L|F|I|A|C|S|T...">
//     <DataDictionaryReference><Name/><Definition/><Remark/></DataDictionaryReference>
//     <Enumeration value="N"><DataDictionaryReference><Name/>...</DataDictionaryReference></Enumeration>
//   </Attribute>
//   <Feature code="..." acronym="..." primitive="P;A">
//     <DataDictionaryReference>...</DataDictionaryReference>
//     <AttributeBinding acronym="..." usage="M|O|C"/>
//   </Feature>
//
// Elements are taken in document order wherever they stand; an "Enumeration" belongs to the
// last "Attribute" before it, an "AttributeBinding" to the last "Feature".

#include "InlandCatalog.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CatalogText.h"
#include "FileException.h"
#include "XmlReader.h"

namespace Vyk {

namespace {

// An enumeration value sizes the text list: no list grows beyond the S-57 16-bit range.
constexpr int64_t MaxEnumerationValue = 32767;

struct DictionaryTexts {
  std::string name;
  std::string definition;
  std::string remark;
};

}  // namespace

// Two pairs of letters share a number: A and C give 5, S and T give 6. The catalogue is held by
// pointer and must outlive the visitor.
inland_xml_visitor::inland_xml_visitor(S57::CCatalog& catalog, std::string path)
    : m_catalog(&catalog),
      m_valueTypes{{'E', 1}, {'L', 2}, {'F', 3}, {'I', 4}, {'A', 5}, {'C', 5}, {'S', 6}, {'T', 6}},
      m_path(std::move(path)) {}

// Case matters and the rest of the text is ignored: "Text" gives 6 through its T, while "text" and
// an empty string give 0.
int32_t inland_xml_visitor::ValueTypeOf(const std::string& text) const {
  if (text.empty()) return 0;
  const auto it = m_valueTypes.find(text.front());
  return it == m_valueTypes.end() ? 0 : it->second;
}

// Keeps the last Attribute and Feature codes between calls, so one visitor must see the whole
// walk, in document order.
void inland_xml_visitor::DiscoverElement(const xml::dom& document, xml::dom::node_id id) {
  const xml::dom::element_value* element = document.as_element(id);
  if (!element) return;
  auto attribute = [&](const char* name) -> const std::string& {
    const auto it = element->attributes.find(name);
    if (it == element->attributes.end())
      throw File::FormatError(m_path, "element \"" + element->name + "\" has no attribute \"" + name + "\"");
    return it->second;
  };
  // Parsed as 64 bits and then limited to the signed 32-bit range, so 2147483648 raises
  // FormatError instead of wrapping when it is narrowed later.
  auto number = [&](const char* name) -> int64_t {
    const std::string& text = attribute(name);
    const auto value = S57::CatalogText::ParseSignedDecimal(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
      throw File::FormatError(m_path, "bad cast: \"" + element->name + "\" attribute \"" + name + "\" value \"" + text +
                                          "\" is not a decimal integer");
    return *value;
  };
  auto code = [&]() -> uint32_t {
    const int64_t value = number("code");
    if (value < 0)
      throw File::FormatError(m_path, "\"" + element->name + "\" code " + std::to_string(value) + " is negative");
    return static_cast<uint32_t>(value);
  };
  // No value means the element has no reference child, and Attribute then keeps the texts stored
  // earlier. A reference that merely lacks a Remark gives an empty string, which overwrites the
  // old one.
  auto dictionaryTexts = [&]() -> std::optional<DictionaryTexts> {
    const auto reference = document.find_child(id, "DataDictionaryReference");
    if (!reference) return std::nullopt;
    auto text = [&](const char* name) {
      const auto child = document.find_child(*reference, name);
      return child ? document.get_text(*child) : std::string();
    };
    return DictionaryTexts{text("Name"), text("Definition"), text("Remark")};
  };

  const std::string& name = element->name;
  if (name == "Attribute") {
    // All three required values are fetched before GetOrInsert, so a missing one raises the error
    // before an entry is added or changed.
    const uint32_t attributeCode = code();
    const std::string& acronym = attribute("acronym");
    const std::string& valueType = attribute("valueType");
    auto& descriptor = m_catalog->attributes.GetOrInsert(attributeCode);
    descriptor.acronym = acronym;
    descriptor.valueType = ValueTypeOf(valueType);
    m_attributeCode = attributeCode;
    m_hasAttribute = true;
    if (const auto texts = dictionaryTexts()) {
      descriptor.name = texts->name;
      descriptor.definition = texts->definition;
      descriptor.remark = texts->remark;
    }
  } else if (name == "Enumeration") {
    if (!m_hasAttribute) return;
    const int64_t value = number("value");
    // Zero is passed over silently, while other values outside 1 to 32767 raise.
    if (value == 0) return;
    if (value < 1 || value > MaxEnumerationValue)
      throw File::FormatError(m_path, "enumeration value " + std::to_string(value) + " of attribute " +
                                          std::to_string(m_attributeCode) + " is not between 1 and 32767");
    const auto texts = dictionaryTexts();
    if (!texts) return;
    auto& list = m_catalog->attributes.At(m_attributeCode).enumerations;
    const auto index = static_cast<std::size_t>(value);
    // Value N sits at index N - 1. With an empty list, value 5 grows it to five slots and fills
    // index 4; slots 0 to 3 stay empty until their own values come.
    if (list.size() < index) list.resize(index);
    // A slot that already has text keeps it, so the first meaning wins over later duplicates.
    if (list[index - 1].empty()) list[index - 1] = texts->name;
  } else if (name == "Feature") {
    const std::string& primitive = attribute("primitive");
    const uint32_t featureCode = code();
    S57::FeatureDesc descriptor;
    descriptor.acronym = attribute("acronym");
    // One letter and one separator an item.
    for (std::string rest = primitive; !rest.empty(); rest.erase(0, std::min<std::size_t>(2, rest.size()))) {
      // For "P;A" the first pass sees P and drops "P;", the second sees A and drops the rest, so
      // point and area are set.
      if (rest.front() == 'A') descriptor.area = true;
      if (rest.front() == 'L') descriptor.line = true;
      if (rest.front() == 'P') descriptor.point = true;
    }
    if (const auto texts = dictionaryTexts()) {
      descriptor.name = texts->name;
      descriptor.definition = texts->definition;
      descriptor.remark = texts->remark;
    }
    // Replaces the whole entry: texts and bindings stored earlier under this code are gone, and
    // the AttributeBinding elements that follow fill the new sets. An Attribute, by contrast, is
    // updated in place.
    m_catalog->features.GetOrInsert(featureCode) = std::move(descriptor);
    m_featureCode = featureCode;
    m_hasFeature = true;
  } else if (name == "AttributeBinding") {
    if (!m_hasFeature) return;
    const uint32_t bound = m_catalog->AttributeCodeOf(attribute("acronym"));
    const std::string& usage = attribute("usage");
    auto& feature = m_catalog->features.At(m_featureCode);
    // An empty usage becomes the null character and, like an unknown letter, binds nothing.
    switch (usage.empty() ? '\0' : usage.front()) {
      case 'M':
        feature.mandatory.insert(bound);
        break;
      case 'O':
        feature.optional.insert(bound);
        break;
      case 'C':
        feature.conditional.insert(bound);
        break;
      default:
        break;
    }
  }
}

void S57::CCatalog::ReadInlandCatalog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw File::OpenReadError(path);
  ReadInlandCatalog(in, path);
}

// The tree is loaded in full before the walk, so text that is not well-formed leaves the catalogue
// untouched.
void S57::CCatalog::ReadInlandCatalog(std::istream& input, const std::string& path) {
  xml::dom document;
  {
    try {
      xml::reader reader(input);
      document.load(reader);
    } catch (const xml::reader::parse_error& error) {
      throw File::FormatError(path, "XML not well-formed at line " + std::to_string(error.line()) + ", column " +
                                        std::to_string(error.column()));
    } catch (const std::runtime_error& error) {
      throw File::FormatError(path, error.what());
    }
  }
  inland_xml_visitor visitor(*this, path);
  // Depth-first, parent before children, children in order.
  std::vector<xml::dom::node_id> pending{document.root()};
  while (!pending.empty()) {
    const xml::dom::node_id id = pending.back();
    pending.pop_back();
    visitor.DiscoverElement(document, id);
    const auto& children = document.at(id).children;
    // Children go on the stack in reverse: for a, b, c the push order is c, b, a, so a and its
    // whole subtree are visited before b. DiscoverElement relies on this to tie enumerations and
    // bindings to their owners.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (document.as_element(*it)) pending.push_back(*it);
  }
}

}  // namespace Vyk
