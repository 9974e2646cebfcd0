// The mariner settings record: its change tracking, its comparison and assignment, the text
// groups question and its dump, byte for byte.

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "MarinerSettings.h"
#include "ScopedLocale.h"
#include "TestNames.h"

namespace {

// The expected text of a fresh record, which starts out marked as changed. Doubles carry 17
// significant digits, so 0.6 reads 0.59999999999999998 while 25 and 0.25 stay short. Both group
// lists are empty, which leaves a bare tab after each name, and the text ends in one newline.
const char kDefaultDump[] =
    "Dump of Mariner settings\nTrack if settings have changed"
    "\n\tm_bIsChanged\t1"
    "\nPresentation"
    "\n\tm_nViewClass\t2"
    "\n\tm_nPresentation\t1"
    "\n\tm_bShowShallowPattern\t0"
    "\n\tm_bUseSCAMIN\t1"
    "\n\tm_bSymbolizedAreaBoundaries\t1"
    "\n\tm_dIconScaleFactor\t0.59999999999999998"
    "\n\tm_dLineScaleFactor\t0.59999999999999998"
    "\n\tm_dTextScaleFactor\t0.59999999999999998"
    "\nInformation"
    "\n\tm_bFullLengthSectorLightLines\t0"
    "\n\tm_bShowCellBorders\t0"
    "\n\tm_bShowInformationPoints\t0"
    "\n\tm_bShowLightDescription\t0"
    "\nDepth Presentation"
    "\n\tm_bShowDeepSoundings\t1"
    "\n\tm_bShowShallowSoundings\t1"
    "\n\tm_bShowTwoShades\t0"
    "\nDepth Values"
    "\n\tm_dDeepContour\t25"
    "\n\tm_dShallowContour\t5"
    "\n\tm_dSafetyContour\t20"
    "\n\tm_dSafetyDepth\t20"
    "\n\tm_dTide\t0"
    "\n\tm_dIntertidalContour\t0"
    "\nTransparency Values"
    "\n\tm_fAreaTransparency\t1"
    "\nARCS specific settings"
    "\n\tm_fNonWgs84AreaTransparency\t0.25"
    "\n\tm_bShowScaleWarning\t1"
    "\n\tm_bShowNorthUpWarning\t1"
    "\nHidden Groups"
    "\n\tm_HiddenGroups\t"
    "\n\tm_HiddenTextGroups\t\n";

TEST(MarinerSettingsTest, DefaultDumpByteForByte) {
  const CMarinerSettings settings;
  EXPECT_EQ(settings.Dump(), kDefaultDump);
  // The coverage outline can be set and takes part in the comparison, as kSetterCases shows, yet
  // the dump leaves it out.
  EXPECT_EQ(settings.Dump().find("m_bShowCoverageOutline"), std::string::npos);
}

TEST(MarinerSettingsTest, DumpListsGroupsAndIgnoresTheLocale) {
  // A locale with a decimal comma, in C++ and in the C library's numbers, where the system has it.
  Vyk::Test::CScopedGlobalLocale locale("de_DE.UTF-8");
  // With a null name setlocale only reports the current locale. The answer is copied into a string
  // because a later setlocale call may overwrite the buffer it points to.
  const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
  if (locale.Ok()) std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  CMarinerSettings settings;
  // Cleared here so that the 1 expected in the dump can only come from the setters that follow.
  settings.m_bIsChanged = false;
  settings.SetSafetyDepth(12.3);
  settings.SetAreaTransparency(0.7f);
  // Both kinds of group are hidden in descending order, while the dump is expected to list them
  // ascending: 21010 before 33022, 11 before 26.
  settings.SetGroupVisible(33022, false);
  settings.SetGroupVisible(21010, false);
  settings.HideTextGroup(26);
  settings.HideTextGroup(11);
  const std::string dump = settings.Dump();
  EXPECT_NE(dump.find("\n\tm_bIsChanged\t1\n"), std::string::npos);
  // 12.3 has no exact binary form, so 17 digits give 12.300000000000001; the float 0.7 gets 9
  // digits and reads 0.699999988. A locale leaking in would put a comma in place of the point.
  EXPECT_NE(dump.find("\n\tm_dSafetyDepth\t12.300000000000001\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\n\tm_fAreaTransparency\t0.699999988\n"), std::string::npos) << dump;
  EXPECT_TRUE(dump.ends_with("\n\tm_HiddenGroups\t21010,33022\n\tm_HiddenTextGroups\t11,26\n")) << dump;
  std::setlocale(LC_NUMERIC, savedNumeric.c_str());
}

// Two calls on one setter: setSame passes the value a default record already holds, setOther a
// different one. Each returns what the setter answers, true for a change.
struct SetterCase {
  const char* name;
  std::function<bool(CMarinerSettings&)> setSame;
  std::function<bool(CMarinerSettings&)> setOther;
};

class MarinerSetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(MarinerSetterTest, TheHeldValueChangesNothing) {
  CMarinerSettings settings;
  settings.m_bIsChanged = false;
  EXPECT_FALSE(GetParam().setSame(settings));
  EXPECT_FALSE(settings.m_bIsChanged);
  // Copied after the call that changed nothing, so the inequality below rests on the one field
  // setOther touches and proves that operator== looks at it.
  const CMarinerSettings before = settings;
  EXPECT_TRUE(GetParam().setOther(settings));
  EXPECT_TRUE(settings.m_bIsChanged);
  EXPECT_FALSE(settings == before);
}

// The first value of each pair must match the default, so a changed default needs a change here
// too. The icon scale pair differs by a single step of a double, 0.6 against 0.6000000000000001,
// which rules out a comparison with a tolerance.
const SetterCase kSetterCases[] = {
    {"view class", [](CMarinerSettings& s) { return s.SetViewClass(2); }, [](CMarinerSettings& s) { return s.SetViewClass(3); }},
    {"presentation", [](CMarinerSettings& s) { return s.SetPresentation(1); },
     [](CMarinerSettings& s) { return s.SetPresentation(0); }},
    {"icon scale", [](CMarinerSettings& s) { return s.SetIconScaleFactor(0.6); },
     [](CMarinerSettings& s) { return s.SetIconScaleFactor(0.6000000000000001); }},
    {"area transparency", [](CMarinerSettings& s) { return s.SetAreaTransparency(1.0f); },
     [](CMarinerSettings& s) { return s.SetAreaTransparency(0.5f); }},
    {"non WGS 84 transparency", [](CMarinerSettings& s) { return s.SetNonWgs84AreaTransparency(0.25f); },
     [](CMarinerSettings& s) { return s.SetNonWgs84AreaTransparency(0.3f); }},
    {"safety contour", [](CMarinerSettings& s) { return s.SetSafetyContour(20.0); },
     [](CMarinerSettings& s) { return s.SetSafetyContour(10.0); }},
    {"coverage outline", [](CMarinerSettings& s) { return s.SetShowCoverageOutline(true); },
     [](CMarinerSettings& s) { return s.SetShowCoverageOutline(false); }},
    {"north up warning", [](CMarinerSettings& s) { return s.SetShowNorthUpWarning(true); },
     [](CMarinerSettings& s) { return s.SetShowNorthUpWarning(false); }},
    {"group visibility", [](CMarinerSettings& s) { return s.SetGroupVisible(27070, true); },
     [](CMarinerSettings& s) { return s.SetGroupVisible(27070, false); }},
};
INSTANTIATE_TEST_SUITE_P(Setters, MarinerSetterTest, ::testing::ValuesIn(kSetterCases), Vyk::Test::NameOfCase());

// Hiding answers true only when the group was visible before. The flag is cleared between the two
// calls, so the second one would show up if it marked the record again.
TEST(MarinerSettingsTest, HidingAHiddenGroupAgainChangesNothing) {
  CMarinerSettings settings;
  EXPECT_TRUE(settings.SetGroupVisible(31010, false));
  settings.m_bIsChanged = false;
  EXPECT_FALSE(settings.SetGroupVisible(31010, false));
  EXPECT_FALSE(settings.IsGroupVisible(31010));
  EXPECT_FALSE(settings.m_bIsChanged);
  EXPECT_TRUE(settings.SetGroupVisible(31010, true));
  EXPECT_TRUE(settings.IsGroupVisible(31010));
}

TEST(MarinerSettingsTest, AssignmentMarksOnlyADifference) {
  CMarinerSettings target;
  target.m_bIsChanged = false;
  CMarinerSettings equal;  // marked changed, same values
  // The source is marked and the target is not, so the target staying unmarked shows that
  // assignment does not copy the flag.
  target = equal;
  EXPECT_FALSE(target.m_bIsChanged);

  CMarinerSettings other;
  other.HideTextGroup(25);
  target = other;
  EXPECT_TRUE(target.m_bIsChanged);
  EXPECT_TRUE(target == other);
  EXPECT_FALSE(target.IsTextGroupVisible(25));

  // A record already marked stays marked, however equal the source.
  target = other;
  EXPECT_TRUE(target.m_bIsChanged);
}

// Group 23 is the one that AnyOtherTextGroupVisible passes over, so its answer depends on the rest
// of 21 to 31.
TEST(MarinerSettingsTest, OtherTextGroupsLeaveOutTheLightDescriptions) {
  CMarinerSettings settings;
  EXPECT_TRUE(settings.AnyOtherTextGroupVisible());
  for (uint16_t group = 21; group <= 31; ++group)
    if (group != 23) settings.HideTextGroup(group);
  EXPECT_FALSE(settings.AnyOtherTextGroupVisible());
  settings.HideTextGroup(23);
  EXPECT_FALSE(settings.AnyOtherTextGroupVisible());
  // The last group of the range is enough on its own to turn the answer to true.
  settings.ShowTextGroup(31);
  EXPECT_TRUE(settings.AnyOtherTextGroupVisible());
  // Group 31 is already visible here. Showing it twice must not pile up, since the single hide
  // below has to be enough; group 23 stays visible and still does not count.
  settings.ShowTextGroup(31);
  settings.ShowTextGroup(23);
  settings.HideTextGroup(31);
  EXPECT_FALSE(settings.AnyOtherTextGroupVisible());
}

}  // namespace
