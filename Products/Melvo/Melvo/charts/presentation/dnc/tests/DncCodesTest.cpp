/*
 * Checks the numbering of feature and attribute codes, the reader of the text abbreviation file
 * and the entry of the codes into the S-57 catalog. The reader and the catalog entry write to one
 * process-wide catalog, so the tests that fill it reset it before and after. The abbreviation
 * tests write a small file, run the reader on it and look at the attribute descriptors it left in
 * that catalog.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Catalog.h"
#include "DncCodes.h"
#include "DncErrors.h"
#include "DncTestSupport.h"
#include "FileException.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

TEST(DncCodeTables, LookupsBothWays) {
  // Lookups match the whole text and its case: a prefix, a trailing blank or the other case gives
  // -1, and a code outside the tables gives an empty text.
  EXPECT_EQ(DncAttributeCodeFromName("exs"), 70024);
  EXPECT_EQ(DncAttributeCodeFromName("EXS"), -1);
  EXPECT_EQ(DncAttributeCodeFromName("ex"), -1);
  EXPECT_EQ(DncAttributeCodeFromName("exs "), -1);
  EXPECT_EQ(DncAttributeCodeFromName("acc"), 70000);
  EXPECT_EQ(DncAttributeCodeFromName("ccc"), 70009);
  EXPECT_EQ(DncAttributeCodeFromName("col"), 70012);
  EXPECT_EQ(DncAttributeCodeFromName("mcc"), 70042);
  EXPECT_EQ(DncAttributeCodeFromName("psc"), 70050);
  EXPECT_EQ(DncAttributeCodeFromName("wtc"), 70073);
  EXPECT_EQ(DncFeatureCodeFromText("BC020"), 2142);
  EXPECT_EQ(DncFeatureCodeFromText("BC040"), 2143);
  EXPECT_EQ(DncFeatureCodeFromText("AA010"), 2000);
  EXPECT_EQ(DncFeatureCodeFromText("ZD040"), 2313);
  EXPECT_EQ(DncFeatureCodeFromText("bc020"), -1);
  EXPECT_EQ(DncFeatureCode(2313), "ZD040");
  EXPECT_EQ(DncFeatureCode(2142), "BC020");
  // Codes at the row boundaries of the table: a slip of one entry shows here.
  EXPECT_EQ(DncFeatureCode(2120), "BA060");
  EXPECT_EQ(DncFeatureCode(2219), "BJ100");
  EXPECT_EQ(DncFeatureCode(2300), "SA030");
  EXPECT_EQ(DncAttributeName(69999), "");
  EXPECT_EQ(DncAttributeName(70074), "");
  EXPECT_EQ(DncAttributeName(70024), "exs");
  EXPECT_EQ(DncFeatureCode(1999), "");
  EXPECT_EQ(DncFeatureCode(2314), "");
}

TEST(DncCodeTables, TablesSortedDistinctAndRoundTrip) {
  EXPECT_TRUE(std::is_sorted(DncFeatureCodes.begin(), DncFeatureCodes.end()));
  // Finding no equal neighbours proves the codes distinct only because the line before has shown
  // them sorted.
  EXPECT_EQ(std::adjacent_find(DncFeatureCodes.begin(), DncFeatureCodes.end()), DncFeatureCodes.end());
  EXPECT_TRUE(std::is_sorted(DncAttributeNames.begin(), DncAttributeNames.end()));
  // The round trip also shows that attribute names are distinct: if two codes shared a name, the
  // reverse lookup could return only one of them. The size assertion ends the test at the first
  // code without a proper text.
  for (int32_t code = 2000; code <= 2313; ++code) {
    SCOPED_TRACE(code);
    ASSERT_EQ(DncFeatureCode(code).size(), 5u);
    EXPECT_EQ(DncFeatureCodeFromText(DncFeatureCode(code)), code);
  }
  for (int32_t code = 70000; code <= 70073; ++code) {
    SCOPED_TRACE(code);
    ASSERT_EQ(DncAttributeName(code).size(), 3u);
    EXPECT_EQ(DncAttributeCodeFromName(DncAttributeName(code)), code);
  }
}

class TextAbbreviations : public ::testing::Test {
 protected:
  void SetUp() override { S57::CCatalog::ResetInstance(); }
  void TearDown() override { S57::CCatalog::ResetInstance(); }
  // Uses one file name throughout, so a second call within a test replaces the earlier file.
  std::string Write(const std::string& text) {
    const std::string path = folder.File("TEXTABBR.TXT");
    Vyk::Test::WriteText(path, text);
    return path;
  }
  // Gives null for an absent code, which lets a test assert on it before looking into the
  // descriptor.
  static const S57::AttributeDesc* Desc(uint32_t code) {
    const auto& table = S57::CCatalog::Instance()->attributes;
    return table.Has(code) ? &table.At(code) : nullptr;
  }
  Vyk::Test::CTempFolder folder{"dnctextabbr"};
};

TEST_F(TextAbbreviations, FixtureFillsTheThreeAttributes) {
  ReadTextAbbreviations(Vyk::Test::DncFixture("TEXTABBR.TXT"));
  ASSERT_NE(Desc(70009), nullptr);
  EXPECT_EQ(Desc(70009)->valueType, S57::ValueTypeEnumerated);
  // Value numbers start at 1 and gaps are filled with empty texts: value 3, "red", is at index 2
  // and value 2 is blank.
  EXPECT_EQ(Desc(70009)->enumerations, (std::vector<std::string>{"light one", "", "red"}));
  ASSERT_NE(Desc(70050), nullptr);
  EXPECT_EQ(Desc(70050)->enumerations, (std::vector<std::string>{"", "psc two"}));
  ASSERT_NE(Desc(70042), nullptr);
  EXPECT_EQ(Desc(70042)->enumerations, (std::vector<std::string>{"", "", "", "mcc four"}));
  // The line "1" (one character) is a value line with one field: the reading ends there.
  EXPECT_EQ(Desc(0), nullptr);
}

// One input file and the descriptor expected from it. In "h\n;\n1x\n3|red\n" the header ends at
// ";", the line "1x" selects category 1, which is attribute 70009, and "3|red" makes the list {"",
// "", "red"}. Categories 2 and 3 lead to 70050 and 70042; a value before any category line goes to
// code 0, with value type 0.
struct AbbreviationCase {
  const char* name;
  const char* text;
  uint32_t code;
  std::vector<std::string> texts;
  int32_t valueType;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const AbbreviationCase& c, std::ostream* os) { *os << c.name; }


class TextAbbreviationCases : public TextAbbreviations, public ::testing::WithParamInterface<AbbreviationCase> {};

TEST_P(TextAbbreviationCases, FillsTheDescriptor) {
  const AbbreviationCase& c = GetParam();
  ReadTextAbbreviations(Write(c.text));
  const S57::AttributeDesc* desc = Desc(c.code);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->enumerations, c.texts);
  EXPECT_EQ(desc->valueType, c.valueType);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so the readable
// names pass through TestName and must still differ afterwards.
INSTANTIATE_TEST_SUITE_P(
    Table, TextAbbreviationCases,
    ::testing::Values(AbbreviationCase{"third value after ccc", "h\n;\n1x\n3|red\n", 70009, {"", "", "red"}, 1},
                      AbbreviationCase{"value before any category", "h\n;\n2|two\n", 0, {"", "two"}, 0},
                      AbbreviationCase{"crlf lines", "h\r\n;\r\n3x\r\n1|one\r\n", 70042, {"one"}, 1},
                      AbbreviationCase{"value zero changes nothing", "h\n;\n2x\n0|zero\n1|one\n", 70050, {"one"}, 1},
                      AbbreviationCase{"later text replaces", "h\n;\n1x\n2|a\n2|b\n", 70009, {"", "b"}, 1},
                      AbbreviationCase{"empty line ends", "h\n;\n1x\n1|a\n\n2|b\n", 70009, {"a"}, 1},
                      AbbreviationCase{"one character line ends", "h\n;\n1x\n1|a\n1\n2|b\n", 70009, {"a"}, 1}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

// Without a ";" line the whole file counts as header, even lines that look like categories and
// values.
TEST_F(TextAbbreviations, WithoutHeaderEndNothingChanges) {
  ReadTextAbbreviations(Write("1x\n1|a\n"));
  EXPECT_TRUE(S57::CCatalog::Instance()->attributes.empty());
}

TEST_F(TextAbbreviations, FailuresNameTheFile) {
  {
    // Category 4 does not exist, and it comes after a good entry so that the test can see what an
    // aborted read leaves behind.
    const std::string path = Write("h\n;\n1x\n1|kept\n4x\n2|b\n");
    try {
      ReadTextAbbreviations(path);
      FAIL() << "no exception";
    } catch (const File::ModelError& e) {
      EXPECT_EQ(e.fileName(), path);
      EXPECT_STREQ(e.what(), "error in data model: unknown category code in attribute enumeration file");
    }
    // Entries made before the failure stay.
    EXPECT_EQ(Desc(70009)->enumerations, (std::vector<std::string>{"kept"}));
  }
  // A word, a sign, a fraction, a leading blank and a number beyond 32 bits: each has to fail as a
  // conversion, not be read in part.
  for (const char* number : {"x", "-1", "1.5", " 2", "99999999999"}) {
    SCOPED_TRACE(number);
    const std::string path = Write(std::string("h\n;\n1x\n") + number + "|a\n");
    try {
      ReadTextAbbreviations(path);
      FAIL() << "no exception";
    } catch (const DncConversionError& e) {
      EXPECT_EQ(e.fileName(), path);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
  }
  // A value number that would make a list of billions of texts.
  for (const char* number : {"65536", "4000000000"}) {
    // 4000000000 still fits an unsigned 32-bit number, so this is the range limit at work and not
    // the conversion. 65535 below is the largest value number accepted and gives a list of exactly
    // that length.
    SCOPED_TRACE(number);
    const std::string path = Write(std::string("h\n;\n1x\n") + number + "|x\n");
    EXPECT_THROW(ReadTextAbbreviations(path), File::ModelError);
  }
  EXPECT_NO_THROW(ReadTextAbbreviations(Write("h\n;\n1x\n65535|x\n")));
  EXPECT_EQ(Desc(70009)->enumerations.size(), 65535u);
  EXPECT_THROW(ReadTextAbbreviations(folder.File("missing.txt")), File::OpenReadError);
}

TEST(DncCatalogCodes, EnteredWithTheirTexts) {
  // A plain TEST has no fixture to reset the catalog, and the exact sizes below need it to start
  // empty. They follow from the code ranges: 2000 to 2313 is 314 features, 70000 to 70073 is 74
  // attributes.
  S57::CCatalog::ResetInstance();
  EnterDncCodesIntoCatalog();
  const auto& catalog = *S57::CCatalog::Instance();
  EXPECT_EQ(catalog.features.size(), 314u);
  EXPECT_EQ(catalog.features.At(2143).acronym, "BC040");
  EXPECT_EQ(catalog.features.At(2143).headerText, "DNC");
  EXPECT_EQ(catalog.attributes.At(70024).acronym, "exs");
  EXPECT_EQ(catalog.attributes.size(), 74u);
  S57::CCatalog::ResetInstance();
}

}  // namespace
}  // namespace Vyk
