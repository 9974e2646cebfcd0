#pragma once
// What the program's file dialog asks of the project settings for a folder kind: the folder to
// open in, the filter text and the default extension. The project settings implement it; a
// table of fixed answers (CFolderKindTable) serves tests and programs without a project.

#include <map>
#include <string>
#include <vector>

namespace Vyk {

class IFolderKindSettings {
 public:
  virtual ~IFolderKindSettings() = default;
  // The folder of the kind, with a trailing separator when asked.
  virtual std::string GetFolder(int kind, bool trailingSeparator) const = 0;
  // The dialog filter text: pairs of description and patterns, each followed by '|'
  // ("Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|").
  virtual std::string GetFileFilter(int kind) const = 0;
  // The default extension without a dot; empty for none.
  virtual std::string GetDefaultExtension(int kind) const = 0;
};

// Fixed answers per kind; an unknown kind has an empty folder, filter and extension.
class CFolderKindTable : public IFolderKindSettings {
 public:
  struct sKind {
    std::string folder, filter, extension;
  };
  void Set(int kind, sKind entry) { m_kinds[kind] = std::move(entry); }
  std::string GetFolder(int kind, bool trailingSeparator) const override;
  std::string GetFileFilter(int kind) const override;
  std::string GetDefaultExtension(int kind) const override;

 private:
  std::map<int, sKind> m_kinds;
};

// One choice of a filter text: its description and its patterns ("*.hwk", "*.hwm").
struct sFileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// Splits a filter text ("A|*.a|B|*.b; *.c||"); patterns are separated by ';' and trimmed. A
// description without patterns ends the list.
std::vector<sFileFilter> ParseFileFilter(const std::string& filter);
// The same filter as the toolkit's file dialog takes it ("A|*.a|B|*.b;*.c").
std::string ToToolkitWildcard(const std::vector<sFileFilter>& filters);
// Whether a bare file name matches one of the patterns ('*' and '?', case ignored).
bool MatchesAnyPattern(const std::string& name, const std::vector<std::string>& patterns);
// The names of the regular files directly in folder that match the patterns (all files when
// there are none), sorted; sub-folders are never listed. Empty when the folder cannot be read.
std::vector<std::string> ListFolderFiles(const std::string& folder, const std::vector<std::string>& patterns);
// The path with ".ext" appended when its name has no extension and ext is not empty.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

}  // namespace Vyk
