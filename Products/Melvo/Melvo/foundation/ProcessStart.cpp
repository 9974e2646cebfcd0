#include "ProcessStart.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Vyk {

pid_t StartProcess(const char* program, const char* argument, unsigned int /*creationFlags*/) {
  if (program == nullptr || *program == '\0') return -1;
  std::string programText(program);
  std::string argumentText(argument ? argument : "");
  std::vector<char*> argv;
  argv.push_back(programText.data());
  if (!argumentText.empty()) argv.push_back(argumentText.data());
  argv.push_back(nullptr);

  pid_t child = -1;
  // glibc's posix_spawn reports a failed exec (missing or non-executable file) as its result.
  const int rc = posix_spawn(&child, programText.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return -1;
  return child;
}

bool StartProcessElevated(const std::string& program, const std::string& parameters, pid_t* process) {
  const pid_t child = StartProcess(program.c_str(), parameters.c_str(), 0);
  if (child < 0) return false;
  if (process) {
    *process = child;
  } else {
    // Nobody will wait for it: collect it in the background so it does not stay a zombie.
    std::thread([child] { WaitForProcess(child, nullptr); }).detach();
  }
  return true;
}

bool HoldsPrivileges() { return true; }

bool WaitForProcess(pid_t process, int* exitCode) {
  if (process <= 0) return false;
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(process, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc != process) return false;
  if (exitCode) {
    if (WIFEXITED(status)) *exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) *exitCode = 128 + WTERMSIG(status);
    else *exitCode = -1;
  }
  return true;
}

std::string GetParentProcessName() {
  const pid_t parent = getppid();
  if (parent <= 0) return {};
  const std::string base = "/proc/" + std::to_string(parent);

  // The program file of the parent; readable for processes of the same user.
  char buffer[4096];
  const ssize_t n = readlink((base + "/exe").c_str(), buffer, sizeof(buffer) - 1);
  if (n > 0) {
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!name.empty()) return name;
  }
  // Otherwise the kernel's short command name (at most 15 characters).
  std::ifstream comm(base + "/comm");
  std::string name;
  if (comm && std::getline(comm, name)) return name;
  return {};
}

bool IsParentProcessKnown() { return !GetParentProcessName().empty(); }

}  // namespace Vyk
