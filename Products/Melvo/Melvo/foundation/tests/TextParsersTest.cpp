// Date, clock and angle text parsers, the angle formatter and the wildcard conversion.

#include <gtest/gtest.h>

#include <regex>

#include "TextParsers.h"

TEST(ParseDate, FieldsFromSeparatedAndCompactTexts) {
  struct Case {
    const char* text;
    int year, month, day;
  } cases[] = {
      {"311209", 2009, 12, 31},      // ddmmyy
      {"31122009", 2009, 12, 31},    // ddmmyyyy
      {"5-3-87", 2087, 3, 5},        // two-digit years are in this century
      {"31.12.2009", 2009, 12, 31},
      {"1/2/3", 2003, 2, 1},
      {" 07 08 1999 ", 1999, 8, 7},  // leading text is skipped
      {"on 2.1.2010!", 2010, 1, 2},
      {"12.5", 2000, 5, 12},         // no year: 0, then 2000 added
      {"1234567", 2000, 0, 1234567}, // other compact lengths keep only the day
      {"17", 2000, 0, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int y = -1, m = -1, d = -1;
    EXPECT_TRUE(ParseDateFields(c.text, y, m, d));
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

TEST(ParseDate, GivesTheDateAtMidnightOrUnset) {
  const CVYKTime t = ParseDate("311209");
  ASSERT_TRUE(t.IsSet());
  int y = 0, m = 0, d = 0;
  t.GetDate(y, m, d);
  EXPECT_EQ(y, 2009);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
  EXPECT_EQ(t.GetSecondsOfDay(), 0.0);
  EXPECT_EQ(ParseDate("31122009"), t);
  EXPECT_EQ(ParseDate("5-3-87").GetDay(), CVYKTime(2087, 3, 5, 0, 0, 0).GetDay());
  EXPECT_FALSE(ParseDate("").IsSet());
  // a huge number saturates instead of overflowing
  int y2 = 0, m2 = 0, d2 = 0;
  ParseDateFields("99999999999999999999.1.2000", y2, m2, d2);
  EXPECT_EQ(m2, 1);
  EXPECT_EQ(y2, 2000);
}

TEST(ParseTimeOfDay, SeparatedAndCompactForms) {
  struct Case {
    const char* text;
    double seconds;  // seconds of the day
  } cases[] = {
      {"1234", 12 * 3600 + 34 * 60},                // hhmm
      {"123456.5", 12 * 3600 + 34 * 60 + 56.5},     // hhmm + seconds with fraction
      {"7:05:30.25", 7 * 3600 + 5 * 60 + 30.25},    // separated, fraction kept
      {"905", 9 * 3600 + 5 * 60},                   // hmm
      {"90512", 9 * 3600 + 5 * 60 + 12},            // hmmss
      {"123456", 12 * 3600 + 34 * 60 + 56},         // hhmmss
      {"12:30", 12 * 3600 + 30 * 60},               // no seconds
      {"at 8h15m", 8 * 3600 + 15 * 60},
      {"x", 0},                                     // nothing readable: zeros
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CVYKTime t = ParseTimeOfDay(c.text);
    EXPECT_TRUE(t.IsSet());
    EXPECT_DOUBLE_EQ(t.GetSecondsOfDay(), c.seconds);
    EXPECT_DOUBLE_EQ(ParseTimeOfDaySeconds(c.text), c.seconds);
    EXPECT_EQ(t.GetDay(), -678972) << "the day number of the empty date";
  }
  EXPECT_FALSE(ParseTimeOfDay("").IsSet());
  EXPECT_EQ(ParseTimeOfDaySeconds(""), -1.0);
}

TEST(ParseTimeOfDay, CompactFieldsAreReadLikeScanfFormats) {
  // A '.' right after the first number selects the compact form, split by the length from
  // the first digit with "%1d%2d", "%2d%2d", "%1d%2d%2d", "%2d%2d%2d" or "%2d%2d%lf". Each
  // field reads on from where the one before stopped, and the first field that finds no
  // digits ends the reading: the fields after it stay 0.
  struct Case {
    const char* text;
    int hour, minute;
    double second;
  } cases[] = {
      {"23.59.58", 23, 0, 0.0},       // "%2d%2d%lf": 23, then ".5" is no integer
      {"9.30", 9, 0, 0.0},            // "%2d%2d": "9" stops at '.', ".30" fails
      {"1234.5", 12, 34, 0.0},        // "%2d%2d%2d": ".5" is no integer
      {"905.5", 9, 5, 0.0},           // "%1d%2d%2d"
      {"123456.25", 12, 34, 56.25},   // "%2d%2d%lf"
      {"1234567.5", 12, 34, 567.5},   // the %lf takes every digit that is left
      {"123456.5e1", 12, 34, 565.0},  // and an exponent, as scanf does
      {".5", 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int h = -1, m = -1;
    double s = -1;
    EXPECT_TRUE(ParseTimeOfDayFields(c.text, h, m, s));
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(m, c.minute);
    EXPECT_DOUBLE_EQ(s, c.second);
  }
}

TEST(ParseDMS, SignFromHemisphereOrSign) {
  struct Case {
    const char* text;
    double degrees;
  } cases[] = {
      {"52 05 07.5 N", 52.0 + 5.0 / 60.0 + 7.5 / 3600.0},
      {"W4 30 0", -4.5},
      {"S33;52;00", -(33.0 + 52.0 / 60.0)},
      {"-4 30", -4.5},
      {"+10", 10.0},
      {"52;05;07.123N", 52.0 + 5.0 / 60.0 + 7.123 / 3600.0},
      {"e 5.5", 5.5},
      {"", 0.0},
      {"north", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(ParseDMS(c.text), c.degrees, 1e-12);
  }
}

TEST(FormatDMS, HemisphereWidthsAndRoundingCarry) {
  struct Case {
    double degrees;
    int decimals;
    bool latitude;
    const char* text;
  } cases[] = {
      {52.99999999, 2, true, "53;00;00.00N"},        // carry into whole degrees
      {52.0 + 5.0 / 60.0 + 7.123 / 3600.0, 3, true, "52;05;07.123N"},
      {-4.5, 0, false, " 4;30;00W"},
      {0.0, 1, true, " 0;00;00.0N"},                 // zero counts as positive
      {-0.5, 1, true, " 0;30;00.0S"},
      {10.999999, 0, false, "11;00;00E"},
      {123.5, 2, false, "123;30;00.00E"},
      {1.0 + 59.996 / 3600.0, 2, true, " 1;01;00.00N"},  // seconds carry into minutes
      {1.0 + 59.994 / 3600.0, 2, true, " 1;00;59.99N"},
      {5.25, -3, false, " 5;15;00E"},                // negative decimals count as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDMS(c.degrees, c.decimals, c.latitude), c.text);
  }
  EXPECT_EQ(FormatDMS(std::numeric_limits<double>::quiet_NaN(), 2, true), "");
}

TEST(FormatDMS, ParseDMSReadsItBack) {
  for (double v : {52.0854, -4.5, 0.001, -179.9999}) {
    SCOPED_TRACE(v);
    EXPECT_NEAR(ParseDMS(FormatDMS(v, 3, false)), v, 0.0005 / 3600.0 + 1e-12);
  }
}

TEST(WildcardToRegex, EscapesAndConvertsWildcards) {
  struct Case {
    const char* wildcard;
    const char* regex;
  } cases[] = {
      {"", ".*"},
      {"a?c.txt", "a.c\\.txt"},
      {"*.ryx", ".*\\.ryx"},
      {"a+b(1)[2]^$|/", "a\\+b\\(1\\)\\[2\\]\\^\\$\\|\\/"},
      {"back\\slash", "back\\\\slash"},
      {"dir\\*", "dir\\\\.*"},  // an escaped backslash before '*' stays literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wildcard);
    EXPECT_EQ(WildcardToRegex(c.wildcard), c.regex);
  }
}

TEST(WildcardToRegex, MatchesWholeNamesIgnoringCase) {
  const std::regex profiles(WildcardToRegex("*.RYX"), std::regex::icase);
  EXPECT_TRUE(std::regex_match("profile.ryx", profiles));
  EXPECT_FALSE(std::regex_match("profile.ryx.bak", profiles));
  EXPECT_FALSE(std::regex_match("profileXryx", profiles));
  const std::regex one(WildcardToRegex("line?.kvd"), std::regex::icase);
  EXPECT_TRUE(std::regex_match("Line7.KVD", one));
  EXPECT_FALSE(std::regex_match("line10.kvd", one));
  const std::regex plus(WildcardToRegex("a+b (copy).txt"));
  EXPECT_TRUE(std::regex_match("a+b (copy).txt", plus));
}
