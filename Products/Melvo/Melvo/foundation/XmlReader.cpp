#include "XmlReader.h"

// The entity amplification guard is declared only for a library built with DTD support, as
// Debian's is.
#define XML_DTD
#include <expat.h>

#include <cstring>

namespace Vyk::xml {

namespace {

constexpr char kSeparator = '|';
constexpr unsigned long long kAmplificationGuardStart = 1 << 20;

// The two namespace names that the XML Namespaces recommendation reserves for its prefixes.
constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Splits expat's "uri|local" into its two halves; a name without the separator has no URI.
void SplitName(const char* name, std::string& uri, std::string& local) {
  const char* bar = std::strchr(name, kSeparator);
  if (bar) {
    uri.assign(name, bar);
    local.assign(bar + 1);
  } else {
    uri.clear();
    local.assign(name);
  }
}

bool IsBlank(const char* data, int length) {
  for (int i = 0; i < length; ++i) {
    const char c = data[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

reader::reader(std::istream& input, const std::string& encoding)
    : m_input(input), m_parser(XML_ParserCreateNS(encoding.empty() ? nullptr : encoding.c_str(), kSeparator)) {
  if (!m_parser) throw std::bad_alloc();
  m_namespaces["xml"] = kXmlNamespace;
  m_namespaces["xmlns"] = kXmlnsNamespace;
  XML_SetUserData(m_parser, this);
  XML_SetElementHandler(m_parser, &reader::OnStartElement, &reader::OnEndElement);
  XML_SetCharacterDataHandler(m_parser, &reader::OnCharacterData);
  XML_SetCommentHandler(m_parser, &reader::OnComment);
  XML_SetProcessingInstructionHandler(m_parser, &reader::OnProcessingInstruction);
  XML_SetStartNamespaceDeclHandler(m_parser, &reader::OnStartNamespace);
  XML_SetEndNamespaceDeclHandler(m_parser, &reader::OnEndNamespace);
  XML_SetXmlDeclHandler(m_parser, &reader::OnXmlDeclaration);
  // expat refuses a document whose entities expand more than 100 times its own size, but only
  // once 8 MiB have been expanded; every node made until then is held (in the queue, in a
  // tree). No file of ours uses entities that way: the guard starts at 1 MiB.
  XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, kAmplificationGuardStart);
}

reader::~reader() { XML_ParserFree(m_parser); }

void reader::Fail() { throw parse_error(m_errorLine, m_errorColumn); }

// expat parses each piece of input through without being stopped; its handlers queue the nodes
// and read() hands them out one at a time. Stopping expat at every node and resuming it would
// give the same order, but libexpat 2.5.0 goes wrong when resumed inside entity expansions: it
// refused well-formed documents whose nested entities hold markup as "recursive", and lost
// parser memory on a document refused for entity amplification. The queue holds what one
// 1024-byte piece of input produces, bounded by expat's amplification guard (character data
// joins into one node, see OnCharacterData).
bool reader::read() {
  for (;;) {
    if (!m_pending.empty()) {
      m_current = std::move(m_pending.front());
      m_pending.pop_front();
      m_attributeCursor = 0;
      // Declarations take effect with the element that makes them, not when expat saw them.
      for (auto& [prefix, uri] : m_current.declarations) m_namespaces[prefix] = std::move(uri);
      m_current.declarations.clear();
      return true;
    }
    m_current = sNode{};
    m_current.depth = m_depth;
    // A parse error is raised once every node before it has been handed out.
    if (m_failed) Fail();
    if (m_finalSent) return false;

    // Every stream's end is announced to expat exactly once, also when the input's length is a
    // multiple of the buffer's, so an unclosed document is always reported.
    m_input.read(m_buffer, sizeof m_buffer);
    const std::streamsize got = m_input.gcount();
    if (m_input.bad()) throw std::runtime_error("xml::reader: the input stream cannot be read");
    const bool final = got < static_cast<std::streamsize>(sizeof m_buffer) ||
                       m_input.peek() == std::char_traits<char>::eof();
    if (m_input.bad()) throw std::runtime_error("xml::reader: the input stream cannot be read");
    m_finalSent = final;
    if (XML_Parse(m_parser, m_buffer, static_cast<int>(got), final ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
      m_failed = true;
      m_errorLine = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
      m_errorColumn = static_cast<int>(XML_GetCurrentColumnNumber(m_parser));
    }
  }
}

void reader::Produce(sNode node) {
  node.declarations.swap(m_declared);
  m_pending.push_back(std::move(node));
}

void reader::OnStartElement(void* self, const char* name, const char** atts) {
  auto& r = *static_cast<reader*>(self);
  sNode node;
  node.type = element;
  SplitName(name, node.namespaceUri, node.name);
  for (const char** a = atts; a && a[0]; a += 2) node.attributes.emplace_back(a[0], a[1] ? a[1] : "");
  node.depth = ++r.m_depth;
  r.Produce(std::move(node));
}

void reader::OnEndElement(void* self, const char* name) {
  auto& r = *static_cast<reader*>(self);
  sNode node;
  node.type = end_element;
  SplitName(name, node.namespaceUri, node.name);
  node.depth = --r.m_depth;
  r.Produce(std::move(node));
}

void reader::OnCharacterData(void* self, const char* data, int length) {
  auto& r = *static_cast<reader*>(self);
  const bool blank = IsBlank(data, length);
  // Pieces of one run of character data that expat delivers from the same input join into one
  // node: an entity expanded a million times makes one long text, not a million queued nodes.
  if (!r.m_pending.empty() && r.m_declared.empty()) {
    sNode& last = r.m_pending.back();
    if (last.type == text || last.type == whitespace) {
      last.value.append(data, static_cast<std::size_t>(length));
      if (!blank) last.type = text;
      return;
    }
  }
  sNode node;
  node.type = blank ? whitespace : text;
  node.value.assign(data, static_cast<std::size_t>(length));
  node.depth = r.m_depth;
  r.Produce(std::move(node));
}

void reader::OnComment(void* self, const char* data) {
  auto& r = *static_cast<reader*>(self);
  sNode node;
  node.type = comment;
  node.value = data ? data : "";
  node.depth = r.m_depth;
  r.Produce(std::move(node));
}

void reader::OnProcessingInstruction(void* self, const char* target, const char* data) {
  auto& r = *static_cast<reader*>(self);
  sNode node;
  node.type = processing_instruction;
  node.name = target ? target : "";
  node.value = data ? data : "";
  node.depth = r.m_depth;
  r.Produce(std::move(node));
}

void reader::OnStartNamespace(void* self, const char* prefix, const char* uri) {
  auto& r = *static_cast<reader*>(self);
  r.m_lastPrefix = prefix ? prefix : "";
  r.m_lastUri = uri ? uri : "";
  r.m_declared.emplace_back(r.m_lastPrefix, r.m_lastUri);
}

void reader::OnEndNamespace(void* self, const char* /*prefix*/) {
  auto& r = *static_cast<reader*>(self);
  r.m_lastPrefix.clear();
  r.m_lastUri.clear();
}

void reader::OnXmlDeclaration(void* self, const char* version, const char* encoding, int standalone) {
  auto& r = *static_cast<reader*>(self);
  r.m_version = version ? version : "";
  r.m_encoding = encoding ? encoding : "";
  r.m_standalone = standalone;
  sNode node;
  node.type = xml_declaration;
  node.name = "xml";
  if (version) node.value = std::string("version=\"") + version + "\"";
  if (encoding) {
    if (version) node.value += ' ';
    node.value += std::string("encoding=\"") + encoding + "\"";
  }
  node.depth = r.m_depth;
  r.Produce(std::move(node));
}

std::string reader::get_name() const {
  switch (m_current.type) {
    case element:
    case end_element:
    case processing_instruction:
    case xml_declaration:
      return m_current.name;
    case attribute:
      return m_attributeCursor < m_current.attributes.size() ? m_current.attributes[m_attributeCursor].first
                                                             : std::string();
    default:
      return {};
  }
}

std::string reader::get_qualified_name() const {
  if ((m_current.type == element || m_current.type == end_element) && !m_current.namespaceUri.empty())
    return m_current.namespaceUri + ":" + m_current.name;
  return get_name();
}

std::string reader::get_value() const {
  switch (m_current.type) {
    case attribute:
      return m_attributeCursor < m_current.attributes.size() ? m_current.attributes[m_attributeCursor].second
                                                             : std::string();
    case comment:
    case processing_instruction:
    case text:
    case whitespace:
    case xml_declaration:
      return m_current.value;
    default:
      return {};
  }
}

bool reader::move_to_attribute(std::size_t index) {
  if (index >= m_current.attributes.size()) return false;
  m_attributeCursor = index;
  m_current.type = attribute;
  return true;
}

const std::string& reader::get_attribute(const std::string& name) const {
  for (const auto& [key, value] : m_current.attributes)
    if (key == name) return value;
  throw attribute_out_of_range();
}

std::string reader::lookup_namespace(const std::string& prefix) const {
  const auto it = m_namespaces.find(prefix);
  return it == m_namespaces.end() ? std::string() : it->second;
}

}  // namespace Vyk::xml
