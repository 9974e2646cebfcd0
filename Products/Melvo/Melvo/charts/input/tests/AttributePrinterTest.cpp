// Attribute values written as text through the catalogue's enumeration texts.

#include "AttributePrinter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Catalog.h"

namespace {

using Vyk::AttributeList;
using Vyk::AttributeValue;

// Each test gets a fresh catalogue singleton holding two attributes: 75, a list type with five
// texts, and 116, free text without any. Code 999 is left out on purpose, for the cases without an
// entry. The reset in TearDown keeps these entries from reaching other tests in the same process.
class AttributePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    auto& desc = Vyk::S57::CCatalog::Instance()->attributes.GetOrInsert(75);
    desc.valueType = Vyk::S57::ValueTypeList;
    // Texts are numbered from 1, so 1 gives "white" and 5 "blue", while 0 and 6 have none.
    desc.enumerations = {"white", "black", "red", "green", "blue"};
    Vyk::S57::CCatalog::Instance()->attributes.GetOrInsert(116).valueType = Vyk::S57::ValueTypeFreeText;
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }
  static std::string Print(int code, const AttributeValue& value) {
    std::ostringstream out;
    Vyk::S57::PrintAttribute(out, std::pair<const int, AttributeValue>(code, value));
    return out.str();
  }
};

// Values without a text fall back differently: a lone 6 prints as its number, but the 9 inside a
// list becomes "!(UNKNOWN VALUE)!". Zero stays a number in both forms.
TEST_F(AttributePrinterTest, ValuesByKind) {
  struct Case {
    const char* name;
    int code;
    AttributeValue value;
    const char* expected;
  } cases[] = {
      {"list with an item past the texts", 75, AttributeList{1, 2, 9}, "white, black, !(UNKNOWN VALUE)!"},
      {"list with zero and negative items", 75, AttributeList{0, -1, 5}, "0, -1, blue"},
      {"enumerated int", 75, int32_t(3), "red"},
      {"enumerated zero", 75, int32_t(0), "0"},
      {"int past the texts", 75, int32_t(6), "6"},
      {"code without entry", 999, int32_t(2), "2"},
      {"list of a code without entry", 999, AttributeList{1, 2}, "1, 2"},
      {"code without texts", 116, int32_t(2), "2"},
      {"float", 116, 2.5f, "2.5"},
      {"text", 116, std::string("Dover"), "Dover"},
      {"unknown", 75, AttributeValue(Vyk::UnknownValue{}), "<!UNKNOWN!>"},
      {"deleted", 75, AttributeValue(Vyk::DeletedValue{}), "<DELETED>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Print(c.code, c.value), c.expected);
  }
  std::ostringstream out;
  // This printer takes no attribute code, so it looks up no texts, and it separates with a bare
  // comma.
  Vyk::S57::PrintAttributeList(out, AttributeList{1, -2, 3});
  EXPECT_EQ(out.str(), "1,-2,3");
}

}  // namespace
