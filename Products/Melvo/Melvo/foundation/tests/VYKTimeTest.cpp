/*
 * Checks a time value held as a whole day number, counted from 1858-11-17, plus the seconds of
 * that day. The tests follow it from calendar, Unix and GPS input through alignment, comparison
 * and shifting to text, system time and a 16-byte archive form. Tables of worked-out results feed
 * loops in which SCOPED_TRACE names the failing row. Day 0 with -1.0 seconds is the unset state,
 * and several groups pin down how operations treat it. The tests depend on no order; the one that
 * changes the process-wide time zone puts it back.
 */
#include "VYKTime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Archive.h"
#include "ByteVectorArchive.h"

namespace {

// One calendar date with its day number. The rows straddle the end of February on purpose:
// 1900-02-28 and 1900-03-01 are 15078 and 15079, with no leap day between them, whereas 2000-02-29
// has a number of its own.
struct DateCase {
  int year, month, day;
  int32_t mjd;
};

// Day numbers counted independently (proleptic Gregorian calendar, day 0 = 1858-11-17).
const DateCase kDates[] = {
    {1858, 11, 17, 0},     {1900, 2, 28, 15078},  {1900, 3, 1, 15079},   {1970, 1, 1, 40587},
    {1980, 1, 6, 44244},   {2000, 1, 1, 51544},   {2000, 2, 29, 51603},  {2009, 12, 31, 55196},
    {2010, 2, 28, 55255},  {2010, 3, 1, 55256},   {2015, 12, 3, 57359},  {2100, 3, 1, 88128},
};

// Builds a value from a day and seconds through one combined total. Near day 40587 that total is
// about 3.5e9, where a double resolves roughly half a microsecond, so callers must not expect the
// seconds back bit for bit.
CVYKTime AtDay(int32_t day, double seconds) {
  CVYKTime t;
  // The double factor matters: 51544 * 86400 is 4453401600, which would overflow a 32-bit int.
  t.SetSeconds(day * 86400.0 + seconds);
  return t;
}

// Takes ints so that literals such as 0xC9 need no cast at the call; each is reduced to its low
// eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace

TEST(VYKTimeCalendar, DayNumbersBothWays) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(DateToMJD(c.year, c.month, c.day), c.mjd);
    int y = 0, m = 0, d = 0;
    MJDToDate(c.mjd, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    CVYKTime t(c.year, c.month, c.day, 0, 0, 0);
    EXPECT_EQ(t.GetDay(), c.mjd);
  }
}

TEST(VYKTimeCalendar, LeapYearsAndMonthLengths) {
  // 1900 is divisible by 100 but not by 400, so it is a common year; 2000 is divisible by 400 and
  // keeps its leap day.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_FALSE(IsLeapYear(2001));
  EXPECT_EQ(CVYKTime(2000, 2, 10, 0, 0, 0).GetDaysInMonth(), 29);
  EXPECT_EQ(CVYKTime(1900, 2, 10, 0, 0, 0).GetDaysInMonth(), 28);
  EXPECT_EQ(CVYKTime(2001, 9, 10, 0, 0, 0).GetDaysInMonth(), 30);
  EXPECT_EQ(CVYKTime(2001, 12, 10, 0, 0, 0).GetDaysInMonth(), 31);
  EXPECT_EQ(CVYKTime(2000, 12, 31, 0, 0, 0).GetDaysInYear(), 366);
  // Days of the year count from 1, so the last day of a leap year is 366 and equals the year's
  // length.
  EXPECT_EQ(CVYKTime(2000, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
  EXPECT_EQ(CVYKTime(2001, 1, 1, 0, 0, 0).GetDayOfYear(), 1);
}

TEST(VYKTimeCalendar, YearsAreTakenAsGivenWithoutTwoDigitExpansion) {
  // The time value itself never widens a short year: year 87 is the year 87, not 1987 or
  // 2087 (widening is the text parsers' business).
  EXPECT_EQ(DateToMJD(87, 3, 5), -647101);
  CVYKTime t;
  t.SetDateTime(9, 12, 31, 0, 0, 0);
  // Year 9 lies long before day 0, so its day number is negative. A negative day is a valid date
  // and not a sign of an unset value.
  EXPECT_LT(t.GetDay(), 0);
  EXPECT_NE(t.GetDay(), DateToMJD(2009, 12, 31));
  // No validation: month 13 is the formula's January of the next year.
  EXPECT_EQ(DateToMJD(2009, 13, 1), DateToMJD(2010, 1, 1));
}

// The split must round the day down, not toward zero. For -86400.5 the quotient is just below -1,
// so the day is 40587 - 2 = 40585 and the remainder 86399.5; cutting toward zero would leave
// negative seconds.
TEST(VYKTimeSetting, UnixSecondsSplitIntoDayAndSeconds) {
  struct Case {
    double unix;
    int32_t day;
    double seconds;
  } cases[] = {
      {0.0, 40587, 0.0},
      {-1.0, 40586, 86399.0},
      {86400.0, 40588, 0.0},
      {-86400.5, 40585, 86399.5},
      {946728000.25, 51544, 43200.25},  // 2000-01-01 12:00:00.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix);
    CVYKTime t(c.unix);
    EXPECT_EQ(t.GetDay(), c.day);
    EXPECT_DOUBLE_EQ(t.GetSecondsOfDay(), c.seconds);
    EXPECT_TRUE(t.IsSet());
  }
  // A remainder that rounds up to a whole day belongs to the next day.
  CVYKTime tiny(-1e-20);
  // Rounding down puts -1e-20 on day 40586, but -1e-20 + 86400 is exactly 86400.0 in a double.
  // Without the carry the seconds would fall outside the range 0 to below 86400.
  EXPECT_EQ(tiny.GetDay(), 40587);
  EXPECT_EQ(tiny.GetSecondsOfDay(), 0.0);
  EXPECT_FALSE(CVYKTime(std::numeric_limits<double>::quiet_NaN()).IsSet());
}

TEST(VYKTimeSetting, SecondsSinceDayZeroRoundTrip) {
  CVYKTime t(2010, 1, 31, 12, 34, 56.789);
  CVYKTime back;
  back.SetSeconds(t.GetSeconds());
  EXPECT_EQ(back.GetDay(), t.GetDay());
  // The total is about 4.77e9 here, where neighbouring doubles lie about 9.5e-7 apart, so the
  // fraction .789 returns only to within that spacing.
  EXPECT_NEAR(back.GetSecondsOfDay(), t.GetSecondsOfDay(), 1e-6);
  EXPECT_DOUBLE_EQ(t.GetMJDValue(), t.GetDay() + t.GetSecondsOfDay() / 86400.0);
}

// Week 0 starts on 1980-01-06, day 44244. For 2000-01-01 the distance is 51544 - 44244 = 7300
// days, that is 1042 weeks and 6 days. The 30 seconds come through unchanged, so no leap-second
// offset is added.
TEST(VYKTimeSetting, GpsWeeksAndSeconds) {
  struct Case {
    CVYKTime time;
    int week;
    double secondsOfWeek;
  } cases[] = {
      {CVYKTime(1980, 1, 6, 0, 0, 0), 0, 0.0},
      {CVYKTime(1980, 1, 13, 12, 0, 0), 1, 43200.0},
      {CVYKTime(2000, 1, 1, 0, 0, 30), 1042, 6 * 86400.0 + 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.week);
    int week = -1;
    double sow = -1;
    c.time.GetGPSTime(week, sow);
    EXPECT_EQ(week, c.week);
    EXPECT_DOUBLE_EQ(sow, c.secondsOfWeek);
    CVYKTime back;
    back.SetGPSTime(c.week, c.secondsOfWeek);
    EXPECT_EQ(back, c.time);
  }
}

TEST(VYKTimeSetting, GpsTimeOutOfRangeLeavesTheValueUnset) {
  // What an unset value would convert to, and input that names no day.
  const struct {
    // Week -6320 begins on day 44244 - 44240 = 4, and -345601 seconds is four days and one second
    // back, which gives -1 second from day 0, the same as the unset pair. 400000000 weeks are
    // 2.8e9 days, too many for an int32 day.
    int week;
    double sow;
  } cases[] = {{-6320, -345601.0},
               {100, std::numeric_limits<double>::quiet_NaN()},
               {100, std::numeric_limits<double>::infinity()},
               {400000000, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.week);
    // Starts from a valid date so the checks prove that a refused input clears the old value
    // instead of leaving it in place.
    CVYKTime t(2000, 1, 1, 0, 0, 0);
    t.SetGPSTime(c.week, c.sow);
    EXPECT_FALSE(t.IsSet());
    EXPECT_EQ(t.GetDay(), 0);
    EXPECT_EQ(t.GetSecondsOfDay(), -1.0);
  }
  // Seconds beyond the week or before it move into the neighbouring weeks.
  CVYKTime t;
  t.SetGPSTime(1, -1.0);
  EXPECT_EQ(t, CVYKTime(1980, 1, 12, 23, 59, 59));
  t.SetGPSTime(0, 604800.0 + 60.0);
  EXPECT_EQ(t, CVYKTime(1980, 1, 13, 0, 1, 0));
}

TEST(VYKTimeSetting, SetTimeNearMovesToTheClosestDay) {
  const CVYKTime reference(2010, 3, 1, 0, 30, 0);
  CVYKTime t;
  // 23:45 on the reference's own day would be 23 h 15 min ahead, while on the day before it is
  // only 45 minutes back, so the earlier day wins.
  t.SetTimeNear(reference, 23, 45, 0);
  EXPECT_EQ(t, CVYKTime(2010, 2, 28, 23, 45, 0));
  t.SetTimeNear(reference, 1, 0, 0);
  EXPECT_EQ(t, CVYKTime(2010, 3, 1, 1, 0, 0));

  CVYKTime far(2010, 3, 11, 0, 0, 0);
  // The result is the number of days added to the value, negative when it moves back; the time of
  // day stays as it was.
  EXPECT_EQ(far.AlignDayTo(reference), -10);
  EXPECT_EQ(far, CVYKTime(2010, 3, 1, 0, 0, 0));
  CVYKTime dayZero;
  dayZero.SetDate(1858, 11, 17, 3600.0);  // day 0: takes the reference's day first
  // Day 0 counts as a time without a date. The returned shift is therefore the reference's whole
  // day number, and 01:00 is already close enough to 00:30 to need no further step.
  EXPECT_EQ(dayZero.AlignDayTo(reference), reference.GetDay());
  EXPECT_EQ(dayZero, CVYKTime(2010, 3, 1, 1, 0, 0));
}

TEST(VYKTimeSetting, AlignGpsWeekTo) {
  const CVYKTime reference(2010, 3, 3, 12, 0, 0);
  CVYKTime t = reference + 3.0 * 604800.0 + 100.0;
  // Only whole weeks are removed, so the 100 seconds beyond the three weeks survive.
  EXPECT_EQ(t.AlignGPSWeekTo(reference), -3);
  EXPECT_EQ(t, reference + 100.0);
  CVYKTime same = reference + 302400.0;  // exactly half a week: not moved
  EXPECT_EQ(same.AlignGPSWeekTo(reference), 0);
}

TEST(VYKTimeSetting, DecimalYearsAndYearDays) {
  const CVYKTime july(2001, 7, 1, 0, 0, 0);
  // The 181 days from January to June are divided by the real length of the year, 365 here.
  EXPECT_DOUBLE_EQ(july.GetDecimalYear(), 2001.0 + 181.0 / 365.0);
  CVYKTime back;
  back.SetDecimalYear(2001.0 + 181.0 / 365.0);
  EXPECT_EQ(back.GetDay(), july.GetDay());
  // A double near 2001 resolves about 7 microseconds of a year, so the seconds cannot come back
  // exactly.
  EXPECT_NEAR(back.GetSecondsOfDay(), 0.0, 1e-3);

  CVYKTime yearDay;
  // Day 60 of a leap year is 31 + 29, the last of February.
  yearDay.SetYearDay(2000, 60, 6, 0, 0);
  EXPECT_EQ(yearDay, CVYKTime(2000, 2, 29, 6, 0, 0));

  int year = 0;
  double fraction = 0;
  // With true as the last argument the divisor is the mean year of 365.2425 days, even though 2000
  // has 366.
  CVYKTime(2000, 1, 1, 12, 0, 0).GetYearFraction(year, fraction, true);
  EXPECT_EQ(year, 2000);
  EXPECT_DOUBLE_EQ(fraction, 0.5 / 365.2425);
}

TEST(VYKTimeReading, CalendarRoundsToMillisecondsAndRollsOverMidnight) {
  struct Case {
    double seconds;
    int year, month, day, weekday, hour, minute, second, millisecond;
  } cases[] = {
      {0.0, 1970, 1, 1, 4, 0, 0, 0, 0},
      {25689.1234, 1970, 1, 1, 4, 7, 8, 9, 123},
      {25689.1236, 1970, 1, 1, 4, 7, 8, 9, 124},
      {86399.9994, 1970, 1, 1, 4, 23, 59, 59, 999},
      {86399.9996, 1970, 1, 2, 5, 0, 0, 0, 0},  // rounding reaches 86400: next day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Weekdays count from Sunday as 0, so 1970-01-01, a Thursday, is 4. Weekday and date must both
    // be derived after the rounding carry, or the last row would mix the old day with the new
    // time.
    const CVYKTime t = AtDay(40587, c.seconds);
    int y, mo, d, wd, h, mi, s, ms;
    t.GetCalendar(y, mo, d, wd, h, mi, s, ms);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(mo, c.month);
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(wd, c.weekday);
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(mi, c.minute);
    EXPECT_EQ(s, c.second);
    EXPECT_EQ(ms, c.millisecond);
  }
}

TEST(VYKTimeReading, UnsetValueGivesZeros) {
  const CVYKTime unset;
  EXPECT_FALSE(unset.IsSet());
  EXPECT_EQ(unset.GetDay(), 0);
  EXPECT_EQ(unset.GetSecondsOfDay(), -1.0);
  EXPECT_EQ(unset.GetSeconds(), 0.0);
  EXPECT_EQ(unset.GetDecimalYear(), 0.0);
  // The outputs start with nonzero values so that the checks show the calls really write zeros and
  // do not just return early.
  int week = 5;
  double sow = 5;
  unset.GetGPSTime(week, sow);
  EXPECT_EQ(week, 0);
  EXPECT_EQ(sow, 0.0);
  int y = 1, mo = 1, d = 1, wd = 1, h = 1, mi = 1, s = 1, ms = 1;
  unset.GetCalendar(y, mo, d, wd, h, mi, s, ms);
  EXPECT_EQ(y + mo + d + wd + h + mi + s + ms, 0);
  EXPECT_EQ(unset.Format(3, ':'), "Invalid");
  EXPECT_EQ(unset.FormatCTime("%Y"), "Invalid");
}

TEST(VYKTimeCompare, OrderAndUnsetValues) {
  const CVYKTime a(2010, 1, 1, 10, 0, 0);
  const CVYKTime b(2010, 1, 1, 11, 0, 0);
  const CVYKTime c(2010, 1, 2, 0, 0, 0);
  const CVYKTime unset;
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(b.Compare(a), 1);
  EXPECT_EQ(a.Compare(a), 0);
  EXPECT_EQ(b.Compare(c), -1);
  // An unset left side gives -999 even against another unset value, but an unset right side gives
  // an ordinary 1. Compare is therefore not symmetric, and callers must test for -999 before
  // treating the result as an order.
  EXPECT_EQ(unset.Compare(a), -999);
  EXPECT_EQ(unset.Compare(unset), -999);
  EXPECT_EQ(a.Compare(unset), 1);
  EXPECT_TRUE(a < b && b <= c && c > a && c >= c && a != b);
  EXPECT_TRUE(unset < a);  // the unset value takes part with day 0
  // The first argument minus the second: from 10:00 to the next midnight is 14 hours, positive
  // because c is later.
  EXPECT_DOUBLE_EQ(CVYKTime::Difference(c, a), 14 * 3600.0);
}

TEST(VYKTimeShift, ShiftsNormaliseAcrossMidnight) {
  const CVYKTime t(2010, 1, 1, 23, 0, 0);
  EXPECT_EQ(t + 7200.0, CVYKTime(2010, 1, 2, 1, 0, 0));
  // Two days back from 23:00 on January 1 is December 30 at 23:00, and 82800 seconds are the
  // remaining 23 hours, so the shift also crosses the year.
  EXPECT_EQ(t - 86400.0 * 2 - 82800.0, CVYKTime(2009, 12, 30, 0, 0, 0));
  CVYKTime u = t;
  const CVYKTime copy = (u += 3600.0);
  EXPECT_EQ(u, CVYKTime(2010, 1, 2, 0, 0, 0));
  EXPECT_EQ(copy, u);
  u.AddHours(-25);
  EXPECT_EQ(u, CVYKTime(2009, 12, 31, 23, 0, 0));
  CVYKTime unset;
  // Shifting must not turn the -1.0 marker into a plausible time; an unset value stays unset.
  unset.AddHours(5);
  EXPECT_FALSE(unset.IsSet());

  CVYKTime step(2010, 1, 1, 10, 17, 43.5);
  step.TruncateSeconds(60);
  EXPECT_EQ(step, CVYKTime(2010, 1, 1, 10, 17, 0));
  step = CVYKTime(2010, 1, 1, 10, 17, 43.5);
  // A step of 0 falls back to whole seconds, so 43.5 becomes 43 and nothing is divided by zero.
  step.TruncateSeconds(0);
  EXPECT_EQ(step, CVYKTime(2010, 1, 1, 10, 17, 43));
}

TEST(VYKTimeText, FormatDecimalsAndSeparators) {
  const CVYKTime t = AtDay(51544, 7 * 3600 + 8 * 60 + 9.123);
  // Decimals are held to the range 0 to 3: 5 prints three digits and -1 prints none. The separator
  // goes between the fields only, a zero character omits it, and the decimal point stays a point.
  // '%' is copied literally, so it must never reach a format string.
  struct Case {
    int decimals;
    char separator;
    const char* text;
  } cases[] = {
      {2, '.', "07.08.09.12"}, {0, 0, "070809"},        {5, ':', "07:08:09.123"},
      {3, ':', "07:08:09.123"}, {1, ':', "07:08:09.1"},  {-1, ':', "07:08:09"},
      {3, 0, "070809.123"},    {2, '-', "07-08-09.12"},  {0, '%', "07%08%09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(t.Format(c.decimals, c.separator), c.text);
    EXPECT_EQ(t.FormatTimeOfDay(c.decimals, c.separator), c.text);
  }
  // 23:59:59.9996 rounds to midnight of the next day.
  EXPECT_EQ(AtDay(51544, 86399.9996).Format(3, ':'), "00:00:00.000");
}

TEST(VYKTimeText, ToStringInTheDateTimeLibrarysSimpleForm) {
  // Text goes through whole milliseconds, so the six-digit fraction ends in 000 and is left out
  // when zero. Unlike GetCalendar, which rounds, this form cuts: 56.7899 gives .789 and not .790.
  // An unset value prints as the start of 1970, not as "Invalid".
  struct Case {
    CVYKTime time;
    const char* text;
  } cases[] = {
      {CVYKTime(2015, 12, 3, 10, 20, 30.123), "2015-Dec-03 10:20:30.123000"},
      {CVYKTime(2010, 1, 31, 12, 34, 56.789), "2010-Jan-31 12:34:56.789000"},
      {CVYKTime(2010, 1, 31, 12, 34, 56.7899), "2010-Jan-31 12:34:56.789000"},  // truncated
      {CVYKTime(1999, 7, 4, 0, 0, 5), "1999-Jul-04 00:00:05"},
      {CVYKTime(), "1970-Jan-01 00:00:00"},
      // Before 1970 the milliseconds since 1970 are cut toward zero, that is toward 1970:
      // -0.0005 s gives 0 ms; -50399.8765 s gives -50399876 ms.
      {CVYKTime(1969, 12, 31, 23, 59, 59.9995), "1970-Jan-01 00:00:00"},
      {CVYKTime(1969, 12, 31, 10, 0, 0.1235), "1969-Dec-31 10:00:00.124000"},
      {CVYKTime(1969, 12, 31, 10, 0, 0.5), "1969-Dec-31 10:00:00.500000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.time.ToString(), c.text);
  }
}

TEST(VYKTimeText, FormatPatternAndCTime) {
  const CVYKTime t(2010, 1, 31, 12, 34, 56.789);
  EXPECT_EQ(t.FormatPattern("%Y-%m-%d %H:%M:%S"), "2010-01-31 12:34:56");
  // The facet's fraction flags: %f is the six digits alone, %F adds the point and is
  // empty for a whole second, %s is the seconds with point and digits.
  EXPECT_EQ(t.FormatPattern("%H:%M:%S.%f"), "12:34:56.789000");
  EXPECT_EQ(t.FormatPattern("%S%f|%S%F"), "56789000|56.789000");
  EXPECT_EQ(t.FormatPattern("%s|%j|%a"), "56.789000|031|Sun");
  EXPECT_EQ(CVYKTime(2010, 1, 31, 12, 34, 56).FormatPattern("%S%F|%f"), "56|000000");
  CVYKTime huge;
  // A year beyond the formatter's range must yield a fixed text instead of an exception.
  huge.SetDate(20000, 1, 1, 0);
  EXPECT_EQ(huge.FormatPattern("%Y"), "not-a-date-time");

  // Seconds are cut here, so 56.789 prints as 56 and not 57.
  EXPECT_EQ(t.FormatCTime("%d.%m.%Y %H:%M:%S"), "31.01.2010 12:34:56");
}

TEST(VYKTimeWindows, SystemTimeBridge) {
  const CVYKTime t(2010, 1, 31, 12, 34, 56.789);
  const SYSTEMTIME st = ToSystemTime(t);
  EXPECT_EQ(st.wYear, 2010);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 31);
  EXPECT_EQ(st.wDayOfWeek, 0);  // Sunday
  EXPECT_EQ(st.wHour, 12);
  EXPECT_EQ(st.wMinute, 34);
  EXPECT_EQ(st.wSecond, 56);
  EXPECT_EQ(st.wMilliseconds, 789);
  const CVYKTime back = FromSystemTime(st);
  EXPECT_EQ(back.GetDay(), t.GetDay());
  // The tolerance can be far tighter than for the combined total, because the seconds of the day
  // are at most five digits before the point.
  EXPECT_NEAR(back.GetSecondsOfDay(), t.GetSecondsOfDay(), 1e-9);

  // An all-zero SYSTEMTIME and the unset value stand for each other in both directions, and
  // conversion to local time passes the unset state on.
  EXPECT_FALSE(FromSystemTime(SYSTEMTIME{}).IsSet());
  const SYSTEMTIME none = ToSystemTime(CVYKTime());
  EXPECT_EQ(none.wYear + none.wMonth + none.wDay, 0);
  EXPECT_FALSE(UTCToLocal(CVYKTime()).IsSet());
}

TEST(VYKTimeWindows, UtcToLocalFollowsTheTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
  const std::string previous = saved ? saved : "";
  setenv("TZ", "UTC-2", 1);  // two hours east of Greenwich, no daylight saving
  // The C library reads TZ again on tzset, so the call is needed after the change and once more
  // after the restore.
  tzset();
  const CVYKTime local = UTCToLocal(CVYKTime(2010, 1, 31, 23, 30, 15.25));
  // The zero time that years before 1900 give is the epoch shown as local time.
  const std::string zeroTime = CVYKTime(1850, 5, 5, 1, 2, 3).FormatCTime("%Y-%m-%d %H:%M:%S");
  CVYKTime utcNow, localNow;
  utcNow.SetToNowUTC();
  localNow.SetToNowLocal();
  // A variable that was absent is removed again and not set to empty, since the two can mean
  // different zones.
  if (saved) setenv("TZ", previous.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  EXPECT_EQ(local.GetDay(), CVYKTime(2010, 2, 1, 0, 0, 0).GetDay());
  EXPECT_NEAR(local.GetSecondsOfDay(), 5415.25, 1e-6);  // 01:30:15.25 of the next day
  // The two clocks are read one after the other, so the two-hour offset gets a small allowance for
  // the time between them.
  EXPECT_NEAR(CVYKTime::Difference(localNow, utcNow), 7200.0, 2.0);
  EXPECT_EQ(zeroTime, "1970-01-01 02:00:00");
}

TEST(VYKTimeClock, NowIsSetAndNearTheSystemClock) {
  CVYKTime utc;
  utc.SetToNowUTC();
  // Stops here when the clock gave nothing, since the comparisons below would mean little on an
  // unset value.
  ASSERT_TRUE(utc.IsSet());
  const double unixNow = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR((utc.GetDay() - 40587) * 86400.0 + utc.GetSecondsOfDay(), unixNow, 5.0);
  EXPECT_GE(utc.GetSecondsOfDay(), 0.0);
  EXPECT_LT(utc.GetSecondsOfDay(), 86400.0);
  const double decimal = CVYKTime::GetCurrentDecimalYear();
  // Allows a difference of one day, 1/365 of a year, between the two ways of getting the current
  // year fraction.
  EXPECT_NEAR(decimal, utc.GetDecimalYear(), 1.0 / 365.0 + 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Archive form: int32 version 1, int32 day, double seconds.

TEST(VYKTimeArchive, SavesSixteenBytesComputedByHand) {
  const CVYKTime t(2000, 1, 1, 12, 0, 0);  // day 51544 = 0xC958, seconds 43200.0
  std::vector<uint8_t> bytes{0xAA};        // replaced by the encoder
  ASSERT_TRUE(Vyk::EncodeToBytes(bytes, t, 1024));
  EXPECT_EQ(bytes, Bytes({0x01, 0x00, 0x00, 0x00,                            // version 1
                          0x58, 0xC9, 0x00, 0x00,                            // day 51544
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0xE5, 0x40}));  // 43200.0

  std::vector<uint8_t> unsetBytes;
  // 4 + 4 + 8 bytes make exactly 16, so a last argument equal to the encoded length must still
  // give the complete form.
  Vyk::EncodeToBytes(unsetBytes, CVYKTime(), 16);
  EXPECT_EQ(unsetBytes, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));  // -1.0
}

TEST(VYKTimeArchive, LoadsHandMadeBytes) {
  // version 1, day 57359 (0xE00F, 2015-12-03), seconds 1.5
  const std::vector<uint8_t> bytes =
      Bytes({0x01, 0, 0, 0, 0x0F, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  // Decoding fixed bytes catches an error that saving and loading share, such as a swapped byte
  // order, which a round trip would hide. Integers and the double are stored low byte first.
  CVYKTime t;
  ASSERT_TRUE(Vyk::DecodeFromBytes(t, bytes));
  EXPECT_EQ(t.GetDay(), 57359);
  EXPECT_EQ(t.GetSecondsOfDay(), 1.5);
  EXPECT_EQ(t, CVYKTime(2015, 12, 3, 0, 0, 1.5));
}

TEST(VYKTimeArchive, RoundTripKeepsEveryBit) {
  const CVYKTime t = AtDay(57359, 37230.123456789012);
  std::vector<uint8_t> bytes;
  Vyk::EncodeToBytes(bytes, t, 1024);
  CVYKTime back;
  Vyk::DecodeFromBytes(back, bytes);
  EXPECT_EQ(back.GetDay(), t.GetDay());
  // Comparing bit patterns is stricter than comparing doubles, which would take 0.0 and -0.0 as
  // equal.
  EXPECT_EQ(std::bit_cast<uint64_t>(back.GetSecondsOfDay()), std::bit_cast<uint64_t>(t.GetSecondsOfDay()));
}

TEST(VYKTimeArchive, RefusesOtherVersionsAndShortInputUnchanged) {
  const std::vector<std::vector<uint8_t>> inputs = {
      Bytes({0x02, 0, 0, 0, 0x0F, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}),  // version 2
      Bytes({0x00, 0, 0, 0, 0x0F, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}),  // version 0
      Bytes({0x01, 0, 0, 0, 0x0F, 0xE0, 0, 0, 0, 0, 0, 0}),                    // seconds cut short
  };
  // Runs parallel to the inputs: entry i is the text expected in the message for input i, so both
  // lists must change together.
  const char* tags[] = {"VykTime", "VykTime", "Tried to serialize outside block"};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    CVYKTime t(2010, 1, 31, 12, 0, 0);
    const CVYKTime before = t;
    try {
      Vyk::DecodeFromBytes(t, inputs[i]);
      // ADD_FAILURE records the missing exception without throwing, so the checks after the catch
      // still run.
      ADD_FAILURE() << "no exception";
    } catch (const Vyk::IArchiveException& e) {
      EXPECT_EQ(e.code(), 7);
      EXPECT_NE(std::string(e.what()).find(tags[i]), std::string::npos) << e.what();
    }
    // In the third input the version and day are complete and only the seconds are short. The
    // value can stay unchanged only if nothing is stored before every field has been read.
    EXPECT_EQ(t.GetDay(), before.GetDay());
    EXPECT_EQ(t.GetSecondsOfDay(), before.GetSecondsOfDay());
  }
}

TEST(VYKTimeArchive, AbsurdStoredSecondsDoNotBreakTheReaders) {
  // Loaded values are not validated; every reader must still give an answer.
  for (double seconds : {1e300, std::numeric_limits<double>::infinity(), -0.5, 5e9}) {
    SCOPED_TRACE(seconds);
    CVYKTime t;
    t.SetDate(2000, 1, 1, seconds);
    int y, mo, d, wd, h, mi, s, ms;
    double sec;
    t.GetCalendar(y, mo, d, wd, h, mi, s, ms);
    t.GetDateTime(y, mo, d, wd, h, mi, sec);
    EXPECT_FALSE(t.Format(3, ':').empty());
    EXPECT_FALSE(t.ToString().empty());
    EXPECT_FALSE(t.FormatPattern("%Y %H:%M:%S%f").empty());
    EXPECT_FALSE(t.FormatCTime("%Y").empty());
    // Adding 1.0 to 1e300 or infinity changes nothing, so the alignments below must end even when
    // no shift brings the value closer to the reference.
    CVYKTime shifted = t + 1.0;
    shifted.AlignDayTo(CVYKTime(2000, 1, 1, 0, 0, 0));
    shifted.AlignGPSWeekTo(CVYKTime(2000, 1, 1, 0, 0, 0));
    (void)t.GetDecimalYear();
  }
}
