// Melvo: review and cleaning of hydrographic survey soundings.
//
// The program's window is not built yet. Until it is, Melvo loads its import plug-ins from its
// own folder and names the ones it keeps, opens the survey named on its command line read-only,
// reads every sounding, says what it holds, and says that the window does not exist yet. A
// survey that cannot be opened or is damaged is named with the reason (missing, permission
// denied, locked by another writer, not a terrain model, or the fault found), and Melvo ends
// with status 1.

#include "CrashHandler.h"
#include "FileException.h"
#include "ModuleVersion.h"
#include "PlugInHost.h"
#include "ZLD.h"
#include "ZLDIterator.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

VYK_MODULE_VERSION(2, 0, 0, 0, "Melvo survey cleaning");

namespace {

constexpr const char* kUsage = "usage: Melvo <survey.zld>   (or Melvo --help)\n";

int Refuse(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "Melvo: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

// The reason without the path the model's message starts with (it is printed once, in front).
std::string Reason(const std::string& path, const std::string& error) {
  const std::string prefix = path + ": ";
  return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

int DescribeSurvey(const std::string& path) {
  VYK::ZLD2::CZLD model;
  try {
    if (!model.Open(path, /*readOnly=*/true)) return Refuse(path, Reason(path, model.GetLastError()));
  } catch (const Vyk::File::Exception& e) {
    return Refuse(e.fileName(), std::string("damaged terrain model: ") + e.what());
  }
  // A reader does not lock; a survey that another program is changing cannot be described
  // reliably.
  if (model.GetFile().IsLockedByAnotherWriter())
    return Refuse(path, "locked by another writer (the survey is open for changes elsewhere)");

  // Every sounding is read, so damage in any sounding block is found and named.
  int64_t read = 0;
  try {
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) ++read;
  } catch (const Vyk::File::Exception& e) {
    return Refuse(e.fileName(), std::string("damaged terrain model: ") + e.what());
  }
  if (read != model.GetSoundingCount())
    return Refuse(path, "damaged terrain model: the header counts " + std::to_string(model.GetSoundingCount()) +
                            " soundings, the sections hold " + std::to_string(read));

  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  model.GetExtents(minX, minY, maxX, maxY);
  std::printf("Melvo: survey %s: %lld soundings in %d sections, %d pings, %d line files\n", path.c_str(),
              static_cast<long long>(model.GetSoundingCount()), model.GetSectionCount(), model.GetPingCount(),
              model.GetLineFileCount());
  if (read > 0) std::printf("Melvo: extents E %.2f to %.2f, N %.2f to %.2f\n", minX, maxX, minY, maxY);
  model.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that a failure anywhere later leaves a crash log and dump.
  Vyk::InstallCrashHandler("Melvo", "Melvo");

  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", kUsage);
    std::printf("Opens the survey read-only, reads every sounding and says what it holds.\n");
    return 0;
  }
  if (argc != 2) {
    if (argc > 2) std::fprintf(stderr, "Melvo: one survey at a time (%d arguments given)\n", argc - 1);
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }

  // The import plug-ins of the program's folder stay loaded for the whole run.
  Vyk::CPlugInList plugIns;
  plugIns.LoadFolder();
  for (const auto& plugIn : plugIns.PlugIns()) {
    const char* name = plugIn->GetName();
    std::printf("Melvo: import plug-in %s: %s\n", plugIn->GetPath().c_str(), name ? name : "(no name)");
  }

  int status = 0;
  try {
    status = DescribeSurvey(argv[1]);
  } catch (const std::exception& e) {
    status = Refuse(argv[1], e.what());
  }
  std::printf("Melvo: the program window is not built yet.\n");
  return status;
}
