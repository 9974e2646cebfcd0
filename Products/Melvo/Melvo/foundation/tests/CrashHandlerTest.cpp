// The crash handler is tested in child processes: each test forks, the child installs the
// handler and fails on purpose, and the parent checks the exit code and the files left behind.

#include "CrashHandler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CrashHandlerInternal.h"
#include "LittleEndian.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace fs = std::filesystem;
using Vyk::Test::CTempFolder;

namespace {

// ------------------------------------------------------------------ ways to fail

volatile uintptr_t g_nullAddress = 0;
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int g_sink = 0;

// These faults are deliberate: the undefined-behaviour sanitizer (make test-asan) must let them
// reach the crash handler as the signals they raise, not stop the process itself.
#define DELIBERATE_FAULT __attribute__((no_sanitize("undefined")))

DELIBERATE_FAULT void WriteThroughNull() { *reinterpret_cast<volatile int*>(g_nullAddress) = 1; }
DELIBERATE_FAULT void ReadThroughNull() { g_sink = *reinterpret_cast<volatile int*>(g_nullAddress); }
DELIBERATE_FAULT void DivideByZero() { g_sink = g_seven / g_zero; }
void CallAbort() { std::abort(); }
void Trap() { __builtin_trap(); }

// Unbounded recursion: each frame keeps a buffer alive across the call, so it cannot be folded.
int Recurse(int depth) {
  volatile char frame[512];
  frame[depth % 512] = static_cast<char>(depth);
  if (depth == -1) return 0;
  return Recurse(depth + 1) + frame[0];
}
void OverflowStack() { g_sink = Recurse(0); }

// A worker thread has a stack of its own; it needs its own alternate signal stack.
void OverflowStackOnWorkerThread() {
  std::thread worker([] {
    Vyk::PrepareThreadForCrashHandler();
    OverflowStack();
  });
  worker.join();
}

void ThrowOutOfNoexcept() noexcept(false) { throw std::runtime_error("broken survey"); }
void (*volatile g_throw)() = ThrowOutOfNoexcept;
void UncaughtException() noexcept { g_throw(); }  // escaping a noexcept function calls std::terminate

// A process forked after the install has no writer thread: the handler writes from the
// alternate stack itself.
void WriteThroughNullInForkedProcess() {
  const pid_t grandchild = fork();
  if (grandchild == 0) WriteThroughNull();
  int status = 0;
  waitpid(grandchild, &status, 0);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 200);
}

// ------------------------------------------------------------------ the child side

// Records the message text in a file, where the parent can read it.
class CFileSink final : public Vyk::Ui::IUserInterface {
 public:
  explicit CFileSink(std::string path) : m_path(std::move(path)) {}
  Vyk::Ui::Answer ShowMessage(const std::string& text, const std::string& caption, Vyk::Ui::MessageKind,
                              Vyk::Ui::Buttons) override {
    std::ofstream(m_path) << caption << "\n" << text;
    return Vyk::Ui::Answer::Ok;
  }
  bool ReportProgress(const Vyk::Ui::ProgressState&) override { return true; }

 private:
  std::string m_path;
};

struct sChildResult {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;
};

sChildResult RunCrashingChild(const fs::path& folder, void (*fail)(), bool quietStderr = true,
                              const char* product = "Melvo", const char* application = "Melvo") {
  const pid_t child = fork();
  if (child == 0) {
    if (quietStderr) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
    }
    setenv("VYK_CRASH_DIR", folder.c_str(), 1);
    static CFileSink sink((folder / "message.txt").string());
    Vyk::Ui::SetCurrent(&sink);
    // Installing a second time only updates the names.
    Vyk::InstallCrashHandler("Other product", "Other application");
    Vyk::InstallCrashHandler(product, application);
    fail();
    _exit(0);
  }
  sChildResult result;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string ReadFile(const fs::path& path) { return Vyk::Test::ReadText(path.string()); }

uint32_t Le32(const std::string& b, std::size_t at) { return Vyk::LE::Get<uint32_t>(b.data() + at); }
uint64_t Le64(const std::string& b, std::size_t at) { return Vyk::LE::Get<uint64_t>(b.data() + at); }

std::string SelfName() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(path.rfind('/') + 1);
}

// The message: caption, then the texts of the crash dialog with the names put in, then the folder.
std::string ExpectedMessage(const std::string& product, const std::string& application, const std::string& folder) {
  return application + "\n" + application +
         " has encountered an unexpected condition and needs to close.\nWe are sorry for the inconvenience.\n\n"
         "An unrecoverable error forced the " + application +
         " to close. \n\nUnder normal use of the program, this should not occur. In order to prevent this in "
         "the future, please check the following:\n"
         "- Are you using the most recent version of " + product +
         "?\n- Try not to have any unneccessary applications running.\n- Make sure there is enough memory and "
         "disk space for " + product + " to work with.\n\n"
         "In order to ease troubleshooting this problem, " + product +
         " has recorded some information about itself and your system. If you contact VYK technical support you "
         "may be asked for those files, so please keep them ready.\n\n" + folder;
}

// ------------------------------------------------------------------ the table

struct sCrashCase {
  const char* what;
  void (*fail)();
  int signal;
  const char* description;
  const char* extraLine;  // a line the log must hold, or null
  bool stackOverflow;
  bool exception;
};

const sCrashCase kCrashCases[] = {
    {"write through null", WriteThroughNull, SIGSEGV, "an Access Violation",
     "Write to location 0000000000000000 caused an access violation.\r\n", false, false},
    {"read through null", ReadThroughNull, SIGSEGV, "an Access Violation",
     "Read from location 0000000000000000 caused an access violation.\r\n", false, false},
    {"stack overflow", OverflowStack, SIGSEGV, "a Stack Overflow", nullptr, true, false},
    {"stack overflow on a worker thread", OverflowStackOnWorkerThread, SIGSEGV, "a Stack Overflow", nullptr, true,
     false},
    {"integer divide by zero", DivideByZero, SIGFPE, "an Integer Divide by Zero", nullptr, false, false},
    {"illegal instruction", Trap, SIGILL, "an Illegal Instruction", nullptr, false, false},
    {"abort", CallAbort, SIGABRT, "an Unknown exception type", nullptr, false, false},
    {"uncaught exception", UncaughtException, SIGABRT, "a Microsoft C++ Exception",
     "Uncaught exception of type std::runtime_error: broken survey\r\n", false, true},
    {"crash in a process forked after the install", WriteThroughNullInForkedProcess, SIGSEGV,
     "an Access Violation", nullptr, false, false},
};

TEST(CrashHandler, WritesLogAndDumpAndExitsNonZero) {
  const std::string program = SelfName();
  for (const sCrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.what);
    CTempFolder temp("crash-test");
    const fs::path folder = temp.Path() / "deeper" / "CrashDumps";  // made by the handler
    const sChildResult result = RunCrashingChild(folder, c.fail);
    EXPECT_EQ(result.signal, 0) << "ended by a signal instead of the handler";
    EXPECT_EQ(result.exitCode, 128 + c.signal);
    EXPECT_EQ(result.exitCode, Vyk::CrashExitCode(c.signal));

    // Exactly one log and one dump, named with the same stamp.
    std::vector<std::string> logs, dumps;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("CrashLog", 0) == 0) logs.push_back(name);
      if (name.rfind("MiniDump", 0) == 0) dumps.push_back(name);
    }
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(dumps.size(), 1u);
    std::smatch m;
    const std::regex logName(R"(CrashLog((\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2}))\.txt)");
    ASSERT_TRUE(std::regex_match(logs[0], m, logName)) << logs[0];
    EXPECT_EQ(dumps[0], "MiniDump" + m[1].str() + ".dmp");

    // The log: header, system details, registers, stack, call stack, modules, end line.
    const std::string log = ReadFile(folder / logs[0]);
    EXPECT_EQ(log.rfind(program + " caused " + c.description + " (signal " + std::to_string(c.signal), 0), 0u)
        << log.substr(0, 200);
    // The time in the log is the time in the file name: month/day/year hours:minutes:seconds,
    // the seconds in steps of two.
    const int even = std::stoi(m[7]) & ~1;
    const std::string evenSeconds = (even < 10 ? "0" : "") + std::to_string(even);
    const std::string when = std::to_string(std::stoi(m[3])) + "/" + std::to_string(std::stoi(m[4])) + "/" +
                             m[2].str() + " " + m[5].str() + ":" + m[6].str() + ":" + evenSeconds;
    for (const std::string& line :
         {std::string("Exception handler called in CCrashHandler::Handle.\r\n"), "Error occurred at " + when + ".\r\n",
          std::string(", run by "), std::string("Operating system:  "), std::string(" MBytes physical memory.\r\n"),
          std::string("\r\nContext:\r\n"), std::string("RIP:    0x"), std::string("\r\nBytes at CS:RIP:\r\n"),
          std::string("\r\n\r\nStack:\r\n0x"), std::string("\r\nCall stack:\r\n"), std::string("Module 1\r\n"),
          "/" + program + "\r\nImage Base: 0x", std::string("\r\nChecksum:   0x00000000  Time Stamp: 0x"),
          std::string("   FileDesc:   Foundation tests\r\n"), std::string("   FileVer:    3.1.4.15\r\n"),
          // A module without a version record (the C library): empty texts and zero versions.
          std::string("Version Information:\r\n   Company:    \r\n   Product:    \r\n   FileDesc:   \r\n"
                      "   FileVer:    0.0.0.0\r\n   ProdVer:    0.0.0.0\r\n\r\n")}) {
      EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line;
    }
    if (c.extraLine) {
      EXPECT_NE(log.find(c.extraLine), std::string::npos) << "missing: " << c.extraLine;
    }
    const std::string end = "\r\n===== [end of crash log] =====\r\n";
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);

    // The dump, read by the layout's offsets.
    const std::string dump = ReadFile(folder / dumps[0]);
    ASSERT_GE(dump.size(), 80u);
    EXPECT_EQ(dump.substr(0, 8), "VYKCRASH");
    EXPECT_EQ(Le32(dump, 8), 1u);
    EXPECT_EQ(Le32(dump, 12), 80u);
    EXPECT_EQ(Le32(dump, 16), static_cast<uint32_t>(c.signal));
    const uint32_t registers = Le32(dump, 52);
    const uint32_t frames = Le32(dump, 56);
    const uint32_t stackBytes = Le32(dump, 60);
    const uint32_t flags = Le32(dump, 72);
    EXPECT_EQ(dump.size(), 80u + 8u * registers + 8u * frames + stackBytes);
    EXPECT_EQ((flags & 1) != 0, c.stackOverflow);
    EXPECT_EQ((flags & 2) != 0, c.exception);
    EXPECT_GT(frames, 0u);
#if defined(__x86_64__)
    EXPECT_EQ(Le32(dump, 48), 62u);
    ASSERT_EQ(registers, 23u);
    EXPECT_NE(flags & 4, 0u);
    EXPECT_GT(stackBytes, 0u);
    const uint64_t rsp = Le64(dump, 80 + 8 * 15);
    const uint64_t sliceStart = Le64(dump, 64);
    if (c.stackOverflow) {
      // The stack pointer sits in the guard below the stack; the slice starts just above it.
      EXPECT_GE(sliceStart, rsp);
      EXPECT_LT(sliceStart - rsp, 1u << 20);
    } else {
      EXPECT_EQ(sliceStart, rsp);
    }
    if (c.signal == SIGSEGV && !c.stackOverflow) {
      EXPECT_EQ(Le64(dump, 24), 0u);  // the faulting address
    }
#endif

    // The message told the user where the files are.
    EXPECT_EQ(ReadFile(folder / "message.txt"), ExpectedMessage("Melvo", "Melvo", folder.string()));
  }
}

TEST(CrashHandler, MessageNamesTheProductAndTheApplication) {
  CTempFolder temp("crash-test");
  const sChildResult result = RunCrashingChild(temp.Path(), ReadThroughNull, true, "Ulmet", "Melvo Cleaner");
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  EXPECT_EQ(ReadFile(temp.Path() / "message.txt"), ExpectedMessage("Ulmet", "Melvo Cleaner", temp.Path().string()));
}

// The file stamp and the log time of one moment, worked out by hand from the calendar:
// 2026-12-16 12:07:45 UTC is day 20803 after 1970-01-01 (56 years with 14 leap days, then 349
// days of 2026), so 20803 * 86400 + 43665 = 1797422865 seconds.
TEST(CrashHandler, FileStampAndLogTimeOfAMoment) {
  struct Case {
    const char* what;
    int64_t utc;
    long offset;
    const char* stamp;
    const char* logTime;
  };
  const Case cases[] = {
      {"UTC", 1797422865, 0, "20261216-120745", "12/16/2026 12:07:44"},
      {"an hour east of UTC", 1797419265, 3600, "20261216-120745", "12/16/2026 12:07:44"},
      {"back over the new year", 1798761601, -3600, "20261231-230001", "12/31/2026 23:00:00"},
      {"leap day", 1709251199, 0, "20240229-235959", "2/29/2024 23:59:58"},
      {"even seconds stay", 1709251198, 0, "20240229-235958", "2/29/2024 23:59:58"},
      {"the epoch", 0, 0, "19700101-000000", "1/1/1970 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char stamp[32];
    char logTime[32];
    Vyk::CrashDetail::FormatFileStamp(c.utc, c.offset, stamp);
    Vyk::CrashDetail::FormatLogTime(c.utc, c.offset, logTime);
    EXPECT_STREQ(stamp, c.stamp);
    EXPECT_STREQ(logTime, c.logTime);
  }
}

// A crash folder that cannot be made: no files, the line on standard error, and the message
// still tells the user where the files would have been.
TEST(CrashHandler, FolderThatCannotBeMadeStillShowsTheMessage) {
  CTempFolder temp("crash-test");
  const fs::path blocker = temp.Path() / "blocker";
  std::ofstream(blocker) << "a plain file";
  const fs::path folder = blocker / "CrashDumps";
  const fs::path errors = temp.Path() / "stderr.txt";
  const fs::path message = temp.Path() / "message.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    setenv("VYK_CRASH_DIR", folder.c_str(), 1);
    static CFileSink sink(message.string());
    Vyk::Ui::SetCurrent(&sink);
    Vyk::InstallCrashHandler("Melvo", "Melvo");
    ReadThroughNull();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
  EXPECT_EQ(ReadFile(errors), "Error creating exception report\r\n");
  EXPECT_EQ(ReadFile(message), ExpectedMessage("Melvo", "Melvo", folder.string()));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(temp.Path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3);  // the blocker, the captured error output and the message: nothing else
}

TEST(CrashHandler, StackOverflowIsAnnouncedOnStandardError) {
  CTempFolder temp("crash-test");
  const fs::path errors = temp.Path() / "stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    setenv("VYK_CRASH_DIR", temp.Path().c_str(), 1);
    Vyk::InstallCrashHandler("Melvo", "Melvo");
    OverflowStack();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
  // The announcement comes first; the console sink prints the message after the files are written.
  const std::string text = ReadFile(errors);
  EXPECT_EQ(text.rfind("A stack overflow occurred\n", 0), 0u) << text.substr(0, 200);
}

TEST(CrashHandler, DescriptionsFollowTheFamilyTexts) {
  struct Case {
    int signal;
    int code;
    bool overflow;
    const char* text;
  };
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, false, "an Access Violation"},
      {SIGSEGV, SEGV_ACCERR, true, "a Stack Overflow"},
      {SIGBUS, BUS_ADRALN, false, "a Datatype Misalignment"},
      {SIGBUS, BUS_ADRERR, false, "an In Page Error"},
      {SIGFPE, FPE_INTDIV, false, "an Integer Divide by Zero"},
      {SIGFPE, FPE_INTOVF, false, "an Integer Overflow"},
      {SIGFPE, FPE_FLTDIV, false, "a Float Divide by Zero"},
      {SIGFPE, FPE_FLTOVF, false, "a Float Overflow"},
      {SIGFPE, FPE_FLTUND, false, "a Float Underflow"},
      {SIGFPE, FPE_FLTRES, false, "a Float Inexact Result"},
      {SIGFPE, FPE_FLTINV, false, "a Float Invalid Operation"},
      {SIGFPE, FPE_FLTSUB, false, "a Array Bounds Exceeded"},
      {SIGILL, ILL_ILLOPC, false, "an Illegal Instruction"},
      {SIGILL, ILL_PRVOPC, false, "a Privileged Instruction"},
      {SIGABRT, 0, false, "an Unknown exception type"},
      {SIGFPE, 0, false, "an Unknown exception type"},
      {SIGTERM, 0, false, "an Unknown exception type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(Vyk::GetExceptionDescription(c.signal, c.code, c.overflow), c.text);
  }
}

TEST(CrashHandler, FolderFollowsTheUserDataFolder) {
  const std::string program = SelfName();
  struct Case {
    const char* what;
    const char* crashDir;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"override", "/tmp/crashes/", "/x", "/h", "/tmp/crashes"},
      {"XDG data folder", nullptr, "/x/data", "/h", "/x/data/VYK/CrashDumps/" + program},
      {"relative XDG folder is ignored", nullptr, "rel", "/h", "/h/.local/share/VYK/CrashDumps/" + program},
      {"home only", nullptr, nullptr, "/h", "/h/.local/share/VYK/CrashDumps/" + program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vyk::Test::CScopedEnvironment env;
    env.Set("VYK_CRASH_DIR", c.crashDir);
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(Vyk::GetCrashDumpFolder(false), c.expected);
  }

  CTempFolder temp("crash-test");
  Vyk::Test::CScopedEnvironment env;
  env.Set("VYK_CRASH_DIR", nullptr);
  env.Set("XDG_DATA_HOME", temp.Path().c_str());
  const std::string folder = Vyk::GetCrashDumpFolder(true);
  EXPECT_TRUE(fs::is_directory(folder));
  // The dumps hold memory contents: the folders made for them are private to the user.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(fs::path(folder).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
