// DXF groups: the type table, the locale-free scans, words and group equality.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "DxfGroup.h"

namespace {

// Holds the word store for a test, as a reader does.
struct sVocabulary {
  // Pairs AddRef with Release, so the hold also ends when a failed ASSERT returns from the test
  // early. Declared first in a test, it is destroyed after the groups and values built below it.
  sVocabulary() { DXFVocabulary::AddRef(); }
  ~sVocabulary() { DXFVocabulary::Release(); }
};

// One row of the type table: code and value are the raw texts of a group, kind and number the
// expected outcome. In an invalid row kind and number are fillers, because the test returns before
// it compares them.
struct sGroupCase {
  const char* name;
  const char* code;
  const char* value;
  bool invalid;
  CGType::Kind kind;
  double number;
};

// gtest finds this overload through the namespace of its argument, so it has to stay beside
// sGroupCase. Failure messages then show the row's name instead of the bytes of the struct.
void PrintTo(const sGroupCase& c, std::ostream* out) { *out << c.name; }

class GroupValue : public testing::TestWithParam<sGroupCase> {};

TEST_P(GroupValue, IsTypedByItsCode) {
  sVocabulary hold;
  const sGroupCase& c = GetParam();
  const CDXFGroup g(c.code, c.value);
  EXPECT_EQ(g.IsInvalid(), c.invalid);
  if (c.invalid) return;
  EXPECT_EQ(g.Value().GetKind(), c.kind);
  if (g.Value().IsNumber()) {
    // No row expects -1, so a Get that reports success without writing the variable still fails
    // the comparison below.
    double v = -1;
    EXPECT_TRUE(g.Value().Get(v));
    // Compared without a tolerance: the numbers in the table, such as -125 and 1.5, have exact
    // binary forms.
    EXPECT_EQ(v, c.number);
  }
}

// A leading 0 means octal, so "010" is 1*8 = 8, and 0x means hexadecimal, so "0x10" is 16. Handles
// are hexadecimal with or without the prefix: "1F" is 1*16+15 = 31, "0x2A" is 2*16+10 = 42. The
// same "1F" under code 5 stays a word. Names become test name suffixes, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupValue,
    testing::Values(sGroupCase{"OctalInt16", "70", "010", false, CGType::Int16, 8},
                    sGroupCase{"HexInt16", "70", "0x10", false, CGType::Int16, 16},
                    sGroupCase{"ExtrusionReadAsInt16", "220", "0.5", false, CGType::Int16, 0},
                    sGroupCase{"Double", "10", "  -12.5e1  ", false, CGType::Double, -125},
                    sGroupCase{"DoublePlusSign", "20", "+3", false, CGType::Double, 3},
                    sGroupCase{"NanDoesNotConvert", "10", "nan", true, CGType::Empty, 0},
                    sGroupCase{"InfDoesNotConvert", "10", "-INF", true, CGType::Empty, 0},
                    sGroupCase{"WordDoesNotConvert", "40", "abc", true, CGType::Empty, 0},
                    sGroupCase{"EmptyNumber", "70", "", true, CGType::Empty, 0},
                    sGroupCase{"Int8", "281", "-3", false, CGType::Int8, -3},
                    sGroupCase{"Int32", "90", "123456789", false, CGType::Int32, 123456789},
                    sGroupCase{"Code5IsText", "5", "1F", false, CGType::DynamicWord, 0},
                    sGroupCase{"HandleCode105", "105", "1F", false, CGType::Handle, 31},
                    sGroupCase{"Handle330", "330", "0x2A", false, CGType::Handle, 42},
                    sGroupCase{"HandleNotHex", "340", "Standard", true, CGType::Empty, 0},
                    sGroupCase{"Float1010", "1010", "1.5", false, CGType::Float, 1.5},
                    sGroupCase{"CodeInNoRange", "410", "Model", true, CGType::Empty, 0},
                    sGroupCase{"Code291InNoRange", "291", "1", true, CGType::Empty, 0},
                    sGroupCase{"NegativeCode", "-1", "x", true, CGType::Empty, 0},
                    sGroupCase{"CodeNotNumber", "abc", "x", true, CGType::Empty, 0},
                    sGroupCase{"Above1071", "1072", "1", true, CGType::Empty, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The four faults follow the order of the decisions: the code is no number, the code lies in no
// range, the value of a handle code is not hexadecimal, the value of a number code does not
// convert.
TEST(DxfGroup, FaultsSayWhyAGroupIsInvalid) {
  sVocabulary hold;
  EXPECT_EQ(CDXFGroup("abc", "x").Fault(), DxfGroupFault::CodeNotNumber);
  EXPECT_EQ(CDXFGroup("abc", "x").GetCode(), CDXFGroup::kNoCode);
  EXPECT_EQ(CDXFGroup("410", "x").Fault(), DxfGroupFault::CodeInNoRange);
  EXPECT_EQ(CDXFGroup("340", "Standard").Fault(), DxfGroupFault::BadHandle);
  EXPECT_EQ(CDXFGroup("10", "x").Fault(), DxfGroupFault::BadValue);
}

TEST(DxfGroup, TrailingBlanksMakeAnotherWordAndCommentsKeepTheirText) {
  sVocabulary hold;
  // The blank is part of the word. "LINE" is one of the static words; "LINE " is not, so it
  // becomes a dynamic word and keeps its blank.
  const CDXFGroup line("0", "LINE"), lineBlank("0", "LINE ");
  EXPECT_NE(line, lineBlank);
  EXPECT_NE(line.Value(), lineBlank.Value());
  EXPECT_EQ(line, CDXFGroup(0, "LINE"));
  EXPECT_EQ(line.Value().GetKind(), CGType::StaticWord);
  EXPECT_EQ(lineBlank.Value().GetKind(), CGType::DynamicWord);
  EXPECT_STREQ(lineBlank.Value().GetText(), "LINE ");

  // The code decides how a text is held: under 999 it is the group's own Text, under 1 the same
  // characters become a word.
  const CDXFGroup comment("999", "made by hand"), word("1", "made by hand");
  EXPECT_EQ(comment.Value().GetKind(), CGType::Text);
  EXPECT_STREQ(comment.Value().GetText(), "made by hand");
  EXPECT_EQ(word.Value().GetKind(), CGType::DynamicWord);
  EXPECT_EQ(CDXFGroup("1", "made by hand").Value(), word.Value()) << "one index per distinct text";

  // Empty input is a fault for a number code, as the EmptyNumber row shows, but valid for a text
  // code. EXPECT_STREQ tells "" from a null pointer, so GetText must return a real empty string
  // here.
  const CDXFGroup empty("1", "");
  EXPECT_FALSE(empty.IsInvalid());
  EXPECT_STREQ(empty.Value().GetText(), "");
}

// A reader takes every pair of lines into one group object: whatever the group held before
// (a comment's own text, a fault, a long value, a token) must not show in the next one.
TEST(DxfGroup, AssignedInTurnEqualsAGroupBuiltFresh) {
  sVocabulary hold;
  const std::vector<std::pair<const char*, const char*>> lines = {
      {"999", "a comment of more than fifteen bytes"}, {"10", "1.5"},     {"abc", "x"},
      {"70", "3"},          {"10", "nan"},           {"1", "x"},          {"0", "SECTION"},
      {"2", "ENTITIES"},    {"10", "6112136.050504981"}, {"20", "-0.25"}, {"5", "1F"},
      {"340", "Standard"},  {"330", "2A"},           {"410", "Model"},    {"999", "AcDbLine"},
      {"100", "AcDbLine"},  {" 8", "Layer with a long name"}, {"8", ""},  {"0", "EOF"},
      {"", ""},             {"62", "-7"},
  };
  // Lives outside both loops so that its state carries over from row to row. The backward pass
  // starts with the row the forward pass ended on, which also assigns the same group twice
  // running.
  CDXFGroup reused;
  for (int pass = 0; pass < 2; ++pass) {  // forwards, then backwards: each kind follows others
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const auto& [code, value] = lines[pass == 0 ? k : lines.size() - 1 - k];
      SCOPED_TRACE(std::string(code) + " / " + value);
      reused.Assign(code, value);
      const CDXFGroup fresh(code, value);
      EXPECT_EQ(reused.GetCode(), fresh.GetCode());
      EXPECT_EQ(reused.GetCodeText(), fresh.GetCodeText());
      EXPECT_EQ(reused.GetValueText(), fresh.GetValueText());
      EXPECT_EQ(reused.Fault(), fresh.Fault());
      EXPECT_EQ(reused.Value().GetKind(), fresh.Value().GetKind());
      EXPECT_TRUE(reused.Value() == fresh.Value());
      EXPECT_EQ(reused.Token(), fresh.Token());
      const char* a = reused.Value().GetText();
      const char* b = fresh.Value().GetText();
      // First both must agree on having a text at all, then the characters are compared. The
      // pointers themselves may differ.
      EXPECT_EQ(a == nullptr, b == nullptr);
      if (a && b) {
        EXPECT_STREQ(a, b);
      }
      EXPECT_EQ(reused, fresh);
    }
  }
}

TEST(DxfVocabulary, StaticWordsInByteOrderWithSnapbaseAtItsSecondPlace) {
  sVocabulary hold;
  const std::size_t n = DXFVocabulary::StaticWordCount();
  // Stops the test on a short table: with n = 0, the n - 1 used below would wrap to the largest
  // size_t.
  ASSERT_GT(n, 370u);
  // Less-or-equal instead of less, because $SNAPBASE stands in the table twice and equal
  // neighbours must pass.
  for (std::size_t i = 1; i < n; ++i)
    EXPECT_LE(std::string(DXFVocabulary::StaticWord(i - 1)), std::string(DXFVocabulary::StaticWord(i)));
  // WordOf has to give the later of the two equal entries, so the entry one index before it must
  // read $SNAPBASE as well.
  const CGType snap = DXFVocabulary::WordOf("$SNAPBASE");
  EXPECT_STREQ(DXFVocabulary::StaticWord(snap.WordIndex() - 1), "$SNAPBASE");
  // In byte order '$' (0x24) sorts before the letters and '{' (0x7B) after them, which puts these
  // two words at the ends.
  EXPECT_EQ(std::string(DXFVocabulary::StaticWord(0)), "$ACADMAINTVER");
  EXPECT_EQ(std::string(DXFVocabulary::StaticWord(n - 1)), "{ACAD_XDICTIONARY");
}

TEST(DxfGroup, SectionTokensNeedCodeAndValue) {
  sVocabulary hold;
  EXPECT_EQ(CDXFGroup(0, "SECTION").Token(), DXF_SECTION);
  EXPECT_EQ(CDXFGroup(2, "ENTITIES").Token(), DXF_ENTITIES);
  // The same text as the line above, but under code 0, where it names no section and gives no
  // token.
  EXPECT_EQ(CDXFGroup(0, "ENTITIES").Token(), DXF_UNDEF);
  EXPECT_EQ(CDXFGroup(0, "EOF").Token(), DXF_EOF);
}

TEST(CGType, ConversionsTruncateAndLeaveTheVariableForTexts) {
  sVocabulary hold;
  int32_t i = 7;
  // The fraction is cut towards zero: -2.9 becomes -2, where rounding down would give -3.
  EXPECT_TRUE(CGType::OfDouble(-2.9).Get(i));
  EXPECT_EQ(i, -2);
  int16_t s = 5;
  // A failed Get must not write, so a caller can preset a default and ignore the result.
  EXPECT_FALSE(CGType().Get(s));
  EXPECT_EQ(s, 5);
  EXPECT_FALSE(CGType::OfText("x").Get(s));
  EXPECT_EQ(s, 5);
  CGType h = CGType::OfInt(CGType::Int16, 3);
  // Set keeps the kind the value already has: 41.7 stored into an Int16 is cut to 41 and does not
  // turn it into a Double.
  h.Set(41.7);
  EXPECT_EQ(h.GetKind(), CGType::Int16);
  EXPECT_EQ(h.AsInt(), 41);
}

TEST(DxfScan, LocaleFreeRules) {
  int64_t v = 0;
  // The sign comes before the prefix: 0x1f is 1*16+15 = 31, then negated.
  EXPECT_TRUE(DxfScan::Integer("-0x1f", v));
  EXPECT_EQ(v, -31);
  EXPECT_TRUE(DxfScan::Integer("0789", v));
  EXPECT_EQ(v, 7) << "octal stops at 8";
  uint32_t h = 0;
  EXPECT_TRUE(DxfScan::Hex32("FFFFFFFF", h));
  EXPECT_EQ(h, 0xFFFFFFFFu);
  // Nine digits exceed 32 bits. Wrapping would leave 0x23456789; the scan must give the largest
  // value and still report success.
  EXPECT_TRUE(DxfScan::Hex32("123456789", h));
  EXPECT_EQ(h, 0xFFFFFFFFu) << "a 32-bit value saturates";
  double d = 0;
  EXPECT_TRUE(DxfScan::Double("1,5", d));
  EXPECT_EQ(d, 1) << "the comma is no decimal point";
  // A number too large for a double becomes infinity and counts as converted, unlike the written
  // word "-INF" in the type table, which is a fault.
  EXPECT_TRUE(DxfScan::Double("1e999", d));
  EXPECT_TRUE(std::isinf(d));
}

}  // namespace
