/*
 * Checks the evaluation of expression trees and their construction from table rows. The evaluation
 * tests build a feature with chosen attributes, run a small tree against it and compare the
 * answer. The row tests use a fixed name lookup and render the built tree as text, so that
 * grouping and operand order can be compared as one string. A last test joins both halves by
 * evaluating a condition built from a row.
 */
#include "MatchExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AttributeExpressionRows.h"
#include "Features.h"

namespace Vyk::match {
namespace {

constexpr int32_t kCategory = 70024;
// DncCode returns this same code for "hdh", which lets conditions built from rows be evaluated
// against features made here.
constexpr int32_t kHeight = 70051;

// A point serves as a plain carrier of attributes; no node is set, since evaluation reads only the
// attributes.
S57::CPoint FeatureWith(std::initializer_list<std::pair<const int, AttributeValue>> values) {
  S57::CPoint point;
  for (const auto& entry : values) point.attributes.insert(entry);
  return point;
}

// A missing attribute is entered as 0 by the first equality test that asks for it; later tests
// of the same evaluation see it present, while the feature itself never changes.
TEST(MatchEvaluate, MissingAttributeEqualsZeroForTheRestOfTheEvaluation) {
  const S57::CPoint feature = FeatureWith({});
  EXPECT_TRUE(evaluate(std::make_unique<attribute_equal>(kCategory, "0"), feature));
  // A separate evaluation with its own copy; the absent attribute counts as 0, which is not 28.
  EXPECT_FALSE(evaluate(std::make_unique<attribute_equal>(kCategory, "28"), feature));

  or_op either;
  either.append(new attribute_equal(kCategory, "28"));
  // The order is the point of this test: the failed equality before it has entered the code, so
  // the presence test succeeds. With the operands swapped, the or would be false.
  either.append(new has_attribute(kCategory));
  EXPECT_TRUE(evaluate(&either, feature));
  // Run alone, the same presence test fails, which shows that the earlier entry was not carried
  // over.
  EXPECT_FALSE(evaluate(std::make_unique<has_attribute>(kCategory), feature));
  EXPECT_TRUE(feature.attributes.empty());
}

TEST(MatchEvaluate, NoConditionMatchesEveryFeature) {
  // A bare nullptr selects the raw-pointer overload, and the next line goes through the unique_ptr
  // one.
  EXPECT_TRUE(evaluate(nullptr, FeatureWith({})));
  EXPECT_TRUE(evaluate(std::unique_ptr<base>(), FeatureWith({{kCategory, int32_t{3}}})));
}

// Both flags are false when the value equals 10 and also when it has no numeric reading.
struct NumericCase {
  // Becomes part of the test's name, so it must be unique within the suite and hold only letters,
  // digits or underscores.
  const char* name;
  AttributeValue value;
  bool less;     // value < 10
  bool greater;  // value > 10
};

class MatchNumeric : public testing::TestWithParam<NumericCase> {};

TEST_P(MatchNumeric, LessAndGreaterThanTen) {
  const auto& param = GetParam();
  const S57::CPoint feature = FeatureWith({{kHeight, param.value}});
  EXPECT_EQ(evaluate(std::make_unique<attribute_less_than>(kHeight, 10.0), feature), param.less);
  EXPECT_EQ(evaluate(std::make_unique<attribute_greater_than>(kHeight, 10.0), feature), param.greater);
}

// The texts tell whole reading from prefix reading: "5m" and "5e" would count as less than 10 if
// the leading 5 were enough, and " 5" would too if blanks were skipped. "1e2" is read as 100 and
// so is greater. The integer 10 fails both tests because both comparisons are strict.
INSTANTIATE_TEST_SUITE_P(Values, MatchNumeric,
                         testing::Values(NumericCase{"TextWithUnit", std::string("5m"), false, false},
                                         NumericCase{"Text", std::string("5"), true, false},
                                         NumericCase{"TextWithBlank", std::string(" 5"), false, false},
                                         NumericCase{"TextExponent", std::string("1e2"), false, true},
                                         NumericCase{"TextTrailingE", std::string("5e"), false, false},
                                         NumericCase{"Float", 9.5f, true, false},
                                         NumericCase{"IntEqualToBound", int32_t{10}, false, false},
                                         NumericCase{"IntAbove", int32_t{11}, false, true},
                                         NumericCase{"List", AttributeList{1, 2}, false, false},
                                         NumericCase{"Unknown", UnknownValue{}, false, false},
                                         NumericCase{"Deleted", DeletedValue{}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds are chosen so that an attribute taken as 0 would pass both tests, as 0 is below 10
// and above -10. False both times shows that ordering tests do not enter a missing code.
TEST(MatchEvaluate, AbsentAttributeIsNeitherLessNorGreater) {
  const S57::CPoint feature = FeatureWith({});
  EXPECT_FALSE(evaluate(std::make_unique<attribute_less_than>(kHeight, 10.0), feature));
  EXPECT_FALSE(evaluate(std::make_unique<attribute_greater_than>(kHeight, -10.0), feature));
}

TEST(MatchEvaluate, MarkersArePresentButEqualNoText) {
  for (const AttributeValue& marker : {AttributeValue(UnknownValue{}), AttributeValue(DeletedValue{})}) {
    const S57::CPoint feature = FeatureWith({{kCategory, marker}});
    EXPECT_TRUE(evaluate(std::make_unique<has_attribute>(kCategory), feature));
    EXPECT_FALSE(evaluate(std::make_unique<attribute_equal>(kCategory, ""), feature));
    // The marker already occupies the code, so the equality test does not put a 0 in its place,
    // and "0" fails here although it matches an absent attribute.
    EXPECT_FALSE(evaluate(std::make_unique<attribute_equal>(kCategory, "0"), feature));
  }
}

TEST(MatchLogic, EmptyAndIsTrueEmptyOrIsFalseAndNotNegates) {
  const S57::CPoint feature = FeatureWith({});
  EXPECT_TRUE(evaluate(std::make_unique<and_op>(), feature));
  EXPECT_FALSE(evaluate(std::make_unique<or_op>(), feature));
  EXPECT_FALSE(evaluate(std::make_unique<not_op>(always()), feature));
  // A plain composite has no logic of its own: its visit is the inherited one, which answers true.
  EXPECT_TRUE(evaluate(std::make_unique<composite>(), feature));
}

// A visitor that answers false for always shows which visit each class reaches.
TEST(MatchDispatch, AttributeTestsReachTheBaseVisitOfAttributeBase) {
  // Derives directly from base_visitor, so nothing forwards an attribute test to accept_attribute,
  // and all four test classes leave the same word.
  struct Recorder : base_visitor {
    std::string seen;
    bool visit(const always&) override { seen += "always "; return true; }
    bool visit(const not_op&) override { seen += "not "; return true; }
    bool visit(const or_op&) override { seen += "or "; return true; }
    bool visit(const and_op&) override { seen += "and "; return true; }
    bool visit(const composite&) override { seen += "composite "; return true; }
    bool visit(const attribute_base&) override { seen += "attribute "; return true; }
  } recorder;
  always().accept(recorder);
  // Adds only "not ": this visitor does not descend, so the always inside leaves no word of its
  // own.
  not_op(always()).accept(recorder);
  or_op().accept(recorder);
  and_op().accept(recorder);
  composite().accept(recorder);
  has_attribute(1).accept(recorder);
  attribute_equal(1, "x").accept(recorder);
  attribute_less_than(1, 0).accept(recorder);
  attribute_greater_than(1, 0).accept(recorder);
  EXPECT_EQ(recorder.seen, "always not or and composite attribute attribute attribute attribute ");
}

TEST(MatchClone, CopiesAreDeep) {
  auto tree = std::make_unique<and_op>();
  tree->append(new attribute_equal(kCategory, "3"));
  tree->append(new not_op(has_attribute(kHeight)));
  std::unique_ptr<base> copy(tree->clone());
  // The original goes first, so the checks below use operands that belong to the copy alone.
  tree.reset();
  const auto* copied = dynamic_cast<const and_op*>(copy.get());
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->operands.size(), 2u);
  // A cast to a reference throws on a wrong type, so an operand of another class fails the test
  // instead of being read.
  EXPECT_EQ(dynamic_cast<const attribute_equal&>(*copied->operands[0]).text, "3");
  EXPECT_TRUE(evaluate(copy, FeatureWith({{kCategory, int32_t{3}}})));
  // Only the added height differs from the line above; it makes the negated presence test false,
  // and with it the whole and.
  EXPECT_FALSE(evaluate(copy, FeatureWith({{kCategory, int32_t{3}}, {kHeight, int32_t{1}}})));
}

// Rows of the attribute-expression table.

std::optional<int32_t> DncCode(const std::string& name) {
  // Names outside this list, such as "zzz", "isdm" and "idsm", give no code and so reach the
  // unknown-name branch of the row reading.
  if (name == "A") return 70001;
  if (name == "B") return 70002;
  if (name == "C") return 70003;
  if (name == "hdh") return kHeight;
  return std::nullopt;
}

// Shape of a tree as text: and(...), or(...), not(...), eq:code=text, lt:code<n, gt, has, always.
std::string Shape(const base& expression) {
  if (const auto* node = dynamic_cast<const and_op*>(&expression)) {
    std::string text = "and(";
    // Each operand is held by its own unique_ptr, so comparing with the last pointer finds the
    // last position even when two operands have the same shape.
    for (const auto& operand : node->operands) text += Shape(*operand) + (operand == node->operands.back() ? "" : ",");
    return text + ")";
  }
  if (const auto* node = dynamic_cast<const or_op*>(&expression)) {
    std::string text = "or(";
    for (const auto& operand : node->operands) text += Shape(*operand) + (operand == node->operands.back() ? "" : ",");
    return text + ")";
  }
  if (const auto* node = dynamic_cast<const not_op*>(&expression)) return "not(" + Shape(*node->operand) + ")";
  if (const auto* node = dynamic_cast<const attribute_equal*>(&expression))
    return "eq:" + std::to_string(node->code) + "=" + node->text;
  // The bound is cut to an integer for display, so 10.0 shows as 10 and a fraction would not be
  // visible in the shape.
  if (const auto* node = dynamic_cast<const attribute_less_than*>(&expression))
    return "lt:" + std::to_string(node->code) + "<" + std::to_string(static_cast<int>(node->bound));
  if (const auto* node = dynamic_cast<const attribute_greater_than*>(&expression))
    return "gt:" + std::to_string(node->code) + ">" + std::to_string(static_cast<int>(node->bound));
  if (const auto* node = dynamic_cast<const has_attribute*>(&expression)) return "has:" + std::to_string(node->code);
  if (dynamic_cast<const always*>(&expression)) return "always";
  // Reached by a plain composite, for example, since it is neither an and_op nor an or_op.
  return "?";
}

struct RowsCase {
  const char* name;
  std::vector<AttributeExpressionRow> rows;
  const char* shape;  // "" for no condition
};

class MatchRows : public testing::TestWithParam<RowsCase> {};

TEST_P(MatchRows, BuildsTheTree) {
  // A null condition is shown as empty text, which no tree can produce, so the two cannot be
  // confused.
  const auto condition = BuildCondition(GetParam().rows, DncCode);
  EXPECT_EQ(condition ? Shape(*condition) : std::string(), GetParam().shape);
}

// The nesting shows which join came first. In AndThenOr, connector 1 joins B and C before
// connector 2 adds A, so the or is the inner node. In OrOr, joins with the same connector run from
// left to right, giving or(or(A,B),C). TrailingConnector and TwoTermsLeft give no condition: the
// first leaves one term ending in 2 instead of 0, the second two terms that nothing joins.
// OperatorSevenSkipped loses row A together with its connector, leaving B alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatchRows,
    testing::Values(
        RowsCase{"NoRows", {}, ""},
        RowsCase{"AndThenOr", {{"A", 1, "1", 2}, {"B", 1, "2", 1}, {"C", 1, "3", 0}}, "and(eq:70001=1,or(eq:70002=2,eq:70003=3))"},
        RowsCase{"OrOr", {{"A", 1, "1", 1}, {"B", 1, "2", 1}, {"C", 1, "3", 0}}, "or(or(eq:70001=1,eq:70002=2),eq:70003=3)"},
        RowsCase{"ThreeBindsTighterThanOne", {{"A", 1, "1", 1}, {"B", 1, "2", 3}, {"C", 1, "3", 0}},
                 "or(eq:70001=1,and(eq:70002=2,eq:70003=3))"},
        RowsCase{"FourLoosest", {{"A", 1, "1", 4}, {"B", 1, "2", 2}, {"C", 1, "3", 0}},
                 "or(eq:70001=1,and(eq:70002=2,eq:70003=3))"},
        RowsCase{"TrailingConnector", {{"A", 1, "1", 2}}, ""},
        RowsCase{"TwoTermsLeft", {{"A", 1, "1", 0}, {"B", 1, "2", 0}}, ""},
        RowsCase{"NullEqualIsAbsent", {{"A", 1, "NULL", 0}}, "not(has:70001)"},
        RowsCase{"NullNotEqualIsPresent", {{"A", 2, "NULL", 0}}, "has:70001"},
        RowsCase{"NotEqual", {{"A", 2, "4", 0}}, "not(eq:70001=4)"},
        RowsCase{"AtMostSafetyDepth", {{"hdh", 5, "ssdc", 0}}, "or(eq:70051=10,lt:70051<10)"},
        RowsCase{"AtLeastDeepContour", {{"hdh", 6, "msdc", 0}}, "or(eq:70051=20,gt:70051>20)"},
        RowsCase{"QuotedUnknown", {{"A", 1, "\"UNK\"", 0}}, "eq:70001=UNK"},
        RowsCase{"OtherQuotesKept", {{"A", 1, "\"X\"", 0}}, "eq:70001=\"X\""},
        RowsCase{"UnknownNameAlways", {{"zzz", 1, "5", 0}}, "always"},
        RowsCase{"IsdmZero", {{"isdm", 1, "0", 0}}, "always"},
        RowsCase{"IsdmOther", {{"idsm", 1, "1", 0}}, "not(always)"},
        RowsCase{"OperatorSevenSkipped", {{"A", 7, "1", 2}, {"B", 1, "2", 0}}, "eq:70002=2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchRowsErrors, NullWithOrderingAndNonNumbersFailTheReading) {
  try {
    BuildCondition({{"A", 3, "NULL", 0}}, DncCode);
    // Reached only when nothing was thrown.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "cannot lexicographically compare NULL");
  }
  EXPECT_THROW(BuildCondition({{"A", 4, "abc", 0}}, DncCode), std::runtime_error);
  // Operator 5 needs the number for its less-than half, so the building fails even though its
  // equality half would accept any text.
  EXPECT_THROW(BuildCondition({{"A", 5, "3m", 0}}, DncCode), std::runtime_error);
  // Equality keeps the value as text and never asks for a number.
  EXPECT_NO_THROW(BuildCondition({{"A", 1, "abc", 0}}, DncCode));
}

TEST(MatchRowsEvaluate, AtMostSafetyDepthMeansTenOrBelow) {
  const auto condition = BuildCondition({{"hdh", 5, "ssdc", 0}}, DncCode);
  // Needs the equality half, since 10 is not below 10. The next line passes through the less-than
  // half, as 9.5 is below 10, and 11 fails both.
  EXPECT_TRUE(evaluate(condition, FeatureWith({{kHeight, std::string("10")}})));
  EXPECT_TRUE(evaluate(condition, FeatureWith({{kHeight, 9.5f}})));
  EXPECT_FALSE(evaluate(condition, FeatureWith({{kHeight, int32_t{11}}})));
}

}  // namespace
}  // namespace Vyk::match
