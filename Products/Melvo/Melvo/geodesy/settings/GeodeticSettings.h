#pragma once
// The geodetic settings file, settings.xml: the data folders of the geodetic object model, the
// search folders of its data files and a few numeric options, held once per process.
//
//   <geo_settings version="..." date="...">
//     <grid_mask_value>-999</grid_mask_value>        a named setting (element name -> text)
//     <paths><PROGRAM>$PROGRAM_PATH$</PROGRAM></paths> search folders, in order
//     <directories><geoid>Geoid</geoid></directories> the folder of each data kind
//   </geo_settings>
//
// A file with another root element, or without "version" or "date", loads nothing. Path and
// directory values are kept as written and read back with every variable ("$NAME$") replaced.
// The state is process-wide; every call holds one lock, so two threads may ask at once.

#include <string>
#include <utility>
#include <vector>

namespace Vyk {

class settings {
 public:
  // Stores the file path. A path that names no file throws std::runtime_error "settings::init -
  // Cannot find geodetic settings file: '<path>'". The loaded state (flag, version, date, named
  // settings, path variables, directories) is cleared either way; variables stay.
  static void init(const std::string& path);
  // Reads the file once; nothing when already loaded or when the path names no file. Returns
  // whether the file has been read.
  static bool load();

  // The text of a named setting (loading first), empty when absent; the second form gives
  // the default for an empty result.
  static std::string get_string(const std::string& name);
  static std::string get_string(const std::string& name, const std::string& defaultValue);
  // The setting as a number (C locale, the whole text); the default when absent or not a number.
  static double get_double(const std::string& name, double defaultValue);

  // A variable named "$NAME$" (not empty, first character not a letter, first and last equal);
  // other names are refused (false). The value is stored as a folder.
  static bool set_variable(const std::string& name, const std::string& value);
  // Replaces the search folder of that name (exact comparison) or appends it.
  static void set_path_variable(const std::string& name, const std::string& value);
  // Sets the folder of a data kind (stored in lower case).
  static void set_directory(const std::string& kind, const std::string& folder);
  // The text with every variable replaced, variables in name order, each occurrence once.
  static std::string substitute(const std::string& text);
  // The folder of a data kind ("geoid", "shift", "nadcon", "setup"), empty when unknown.
  static std::string get_directory(const std::string& kind);
  // Where a data file of a kind is: with K the kind's folder, each search folder joined with
  // K, then K, then the kind itself as a folder; the first existing file's full path, else K.
  static std::string find_file(const std::string& fileName, const std::string& kind);

  // The stored path, the version and date of the loaded file, the search folders in order.
  static std::string path();
  static std::string version();
  static std::string date();
  static std::vector<std::pair<std::string, std::string>> path_variables();

  // Forgets everything (also the variables) and returns to the default path,
  // "<data>/settings.xml": the state of a fresh process. For tests.
  static void reset();

  // The folder form of a value: a placeholder ("$X$") as written, anything else normalised as a
  // folder with one trailing separator.
  static std::string folder_value(const std::string& value);
  static bool is_placeholder(const std::string& name);
};

// The folders the geodetic data administrator starts the settings with.
struct sGeodeticFolders {
  std::string settingsFolder;  // <data>/Geo/
  std::string programFolder;   // the running program's folder
  std::string projectFolder;   // the folder of the "ProjectSettingsFile" registry value, or empty
};

// Steps 1-3 of the administrator's initialisation: the settings folder <data>/Geo/, the program
// folder, and the folder of the file that the current user's registry value "ProjectSettingsFile"
// under "Software\VYK" names (a text longer than 1023 characters is ignored).
sGeodeticFolders DefaultGeodeticFolders();

// Steps 4, 5 and 7 around the load: settings::init on <settings folder>settings.xml, the
// variables "$SETTINGS_PATH$", "$PROGRAM_PATH$", "$PROJECT_PATH$", settings::load, and when the
// file was missing the defaults (search folders $PROGRAM_PATH$ and $PROJECT_PATH$, directories
// setup "Setup", geoid "Geoid", shift "Shift", nadcon "NadCon"). Returns whether the file existed.
bool InitializeGeodeticSettings(const sGeodeticFolders& folders);

}  // namespace Vyk
