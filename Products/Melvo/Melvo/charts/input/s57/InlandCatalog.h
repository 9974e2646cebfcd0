#pragma once
// The element handler of the Inland ENC feature catalogue reader (CCatalog::ReadInlandCatalog).
// The reader walks the document tree depth-first in document order and hands every element to
// DiscoverElement, which acts on "Attribute", "Enumeration", "Feature" and "AttributeBinding".

#include <map>
#include <string>

#include "Catalog.h"
#include "XmlDom.h"

namespace Vyk {

class inland_xml_visitor {
 public:
  // path names the file in errors.
  inland_xml_visitor(S57::CCatalog& catalog, std::string path);

  void DiscoverElement(const xml::dom& document, xml::dom::node_id element);

  // The value type of a "valueType" text: its first character, 0 when unknown.
  int32_t ValueTypeOf(const std::string& text) const;

 private:
  S57::CCatalog* m_catalog;
  std::map<char, int32_t> m_valueTypes;
  // The current attribute and feature, by code: the tables are sorted arrays, so a pointer
  // into one would not survive an insertion.
  uint32_t m_attributeCode = 0;
  bool m_hasAttribute = false;
  uint32_t m_featureCode = 0;
  bool m_hasFeature = false;
  std::string m_path;
};

}  // namespace Vyk
