/*
 * Splits and joins path texts, walks, copies and empties folders, matches wildcards, picks a help
 * file and keeps identical message boxes from stacking up. The text functions accept both kinds of
 * separator and do not touch the disk. The disk functions first turn their folder into an absolute
 * path with forward slashes, and folder walks use a listing sorted by path, so results come in a
 * repeatable order. File-system calls report through error codes, so an unreadable folder looks
 * like an empty one instead of raising an exception.
 */
#include "PathHelpers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "DynamicLibrary.h"
#include "Logging.h"
#include "StringHelpers.h"

namespace Vyk {
namespace fs = std::filesystem;

namespace {

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// A path for the file system: backslashes (paths written by the Windows programs) become '/',
// a relative path is resolved against the current folder (read, never changed).
fs::path NativePath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  // An empty path stands for the current folder, so callers that must not accept one test for it
  // before calling.
  if (p.empty()) p = ".";
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(p), ec);
  return ec ? fs::path(p) : abs;
}

// Works without the locale; bytes outside A to Z, including those of UTF-8 sequences, stay as they
// are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool CharsMatch(char text, char pattern) {
  // A '/' in a pattern also matches a '\' in the text, and the other way round.
  if (IsPathSeparator(text) && IsPathSeparator(pattern)) return true;
  return LowerAscii(text) == LowerAscii(pattern);
}

// The entries of a folder in name order (the listing order of a folder is not defined here).
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // An error on opening gives an empty list, and one during the walk ends it with the entries read
  // so far. The listing is complete before callers start to copy or delete.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return entries;
}

// A real sub-folder: symbolic links to folders are not followed, so walks cannot loop.
bool IsRealDirectory(const fs::directory_entry& entry) {
  std::error_code ec;
  // is_directory follows a link to its target, so the link itself needs the second test.
  return entry.is_directory(ec) && !entry.is_symlink(ec);
}

}  // namespace

std::string GetFileName(const std::string& path) {
  const std::size_t p = LastSeparator(path);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileName(const char* path) { return path ? GetFileName(path) : std::string(); }

// For "/data/a.txt" the result is "/data/", or "/data" with withoutSlash. Without a separator the
// result is the whole text with withoutSlash, else empty.
std::string GetFolder(const std::string& path, bool withoutSlash) {
  const std::size_t p = LastSeparator(path);
  if (p == std::string::npos) return withoutSlash ? path : std::string();
  return path.substr(0, withoutSlash ? p : p + 1);
}

std::string RemoveExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = LastSeparator(path);
  // A dot before the last separator belongs to a folder name: "maps.v2/cell" has no extension.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  return path.substr(0, dot);
}

// Returns the extension without its dot, unlike SplitPath, which keeps it.
std::string GetExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = LastSeparator(path);
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return path.substr(dot + 1);
}

void SetExtension(std::string& path, const std::string& ext, bool onlyIfMissing) {
  // RemoveExtension alters the path exactly when its last part contains a dot, so a trailing dot
  // also counts as an extension.
  if (onlyIfMissing && RemoveExtension(path) != path) return;
  // ext is given without a dot; an empty one just strips the old extension.
  path = RemoveExtension(path) + (ext.empty() ? std::string() : "." + ext);
}

// "C:\maps\a.000" splits into "C:", "\maps\", "a" and ".000"; the separators and the dot are kept,
// so joining the four pieces gives the path back.
void SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& ext) {
  std::string rest = path;
  drive.clear();
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  const std::size_t sep = LastSeparator(rest);
  folder = sep == std::string::npos ? std::string() : rest.substr(0, sep + 1);
  const std::string file = sep == std::string::npos ? rest : rest.substr(sep + 1);
  const std::size_t dot = file.rfind('.');
  name = dot == std::string::npos ? file : file.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : file.substr(dot);
}

// Puts a single separator at the joint when at most one stands on either side. A leading separator
// in b does not make it absolute: "/a" and "/b" give "/a/b". An empty part returns the other
// unchanged.
std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool aEnds = IsPathSeparator(a.back());
  const bool bStarts = IsPathSeparator(b.front());
  if (aEnds && bStarts) return a + b.substr(1);
  if (aEnds || bStarts) return a + b;
  // A new separator is a backslash only if a uses backslashes alone; with mixed separators or none
  // it is '/'.
  const bool backslashes = a.find('\\') != std::string::npos && a.find('/') == std::string::npos;
  return a + (backslashes ? '\\' : '/') + b;
}

// With replace and '_', "A/B:C" becomes "A_B_C"; without replace it becomes "ABC". The replacement
// character is not itself checked against the forbidden set.
std::string CleanFileName(const std::string& name, bool replace, char with) {
  static const std::string forbidden = "\\?*/&:><\"|";
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (forbidden.find(c) == std::string::npos) out += c;
    else if (replace) out += with;
  }
  return out;
}

// Drops leading folders one at a time until the measured text fits. "C:\a\b\c.txt" is tried as
// "C:\...\b\c.txt", then as "C:\...\c.txt". The last part is never dropped; if even that is too
// wide, the full path comes back, so the result can exceed width.
std::string CompactPathForWidth(const std::string& path, const std::function<int(const std::string&)>& measure,
                                int width) {
  if (!measure || measure(path) <= width) return path;
  std::string root;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    root = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  const char sep = path.find('\\') != std::string::npos ? '\\' : '/';
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (IsPathSeparator(c)) {
      // Empty parts from leading or doubled separators are left out, so they do not use up a drop
      // step.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  for (std::size_t drop = 1; drop < parts.size(); ++drop) {
    std::string candidate = root + sep + "..." + sep;
    for (std::size_t k = drop; k < parts.size(); ++k) candidate += (k > drop ? std::string(1, sep) : "") + parts[k];
    if (measure(candidate) <= width) return candidate;
  }
  return path;
}

bool IsDirectory(const std::string& path) {
  // NativePath would turn an empty text into the current folder, which exists.
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(NativePath(path), ec);
}

// With an empty folder, the pattern's own folder part says where to look. The first match in path
// order wins, and sub-folders are matched as well as files because the entry type is not tested.
bool FindFileInFolder(const std::string& pattern, const std::string& folder, std::string* found) {
  const std::string dir = folder.empty() ? GetFolder(pattern, false) : folder;
  const std::string namePattern = folder.empty() ? GetFileName(pattern) : pattern;
  const fs::path base = NativePath(dir);
  for (const fs::directory_entry& entry : SortedEntries(base)) {
    if (MatchesWildcard(entry.path().filename().string(), namePattern)) {
      if (found) *found = entry.path().string();
      return true;
    }
  }
  return false;
}

bool ListSubFolders(std::vector<std::string>& out, const std::string& folder, const std::string& pattern,
                    bool recursive, bool fullPath) {
  const fs::path base = NativePath(folder);
  for (const fs::directory_entry& entry : SortedEntries(base)) {
    if (!IsRealDirectory(entry)) continue;
    const std::string name = entry.path().filename().string();
    if (pattern.empty() || MatchesWildcard(name, pattern)) out.push_back(fullPath ? entry.path().string() : name);
    // The recursion does not depend on the pattern, so matches below a non-matching folder are
    // found too. A parent is listed before its sub-folders.
    if (recursive) ListSubFolders(out, entry.path().string(), pattern, true, fullPath);
  }
  return !out.empty();
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return false;
  const fs::path p = NativePath(path);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return true;
  fs::create_directories(p, ec);
  // The folder is tested again because create_directories returns false when it made nothing, for
  // instance if another process created the folder in the meantime.
  return fs::is_directory(p, ec);
}

// The folder itself stays. An entry that cannot be removed is skipped without a report, and a
// symbolic link is deleted without touching its target.
void DeleteFolderContents(const std::string& folder) {
  for (const fs::directory_entry& entry : SortedEntries(NativePath(folder))) {
    std::error_code ec;
    fs::remove_all(entry.path(), ec);
  }
}

// Copies what it can and goes on after a failed entry, so false may still leave a partly filled
// target. Existing target files are overwritten. Links to folders are skipped, as they are neither
// real directories nor regular files.
bool CopyFolder(const std::string& source, const std::string& target, bool recursive, std::string* firstFailure) {
  const fs::path from = NativePath(source);
  const fs::path to = NativePath(target);
  bool ok = true;
  auto fail = [&](const fs::path& p) {
    // ok is still true only at the first failure, so later ones do not overwrite the reported
    // path.
    if (ok && firstFailure) *firstFailure = p.string();
    ok = false;
  };
  // The target is made before the source is checked, so a missing source can leave an empty target
  // folder behind.
  if (!CreateFolderPath(to.string())) {
    fail(to);
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    fail(from);
    return false;
  }
  for (const fs::directory_entry& entry : SortedEntries(from)) {
    const fs::path dest = to / entry.path().filename();
    if (IsRealDirectory(entry)) {
      if (!recursive) continue;
      std::string sub;
      // The nested call reports its own first failure through sub, so the caller gets the path
      // that actually failed, however deep it lies.
      if (!CopyFolder(entry.path().string(), dest.string(), true, &sub)) fail(sub);
    } else if (entry.is_regular_file(ec)) {
      fs::copy_file(entry.path(), dest, fs::copy_options::overwrite_existing, ec);
      if (ec) fail(entry.path());
    }
  }
  return ok;
}

std::string ProgramFolder() {
  // The dynamic-library loader's folder, so libraries and data are looked up from one place.
  const std::string& folder = DynLib::ProgramFolder();
  return folder.empty() ? NativePath(".").string() : folder;
}

std::string GetModuleName(bool withExtension) {
  const std::string& exe = DynLib::ProgramPath();
  if (exe.empty()) return {};
  const std::string name = fs::path(exe).filename().string();
  return withExtension ? name : RemoveExtension(name);
}

bool FindFileIgnoringCase(const std::string& folder, const std::string& name, std::string& out) {
  // Only a single name is accepted, which keeps the lookup to the direct entries of the folder.
  if (name.empty() || name.find_first_of("\\/") != std::string::npos) return false;
  const fs::path base = NativePath(folder);
  std::error_code ec;
  // The exact spelling is tried first, so on a case-sensitive file system it wins over variants
  // that differ only in case. Among variants, the first in path order is taken.
  if (fs::exists(base / name, ec)) {
    out = (base / name).string();
    return true;
  }
  for (const fs::directory_entry& entry : SortedEntries(base)) {
    if (EqualsIgnoringCase(entry.path().filename().string(), name)) {
      out = entry.path().string();
      return true;
    }
  }
  return false;
}

// The whole name must match, ASCII letters regardless of case. '*' and '?' also match separators,
// which matters where full paths are tested.
bool MatchesWildcard(const std::string& name, const std::string& wildcard) {
  // Iterative matching with one back-track point for the last '*'.
  std::size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
  while (t < name.size()) {
    if (p < wildcard.size() && wildcard[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < wildcard.size() && (wildcard[p] == '?' || CharsMatch(name[t], wildcard[p]))) {
      ++p;
      ++t;
    } else if (starP != std::string::npos) {
      // On a mismatch the last '*' takes one more character and matching resumes behind it. For
      // "aab" and "*ab", the second 'a' fails against 'b', so the star absorbs the first 'a' and
      // "ab" then matches. Earlier stars need no retry: their shortest match leaves the most text
      // for the rest.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < wildcard.size() && wildcard[p] == '*') ++p;
  // Only trailing stars may be left over, since they can match nothing.
  return p == wildcard.size();
}

bool FindFiles(std::vector<std::string>& out, const std::string& folder, const std::string& wildcard,
               bool recursive, bool fullPath) {
  const fs::path base = NativePath(folder);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(base, ec)) return false;
  const std::size_t before = out.size();
  for (const fs::directory_entry& entry : SortedEntries(base)) {
    if (IsRealDirectory(entry)) {
      if (recursive) FindFiles(out, entry.path().string(), wildcard, true, fullPath);
      continue;
    }
    if (!entry.is_regular_file(ec)) continue;
    const std::string full = entry.path().string();
    // The wildcard is tested against the full path, not the bare name, so it has to cover the
    // folders as well: "*.000" matches at any depth.
    if (MatchesWildcard(full, wildcard)) out.push_back(fullPath ? full : entry.path().filename().string());
  }
  // out may already hold entries from the caller or an outer level; only those added by this call
  // count.
  return out.size() > before;
}

bool FindFilesInFolders(std::vector<std::string>& out, const std::vector<std::string>& folders,
                        const std::string& wildcard, bool recursive, bool fullPath, bool stopAtFirst) {
  const std::size_t before = out.size();
  for (const std::string& folder : folders) {
    // The stop comes after the first folder with a match, and all matches of that folder are kept.
    if (FindFiles(out, folder, wildcard, recursive, fullPath) && stopAtFirst) break;
  }
  return out.size() > before;
}

void GetLocalizedHelpPath(std::string& helpPath, const std::string& language) {
  GetLocalizedHelpPathIn(JoinPath(ProgramFolder(), "Help"), helpPath, language);
}

// Tries up to three files in helpFolder and sets helpPath to the first that exists; if none does,
// helpPath stays unchanged. For "Guide.chm" and "de_DE.UTF-8" these are "Guide-de.chm",
// "Guide-en.chm" and "Guide.chm".
void GetLocalizedHelpPathIn(const std::string& helpFolder, std::string& helpPath, const std::string& language) {
  std::string locale = language;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A given language wins over the environment, and a variable that is set but empty is passed
    // over.
    if (!locale.empty()) break;
    if (const char* v = std::getenv(var)) locale = v;
  }
  // The language part of a locale name ("de" of "de_DE.UTF-8"), with the number Windows gives
  // that primary language; the help files exist in seven languages.
  const std::string primary = ToLowerAscii(locale.substr(0, locale.find_first_of("_.@")));
  static const struct {
    const char* code;
    int windowsId;
  } known[] = {{"nl", 0x13}, {"en", 0x09}, {"fr", 0x0C}, {"de", 0x07}, {"es", 0x0A}, {"ru", 0x19}, {"zh", 0x04}};
  std::string suffix;
  int windowsId = 0;
  for (const auto& k : known) {
    // A language outside the table, such as the locale "C", leaves the suffix empty, so the file
    // without a suffix is then tried before the English one.
    if (primary == k.code) suffix = std::string("-") + k.code, windowsId = k.windowsId;
  }
  // The steps go to the debug log, one line each.
  LogMessage(4, "--- INSIDE CONVERTHELPPATH()");
  LogMessage(4, "    PRIME LANGUAGE = 0x%02X (%s)", windowsId, primary.c_str());
  LogMessage(4, "    OriginalHelp= %s", helpPath.c_str());

  const std::string name = RemoveExtension(GetFileName(helpPath));
  // GetExtension drops the dot, so it is put back here.
  const std::string ext = GetExtension(helpPath).empty() ? std::string(".chm") : "." + GetExtension(helpPath);
  auto exists = [](const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(NativePath(p), ec);
  };
  const std::string localized = JoinPath(helpFolder, name + suffix + ext);
  LogMessage(4, "    New     Help= %s", localized.c_str());
  if (exists(localized)) {
    helpPath = localized;
    return;
  }
  LogMessage(4, "    NEW HELP FILE NOT FOUND");
  const std::string english = JoinPath(helpFolder, name + "-en" + ext);
  LogMessage(4, "    Default Help= %s", english.c_str());
  if (exists(english)) {
    helpPath = english;
    return;
  }
  LogMessage(4, "    DEFAULT HELP FILE NOT FOUND");
  const std::string standard = JoinPath(helpFolder, name + ext);
  LogMessage(4, "    StandardHelp= %s", standard.c_str());
  if (exists(standard)) helpPath = standard;
}

// Shows the box unless one with the same text is still open, in which case it returns 0 at once.
// Only the text is compared; kind and buttons play no part.
int ShowMessageOnce(const std::string& text, Ui::MessageKind kind, Ui::Buttons buttons) {
  static std::mutex lock;
  static std::multiset<std::string> open;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Test and insertion share one lock, so two threads with the same text cannot both get
    // through. The lock is released before the box opens, otherwise a waiting user would block the
    // callers of other messages.
    if (open.count(text) != 0) return 0;
    open.insert(text);
  }
  // The destructor runs after Ui::Message has returned, or when it throws, so the text stays
  // registered exactly as long as the box is up and can be shown again later.
  struct Remove {
    const std::string& text;
    ~Remove() {
      std::lock_guard<std::mutex> guard(lock);
      open.erase(open.find(text));
    }
  } remove{text};
  return static_cast<int>(Ui::Message(text, "Melvo", kind, buttons));
}

}  // namespace Vyk
