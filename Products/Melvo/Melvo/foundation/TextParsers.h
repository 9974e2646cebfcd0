#pragma once
// Small text parsers for dates, clock times and degrees-minutes-seconds angles, the matching
// angle formatter, and the file-name wildcard to regular expression conversion.
//
// The parsers never fail: text they cannot read gives zeros, an empty text gives an unset
// time. None of them validates the calendar (month 13 gives what the day formula yields).

#include <string>

#include "VYKTime.h"

// The fields a date text holds: day first, then month, then year ("31.12.2009",
// "5-3-87", "311209", "31122009"). A year below 100 has 2000 added.
// Returns false (fields 0) for an empty text.
bool ParseDateFields(const std::string& text, int& year, int& month, int& day);

// The clock a time text holds: separated ("7:05:30.25") or compact by its length from the
// first digit ("905", "1234", "90512", "123456", "123456.5"). The compact fields are read
// as the scanf formats "%1d%2d", "%2d%2d", "%1d%2d%2d", "%2d%2d%2d" or "%2d%2d%lf" read
// them: the first field without digits ends the reading ("9.30" is 09:00:00). Decimals use
// the point whatever the process locale. Returns false (fields 0) for an empty text.
bool ParseTimeOfDayFields(const std::string& text, int& hour, int& minute, double& second);

// Date only, clock 00:00:00; an empty text gives an unset time.
CVYKTime ParseDate(const std::string& text);
// Clock time on the empty date (day -678972, which callers ignore); an empty text gives an
// unset time.
CVYKTime ParseTimeOfDay(const std::string& text);
// The seconds of ParseTimeOfDay's result (-1 for an empty text, the unset value's seconds).
double ParseTimeOfDaySeconds(const std::string& text);

// Degrees from "52 05 07.5 N", "W4 30 0", "-4;30;0": the sign from the first of
// "nNeEsSwW+-" (S, W and - are negative), then up to three numbers (degrees, minutes,
// seconds), missing ones 0.
double ParseDMS(const std::string& text);

// "52;05;07.123N": degrees (%2d), minutes (%02d), seconds with `decimals` decimals
// (zero-padded), then N/S (latitude) or E/W. Rounding of the seconds carries into minutes and
// degrees. `decimals` is limited to 0..15; a value that is not finite gives an empty text.
std::string FormatDMS(double degrees, int decimals, bool latitude);

// A regular expression that matches the file names a wildcard matches ('*' any run, '?' one
// character, everything else literally); an empty wildcard gives ".*". Callers match the
// whole name, ignoring case.
std::string WildcardToRegex(const std::string& wildcard);
