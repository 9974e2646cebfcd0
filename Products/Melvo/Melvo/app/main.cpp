// Melvo: review and cleaning of hydrographic survey soundings.
//
// `Melvo <survey.zld>` opens the main window on the survey (`Melvo` alone on a new, empty
// document). `Melvo --summary <survey.zld>`, and `Melvo <survey.zld>` where there is no display
// to open a window on (after one line on standard error saying so), print the survey's summary
// instead: Melvo loads its import plug-ins from its own folder and names the ones it keeps,
// opens the survey read-only, reads every sounding and says what it holds. A survey that cannot
// be opened or is damaged is named with the reason (missing, permission denied, locked by another
// writer, not a terrain model, or the fault found), and Melvo ends with status 1.
// `Melvo --version` prints the program's version, `Melvo --help` the usage (CommandLine.h).

#include <wx/app.h>
#include <wx/init.h>

#include "CellImport.h"
#include "ChartManagers.h"
#include "CommandLine.h"
#include "CrashHandler.h"
#include "FileException.h"
#include "MelvoApp.h"
#include "ModuleVersion.h"
#include "PlugInHost.h"
#include "TMLineProject.h"
#include "ZLD.h"
#include "ZLDIterator.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

VYK_MODULE_VERSION(2, 0, 0, 0, "Melvo survey cleaning");

namespace {

constexpr const char* kUsage =
    "usage: Melvo [--summary] [--] <survey.zld>   (or Melvo --help, Melvo --version,\n"
    "       Melvo --import-charts <cells>, Melvo --check-charts <cells>)\n";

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

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The summary: the plug-ins kept and what the survey holds.
int PrintSummary(const std::string& path) {
  // The import plug-ins of the program's folder stay loaded for the whole run.
  Vyk::CPlugInList plugIns;
  plugIns.LoadFolder();
  for (const auto& plugIn : plugIns.PlugIns()) {
    const char* name = plugIn->GetName();
    std::printf("Melvo: import plug-in %s: %s\n", plugIn->GetPath().c_str(), name ? name : "(no name)");
  }
  try {
    return DescribeSurvey(path);
  } catch (const std::exception& e) {
    return Refuse(path, e.what());
  }
}

// Imports (or checks) S-57 cells into the chart folder and prints the report, one line per
// message; 1 after an error.
int RunChartImport(const std::string& path, bool check) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Refuse(path, "no such file or folder");
  const std::string folder = Vyk::DisplayManagers::CTabrinData::DataFolder();
  Vyk::S57::CBnxCellStore store;
  const std::size_t known = Vyk::RegisterContainers(store, folder);
  std::printf("Melvo: %s %s into %s (%zu charts there)\n", check ? "checking" : "importing", path.c_str(),
              folder.c_str(), known);
  const std::vector<Vyk::ConversionMessage> report = Vyk::ImportCells(store, path, folder, check);
  bool failed = false;
  for (const Vyk::ConversionMessage& m : report) {
    static const char* const kKinds[] = {"accepted", "error", "rejected"};
    const char* kind = m.kind >= 0 && m.kind <= 2 ? kKinds[m.kind] : "?";
    std::printf("%s\t%s/%s\t%s\n", kind, m.folder.c_str(), m.fileName.c_str(), m.text.c_str());
    failed = failed || m.kind == Vyk::ConversionMessage::Error;
  }
  return failed ? 1 : 0;
}

// The window on the survey (a new, empty document without one); false when the toolkit could
// not start on the display.
bool RunWindow(const std::string& path, int& status) {
  int argc = 1;
  char program[] = "Melvo";
  char* argv[] = {program, nullptr};
  wxApp::SetInstance(new Vyk::CMelvoApp(path));
  if (!wxEntryStart(argc, argv)) {
    wxEntryCleanup();
    return false;
  }
  status = 1;
  if (wxTheApp->CallOnInit()) {
    status = wxTheApp->OnRun();
  } else {
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that a failure anywhere later leaves a crash log and dump.
  Vyk::InstallCrashHandler("Melvo", "Melvo");
  // Level models given by survey lines keep them in terrain projects.
  Vyk::TerraModel::RegisterLineModelProjects();

  const Vyk::sCommandLine line = Vyk::ParseCommandLine(argc, argv);
  switch (line.action) {
    case Vyk::sCommandLine::Action::Help:
      std::printf("%s", kUsage);
      std::printf("Opens the main window on the survey.\n");
      std::printf("  --summary    open the survey read-only, read every sounding and say what it holds\n");
      std::printf("  --import-charts <cells>  import the S-57 cells of a folder (or one file) into the chart folder\n");
      std::printf("  --check-charts <cells>   say what that import would do, writing nothing\n");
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
      // Without a survey the window opens on a new, empty document.
      if (line.error.empty() && !line.summary && HasDisplay()) {
        int status = 0;
        if (RunWindow({}, status)) return status;
      }
      if (!line.error.empty()) std::fprintf(stderr, "Melvo: %s\n", line.error.c_str());
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    case Vyk::sCommandLine::Action::ImportCharts:
    case Vyk::sCommandLine::Action::CheckCharts:
      return RunChartImport(line.path, line.action == Vyk::sCommandLine::Action::CheckCharts);
    case Vyk::sCommandLine::Action::Describe:
      break;
  }

  if (!line.summary) {
    if (HasDisplay()) {
      int status = 0;
      if (RunWindow(line.path, status)) return status;
    }
    std::fprintf(stderr, "Melvo: no display to open the window on; printing the survey's summary instead\n");
  }
  return PrintSummary(line.path);
}
