// CMarkup's navigation keeps its place among a parent's children instead of finding it again
// from the first child. A random walk of every navigation call, elements added on the way, is
// checked step by step against a model that searches from the first child each time.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Markup.h"

namespace {

// The document as the model sees it: elements with a name and the id that tells them apart,
// and the text and comments between them (which no search may stop at).
struct sModelNode {
  bool element = true;
  std::string name;
  std::string id;
  std::vector<int> children;
  int parent = -1;
};

class CModel {
 public:
  int Add(int parent, bool element, const std::string& name, const std::string& id) {
    m_nodes.push_back({element, name, id, {}, parent});
    const int n = static_cast<int>(m_nodes.size()) - 1;
    if (parent >= 0) m_nodes[parent].children.push_back(n);
    return n;
  }

  void ResetPos() { m_parent = m_main = -1; }
  bool FindElem(const std::string& name) {
    if (m_parent < 0) {
      if (m_main >= 0 || !(name.empty() || m_nodes[0].name == name)) return false;
      m_main = 0;
      return true;
    }
    const auto& kids = m_nodes[m_parent].children;
    std::size_t i = 0;
    if (m_main >= 0) {
      while (kids[i] != m_main) ++i;  // from the first child, every time
      ++i;
    }
    for (; i < kids.size(); ++i)
      if (m_nodes[kids[i]].element && (name.empty() || m_nodes[kids[i]].name == name)) {
        m_main = kids[i];
        return true;
      }
    return false;
  }
  bool IntoElem() {
    if (m_main < 0) return false;
    m_parent = m_main, m_main = -1;
    return true;
  }
  bool OutOfElem() {
    if (m_parent < 0) return false;
    m_main = m_parent, m_parent = m_nodes[m_parent].parent;
    return true;
  }
  bool AddElem(const std::string& name) {
    if (m_parent < 0) return false;  // the document has its root already
    m_nodes.push_back({true, name, {}, {}, m_parent});
    const int n = static_cast<int>(m_nodes.size()) - 1;
    auto& kids = m_nodes[m_parent].children;
    auto at = kids.end();
    if (m_main >= 0)
      for (auto it = kids.begin(); it != kids.end(); ++it)
        if (*it == m_main) at = it + 1;
    kids.insert(at, n);
    m_main = n;
    return true;
  }
  std::string TagName() const { return m_main < 0 ? std::string() : m_nodes[m_main].name; }
  std::string Id() const { return m_main < 0 ? std::string() : m_nodes[m_main].id; }

  // Element names in document order, as "name/" for an element and ")" at its end.
  std::string Outline(int node = 0) const {
    std::string out = m_nodes[node].name + "/";
    for (const int child : m_nodes[node].children)
      if (m_nodes[child].element) out += Outline(child);
    return out + ")";
  }

 private:
  std::vector<sModelNode> m_nodes;
  int m_parent = -1, m_main = -1;
};

std::string Outline(CMarkup& xml) {
  std::string out = xml.GetTagName() + "/";
  xml.IntoElem();
  while (xml.FindElem()) out += Outline(xml);
  xml.OutOfElem();
  return out + ")";
}

TEST(Markup, NavigationKeepsItsPlaceAndAnswersAsAScanFromTheFirstChild) {
  // Three levels; names repeat so named and unnamed searches differ, and text and comments
  // stand between the elements.
  std::mt19937 random(29);
  CModel model;
  const char* names[] = {"a", "b", "c"};
  std::string text = "<root id=\"0\">";
  model.Add(-1, true, "root", "0");
  int next = 1;
  for (int i = 0; i < 40; ++i) {
    const std::string name = names[random() % 3], id = std::to_string(next++);
    const int child = model.Add(0, true, name, id);
    text += "<" + name + " id=\"" + id + "\">";
    const int inside = static_cast<int>(random() % 6);
    for (int k = 0; k < inside; ++k) {
      if (random() % 3 == 0) {
        text += k % 2 ? "<!--note-->" : "some text";
        model.Add(child, false, {}, {});
        continue;
      }
      const std::string inner = names[random() % 3], innerId = std::to_string(next++);
      const int grandchild = model.Add(child, true, inner, innerId);
      text += "<" + inner + " id=\"" + innerId + "\">";
      if (random() % 2) {
        const std::string deepest = names[random() % 3], deepestId = std::to_string(next++);
        model.Add(grandchild, true, deepest, deepestId);
        text += "<" + deepest + " id=\"" + deepestId + "\"/>";
      }
      text += "</" + inner + ">";
    }
    text += "</" + name + ">";
    if (i % 4 == 0) {
      text += "<!-- between -->";
      model.Add(0, false, {}, {});
    }
  }
  text += "</root>";

  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc(text));
  int added = 0;
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(random() % 100);
    bool got = false, expected = false;
    std::string what;
    if (op < 35) {
      what = "FindElem()";
      got = xml.FindElem(), expected = model.FindElem({});
    } else if (op < 60) {
      const std::string name = names[random() % 3];
      what = "FindElem(" + name + ")";
      got = xml.FindElem(name), expected = model.FindElem(name);
    } else if (op < 75) {
      what = "IntoElem";
      got = xml.IntoElem(), expected = model.IntoElem();
    } else if (op < 92) {
      what = "OutOfElem";
      got = xml.OutOfElem(), expected = model.OutOfElem();
    } else if (op < 97) {
      const std::string name = "added" + std::to_string(added++);
      what = "AddElem(" + name + ")";
      got = xml.AddElem(name), expected = model.AddElem(name);
    } else {
      what = "ResetPos";
      xml.ResetPos();
      model.ResetPos();
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    ASSERT_EQ(got, expected);
    ASSERT_EQ(xml.GetTagName(), model.TagName());
    ASSERT_EQ(xml.GetAttribute("id"), model.Id());
  }
  EXPECT_GT(added, 100);
  // The elements added in the middle of the children stand where they were put.
  xml.ResetPos();
  ASSERT_TRUE(xml.FindElem());
  EXPECT_EQ(Outline(xml), model.Outline());
  CMarkup reread;
  ASSERT_TRUE(reread.SetDoc(xml.GetDoc()));
  ASSERT_TRUE(reread.FindElem());
  EXPECT_EQ(Outline(reread), model.Outline());
}

}  // namespace
