/*
 * Checks the text that CMaskedText shows for a kind and a mask, and how editing keys change it.
 * SetMask comes first: it settles the mask and the number format, and the setters, the typing and
 * the reading methods then work on the shown text. Editing calls take an sMaskedCaret and move it,
 * so one caret carries the position from key to key. In the longer tests later steps start from
 * the text that earlier ones left.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "MaskedText.h"

using namespace Vyk;

namespace {

struct sFormatCase {
  const char* name;
  int kind;
  const char* mask;
  const char* format;
};

class MaskedTextFormat : public ::testing::TestWithParam<sFormatCase> {};

TEST_P(MaskedTextFormat, DerivedFromTheMask) {
  const sFormatCase& c = GetParam();
  CMaskedText text(c.kind);
  text.SetMask(c.mask);
  EXPECT_EQ(text.GetMask(), c.mask);
  EXPECT_EQ(text.GetFormat(), c.format);
}

// With a point, the width is the number of places before it, a sign included, and the precision
// the number behind it: "+###.##" gives 4 and 2. Without one, the width is the length less one and
// the precision the length less three: "#####" gives 4 and 2, while "##" would give -1 and is held
// at 0. Integers take just the width.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskedTextFormat,
    ::testing::Values(sFormatCase{"DoubleTwoDecimals", 4, "####.##", "%4.2f"},
                      sFormatCase{"DoubleSigned", 4, "+###.##", "%+4.2f"},
                      sFormatCase{"DoubleNoDecimals", 4, "#####", "%4.2lf"},
                      sFormatCase{"IntFourPlaces", 2, "####", "%3d"},
                      sFormatCase{"FloatSecondsPlacesCount", 3, "##.s0", "%2.2f"},
                      // Shorter than three places without decimals: precision 0, not negative.
                      sFormatCase{"FloatTwoPlacesPrecisionZero", 3, "##", "%1.0lf"},
                      sFormatCase{"DoubleOnePlacePrecisionZero", 4, "#", "%0.0lf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaskedText, KindNoneIgnoresTheMask) {
  CMaskedText text;
  text.SetMask("####");
  EXPECT_EQ(text.GetMask(), "");
  EXPECT_EQ(text.GetFormat(), "");
}

struct sAngleCase {
  const char* name;
  int kind;
  const char* given;
  bool high;
  bool latitude;
  const char* mask;
  const char* shown;
};

class MaskedTextAngleMask : public ::testing::TestWithParam<sAngleCase> {};

TEST_P(MaskedTextAngleMask, TakesTheKindsMaskAndShowsZero) {
  const sAngleCase& c = GetParam();
  CMaskedText text(c.kind);
  text.SetMask(c.given, c.high);
  EXPECT_EQ(text.IsLatitude(), c.latitude);
  EXPECT_EQ(text.GetMask(), c.mask);
  EXPECT_EQ(text.GetText(), c.shown);
  // Places are addressed by their index in the mask, so a shown angle has to be exactly as long as
  // its mask.
  EXPECT_EQ(text.GetText().size(), text.GetMask().size());
}

// The last letter of the given text decides, in either case: N or S makes a latitude, while E, W
// or an empty text makes a longitude. The kind's own mask replaces the rest. The high flag adds
// two decimals, three becoming five for kind 5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MaskedTextAngleMask,
    ::testing::Values(
        sAngleCase{"DmsEndingInWIsLongitude", 5, "ddd;mm;ss.sss W", false, false, "###;##;##.### E", "  0;00;00.000 E"},
        sAngleCase{"DmsEndingInLowerSIsLatitude", 6, "x s", false, true, "##;##;##.### N", " 0;00;00.000 N"},
        sAngleCase{"DmsHighLatitude", 5, "N", true, true, "##;##;##.##### N", " 0;00;00.00000 N"},
        sAngleCase{"DegMinLongitude", 7, "", false, false, "###;##.##### E", "  0;00.00000 E"},
        sAngleCase{"DegMinHighLatitude", 7, "n", true, true, "##;##.####### N", " 0;00.0000000 N"},
        sAngleCase{"DegreesLatitude", 8, "S", false, true, "##.####### N", "00.0000000 N"},
        sAngleCase{"DegreesHighLongitude", 8, "E", true, false, "###.######### E", "000.000000000 E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaskedText, ValueSettersFormatAndCutToTheMask) {
  CMaskedText number(4);
  number.SetMask("####.##");
  number.SetDouble(12.5);
  EXPECT_EQ(number.GetText(), "12.50");
  number.SetDouble(-3.14159);
  EXPECT_EQ(number.GetText(), "-3.14");
  // "%4.2f" prints 123456.70, which is nine places. The mask has seven, so the text ends at the
  // point.
  number.SetDouble(123456.7);
  EXPECT_EQ(number.GetText(), "123456.");  // the first mask-length places
  // SetFloat also changes the kind, from 4 to 3, and the value is still shown with two decimals.
  number.SetFloat(0.25f);
  EXPECT_EQ(number.GetKind(), 3);
  EXPECT_EQ(number.GetText(), "0.25");

  CMaskedText whole(2);
  whole.SetMask("####");
  whole.SetInt(42);
  EXPECT_EQ(whole.GetText(), " 42");
  // The text is read as a number up to the first character that doesn't fit an integer, then
  // printed again with "%3d".
  whole.SetText(" 17.9xyz");
  EXPECT_EQ(whole.GetText(), " 17");

  CMaskedText unset(2);
  unset.SetInt(5);  // no mask, no format: nothing shown
  EXPECT_EQ(unset.GetText(), "");
  unset.SetDate(1, 2, 2024);
  EXPECT_EQ(unset.GetText(), "");
}

TEST(MaskedText, NumbersIgnoreTheProcessLocale) {
  // A later setlocale call may overwrite the returned buffer, so the name is copied.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
    GTEST_SKIP() << "no German locale installed";
  }
  CMaskedText number(4);
  number.SetMask("####.##");
  number.SetText("2.75");
  // The text is taken while the locale with the decimal comma is in force. The old one is put back
  // right after, because the setting is shared by the whole process.
  const std::string shown = number.GetText();
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(shown, "2.75");
}

TEST(MaskedText, AnglesDatesAndTimesReadBack) {
  CMaskedText dms(5);
  dms.SetMask("N");
  // A blank hemisphere keeps the letter already shown, here N.
  dms.SetAngle(52, 7, 3.25f, ' ');
  EXPECT_EQ(dms.GetText(), "52;07;03.250 N");
  sMaskedAngle a = dms.GetAngle();
  EXPECT_EQ(a.degrees, 52);
  EXPECT_EQ(a.minutes, 7);
  EXPECT_FLOAT_EQ(a.seconds, 3.25f);
  EXPECT_EQ(a.hemisphere, 'N');

  CMaskedText degMin(7);
  degMin.SetMask("E");
  degMin.SetText("  4;30.50000 W");
  EXPECT_EQ(degMin.GetText(), "  4;30.50000 W");
  // The fraction of a minute comes back as seconds: 30.5 minutes read as 30 minutes and 30
  // seconds.
  a = degMin.GetAngle();
  EXPECT_EQ(a.degrees, 4);
  EXPECT_EQ(a.minutes, 30);
  EXPECT_NEAR(a.seconds, 30.0f, 1e-3);
  EXPECT_EQ(a.hemisphere, 'W');

  CMaskedText degrees(8);
  degrees.SetMask("N");
  // Kind 8 shows one decimal number: 30 minutes are 30 / 60, giving 52.5, and reading splits it up
  // again. The seconds come out of a fraction, hence the tolerance below.
  degrees.SetAngle(52, 30, 0.0f, 'S');
  EXPECT_EQ(degrees.GetText(), "52.5000000 S");
  a = degrees.GetAngle();
  EXPECT_EQ(a.degrees, 52);
  EXPECT_EQ(a.minutes, 30);
  EXPECT_NEAR(a.seconds, 0.0f, 1e-3);

  CMaskedText date(9);
  date.SetMask("");
  date.SetDate(1, 2, 2024);
  EXPECT_EQ(date.GetText(), "01-02-2024");
  const sMaskedDate d = date.GetDate();
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.year, 2024);

  CMaskedText time(10);
  time.SetMask("");
  time.SetTime(7, 5);
  EXPECT_EQ(time.GetText(), "07:05");
  EXPECT_EQ(time.GetTime().hours, 7);
  EXPECT_EQ(time.GetTime().minutes, 5);

  // With no mask set there is no text to read, and the reading methods return zeros, even those
  // meant for other kinds.
  CMaskedText empty(5);
  EXPECT_EQ(empty.GetAngle().degrees, 0);
  EXPECT_EQ(empty.GetAngle().hemisphere, 0);
  EXPECT_EQ(empty.GetDate().year, 0);
  EXPECT_EQ(empty.GetTime().minutes, 0);
}

TEST(MaskedText, LetterPlaceTakesOnlyItsHemispheres) {
  CMaskedText lon(5);
  lon.SetMask("W");
  // The hemisphere letter is the last place of the mask, so its index is the length less one: 14
  // for the 15 places of a longitude.
  const int letter = static_cast<int>(lon.GetMask().size()) - 1;
  struct {
    char ch;
    bool longitude, latitude;
  } cases[] = {{'s', false, true}, {'S', false, true}, {'w', true, false}, {'E', true, false},
               {'e', true, false}, {'N', false, true}, {'1', false, false}};
  CMaskedText lat(5);
  lat.SetMask("N");
  const int latLetter = static_cast<int>(lat.GetMask().size()) - 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.ch));
    EXPECT_EQ(lon.Accepts(letter, c.ch), c.longitude);
    EXPECT_EQ(lat.Accepts(latLetter, c.ch), c.latitude);
  }
  sMaskedCaret caret{letter, letter, letter};
  EXPECT_FALSE(lon.TypeChar('s', caret));
  EXPECT_EQ(lon.GetText(), "  0;00;00.000 E");
  // A typed w stays lower case in the text and in GetAngle. The caret then stands at 15, behind
  // the last place, which is why the next key is refused.
  EXPECT_TRUE(lon.TypeChar('w', caret));
  EXPECT_EQ(lon.GetText(), "  0;00;00.000 w");
  EXPECT_EQ(lon.GetAngle().hemisphere, 'w');
  // Past the mask nothing is taken; 'n' counts as 'N'.
  EXPECT_FALSE(lon.TypeChar('1', caret));
  sMaskedCaret latCaret{latLetter, latLetter, latLetter};
  EXPECT_TRUE(lat.TypeChar('n', latCaret));
  EXPECT_EQ(lat.GetText().back(), 'N');
}

TEST(MaskedText, TypingOverwritesAndSkipsSeparators) {
  CMaskedText lon(5);
  lon.SetMask("E");
  sMaskedCaret caret;
  // Eleven keys fill fifteen places, because the caret steps over the two ';', the point and the
  // blank by itself.
  for (char ch : std::string("0123045123w")) {
    SCOPED_TRACE(std::string(1, ch));
    EXPECT_TRUE(lon.TypeChar(ch, caret));
  }
  EXPECT_EQ(lon.GetText(), "012;30;45.123 w");
  EXPECT_EQ(caret.caret, 15);
  const sMaskedAngle a = lon.GetAngle();
  EXPECT_EQ(a.degrees, 12);
  EXPECT_EQ(a.minutes, 30);
  EXPECT_NEAR(a.seconds, 45.123f, 1e-4);

  // A letter in a digit place is refused and leaves everything as it was.
  caret = {4, 4, 4};
  EXPECT_FALSE(lon.TypeChar('x', caret));
  EXPECT_EQ(lon.GetText(), "012;30;45.123 w");

  // ';' jumps behind the next ';', or the first one when none follows.
  caret = {1, 1, 1};
  EXPECT_TRUE(lon.TypeChar(';', caret));
  EXPECT_EQ(caret.caret, 4);
  caret = {11, 11, 11};
  EXPECT_TRUE(lon.TypeChar(';', caret));
  EXPECT_EQ(caret.caret, 4);

  // Backspace behind "012;" steps over the ';', writes 0 and re-formats.
  caret = {4, 4, 4};
  // The 2 at index 2 becomes 0, turning 012 into 010, which is shown again as " 10".
  EXPECT_TRUE(lon.Backspace(caret));
  EXPECT_EQ(caret.caret, 2);
  EXPECT_EQ(lon.GetText(), " 10;30;45.123 w");

  // The space bar steps over the ';', writes 0 and moves on.
  caret = {3, 3, 3};
  // Index 3 is the ';', so the 0 lands on index 4 and 30 minutes become 00.
  EXPECT_TRUE(lon.TypeChar(' ', caret));
  EXPECT_EQ(caret.caret, 5);
  EXPECT_EQ(lon.GetText(), " 10;00;45.123 w");

  // The arrows never stop on a separator.
  caret = {4, 4, 4};
  EXPECT_TRUE(lon.Left(caret));
  EXPECT_EQ(caret.caret, 2);
  EXPECT_TRUE(lon.Right(caret));
  EXPECT_EQ(caret.caret, 4);
  caret = {15, 15, 15};
  EXPECT_TRUE(lon.Right(caret));
  EXPECT_EQ(caret.caret, 15);
}

TEST(MaskedText, DeleteRemovesAndReformats) {
  CMaskedText lat(5);
  lat.SetMask("N");
  lat.SetAngle(12, 30, 45.123f, 'N');
  ASSERT_EQ(lat.GetText(), "12;30;45.123 N");
  sMaskedCaret caret{0, 0, 0};
  // Without the 1 the degrees have a single digit, padded on the left to keep the width. The caret
  // moves to 1 so that it still stands before the 2.
  EXPECT_TRUE(lat.Delete(caret));
  EXPECT_EQ(lat.GetText(), " 2;30;45.123 N");
  EXPECT_EQ(caret.caret, 1);

  CMaskedText time(10);
  time.SetMask("");
  time.SetTime(12, 34);
  caret = {2, 2, 2};  // on the ':': the separator is skipped, the 3 goes
  // Without the 3 the minutes read as 4 and are shown again as 04.
  EXPECT_TRUE(time.Delete(caret));
  EXPECT_EQ(time.GetText(), "12:04");
}

TEST(MaskedText, NumberTypingClearsTheSelectionAndSplitsAtThePoint) {
  CMaskedText number(4);
  number.SetMask("#####.##");
  ASSERT_EQ(number.GetFormat(), "%5.2f");
  number.SetDouble(12.5);
  ASSERT_EQ(number.GetText(), "12.50");
  sMaskedCaret caret{0, 0, 8};  // all selected
  // Typing over the full selection blanks the field and loosens the mask to eight digit places, so
  // the number can be entered from the left.
  EXPECT_TRUE(number.TypeChar('3', caret));
  EXPECT_EQ(number.GetText(), "3       ");
  EXPECT_EQ(number.GetMask(), "########");
  EXPECT_EQ(caret.caret, 1);
  // The point ends the free entry: the 3 is printed with the format from SetMask, "%5.2f", and the
  // caret goes behind the point, so the 7 overwrites the first decimal.
  EXPECT_TRUE(number.TypeChar('.', caret));
  EXPECT_EQ(number.GetText(), " 3.00");
  EXPECT_EQ(caret.caret, 3);
  EXPECT_TRUE(number.TypeChar('7', caret));
  EXPECT_EQ(number.GetText(), " 3.70");
  EXPECT_DOUBLE_EQ(number.GetNumber(), 3.7);

  // "-." reads as 0: the sign goes back three places before the caret.
  caret = {0, 0, 8};
  EXPECT_TRUE(number.TypeChar('-', caret));
  // Zero prints as " 0.00" with the caret at 3, so the sign lands on the blank at index 0.
  EXPECT_TRUE(number.TypeChar('.', caret));
  EXPECT_EQ(number.GetText(), "-0.00");
  EXPECT_EQ(caret.caret, 3);
  EXPECT_TRUE(number.TypeChar('5', caret));
  EXPECT_EQ(number.GetText(), "-0.50");
  EXPECT_DOUBLE_EQ(number.GetNumber(), -0.5);

  // The narrowest mask: no room before the units, the sign is put in front.
  CMaskedText narrow(4);
  narrow.SetMask("####.##");
  caret = {0, 0, 7};
  EXPECT_TRUE(narrow.TypeChar('-', caret));
  // "%4.2f" prints "0.00" with the caret at 2, and three places back would be index -1. The sign
  // is inserted instead, which moves the caret to 3.
  EXPECT_TRUE(narrow.TypeChar('.', caret));
  EXPECT_EQ(narrow.GetText(), "-0.00");
  EXPECT_EQ(caret.caret, 3);

  // An integer field takes digits and signs only.
  CMaskedText whole(2);
  whole.SetMask("####");
  caret = {0, 0, 0};
  EXPECT_FALSE(whole.TypeChar('a', caret));
  EXPECT_TRUE(whole.TypeChar('7', caret));
}

}  // namespace
