#pragma once
// FaultLogLib.so: the error log of the terrain set. A message (type, module, function, text,
// code) goes to the installed sink when there is one, otherwise it is appended as one line to
// "FaultLog.txt" in the user's data folder ($XDG_DATA_HOME/VYK, by default
// ~/.local/share/VYK). Line layout, fields separated by a tab, ended by "\n":
//   <UTC time YYYY-MM-DDThh:mm:ssZ> <type name> <module> <function> <text> <code, 8 hex digits>
// Tabs, carriage returns and line feeds inside the texts are written as blanks.

#include <cstdint>
#include <functional>
#include <string>

#define FAULTLOG_API __attribute__((visibility("default")))

// Message types; ReckonLib uses 1 (summaries), 2 (errors) and 3 (out of memory).
enum _MESSAGE_TYPE : int {
  MT_DEBUG = 0,
  MT_INFORMATION = 1,
  MT_ERROR = 2,
  MT_FATAL = 3,
};

// A window handle, kept and handed back; the log never uses it.
using HWND = void*;

// One recorded message, as a sink receives it.
struct sFaultLogMessage {
  int type = 0;
  std::string module;
  std::string function;
  std::string text;
  uint32_t code = 0;
};

// Receives every message of every log in the process instead of the file (tests install one).
using FaultLogSink = std::function<void(const sFaultLogMessage&)>;
// Installs `sink` (empty: back to the file) and returns the previous one. Thread-safe.
FAULTLOG_API FaultLogSink SetFaultLogSink(FaultLogSink sink);
// The file messages go to without a sink.
FAULTLOG_API std::string FaultLogFilePath();

// The break number of a logging set.
class FAULTLOG_API CLoggingSet {
 public:
  virtual ~CLoggingSet();
  void Reset(int breakNumber) { m_breakNumber = breakNumber; }
  int IncreaseBreakNumber() {
    ++m_breakNumber;
    return 1;
  }
  int GetBreakNumber() const { return m_breakNumber; }

 protected:
  int m_breakNumber = 0;
};

class FAULTLOG_API CLoggingBase : public CLoggingSet {
 public:
  void SetMaxItemsInQueue(int count) { m_maxItemsInQueue = count; }
  int GetMaxItemsInQueue() const { return m_maxItemsInQueue; }

 protected:
  // Whether to stop at this break number; never, unless a derived log says so.
  virtual int CheckForBreak(int breakNumber);
  int m_maxItemsInQueue = 0;
};

class FAULTLOG_API CFaultLogLib : public CLoggingBase {
 public:
  // `minimumType`: messages of lower types are not recorded; `toFile`: 0 records nothing to
  // the file (a sink still receives the messages); `breakNumber`: the first break number.
  CFaultLogLib(int minimumType, int toFile, int breakNumber);
  ~CFaultLogLib() override;

  // Records one message.
  void FaultLogLib(_MESSAGE_TYPE type, const char* module, const char* function, const char* text, unsigned long code);
  void SetWindow(HWND window) { m_window = window; }
  HWND GetWindow() const { return m_window; }

 private:
  int m_minimumType;
  bool m_toFile;
  HWND m_window = nullptr;
};
