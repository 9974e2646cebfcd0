#pragma once
// The process-wide diagnostic log.
//
// A message carries a level and a printf-style text. It passes a verbosity filter, may be shown
// in a message box (through Vyk::Ui), echoed to standard output and written to a log file, each
// under a switch of its own. Logging starts switched off (verbosity 0, no outputs), so a
// LogMessage call costs one level test until a component switches it on with LogInit.
//
// Levels: 0 information, 1 warning, 2 error, 3 fatal, any other value debug.
// Verbosity: 0 nothing; 1 errors and fatal messages; 2 also information and warnings;
// 3 also debug messages.
//
// Every call is safe from any thread: the state switches are atomic, and writing a message,
// opening and closing the log file are serialised by one lock, so lines never interleave.
// A message box is shown before the lock is taken, so a waiting user blocks only the thread
// that asked for the box.
//
// Diagnostic texts begin with the class-qualified name of the method that writes them, as in
// "CTabrinManager::Draw() : Error Drawing level %d".

#include <fstream>
#include <string>

namespace Vyk {

// Outputs (bit set of SetLogOutputs / LogInit).
enum : int {
  LogOutputFile = 1,        // writing to the log file allowed
  LogOutputMessageBox = 2,  // message boxes allowed
  LogOutputConsole = 4,     // console echo allowed
};

// Message flags (per message, or the default flags of LogMessage).
enum : int {
  LogFlagMessageBox = 1,  // show a message box
  LogFlagConsole = 2,     // echo to the console
  LogFlagNoFile = 4,      // do not write to the log file
  LogFlagReserved = 8,    // carries no behaviour
};

// Logs when IsLogged(level); formats only then.
void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with explicit message flags instead of the default ones.
void LogMessageFlags(int flags, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

bool IsLogged(int level);
// Writes one message that already passed the filter.
void EmitLogMessage(int flags, int level, const std::string& text);

// Stores verbosity, outputs, flags and the local-time switch; decimals unless 0 (0 keeps the
// current value); then, when verbosity != 0, outputs has LogOutputFile and path is given, closes
// the current log file (stop banner) and opens path (start banner).
void LogInit(int verbosity, int outputs, int messageFlags, const char* path, bool append, int decimals,
             bool localTime);
// When verbosity != 0, outputs has LogOutputFile and path is given: closes the current file
// and opens path.
void SetLogFile(const char* path, bool append);
// Closes the log file; verbosity 0, outputs 0, default message flags 12.
void LogShutdown();

// Setters return the previous value.
int SetLogVerbosity(int verbosity);
int SetLogOutputs(int outputs);
int SetLogMessageFlags(int flags);
// Second decimals of the clock in the date prefix of file lines; negative: no date prefix.
int SetLogDecimals(int decimals);
int GetLogVerbosity();
int GetLogOutputs();
int GetLogMessageFlags();
int GetLogDecimals();
// Whether a log file is open now.
bool IsLogFileOpen();

// "INFO   : ", "WARNING: ", "ERROR  : ", "FATAL  : ", "DEBUG  : " (nine characters each).
const char* LogLevelPrefix(int level);
// Message-box icon numbers: 48 warning (level 1), 16 error (levels 2, 3), 64 information.
int LogLevelIcon(int level);

// The clock "HH:MM:SS" with 0 to 3 second decimals ("HH:MM:SS.fff"), seconds rounded to whole
// milliseconds first; separator ':' as is, another character replaces the colons, '\0' drops them.
std::string FormatClock(double secondsOfDay, int decimals, char separator = ':');

// The date prefix of a file line for an instant given in microseconds since 1970-01-01 UTC:
// the date "%d/%m/%Y", the clock (FormatClock with decimals) and " -> ", for example
// "16/12/2026 12:07:45 -> ", in local time or UTC. Empty for negative decimals.
std::string LogDatePrefix(long long microsecondsSinceEpoch, bool localTime, int decimals);

// The log file: opened with a start banner, closed with a stop banner, both dated
// "%d/%m/%Y HH:MM:SS". Not locked itself; the process-wide log serialises its use.
class CLogFile {
 public:
  CLogFile() = default;
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Does nothing when a file is open. Creates a missing folder with its parents; a folder that
  // cannot be made, or a refused open, leaves the file closed.
  void Open(const std::string& path, bool append);
  // Does nothing when no file is open.
  void Close();
  bool IsOpen() const { return m_stream.is_open(); }
  bool Failed() const { return m_stream.fail(); }
  // Time stamps in local time ("LTZ" in the start banner) or UTC ("UTC").
  void SetLocalTime(bool local) { m_localTime = local; }
  bool LocalTime() const { return m_localTime; }
  std::ofstream& Stream() { return m_stream; }

 private:
  std::ofstream m_stream;
  bool m_localTime = true;
};

}  // namespace Vyk
