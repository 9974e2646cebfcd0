#pragma once
// CVYKTime: the program's one time value. A Modified Julian Day number (day 0 is 1858-11-17,
// 40587 is 1970-01-01, 44244 is 1980-01-06, the start of GPS week 0) and the seconds of that
// day. Seconds of -1 mean "unset"; every getter tests for that first.
//
// The value has no time zone: each setter takes its input as it comes (UTC or local time),
// the caller chooses. Archive form (tag "VykTime"): int32 version 1, int32 day, double seconds.

#include <cstdint>
#include <ctime>
#include <string>

#include "Archive.h"

// Calendar record of the Windows API, kept for the code that exchanges times in that form
// (dialog date pickers, file times). All fields are 16-bit unsigned, as on Windows.
struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Calendar conversions, integer arithmetic truncating towards zero.
int32_t DateToMJD(int year, int month, int day);
void MJDToDate(int32_t mjd, int& year, int& month, int& day);
double HMSToSeconds(int hour, int minute, double second);
void SecondsToHMS(double seconds, int& hour, int& minute, double& rest);
bool IsLeapYear(int year);

class CVYKTime : public Vyk::ISerializable {
 public:
  // The unset value: day 0, seconds -1.
  CVYKTime();
  CVYKTime(const CVYKTime& other);
  // From seconds since 1970-01-01 00:00:00.
  explicit CVYKTime(double unixSeconds);
  CVYKTime(int year, int month, int day, int hour, int minute, double second);
  ~CVYKTime() override;

  CVYKTime& operator=(const CVYKTime& other);
  void Set(const CVYKTime& other);

  // Archive form: int32 version 1, int32 day, double seconds (16 bytes); `form` is ignored.
  void Save(Vyk::IArchive& archive, int32_t form) const override;
  // Version 1 only; another version raises archive error 7 "VykTime" and keeps the fields.
  void Load(Vyk::IArchive& archive) override;

  // --- setting -----------------------------------------------------------------------------
  void SetUnixSeconds(double unixSeconds);
  void SetDateTime(int year, int month, int day, int hour, int minute, double second);
  void SetDate(int year, int month, int day, double secondsOfDay);
  void SetFromTm(const std::tm& value);
  // Inverse of GetSeconds: seconds since day 0 (no 1970 offset).
  void SetSeconds(double secondsSinceDayZero);
  void SetYearDay(int year, int dayOfYear, int hour, int minute, double second);
  void SetYearFraction(int year, double fraction, bool meanYear);
  void SetDecimalYear(double decimalYear);
  // (-6320, -345601), what an unset value converts to, gives the unset value.
  void SetGPSTime(int week, double secondsOfWeek);
  // Current clock with microsecond resolution; throw std::runtime_error when the run time
  // cannot convert the clock.
  void SetToNowUTC();
  void SetToNowLocal();
  void SetCurrentUTC() { SetToNowUTC(); }
  void SetCurrentLocal() { SetToNowLocal(); }
  void SetTimeNear(const CVYKTime& reference, int hour, int minute, double second);
  void SetTimeNear(const CVYKTime& reference, double secondsOfDay);
  // Moves the day (a day of 0 first takes the reference's day) until the value lies within
  // half a day of the reference; returns the change of the day.
  int AlignDayTo(const CVYKTime& reference);
  // Moves the GPS week until the value lies within half a week of the reference; returns
  // the change of the week.
  int AlignGPSWeekTo(int week, double secondsOfWeek);
  int AlignGPSWeekTo(const CVYKTime& reference);
  void TruncateSeconds(int step);
  void AddHours(int hours);
  void SetUnset() { m_day = 0; m_seconds = -1.0; }

  // --- reading -----------------------------------------------------------------------------
  bool IsSet() const { return m_seconds > -1.0; }
  int32_t GetDay() const { return m_day; }
  double GetSecondsOfDay() const { return m_seconds; }
  double GetSeconds() const;
  double GetMinutes() const;
  double GetHours() const;
  double GetMJDValue() const;
  void GetGPSTime(int& week, double& secondsOfWeek) const;
  void GetDate(int& year, int& month, int& day) const;
  void GetDateTime(int& year, int& month, int& day, int& weekday, int& hour, int& minute,
                   double& second) const;
  void GetCalendar(int& year, int& month, int& day, int& weekday, int& hour, int& minute,
                   int& second, int& millisecond) const;
  int GetDayOfYear() const;
  int GetDaysInYear() const;
  int GetDaysInMonth() const;
  void GetYearFraction(int& year, double& fraction, bool meanYear) const;
  double GetDecimalYear() const;
  static double GetCurrentDecimalYear();

  // -999 when this value is unset, 1 when only `other` is, else -1/0/1 by day then seconds.
  int Compare(const CVYKTime& other) const;
  static double Difference(const CVYKTime& a, const CVYKTime& b);

  bool operator==(const CVYKTime& other) const;
  bool operator!=(const CVYKTime& other) const;
  bool operator<(const CVYKTime& other) const;
  bool operator<=(const CVYKTime& other) const;
  bool operator>(const CVYKTime& other) const;
  bool operator>=(const CVYKTime& other) const;

  CVYKTime operator+(double seconds) const;
  CVYKTime operator-(double seconds) const;
  CVYKTime operator+=(double seconds);
  CVYKTime operator-=(double seconds);

  // --- text forms --------------------------------------------------------------------------
  // Clock only: "%02d:%02d:%02d" plus 1 to 3 decimals; `separator` ':' keeps the colons,
  // another character replaces them, 0 removes them. "Invalid" when unset.
  std::string Format(int decimals, char separator) const;
  std::string FormatTimeOfDay(int decimals, char separator) const { return Format(decimals, separator); }
  // "2010-Jan-31 12:34:56.789000" (no fraction for whole seconds); the time since 1970 is
  // cut to whole milliseconds toward zero.
  std::string ToString() const;
  // Time-facet pattern: strftime flags plus %f (the 6 fraction digits, no point), %F
  // (".ffffff" only when not zero) and %s ("ss.ffffff").
  std::string FormatPattern(const std::string& pattern) const;
  // strftime pattern on the calendar value; "Invalid" when unset; years before 1900 give the
  // epoch in local time.
  std::string FormatCTime(const std::string& pattern) const;

 private:
  void Normalize();

  int32_t m_day;
  double m_seconds;
};

// Windows calendar bridge.
CVYKTime FromSystemTime(const SYSTEMTIME& value);
SYSTEMTIME ToSystemTime(const CVYKTime& value);
CVYKTime GetUTCNow();
CVYKTime GetLocalNow();
// Treats the value as UTC and converts it to the local time zone.
CVYKTime UTCToLocal(const CVYKTime& value);
