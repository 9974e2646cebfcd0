#pragma once
// CMarkup: a navigation class over the XML document tree, in the manner of the CMarkup kit the
// Windows program was built on. It keeps a position in the document (the parent element whose
// children are searched, and the main element found last among them) and offers the few
// operations the program uses: set and get the document text, find the next element, go into
// and out of an element, add an element, read an element's text and attributes.
//
// It sits beside the XML reader it builds on rather than under Platform/, because it is made
// of the foundation's own document tree.

#include <optional>
#include <string>

#include "XmlDom.h"

class CMarkup {
 public:
  CMarkup() = default;
  virtual ~CMarkup() = default;

  // Parses the text (UTF-8) as the new document; false, with the old document and position
  // kept, when it is not well formed. The position is reset to the top level.
  bool SetDoc(const std::string& text);
  // The document as XML text (UTF-8, with a declaration); empty for an empty document.
  std::string GetDoc() const;
  bool IsEmpty() const { return m_doc.empty(); }
  // Makes the document empty.
  void ClearDoc();

  // Back to the top level, before the root element.
  void ResetPos();
  // Finds the next element after the main position among the parent's children (any element
  // for an empty name, else one with exactly that local name) and makes it the main position.
  // Not found: false, the position unchanged.
  bool FindElem(const std::string& name = {});
  // The main element becomes the parent; the search starts again at its first child.
  bool IntoElem();
  // The parent becomes the main position again.
  bool OutOfElem();
  // Adds an element behind the main position (at the end without one) and makes it the main
  // position; with text, the element holds that text. At the top level only a first (root)
  // element can be added.
  bool AddElem(const std::string& name, const std::string& text = {});

  // The local name, the text and an attribute (empty when absent) of the main element.
  std::string GetTagName() const;
  std::string GetData() const;
  std::string GetAttribute(const std::string& name) const;
  // Sets (adds or replaces) an attribute of the main element; false without one.
  bool SetAttribute(const std::string& name, const std::string& value);

 protected:
  Vyk::xml::dom m_doc;
  std::optional<Vyk::xml::dom::node_id> m_parent;  // none: the top level
  std::optional<Vyk::xml::dom::node_id> m_main;    // none: before the first child
};
