#include "Markup.h"

#include <sstream>
#include <stdexcept>

#include "XmlReader.h"

using Vyk::xml::dom;

bool CMarkup::SetDoc(const std::string& text) {
  std::istringstream input(text);
  dom parsed;
  try {
    // The document class hands the parser UTF-8 whatever the text declares (files are
    // converted to UTF-8 when they are read).
    Vyk::xml::reader reader(input, "UTF-8");
    parsed.load(reader);
  } catch (const std::exception&) {
    return false;
  }
  m_doc = std::move(parsed);
  ResetPos();
  return true;
}

std::string CMarkup::GetDoc() const { return m_doc.empty() ? std::string() : m_doc.to_string(); }

void CMarkup::ClearDoc() {
  m_doc.clear();
  ResetPos();
}

void CMarkup::ResetPos() {
  m_parent.reset();
  m_main.reset();
}

bool CMarkup::FindElem(const std::string& name) {
  if (m_doc.empty()) return false;
  if (!m_parent) {
    // At the top level the root element is the only element.
    if (m_main) return false;
    const auto* root = m_doc.as_element(m_doc.root());
    if (!name.empty() && root->name != name) return false;
    m_main = m_doc.root();
    return true;
  }
  // The search goes on from the main position, which the tree knows the index of: a walk over
  // all of a parent's children is linear in their number.
  const auto& children = m_doc.at(*m_parent).children;
  for (std::size_t i = m_main ? m_doc.at(*m_main).position + 1 : 0; i < children.size(); ++i) {
    const auto* e = m_doc.as_element(children[i]);
    if (e && (name.empty() || e->name == name)) {
      m_main = children[i];
      return true;
    }
  }
  return false;
}

bool CMarkup::IntoElem() {
  if (!m_main) return false;
  m_parent = m_main;
  m_main.reset();
  return true;
}

bool CMarkup::OutOfElem() {
  if (!m_parent) return false;
  m_main = m_parent;
  m_parent = m_doc.at(*m_parent).parent;
  return true;
}

bool CMarkup::AddElem(const std::string& name, const std::string& text) {
  if (name.empty()) return false;
  dom::node_id id;
  if (!m_parent) {
    if (!m_doc.empty()) return false;
    id = m_doc.add_element(std::nullopt, name);
  } else {
    id = m_doc.add_element(m_parent, name, m_main);
  }
  if (!text.empty()) m_doc.add_text(id, text);
  m_main = id;
  return true;
}

std::string CMarkup::GetTagName() const {
  if (!m_main) return {};
  const auto* e = m_doc.as_element(*m_main);
  return e ? e->name : std::string();
}

std::string CMarkup::GetData() const { return m_main ? m_doc.get_text(*m_main) : std::string(); }

std::string CMarkup::GetAttribute(const std::string& name) const {
  if (!m_main) return {};
  const auto* e = m_doc.as_element(*m_main);
  if (!e) return {};
  const auto it = e->attributes.find(name);
  return it == e->attributes.end() ? std::string() : it->second;
}

bool CMarkup::SetAttribute(const std::string& name, const std::string& value) {
  if (!m_main || name.empty() || !m_doc.as_element(*m_main)) return false;
  m_doc.set_attribute(*m_main, name, value);
  return true;
}
