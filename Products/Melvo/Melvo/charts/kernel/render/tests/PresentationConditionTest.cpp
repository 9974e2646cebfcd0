/*
 * Checks when a presentation is drawn and how it is written out as text. The standard condition
 * filters by category, hidden viewing group and minimum scale, and the date condition applies such
 * checks as well as the dates and periods found in the feature's attributes. The tests set up the
 * settings, hand their address to a condition and evaluate presentations against it. Settings
 * changed after a condition is built still take effect, so the order of assignments and Evaluate
 * calls inside a test matters.
 */
#include "PresentationCondition.h"

#include <gtest/gtest.h>

#include "Features.h"

namespace Vyk {
namespace {

struct ConditionFixture : testing::Test {
  CKernelSettings settings;
  S57::CPoint feature;

  // The default scale minimum lies far above the scales of 10000 and 50000 used here, so only the
  // value a test passes can hide the presentation. The result points at the fixture's feature and
  // must not outlive it.
  CPresentation Presentation(int16_t category, int32_t group = 21010, int32_t scamin = 99999999) {
    CPresentation presentation(&feature);
    presentation.displayCategory = category;
    presentation.viewingGroup = group;
    presentation.scaleMinimum = scamin;
    return presentation;
  }
};

// The view class is an upper limit, not an exact match: with DisplayStandard chosen, DisplayBase
// still passes.
TEST_F(ConditionFixture, ViewClassLimitsTheCategory) {
  settings.m_nViewClass = DisplayStandard;
  StandardPresentationCondition condition(&settings, 10000);
  EXPECT_FALSE(condition.Evaluate(Presentation(DisplayOther)));
  EXPECT_TRUE(condition.Evaluate(Presentation(DisplayStandard)));
  EXPECT_TRUE(condition.Evaluate(Presentation(DisplayBase)));
}

// The hidden group outranks the category, so even DisplayBase is refused. Group 21011 passes
// because the groups are compared by exact number.
TEST_F(ConditionFixture, HiddenViewingGroupHidesEveryCategory) {
  settings.m_HiddenGroups = {21010};
  StandardPresentationCondition condition(&settings, 10000);
  EXPECT_FALSE(condition.Evaluate(Presentation(DisplayBase, 21010)));
  EXPECT_TRUE(condition.Evaluate(Presentation(DisplayBase, 21011)));
}

TEST_F(ConditionFixture, ScaleMinimumShownWhileTheScaleIsNotAboveIt) {
  StandardPresentationCondition condition(&settings, 50000);
  // At scale 50000 a minimum of 49999 is exceeded and hides the object, while 50000 is just
  // reached and still shows it.
  EXPECT_FALSE(condition.Evaluate(Presentation(DisplayBase, 1, 49999)));
  EXPECT_TRUE(condition.Evaluate(Presentation(DisplayBase, 1, 50000)));
  auto always = Presentation(DisplayBase, 1, 49999);
  always.noScaleMinimum = true;
  EXPECT_TRUE(condition.Evaluate(always));
  // The condition already exists here, so it has to read the setting on each evaluation; a value
  // copied at construction would fail the next line.
  settings.m_bUseSCAMIN = false;
  EXPECT_TRUE(condition.Evaluate(Presentation(DisplayBase, 1, 49999)));
  // The feature has no date attributes, so the given day cannot decide the result and only the
  // scale check is left to show.
  DatePresentationCondition dated(&settings, 50000, DayNumber(2026, 12, 18));
  settings.m_bUseSCAMIN = true;
  EXPECT_FALSE(dated.Evaluate(Presentation(DisplayBase, 1, 49999)));
  EXPECT_TRUE(dated.Evaluate(Presentation(DisplayBase, 1, 50000)));
}

TEST(DayNumbers, AreJulianDayNumbers) {
  EXPECT_EQ(DayNumber(2000, 1, 1), 2451545u);
  EXPECT_EQ(DayNumber(1970, 1, 1), 2440588u);
  // 2024 is a leap year: 28 February, 29 February, 1 March makes two days, where a common year
  // would give one.
  EXPECT_EQ(DayNumber(2024, 3, 1) - DayNumber(2024, 2, 28), 2u);
}

struct DateCase {
  const char* name;
  // Only the attributes named in a case are set, so the others are truly missing from the feature
  // rather than empty.
  std::vector<std::pair<int, std::string>> attributes;  // code, text
  int year, month, day;
  bool drawn;
};

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, FeatureDrawnOnTheDate) {
  const auto& param = GetParam();
  CKernelSettings settings;
  S57::CLine feature;
  for (const auto& [code, text] : param.attributes) feature.attributes[code] = text;
  CPresentation presentation(&feature);
  // A day set by hand keeps the result independent of the day the test runs. The clock is declared
  // before the condition and therefore outlives it.
  struct FixedClock : IDateClock {
    uint32_t day;
    uint32_t Today() const override { return day; }
  } clock;
  clock.day = DayNumber(param.year, unsigned(param.month), unsigned(param.day));
  DatePresentationCondition condition(&settings, 10000, clock);
  EXPECT_EQ(condition.Evaluate(presentation), param.drawn);
}

// S-57 attribute codes: the first two give fixed end and start dates, the last two the end and
// start of a period.
constexpr int DATEND = 85, DATSTA = 86, PEREND = 118, PERSTA = 119;

// Both ends count as inside: a start of 20270101 hides 31 December and shows 1 January. A period
// whose end lies before its start runs over the new year, so --1101 to --0228 holds 15 January but
// not 1 March. Month-only ends reach the last day, as 30 September for --09. A period with one end
// missing, or with ends of different lengths, does not restrict anything, which is why 1 December
// is drawn. One unreadable end date leaves a valid start date in force.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTest,
    testing::Values(
        DateCase{"StartDayBefore", {{DATSTA, "20270101"}}, 2026, 12, 31, false},
        DateCase{"StartDayOn", {{DATSTA, "20270101"}}, 2027, 1, 1, true},
        DateCase{"EndDayOn", {{DATEND, "20270315"}}, 2027, 3, 15, true},
        DateCase{"EndDayAfter", {{DATEND, "20270315"}}, 2027, 3, 16, false},
        DateCase{"WinterPeriodJanuary", {{PERSTA, "--1101"}, {PEREND, "--0228"}}, 2027, 1, 15, true},
        DateCase{"WinterPeriodFirstDay", {{PERSTA, "--1101"}, {PEREND, "--0228"}}, 2026, 11, 1, true},
        DateCase{"WinterPeriodMarch", {{PERSTA, "--1101"}, {PEREND, "--0228"}}, 2027, 3, 1, false},
        DateCase{"MonthsApril", {{PERSTA, "--04"}, {PEREND, "--09"}}, 2027, 4, 1, true},
        DateCase{"MonthsSeptember", {{PERSTA, "--04"}, {PEREND, "--09"}}, 2027, 9, 30, true},
        DateCase{"MonthsOctober", {{PERSTA, "--04"}, {PEREND, "--09"}}, 2027, 10, 1, false},
        DateCase{"DifferentLengths", {{PERSTA, "--0401"}, {PEREND, "--09"}}, 2027, 12, 1, true},
        DateCase{"OnlyOnePeriodEnd", {{PERSTA, "--04"}}, 2027, 12, 1, true},
        // Year and month: whole months, both ends included.
        DateCase{"YearMonthInside", {{PERSTA, "202704"}, {PEREND, "202709"}}, 2027, 9, 30, true},
        DateCase{"YearMonthFirstDay", {{PERSTA, "202704"}, {PEREND, "202709"}}, 2027, 4, 1, true},
        DateCase{"YearMonthAfter", {{PERSTA, "202704"}, {PEREND, "202709"}}, 2027, 10, 1, false},
        DateCase{"YearMonthOtherYear", {{PERSTA, "202704"}, {PEREND, "202709"}}, 2026, 6, 1, false},
        // Unreadable dates count as absent: the feature is drawn and nothing is thrown.
        DateCase{"UnreadableStart", {{DATSTA, "2027-01-01"}}, 2026, 1, 1, true},
        DateCase{"ImpossibleStart", {{DATSTA, "20270230"}}, 2026, 1, 1, true},
        DateCase{"UnreadableEndWithValidStart", {{DATSTA, "20270101"}, {DATEND, "x"}}, 2026, 1, 1, false},
        DateCase{"UnreadablePeriod", {{PERSTA, "--1x01"}, {PEREND, "--0228"}}, 2027, 3, 1, true},
        DateCase{"UnreadableYearMonth", {{PERSTA, "2027AB"}, {PEREND, "202709"}}, 2026, 1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A presentation without a feature has no attributes to read, so no date can hide it, but the
// category limit still applies.
TEST(DateCondition, BareEdgesAndCategoryComeFirst) {
  CKernelSettings settings;
  settings.m_nViewClass = DisplayBase;
  DatePresentationCondition condition(&settings, 10000, DayNumber(2027, 1, 1));
  CPresentation edgeOnly;
  edgeOnly.displayCategory = DisplayBase;
  EXPECT_TRUE(condition.Evaluate(edgeOnly));
  edgeOnly.displayCategory = DisplayStandard;
  EXPECT_FALSE(condition.Evaluate(edgeOnly));
}

TEST(PresentationTextForm, HeaderAndOneLinePerInstruction) {
  CPresentation presentation;
  presentation.displayPriority = 5;
  presentation.displayCategory = DisplayStandard;
  presentation.viewingGroup = 26220;
  presentation.scaleMinimum = 50000;
  presentation.noScaleMinimum = true;
  presentation.overRadar = 0;
  // The text shows the index 17 only; the symbol's name does not appear in it.
  presentation.instructions.push_back(CSymbolInstruction{true, 17, 0, 0.0f, "BOYLAT13"});
  CLineInstruction line;
  // Both segments end up on one output line, each closed by a semicolon and a space, the last one
  // included. The comparison is exact, so that trailing space belongs to the format.
  line.segments = {CLineSegment(LineSolid, 3, 2, 255), CLineSegment(LineDashed, 4, 1, 255)};
  presentation.instructions.push_back(line);
  // Default values are enough from here on, because these kinds are written as a fixed label
  // without parameters.
  presentation.instructions.push_back(CFillInstruction{});
  presentation.instructions.push_back(CPatternInstruction{});
  presentation.instructions.push_back(CTextInstruction{});
  presentation.instructions.push_back(CSoundingInstruction{});
  presentation.instructions.push_back(CSectorInstruction{});
  EXPECT_EQ(PresentationText(presentation),
            "priority 5, group 1, view group 26220, scamin 50000, always visible : yes, over radar : no\n"
            "    symbol, index17\n"
            "    line, elements: solid, color 3, thickness 2; dahed, color 4, thickness 1; \n"
            "    solid fill\n"
            "    complex fill\n"
            "    label\n"
            "    sounding\n"
            "    sector light\n");
}

}  // namespace
}  // namespace Vyk
