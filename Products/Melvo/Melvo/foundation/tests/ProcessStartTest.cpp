/*
 * Starts real child processes, waits for them and compares their exit codes, so the child itself
 * reports whether its argument arrived intact. A successful start yields a pid that must then go
 * to WaitForProcess, which fills in the code. The parent-name test forks by hand instead and reads
 * the verdict with waitpid.
 */
#include "ProcessStart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(ProcessStart, PassesTheArgumentAsOneEntryWithoutAShell) {
  struct Case {
    const char* what;
    const char* program;
    const char* argument;
    int exitCode;  // -1: not started
  };
  // test(1) with one non-empty argument succeeds; split into "a", "=", "b" it would compare
  // and fail; with no argument it fails.
  const Case cases[] = {
      {"one argument with blanks", "/usr/bin/test", "a = b", 0},
      {"shell characters stay text", "/usr/bin/test", "x; exit 3", 0},
      {"no argument", "/usr/bin/test", nullptr, 1},
      {"empty argument means none", "/usr/bin/test", "", 1},
      {"exit code of the child", "/bin/false", nullptr, 1},
      {"missing program", "/nonexistent/program", "x", -1},
      {"no lookup on PATH", "true", nullptr, -1},
      {"no program", "", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = Vyk::StartProcess(c.program, c.argument, 0);
    if (c.exitCode < 0) {
      EXPECT_EQ(child, -1);
      continue;
    }
    ASSERT_GT(child, 0);
    // -2 is no possible exit status, so a wait that returned true without storing a code would
    // fail the comparison.
    int code = -2;
    ASSERT_TRUE(Vyk::WaitForProcess(child, &code));
    EXPECT_EQ(code, c.exitCode);
  }
}

TEST(ProcessStart, ElevatedStartStartsNormally) {
  EXPECT_TRUE(Vyk::HoldsPrivileges());
  pid_t child = -1;
  ASSERT_TRUE(Vyk::StartProcessElevated("/usr/bin/test", "--mode=\"batch\" ", &child));
  int code = -2;
  ASSERT_TRUE(Vyk::WaitForProcess(child, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Vyk::StartProcessElevated("/nonexistent/program", "", &child));
}

TEST(ProcessStart, WaitRefusesAProcessThatIsNotOurChild) {
  // The parent is a live process but not a child of this one, so waiting for it must fail instead
  // of blocking.
  EXPECT_FALSE(Vyk::WaitForProcess(getppid(), nullptr));
  EXPECT_FALSE(Vyk::WaitForProcess(0, nullptr));
}

TEST(ParentProcess, NamesTheProgramThatStartedUs) {
  char self[4096];
  // readlink writes no terminating zero, hence the byte kept free and the zero set at n.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string selfName(self);
  selfName = selfName.substr(selfName.rfind('/') + 1);

  // A forked child's parent is this test program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and buffered output copied from the parent; the exit status
  // carries the verdict back.
  if (child == 0) _exit(Vyk::GetParentProcessName() == selfName && Vyk::IsParentProcessKnown() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "parent name was not " << selfName;
}

}  // namespace
