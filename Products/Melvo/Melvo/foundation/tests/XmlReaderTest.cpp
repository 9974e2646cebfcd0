// The XML pull reader and the document tree built from it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "XmlDom.h"
#include "XmlReader.h"

using namespace Vyk::xml;

namespace {

struct sSeen {
  int type;
  std::string name;
  std::string value;
  int depth;
  bool operator==(const sSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const sSeen& s) {
  return out << "{" << s.type << ", '" << s.name << "', '" << s.value << "', " << s.depth << "}";
}

std::vector<sSeen> ReadAll(const std::string& xml, const std::string& encoding = {}) {
  std::istringstream in(xml);
  reader r(in, encoding);
  std::vector<sSeen> seen;
  while (r.read()) seen.push_back({r.node_type(), r.get_name(), r.get_value(), r.depth()});
  return seen;
}

dom Load(const std::string& xml) {
  std::istringstream in(xml);
  reader r(in);
  dom d;
  d.load(r);
  return d;
}

TEST(XmlReader, NodeSequenceOfASmallDocument) {
  const auto seen = ReadAll(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- c --><root a=\"1\"><empty/><?pi data?>text</root>");
  const std::vector<sSeen> expected = {
      {xml_declaration, "xml", "version=\"1.0\" encoding=\"UTF-8\"", 0},
      {comment, "", " c ", 0},
      {element, "root", "", 1},
      {element, "empty", "", 2},  // a self-closing tag: start, then end, depth restored
      {end_element, "empty", "", 1},
      {processing_instruction, "pi", "data", 1},
      {text, "", "text", 1},
      {end_element, "root", "", 0},
  };
  EXPECT_EQ(seen, expected);
}

TEST(XmlReader, DeclarationValueLeavesOutWhatWasNotDeclared) {
  EXPECT_EQ(ReadAll("<?xml version=\"1.0\"?><a/>").front().value, "version=\"1.0\"");
}

TEST(XmlReader, AttributesByIndexAndByName) {
  std::istringstream in("<a x=\"1\" y=\"two\" xmlns:p=\"urn:p\" p:z=\"3\"/>");
  reader r(in);
  ASSERT_TRUE(r.read());
  ASSERT_TRUE(r.has_attributes());
  EXPECT_EQ(r.attribute_count(), 3u);
  EXPECT_EQ(r.get_attribute("y"), "two");
  EXPECT_EQ(r.get_attribute("urn:p|z"), "3");  // namespaced attributes keep expat's form
  EXPECT_THROW(r.get_attribute("missing"), reader::attribute_out_of_range);
  EXPECT_EQ(r.lookup_namespace("p"), "urn:p");
  EXPECT_EQ(r.lookup_namespace("xml"), "http://www.w3.org/XML/1998/namespace");
  ASSERT_TRUE(r.move_to_attribute(1));
  EXPECT_EQ(r.node_type(), attribute);
  EXPECT_EQ(r.get_name(), "y");
  EXPECT_EQ(r.get_value(), "two");
  EXPECT_FALSE(r.move_to_attribute(3));
}

TEST(XmlReader, NamespacedElementNames) {
  std::istringstream in("<a xmlns=\"urn:x\"><b/></a>");
  reader r(in);
  ASSERT_TRUE(r.read());
  EXPECT_EQ(r.get_name(), "a");
  EXPECT_EQ(r.get_namespace_uri(), "urn:x");
  EXPECT_EQ(r.get_qualified_name(), "urn:x:a");
}

TEST(XmlReader, EncodingOverridesTheDeclaration) {
  // "\xE9" is é in Latin-1; declared as UTF-8 it is malformed.
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>";
  EXPECT_THROW(ReadAll(doc), reader::parse_error);
  const auto seen = ReadAll(doc, "ISO-8859-1");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].value, "\xC3\xA9");
}

TEST(XmlReader, MalformedInputThrowsWithLineAndColumn) {
  struct sCase {
    const char* xml;
    int line;
    int column;
  };
  for (const sCase& c : {sCase{"<a>\n  <b></c>\n</a>", 2, 7}, sCase{"<a>\n<b x=1/></a>", 2, 5}}) {
    SCOPED_TRACE(c.xml);
    std::istringstream in(c.xml);
    reader r(in);
    try {
      while (r.read()) {
      }
      FAIL() << "no error";
    } catch (const reader::parse_error& e) {
      EXPECT_STREQ(e.what(), "xml parse error");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.column(), c.column);
    }
    EXPECT_THROW(r.read(), reader::parse_error);  // stays failed
  }
}

// Input whose length is a whole number of reader buffers must still be finished, so that an
// unclosed document is reported.
TEST(XmlReader, UnclosedDocumentOfExactlyOneBufferIsAnError) {
  std::string doc = "<a><b>";
  doc += std::string(1024 - doc.size() - 4, 'x');
  doc += "</b>";
  ASSERT_EQ(doc.size(), 1024u);
  std::istringstream in(doc);
  reader r(in);
  dom d;
  EXPECT_THROW(d.load(r), reader::parse_error);

  std::string closed = "<a>" + std::string(2048 - 7, 'y') + "</a>";
  ASSERT_EQ(closed.size(), 2048u);
  const dom ok = Load(closed);
  EXPECT_EQ(ok.get_text(ok.root()).size(), 2048u - 7);
}

// Nodes that precede a fault are handed out first, in order; the error follows them.
TEST(XmlReader, NodesBeforeAFaultComeBeforeTheError) {
  std::istringstream in("<a><b/>text<!--c--></x>");
  reader r(in);
  std::vector<sSeen> seen;
  EXPECT_THROW(
      {
        while (r.read()) seen.push_back({r.node_type(), r.get_name(), r.get_value(), r.depth()});
      },
      reader::parse_error);
  const std::vector<sSeen> expected = {
      {element, "a", "", 1}, {element, "b", "", 2}, {end_element, "b", "", 1},
      {text, "", "text", 1}, {comment, "", "c", 1},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(r.node_type(), none);
  EXPECT_THROW(r.read(), reader::parse_error);
}

// A prefix declared again and again within one buffer of input: each element sees its own
// declaration, never one made further on.
TEST(XmlReader, NamespaceDeclarationsTakeEffectWithTheirElement) {
  std::string doc = "<r xmlns:p=\"urn:0\">";
  for (int i = 1; i <= 40; ++i) doc += "<p:e xmlns:p=\"urn:" + std::to_string(i) + "\"/>";
  doc += "</r>";
  ASSERT_LT(doc.size(), 1024u);
  std::istringstream in(doc);
  reader r(in);
  ASSERT_TRUE(r.read());
  EXPECT_EQ(r.lookup_namespace("p"), "urn:0");
  for (int i = 1; i <= 40; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(r.read());
    ASSERT_EQ(r.node_type(), element);
    EXPECT_EQ(r.get_namespace_uri(), "urn:" + std::to_string(i));
    EXPECT_EQ(r.lookup_namespace("p"), "urn:" + std::to_string(i));
    ASSERT_TRUE(r.read());
    EXPECT_EQ(r.node_type(), end_element);
  }
}

// Entities that hold markup and other entities expand in document order.
TEST(XmlDom, NestedEntitiesExpandInOrder) {
  const dom d = Load(
      "<!DOCTYPE r [<!ENTITY a \"x<i/>y\"><!ENTITY b \"1&a;2&a;3\">]>"
      "<r>&b;z</r>");
  const auto& kids = d.at(d.root()).children;
  ASSERT_EQ(kids.size(), 5u);
  const char* texts[] = {"1x", nullptr, "y2x", nullptr, "y3z"};
  for (std::size_t k = 0; k < kids.size(); ++k) {
    SCOPED_TRACE(k);
    if (texts[k]) EXPECT_EQ(std::get<dom::text_value>(d.at(kids[k]).value).text, texts[k]);
    else EXPECT_EQ(d.as_element(kids[k])->name, "i");
  }
}

// Nine levels of entities, each holding ten references to the one below, the lowest holding
// the given text, referred to once in the root on line 14 at column 8.
std::string EntityBomb(const std::string& lowest, int levels = 9) {
  std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e0 \"" + lowest + "\">\n";
  for (int level = 1; level <= levels; ++level) {
    doc += "<!ENTITY e" + std::to_string(level) + " \"";
    for (int k = 0; k < 10; ++k) doc += "&e" + std::to_string(level - 1) + ";";
    doc += "\">\n";
  }
  for (int level = levels; level < 9; ++level) doc += "\n";
  return doc + "]>\n<r>text &e" + std::to_string(levels) + ";</r>\n";
}

// Nested entities that hold markup are read whole. (Stopping expat at every node and resuming
// it inside the entities refused this well-formed document as "recursive".)
TEST(XmlDom, ThreeLevelsOfEntitiesHoldingMarkupAreRead) {
  const dom d = Load(EntityBomb("<i/>", 3));
  EXPECT_EQ(d.at(d.root()).children.size(), 1001u);  // the text, then 1000 elements
  EXPECT_EQ(d.get_text(d.root()), "text ");
}

// Documents whose entities expand a thousand million times are refused where the expansion
// starts, holding little on the way, and the parser's memory is freed with the reader: the
// sanitizer build's leak check at exit watches these (stopping expat at every node lost memory
// inside it here).
TEST(XmlReader, EntityAmplificationIsRefusedWithoutLeaking) {
  struct sCase {
    const char* name;
    const char* lowest;
  };
  for (const sCase& c : {sCase{"text", "lol"}, sCase{"markup", "<i/>"}}) {
    SCOPED_TRACE(c.name);
    const std::string doc = EntityBomb(c.lowest);
    {
      std::istringstream in(doc);
      reader r(in);
      dom d;
      try {
        d.load(r);
        ADD_FAILURE() << "expanded";
      } catch (const reader::parse_error& e) {
        EXPECT_EQ(e.line(), 14);
        EXPECT_EQ(e.column(), 8);  // the reference &e9;
      }
    }
    std::istringstream in(doc);
    reader r(in);
    std::size_t nodes = 0;
    EXPECT_THROW(
        {
          while (r.read()) {
            if (nodes++ == 1) {
              EXPECT_EQ(r.get_name(), "r");
            }
          }
        },
        reader::parse_error);
    EXPECT_LT(nodes, 300000u);
  }
}

TEST(XmlReader, EmptyInputIsAnError) { EXPECT_THROW(ReadAll(""), reader::parse_error); }

TEST(XmlDom, MixedContentKeepsOrderAndGetTextJoinsTexts) {
  const dom d = Load("<!-- before --><a>x<!--c-->y<?p q?></a>");
  const auto root = d.root();
  ASSERT_NE(d.as_element(root), nullptr);
  EXPECT_EQ(d.as_element(root)->name, "a");
  const auto& kids = d.at(root).children;
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(d.at(kids[0]).value.index(), 3u);
  EXPECT_EQ(std::get<dom::comment_value>(d.at(kids[1]).value).text, "c");
  EXPECT_EQ(d.at(kids[2]).value.index(), 3u);
  EXPECT_EQ(std::get<dom::processing_instruction_value>(d.at(kids[3]).value).text, "q");
  EXPECT_EQ(d.get_text(root), "xy");
}

TEST(XmlDom, TextSplitAroundAnEntityOrALineEndIsOneNode) {
  const dom d = Load("<a>fish &amp; chips\n  and peas</a>");
  const auto& kids = d.at(d.root()).children;
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(std::get<dom::text_value>(d.at(kids[0]).value).text, "fish & chips\n  and peas");
}

TEST(XmlDom, LayoutWhitespaceIsDropped) {
  const dom d = Load("<a>\n  <b k=\"v\">t</b>\n  <c/>\n</a>");
  EXPECT_EQ(d.at(d.root()).children.size(), 2u);
  const auto b = d.find_child(d.root(), "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(d.as_element(*b)->attributes.at("k"), "v");
  EXPECT_EQ(d.get_text(*b), "t");
  EXPECT_FALSE(d.find_child(d.root(), "t"));
}

TEST(XmlDom, DefaultNamespaceFindChildMatchesLocalName) {
  const dom d = Load("<a xmlns=\"urn:n\"><b/></a>");
  EXPECT_EQ(d.as_element(d.root())->namespace_uri, "urn:n");
  const auto b = d.find_child(d.root(), "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(d.as_element(*b)->name, "b");
  EXPECT_EQ(d.as_element(*b)->namespace_uri, "urn:n");
}

TEST(XmlDom, AbsurdNestingIsRefusedAndTheOldTreeStays) {
  dom d = Load("<old/>");
  std::string deep;
  for (int i = 0; i < 10001; ++i) deep += "<a>";
  for (int i = 0; i < 10001; ++i) deep += "</a>";
  std::istringstream in(deep);
  reader r(in);
  EXPECT_THROW(d.load(r), std::runtime_error);
  EXPECT_EQ(d.as_element(d.root())->name, "old");
}

// Runs the body on a thread with a 1 MB stack, where a walk that recursed once per level of a
// deep document would overflow.
void OnSmallStack(void (*body)()) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* f) -> void* {
                  reinterpret_cast<void (*)()>(f)();
                  return nullptr;
                },
                reinterpret_cast<void*>(body)),
            0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// The deepest document the reader accepts is read, written, copied and read back.
TEST(XmlDom, DeepestAcceptedDocumentIsWrittenBackOnASmallStack) {
  OnSmallStack([] {
    constexpr int kDepth = 10000;
    std::string deep;
    for (int i = 0; i < kDepth; ++i) deep += "<a n=\"" + std::to_string(i) + "\">";
    deep += "<!--c-->";
    for (int i = 0; i < kDepth; ++i) deep += "</a>";
    const dom d = Load(deep);
    ASSERT_EQ(d.size(), static_cast<std::size_t>(kDepth) + 1);
    const std::string written = d.to_string();
    // Indentation stops growing 32 levels down, so the text grows with the depth, not its square.
    EXPECT_LT(written.size(), 2u * kDepth * (64 + 20));
    EXPECT_NE(written.find("\n" + std::string(64, ' ') + "<a n=\"9999\">"), std::string::npos);
    EXPECT_EQ(written.find(std::string(65, ' ')), std::string::npos);
    const dom copy = d;
    const dom back = Load(written);
    ASSERT_EQ(back.size(), d.size());
    dom::node_id id = back.root();
    for (int level = 0; level < kDepth; ++level) {
      ASSERT_EQ(back.as_element(id)->attributes.at("n"), std::to_string(level));
      ASSERT_EQ(back.at(id).children.size(), 1u);
      id = back.at(id).children.front();
    }
    EXPECT_EQ(std::get<dom::comment_value>(back.at(id).value).text, "c");
    EXPECT_EQ(back.to_string(), written);
    EXPECT_EQ(copy.to_string(), written);
  });
}

TEST(XmlDom, EmptyTreeHasNoRoot) {
  dom d;
  EXPECT_THROW(d.root(), std::runtime_error);
}

TEST(XmlDom, WrittenTreeReadsBackTheSame) {
  dom d;
  const auto root = d.add_element(std::nullopt, "settings");
  const auto first = d.add_element(root, "name");
  d.add_text(first, "a < b & \"c\"");
  const auto second = d.add_element(root, "first", std::nullopt);
  d.set_attribute(second, "value", "x\ty\"z\n");
  const auto middle = d.add_element(root, "middle", first);  // behind "name"
  (void)middle;
  const std::string text = d.to_string();
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<settings>\n"
            "  <name>a &lt; b &amp; \"c\"</name>\n"
            "  <middle/>\n"
            "  <first value=\"x&#9;y&quot;z&#10;\"/>\n"
            "</settings>\n");
  const dom back = Load(text);
  EXPECT_EQ(back.get_text(*back.find_child(back.root(), "name")), "a < b & \"c\"");
  EXPECT_EQ(back.as_element(*back.find_child(back.root(), "first"))->attributes.at("value"), "x\ty\"z\n");
  EXPECT_THROW(d.add_element(std::nullopt, "second-root"), std::logic_error);
}

}  // namespace

namespace {

// Damaged documents (bytes flipped, cut, doubled) must end in an error or a tree, never in a
// crash or a hang.
TEST(XmlDom, DamagedDocumentsFailCleanly) {
  const std::string good =
      "<?xml version=\"1.0\"?>\n<COLORLEGEND Version=\"2\" xmlns:p=\"urn:p\">\n"
      "  <SEGMENT From=\"0\" To=\"5\" p:Colour=\"#FF0000\">shallow &amp; <![CDATA[<raw>]]></SEGMENT>\n"
      "  <!-- note --><?pi x?><TEXT Size=\"10\"/>\n</COLORLEGEND>\n";
  std::mt19937 random(20261217);
  const std::string alphabet = "<>/&;\"'=![]?-: \nax\xC3\xFF";
  int trees = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string doc = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % doc.size();
      switch (random() % 3) {
        case 0: doc[at] = alphabet[random() % alphabet.size()]; break;
        case 1: doc.erase(at, 1 + random() % 8); break;
        default: doc.insert(at, doc.substr(at, random() % 16)); break;
      }
      if (doc.empty()) doc = "<";
    }
    std::istringstream in(doc);
    reader r(in);
    dom d;
    try {
      d.load(r);
      ++trees;
      // What the tree writes reads back into a tree that writes the same text.
      const std::string written = d.to_string();
      std::istringstream again(written);
      reader r2(again);
      dom d2;
      ASSERT_NO_THROW(d2.load(r2)) << written;
      EXPECT_EQ(d2.to_string(), written);
    } catch (const reader::parse_error&) {
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_GT(trees, 0);
}

}  // namespace
