#include "CrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <typeinfo>

#include "CrashHandlerInternal.h"
#include "DataFolders.h"
#include "DynamicLibrary.h"
#include "PathHelpers.h"
#include "StringHelpers.h"
#include "UserInterface.h"

namespace Vyk {

using CrashDetail::g_record;
using CrashDetail::g_settings;

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The alternate stack: large enough for the handler to write the files itself when no writer
// thread runs (after a fork).
constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(64) char g_mainAltStack[kAltStackSize];

std::mutex g_installLock;
bool g_installed = false;

// Thread id of the thread that handles a failure (0 while none does).
std::atomic<pid_t> g_handlingThread{0};

// The writer thread: woken through g_wakePipe, answers through g_donePipe once the files are
// written and the user has seen the message.
int g_wakePipe[2] = {-1, -1};
int g_donePipe[2] = {-1, -1};
pid_t g_writerProcess = 0;           // the process the writer thread runs in (0 = none)
std::atomic<pid_t> g_writerThread{0};

// The message, built at install time.
std::string g_caption;
std::string g_message;

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void CopyText(char* dest, std::size_t size, const std::string& text) {
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

std::string UserName() {
  struct passwd pw;
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result && result->pw_name)
    return result->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "uid " + std::to_string(getuid());
}

// The distribution's name from /etc/os-release, else the kernel's name.
std::string OperatingSystemName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (!value.empty()) return value;
  }
  struct utsname u;
  return uname(&u) == 0 ? u.sysname : "Linux";
}

// The kernel version as "%u.%u.%u" of its first three numbers.
std::string OperatingSystemVersion() {
  struct utsname u;
  if (uname(&u) != 0) return "0.0.0";
  unsigned parts[3] = {0, 0, 0};
  const char* p = u.release;
  for (int i = 0; i < 3 && *p; ++i) {
    while (*p >= '0' && *p <= '9') parts[i] = parts[i] * 10 + static_cast<unsigned>(*p++ - '0');
    if (*p != '.') break;
    ++p;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

// The message of the crash dialog, with product, application and folder.
std::string BuildMessage(const std::string& product, const std::string& application, const std::string& folder) {
  std::string text =
      "{application} has encountered an unexpected condition and needs to close.\nWe are sorry for the "
      "inconvenience.\n\n"
      "An unrecoverable error forced the {application} to close. \n\nUnder normal use of the program, this "
      "should not occur. In order to prevent this in the future, please check the following:\n"
      "- Are you using the most recent version of {product}?\n- Try not to have any unneccessary applications "
      "running.\n- Make sure there is enough memory and disk space for {product} to work with.\n\n"
      "In order to ease troubleshooting this problem, {product} has recorded some information about itself "
      "and your system. If you contact VYK technical support you may be asked for those files, so please "
      "keep them ready.\n\n";
  ReplaceAll(text, "{product}", product);
  ReplaceAll(text, "{application}", application);
  return text + folder;
}

void WarmUp() {
  // backtrace loads the unwinder on its first call and backtrace_symbols_fd resolves through the
  // dynamic linker: do both once now, so the failing process does not load libraries.
  void* frames[4];
  const int n = backtrace(frames, 4);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    backtrace_symbols_fd(frames, n, null);
    close(null);
  }
}

bool ReadByte(int fd) {
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void WriteByte(int fd) {
  const char c = 1;
  while (write(fd, &c, 1) < 0 && errno == EINTR) {
  }
}

void ShowMessage() {
  try {
    Ui::Message(g_message, g_caption, Ui::MessageKind::Error, Ui::Buttons::Ok);
  } catch (...) {
  }
}

void* WriterThread(void*) {
  g_writerThread.store(CurrentThreadId());
  if (!ReadByte(g_wakePipe[0])) return nullptr;
  CrashDetail::WriteCrashFiles();
  ShowMessage();
  WriteByte(g_donePipe[1]);
  return nullptr;
}

void StartWriterThread() {
  if (g_writerProcess == getpid()) return;
  if (pipe2(g_wakePipe, O_CLOEXEC) != 0 || pipe2(g_donePipe, O_CLOEXEC) != 0) return;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Asynchronous signals go to other threads.
  sigset_t all, previous;
  sigfillset(&all);
  for (int s : kSignals) sigdelset(&all, s);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  pthread_t thread;
  if (pthread_create(&thread, &attr, WriterThread, nullptr) == 0) g_writerProcess = getpid();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attr);
}

// Ends the handling: the files and the message, then the end of the process.
[[noreturn]] void Finish(int signal) {
  if (g_writerProcess == getpid() && g_wakePipe[1] >= 0) {
    WriteByte(g_wakePipe[1]);
    ReadByte(g_donePipe[0]);  // without limit, as the message waits for the user
  } else {
    // No writer thread in this process (it was forked after the install): write from here,
    // on the alternate stack.
    CrashDetail::WriteCrashFiles();
    ShowMessage();
  }
  _exit(CrashExitCode(signal));
}

// Claims the handling for this thread. False when a failure is handled already: the caller
// passes the failure on (the handling thread or the writer failed) or waits for the end.
bool Claim() {
  const pid_t self = CurrentThreadId();
  pid_t expected = 0;
  if (g_handlingThread.compare_exchange_strong(expected, self)) return true;
  if (expected == self || g_writerThread.load() == self) return false;
  for (;;) pause();  // another thread handles a failure and ends the process
}

void FillCommon(int signal, int code, uint64_t address) {
  g_record.signal = signal;
  g_record.code = code;
  g_record.address = address;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  g_record.time = now.tv_sec;
  g_record.pid = getpid();
  g_record.tid = CurrentThreadId();
}

void FillRegisters(const ucontext_t* context) {
  g_record.hasRegisters = false;
  if (context == nullptr) return;
#if defined(__x86_64__)
  static_assert(NGREG <= CrashDetail::kMaxRegisters);
  for (int i = 0; i < NGREG; ++i) g_record.registers[i] = static_cast<uint64_t>(context->uc_mcontext.gregs[i]);
  g_record.registerCount = NGREG;
  g_record.machine = 62;
  g_record.instructionPointer = g_record.registers[REG_RIP];
  g_record.stackPointer = g_record.registers[REG_RSP];
  g_record.hasRegisters = true;
#endif
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  if (!Claim()) {
    // A failure inside the handling: the default action ends the process.
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  FillCommon(signal, info ? info->si_code : 0, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  FillRegisters(static_cast<const ucontext_t*>(context));
  // A fault close to the stack pointer is the stack running into its guard: the faulting
  // store lies within the frame being built (up to 64 KiB above or below the pointer).
  if (signal == SIGSEGV && g_record.hasRegisters) {
    const uint64_t sp = g_record.stackPointer;
    const uint64_t at = g_record.address;
    const uint64_t distance = at > sp ? at - sp : sp - at;
    g_record.stackOverflow = distance <= 64 * 1024;
  }
  if (g_record.stackOverflow) {
    const char text[] = "A stack overflow occurred\n";
    (void)!write(STDERR_FILENO, text, sizeof(text) - 1);
  }
  g_record.frameCount = backtrace(g_record.frames, CrashDetail::kMaxFrames);
  Finish(signal);
}

[[noreturn]] void OnTerminate() {
  if (!Claim()) {
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  FillCommon(SIGABRT, 0, 0);
  g_record.uncaughtException = true;
  if (const std::type_info* type = abi::__cxa_current_exception_type()) {
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    CopyText(g_record.exceptionType, sizeof(g_record.exceptionType), name && status == 0 ? name : type->name());
    std::free(name);
  }
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      CopyText(g_record.exceptionWhat, sizeof(g_record.exceptionWhat), e.what() ? e.what() : "");
    } catch (...) {
    }
  }
  static ucontext_t context;
  if (getcontext(&context) == 0) FillRegisters(&context);
  g_record.frameCount = backtrace(g_record.frames, CrashDetail::kMaxFrames);
  Finish(SIGABRT);
}

void InstallAltStack(void* stack, std::size_t size) {
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = size;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}

// Frees a thread's alternate stack when the thread ends.
struct sThreadAltStack {
  void* memory = nullptr;
  std::size_t size = 0;
  ~sThreadAltStack() {
    if (memory == nullptr) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(memory, size);
  }
};

}  // namespace

std::string GetCrashDumpFolder(bool create) {
  std::string folder;
  if (const char* overridden = std::getenv("VYK_CRASH_DIR"); overridden && *overridden) {
    folder = overridden;
  } else {
    const std::string program = GetModuleName(true);
    folder = UserDataDirectory() + "/CrashDumps/" + (program.empty() ? std::string("Unknown") : program);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (create) CrashDetail::MakeFolders(folder.c_str());  // 0700, as the handler makes it
  return folder;
}

const char* GetExceptionDescription(int signal, int code, bool stackOverflow) {
  switch (signal) {
    case SIGSEGV:
      return stackOverflow ? "a Stack Overflow" : "an Access Violation";
    case SIGBUS:
      return code == BUS_ADRALN ? "a Datatype Misalignment" : "an In Page Error";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "an Integer Divide by Zero";
        case FPE_INTOVF: return "an Integer Overflow";
        case FPE_FLTDIV: return "a Float Divide by Zero";
        case FPE_FLTOVF: return "a Float Overflow";
        case FPE_FLTUND: return "a Float Underflow";
        case FPE_FLTRES: return "a Float Inexact Result";
        case FPE_FLTINV: return "a Float Invalid Operation";
        case FPE_FLTSUB: return "a Array Bounds Exceeded";
        default: return "an Unknown exception type";
      }
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? "a Privileged Instruction" : "an Illegal Instruction";
    default:  // an abort and anything else: the family has no text of its own for it
      return "an Unknown exception type";
  }
}

int CrashExitCode(int signal) { return 128 + signal; }

void PrepareThreadForCrashHandler() {
  static thread_local sThreadAltStack altStack;
  if (altStack.memory != nullptr) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;  // has one
  const std::size_t size = kAltStackSize;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  altStack.memory = memory;
  altStack.size = size;
  InstallAltStack(memory, size);
}

void InstallCrashHandler(const std::string& productName, const std::string& applicationName) {
  std::lock_guard<std::mutex> lock(g_installLock);
  const std::string folder = GetCrashDumpFolder(false);
  g_caption = applicationName;
  g_message = BuildMessage(productName, applicationName, folder);

  std::memset(&g_settings, 0, sizeof(g_settings));
  CopyText(g_settings.folder, sizeof(g_settings.folder), folder);
  CopyText(g_settings.programPath, sizeof(g_settings.programPath), DynLib::ProgramPath());
  const std::string name = GetModuleName(true);
  CopyText(g_settings.programName, sizeof(g_settings.programName), name.empty() ? "Unknown" : name);
  CopyText(g_settings.userName, sizeof(g_settings.userName), UserName());
  CopyText(g_settings.osName, sizeof(g_settings.osName), OperatingSystemName());
  CopyText(g_settings.osVersion, sizeof(g_settings.osVersion), OperatingSystemVersion());
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  g_settings.processors = processors > 0 ? static_cast<int>(processors) : 1;
#if defined(__x86_64__)
  g_settings.processorType = 8664;
#endif
  const std::time_t now = std::time(nullptr);
  struct tm local;
  g_settings.gmtOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
  std::memset(&g_record, 0, sizeof(g_record));

  // The pipe of SafeRead is made once per process and kept; non-blocking so it never waits.
  static int memoryPipe[2] = {-1, -1};
  static pid_t memoryPipeProcess = 0;
  if (memoryPipeProcess == 0 && pipe2(memoryPipe, O_CLOEXEC | O_NONBLOCK) == 0) memoryPipeProcess = getpid();
  g_settings.memoryPipe[0] = memoryPipe[0];
  g_settings.memoryPipe[1] = memoryPipe[1];

  if (!g_installed) {
    WarmUp();
    InstallAltStack(g_mainAltStack, sizeof(g_mainAltStack));
    struct sigaction action{};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
    std::set_terminate(OnTerminate);
    g_installed = true;
  }
  StartWriterThread();
}

}  // namespace Vyk
