#pragma once
// The settings stage of start-up, without the toolkit: which settings mode the program runs in,
// the companion settings file beside the survey, and what the options take from the family's
// project settings or from that file.
//
// Family mode (the program runs as part of the family's console) holds only when the family's
// "ProjectSettingsFile" names a settings file that loads and the start folder holds no
// "pestro.exe". On Windows the program asked for its parent process instead, a lookup that always
// succeeds here, which would put every run in family mode and, without a project file, empty
// every folder of the options.

#include <string>

namespace Vyk {

class CMelvoOptions;
class CProjectSettings;

struct sStartupEnvironment {
  std::string surveyFile;           // the command line's file; empty for none
  std::string currentFolder;        // absolute: where relative names are looked up
  std::string programFolder;        // the folder of the program file
  std::string projectSettingsFile;  // the family's "ProjectSettingsFile"; empty when none is stored
};

// The command-line file without its extension (the text before the last '.' after the last
// separator, the whole name when there is none) plus ".xml"; ".xml" without a file.
std::string CompanionSettingsPath(const std::string& surveyFile);

// The database name of the companion file's "MelvoSettings" element (a child of the document's
// root element): its "DatabaseName" element's text; empty when the file, the elements or the
// text are missing.
std::string ReadCompanionDatabaseName(const std::string& companionPath);

// Applies the settings stage to the options: settings mode (options.Standalone), the database
// path ("default.db", then the project's or the companion file's), in family mode the folders,
// the colour-map file and the five colour ranges of the project settings, and the colour-map
// fallback. `project` is the project settings loaded from env.projectSettingsFile, or null
// when none loaded (own-settings mode).
void ApplySettingsStage(CMelvoOptions& options, const sStartupEnvironment& env, const CProjectSettings* project);

// Whether the family's project settings decide: a settings file is named, loads, and the start
// folder holds no "pestro.exe".
bool FamilyModeWanted(const sStartupEnvironment& env, bool projectLoaded);

}  // namespace Vyk
