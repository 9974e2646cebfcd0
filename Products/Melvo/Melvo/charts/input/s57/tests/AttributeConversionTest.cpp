// Attribute texts to typed values by the catalogue's value types.

#include "AttributeConversion.h"

#include <gtest/gtest.h>

#include <limits>

#include "Catalog.h"

namespace {

using Vyk::AttributeList;
using Vyk::AttributeValue;
using Vyk::S57::ConvertAttributeValue;

struct ConversionCase {
  std::string name;
  int valueType;  // 1 E, 2 L, 3 F, 4 I, 5 A, 6 S; 0: code not in the catalogue; 9: bad type
  std::string text;
  AttributeValue expected;  // the value after the call (it starts as int 77)
  int result;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Each case registers its value type under code 500 in the one shared catalogue. The resets keep
// that entry from reaching the next case; UnknownCode, for one, needs code 500 to be absent.
class ConvertAttributeValueTest : public ::testing::TestWithParam<ConversionCase> {
 protected:
  void SetUp() override { Vyk::S57::CCatalog::ResetInstance(); }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }
};

TEST_P(ConvertAttributeValueTest, ConvertsByValueType) {
  const ConversionCase& c = GetParam();
  // GetOrInsert creates the entry, so it must not be called for type 0, which stands for a code
  // the catalogue lacks.
  if (c.valueType != 0) Vyk::S57::CCatalog::Instance()->attributes.GetOrInsert(500).valueType = c.valueType;
  std::pair<const int, AttributeValue> entry(500, int32_t(77));
  EXPECT_EQ(ConvertAttributeValue(entry, c.text), c.result);
  EXPECT_EQ(entry.second, c.expected);
}

// Stands before kCases, which copies it while being initialised.
const AttributeValue kUnchanged = int32_t(77);

// Result 1 keeps a value whose tail was cut: "12m" gives 12. Result 4 rejects the text and leaves
// the 77, except that an empty number or list becomes UnknownValue. In lists, characters other
// than digits and commas drop out before the split, so "1, 2;3" gives 1 and 23, and "-3" gives 3.
// List elements keep their low 16 bits as a signed number: 32768 becomes -32768, while 4294967296
// is refused because it does not fit in 32 bits.
const ConversionCase kCases[] = {
    {"Integer", 4, "12", int32_t(12), 0},
    {"IntegerWithUnit", 4, "12m", int32_t(12), 1},
    {"IntegerWithPlus", 4, "+12", int32_t(12), 0},
    {"IntegerAfterLetter", 4, "m12", kUnchanged, 4},
    {"IntegerWithTrailingMinus", 4, "12-", kUnchanged, 4},
    {"LoneMinus", 1, "-", kUnchanged, 4},
    {"IntegerOutOfRange", 4, "2147483648", kUnchanged, 4},
    {"NegativeInteger", 1, "-2147483648", int32_t(-2147483647 - 1), 0},
    {"EmptyInteger", 1, "", AttributeValue(Vyk::UnknownValue{}), 4},
    {"FloatWithUnit", 3, "2.5m", 2.5f, 1},
    {"FloatLeadingPoint", 3, ".5", 0.5f, 0},
    {"FloatExponent", 3, "1e5", 1e5f, 0},
    {"FloatTrailingECut", 3, "1e", 1.0f, 1},
    {"FloatSecondPoint", 3, "1.2.3", kUnchanged, 4},
    {"FloatWord", 3, "+Infinity", std::numeric_limits<float>::infinity(), 0},
    {"NegativeWordIsCutToItsSign", 3, "-inf", kUnchanged, 4},
    {"FloatBlank", 3, " 1", kUnchanged, 4},
    {"FloatTwoValues", 3, "30,10", kUnchanged, 4},
    {"EmptyFloat", 3, "", AttributeValue(Vyk::UnknownValue{}), 4},
    {"List", 2, "1,2,3", AttributeList{1, 2, 3}, 0},
    {"ListWithBlanksAndSemicolon", 2, "1, 2;3", AttributeList{1, 23}, 0},
    {"ListOfLetters", 2, "abc", AttributeList{}, 0},
    {"ListSignsRemoved", 2, "-3,4", AttributeList{3, 4}, 0},
    {"ListLow16Bits", 2, "32768", AttributeList{-32768}, 0},
    {"ListBeyond32Bits", 2, "4294967296", kUnchanged, 4},
    {"EmptyList", 2, "", AttributeValue(Vyk::UnknownValue{}), 4},
    {"EmptyFreeText", 6, "", std::string(), 0},
    {"CodedString", 5, "GB", std::string("GB"), 0},
    {"UnknownCode", 0, "12", kUnchanged, 6},
    {"UnknownValueType", 9, "12", kUnchanged, 3},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, ConvertAttributeValueTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

}  // namespace
