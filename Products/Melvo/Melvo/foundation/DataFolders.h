#pragma once
// The program's data folders.
//
// Shared data lives in <data> = $VYK_DATA_DIR, by default share/VYK beside the program's folder
// (<prefix>/share/VYK for <prefix>/bin/Melvo). Four roots:
//   0 = <data>/Ulmet    (the family's common documents folder)
//   1 = <data>          (the folder the Windows program ran in, its own folder)
//   2 = <data>          (the common program-files folder of the family)
//   3 = <data>/Shared
// A data-folder kind is a root plus a sub-folder ("/Drivers/Settings" ...); the table of kinds
// is fixed. The user's own settings and data go to $XDG_CONFIG_HOME/VYK and $XDG_DATA_HOME/VYK.

#include <string>
#include <vector>

namespace Vyk {

// A data-folder kind: its root and the sub-folder below it.
struct sDataFolderKind {
  int root;               // a root of the table above
  std::string subFolder;  // empty or beginning with '/'
};

// <data>: $VYK_DATA_DIR when set and not empty, else <program folder>/../share/VYK, normalised.
std::string DataDirectory();
// $XDG_CONFIG_HOME/VYK (default ~/.config/VYK) and $XDG_DATA_HOME/VYK (~/.local/share/VYK). A
// relative XDG variable is ignored; without $HOME the account's home folder is used, else /tmp.
std::string UserConfigDirectory();
std::string UserDataDirectory();

// The folder of a root (0-3); false for another root or when it cannot be had.
bool DataFolderRoot(int root, std::string& out);
// The root and sub-folder of a data-folder kind; false for an unknown kind.
bool DataFolderForKind(int kind, sDataFolderKind& out);

// Windows shell folder numbers that callers pass to GetSpecialFolder.
enum : int {
  SpecialFolderAppData = 0x1A,         // the user's settings  -> $XDG_CONFIG_HOME
  SpecialFolderLocalAppData = 0x1C,    // the user's data      -> $XDG_DATA_HOME
  SpecialFolderCommonAppData = 0x23,   // common data          -> parent of <data>
  SpecialFolderProgramFilesCommon = 0x2B,
  SpecialFolderCommonDocuments = 0x2E,
};
// The shell folder joined with relative; a first component "VYK" of relative names the family's
// folder there (<data> for the common folders, .../VYK below the XDG folders). With create the
// joined folder is made when missing. False for an unknown folder number.
bool GetSpecialFolder(int csidl, const std::string& relative, std::string& out, bool create);

// The folder of a data-folder kind: root folder + sub-folder, created with its parents when
// create (a failure is ignored), with one '/' appended when trailingSeparator. An unknown kind
// gives false and leaves out unchanged; otherwise out is filled and the result says whether
// the folder exists.
bool FolderForKind(int kind, std::string& out, bool create, bool trailingSeparator);
// The first file called name in the folders of the kinds, in list order; within a folder an
// exact name wins over a match that differs in case. out changes only on success.
bool FindDataFile(std::string& out, const std::vector<int>& kinds, const std::string& name);
// FindDataFile over the kinds 16, 15 and 14.
bool FindSettingsFile(std::string& out, const std::string& name);

}  // namespace Vyk
