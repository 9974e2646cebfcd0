#include "Logging.h"

#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <vector>

#include "FormatString.h"
#include "UserInterface.h"

namespace Vyk {
namespace {

// The process-wide log. Allocated once and never destroyed, so a message logged by another
// static object's destructor at exit still finds a valid (by then closed) log; the closer below
// writes the stop banner of a still open file at exit.
struct sLogState {
  std::atomic<int> verbosity{0};
  std::atomic<int> outputs{0};
  std::atomic<int> messageFlags{0};
  std::atomic<int> decimals{0};
  std::atomic<bool> localTime{true};
  std::mutex lock;  // guards file and the writing of every message
  CLogFile file;
};

std::atomic<sLogState*> g_state{nullptr};

sLogState& State() {
  static sLogState* state = g_state = new sLogState;
  return *state;
}

// A module that never logged has no log to close; making one here, at exit or when a shared
// library that carries this code is unloaded, would only leave it behind.
struct LogFileCloser {
  ~LogFileCloser() {
    sLogState* s = g_state.load();
    if (!s) return;
    std::lock_guard<std::mutex> guard(s->lock);
    s->file.Close();
  }
} g_closer;

// Date "%d/%m/%Y" and seconds of the day, local or UTC.
struct Now {
  std::string date;
  double secondsOfDay = 0;
};

// The date and clock of an instant given in microseconds since 1970. The clock is rounded to
// whole milliseconds before the date is taken, so that 23:59:59.9996 is written as 00:00:00.000
// of the next day, not of the day before.
Now TimeOfMicroseconds(long long microsecondsSinceEpoch, bool local) {
  const long long ms = microsecondsSinceEpoch >= 0 ? (microsecondsSinceEpoch + 500) / 1000 : 0;
  const time_t t = static_cast<time_t>(ms / 1000);
  std::tm tm{};
  if (local) localtime_r(&t, &tm);
  else gmtime_r(&t, &tm);
  Now now;
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &tm);
  now.date = buf;
  now.secondsOfDay = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ms % 1000) / 1000.0;
  return now;
}

long long MicrosecondsNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

Now CurrentTime(bool local) { return TimeOfMicroseconds(MicrosecondsNow(), local); }

// The separator between the lines of one message is the broken bar: the UTF-8 sequence C2 A6,
// or a single byte A6 that is not part of a UTF-8 sequence (Windows-1252 text). A byte A6 inside
// another UTF-8 character (as in "æ", C3 A6) is text, not a separator.
std::vector<std::string> SplitSegments(const std::string& text) {
  std::vector<std::string> segments;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) segments.push_back(std::move(current));
    current.clear();
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xF4) {
      len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      bool ok = i + len <= n;
      for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (!ok) len = 1;
    }
    if (len == 1 && c == 0xA6) {
      flush();
    } else if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) == 0xA6) {
      flush();
    } else {
      current.append(text, i, len);
    }
    i += len;
  }
  flush();
  return segments;
}

}  // namespace

std::string FormatClock(double secondsOfDay, int decimals, char separator) {
  long long ms = std::llround(secondsOfDay * 1000.0);
  if (ms >= 86400000LL || ms < 0) ms = 0;
  const int h = static_cast<int>(ms / 3600000), m = static_cast<int>(ms / 60000 % 60),
            s = static_cast<int>(ms / 1000 % 60), frac = static_cast<int>(ms % 1000);
  std::string text;
  if (decimals <= 0) {
    text = FormatString("%02d:%02d:%02d", h, m, s);
  } else {
    if (decimals > 3) decimals = 3;
    const int f = decimals == 1 ? frac / 100 : decimals == 2 ? frac / 10 : frac;
    text = FormatString("%02d:%02d:%02d.%0*d", h, m, s, decimals, f);
  }
  if (separator == ':') return text;
  std::string out;
  for (char c : text) {
    if (c != ':') out += c;
    else if (separator != '\0') out += separator;
  }
  return out;
}

std::string LogDatePrefix(long long microsecondsSinceEpoch, bool localTime, int decimals) {
  if (decimals < 0) return {};
  const Now now = TimeOfMicroseconds(microsecondsSinceEpoch, localTime);
  return FormatString("%s %s -> ", now.date.c_str(), FormatClock(now.secondsOfDay, decimals, ':').c_str());
}

const char* LogLevelPrefix(int level) {
  switch (level) {
    case 0: return "INFO   : ";
    case 1: return "WARNING: ";
    case 2: return "ERROR  : ";
    case 3: return "FATAL  : ";
    default: return "DEBUG  : ";
  }
}

int LogLevelIcon(int level) {
  if (level == 1) return 48;
  if (level == 2 || level == 3) return 16;
  return 64;
}

bool IsLogged(int level) {
  const int v = State().verbosity.load(std::memory_order_relaxed);
  if (v == 0) return false;
  if (level == 2 || level == 3) return true;
  if (level == 0 || level == 1) return v >= 2;
  return v >= 3;
}

void EmitLogMessage(int flags, int level, const std::string& text) {
  sLogState& st = State();
  const int outputs = st.outputs.load();

  // The box blocks the calling thread until the user closes it; it is shown outside the lock so
  // other threads keep logging meanwhile.
  if ((flags & LogFlagMessageBox) && (outputs & LogOutputMessageBox)) {
    const int icon = LogLevelIcon(level);
    const Ui::MessageKind kind = icon == 48   ? Ui::MessageKind::Warning
                                 : icon == 16 ? Ui::MessageKind::Error
                                              : Ui::MessageKind::Information;
    Ui::Message(text, "", kind, Ui::Buttons::Ok);
  }

  std::lock_guard<std::mutex> guard(st.lock);
  const bool toFile = !(flags & LogFlagNoFile) && (outputs & LogOutputFile) && st.file.IsOpen();
  const bool toConsole = (flags & LogFlagConsole) && (outputs & LogOutputConsole);
  if (!toFile && !toConsole) return;

  std::string datePrefix;
  const int decimals = st.decimals.load();
  if (toFile && decimals >= 0) datePrefix = LogDatePrefix(MicrosecondsNow(), st.localTime.load(), decimals);
  const std::string linePattern = FormatString("%%%ds %%s", static_cast<int>(datePrefix.size()));

  bool first = true;
  for (const std::string& segment : SplitSegments(text)) {
    const std::string line = std::string(LogLevelPrefix(level)) + segment + "\n";
    if (toConsole) std::cout << line;
    if (toFile) {
      st.file.Stream() << FormatString(linePattern.c_str(), first ? datePrefix.c_str() : " ", line.c_str());
    }
    first = false;
  }
  if (toConsole) std::cout.flush();
  if (toFile) st.file.Stream().flush();
}

void LogMessage(int level, const char* format, ...) {
  if (!IsLogged(level)) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  EmitLogMessage(State().messageFlags.load(), level, text);
}

void LogMessageFlags(int flags, int level, const char* format, ...) {
  if (!IsLogged(level)) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  EmitLogMessage(flags, level, text);
}

void SetLogFile(const char* path, bool append) {
  sLogState& st = State();
  if (st.verbosity.load() == 0 || !(st.outputs.load() & LogOutputFile) || path == nullptr || *path == '\0') return;
  std::lock_guard<std::mutex> guard(st.lock);
  st.file.Close();
  st.file.SetLocalTime(st.localTime.load());
  st.file.Open(path, append);
}

void LogInit(int verbosity, int outputs, int messageFlags, const char* path, bool append, int decimals,
             bool localTime) {
  sLogState& st = State();
  st.verbosity = verbosity;
  st.outputs = outputs;
  st.messageFlags = messageFlags;
  st.localTime = localTime;
  if (decimals != 0) st.decimals = decimals;
  {
    // An open file writes its stop banner in the same time as the message lines.
    std::lock_guard<std::mutex> guard(st.lock);
    st.file.SetLocalTime(localTime);
  }
  SetLogFile(path, append);
}

void LogShutdown() {
  sLogState& st = State();
  {
    std::lock_guard<std::mutex> guard(st.lock);
    st.file.Close();
  }
  st.verbosity = 0;
  st.outputs = 0;
  st.messageFlags = LogFlagNoFile | LogFlagReserved;  // 12
}

int SetLogVerbosity(int verbosity) { return State().verbosity.exchange(verbosity); }
int SetLogOutputs(int outputs) { return State().outputs.exchange(outputs); }
int SetLogMessageFlags(int flags) { return State().messageFlags.exchange(flags); }
int SetLogDecimals(int decimals) { return State().decimals.exchange(decimals); }
int GetLogVerbosity() { return State().verbosity.load(); }
int GetLogOutputs() { return State().outputs.load(); }
int GetLogMessageFlags() { return State().messageFlags.load(); }
int GetLogDecimals() { return State().decimals.load(); }

bool IsLogFileOpen() {
  sLogState& st = State();
  std::lock_guard<std::mutex> guard(st.lock);
  return st.file.IsOpen();
}

// ---------------------------------------------------------------------------------------------

CLogFile::~CLogFile() { Close(); }

void CLogFile::Open(const std::string& path, bool append) {
  if (m_stream.is_open()) return;
  namespace fs = std::filesystem;
  const fs::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    const fs::path folder = file.parent_path();
    if (!fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (!fs::is_directory(folder, ec)) return;
    }
  }
  m_stream.clear();
  m_stream.open(path, append ? (std::ios::out | std::ios::app) : (std::ios::out | std::ios::trunc));
  if (!m_stream.is_open()) return;
  const Now now = CurrentTime(m_localTime);
  m_stream << "\n"
           << std::string(80, '=') << "\n"
           << "===================== Logging Started " << now.date << " " << FormatClock(now.secondsOfDay, 0, ':')
           << " " << (m_localTime ? "LTZ" : "UTC") << " ==================\n"
           << "\n";
  m_stream.flush();
}

void CLogFile::Close() {
  if (!m_stream.is_open()) return;
  const Now now = CurrentTime(m_localTime);
  m_stream << "\n"
           << "===================== Logging Stopped " << now.date << " " << FormatClock(now.secondsOfDay, 0, ':')
           << " ======================\n"
           << std::string(80, '=') << "\n"
           << "\n";
  m_stream.flush();
  m_stream.close();
}

}  // namespace Vyk
