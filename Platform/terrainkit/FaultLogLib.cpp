/*
 * Sends a message either to a sink installed for the whole process or, without one, to a shared
 * text file. Each call drops messages below the log's minimum type, takes a copy of the sink under
 * the mutex and calls it outside the lock. Otherwise it formats one tab-separated line and appends
 * it, creating the folder first if needed.
 */
#include "FaultLogLib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

// Built on first use, so logging works even from static constructors of other files.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

FaultLogSink& Sink() {
  static FaultLogSink sink;
  return sink;
}

const char* TypeName(int type) {
  switch (type) {
    case MT_DEBUG: return "debug";
    case MT_INFORMATION: return "information";
    case MT_ERROR: return "error";
    case MT_FATAL: return "fatal";
    default: return "other";
  }
}

// Null becomes an empty text. Tabs and line ends would split a field or a record, so they turn
// into blanks.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
  if (xdg && *xdg == '/') return std::string(xdg) + "/VYK";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/VYK";
}

void MakeFolders(const std::string& path) {
  // Creates each level in turn; for "/a/b" that is "/a", then "/a/b". Levels that exist make mkdir
  // fail, which is ignored.
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

// One whole line, appended with a single write so lines of several processes do not mix.
void AppendLine(const std::string& line) {
  const std::string folder = DataFolder();
  MakeFolders(folder);
  const int fd = ::open((folder + "/FaultLog.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;  // a log that cannot be written must not stop the caller
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    // An interrupted write is repeated; a partial one continues at the first byte not yet written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

FaultLogSink SetFaultLogSink(FaultLogSink sink) {
  std::lock_guard lock(SinkMutex());
  FaultLogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

std::string FaultLogFilePath() { return DataFolder() + "/FaultLog.txt"; }

CLoggingSet::~CLoggingSet() = default;

int CLoggingBase::CheckForBreak(int) { return 0; }

CFaultLogLib::CFaultLogLib(int minimumType, int toFile, int breakNumber) : m_minimumType(minimumType), m_toFile(toFile != 0) {
  m_breakNumber = breakNumber;
}

CFaultLogLib::~CFaultLogLib() = default;

void CFaultLogLib::FaultLogLib(_MESSAGE_TYPE type, const char* module, const char* function, const char* text,
                               unsigned long code) {
  if (static_cast<int>(type) < m_minimumType) return;
  sFaultLogMessage message;
  message.type = static_cast<int>(type);
  message.module = module ? module : "";
  message.function = function ? function : "";
  message.text = text ? text : "";
  message.code = static_cast<uint32_t>(code);
  FaultLogSink sink;
  {
    std::lock_guard lock(SinkMutex());
    // Copied so that the sink runs without the lock and may itself log or replace the sink.
    sink = Sink();
  }
  if (sink) {
    sink(message);
    return;
  }
  if (!m_toFile) return;
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", message.code);
  AppendLine(std::string(stamp) + "\t" + TypeName(message.type) + "\t" + OneLine(module) + "\t" + OneLine(function) +
             "\t" + OneLine(text) + "\t" + hex + "\n");
}
