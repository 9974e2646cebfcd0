#pragma once
// A small XML document tree built from the pull reader in one pass. Node 0 is the root
// element; every node lists its children in document order. Besides reading, the tree can grow
// (elements and text added) and be written back out as XML text, which the navigation class
// CMarkup builds on.

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace Vyk::xml {

class reader;

class dom {
 public:
  using node_id = std::size_t;

  struct element_value {
    std::string name;           // local name
    std::string namespace_uri;  // empty without a namespace
    // Qualified attribute name (as the reader names it: "uri|local" in a namespace) to value.
    std::map<std::string, std::string> attributes;
  };
  struct processing_instruction_value {
    std::string text;
    std::string target;  // kept so the instruction can be written back
  };
  struct comment_value {
    std::string text;
  };
  struct text_value {
    std::string text;
  };
  // The alternatives in their fixed order: 0 element, 1 processing instruction, 2 comment, 3 text.
  using value_type = std::variant<element_value, processing_instruction_value, comment_value, text_value>;

  struct node {
    value_type value;
    std::vector<node_id> children;
    std::optional<node_id> parent;
    std::size_t position = 0;  // the node's index in its parent's children (0 for the root)
  };

  // Replaces the tree with the document the reader delivers. Runs of character data (expat
  // delivers them in pieces) become one text node; a run made only of blanks, tabs and line
  // ends is layout and is dropped. Text, comments and processing instructions outside the root
  // are dropped. Throws the reader's errors, and std::runtime_error "xml::dom: too many tags
  // closed", "xml::dom: no root element" or, beyond 10000 levels of elements, "xml::dom:
  // elements nested too deeply". On an error the previous tree stays.
  void load(reader& input);
  void clear() { m_nodes.clear(); }
  bool empty() const { return m_nodes.empty(); }
  std::size_t size() const { return m_nodes.size(); }

  // Node 0; std::runtime_error "xml::dom: the document is empty" when there is none.
  node_id root() const;
  const node& at(node_id id) const { return m_nodes.at(id); }
  // The element value of a node, or null for another kind.
  const element_value* as_element(node_id id) const;

  // The first child element with that local name, in document order.
  std::optional<node_id> find_child(node_id parent, const std::string& name) const;
  // The texts of the node's text children joined in order; other children are skipped.
  std::string get_text(node_id id) const;

  // Growing the tree. Without a parent the element becomes the root (only on an empty tree).
  // after: the new element goes behind that child of parent; without it, at the end.
  node_id add_element(std::optional<node_id> parent, const std::string& name,
                      std::optional<node_id> after = std::nullopt);
  node_id add_text(node_id parent, const std::string& text);
  void set_attribute(node_id element, const std::string& name, const std::string& value);

  // Writes the document as UTF-8 XML with a declaration. Elements that hold only elements are
  // indented (two blanks a level, at most 32 levels deep); an element that holds text is written
  // on one line, so its text stays as it was. Any depth the reader accepts can be written.
  void write(std::ostream& out) const;
  std::string to_string() const;

 private:
  node_id add_node(std::optional<node_id> parent, value_type value, std::optional<node_id> after = std::nullopt);
  void write_tree(std::ostream& out, node_id top) const;

  std::vector<node> m_nodes;
};

}  // namespace Vyk::xml
