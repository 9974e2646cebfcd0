#include "XmlDom.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "XmlReader.h"

namespace Vyk::xml {

namespace {

bool IsBlankText(const std::string& text) {
  return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

void WriteEscaped(std::ostream& out, const std::string& text, bool inAttribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"':
        if (inAttribute) out << "&quot;";
        else out << c;
        break;
      case '\r': out << "&#13;"; break;
      case '\n':
        if (inAttribute) out << "&#10;";
        else out << c;
        break;
      case '\t':
        if (inAttribute) out << "&#9;";
        else out << c;
        break;
      default: out << c;
    }
  }
}

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::size_t kMaxDepth = 10000;
// Written documents indent at most this many levels.
constexpr std::size_t kMaxIndent = 32;

// Writes the start tag of an element with its attributes, up to and without the closing '>'.
void WriteStartTag(std::ostream& out, const dom::element_value& e, const std::string& parentNamespace) {
  out << '<' << e.name;
  if (e.namespace_uri != parentNamespace) {
    out << " xmlns=\"";
    WriteEscaped(out, e.namespace_uri, true);
    out << '"';
  }
  int prefixes = 0;
  for (const auto& [name, value] : e.attributes) {
    const auto bar = name.find('|');
    std::string written = name;
    if (bar != std::string::npos) {
      const std::string uri = name.substr(0, bar);
      const std::string local = name.substr(bar + 1);
      if (uri == kXmlNamespace) {
        written = "xml:" + local;
      } else {
        const std::string prefix = "ns" + std::to_string(prefixes++);
        out << " xmlns:" << prefix << "=\"";
        WriteEscaped(out, uri, true);
        out << '"';
        written = prefix + ":" + local;
      }
    }
    out << ' ' << written << "=\"";
    WriteEscaped(out, value, true);
    out << '"';
  }
}

}  // namespace

void dom::load(reader& input) {
  std::vector<node> previous;
  previous.swap(m_nodes);
  try {
    std::vector<node_id> open;
    std::string run;  // character data read since the last other node
    auto flushText = [&] {
      if (!open.empty() && !IsBlankText(run)) add_node(open.back(), text_value{run});
      run.clear();
    };
    while (input.read()) {
      switch (input.node_type()) {
        case element: {
          flushText();
          element_value value{input.get_name(), input.get_namespace_uri(), {}};
          for (const auto& [name, text] : input.attributes()) value.attributes[name] = text;
          const node_id id = add_node(open.empty() ? std::nullopt : std::optional<node_id>(open.back()),
                                      std::move(value));
          open.push_back(id);
          // No settings or legend file nests this deep: a deeper one is refused as damaged.
          if (open.size() > kMaxDepth) throw std::runtime_error("xml::dom: elements nested too deeply");
          break;
        }
        case end_element:
          flushText();
          if (open.empty()) throw std::runtime_error("xml::dom: too many tags closed");
          open.pop_back();
          break;
        case text:
        case whitespace:
          run += input.get_value();
          break;
        case comment:
          flushText();
          if (!open.empty()) add_node(open.back(), comment_value{input.get_value()});
          break;
        case processing_instruction:
          flushText();
          if (!open.empty()) add_node(open.back(), processing_instruction_value{input.get_value(), input.get_name()});
          break;
        default:
          break;
      }
    }
    if (m_nodes.empty()) throw std::runtime_error("xml::dom: no root element");
  } catch (...) {
    m_nodes.swap(previous);
    throw;
  }
}

dom::node_id dom::root() const {
  if (m_nodes.empty()) throw std::runtime_error("xml::dom: the document is empty");
  return 0;
}

const dom::element_value* dom::as_element(node_id id) const {
  return std::get_if<element_value>(&m_nodes.at(id).value);
}

std::optional<dom::node_id> dom::find_child(node_id parent, const std::string& name) const {
  for (const node_id child : m_nodes.at(parent).children) {
    const element_value* e = as_element(child);
    if (e && e->name == name) return child;
  }
  return std::nullopt;
}

std::string dom::get_text(node_id id) const {
  std::string out;
  for (const node_id child : m_nodes.at(id).children)
    if (const auto* t = std::get_if<text_value>(&m_nodes[child].value)) out += t->text;
  return out;
}

dom::node_id dom::add_node(std::optional<node_id> parent, value_type value, std::optional<node_id> after) {
  const node_id id = m_nodes.size();
  std::size_t position = 0;
  if (parent) {
    auto& children = m_nodes.at(*parent).children;
    position = children.size();
    if (after && *after < m_nodes.size() && m_nodes[*after].parent == parent) position = m_nodes[*after].position + 1;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), id);
    // The children behind the new one move up by one.
    for (std::size_t i = position + 1; i < children.size(); ++i) ++m_nodes[children[i]].position;
  }
  m_nodes.push_back(node{std::move(value), {}, parent, position});
  return id;
}

dom::node_id dom::add_element(std::optional<node_id> parent, const std::string& name, std::optional<node_id> after) {
  if (!parent && !m_nodes.empty()) throw std::logic_error("xml::dom: the document already has a root element");
  if (parent && !as_element(*parent)) throw std::logic_error("xml::dom: only an element can hold elements");
  return add_node(parent, element_value{name, {}, {}}, after);
}

dom::node_id dom::add_text(node_id parent, const std::string& text) {
  if (!as_element(parent)) throw std::logic_error("xml::dom: only an element can hold text");
  return add_node(parent, text_value{text});
}

void dom::set_attribute(node_id element, const std::string& name, const std::string& value) {
  auto* e = std::get_if<element_value>(&m_nodes.at(element).value);
  if (!e) throw std::logic_error("xml::dom: only an element has attributes");
  e->attributes[name] = value;
}

void dom::write(std::ostream& out) const {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (!m_nodes.empty()) {
    write_tree(out, 0);
    out << '\n';
  }
}

std::string dom::to_string() const {
  std::ostringstream out;
  write(out);
  return out.str();
}

// The tree is walked with a stack of the open elements instead of recursion: a document may nest
// as deep as the reader allows, far deeper than a thread's stack would follow.
void dom::write_tree(std::ostream& out, node_id top) const {
  struct sOpen {
    node_id id;
    std::size_t next;  // the next child to write
    bool onlyMarkup;   // indent the children: the element holds no text
  };
  std::vector<sOpen> open;
  // A line break and the indentation of the given depth; beyond kMaxIndent levels every line is
  // indented alike, so that the layout of a deep document does not grow with the square of its depth.
  const std::string spaces(2 * kMaxIndent, ' ');
  auto newLine = [&](std::size_t depth) {
    out << '\n';
    out.write(spaces.data(), static_cast<std::streamsize>(2 * std::min(depth, kMaxIndent)));
  };
  auto begin = [&](node_id id) {
    const node& n = m_nodes[id];
    if (const auto* t = std::get_if<text_value>(&n.value)) {
      WriteEscaped(out, t->text, false);
      return;
    }
    if (const auto* c = std::get_if<comment_value>(&n.value)) {
      out << "<!--" << c->text << "-->";
      return;
    }
    if (const auto* p = std::get_if<processing_instruction_value>(&n.value)) {
      out << "<?" << p->target;
      if (!p->text.empty()) out << ' ' << p->text;
      out << "?>";
      return;
    }
    static const std::string none;
    const auto& e = std::get<element_value>(n.value);
    WriteStartTag(out, e, open.empty() ? none : std::get<element_value>(m_nodes[open.back().id].value).namespace_uri);
    if (n.children.empty()) {
      out << "/>";
      return;
    }
    out << '>';
    // Indent only where no text is held, so that no character of the text changes.
    bool onlyMarkup = true;
    for (const node_id child : n.children)
      if (std::holds_alternative<text_value>(m_nodes[child].value)) onlyMarkup = false;
    open.push_back({id, 0, onlyMarkup});
  };
  begin(top);
  while (!open.empty()) {
    sOpen& current = open.back();
    const node& n = m_nodes[current.id];
    if (current.next < n.children.size()) {
      if (current.onlyMarkup) newLine(open.size());
      begin(n.children[current.next++]);  // may grow the stack: current is not used after it
    } else {
      if (current.onlyMarkup) newLine(open.size() - 1);
      out << "</" << std::get<element_value>(n.value).name << '>';
      open.pop_back();
    }
  }
}

}  // namespace Vyk::xml
