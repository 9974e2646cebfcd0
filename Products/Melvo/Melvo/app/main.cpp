// Melvo: review and cleaning of hydrographic survey soundings.
//
// The program's window is not built yet. Until it is, Melvo loads its import plug-ins from its
// own folder and names the ones it keeps, opens the survey named on its command line read-only,
// reads every sounding, says what it holds, and says that the window does not exist yet. A
// survey that cannot be opened or is damaged is named with the reason (missing, permission
// denied, locked by another writer, not a terrain model, or the fault found), and Melvo ends
// with status 1. `Melvo --version` prints the program's version, `Melvo --help` the usage
// (CommandLine.h).

#include "CommandLine.h"
#include "CrashHandler.h"
#include "FileException.h"
#include "ModuleVersion.h"
#include "PlugInHost.h"
#include "ZLD.h"
#include "ZLDIterator.h"

#include <cstdio>
#include <exception>
#include <string>

VYK_MODULE_VERSION(2, 0, 0, 0, "Melvo survey cleaning");

namespace {

constexpr const char* kUsage = "usage: Melvo [--] <survey.zld>   (or Melvo --help, Melvo --version)\n";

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

  const Vyk::sCommandLine line = Vyk::ParseCommandLine(argc, argv);
  switch (line.action) {
    case Vyk::sCommandLine::Action::Help:
      std::printf("%s", kUsage);
      std::printf("Opens the survey read-only, reads every sounding and says what it holds.\n");
      std::printf("  --help, -h   this text\n  --version    the program's version\n");
      std::printf("  --           ends the options: a survey whose name starts with '-' follows it\n");
      return 0;
    case Vyk::sCommandLine::Action::Version: {
      Vyk::DynLib::sModuleVersion version;
      if (!Vyk::DynLib::DecodeModuleVersion(&VykModuleVersion, sizeof VykModuleVersion, version)) {
        std::fprintf(stderr, "Melvo: the program's version record is damaged\n");
        return 1;
      }
      std::printf("%s\n", Vyk::VersionText(version).c_str());
      return 0;
    }
    case Vyk::sCommandLine::Action::Error:
      if (!line.error.empty()) std::fprintf(stderr, "Melvo: %s\n", line.error.c_str());
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    case Vyk::sCommandLine::Action::Describe:
      break;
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
    status = DescribeSurvey(line.path);
  } catch (const std::exception& e) {
    status = Refuse(line.path, e.what());
  }
  std::printf("Melvo: the program window is not built yet.\n");
  return status;
}
