#include "BenchTempFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace Bench {

namespace {

void RemoveFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The watchdog: a child process that waits until every write end of a pipe is closed (the
// program holds the only one, and the system closes it however the program ends), then removes
// the folder. It ignores the signals that end the program from the terminal, so Ctrl-C stops
// the benchmark and not the clean-up.
// Returns the watchdog's id and the write end of its pipe (-1 when it could not be started).
pid_t StartWatchdog(const std::filesystem::path& folder, int& pipeEnd) {
  pipeEnd = -1;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_IGN);
    ::close(fds[1]);
    // Nothing else of the program's stays open here: no terminal, no pipe, no file.
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, 0), ::dup2(devNull, 1), ::dup2(devNull, 2);
    }
    if (::dup2(fds[0], 3) != 3) ::_exit(1);
    ::close_range(4, ~0u, 0);
    char byte;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    RemoveFolder(folder);
    ::_exit(0);
  }
  ::close(fds[0]);
  pipeEnd = fds[1];  // stays open, unseen by any program this one starts
  return pid;
}

class CBenchTempFolder {
 public:
  CBenchTempFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern =
        ((ec ? std::filesystem::path("/tmp") : base) / ("melvo-bench-" + std::string(program_invocation_short_name) + "-XXXXXX"))
            .string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "%s: cannot create a temporary folder %s\n", program_invocation_short_name, pattern.c_str());
      std::_Exit(1);
    }
    m_folder = pattern;
    m_watchdog = StartWatchdog(m_folder, m_pipeEnd);
    ::setenv("TMPDIR", m_folder.c_str(), 1);
  }
  // A normal end: the folder is removed here, and the watchdog, told by the closed pipe, ends
  // and is waited for.
  ~CBenchTempFolder() {
    RemoveFolder(m_folder);
    if (m_watchdog > 0) {
      ::close(m_pipeEnd);
      while (::waitpid(m_watchdog, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  CBenchTempFolder(const CBenchTempFolder&) = delete;
  CBenchTempFolder& operator=(const CBenchTempFolder&) = delete;

  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  pid_t m_watchdog = -1;
  int m_pipeEnd = -1;
};

// Made before any other object of the program (and so removed after all of them), while the
// program still runs one thread.
__attribute__((init_priority(101))) CBenchTempFolder g_folder;

}  // namespace

const std::filesystem::path& TempFolder() { return g_folder.Folder(); }

}  // namespace Bench
