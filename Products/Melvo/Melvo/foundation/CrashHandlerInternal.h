#pragma once
// State shared by the crash handler (CrashHandler.cpp) and its file writers
// (CrashHandlerWriter.cpp). Everything here is static storage, filled at install time or by
// the failing thread, so nothing is allocated while the process is failing.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace Vyk::CrashDetail {

inline constexpr int kMaxFrames = 64;
inline constexpr std::size_t kPathSize = 4096;
inline constexpr int kMaxRegisters = 32;

// Prepared at install time.
struct sCrashSettings {
  char folder[kPathSize];       // the crash folder, without a trailing '/'
  char programPath[kPathSize];  // the program file
  char programName[256];        // its file name
  char userName[256];
  char osName[256];             // distribution name, such as "Debian GNU/Linux 12 (bookworm)"
  char osVersion[64];           // kernel version "%u.%u.%u"
  int processors;
  int processorType;            // 8664 on x86-64 (the Windows code of that processor family)
  long gmtOffset;               // local time minus UTC, seconds, taken at install time
  int memoryPipe[2];            // for reads of memory that may not be mapped (SafeRead)
};

// Filled by the failing thread.
struct sCrashRecord {
  int signal;
  int code;                     // si_code
  uint64_t address;             // si_addr: the faulting address
  int64_t time;                 // seconds since 1970, UTC
  pid_t pid;
  pid_t tid;
  bool stackOverflow;
  bool uncaughtException;
  bool hasRegisters;
  uint32_t machine;             // ELF machine of the registers (62 = x86-64)
  int registerCount;
  uint64_t registers[kMaxRegisters];  // kernel signal-context order
  uint64_t instructionPointer;
  uint64_t stackPointer;
  void* frames[kMaxFrames];
  int frameCount;
  char exceptionType[256];      // uncaught C++ exception: its type and what()
  char exceptionWhat[512];
};

extern sCrashSettings g_settings;
extern sCrashRecord g_record;

// Writes the crash log and the dump for g_record into g_settings.folder (created when missing).
// Async-signal-safe apart from backtrace_symbols_fd (which the install warms up).
void WriteCrashFiles();

// The crash files' name stamp "%04d%02d%02d-%02d%02d%02d" (year, month, day, hour, minute,
// second) of `utc` seconds since 1970 shifted by `offset` seconds to local time. `out` holds at
// least 16 bytes; the text is NUL-terminated.
void FormatFileStamp(int64_t utc, long offset, char* out);

// The log's time "%d/%d/%d %02d:%02d:%02d" (month, day, year, hour, minute, second), the
// seconds in steps of two as the family's logs keep them. `out` holds at least 32 bytes.
void FormatLogTime(int64_t utc, long offset, char* out);

// Creates the folder and its parents with mode 0700 (mkdir only, async-signal-safe; existing
// folders are fine). True when the folder exists afterwards.
bool MakeFolders(const char* path);

// Copies up to `size` bytes from `address` of this process; a bad address ends the copy
// instead of faulting. Returns the bytes copied.
std::size_t SafeRead(uint64_t address, void* buffer, std::size_t size);

}  // namespace Vyk::CrashDetail
