/*
 * Works out start-up options from a loaded project or, without one, from the XML file named after
 * the survey file. Helpers build and read that file's path, and a missing or unreadable value
 * leaves the default in force. The colour map is checked last, whichever source was used.
 */
#include "AppSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Markup.h"
#include "MelvoOptions.h"
#include "PathHelpers.h"
#include "ProjectSettings.h"

namespace Vyk {

namespace {

std::string AbsoluteIn(const std::string& folder, const std::string& path) {
  // Only a leading slash counts as absolute. An empty path stays empty instead of turning into the
  // folder itself, and Readable then rejects it.
  if (path.empty() || path.front() == '/' || folder.empty()) return path;
  return JoinPath(folder, path);
}

bool Readable(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

}  // namespace

std::string CompanionSettingsPath(const std::string& surveyFile) {
  const std::size_t slash = surveyFile.find_last_of("/\\");
  const std::size_t dot = surveyFile.rfind('.');
  // A dot counts only after the last separator: "/a.b/survey" becomes "/a.b/survey.xml", while
  // "/a/s.kvd" becomes "/a/s.xml".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? surveyFile.substr(0, dot) : surveyFile) + ".xml";
}

std::string ReadCompanionDatabaseName(const std::string& companionPath) {
  std::ifstream in(companionPath, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  CMarkup xml;
  // The root element may have any name; MelvoSettings is looked for among its children. Each
  // failure returns an empty string, which the caller takes as no name given.
  if (!xml.SetDoc(text.str()) || !xml.FindElem() || !xml.IntoElem()) return {};
  if (!xml.FindElem("MelvoSettings") || !xml.IntoElem()) return {};
  if (!xml.FindElem("DatabaseName")) return {};
  return xml.GetData();
}

bool FamilyModeWanted(const sStartupEnvironment& env, bool projectLoaded) {
  std::error_code ec;
  // The error-code overload does not throw, and a failed lookup counts as the file being absent.
  if (!env.currentFolder.empty() && std::filesystem::exists(JoinPath(env.currentFolder, "pestro.exe"), ec))
    return false;
  return !env.projectSettingsFile.empty() && projectLoaded;
}

void ApplySettingsStage(CMelvoOptions& options, const sStartupEnvironment& env, const CProjectSettings* project) {
  options.GeodeticDatabasePath = "default.db";
  options.Standalone = project == nullptr;
  if (project) {
    options.GeodeticDatabasePath = project->GetFolder(kFolderDatabase, true) + project->GetDatabaseName();
    const std::string dtm = project->GetFolder(kFolderDtmData, true);
    options.KVDPath = dtm;
    options.AsciiPath = dtm;
    options.GridPath = project->GetFolder(kFolderGridData, true);
    options.ExportPath = project->GetFolder(kFolderExport, true);
    options.GraphicsPath = project->GetFolder(kFolderGraphics, true);
    options.LineDataPath = project->GetFolder(kFolderLineData, true);
    options.WDXDataPath = project->GetFolder(kFolderDxf, true);
    options.ColorMapFileName = project->GetColourMapPath(0, 0, true);
    // Entries 0 to 4 of the first colour table go to these range slots.
    static constexpr int kSlots[5] = {0, 4, 3, 1, 2};
    for (int entry = 0; entry < 5; ++entry) {
      double minimum = 0, maximum = 0;
      // A range the project does not supply leaves its slot as it was. Entry 1, for example, would
      // fill slot 4.
      if (!project->GetRange(0, entry, minimum, maximum)) continue;
      options.LevelRanges[kSlots[entry]].minimum = minimum;
      options.LevelRanges[kSlots[entry]].maximum = maximum;
    }
  } else {
    const std::string companion = AbsoluteIn(env.currentFolder, CompanionSettingsPath(env.surveyFile));
    const std::string database = ReadCompanionDatabaseName(companion);
    if (!database.empty()) options.GeodeticDatabasePath = database;
  }
  // Runs after both branches, so it also covers a name already in the options. A relative name is
  // tested against the current folder but stays relative when it is readable.
  if (!Readable(AbsoluteIn(env.currentFolder, options.ColorMapFileName)))
    options.ColorMapFileName = JoinPath(env.programFolder, "Color maps/vyk.clr");
}

}  // namespace Vyk
