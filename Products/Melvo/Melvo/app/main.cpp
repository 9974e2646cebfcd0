// Melvo: review and cleaning of hydrographic survey soundings.
// The program's window is not built yet; until it is, starting the program says so.

#include "CrashHandler.h"
#include "ModuleVersion.h"

#include <cstdio>

VYK_MODULE_VERSION(2, 0, 0, 0, "Melvo survey cleaning");

int main(int argc, char** argv) {
  // First of all, so that a failure anywhere later leaves a crash log and dump.
  Vyk::InstallCrashHandler("Melvo", "Melvo");

  const char* survey = argc > 1 ? argv[1] : "(none)";
  std::printf("Melvo: the program window is not built yet; survey %s was not opened.\n", survey);
  return 0;
}
