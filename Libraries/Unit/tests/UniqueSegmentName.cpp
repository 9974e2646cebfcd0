// Gives this test process, and the peers it starts, a shared segment of their own, so that
// test programs running side by side do not share units.
//
// Unit.so maps its segment while it is loaded, before any code of this program runs, and the
// C library sets up the environment only after the executable's pre-initialisation functions.
// So the function below, run from the pre-initialisation array, starts the program again with
// VYK_UNIT_SHM_NAME=/VYK_Unit_test_<pid> in its environment unless it already has it. It only
// uses functions that need no initialised C library (no allocation, no locale).

#include <unistd.h>

#include <cstring>

namespace {

constexpr const char kVariable[] = "VYK_UNIT_SHM_NAME=";
char g_setting[80];
char* g_environment[4096];

void UseUniqueUnitSegment(int, char** argv, char** envp) {
  std::strcpy(g_setting, "VYK_UNIT_SHM_NAME=/VYK_Unit_test_");
  char digits[16];
  int n = 0;
  for (unsigned long pid = static_cast<unsigned long>(getpid()); pid > 0 || n == 0; pid /= 10)
    digits[n++] = static_cast<char>('0' + pid % 10);
  std::size_t at = std::strlen(g_setting);
  while (n > 0) g_setting[at++] = digits[--n];
  g_setting[at] = '\0';

  std::size_t count = 0;
  for (char** e = envp; *e; ++e) {
    if (std::strncmp(*e, kVariable, sizeof(kVariable) - 1) == 0) {
      if (std::strcmp(*e, g_setting) == 0) return;  // already started with it
      continue;
    }
    if (count + 2 >= sizeof(g_environment) / sizeof(g_environment[0])) return;
    g_environment[count++] = *e;
  }
  g_environment[count++] = g_setting;
  g_environment[count] = nullptr;
  execve("/proc/self/exe", argv, g_environment);
  // Could not start again: the tests run on the segment named by the environment as it is.
}

__attribute__((section(".preinit_array"), used)) void (*const s_useUniqueUnitSegment)(int, char**, char**) =
    &UseUniqueUnitSegment;

}  // namespace
