#pragma once
// The cleaning log: a text file beside the survey (the survey's path with the extension "log")
// to which each cleaning run appends one line, "%d/%m/%Y HH:MM:SS -> " and the text, in local
// time. Writes are serialised process-wide.

#include <string>

namespace Vyk::Melvo::Filters {

// The log's path for a survey file.
std::string CleaningLogPath(const std::string& surveyPath);
// The line for the instant (microseconds since 1970-01-01 UTC), without its line end.
std::string FormatCleaningLogLine(long long microsecondsSinceEpoch, const std::string& text);
// Appends the line for now; false when the file cannot be written.
bool AppendCleaningLog(const std::string& surveyPath, const std::string& text);

}  // namespace Vyk::Melvo::Filters
