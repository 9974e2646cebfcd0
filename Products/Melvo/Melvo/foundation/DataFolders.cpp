/*
 * Turns folder numbers into paths and looks for data files below them. FolderForKind takes a kind
 * through the fixed table to a root and sub-folder, has DataFolderRoot build the root from
 * DataDirectory and joins the two; FindDataFile does this for a list of kinds and searches the
 * folders that exist. GetSpecialFolder is a separate route, from shell folder numbers to the XDG
 * folders or the data folder. The environment variables are read again on each call, so a change
 * to one shows in the next result.
 */
#include "DataFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "PathHelpers.h"
#include "StringHelpers.h"

namespace Vyk {
namespace fs = std::filesystem;

namespace {

// The data-folder kinds: root and sub-folder, fixed for the life of the program.
const std::map<int, sDataFolderKind>& KindTable() {
  // Built on the first call, so it does not depend on the order in which static objects are set
  // up. Several kinds may share one folder: 1, 11 and 14 are all root 1 itself.
  static const std::map<int, sDataFolderKind> table = {
      {0, {0, "/Drivers/Settings"}},
      {1, {1, ""}},
      {2, {1, "/Drivers/Settings"}},
      {3, {1, "/Drivers/Definitions/Input"}},
      {4, {0, "/Drivers/Definitions/Input"}},
      {5, {1, "/Ini Files"}},
      {6, {1, "/Drivers/Definitions/Output"}},
      {7, {0, "/Drivers/Definitions/Output"}},
      {8, {1, "/XML/Driver"}},
      {9, {1, "/Drivers"}},
      {10, {0, "/Drivers"}},
      {11, {1, ""}},
      {12, {1, "/XML/Eventing"}},
      {13, {0, "/Eventing"}},
      {14, {1, ""}},
      {15, {1, "/Settings"}},
      {16, {0, "/Settings"}},
      {17, {2, "/Drivers/Settings"}},
      {18, {3, "/Drivers/Settings"}},
      {19, {0, ""}},
      {20, {2, "/CadIcons"}},
  };
  return table;
}

// $HOME, else the home folder of the user's account, else /tmp.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd pw;
  struct passwd* result = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, and then result is null. pw_dir points
  // into buffer, so it must be copied into the returned string before buffer goes away.
  if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result && result->pw_dir && *result->pw_dir)
    return result->pw_dir;
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is ignored, as
// the XDG base-directory rules ask), else the default below the home folder.
std::string XdgFolder(const char* name, const char* homeDefault) {
  const char* value = std::getenv(name);
  if (value && value[0] == '/') return value;
  return HomeFolder() + homeDefault;
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  // With ec a failed lookup gives false instead of throwing. A plain file of that name is false
  // too.
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// relative without its first component when that is "VYK" (any case); the component itself
// goes to hadVyk.
std::string StripVykComponent(const std::string& relative, bool& hadVyk) {
  // Example: "/vyk/Settings" gives start 1 and end 4, so hadVyk is true and "/Settings" comes
  // back. "VYKData/x" does not match, as the whole component is compared.
  std::size_t start = 0;
  while (start < relative.size() && IsPathSeparator(relative[start])) ++start;
  std::size_t end = start;
  while (end < relative.size() && !IsPathSeparator(relative[end])) ++end;
  hadVyk = EqualsIgnoringCase(relative.substr(start, end - start), "VYK");
  return hadVyk ? relative.substr(end) : relative;
}

}  // namespace

std::string DataDirectory() {
  const char* env = std::getenv("VYK_DATA_DIR");
  std::error_code ec;
  // A relative variable is resolved against the current directory. If that fails, the path is
  // empty, which DataFolderRoot reports as false.
  std::string dir = env && *env ? fs::absolute(fs::path(env), ec).lexically_normal().string()
                                : (fs::path(ProgramFolder()) / ".." / "share" / "VYK").lexically_normal().string();
  // Normalising keeps a final '/'. Left on, it would make parent_path() in GetSpecialFolder return
  // the same folder instead of the one above. The size test keeps "/" whole.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string UserConfigDirectory() { return (fs::path(XdgFolder("XDG_CONFIG_HOME", "/.config")) / "VYK").string(); }

std::string UserDataDirectory() { return (fs::path(XdgFolder("XDG_DATA_HOME", "/.local/share")) / "VYK").string(); }

bool DataFolderRoot(int root, std::string& out) {
  std::string dir = DataDirectory();
  if (!dir.empty() && dir.size() > 1 && dir.back() == '/') dir.pop_back();
  switch (root) {
    case 0: out = dir + "/Ulmet"; break;
    case 1: out = dir; break;
    case 2: out = dir; break;
    case 3: out = dir + "/Shared"; break;
    default: return false;
  }
  // out is already written here, so it is meaningful only when the result is true.
  return !dir.empty();
}

bool DataFolderForKind(int kind, sDataFolderKind& out) {
  const auto& table = KindTable();
  const auto it = table.find(kind);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

bool GetSpecialFolder(int csidl, const std::string& relative, std::string& out, bool create) {
  bool hadVyk = false;
  const std::string rest = StripVykComponent(relative, hadVyk);
  std::string base;
  switch (csidl) {
    case SpecialFolderAppData:
      base = hadVyk ? UserConfigDirectory() : fs::path(UserConfigDirectory()).parent_path().string();
      break;
    case SpecialFolderLocalAppData:
      base = hadVyk ? UserDataDirectory() : fs::path(UserDataDirectory()).parent_path().string();
      break;
    case SpecialFolderCommonAppData:
    case SpecialFolderProgramFilesCommon:
    case SpecialFolderCommonDocuments:
      // The data folder need not be called VYK, hence the component is dropped and not joined.
      // With <data> = /srv/melvo, "VYK/Settings" becomes /srv/melvo/Settings and "Other" becomes
      // /srv/Other.
      base = hadVyk ? DataDirectory() : fs::path(DataDirectory()).parent_path().string();
      break;
    default: return false;
  }
  std::string joined = JoinPath(base, hadVyk ? rest : relative);
  // Callers may pass Windows separators; they must be turned before the folder is tested or
  // created, since '\' is an ordinary character in a name here.
  std::replace(joined.begin(), joined.end(), '\\', '/');
  if (create && !FolderExists(joined)) CreateFolderPath(joined);
  out = joined;
  return true;
}

bool FolderForKind(int kind, std::string& out, bool create, bool trailingSeparator) {
  sDataFolderKind folderKind;
  if (!DataFolderForKind(kind, folderKind)) return false;
  std::string folder;
  if (!DataFolderRoot(folderKind.root, folder) || folder.empty()) return false;
  // The root ends in '/' only when <data> is "/", and the sub-folder brings its own. With an empty
  // sub-folder the '/' stays, so folder is never empty at the back() call below.
  if (folder.back() == '/' && !folderKind.subFolder.empty()) folder.pop_back();
  folder += folderKind.subFolder;
  if (create && !FolderExists(folder)) CreateFolderPath(folder);  // a failure shows in the result
  const bool exists = FolderExists(folder);
  if (trailingSeparator && folder.back() != '/') folder += '/';
  out = folder;
  return exists;
}

bool FindDataFile(std::string& out, const std::vector<int>& kinds, const std::string& name) {
  if (name.empty()) return false;
  std::vector<std::string> folders;
  for (int kind : kinds) {
    std::string folder;
    // Missing folders are skipped, and create is false so that a search leaves no new folders
    // behind.
    if (FolderForKind(kind, folder, false, true)) folders.push_back(folder);
  }
  std::vector<std::string> found;
  if (!FindFilesInFolders(found, folders, "*\\" + name, false, true, true)) return false;
  // Exact spelling first, then a match that differs only in case.
  out = found.front();
  for (const std::string& path : found) {
    if (GetFileName(path) == name) {
      out = path;
      break;
    }
  }
  return true;
}

// In order: <data>/Ulmet/Settings, <data>/Settings, then <data> itself.
bool FindSettingsFile(std::string& out, const std::string& name) { return FindDataFile(out, {16, 15, 14}, name); }

}  // namespace Vyk
