// Latitude and longitude texts: the format table, splitting with carry, formatting, parsing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AngleText.h"

using namespace Vyk;

namespace {

// Checks the conversions between angles in degrees and their texts, in both directions. A table of
// hand-made texts drives the formatter, and the tests after it cover the pieces it rests on:
// format names, print formats, carry limits and the split into degrees, minutes, seconds and
// hemisphere letter. The parsing tests then go from text back to numbers, with refused input among
// the cases. Tables are walked under a trace, so a failure names its row. The tests share nothing
// but constant data and can run in any order.
struct sFormatCase {
  int kind;
  // Degrees for every kind, also where the text shows radians: 180 with kind 14 gives
  // 3.1415926536.
  double value;
  // Picks N/S over E/W and, in kinds such as 0, two places for the degrees instead of three.
  bool latitude;
  // Asks for more decimals: kind 0 prints three for the seconds without it and five with it.
  bool high;
  // Compared in full, so leading blanks count.
  const char* text;
};

// Expected texts worked out by hand from the kinds' print formats.
const std::vector<sFormatCase> kFormatCases = {
    {0, 52.5, true, false, "52;30;00.000 N"},
    {0, 10 + 59.9999 / 3600, true, false, "10;01;00.000 N"},  // seconds 59.9999 carry
    {0, 10.99999999, true, false, "11;00;00.000 N"},          // and the minutes carry on
    {0, -33.5, true, true, "33;30;00.00000 S"},
    {0, -4.25, false, false, "  4;15;00.000 W"},
    {1, 52.5, false, false, " 52;30.00000 E"},
    {2, -4.25, true, false, " -4.2500000"},
    {2, 52.5, false, true, "  52.500000000"},
    {3, 52.5, true, false, "0523000.000N"},                   // three-digit degrees for latitudes too
    {4, 52.5, true, false, "52;30;00.0 N"},
    {4, 52.5 + 59.96 / 3600, true, false, "52;31;00.0 N"},    // carry at 59.95
    {5, 52.5, true, false, "52;30;00.00000 N"},
    {5, 10 + 59.99999 / 3600, true, true, "10;00;59.9999886 N"},  // limit 59.99999995f is 60: no carry
    {6, 52.5, true, false, "52;30.0000000 N"},
    {7, 52.5, true, true, " 52.50000000000"},
    {8, -4.25, false, false, "  -4;15;00.000"},               // '+' replaced, field width 4
    {8, 4.25, false, false, "  +4;15;00.000"},
    {9, -4.25, true, false, " -4;15.00000"},
    {10, 4.25, false, false, "004;15;00.000E"},
    {11, 52.5, true, true, "+52;30;00.0000000"},
    {12, 52.5, true, false, "5230.000000,N"},
    {13, -4.25, false, false, "  4 15.0000W"},
    {14, 180, true, false, " 3.1415926536"},
    {14, 52.123456, false, false, " 0.9097259247"},           // the radians of exactly the value
    {14, 52.123456, false, true, " 0.909725924718"},
};

TEST(AngleText, FormatAngle) {
  for (const sFormatCase& c : kFormatCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " value " + std::to_string(c.value));
    EXPECT_EQ(FormatAngle(c.kind, c.value, c.latitude, c.high), c.text);
  }
}

// The format table uses kinds 0 to 14, so -1 and 15 lie just outside either end.
TEST(AngleText, UnknownKindGivesEmptyTexts) {
  for (const int kind : {-1, 15, 1000}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(AngleFormatName(kind, true, true), "");
    EXPECT_EQ(AngleFormatString(kind, true, true), "");
    EXPECT_EQ(FormatAngleParts(kind, sDmsAngle{52, 30, 0, 'N'}, true, false), "");
    EXPECT_EQ(FormatAngle(kind, 52.5, true, false), "");
  }
  // A valid kind does not help here: a value that is not a number has no text.
  EXPECT_EQ(FormatAngle(0, std::nan(""), true, false), "");
}

TEST(AngleText, NamesFormatsAndCarryLimits) {
  EXPECT_EQ(AngleFormatName(0, true, true), "dd;mm;ss.sssss H");
  EXPECT_EQ(AngleFormatName(0, false, false), "ddd;mm;ss.sss H");
  EXPECT_EQ(AngleFormatName(14, false, false), "+r.rrrrrrrrrr");
  EXPECT_EQ(AngleFormatString(8, false, false), "%+4d;%02.2d;%06.3lf");
  EXPECT_EQ(AngleFormatString(3, true, true), "%3.3d%2.2d%06.3lf%1c");
  // Compared as single precision: the two finest limits are 60 itself.
  EXPECT_EQ(AngleCarryLimit(5, true), 60.0f);
  EXPECT_EQ(AngleCarryLimit(6, true), 60.0f);
  // Three decimals of seconds round up to 60 from half a last digit below it: 60 - 0.0005.
  EXPECT_EQ(AngleCarryLimit(0, false), 59.9995f);
  // Kind 13 prints minutes with four decimals; half of 0.0001 minute is 0.003 seconds, hence 60 -
  // 0.003.
  EXPECT_EQ(AngleCarryLimit(13, true), 59.997f);
  // Plain degrees have no minutes or seconds to carry from, so no value reaches the limit.
  EXPECT_TRUE(std::isinf(AngleCarryLimit(2, false)));
}

TEST(AngleText, SplitAndJoin) {
  sDmsAngle parts;
  // 0.5125 degrees are 30.75 minutes, and 0.75 minutes are 45 seconds; the sign moves into the
  // letter.
  SplitAngle(-52.5125, true, parts, 59.9995f);
  EXPECT_EQ(parts.degrees, 52);
  EXPECT_EQ(parts.minutes, 30);
  EXPECT_NEAR(parts.seconds, 45.0f, 1e-3f);
  EXPECT_EQ(parts.hemisphere, 'S');
  EXPECT_NEAR(DmsToDegrees(parts), -52.5125, 1e-9);
  EXPECT_NEAR(DmsToRadians(parts), -52.5125 * M_PI / 180, 1e-11);
  SplitAngle(0, false, parts, 59.9995f);
  EXPECT_EQ(parts.hemisphere, 'E');
  // Joining takes lower-case letters as hemispheres too, whereas ParseAngle ignores the one in
  // "52n".
  for (const char letter : {'s', 'w', 'W'}) EXPECT_LT(DmsToDegrees(sDmsAngle{1, 0, 0, letter}), 0) << letter;
  // Far beyond what an int can hold: the degrees come out as 0.
  SplitAngle(1e300, true, parts, 60.0f);
  EXPECT_EQ(parts.degrees, 0);
}

TEST(AngleText, ParseAngle) {
  struct sCase {
    const char* text;
    bool ok;
    double value;
  };
  const std::vector<sCase> cases = {
      {"52;30;00.0N", true, 52.5},
      {"4;30W", true, -4.5},
      {"-4;30W", true, 4.5},
      {"-52.5S", true, 52.5},
      {"52.5", true, 52.5},
      {"+52.5", true, 52.5},
      {" 52; 30", true, 52.5},
      {"52;30x", true, 52.5},       // the longest leading number
      {"52.9;30", true, 52.5},      // whole degrees
      {"52n", true, 52},            // only upper-case letters are hemispheres
      {"52;-30", false, 0},
      {"52;30;10;5", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"N", false, 0},
      {"abc", false, 0},
      {"52;", false, 0},
      {"1e999", false, 0},          // not finite
      {"52;30;1e999", false, 0},
      {"nan", false, 0},
      {"99999999999;0", false, 0},  // whole degrees beyond the int range
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at neither 0 nor an expected result, which shows that a refused text sets the value
    // to 0.
    double value = 123;
    EXPECT_EQ(ParseAngle(c.text, value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST(AngleText, ParseAngleToDms) {
  sDmsAngle parts;
  ASSERT_TRUE(ParseAngleToDms("52;30;15.5S", true, parts));
  EXPECT_EQ(parts.degrees, 52);
  EXPECT_EQ(parts.minutes, 30);
  EXPECT_NEAR(parts.seconds, 15.5f, 1e-3f);
  EXPECT_EQ(parts.hemisphere, 'S');
  // The parts still hold the previous result, so the zeros and the E, from latitude being false,
  // must be written by the failing call.
  EXPECT_FALSE(ParseAngleToDms("x", false, parts));
  EXPECT_EQ(parts.degrees, 0);
  EXPECT_EQ(parts.seconds, 0);
  EXPECT_EQ(parts.hemisphere, 'E');
}

TEST(AngleText, ParseAngleLoose) {
  // The letter may lead or trail; 10.5 seconds are 0.175 minutes, and 52.175 minutes are about
  // 0.86958 degrees.
  EXPECT_DOUBLE_EQ(ParseAngleLoose("S 33 52 10.5"), -(33 + (52 + 10.5 / 60) / 60));
  EXPECT_DOUBLE_EQ(ParseAngleLoose("4 30 E"), 4.5);
  EXPECT_DOUBLE_EQ(ParseAngleLoose("no digits"), 0);
  EXPECT_DOUBLE_EQ(ParseAngleLooseRadians("W 180"), -M_PI);
}

TEST(AngleText, FormatChooserEntries) {
  struct sExpected {
    int kind;
    const char* name;
  };
  // Order matters, as entries are compared by index; the higher level adds kinds 5, 6 and 7.
  const std::vector<sExpected> higher = {{5, "ddd;mm;ss.sssssss H"}, {0, "ddd;mm;ss.sssss H"},
                                         {6, "ddd;mm.mmmmmmmmm H"},  {1, "ddd;mm.mmmmmmm H"},
                                         {7, "+ddd.ddddddddddd"},    {2, "+ddd.ddddddddd"}};
  const std::vector<sExpected> lower = {{0, "ddd;mm;ss.sss H"}, {1, "ddd;mm.mmmmm H"}, {2, "+ddd.ddddddd"}};
  for (const bool level : {true, false}) {
    SCOPED_TRACE(level);
    const auto& expected = level ? higher : lower;
    const auto choices = AngleFormatChoices(level);
    // Stops the test on a different length, since the loop indexes both lists.
    ASSERT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
      EXPECT_EQ(choices[i].kind, expected[i].kind);
      EXPECT_EQ(choices[i].name, expected[i].name);
    }
  }
}

}  // namespace
