/*
 * Keeps a survey's cleaning log: AppendCleaningLog reads the clock, has FormatCleaningLogLine put
 * the date before the text, and appends the result at CleaningLogPath under one lock.
 */
#include "CleaningLog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "Logging.h"
#include "PathHelpers.h"

namespace Vyk::Melvo::Filters {

std::string CleaningLogPath(const std::string& surveyPath) {
  std::string path = surveyPath;
  SetExtension(path, "log", false);
  return path;
}

std::string FormatCleaningLogLine(long long microsecondsSinceEpoch, const std::string& text) {
  return LogDatePrefix(microsecondsSinceEpoch, true, 0) + text;
}

bool AppendCleaningLog(const std::string& surveyPath, const std::string& text) {
  static std::mutex lock;
  const auto now = std::chrono::system_clock::now();
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const std::string line = FormatCleaningLogLine(micros, text) + "\n";
  std::lock_guard<std::mutex> guard(lock);
  std::FILE* file = std::fopen(CleaningLogPath(surveyPath).c_str(), "ab");
  if (!file) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // fclose stands first so that the file is closed even after a short write, and because buffered
  // bytes may fail only when it flushes them.
  return std::fclose(file) == 0 && written;
}

}  // namespace Vyk::Melvo::Filters
