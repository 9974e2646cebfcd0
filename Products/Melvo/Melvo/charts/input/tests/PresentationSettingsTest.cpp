/*
 * Checks the chart presentation settings and the single-precision angle function. The settings
 * tests pin the defaults, then change one field at a time on a copy of them to see whether Differs
 * reports it, and finally fill the settings from a stand-alone record of mariner values. The
 * defaults are the shared starting point of the change cases, so a new default can turn a case
 * into no change at all. The angle tests stand apart and compare exact floating-point results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "PresentationSettings.h"
#include "TestNames.h"
#include "VectorAngle.h"

namespace Vyk {
namespace {

TEST(PresentationSettings, Defaults) {
  const PresentationSettings s;
  EXPECT_EQ(s.m_dIntertidalContour, 0.0f);
  EXPECT_EQ(s.m_dShallowContour, 2.0f);
  EXPECT_EQ(s.m_dSafetyDepth, 10.0f);
  EXPECT_EQ(s.m_dSafetyContour, 10.0f);
  EXPECT_EQ(s.m_dDeepContour, 20.0f);
  EXPECT_EQ(s.m_dTide, 0.0f);
  EXPECT_EQ(s.m_fClearanceLimit, 5.0f);
  EXPECT_TRUE(s.m_bShowDeepSoundings && s.m_bShowInformationPoints && s.m_bShowLightDescription);
  EXPECT_TRUE(s.m_bShowShallowSoundings && s.m_bSymbolizedAreaBoundaries && s.m_bUseSCAMIN);
  EXPECT_TRUE(s.m_bShowCoverageOutline);
  EXPECT_FALSE(s.m_bShowShallowPattern || s.m_bShowTwoShades || s.m_bFullLengthSectorLightLines);
  EXPECT_EQ(s.m_nViewClass, 1);
  // Group 33021 starts out hidden; it is the one viewing group whose presence Differs looks at in
  // the cases below.
  EXPECT_EQ(s.m_HiddenGroups, (std::set<uint32_t>{33021}));
  EXPECT_TRUE(s.m_HiddenTextGroups.empty());
  EXPECT_TRUE(s.m_NamedValues.empty());
}

// One edit to default settings, and whether Differs must report it.
struct ChangeCase {
  const char* name;
  std::function<void(PresentationSettings&)> change;
  bool differs;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object's bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class PresentationSettingsDiffers : public ::testing::TestWithParam<ChangeCase> {};

// Both argument orders are tried, since the answer must not depend on which side holds the stored
// settings.
TEST_P(PresentationSettingsDiffers, OnlyWhatChangesACellsPresentation) {
  const PresentationSettings stored;
  PresentationSettings current = stored;
  GetParam().change(current);
  EXPECT_EQ(PresentationSettings::Differs(stored, current), GetParam().differs);
  EXPECT_EQ(PresentationSettings::Differs(current, stored), GetParam().differs);
}

using S = PresentationSettings;
// Rows marked false change a field that Differs must ignore; rows marked true must be reported.
// Each edit has to move its field away from the default, or a true row fails. The safety contour
// row goes from 10 to just 10.001, so a tolerance that wide would be noticed. For hidden groups
// only 33021 counts: adding 31010 is ignored, erasing 33021 is not.
const ChangeCase kChanges[] = {
    {"copy", [](S&) {}, false},
    {"view class", [](S& s) { s.m_nViewClass = 3; }, false},
    {"use SCAMIN", [](S& s) { s.m_bUseSCAMIN = false; }, false},
    {"full length sector lines", [](S& s) { s.m_bFullLengthSectorLightLines = true; }, false},
    {"hidden text group", [](S& s) { s.m_HiddenTextGroups.insert(11); }, false},
    {"other hidden viewing group", [](S& s) { s.m_HiddenGroups.insert(31010); }, false},
    {"named value", [](S& s) { s.m_NamedValues["x"] = 1; }, false},
    {"label group shown", [](S& s) { s.m_HiddenGroups.erase(33021); }, true},
    {"intertidal contour", [](S& s) { s.m_dIntertidalContour = 0.5f; }, true},
    {"shallow contour", [](S& s) { s.m_dShallowContour = 3; }, true},
    {"safety contour", [](S& s) { s.m_dSafetyContour = 10.001f; }, true},
    {"safety depth", [](S& s) { s.m_dSafetyDepth = 9; }, true},
    {"deep contour", [](S& s) { s.m_dDeepContour = 30; }, true},
    {"tide", [](S& s) { s.m_dTide = 0.25f; }, true},
    {"clearance limit", [](S& s) { s.m_fClearanceLimit = 6; }, true},
    {"deep soundings", [](S& s) { s.m_bShowDeepSoundings = false; }, true},
    {"shallow soundings", [](S& s) { s.m_bShowShallowSoundings = false; }, true},
    {"shallow pattern", [](S& s) { s.m_bShowShallowPattern = true; }, true},
    {"information points", [](S& s) { s.m_bShowInformationPoints = false; }, true},
    {"light descriptions", [](S& s) { s.m_bShowLightDescription = false; }, true},
    {"symbolized boundaries", [](S& s) { s.m_bSymbolizedAreaBoundaries = false; }, true},
    {"two shades", [](S& s) { s.m_bShowTwoShades = true; }, true},
    {"coverage outline", [](S& s) { s.m_bShowCoverageOutline = false; }, true},
};

INSTANTIATE_TEST_SUITE_P(Fields, PresentationSettingsDiffers, ::testing::ValuesIn(kChanges), Vyk::Test::NameOfCase());

TEST(PresentationSettings, LabelGroupHiddenInBothAndNaN) {
  PresentationSettings a, b;
  // The extra group 1 makes the sets unequal, yet both hide 33021, so no difference is expected.
  a.m_HiddenGroups = {33021, 1};
  b.m_HiddenGroups = {33021};
  EXPECT_FALSE(PresentationSettings::Differs(a, b));
  a.m_HiddenGroups.clear();
  b.m_HiddenGroups.clear();
  EXPECT_FALSE(PresentationSettings::Differs(a, b));

  PresentationSettings nan;
  nan.m_dTide = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal even to itself, so settings with a NaN tide differ from their own copy, and
  // comparing them never settles on "unchanged".
  EXPECT_TRUE(PresentationSettings::Differs(nan, nan));
  const PresentationSettings copy = nan;
  EXPECT_TRUE(PresentationSettings::Differs(copy, nan));
}

// The members of the chart view's mariner settings that the settings copy.
struct MarinerRecord {
  // FillFromMarinerSettings accepts this local type, so it goes by member names, which must stay
  // as they are here. Apart from this flag, which the test doesn't check, each value differs from
  // the default in PresentationSettings, so a member left uncopied makes an expectation fail.
  bool m_bIsChanged = true;
  int m_nViewClass = 2;
  bool m_bShowShallowPattern = true;
  bool m_bUseSCAMIN = false;
  bool m_bSymbolizedAreaBoundaries = false;
  bool m_bFullLengthSectorLightLines = true;
  bool m_bShowInformationPoints = false;
  bool m_bShowLightDescription = false;
  bool m_bShowDeepSoundings = false;
  bool m_bShowShallowSoundings = false;
  bool m_bShowTwoShades = true;
  // These are doubles while the settings hold floats, so filling narrows them.
  double m_dDeepContour = 25.0;
  double m_dShallowContour = 5.0;
  double m_dSafetyContour = 20.1;
  double m_dSafetyDepth = 20.0;
  double m_dTide = 0.3;
  double m_dIntertidalContour = 0.1;
  bool m_bShowCoverageOutline = false;
  std::set<uint32_t> m_HiddenGroups{31010, 21030};
  std::set<uint16_t> m_HiddenTextGroups{21};
};

TEST(PresentationSettings, FilledFromTheMarinerSettings) {
  PresentationSettings s;
  // The record has no clearance limit or named values. Both are set beforehand to something other
  // than the default, 7 instead of 5 for the limit, to show that filling leaves them alone.
  s.m_fClearanceLimit = 7;
  s.m_NamedValues["kept"] = 3;
  s.FillFromMarinerSettings(MarinerRecord());
  EXPECT_EQ(s.m_nViewClass, 2);
  EXPECT_TRUE(s.m_bShowShallowPattern);
  EXPECT_FALSE(s.m_bUseSCAMIN);
  EXPECT_FALSE(s.m_bSymbolizedAreaBoundaries);
  EXPECT_TRUE(s.m_bFullLengthSectorLightLines);
  EXPECT_FALSE(s.m_bShowInformationPoints);
  EXPECT_FALSE(s.m_bShowLightDescription);
  EXPECT_FALSE(s.m_bShowDeepSoundings);
  EXPECT_FALSE(s.m_bShowShallowSoundings);
  EXPECT_TRUE(s.m_bShowTwoShades);
  EXPECT_FALSE(s.m_bShowCoverageOutline);
  EXPECT_EQ(s.m_dDeepContour, 25.0f);
  EXPECT_EQ(s.m_dShallowContour, 5.0f);
  // 20.1 has no exact binary form, so the expected value must be narrowed the same way; comparing
  // with the double 20.1 would fail.
  EXPECT_EQ(s.m_dSafetyContour, static_cast<float>(20.1));
  EXPECT_EQ(s.m_dSafetyDepth, 20.0f);
  EXPECT_EQ(s.m_dTide, static_cast<float>(0.3));
  EXPECT_EQ(s.m_dIntertidalContour, static_cast<float>(0.1));
  // The set is replaced, so the label group is shown.
  EXPECT_EQ(s.m_HiddenGroups, (std::set<uint32_t>{21030, 31010}));
  EXPECT_EQ(s.m_HiddenTextGroups, (std::set<uint16_t>{21}));
  EXPECT_EQ(s.m_fClearanceLimit, 7.0f);
  EXPECT_EQ(s.m_NamedValues.at("kept"), 3);
  // Kernel name of the same record.
  CKernelSettings kernel = s;
  EXPECT_EQ(kernel.m_NamedValues.at("kept"), 3);
}

// The y component comes first, as with atan2, and the zero vector gives 0.
TEST(VectorAngle, QuadrantsInSinglePrecision) {
  struct Case {
    int32_t y, x;
    double angle;
  };
  // The expected angles are floats written out as doubles: a quarter turn is 1.5707963705...,
  // where double precision would give 1.5707963267....
  for (const Case c : {Case{0, 0, 0.0}, Case{1, 0, 1.5707963705062866}, Case{0, -1, 3.1415927410125732},
                       Case{-1, 0, -1.5707963705062866}, Case{1, 1, 0.7853981852531433}, Case{0, 1, 0.0},
                       Case{-1, -1, -2.356194496154785}}) {
    SCOPED_TRACE(std::to_string(c.y) + ", " + std::to_string(c.x));
    EXPECT_EQ(static_cast<double>(VectorAngle(c.y, c.x)), c.angle);
  }
  // Large components lose their low bits to single precision first.
  EXPECT_EQ(VectorAngle(16777217, 16777216), VectorAngle(1, 1));
}

}  // namespace
}  // namespace Vyk
