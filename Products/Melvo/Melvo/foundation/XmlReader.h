#pragma once
// A pull reader over the expat push parser: each read() advances to the next node (element
// start, element end, text, comment, processing instruction, XML declaration) and the caller
// asks for the current node's type, name, value and attributes.
//
// Names are namespace-aware: expat splits every qualified name into namespace URI and local
// name, joined in its callbacks by '|'. Character data may arrive in several pieces (at the
// boundaries of the 1024-byte pieces of input the reader hands expat): the reader joins what
// expat delivers from one piece of input and hands out the rest as it comes; the document tree
// (XmlDom.h) joins them all.

#include <cstddef>
#include <deque>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct XML_ParserStruct;

namespace Vyk::xml {

// Node types. The numbering is fixed; the reader produces attribute, comment, element,
// end_element, none, processing_instruction, text, whitespace and xml_declaration.
enum node_kind : int {
  attribute = 0,
  cdata = 1,
  comment = 2,
  document = 3,
  document_type = 4,
  element = 5,
  end_element = 6,
  end_entity = 7,
  entity = 8,
  entity_reference = 9,
  none = 10,
  notation = 11,
  processing_instruction = 12,
  significant_whitespace = 13,
  text = 14,
  whitespace = 15,
  xml_declaration = 16,
};

class reader {
 public:
  class parse_error : public std::runtime_error {
   public:
    parse_error(int line, int column) : std::runtime_error("xml parse error"), m_line(line), m_column(column) {}
    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }

   private:
    int m_line;
    int m_column;
  };

  class attribute_out_of_range : public std::invalid_argument {
   public:
    attribute_out_of_range() : std::invalid_argument("xml::reader::get_attribute: index out of range") {}
  };

  using attribute_list = std::vector<std::pair<std::string, std::string>>;

  // The stream is not owned and must outlive the reader. A non-empty encoding ("UTF-8",
  // "ISO-8859-1", "US-ASCII", "UTF-16") overrides what the document declares.
  explicit reader(std::istream& input, const std::string& encoding = {});
  ~reader();
  reader(const reader&) = delete;
  reader& operator=(const reader&) = delete;

  // Advances to the next node; false at the end of the input. Malformed input throws
  // parse_error with expat's line and column once the nodes before the fault have been read,
  // and on every later call.
  bool read();

  node_kind node_type() const { return m_current.type; }
  // Local name (element, end element), target (processing instruction), "xml" (declaration),
  // the attribute's name (attribute), otherwise empty.
  std::string get_name() const;
  // As get_name, but "uri:local" for an element or end element in a namespace.
  std::string get_qualified_name() const;
  const std::string& get_namespace_uri() const { return m_current.namespaceUri; }
  std::string get_value() const;
  // Element depth: 1 on the root's start tag, 0 again after its end tag.
  int depth() const { return m_current.depth; }

  bool has_attributes() const { return !m_current.attributes.empty(); }
  std::size_t attribute_count() const { return m_current.attributes.size(); }
  const attribute_list& attributes() const { return m_current.attributes; }
  // Positions the cursor on the attribute with that index; the node type becomes attribute.
  bool move_to_attribute(std::size_t index);
  // The value of the attribute with exactly that name, as expat delivers it ("uri|local" for a
  // namespaced attribute); attribute_out_of_range when there is none.
  const std::string& get_attribute(const std::string& name) const;

  // The URI bound to a namespace prefix so far ("xml" and "xmlns" are preset); empty if none.
  std::string lookup_namespace(const std::string& prefix) const;

 private:
  struct sNode {
    node_kind type = none;
    std::string name;
    std::string namespaceUri;
    std::string value;
    attribute_list attributes;
    int depth = 0;
    // Namespace declarations (prefix, URI) made by this node, entered into the prefix map
    // when the node becomes current.
    std::vector<std::pair<std::string, std::string>> declarations;
  };

  static void OnStartElement(void* self, const char* name, const char** atts);
  static void OnEndElement(void* self, const char* name);
  static void OnCharacterData(void* self, const char* data, int length);
  static void OnComment(void* self, const char* data);
  static void OnProcessingInstruction(void* self, const char* target, const char* data);
  static void OnStartNamespace(void* self, const char* prefix, const char* uri);
  static void OnEndNamespace(void* self, const char* prefix);
  static void OnXmlDeclaration(void* self, const char* version, const char* encoding, int standalone);

  void Produce(sNode node);
  [[noreturn]] void Fail();

  std::istream& m_input;
  XML_ParserStruct* m_parser;
  char m_buffer[1024];
  bool m_finalSent = false;
  bool m_failed = false;
  int m_errorLine = 0;
  int m_errorColumn = 0;

  // Nodes made by the handlers from the last piece of input and not yet handed out.
  std::deque<sNode> m_pending;
  // Declarations seen since the last node was made; they belong to the next element.
  std::vector<std::pair<std::string, std::string>> m_declared;
  sNode m_current;
  std::size_t m_attributeCursor = 0;
  int m_depth = 0;

  std::map<std::string, std::string> m_namespaces;
  std::string m_lastPrefix;
  std::string m_lastUri;
  std::string m_version;
  std::string m_encoding;
  int m_standalone = -1;
};

}  // namespace Vyk::xml
