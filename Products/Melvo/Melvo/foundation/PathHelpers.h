#pragma once
// Path and folder helpers shared by dialogs, start-up and workers.
//
// Paths read from files or settings may use '\' (written by the Windows programs of the family)
// or '/'; every helper here accepts both as separators. Nothing here changes the process's
// working folder: a relative folder is resolved against the current folder into an absolute
// path before use. The folder helpers report failure by their results and never throw.

#include <functional>
#include <string>
#include <vector>

#include "UserInterface.h"

namespace Vyk {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The text after the last separator (the whole path when there is none).
std::string GetFileName(const std::string& path);
// As GetFileName; a null pointer gives the empty text.
std::string ExtractFileName(const char* path);
// The text up to the last separator, with it unless withoutSlash; without a separator the
// empty text (or the whole path when withoutSlash).
std::string GetFolder(const std::string& path, bool withoutSlash);
// The text before the last '.', when that '.' follows the last separator; else the path.
std::string RemoveExtension(const std::string& path);
// The text after the last '.' under the same condition; else empty.
std::string GetExtension(const std::string& path);
// Replaces the extension by ext ("." + ext; no dot for an empty ext). With onlyIfMissing a
// path that has an extension stays as it is.
void SetExtension(std::string& path, const std::string& ext, bool onlyIfMissing);
// Splits into drive ("C:" when present), folder (with its final separator), name and extension
// (with its dot).
void SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& ext);
// b when a is empty, a when b is empty; else exactly one separator between them: a trailing
// separator of a and a leading one of b are merged; when neither has one, '\' is inserted if a
// uses only backslashes, '/' otherwise.
std::string JoinPath(const std::string& a, const std::string& b);
// Removes (or, with replace, replaces by with) every character of \ ? * / & : > < " |.
std::string CleanFileName(const std::string& name, bool replace, char with);
// Shortens a path to fit a width: leading folders are replaced by "\...\" (or "/.../") one at a
// time after the drive or root until measure(path) <= width; unchanged when even the shortest
// form does not fit. measure gives a text's width in the caller's unit (pixels of a font).
std::string CompactPathForWidth(const std::string& path, const std::function<int(const std::string&)>& measure,
                                int width);

// Whether the path exists and is a folder.
bool IsDirectory(const std::string& path);
// Whether a file matching the wildcard exists in folder (the pattern may carry a folder part
// when folder is empty; a relative one is taken from the current folder). The first match, as
// a full path, goes to found when given.
bool FindFileInFolder(const std::string& pattern, const std::string& folder, std::string* found = nullptr);
// Appends the sub-folders of folder matching pattern ("." and ".." skipped), as names or full
// paths, descending when recursive; true when out is not empty afterwards.
bool ListSubFolders(std::vector<std::string>& out, const std::string& folder, const std::string& pattern,
                    bool recursive, bool fullPath);
// True at once for an existing folder; else creates the missing folders down to path.
bool CreateFolderPath(const std::string& path);
// Deletes every file and sub-folder below folder; folder itself stays.
void DeleteFolderContents(const std::string& folder);
// Copies every file of source into target (overwriting); with recursive creates and fills the
// sub-folders. False when any copy or creation failed; the first failing name goes to
// firstFailure when given.
bool CopyFolder(const std::string& source, const std::string& target, bool recursive,
                std::string* firstFailure = nullptr);

// The program's own file name, with or without its extension.
std::string GetModuleName(bool withExtension);
// The folder that holds the running program (from /proc/self/exe), without a final separator:
// the folder Vyk::DynLib::ProgramFolder() names, where the program's libraries are loaded from.
std::string ProgramFolder();

// The file called name in folder: the exact spelling first, else the first entry (in name
// order) whose name differs only in ASCII case, as the Windows file system would have found it.
// The full path goes to out on success.
bool FindFileIgnoringCase(const std::string& folder, const std::string& name, std::string& out);

// Whether name matches the wildcard ('*' any run, '?' one character) as a whole, ignoring
// ASCII case; '\' and '/' in either match each other.
bool MatchesWildcard(const std::string& name, const std::string& wildcard);
// Appends the regular files of folder whose full path (folder, separator, name) matches the
// wildcard as a whole, ignoring case; full paths or bare names; sub-folders searched when
// recursive. Entries are taken in name order. True when out grew.
bool FindFiles(std::vector<std::string>& out, const std::string& folder, const std::string& wildcard,
               bool recursive, bool fullPath);
// FindFiles over each folder in order; with stopAtFirst the walk ends after the first folder
// that added a file. True when out grew.
bool FindFilesInFolders(std::vector<std::string>& out, const std::vector<std::string>& folders,
                        const std::string& wildcard, bool recursive, bool fullPath, bool stopAtFirst);

// Replaces the help file path by its translation for the user's language: the file
// <program folder>/Help/<name><suffix><ext>, the suffix from the primary language ("nl" -> "-nl",
// "en", "fr", "de", "es", "ru", "zh"; none otherwise), <ext> the help path's own extension
// (".chm" when it has none). When that file is missing the English file ("-en") is tried, then
// <name><ext> in that folder; when none exists the path stays. language is a locale name such
// as "de_DE.UTF-8"; empty takes $LC_ALL, $LC_MESSAGES or $LANG. Each step is logged at debug
// level ("    PRIME LANGUAGE = 0x07 (de)" with the Windows number of the language).
void GetLocalizedHelpPath(std::string& helpPath, const std::string& language = {});
// The same with the folder that holds the help files named.
void GetLocalizedHelpPathIn(const std::string& helpFolder, std::string& helpPath, const std::string& language);

// Shows text through Vyk::Ui unless a box with the same text, shown by an earlier call, is still
// open (from another thread); then returns 0 at once. Otherwise returns the answer's number
// (1 OK, 2 Cancel, ... 6 Yes, 7 No).
int ShowMessageOnce(const std::string& text, Ui::MessageKind kind = Ui::MessageKind::Information,
                    Ui::Buttons buttons = Ui::Buttons::Ok);

}  // namespace Vyk
