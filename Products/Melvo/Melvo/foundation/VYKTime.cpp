/*
 * Turns calendar fields, Unix seconds, GPS weeks and decimal years into a day number plus seconds
 * of that day, and turns the pair back into numbers, text and the Windows calendar record. Setters
 * that take a running count split it with SplitDays, while those that take clock fields store the
 * sum as given, so the seconds may lie outside [0, 86400) until + or += runs Normalize. Text takes
 * two routes with different rounding: Format and FormatCTime go through GetCalendar, which rounds
 * to the nearest millisecond, while ToString and FormatPattern go through ToPTime, which cuts
 * toward 1970.
 */
#include "VYKTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kMjdUnixEpoch = 40587;  // 1970-01-01
constexpr int32_t kMjdGpsEpoch = 44244;   // 1980-01-06
constexpr double kSecondsPerWeek = 604800.0;

// Fixed English names, so ToString does not change with the locale as strftime's %b can.
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Day number of 31 December of the year before `year`.
int64_t JanuaryZero(int year) {
  // Counts the days of the finished centuries and then of the years within the century; the
  // integer divisions drop the missing leap days. For 1970, y is 1969: 693960 + 25202 - 678576 =
  // 40586, one less than 1970-01-01, so adding a day of the year that starts at 1 gives the day
  // number directly.
  const int64_t y = static_cast<int64_t>(year) - 1;
  return y / 100 * 146097 / 4 + y % 100 * 1461 / 4 - 678576;
}

// Must pass before a double is cast to the int32 day, because casting an out-of-range value is
// undefined in C++. NaN and infinity fail too.
bool FitsDay(double day) {
  return std::isfinite(day) && day >= std::numeric_limits<int32_t>::min() &&
         day <= std::numeric_limits<int32_t>::max();
}

// Splits a count of seconds into whole days (floor) and the seconds of that day in
// [0, 86400). A remainder that rounds up to a whole day rolls into the next day.
bool SplitDays(double seconds, double& days, double& rest) {
  // On false the outputs are left untouched, so callers must not use them.
  if (!std::isfinite(seconds)) return false;
  days = std::floor(seconds / kSecondsPerDay);
  rest = seconds - days * kSecondsPerDay;
  // For -1e-20 seconds the floor gives day -1, and adding 86400 back rounds to exactly 86400; this
  // step turns that into day 0, second 0.
  if (rest >= kSecondsPerDay) {
    days += 1.0;
    rest = 0.0;
  } else if (rest < 0.0) {
    days -= 1.0;
    rest += kSecondsPerDay;
  }
  return true;
}

// Whole milliseconds since 1970-01-01 00:00 of a time, truncated toward zero (so a time
// before 1970 moves toward 1970, as the date-time library's conversion does). Representation
// error of the binary fraction (below a nanosecond) does not lose a millisecond:
// 10:20:30.123 stays .123.
bool UnixMilliseconds(const CVYKTime& time, int64_t& ms) {
  if (!time.IsSet()) {
    // An unset time counts as the epoch and still succeeds, so ToString gives 1970-Jan-01 00:00:00
    // for it, not an error text.
    ms = 0;
    return true;
  }
  const double seconds = time.GetSecondsOfDay();
  if (!std::isfinite(seconds)) return false;
  const double dayMs = (static_cast<double>(time.GetDay()) - kMjdUnixEpoch) * 86400000.0;
  const double exactMs = seconds * 1000.0;
  // The sign of the whole time, not of the seconds, picks the direction. Day 40586 at 86399.9995 s
  // is half a millisecond before 1970, so the milliseconds of the day are rounded up to 86400000
  // and the result is 0.
  const bool negative = dayMs + exactMs < 0.0;
  const double msOfDay = negative ? std::ceil(exactMs - 1e-6) : std::floor(exactMs + 1e-6);
  // Keeps the integer sum below within int64, whose limit is about 9.22e18.
  if (!(std::fabs(dayMs + msOfDay) < 9.0e18)) return false;
  ms = (static_cast<int64_t>(time.GetDay()) - kMjdUnixEpoch) * 86400000 +
       static_cast<int64_t>(msOfDay);
  return true;
}

// The calendar fields of a millisecond count since 1970, as the date-time library's ptime
// would hold them. False outside the library's years 1400 to 9999.
struct sPTimeFields {
  int year, month, day, hour, minute, second;
  // A multiple of 1000, since the source is a count of whole milliseconds.
  int microsecond;
  // Days of the year start at 1 here; ToTm shifts them to the 0 that std::tm expects.
  int weekday, dayOfYear;
};

bool ToPTime(const CVYKTime& time, sPTimeFields& out) {
  int64_t ms = 0;
  if (!UnixMilliseconds(time, ms)) return false;
  int64_t days = ms / 86400000;
  int64_t msOfDay = ms % 86400000;
  // C++ division truncates toward zero, so a time before 1970 leaves a negative remainder. For -1
  // ms this gives day -1 and 86399999, which is 1969-12-31 23:59:59.999.
  if (msOfDay < 0) {
    msOfDay += 86400000;
    days -= 1;
  }
  const int64_t mjd = days + kMjdUnixEpoch;
  // The year limits also make the narrowing to int32 in the next call lossless.
  if (mjd < DateToMJD(1400, 1, 1) || mjd > DateToMJD(9999, 12, 31)) return false;
  MJDToDate(static_cast<int32_t>(mjd), out.year, out.month, out.day);
  out.hour = static_cast<int>(msOfDay / 3600000);
  out.minute = static_cast<int>(msOfDay / 60000 % 60);
  out.second = static_cast<int>(msOfDay / 1000 % 60);
  out.microsecond = static_cast<int>(msOfDay % 1000) * 1000;
  out.weekday = static_cast<int>((mjd + 3) % 7);
  out.dayOfYear = static_cast<int>(mjd - JanuaryZero(out.year));
  return true;
}

std::tm ToTm(const sPTimeFields& f) {
  std::tm t{};
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month - 1;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  t.tm_wday = f.weekday;
  t.tm_yday = f.dayOfYear - 1;
  t.tm_isdst = 0;
  return t;
}

// strftime into a std::string, growing the buffer for long patterns.
std::string StrFTime(const std::string& pattern, const std::tm& t) {
  if (pattern.empty()) return {};
  std::size_t size = 256 + pattern.size() * 4;
  // strftime returns 0 both when the buffer is too small and when the result is empty, so the two
  // cannot be told apart. The attempts are capped for that reason; the last buffer is 1024 times
  // the first.
  for (int attempt = 0; attempt < 6; ++attempt, size *= 4) {
    std::string buffer(size, '\0');
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &t);
    if (n > 0) {
      buffer.resize(n);
      return buffer;
    }
  }
  return {};  // the pattern produced no text
}

// Reads the clock once, so the date and the fraction belong to the same instant. The time is
// written only after the conversion has succeeded; a throw leaves it unchanged.
void SetNow(CVYKTime& time, bool utc) {
  const auto now = std::chrono::system_clock::now();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  int64_t whole = us / 1000000;
  int64_t micro = us % 1000000;
  // A clock before 1970 gives a negative remainder; borrowing one second keeps micro in [0,
  // 1000000).
  if (micro < 0) {
    micro += 1000000;
    whole -= 1;
  }
  const std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm t{};
  if (utc) {
    if (gmtime_r(&seconds, &t) == nullptr)
      throw std::runtime_error("could not convert calendar time to UTC time");
  } else {
    if (localtime_r(&seconds, &t) == nullptr)
      throw std::runtime_error("could not convert calendar time to local time");
  }
  // Seconds and microseconds are joined as a whole number first and scaled once, which avoids
  // adding two separately rounded fractions.
  const double microsOfMinute = static_cast<double>(t.tm_sec) * 1e6 + static_cast<double>(micro);
  time.SetDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
               t.tm_hour * 3600.0 + t.tm_min * 60.0 + microsOfMinute * 1e-6);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Calendar conversions

int32_t DateToMJD(int year, int month, int day) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // lets one formula serve each month. For 1970-01-01, a is 1969 and the sum is 1 + 306 + 25202 +
  // 693960 - 678882 = 40587. Arguments are not range-checked: day 32 of January simply gives 1
  // February.
  const int64_t a = month < 3 ? static_cast<int64_t>(year) - 1 : year;
  const int64_t mjd = static_cast<int64_t>(day) +
                      ((month < 3 ? 1836 : 0) + 153 * static_cast<int64_t>(month) - 457) / 5 +
                      (a % 100) * 1461 / 4 + (a / 100) * 146097 / 4 - 678882;
  return static_cast<int32_t>(mjd);
}

void MJDToDate(int32_t mjd, int& year, int& month, int& day) {
  // Unsigned 32-bit arithmetic, valid for every day number from 0 upwards.
  uint32_t b = 4u * static_cast<uint32_t>(mjd) + 2715527u;
  // Works in quarter days, so centuries and years divide out without fractions. Day 40587 gives b
  // = 2877875 and c = 19, then b = 102035, k = 307 and 1532, and m = 10 with remainder 2, hence
  // day 1 of year 1969 before the month shift.
  const uint32_t c = b / 146097u;
  b = ((b % 146097u) / 4u) * 4u + 3u;
  uint32_t k = (b % 1461u) / 4u + 1u;
  k = 5u * k - 3u;
  const uint32_t m = k / 153u;
  day = static_cast<int>((k % 153u) / 5u + 1u);
  year = static_cast<int>(b / 1461u + 100u * c);
  // m counts months from March as 0, so 10 and 11 are January and February of the next calendar
  // year. In the example above, m = 10 becomes month 1 of 1970.
  if (m > 9) {
    month = static_cast<int>(m - 9);
    year += 1;
  } else {
    month = static_cast<int>(m + 3);
  }
}

double HMSToSeconds(int hour, int minute, double second) {
  return hour * 3600.0 + minute * 60.0 + second;
}

// Truncates toward zero, so negative seconds give negative parts. 3661.5 splits into 1, 1 and 1.5.
void SecondsToHMS(double seconds, int& hour, int& minute, double& rest) {
  // Values read from an archive may be anything: the hour saturates instead of overflowing.
  const double hours = std::trunc(seconds / 3600.0);
  hour = std::isnan(hours) ? 0
         : hours >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
         : hours <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(hours);
  double remainder = seconds - hour * 3600.0;
  const double minutes = std::trunc(remainder / 60.0);
  // After a saturated hour the remainder can still be huge; the minute then becomes 0 and the
  // excess stays in rest. NaN also ends in rest, with hour and minute 0.
  minute = std::fabs(minutes) < 1e9 ? static_cast<int>(minutes) : 0;
  rest = remainder - minute * 60.0;
}

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// ---------------------------------------------------------------------------------------------
// Construction

CVYKTime::CVYKTime() : m_day(0), m_seconds(-1.0) {}

CVYKTime::CVYKTime(const CVYKTime& other) : m_day(other.m_day), m_seconds(other.m_seconds) {}

// Starts from the unset value, and SetUnixSeconds returns to it when the input is not finite or
// its day does not fit.
CVYKTime::CVYKTime(double unixSeconds) : CVYKTime() { SetUnixSeconds(unixSeconds); }

CVYKTime::CVYKTime(int year, int month, int day, int hour, int minute, double second)
    : CVYKTime() {
  SetDateTime(year, month, day, hour, minute, second);
}

CVYKTime::~CVYKTime() = default;

CVYKTime& CVYKTime::operator=(const CVYKTime& other) {
  if (this != &other) {
    m_day = other.m_day;
    m_seconds = other.m_seconds;
  }
  return *this;
}

void CVYKTime::Set(const CVYKTime& other) { *this = other; }

void CVYKTime::Save(Vyk::IArchive& archive, int32_t /*form*/) const {
  // The order and widths here must match Load; a changed layout needs a new version number, since
  // Load accepts only 1.
  archive.WriteInt32(1);
  archive.WriteInt32(m_day);
  archive.WriteDouble(m_seconds);
}

void CVYKTime::Load(Vyk::IArchive& archive) {
  int32_t version = 0;
  archive.ReadInt32(version);
  if (version != 1) archive.Error(7, "VykTime");
  // Both values are read into locals and assigned together at the end, so an exception on the way
  // leaves the old time whole. The values are taken without a range check.
  int32_t day = 0;
  double seconds = 0.0;
  archive.ReadInt32(day);
  archive.ReadDouble(seconds);
  m_day = day;
  m_seconds = seconds;
}

// ---------------------------------------------------------------------------------------------
// Setting

void CVYKTime::SetUnixSeconds(double unixSeconds) {
  double days = 0.0, rest = 0.0;
  // 90000.5 splits into day 1 and 3600.5 s, stored as day 40588.
  if (!SplitDays(unixSeconds, days, rest) || !FitsDay(days + kMjdUnixEpoch)) {
    SetUnset();
    return;
  }
  m_day = static_cast<int32_t>(days + kMjdUnixEpoch);
  m_seconds = rest;
}

// Stores the clock sum without carrying it into the day: hour 25 stays 90000 s on the given date.
// A sum of -1 or less reads as unset.
void CVYKTime::SetDateTime(int year, int month, int day, int hour, int minute, double second) {
  m_day = DateToMJD(year, month, day);
  m_seconds = HMSToSeconds(hour, minute, second);
}

void CVYKTime::SetDate(int year, int month, int day, double secondsOfDay) {
  m_day = DateToMJD(year, month, day);
  m_seconds = secondsOfDay;
}

// Uses only the date and clock fields; weekday, day of the year and the daylight-saving flag are
// ignored.
void CVYKTime::SetFromTm(const std::tm& value) {
  SetDateTime(value.tm_year + 1900, value.tm_mon + 1, value.tm_mday, value.tm_hour, value.tm_min,
              value.tm_sec);
}

void CVYKTime::SetSeconds(double secondsSinceDayZero) {
  double days = 0.0, rest = 0.0;
  if (!SplitDays(secondsSinceDayZero, days, rest) || !FitsDay(days)) {
    SetUnset();
    return;
  }
  m_day = static_cast<int32_t>(days);
  m_seconds = rest;
}

// Day 1 is 1 January. The day is not checked against the length of the year, so day 366 of 2023 is
// 1 January 2024.
void CVYKTime::SetYearDay(int year, int dayOfYear, int hour, int minute, double second) {
  m_day = static_cast<int32_t>(dayOfYear + JanuaryZero(year));
  m_seconds = HMSToSeconds(hour, minute, second);
}

void CVYKTime::SetYearFraction(int year, double fraction, bool meanYear) {
  // GetYearFraction picks the length the same way; a round trip needs the same meanYear in both
  // calls.
  const double length = meanYear ? 365.2425 : (IsLeapYear(year) ? 366.0 : 365.0);
  // The added 1 makes fraction 0 fall on day 1. For 2023 and 0.5 this is 183.5: day 183, 2 July,
  // and the remaining half day gives 43200 s.
  const double position = length * fraction + 1.0;
  const double d = std::trunc(position);
  if (!FitsDay(d + static_cast<double>(JanuaryZero(year)))) {
    SetUnset();
    return;
  }
  m_day = static_cast<int32_t>(JanuaryZero(year) + static_cast<int64_t>(d));
  m_seconds = (position - d) * kSecondsPerDay;
}

void CVYKTime::SetDecimalYear(double decimalYear) {
  // Floor rather than truncation keeps the fraction in [0, 1) for negative years as well.
  const double year = std::floor(decimalYear);
  // Guards the cast to int; NaN fails the comparison and gives unset.
  if (!(std::fabs(year) < 2.0e9)) {
    SetUnset();
    return;
  }
  SetYearFraction(static_cast<int>(year), decimalYear - year, false);
}

void CVYKTime::SetGPSTime(int week, double secondsOfWeek) {
  // The pair an unset value converts to, and input that cannot name a day, give unset.
  if ((week == -6320 && secondsOfWeek == -345601.0) || !std::isfinite(secondsOfWeek)) {
    SetUnset();
    return;
  }
  // Seconds of the week outside [0, 604800) move into the neighbouring weeks, so the
  // seconds of the day always end in [0, 86400).
  double days = 0.0, rest = 0.0;
  SplitDays(secondsOfWeek, days, rest);
  // Computed in double, so a large week cannot overflow int before FitsDay judges it.
  const double day = kMjdGpsEpoch + 7.0 * week + days;
  if (!FitsDay(day)) {
    SetUnset();
    return;
  }
  m_day = static_cast<int32_t>(day);
  m_seconds = rest;
}

void CVYKTime::SetToNowUTC() { SetNow(*this, true); }

void CVYKTime::SetToNowLocal() { SetNow(*this, false); }

void CVYKTime::SetTimeNear(const CVYKTime& reference, int hour, int minute, double second) {
  SetTimeNear(reference, HMSToSeconds(hour, minute, second));
}

// Starts on the reference's day and lets AlignDayTo pick the nearest one. With a reference at
// 23:59 and 60 s as input, the difference is -86280 s, so the time lands at 00:01 on the next day.
void CVYKTime::SetTimeNear(const CVYKTime& reference, double secondsOfDay) {
  m_day = reference.m_day;
  m_seconds = secondsOfDay;
  AlignDayTo(reference);
}

int CVYKTime::AlignDayTo(const CVYKTime& reference) {
  // Taken before day 0 is replaced, so the returned change includes the jump to the reference's
  // day.
  const int32_t before = m_day;
  if (m_day == 0) m_day = reference.m_day;
  const double difference = Difference(*this, reference);
  // Whole days to move so that the difference ends within [-43200, +43200].
  double steps = 0.0;
  // A difference of exactly half a day stays as it is; 43201 gives ceil(1 / 86400) = 1 day back.
  if (difference > 43200.0) steps = -std::ceil((difference - 43200.0) / kSecondsPerDay);
  else if (difference < -43200.0) steps = std::ceil((-43200.0 - difference) / kSecondsPerDay);
  if (steps != 0.0 && FitsDay(m_day + steps)) m_day = static_cast<int32_t>(m_day + steps);
  return static_cast<int>(static_cast<int64_t>(m_day) - before);
}

int CVYKTime::AlignGPSWeekTo(int week, double secondsOfWeek) {
  if (!IsSet()) return 0;
  int ownWeek = 0;
  double ownSeconds = 0.0;
  GetGPSTime(ownWeek, ownSeconds);
  // With own week 0, reference week 2200 and equal seconds, the difference is -2200 weeks; less
  // the half week allowed, 2199.5 rounds up to 2200 steps.
  const double difference =
      (static_cast<double>(ownWeek) - week) * kSecondsPerWeek + (ownSeconds - secondsOfWeek);
  double steps = 0.0;
  if (difference > 302400.0) steps = -std::ceil((difference - 302400.0) / kSecondsPerWeek);
  else if (difference < -302400.0) steps = std::ceil((-302400.0 - difference) / kSecondsPerWeek);
  // Rejects steps that could not be cast to int; the time then stays unchanged and 0 is returned.
  if (steps == 0.0 || !std::isfinite(steps) || std::fabs(steps) > 1.0e9) return 0;
  SetGPSTime(static_cast<int>(ownWeek + steps), ownSeconds);
  return static_cast<int>(steps);
}

int CVYKTime::AlignGPSWeekTo(const CVYKTime& reference) {
  // An unset reference would read as week 0, second 0 and pull this time to January 1980.
  if (!reference.IsSet()) return 0;
  int week = 0;
  double secondsOfWeek = 0.0;
  reference.GetGPSTime(week, secondsOfWeek);
  return AlignGPSWeekTo(week, secondsOfWeek);
}

void CVYKTime::TruncateSeconds(int step) {
  const double s = step < 2 ? 1.0 : static_cast<double>(step);
  // Multiples of the step count from the start of the day: with step 30, 3725.7 becomes 3720. A
  // step below 2 only drops the fraction.
  m_seconds -= std::fmod(m_seconds, s);
}

void CVYKTime::AddHours(int hours) {
  // += does not test for unset: -1 + 3600 would become a set time of 3599 s on day 0.
  if (IsSet() && hours != 0) *this += hours * 3600.0;
}

void CVYKTime::Normalize() {
  // Carries excess seconds into the day. This also keeps midnight minus one second from being
  // stored as -1, the unset mark; it becomes 86399 on the day before. If the new day does not fit,
  // both fields stay as they are.
  if (m_seconds < 0.0 || m_seconds >= kSecondsPerDay) {
    double days = 0.0, rest = 0.0;
    if (!SplitDays(m_seconds, days, rest) || !FitsDay(m_day + days)) return;
    m_day = static_cast<int32_t>(m_day + days);
    m_seconds = rest;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

double CVYKTime::GetSeconds() const {
  // The 0 for an unset time is also what midnight of day 0 gives; callers that must tell them
  // apart need IsSet.
  return IsSet() ? static_cast<double>(m_day) * kSecondsPerDay + m_seconds : 0.0;
}

double CVYKTime::GetMinutes() const {
  return IsSet() ? static_cast<double>(m_day) * 1440.0 + m_seconds / 60.0 : 0.0;
}

double CVYKTime::GetHours() const {
  return IsSet() ? static_cast<double>(m_day) * 24.0 + m_seconds / 3600.0 : 0.0;
}

double CVYKTime::GetMJDValue() const {
  return IsSet() ? static_cast<double>(m_day) + m_seconds / kSecondsPerDay : 0.0;
}

void CVYKTime::GetGPSTime(int& week, double& secondsOfWeek) const {
  if (!IsSet()) {
    week = 0;
    secondsOfWeek = 0.0;
    return;
  }
  const int64_t days = static_cast<int64_t>(m_day) - kMjdGpsEpoch;
  // Both results truncate toward zero, so the day before the GPS epoch gives week 0 with negative
  // seconds. SetGPSTime accepts that form and folds it back.
  week = static_cast<int>(days / 7);
  secondsOfWeek = static_cast<double>(days % 7) * kSecondsPerDay + m_seconds;
}

void CVYKTime::GetDate(int& year, int& month, int& day) const {
  if (!IsSet()) {
    year = month = day = 0;
    return;
  }
  MJDToDate(m_day, year, month, day);
}

void CVYKTime::GetDateTime(int& year, int& month, int& day, int& weekday, int& hour,
                           int& minute, double& second) const {
  if (!IsSet()) {
    year = month = day = weekday = hour = minute = 0;
    second = 0.0;
    return;
  }
  MJDToDate(m_day, year, month, day);
  // Counts from Sunday as 0: day 40587 gives 40590 % 7 = 4, a Thursday.
  weekday = static_cast<int>((static_cast<int64_t>(m_day) + 3) % 7);
  // No rounding here, unlike GetCalendar; second keeps its full fraction.
  SecondsToHMS(m_seconds, hour, minute, second);
}

void CVYKTime::GetCalendar(int& year, int& month, int& day, int& weekday, int& hour,
                           int& minute, int& second, int& millisecond) const {
  year = month = day = weekday = hour = minute = second = millisecond = 0;
  if (!IsSet()) return;
  // The seconds of the day rounded to whole milliseconds; a value that reaches a whole
  // day is midnight of the next day.
  const double s = std::trunc(std::floor(m_seconds * 1000.0 + 0.5)) * 0.001;
  // The clock fields are already 0, so only the date and weekday of the next day remain to be set.
  if (s >= kSecondsPerDay) {
    MJDToDate(static_cast<int32_t>(static_cast<int64_t>(m_day) + 1), year, month, day);
    weekday = static_cast<int>((static_cast<int64_t>(m_day) + 4) % 7);
    return;
  }
  MJDToDate(m_day, year, month, day);
  weekday = static_cast<int>((static_cast<int64_t>(m_day) + 3) % 7);
  double rest = 0.0;
  SecondsToHMS(s, hour, minute, rest);
  const double whole = std::floor(rest);
  second = static_cast<int>(whole);
  // The added half absorbs binary error: a remainder of 122.9999 still gives 123.
  millisecond = static_cast<int>(std::trunc((rest - whole) * 1000.0 + 0.5));
}

int CVYKTime::GetDayOfYear() const {
  if (!IsSet()) return 0;
  int year = 0, month = 0, day = 0;
  MJDToDate(m_day, year, month, day);
  return static_cast<int>(m_day - JanuaryZero(year));
}

int CVYKTime::GetDaysInYear() const {
  if (!IsSet()) return 0;
  int year = 0, month = 0, day = 0;
  MJDToDate(m_day, year, month, day);
  return IsLeapYear(year) ? 366 : 365;
}

int CVYKTime::GetDaysInMonth() const {
  if (!IsSet()) return 0;
  int year = 0, month = 0, day = 0;
  MJDToDate(m_day, year, month, day);
  switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
  }
}

void CVYKTime::GetYearFraction(int& year, double& fraction, bool meanYear) const {
  if (!IsSet()) {
    year = 0;
    fraction = 0.0;
    return;
  }
  int month = 0, day = 0;
  MJDToDate(m_day, year, month, day);
  const double length = meanYear ? 365.2425 : (IsLeapYear(year) ? 366.0 : 365.0);
  const double dayOfYear = static_cast<double>(m_day - JanuaryZero(year));
  // Midnight of 1 January gives 0. With the mean length the result can pass 1: noon on day 366 is
  // 365.5 / 365.2425.
  fraction = (dayOfYear - 1.0 + m_seconds / kSecondsPerDay) / length;
}

double CVYKTime::GetDecimalYear() const {
  if (!IsSet()) return 0.0;
  int year = 0;
  double fraction = 0.0;
  GetYearFraction(year, fraction, false);
  return year + fraction;
}

double CVYKTime::GetCurrentDecimalYear() {
  CVYKTime now;
  now.SetToNowUTC();
  // Pins the time to noon, so the result stays the same throughout a UTC day.
  now.m_seconds = 43200.0;
  return now.GetDecimalYear();
}

// Two unset values give -999, although == calls them equal.
int CVYKTime::Compare(const CVYKTime& other) const {
  if (!IsSet()) return -999;
  if (!other.IsSet()) return 1;
  if (m_day != other.m_day) return m_day < other.m_day ? -1 : 1;
  if (m_seconds != other.m_seconds) return m_seconds < other.m_seconds ? -1 : 1;
  return 0;
}

double CVYKTime::Difference(const CVYKTime& a, const CVYKTime& b) {
  // Days are subtracted before scaling to seconds, which keeps small differences exact; totals
  // from GetSeconds are near 5e9 for present dates and resolve only about a microsecond. Unset
  // values are not tested for and enter as day 0, -1 s.
  return (static_cast<double>(a.m_day) - b.m_day) * kSecondsPerDay + (a.m_seconds - b.m_seconds);
}

// Compares the stored fields, while the ordering operators compare elapsed time. Day 10 with 86400
// s and day 11 with 0 s are therefore not equal here, yet both <= and >= hold; with seconds in [0,
// 86400) the two views agree.
bool CVYKTime::operator==(const CVYKTime& other) const {
  return m_day == other.m_day && m_seconds == other.m_seconds;
}
bool CVYKTime::operator!=(const CVYKTime& other) const { return !(*this == other); }
bool CVYKTime::operator<(const CVYKTime& other) const { return Difference(*this, other) < 0.0; }
bool CVYKTime::operator<=(const CVYKTime& other) const { return Difference(*this, other) <= 0.0; }
bool CVYKTime::operator>(const CVYKTime& other) const { return Difference(*this, other) > 0.0; }
bool CVYKTime::operator>=(const CVYKTime& other) const { return Difference(*this, other) >= 0.0; }

CVYKTime CVYKTime::operator+(double seconds) const {
  CVYKTime result(*this);
  result.m_seconds += seconds;
  result.Normalize();
  return result;
}

CVYKTime CVYKTime::operator-(double seconds) const { return *this + (-seconds); }

CVYKTime CVYKTime::operator+=(double seconds) {
  m_seconds += seconds;
  Normalize();
  return *this;
}

CVYKTime CVYKTime::operator-=(double seconds) { return *this += -seconds; }

// ---------------------------------------------------------------------------------------------
// Text forms

std::string CVYKTime::Format(int decimals, char separator) const {
  if (!IsSet()) return "Invalid";
  int year, month, day, weekday, hour, minute, second, millisecond;
  GetCalendar(year, month, day, weekday, hour, minute, second, millisecond);
  // GetCalendar delivers milliseconds, so there are no further digits to show.
  if (decimals > 3) decimals = 3;

  std::string pattern;
  int fraction = 0;
  if (decimals <= 0) {
    pattern = "%02d:%02d:%02d";
  } else {
    char built[32];
    // The doubled percent signs survive this call as single ones: 2 decimals build
    // %02d:%02d:%02d.%02d for the final print.
    std::snprintf(built, sizeof built, "%%02d:%%02d:%%02d.%%0%dd", decimals);
    pattern = built;
    // Further digits are cut, not rounded: 789 ms shows as 7 with one decimal and 78 with two.
    fraction = decimals == 1 ? millisecond / 100 : decimals == 2 ? millisecond / 10 : millisecond;
  }
  if (separator != ':') {
    std::string replaced;
    for (char c : pattern) {
      // The pattern still passes through snprintf, so a percent separator must be doubled to print
      // as itself. The decimal point is not touched.
      if (c != ':') replaced += c;
      else if (separator != 0) replaced += separator == '%' ? std::string("%%") : std::string(1, separator);
    }
    pattern = replaced;
  }
  char text[64];
  if (decimals <= 0) std::snprintf(text, sizeof text, pattern.c_str(), hour, minute, second);
  else std::snprintf(text, sizeof text, pattern.c_str(), hour, minute, second, fraction);
  return text;
}

std::string CVYKTime::ToString() const {
  sPTimeFields f{};
  if (!ToPTime(*this, f)) return "not-a-date-time";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%s-%02d %02d:%02d:%02d", f.year, kMonthNames[f.month - 1],
                f.day, f.hour, f.minute, f.second);
  std::string result = text;
  if (f.microsecond != 0) {
    std::snprintf(text, sizeof text, ".%06d", f.microsecond);
    result += text;
  }
  return result;
}

std::string CVYKTime::FormatPattern(const std::string& pattern) const {
  sPTimeFields f{};
  if (!ToPTime(*this, f)) return "not-a-date-time";
  char digits[16];  // the six fraction digits, without the decimal point
  std::snprintf(digits, sizeof digits, "%06d", f.microsecond);
  char seconds[8];
  std::snprintf(seconds, sizeof seconds, "%02d", f.second);

  // The date-time library's own flags become literal text; the rest goes to strftime:
  // %f the fraction digits always, %F a point and the digits unless they are all zero,
  // %s the seconds, a point and the digits.
  std::string converted;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A lone percent sign at the end of the pattern is copied as it is.
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      converted += pattern[i];
      continue;
    }
    const char flag = pattern[i + 1];
    // Each flag is consumed with its percent sign, so %%f passes on as an escaped percent sign
    // followed by a plain f, not as the fraction.
    ++i;
    switch (flag) {
      case 'f': converted += digits; break;
      case 'F': if (f.microsecond != 0) { converted += '.'; converted += digits; } break;
      case 's': converted += seconds; converted += '.'; converted += digits; break;
      default: converted += '%'; converted += flag; break;
    }
  }
  return StrFTime(converted, ToTm(f));
}

std::string CVYKTime::FormatCTime(const std::string& pattern) const {
  if (!IsSet()) return "Invalid";
  const SYSTEMTIME st = ToSystemTime(*this);
  std::tm t{};
  // ToSystemTime gives year 0 for day 0, so that date takes this branch as well.
  if (st.wYear < 1900) {
    // The zero time of the calendar-time class, the epoch, which that class formats as
    // local time (1970-01-01 00:00:00 in UTC).
    const std::time_t zero = 0;
    if (localtime_r(&zero, &t) == nullptr) gmtime_r(&zero, &t);
  } else {
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_wday = st.wDayOfWeek;
    // strftime does not derive the weekday or day of the year from the date, so both must be
    // filled in for flags such as %a and %j. 1 January gives 0.
    t.tm_yday = static_cast<int>(DateToMJD(st.wYear, st.wMonth, st.wDay) - JanuaryZero(st.wYear) - 1);
  }
  return StrFTime(pattern, t);
}

// ---------------------------------------------------------------------------------------------
// Windows calendar bridge

CVYKTime FromSystemTime(const SYSTEMTIME& value) {
  CVYKTime result;
  // A record with no date gives unset even when its clock fields are filled. The weekday field is
  // never read.
  if (value.wYear == 0 && value.wMonth == 0 && value.wDay == 0) return result;
  result.SetDate(value.wYear, value.wMonth, value.wDay,
                 value.wHour * 3600.0 + value.wMinute * 60.0 + value.wSecond +
                     value.wMilliseconds * 0.001);
  return result;
}

SYSTEMTIME ToSystemTime(const CVYKTime& value) {
  SYSTEMTIME st;
  // Returns the all-zero record, which FromSystemTime reads back as unset; a time on day 0 is
  // therefore lost on a round trip.
  if (!value.IsSet() || value.GetDay() == 0) return st;
  int year, month, day, weekday, hour, minute, second, millisecond;
  value.GetCalendar(year, month, day, weekday, hour, minute, second, millisecond);
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDayOfWeek = static_cast<uint16_t>(weekday);
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(hour);
  st.wMinute = static_cast<uint16_t>(minute);
  st.wSecond = static_cast<uint16_t>(second);
  st.wMilliseconds = static_cast<uint16_t>(millisecond);
  return st;
}

CVYKTime GetUTCNow() {
  CVYKTime now;
  now.SetToNowUTC();
  return now;
}

CVYKTime GetLocalNow() {
  CVYKTime now;
  now.SetToNowLocal();
  return now;
}

// Passes through the calendar record, so a converted time is rounded to whole milliseconds. An
// unset value, or one on day 0, comes back unset.
CVYKTime UTCToLocal(const CVYKTime& value) {
  const SYSTEMTIME st = ToSystemTime(value);
  if (st.wYear == 0 && st.wMonth == 0 && st.wDay == 0) return FromSystemTime(st);
  std::tm utc{};
  utc.tm_year = st.wYear - 1900;
  utc.tm_mon = st.wMonth - 1;
  utc.tm_mday = st.wDay;
  utc.tm_hour = st.wHour;
  utc.tm_min = st.wMinute;
  utc.tm_sec = st.wSecond;
  // timegm reads the fields as UTC; mktime would apply the local zone and shift the result.
  const std::time_t seconds = timegm(&utc);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return value;  // no zone data: keep the time
  SYSTEMTIME out;
  out.wYear = static_cast<uint16_t>(local.tm_year + 1900);
  out.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  out.wDay = static_cast<uint16_t>(local.tm_mday);
  out.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  out.wHour = static_cast<uint16_t>(local.tm_hour);
  out.wMinute = static_cast<uint16_t>(local.tm_min);
  out.wSecond = static_cast<uint16_t>(local.tm_sec);
  // std::tm has no fraction, so the milliseconds are carried over from the input record.
  out.wMilliseconds = st.wMilliseconds;
  return FromSystemTime(out);
}
