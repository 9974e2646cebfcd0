#pragma once
// Helpers to run part of a test in a second process made by fork().

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>

namespace Vyk::Ipc::Test {

// A segment name no other test or test run uses.
inline std::string UniqueName(const char* what) {
  static std::atomic<int> counter{0};
  return std::string("/vyk_ipc_test_") + what + "_" + std::to_string(getpid()) + "_" +
         std::to_string(counter++);
}

// Runs body in a child process; its result is the child's exit code (99 for an exception).
inline pid_t RunChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

// The exit code of a finished child, or -signal when it was killed.
inline int WaitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1000;
}

inline bool NameExists(const std::string& name) {
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A one-shot gate between processes: closing the write end releases every reader.
struct Gate {
  int fds[2] = {-1, -1};
  Gate() { (void)!pipe(fds); }
  ~Gate() {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  // Child side: wait until the parent opens the gate.
  void Wait() {
    close(fds[1]);
    fds[1] = -1;
    char c;
    while (read(fds[0], &c, 1) > 0) {
    }
  }
  void Open() {
    close(fds[1]);
    fds[1] = -1;
  }
  // A byte from child to parent (Signal) and the parent reading n of them (Collect).
  void Signal() { (void)!write(fds[1], "x", 1); }
  int Collect(int n) {
    int got = 0;
    char c;
    while (got < n && read(fds[0], &c, 1) == 1) ++got;
    return got;
  }
};

}  // namespace Vyk::Ipc::Test
