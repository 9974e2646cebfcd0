// Melvo: review and cleaning of hydrographic survey soundings.
//
// The program's window is not built yet. Until it is, Melvo loads its import plug-ins from its
// own folder and names the ones it keeps, opens the survey named on its command line
// read-only, says what it holds, and says that the window does not exist yet.

#include "CrashHandler.h"
#include "FileException.h"
#include "ModuleVersion.h"
#include "PlugInHost.h"
#include "ZLD.h"

#include <cstdio>
#include <exception>
#include <string>

VYK_MODULE_VERSION(2, 0, 0, 0, "Melvo survey cleaning");

namespace {

int DescribeSurvey(const std::string& path) {
  VYK::ZLD2::CZLD model;
  try {
    if (!model.Open(path, /*readOnly=*/true)) {
      std::fprintf(stderr, "Melvo: %s: cannot open the survey (missing, unreadable or not a terrain model)\n",
                   path.c_str());
      return 1;
    }
  } catch (const Vyk::File::Exception& e) {
    std::fprintf(stderr, "Melvo: %s: %s\n", e.fileName().c_str(), e.what());
    return 1;
  }
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  model.GetExtents(minX, minY, maxX, maxY);
  std::printf("Melvo: survey %s: %lld soundings in %d sections, %d pings, %d line files\n", path.c_str(),
              static_cast<long long>(model.GetSoundingCount()), model.GetSectionCount(), model.GetPingCount(),
              model.GetLineFileCount());
  std::printf("Melvo: extents E %.2f to %.2f, N %.2f to %.2f\n", minX, maxX, minY, maxY);
  model.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that a failure anywhere later leaves a crash log and dump.
  Vyk::InstallCrashHandler("Melvo", "Melvo");

  // The import plug-ins of the program's folder stay loaded for the whole run.
  Vyk::CPlugInList plugIns;
  plugIns.LoadFolder();
  for (const auto& plugIn : plugIns.PlugIns()) {
    const char* name = plugIn->GetName();
    std::printf("Melvo: import plug-in %s: %s\n", plugIn->GetPath().c_str(), name ? name : "(no name)");
  }

  int status = 0;
  if (argc > 1) {
    try {
      status = DescribeSurvey(argv[1]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Melvo: %s: %s\n", argv[1], e.what());
      status = 1;
    }
  }
  std::printf("Melvo: the program window is not built yet.\n");
  return status;
}
