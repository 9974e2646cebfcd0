/*
 * Calls the units library directly in this process and compares names, factors, conversions and
 * refusals with values written out here. The library keeps a current length unit and a current
 * angle unit, in a private and a shared copy, and nearly every call reads or changes them. The
 * tests therefore rely on the fixture, which sets both copies to type 1 and leaves private mode
 * on. A test that needs the shared copy calls ControlUnitDLL first, which also lets the next
 * setter choose a new factor.
 */
#include "Unit.h"

#include "UnitFixture.h"
#include "UserInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Vyk::Unit::Test::UnitTest;

namespace {

// Makes comparisons go by content, and lets a null result show up as a readable failure where
// building a std::string from it would be undefined.
std::string Text(const char* s) { return s ? s : "<null>"; }

// What the library must answer for one length type. The type number goes into SetUnit and has to
// come back from GetUnitConstant.
struct LengthRow {
  int type;
  const char* name;
  const char* shortName;
  const char* abbr;
  // Metres in one unit: 10 international feet are 10 * 0.3048 = 3.048 metres.
  double metres;
};

// The factors are compared exactly, so the digits matter. International and US survey feet differ
// by only about 0.0000006, and the type is recognised from the factor alone. Type 14, user
// defined, has no row because its name and factor depend on what was set before.
const std::vector<LengthRow> kLengthRows = {
    {1, "Meters", "meters", "m", 1.0},
    {2, "International Feet", "feet", "ft", 0.3048},
    {3, "International Yards", "yards", "yd", 0.9144},
    {4, "US Survey Feet", "US feet", "ftUS", 0.304800609601219},
    {5, "Links", "links", "lk", 0.201168},
    {6, "Fathoms", "fathoms", "fm", 1.8288},
    {7, "Rods", "rods", "rd", 5.0292},
    {8, "Chains", "chains", "ch", 20.1168},
    {9, "Furlongs", "furlongs", "fur", 201.168},
    {10, "Cables", "cables", "cbl", 219.456},
    {11, "International Miles", "miles", "mi", 1609.344},
    {12, "US Survey Miles", "US miles", "miUS", 1609.347218694437},
    {13, "Nautical Miles", "N Miles", "NM", 1852.0},
};

// The same for angles; degrees is the size of one unit in degrees.
struct AngleRow {
  int type;
  const char* name;
  const char* shortName;
  const char* abbr;
  double degrees;
};

// The factors are parts of a full circle: grads 360 / 400 = 0.9, mils 360 / 6400 = 0.05625. The
// degree sign is written as its two UTF-8 bytes.
const std::vector<AngleRow> kAngleRows = {
    {1, "Degrees", "degrees", "\xC2\xB0", 1.0},
    {2, "Grads", "grads", "gon", 0.9},
    {3, "Mils", "mils", "mil", 0.05625},
    {4, "Radians", "radians", "rad", 57.29577951308232},
    {5, "Arc Minutes", "arcmins", "'", 0.016666666666666666},
    {6, "Arc Seconds", "arcsecs", "\"", 0.0002777777777777778},
    {7, "Revolutions", "rev", "r", 360.0},
};

}  // namespace

// Runs in private mode, where each SetUnit may replace the factor before it; in shared mode the
// second row would be refused.
TEST_F(UnitTest, LengthTypesSetNameFactorAndAreRecognised) {
  for (const LengthRow& r : kLengthRows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Text(GetUnitName(r.type)), r.name);
    EXPECT_EQ(Text(GetUnitShort(r.type)), r.shortName);
    EXPECT_EQ(Text(GetUnitAbbr(r.type)), r.abbr);
    EXPECT_EQ(GetConvToMeters(r.type), r.metres);
    SetUnit(r.type);
    EXPECT_EQ(Text(GetUnitName()), r.name);
    EXPECT_EQ(GetConvToMeters(), r.metres);
    // SetUnit is followed by recognition from the stored factor, so two rows with equal factors
    // could not both pass.
    EXPECT_EQ(GetUnitConstant(), r.type);
    EXPECT_EQ(Text(GetUnitAbbr()), r.abbr);
  }
  // The last row left nautical miles current, a table unit, so type 14 shows its general name here
  // and not a name given by a caller.
  EXPECT_EQ(Text(GetUnitName(14)), "User Defined");
  EXPECT_EQ(Text(GetUnitShort(14)), "user");
  EXPECT_EQ(Text(GetUnitAbbr(14)), "user");
  // 0 and 15 lie just outside the range 1 to 14. Names are null, but the factor is 1.0, which
  // leaves a converted value unchanged; unknown angle types give -1 instead.
  for (int bad : {0, 15, -1, 99}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetUnitName(bad), nullptr);
    EXPECT_EQ(GetUnitShort(bad), nullptr);
    EXPECT_EQ(GetUnitAbbr(bad), nullptr);
    EXPECT_EQ(GetConvToMeters(bad), 1.0);
  }
}

TEST_F(UnitTest, AngleTypesSetNameFactorAndAreRecognised) {
  for (const AngleRow& r : kAngleRows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Text(GetAngUnitName(r.type)), r.name);
    EXPECT_EQ(Text(GetAngUnitShort(r.type)), r.shortName);
    EXPECT_EQ(Text(GetAngUnitAbbr(r.type)), r.abbr);
    EXPECT_EQ(GetConvToDegrees(r.type), r.degrees);
    SetAngUnit(r.type);
    EXPECT_EQ(Text(GetAngUnitName()), r.name);
    EXPECT_EQ(GetConvToDegrees(), r.degrees);
    EXPECT_EQ(GetAngUnitConstant(), r.type);
    EXPECT_EQ(Text(GetAngUnitAbbr()), r.abbr);
  }
  EXPECT_EQ(Text(GetAngUnitName(8)), "User Defined");
  EXPECT_EQ(Text(GetAngUnitShort(8)), "user");
  EXPECT_EQ(Text(GetAngUnitAbbr(8)), "user");
  // 0 and 9 are the neighbours of the valid range 1 to 8.
  for (int bad : {0, 9, -3}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetAngUnitName(bad), nullptr);
    EXPECT_EQ(GetAngUnitShort(bad), nullptr);
    EXPECT_EQ(GetAngUnitAbbr(bad), nullptr);
    EXPECT_EQ(GetConvToDegrees(bad), -1.0);
  }
  // An unknown type sets no name and its factor -1 is ignored.
  SetAngUnit(2);
  // Asks for factor -1, which is not positive and so is ignored, and there is no name to set:
  // grads and 0.9 both stay.
  SetAngUnit(42);
  EXPECT_EQ(Text(GetAngUnitName()), "Grads");
  EXPECT_EQ(GetConvToDegrees(), 0.9);
}

// Without an argument the current factor must equal a table factor exactly; with an argument a
// tiny difference is accepted.
TEST_F(UnitTest, UnitConstantMatchesExactlyOrWithinTolerance) {
  SetConvToMeters(0.3048);
  EXPECT_EQ(GetUnitConstant(), 2);
  // Off by 0.00000001, which is enough to count as user defined.
  SetConvToMeters(0.30480001);
  EXPECT_EQ(GetUnitConstant(), 14);
  // Off by only 0.00000000001, which is within the tolerance and gives feet.
  EXPECT_EQ(GetUnitConstant(0.30480000001), 2);
  EXPECT_EQ(GetUnitConstant(0.3048003), 14);  // between feet and US feet: no table entry
  // The tolerance has to stay far below the gap between the two kinds of feet, or this value could
  // be taken for type 2.
  EXPECT_EQ(GetUnitConstant(0.3048006096), 4);
  EXPECT_EQ(GetUnitConstant(0.304800609601219), 4);
  // The queries with an argument changed nothing: 0.30480001 is still current, hence the user
  // abbreviation.
  EXPECT_EQ(Text(GetUnitAbbr()), "user");

  // One value, two answers: as the current factor it is not exactly 0.9 and gives 8, as an
  // argument it is close enough and gives 2.
  SetConvToDegrees(0.9 + 1e-12);
  EXPECT_EQ(GetAngUnitConstant(), 8);
  EXPECT_EQ(GetAngUnitConstant(0.9 + 1e-12), 2);
  EXPECT_EQ(GetAngUnitConstant(3.0), 8);
}

// Differs from angles: the factor of unknown type 99 is 1.0, a valid factor, so it is stored,
// while the missing name leaves the old one in place.
TEST_F(UnitTest, UnknownLengthTypeSetsFactorOneAndKeepsTheName) {
  SetUnit(2);
  SetUnit(99);
  EXPECT_EQ(GetConvToMeters(), 1.0);
  EXPECT_EQ(Text(GetUnitName()), "International Feet");
}

TEST_F(UnitTest, UserDefinedTypeKeepsTheGivenNameAndFactor) {
  // Close to the 20.1168 of type 8 but about 0.00004 away, far outside the tolerance, so it counts
  // as type 14.
  SetUnit("Survey chains of 66 US feet", 20.11684023);
  EXPECT_EQ(GetUnitConstant(), 14);
  EXPECT_EQ(Text(GetUnitName(14)), "Survey chains of 66 US feet");
  // Selecting type 14 while a user unit is current keeps that unit's name and factor.
  SetUnit(14);
  EXPECT_EQ(Text(GetUnitName()), "Survey chains of 66 US feet");
  EXPECT_EQ(GetConvToMeters(), 20.11684023);
  // While a table unit is current, the user type has its table name.
  SetUnit(1);
  EXPECT_EQ(Text(GetUnitName(14)), "User Defined");
  // The earlier name and 20.11684023 are not remembered once a table unit has been set.
  SetUnit(14);
  EXPECT_EQ(Text(GetUnitName()), "User Defined");
  EXPECT_EQ(GetConvToMeters(), 1.0);

  SetAngUnit("Points", 11.25);
  SetAngUnit(8);
  EXPECT_EQ(Text(GetAngUnitName()), "Points");
  EXPECT_EQ(GetConvToDegrees(), 11.25);
}

// The cut keeps the 26 capitals and the letters a to i. It applies to length and angle names
// alike.
TEST_F(UnitTest, NamesAreCutTo35Characters) {
  std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  ASSERT_EQ(forty.size(), 40u);
  SetUnitName(forty.c_str());
  EXPECT_EQ(Text(GetUnitName()), forty.substr(0, 35));
  SetAngUnitName(forty.c_str());
  EXPECT_EQ(Text(GetAngUnitName()), forty.substr(0, 35));
  SetUnitName(nullptr);  // no name given: unchanged
  EXPECT_EQ(Text(GetUnitName()), forty.substr(0, 35));
  // A missing name does not stop the factor from being set.
  SetUnit(nullptr, 2.0);
  EXPECT_EQ(GetConvToMeters(), 2.0);
  EXPECT_EQ(Text(GetUnitName()), forty.substr(0, 35));
}

// The good factors are set first, so that a bad one that got through would show as a change from
// 0.9144 or 0.9.
TEST_F(UnitTest, FactorsThatAreNotPositiveNumbersChangeNothingInEitherMode) {
  const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "private");
    // ControlUnitDLL lets the two setters below fix new shared factors without a conflict.
    if (shared) ControlUnitDLL(); else UseLocalUnitDLL();
    SetConvToMeters(0.9144);
    SetConvToDegrees(0.9);
    for (double f : bad) {
      // In the shared round the factor is already fixed, so this also shows that a bad value is
      // dropped before it could be refused as a different factor.
      SetConvToMeters(f);
      SetConvToDegrees(f);
      EXPECT_EQ(GetConvToMeters(), 0.9144);
      EXPECT_EQ(GetConvToDegrees(), 0.9);
    }
  }
  // An ignored factor does not fix the shared factor.
  ControlUnitDLL();
  SetConvToMeters(0.0);
  // Would throw if the 0.0 before it had fixed the factor.
  EXPECT_NO_THROW(SetConvToMeters(0.3048));
}

TEST_F(UnitTest, LengthConversionsUseTheCurrentFactor) {
  SetUnit(2);  // international feet
  // Each function has a value and a pointer overload under one name. The types of the two members
  // select the right one, which is why the rows can name the same function twice.
  struct Case {
    const char* what;
    double (*value)(double);
    void (*inPlace)(double*);
    double in;
    double out;
  };
  // Values go through metres: one nautical mile is 1852 m, and 1852 / 0.3048 gives feet. Feet to
  // feet must give the input back.
  const std::vector<Case> cases = {
      {"MetersToUnits", &MetersToUnits, &MetersToUnits, 0.3048, 1.0},
      {"UnitsToMeters", &UnitsToMeters, &UnitsToMeters, 10.0, 3.048},
      {"FeetToUnits", &FeetToUnits, &FeetToUnits, 7.0, 7.0},
      {"UnitsToFeet", &UnitsToFeet, &UnitsToFeet, 7.0, 7.0},
      {"FeetUSToUnits", &FeetUSToUnits, &FeetUSToUnits, 1.0, 0.304800609601219 / 0.3048},
      {"UnitsToFeetUS", &UnitsToFeetUS, &UnitsToFeetUS, 1.0, 0.3048 / 0.304800609601219},
      {"NMToUnits", &NMToUnits, &NMToUnits, 1.0, 1852.0 / 0.3048},
      {"UnitsToNM", &UnitsToNM, &UnitsToNM, 1852.0 / 0.3048, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Allows a few units in the last place, since the order of multiplication and division affects
    // the rounding.
    EXPECT_DOUBLE_EQ(c.value(c.in), c.out);
    double x = c.in;
    c.inPlace(&x);
    EXPECT_DOUBLE_EQ(x, c.out);
    c.inPlace(nullptr);  // nothing happens
  }
  // With metres current, speeds are metres per second: 36 km/h is 36000 m in 3600 s, so 10.
  SetUnit(1);
  EXPECT_DOUBLE_EQ(KnotsToUnits(1.0), 1852.0 / 3600.0);
  EXPECT_DOUBLE_EQ(UnitsToKnots(1852.0 / 3600.0), 1.0);
  EXPECT_DOUBLE_EQ(KphToUnits(36.0), 10.0);
  EXPECT_DOUBLE_EQ(UnitsToKph(10.0), 36.0);
  EXPECT_DOUBLE_EQ(MphToUnits(1.0), 1609.344 / 3600.0);
  EXPECT_DOUBLE_EQ(UnitsToMph(1609.344 / 3600.0), 1.0);
  SetUnit(13);
  EXPECT_DOUBLE_EQ(KnotsToUnits(3600.0), 1.0);  // one nautical mile per second
  EXPECT_DOUBLE_EQ(UnitsToKph(1.0), 1852.0 * 3.6);
}

// The type argument decides, not the current angle unit; only type 8 reads the current factor.
TEST_F(UnitTest, AngleConversionsUseTheFactorOfTheGivenType) {
  EXPECT_DOUBLE_EQ(AngUnitsToDegrees(10, 2), 9.0);
  // Unknown type 9 has factor -1, so the value comes back with its sign changed.
  EXPECT_DOUBLE_EQ(AngUnitsToDegrees(10, 9), -10.0);
  EXPECT_DOUBLE_EQ(DegreesToAngUnits(9, 2), 10.0);
  EXPECT_DOUBLE_EQ(DegreesToAngUnits(9, 0), -9.0);
  // 200 grads are 200 * 0.9 = 180 degrees, which is pi. In the next line pi is 180 / 0.05625 =
  // 3200 mils.
  EXPECT_DOUBLE_EQ(AngUnitsToRadians(200, 2), M_PI);
  EXPECT_DOUBLE_EQ(RadiansToAngUnits(M_PI, 3), 3200.0);
  EXPECT_DOUBLE_EQ(AngUnitsToDegrees(1, 4), 57.29577951308232);
  SetConvToDegrees(15.0);
  EXPECT_DOUBLE_EQ(AngUnitsToDegrees(2, 8), 30.0);  // type 8: the current factor
  EXPECT_DOUBLE_EQ(DegreesToRadians(180.0), M_PI);
  EXPECT_DOUBLE_EQ(RadiansToDegrees(M_PI / 2), 90.0);
  // Degrees are taken per second: 360 degrees per second is one turn per second, or 60 per minute.
  EXPECT_DOUBLE_EQ(DegreesToRPM(360.0), 60.0);
  EXPECT_DOUBLE_EQ(RPMToDegrees(1.0), 6.0);

  // One variable runs through all steps, so each expects the result before it: 10 grads, 9
  // degrees, 10 grads, then 10 read as revolutions, which is 20 pi radians, and back to 10.
  double x = 10;
  AngUnitsToDegrees(&x, 2);
  EXPECT_DOUBLE_EQ(x, 9.0);
  DegreesToAngUnits(&x, 2);
  EXPECT_DOUBLE_EQ(x, 10.0);
  AngUnitsToRadians(&x, 7);
  EXPECT_DOUBLE_EQ(x, 20 * M_PI);
  RadiansToAngUnits(&x, 7);
  EXPECT_DOUBLE_EQ(x, 10.0);
  DegreesToRadians(&x);
  RadiansToDegrees(&x);
  EXPECT_DOUBLE_EQ(x, 10.0);
  // A null pointer is accepted and nothing is written.
  AngUnitsToDegrees(nullptr, 2);
  RadiansToDegrees(nullptr);
}

TEST_F(UnitTest, ChainageLabelsAndFixedTexts) {
  struct Case {
    int type;
    const char* kilo;
    const char* plain;
    double mpToUp;  // MPToUP(1500, true)
  };
  // Only metres have separate labels and are divided by 1000, so 1500 becomes 1.5. Both kinds of
  // feet use their abbreviation, the other types here use UP, and their value stays 1500.
  const std::vector<Case> cases = {
      {1, "KP", "MP", 1.5}, {2, "ft", "ft", 1500}, {4, "ftUS", "ftUS", 1500}, {13, "UP", "UP", 1500}, {3, "UP", "UP", 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetUnit(c.type);
    EXPECT_EQ(Text(GetUPLabel(true)), c.kilo);
    EXPECT_EQ(Text(GetUPLabel(false)), c.plain);
    EXPECT_EQ(MPToUP(1500, true), c.mpToUp);
    // With false the value is returned unchanged for metres too.
    EXPECT_EQ(MPToUP(1500, false), 1500);
  }
  EXPECT_EQ(Text(GetDegreesAbbr()), "\xC2\xB0");
  EXPECT_EQ(Text(GetMinutesAbbr()), "'");
  EXPECT_EQ(Text(GetSecondsAbbr()), "\"");
  EXPECT_EQ(GetMaxUnitResolution(), 15);
  EXPECT_EQ(GetMaxAngUnitResolution(), 35);
}

TEST_F(UnitTest, PrivateModeIsIndependentOfTheSharedCopy) {
  ControlUnitDLL();
  SetUnit(2);
  SetAngUnit(3);
  UseLocalUnitDLL();
  // Still the 1.0 from SetUp: the feet set just before went to the shared copy only.
  EXPECT_EQ(GetConvToMeters(), 1.0);
  SetUnit(13);  // never refused in private mode
  SetUnit(4);
  EXPECT_EQ(Text(GetUnitName()), "US Survey Feet");
  EXPECT_EQ(GetConvToMeters(), 0.304800609601219);
  // Switches back without setting anything, so the feet and mils read below are the shared values
  // stored at the start.
  UseGlobalUnitDLL();
  EXPECT_EQ(Text(GetUnitName()), "International Feet");
  EXPECT_EQ(GetConvToMeters(), 0.3048);
  EXPECT_EQ(GetConvToDegrees(), 0.05625);
}

TEST_F(UnitTest, SharedConflictShowsTheMessageThenThrowsAndChangesNothing) {
  // Has to be in place before the first conflict, so that the messages are recorded and can be
  // checked afterwards.
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  ControlUnitDLL();
  SetUnit(2);
  EXPECT_NO_THROW(SetConvToMeters(0.3048));  // the same factor: silent
  EXPECT_NO_THROW(SetUnitName("Feet"));      // a name alone is never refused
  EXPECT_THROW(SetConvToMeters(1.0), CUnitDllException);
  EXPECT_THROW(SetUnit(13), CUnitDllException);
  // Name and factor are refused together; the check of the name below shows that "Metres" was not
  // stored first.
  EXPECT_THROW(SetUnit("Metres", 1.0), CUnitDllException);
  EXPECT_EQ(GetConvToMeters(), 0.3048);
  EXPECT_EQ(Text(GetUnitName()), "Feet");  // the refused calls left the name too

  SetAngUnit(2);
  // Angles have a conflict check of their own: grads fixed 0.9, so radians are refused.
  EXPECT_THROW(SetAngUnit(4), CUnitDllException);
  EXPECT_EQ(Text(GetAngUnitName()), "Grads");

  auto shown = ui.Messages();
  // Three refused length calls and one refused angle call, in that order. The repeated equal
  // factor and the bare name showed nothing.
  ASSERT_EQ(shown.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i].caption, "Unit.dll");
    EXPECT_EQ(shown[i].kind, Vyk::Ui::MessageKind::Error);
    EXPECT_EQ(shown[i].text,
              "You are trying to use Ulmet with different survey units. That is not possible for this "
              "application.\r\nPlease close all Ulmet applications and try again.");
  }
  EXPECT_EQ(shown[3].text,
            "You are trying to use Ulmet with different angle units. That is not possible for this "
            "application.\r\nPlease close all Ulmet applications and try again.");

  // Cleared flags: the next setter fixes the factors again.
  ControlUnitDLL();
  // Nautical miles were refused above with the same call, so only ControlUnitDLL can have made the
  // difference.
  EXPECT_NO_THROW(SetUnit(13));
  EXPECT_NO_THROW(SetAngUnit(4));
  EXPECT_EQ(GetConvToMeters(), 1852.0);
  try {
    SetConvToMeters(1.0);
    FAIL() << "not refused";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()), "");  // caught by its standard base as well
  }
}
