#pragma once
// Starts unit_peer (beside the test program) as a second process and talks to it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace Vyk::Unit::Test {

class CPeer {
 public:
  // Starts the peer with the commands; `segment`, when given, replaces VYK_UNIT_SHM_NAME.
  explicit CPeer(const std::vector<std::string>& commands, const std::string& segment = {}) {
    const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
    std::string program = std::string(dir ? dir : ".") + "/unit_peer";
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<std::string> args = {program};
    args.insert(args.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (segment.empty() || std::string(*e).rfind("VYK_UNIT_SHM_NAME=", 0) != 0) env.push_back(*e);
    if (!segment.empty()) env.push_back("VYK_UNIT_SHM_NAME=" + segment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
  }
  ~CPeer() {
    CloseInput();
    if (m_pid > 0) Finish();
    if (m_stdout >= 0) close(m_stdout);
  }

  bool Started() const { return m_pid > 0; }

  // Reads one line of the peer's output (without its end), or "<eof>".
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(m_stdout, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line.empty() ? "<eof>" : line;
  }

  void CloseInput() {
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
  }

  // Closes its input, reads the rest of its output and waits for it; the exit code is in Code().
  std::string Finish() {
    CloseInput();
    std::string rest;
    char buffer[256];
    ssize_t n;
    while ((n = read(m_stdout, buffer, sizeof buffer)) > 0) rest.append(buffer, static_cast<size_t>(n));
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
      m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return rest;
  }
  int Code() const { return m_code; }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
  int m_code = -1;
};

// Runs a peer to its end: its whole output.
inline std::string RunPeer(const std::vector<std::string>& commands, const std::string& segment = {}) {
  CPeer peer(commands, segment);
  std::string out = peer.Finish();
  if (peer.Code() != 0) out += "<exit " + std::to_string(peer.Code()) + ">";
  return out;
}

}  // namespace Vyk::Unit::Test
