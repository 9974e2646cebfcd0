// The crash files: the text log and the binary dump.
//
// Everything here runs while the process is failing: no allocation, no stdio, no locale.
// Files are written with open/write; numbers are formatted by hand into one static buffer
// that is written out whenever it fills past 7,168 of its 8,192 bytes.
//
// Dump file "MiniDump<stamp>.dmp", all fields little-endian:
//
//   offset size  field
//        0    8  magic "VYKCRASH"
//        8    4  uint32 format version (1)
//       12    4  uint32 header size in bytes (80); registers follow it
//       16    4  int32  signal number
//       20    4  int32  signal code (si_code)
//       24    8  uint64 faulting address (si_addr)
//       32    8  int64  time of the crash, seconds since 1970-01-01 UTC
//       40    4  int32  process id
//       44    4  int32  thread id of the failing thread
//       48    4  uint32 machine of the registers, as ELF e_machine (62 = x86-64; 0 = none)
//       52    4  uint32 register count R
//       56    4  uint32 call-stack frame count F
//       60    4  uint32 stack slice byte count S
//       64    8  uint64 address of the first byte of the stack slice
//       72    4  uint32 flags: 1 stack overflow, 2 uncaught C++ exception, 4 registers valid
//       76    4  uint32 reserved (0)
//       80  8*R  uint64 registers; x86-64 in the kernel's signal-context order: r8 r9 r10 r11
//                r12 r13 r14 r15 rdi rsi rbp rbx rdx rax rcx rsp rip eflags cs/gs/fs/ss err
//                trapno oldmask cr2
//        .  8*F  uint64 return addresses of the call stack, innermost first
//        .    S  the stack slice: the bytes from the stack pointer up (at most 64 KiB, ending at
//                the end of the thread's stack mapping)

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "CrashHandler.h"
#include "CrashHandlerInternal.h"
#include "LittleEndian.h"
#include "ModuleVersion.h"

namespace Vyk::CrashDetail {

sCrashSettings g_settings;
sCrashRecord g_record;

namespace {

// ---------------------------------------------------------------- low-level helpers

std::size_t Length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Text formatted into a fixed buffer and written out in pieces.
class CCrashText {
 public:
  static constexpr std::size_t kSize = 8192;
  static constexpr std::size_t kFlushAt = 7168;

  void Begin(int fd) {
    m_fd = fd;
    m_fill = 0;
  }
  void Flush() {
    if (m_fill > 0) WriteAll(m_fd, m_buffer, m_fill);
    m_fill = 0;
  }

  CCrashText& Str(const char* s) {
    while (*s) Char(*s++);
    return *this;
  }
  CCrashText& Char(char c) {
    if (m_fill >= kSize) Flush();
    m_buffer[m_fill++] = c;
    if (m_fill > kFlushAt && c == '\n') Flush();
    return *this;
  }
  CCrashText& Blanks(int n) {
    while (n-- > 0) Char(' ');
    return *this;
  }
  // Decimal, right-aligned in `width` with `pad`, or left-aligned (blank-padded) when width < 0.
  CCrashText& Dec(int64_t value, int width = 0, char pad = ' ') {
    char digits[24];
    int n = 0;
    uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (value < 0) digits[n++] = '-';
    const int length = n;
    for (int i = length; i < width; ++i) Char(pad);
    while (n > 0) Char(digits[--n]);
    for (int i = length; i < -width; ++i) Char(' ');
    return *this;
  }
  // Lower-case hexadecimal with at least `digits` digits.
  CCrashText& Hex(uint64_t value, int digits) {
    char out[16];
    int n = 0;
    do {
      out[n++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0 && n < 16);
    for (int i = n; i < digits; ++i) Char('0');
    while (n > 0) Char(out[--n]);
    return *this;
  }

 private:
  int m_fd = -1;
  std::size_t m_fill = 0;
  char m_buffer[kSize];
};

CCrashText g_text;

// Local calendar time from seconds since 1970 UTC and the offset taken at install time
// (days to civil date after H. Hinnant's public-domain algorithm).
struct sTimeParts {
  int year, month, day, hour, minute, second;
};

sTimeParts BreakTime(int64_t utc, long offset) {
  const int64_t t = utc + offset;
  int64_t days = t / 86400;
  int64_t secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(secs / 3600),
          static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
}

// Writes `value` in decimal, at least `width` digits with leading zeros; returns the end.
char* PutDigits(char* s, int value, int width) {
  char digits[12];
  int n = 0;
  unsigned u = static_cast<unsigned>(value < 0 ? 0 : value);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  for (int i = n; i < width; ++i) *s++ = '0';
  while (n > 0) *s++ = digits[--n];
  return s;
}

void PutDateTime(CCrashText& t, int64_t utc) {
  char text[32];
  FormatLogTime(utc, g_settings.gmtOffset, text);
  t.Str(text);
}

// Appends to a fixed path buffer; false when it does not fit.
bool Append(char* dest, std::size_t size, const char* src) {
  std::size_t n = Length(dest);
  while (*src) {
    if (n + 1 >= size) return false;
    dest[n++] = *src++;
  }
  dest[n] = '\0';
  return true;
}

uint64_t ParseHex(const char*& p) {
  uint64_t v = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<uint64_t>(c - 'A' + 10);
    else return v;
  }
}

// ---------------------------------------------------------------- /proc/self/maps

struct sMapping {
  uint64_t start = 0;
  uint64_t end = 0;
  bool readable = false;
  bool executable = false;
  const char* path = "";  // points into the line buffer; valid during the callback only
};

// Calls visit(const sMapping&) for each line; stops early when it returns false.
template <class F>
bool ForEachMapping(F&& visit) {
  static char chunk[4096];
  static char line[kPathSize + 256];
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t lineLength = 0;
  bool go = true;
  auto finishLine = [&]() {
    line[lineLength] = '\0';
    lineLength = 0;
    sMapping m;
    const char* p = line;
    m.start = ParseHex(p);
    if (*p != '-') return true;
    ++p;
    m.end = ParseHex(p);
    if (*p != ' ') return true;
    ++p;
    m.readable = p[0] == 'r';
    m.executable = p[0] != '\0' && p[1] != '\0' && p[2] == 'x';
    // Skip permissions, offset, device and inode; the path (if any) follows blanks.
    for (int field = 0; field < 4 && *p; ++field) {
      while (*p && *p != ' ') ++p;
      while (*p == ' ') ++p;
    }
    m.path = p;
    return visit(m);
  };
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && go; ++i) {
      if (chunk[i] == '\n') {
        go = finishLine();
      } else if (lineLength + 1 < sizeof(line)) {
        line[lineLength++] = chunk[i];
      }
    }
    if (!go) break;
  }
  if (go && lineLength > 0) finishLine();
  close(fd);
  return true;
}

// The readable mapping that holds `address`, or (when none does) the lowest readable mapping
// that starts less than 1 MiB above it: after a stack overflow the stack pointer lies just
// below the stack, in the unmapped gap of the main thread or the guard page of another thread.
bool FindStackRegion(uint64_t address, uint64_t& start, uint64_t& end) {
  bool found = false;
  uint64_t bestStart = 0, bestEnd = 0;
  ForEachMapping([&](const sMapping& m) {
    if (!m.readable) return true;
    if (address >= m.start && address < m.end) {
      bestStart = address;
      bestEnd = m.end;
      found = true;
      return false;
    }
    if (m.start > address && m.start - address < (1u << 20) && (!found || m.start < bestStart)) {
      bestStart = m.start;
      bestEnd = m.end;
      found = true;
    }
    return true;
  });
  start = bestStart;
  end = bestEnd;
  return found;
}

// The file of the mapping that holds `address` (empty when none).
void FindModuleOf(uint64_t address, char* out, std::size_t size) {
  out[0] = '\0';
  ForEachMapping([&](const sMapping& m) {
    if (address < m.start || address >= m.end) return true;
    if (m.path[0] == '/') {
      std::size_t i = 0;
      for (; m.path[i] && i + 1 < size; ++i) out[i] = m.path[i];
      out[i] = '\0';
    }
    return false;
  });
}

const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/') name = p + 1;
  return name;
}

// ---------------------------------------------------------------- memory figures

char g_procText[16384];

// Reads a small /proc file into g_procText; false when it cannot be read.
bool ReadProcFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t fill = 0;
  for (;;) {
    const ssize_t n = read(fd, g_procText + fill, sizeof(g_procText) - 1 - fill);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    fill += static_cast<std::size_t>(n);
    if (fill + 1 >= sizeof(g_procText)) break;
  }
  g_procText[fill] = '\0';
  close(fd);
  return fill > 0;
}

// The number after "key" at the start of a line of g_procText (kB figures); -1 when missing.
int64_t ProcValue(const char* key) {
  const std::size_t keyLength = Length(key);
  for (const char* line = g_procText; *line;) {
    if (std::strncmp(line, key, keyLength) == 0) {
      const char* p = line + keyLength;
      while (*p == ' ' || *p == '\t') ++p;
      int64_t v = 0;
      bool any = false;
      while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        any = true;
      }
      return any ? v : -1;
    }
    while (*line && *line != '\n') ++line;
    if (*line == '\n') ++line;
  }
  return -1;
}

int64_t KiBToMiB(int64_t kib) { return kib < 0 ? 0 : (kib + 1023) / 1024; }

// ---------------------------------------------------------------- the log

void PutSystemDetails(CCrashText& t) {
  t.Str("Error occurred at ");
  PutDateTime(t, g_record.time);
  t.Str(".\r\n");
  t.Str(g_settings.programPath).Str(", run by ").Str(g_settings.userName).Str(".\r\n");
  t.Str("Operating system:  ").Str(g_settings.osName).Str(" (").Str(g_settings.osVersion).Str(").\r\n");
  t.Dec(g_settings.processors).Str(" processor(s), type ").Dec(g_settings.processorType).Str(".\r\n");

  int64_t total = -1, available = -1, commitLimit = -1, committed = -1, vmSize = -1;
  if (ReadProcFile("/proc/meminfo")) {
    total = ProcValue("MemTotal:");
    available = ProcValue("MemAvailable:");
    if (available < 0) available = ProcValue("MemFree:");
    commitLimit = ProcValue("CommitLimit:");
    committed = ProcValue("Committed_AS:");
  }
  if (ReadProcFile("/proc/self/status")) vmSize = ProcValue("VmSize:");
  const int64_t load = total > 0 && available >= 0 ? (total - available) * 100 / total : 0;
  // The user address space of a 64-bit process: 47 bits (128 TiB).
  const int64_t addressSpaceMiB = sizeof(void*) == 8 ? (int64_t{1} << 47) / (1024 * 1024) : 3072;
  t.Dec(load).Str("% memory in use.\r\n");
  t.Dec(KiBToMiB(total)).Str(" MBytes physical memory.\r\n");
  t.Dec(KiBToMiB(available)).Str(" MBytes physical memory free.\r\n");
  t.Dec(KiBToMiB(commitLimit)).Str(" MBytes paging file.\r\n");
  t.Dec(commitLimit >= committed && committed >= 0 ? KiBToMiB(commitLimit - committed) : 0)
      .Str(" MBytes paging file free.\r\n");
  t.Dec(addressSpaceMiB).Str(" MBytes user address space.\r\n");
  t.Dec(addressSpaceMiB - KiBToMiB(vmSize)).Str(" MBytes user address space free.\r\n");
}

void PutRegisters(CCrashText& t) {
  t.Str("\r\nContext:\r\n");
  if (!g_record.hasRegisters) {
    t.Str("(no register context)\r\n");
    return;
  }
#if defined(__x86_64__)
  const uint64_t* r = g_record.registers;
  auto reg = [&](const char* name, int index, const char* gap) {
    t.Str(name).Str("0x").Hex(r[index], 16).Str(gap);
  };
  // Indices of the kernel's signal context (REG_R8 = 0 ... REG_CR2 = 22).
  reg("RDI:    ", 8, "  "), reg("RSI: ", 9, "  "), reg("RAX:   ", 13, "\r\n");
  reg("RBX:    ", 11, "  "), reg("RCX: ", 14, "  "), reg("RDX:   ", 12, "\r\n");
  reg("RIP:    ", 16, "  "), reg("RBP: ", 10, "  ");
  t.Str("SegCs: 0x").Hex(r[18] & 0xFFFF, 8).Str("\r\n");
  t.Str("EFlags: 0x").Hex(r[17], 8).Str("  ");
  reg("RSP: ", 15, "  ");
  t.Str("SegSs: 0x").Hex((r[18] >> 48) & 0xFFFF, 8).Str("\r\n");
  reg("R8:     ", 0, "  "), reg("R9:  ", 1, "  "), reg("R10:   ", 2, "\r\n");
  reg("R11:    ", 3, "  "), reg("R12: ", 4, "  "), reg("R13:   ", 5, "\r\n");
  reg("R14:    ", 6, "  "), reg("R15: ", 7, "\r\n");
#else
  for (int i = 0; i < g_record.registerCount; ++i) t.Str("R").Dec(i).Str(": 0x").Hex(g_record.registers[i], 16).Str("\r\n");
#endif
}

void PutBytesAtInstruction(CCrashText& t) {
  t.Str("\r\nBytes at CS:RIP:\r\n");
  unsigned char bytes[16];
  const std::size_t n = SafeRead(g_record.instructionPointer, bytes, sizeof(bytes));
  for (std::size_t i = 0; i < n; ++i) t.Hex(bytes[i], 2).Char(' ');
  if (n < sizeof(bytes)) t.Str("(unreadable)");
}

// Bytes of stack printed in the log: the 3,072 32-bit words of the family's log, as 64-bit words.
constexpr uint64_t kLogStackBytes = 3072 * 4;

void PutStack(CCrashText& t) {
  t.Str("\r\n\r\nStack:\r\n");
  uint64_t start = 0, end = 0;
  if (!g_record.hasRegisters || !FindStackRegion(g_record.stackPointer, start, end)) {
    t.Str("Exception encountered during stack dump.\r\n");
    return;
  }
  if (end - start > kLogStackBytes) end = start + kLogStackBytes;
  for (uint64_t line = start; line < end; line += 16) {
    unsigned char bytes[16];
    const std::size_t want = end - line < 16 ? static_cast<std::size_t>(end - line) : 16;
    const std::size_t n = SafeRead(line, bytes, want);
    if (n < 8) {
      t.Str("Exception encountered during stack dump.\r\n");
      return;
    }
    t.Str("0x").Hex(line, 16).Str(": ");
    const std::size_t words = n / 8;
    for (std::size_t w = 0; w < 2; ++w) {
      if (w < words) {
        t.Hex(LE::Get<uint64_t>(bytes + w * 8), 16).Char(' ');
      } else {
        t.Blanks(17);
      }
    }
    for (std::size_t i = 0; i < words * 8; ++i)
      t.Char(bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.');
    t.Str("\r\n");
    if (n < want) {
      t.Str("Exception encountered during stack dump.\r\n");
      return;
    }
  }
}

void PutCallStack(CCrashText& t, int fd) {
  t.Str("\r\nCall stack:\r\n");
  t.Flush();
  if (g_record.frameCount > 0) backtrace_symbols_fd(g_record.frames, g_record.frameCount, fd);
}

// One module of the list: every file with an executable mapping.
struct sModuleGroup {
  char path[kPathSize];
  uint64_t start;
  uint64_t end;
  bool executable;
  int number;
};
sModuleGroup g_group;

void PutModule(CCrashText& t, const sModuleGroup& g) {
  t.Str("Module ").Dec(g.number).Str("\r\n");
  t.Str(g.path).Str("\r\n");
  DynLib::sModuleVersion version;
  bool hasVersion = false;
  int64_t fileSize = 0;
  int64_t fileTime = 0;
  const int fd = open(g.path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0) {
      fileSize = st.st_size;
      fileTime = st.st_mtime;
    }
    hasVersion = DynLib::ReadModuleVersionFd(fd, version);
    close(fd);
  }
  t.Str("Image Base: 0x").Hex(g.start, 16).Str("  Image Size: 0x").Hex(g.end - g.start, 8).Str("\r\n");
  // ELF files carry no checksum (a Windows image without one shows 0 too); the time stamp is
  // the file's modification time, seconds since 1970 as an image's link time is.
  t.Str("Checksum:   0x").Hex(0, 8).Str("  Time Stamp: 0x").Hex(static_cast<uint64_t>(fileTime) & 0xFFFFFFFFu, 8);
  t.Str("\r\n");
  t.Str("File Size:  ").Dec(fileSize, -10).Str("  File Time:  ");
  if (fileTime != 0) PutDateTime(t, fileTime);
  t.Str("\r\n");
  if (!hasVersion) version = DynLib::sModuleVersion{};
  t.Str("Version Information:\r\n");
  t.Str("   Company:    ").Str(version.companyName).Str("\r\n");
  t.Str("   Product:    ").Str(version.productName).Str("\r\n");
  t.Str("   FileDesc:   ").Str(version.fileDescription).Str("\r\n");
  t.Str("   FileVer:    ");
  for (int i = 0; i < 4; ++i) t.Dec(version.fileVersion[i]).Str(i < 3 ? "." : "\r\n");
  t.Str("   ProdVer:    ");
  for (int i = 0; i < 4; ++i) t.Dec(version.productVersion[i]).Str(i < 3 ? "." : "\r\n");
  t.Str("\r\n");
}

void PutModules(CCrashText& t) {
  t.Str("\r\n");
  g_group.path[0] = '\0';
  g_group.number = 0;
  auto close = [&]() {
    if (g_group.path[0] != '\0' && g_group.executable) {
      ++g_group.number;
      PutModule(t, g_group);
    }
    g_group.path[0] = '\0';
  };
  ForEachMapping([&](const sMapping& m) {
    if (m.path[0] != '/') {
      close();
      return true;
    }
    if (std::strcmp(m.path, g_group.path) == 0) {
      if (m.end > g_group.end) g_group.end = m.end;
      g_group.executable = g_group.executable || m.executable;
      return true;
    }
    close();
    std::size_t i = 0;
    for (; m.path[i] && i + 1 < sizeof(g_group.path); ++i) g_group.path[i] = m.path[i];
    g_group.path[i] = '\0';
    g_group.start = m.start;
    g_group.end = m.end;
    g_group.executable = m.executable;
    return true;
  });
  close();
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteCrashLog(const char* path, const char* caller) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    const char* text = "Error creating exception report\r\n";
    WriteAll(STDERR_FILENO, text, Length(text));
    return;
  }
  CCrashText& t = g_text;
  t.Begin(fd);

  static char module[kPathSize];
  FindModuleOf(g_record.instructionPointer, module, sizeof(module));
  const char* description = GetExceptionDescription(g_record.signal, g_record.code, g_record.stackOverflow);
  // A C++ exception nobody caught: the family's text for the compiler's exception code.
  if (g_record.uncaughtException) description = "a Microsoft C++ Exception";
  t.Str(g_settings.programName).Str(" caused ").Str(description).Str(" (signal ").Dec(g_record.signal);
  t.Str(", ").Str(SignalName(g_record.signal)).Str(", code ").Dec(g_record.code).Str(") \r\nin module ");
  t.Str(module[0] ? FileNameOf(module) : "Unknown").Str(" at ");
  t.Hex(g_record.hasRegisters && g_record.registerCount > 18 ? (g_record.registers[18] & 0xFFFF) : 0, 4);
  t.Char(':').Hex(g_record.instructionPointer, 16).Str(".\r\n\r\n");
  if (g_record.uncaughtException) {
    t.Str("Uncaught exception of type ").Str(g_record.exceptionType[0] ? g_record.exceptionType : "unknown");
    if (g_record.exceptionWhat[0]) t.Str(": ").Str(g_record.exceptionWhat);
    t.Str("\r\n\r\n");
  }

  t.Str("Exception handler called in ").Str(caller).Str(".\r\n");
  PutSystemDetails(t);

#if defined(__x86_64__)
  // A page fault (trap 14) tells read from write in bit 1 of its error code.
  if (g_record.signal == SIGSEGV && g_record.hasRegisters && g_record.registers[20] == 14) {
    t.Str((g_record.registers[19] & 2) ? "Write to" : "Read from");
    t.Str(" location ").Hex(g_record.address, 16).Str(" caused an access violation.\r\n");
  }
#endif
  PutRegisters(t);
  PutBytesAtInstruction(t);
  PutStack(t);
  PutCallStack(t, fd);
  PutModules(t);
  t.Str("\r\n===== [end of ").Str("crash log").Str("] =====\r\n");
  t.Flush();
  fsync(fd);
  close(fd);
}

// ---------------------------------------------------------------- the dump

unsigned char g_dumpHeader[80 + 8 * (kMaxRegisters + kMaxFrames)];
unsigned char g_stackSlice[64 * 1024];

void WriteMiniDump(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;

  uint64_t sliceStart = 0, sliceEnd = 0;
  std::size_t sliceSize = 0;
  if (g_record.hasRegisters && FindStackRegion(g_record.stackPointer, sliceStart, sliceEnd)) {
    uint64_t want = sliceEnd - sliceStart;
    if (want > sizeof(g_stackSlice)) want = sizeof(g_stackSlice);
    sliceSize = SafeRead(sliceStart, g_stackSlice, static_cast<std::size_t>(want));
  }
  const uint32_t registerCount = g_record.hasRegisters ? static_cast<uint32_t>(g_record.registerCount) : 0;
  const uint32_t frameCount = static_cast<uint32_t>(g_record.frameCount);

  unsigned char* h = g_dumpHeader;
  std::memset(h, 0, sizeof(g_dumpHeader));
  std::memcpy(h, "VYKCRASH", 8);
  LE::Put<uint32_t>(h + 8, 1);
  LE::Put<uint32_t>(h + 12, 80);
  LE::Put<uint32_t>(h + 16, static_cast<uint32_t>(g_record.signal));
  LE::Put<uint32_t>(h + 20, static_cast<uint32_t>(g_record.code));
  LE::Put<uint64_t>(h + 24, g_record.address);
  LE::Put<uint64_t>(h + 32, static_cast<uint64_t>(g_record.time));
  LE::Put<uint32_t>(h + 40, static_cast<uint32_t>(g_record.pid));
  LE::Put<uint32_t>(h + 44, static_cast<uint32_t>(g_record.tid));
  LE::Put<uint32_t>(h + 48, registerCount ? g_record.machine : 0);
  LE::Put<uint32_t>(h + 52, registerCount);
  LE::Put<uint32_t>(h + 56, frameCount);
  LE::Put<uint32_t>(h + 60, static_cast<uint32_t>(sliceSize));
  LE::Put<uint64_t>(h + 64, sliceSize ? sliceStart : 0);
  LE::Put<uint32_t>(h + 72, (g_record.stackOverflow ? 1u : 0u) | (g_record.uncaughtException ? 2u : 0u) |
                    (registerCount ? 4u : 0u));
  std::size_t size = 80;
  for (uint32_t i = 0; i < registerCount; ++i, size += 8) LE::Put<uint64_t>(h + size, g_record.registers[i]);
  for (uint32_t i = 0; i < frameCount; ++i, size += 8)
    LE::Put<uint64_t>(h + size, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(g_record.frames[i])));
  WriteAll(fd, h, size);
  if (sliceSize) WriteAll(fd, g_stackSlice, sliceSize);
  fsync(fd);
  close(fd);
}

}  // namespace

bool MakeFolders(const char* path) {
  char partial[kPathSize];  // on the caller's stack: the alternate stack has room for it
  const std::size_t n = Length(path);
  if (n == 0 || n >= sizeof(partial)) return false;
  for (std::size_t i = 1; i <= n; ++i) {
    if (path[i] == '/' || path[i] == '\0') {
      std::memcpy(partial, path, i);
      partial[i] = '\0';
      if (mkdir(partial, 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void FormatFileStamp(int64_t utc, long offset, char* out) {
  const sTimeParts p = BreakTime(utc, offset);
  char* s = out;
  s = PutDigits(s, p.year, 4);
  s = PutDigits(s, p.month, 2);
  s = PutDigits(s, p.day, 2);
  *s++ = '-';
  s = PutDigits(s, p.hour, 2);
  s = PutDigits(s, p.minute, 2);
  s = PutDigits(s, p.second, 2);
  *s = '\0';
}

void FormatLogTime(int64_t utc, long offset, char* out) {
  const sTimeParts p = BreakTime(utc, offset);
  char* s = out;
  s = PutDigits(s, p.month, 1);
  *s++ = '/';
  s = PutDigits(s, p.day, 1);
  *s++ = '/';
  s = PutDigits(s, p.year, 1);
  *s++ = ' ';
  s = PutDigits(s, p.hour, 2);
  *s++ = ':';
  s = PutDigits(s, p.minute, 2);
  *s++ = ':';
  s = PutDigits(s, p.second & ~1, 2);  // two-second steps
  *s = '\0';
}

std::size_t SafeRead(uint64_t address, void* buffer, std::size_t size) {
  // The kernel copies from our address into the pipe and reports a bad address as EFAULT.
  const int in = g_settings.memoryPipe[1];
  const int out = g_settings.memoryPipe[0];
  if (in < 0 || out < 0 || address == 0) return 0;
  auto* dest = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t chunk = size - done < 4096 ? size - done : 4096;
    const ssize_t written = write(in, reinterpret_cast<const void*>(static_cast<uintptr_t>(address + done)), chunk);
    if (written <= 0) break;
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(written)) {
      const ssize_t r = read(out, dest + done + got, static_cast<std::size_t>(written) - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    done += got;
    if (got < static_cast<std::size_t>(written) || static_cast<std::size_t>(written) < chunk) break;
  }
  // Leave the pipe empty for the next read.
  unsigned char drain[256];
  while (read(out, drain, sizeof(drain)) > 0) {
  }
  return done;
}

void WriteCrashFiles() {
  static bool done = false;  // the files are written once per process
  if (done) return;
  done = true;

  if (!MakeFolders(g_settings.folder)) {
    // The files cannot be created; the message still appears.
    const char* text = "Error creating exception report\r\n";
    WriteAll(STDERR_FILENO, text, Length(text));
    return;
  }
  static char stamp[32];
  FormatFileStamp(g_record.time, g_settings.gmtOffset, stamp);
  static char path[kPathSize + 64];
  path[0] = '\0';
  if (Append(path, sizeof(path), g_settings.folder) && Append(path, sizeof(path), "/MiniDump") &&
      Append(path, sizeof(path), stamp) && Append(path, sizeof(path), ".dmp"))
    WriteMiniDump(path);
  path[0] = '\0';
  if (Append(path, sizeof(path), g_settings.folder) && Append(path, sizeof(path), "/CrashLog") &&
      Append(path, sizeof(path), stamp) && Append(path, sizeof(path), ".txt"))
    WriteCrashLog(path, "CCrashHandler::Handle");
}

}  // namespace Vyk::CrashDetail
