/*
 * Looks up the folder, filter and extension kept for each kind of file, and turns filter strings
 * into the patterns used to list a folder. ParseFileFilter splits a bar-separated string into
 * descriptions and patterns; ToToolkitWildcard joins them again for a file dialog, and
 * ListFolderFiles applies them to file names through MatchesAnyPattern. Lookups of an unknown kind
 * and listings of an unreadable folder give empty results, not errors.
 */
#include "FolderKindSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Vyk {

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Empty pieces are kept, so "a||" gives "a", "" and "", and an empty text gives one empty piece.
// ParseFileFilter relies on this to see the closing bars.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Wildcard match without recursion blow-up: the classic greedy star with one back-track point.
bool WildcardMatch(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it. With
      // "*.zld" and "ab.zld", the star grows over "a" and "b" until the dot fits.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string CFolderKindTable::GetFolder(int kind, bool trailingSeparator) const {
  const auto it = m_kinds.find(kind);
  if (it == m_kinds.end() || it->second.folder.empty()) return {};
  std::string folder = it->second.folder;
  // The emptiness test above makes back() valid, and a folder already ending in a slash gets no
  // second one.
  if (trailingSeparator && folder.back() != '/') folder += '/';
  return folder;
}

std::string CFolderKindTable::GetFileFilter(int kind) const {
  const auto it = m_kinds.find(kind);
  return it == m_kinds.end() ? std::string() : it->second.filter;
}

std::string CFolderKindTable::GetDefaultExtension(int kind) const {
  const auto it = m_kinds.find(kind);
  return it == m_kinds.end() ? std::string() : it->second.extension;
}

std::vector<sFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<sFileFilter> filters;
  const std::vector<std::string> parts = Split(filter, '|');
  // Takes descriptions and patterns in pairs and drops an unpaired last piece. "ZLD Files
  // (*.zld)|*.zld||" splits into four pieces, and the empty third one ends the list after one
  // filter.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    sFileFilter entry{parts[i], {}};
    for (const std::string& pattern : Split(parts[i + 1], ';')) {
      const std::string trimmed = Trim(pattern);
      if (!trimmed.empty()) entry.patterns.push_back(trimmed);
    }
    // A description without patterns ends the parsing, so later pairs are not read either.
    if (entry.patterns.empty()) break;
    filters.push_back(std::move(entry));
  }
  return filters;
}

std::string ToToolkitWildcard(const std::vector<sFileFilter>& filters) {
  std::string text;
  for (const sFileFilter& filter : filters) {
    if (!text.empty()) text += '|';
    text += filter.description;
    text += '|';
    for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
      if (i) text += ';';
      text += filter.patterns[i];
    }
  }
  return text;
}

bool MatchesAnyPattern(const std::string& name, const std::vector<std::string>& patterns) {
  // No patterns means no restriction.
  if (patterns.empty()) return true;
  return std::any_of(patterns.begin(), patterns.end(), [&name](const std::string& p) {
    // "*.*" takes every name, as the dialogs' "All Files (*.*)" means, with a dot or not.
    return p == "*.*" || WildcardMatch(name, p);
  });
}

std::vector<std::string> ListFolderFiles(const std::string& folder, const std::vector<std::string>& patterns) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return names;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code statError;
    // The status is read with its own error code, so an entry that can't be examined is skipped
    // and the listing goes on without an exception.
    if (!it->is_regular_file(statError) || statError) continue;
    const std::string name = it->path().filename().string();
    if (MatchesAnyPattern(name, patterns)) names.push_back(name);
  }
  // Directory order is unspecified, so sorting makes the list repeatable; the comparison is by
  // character code, which puts "B" before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext) {
  if (ext.empty() || path.empty()) return path;
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // Only a dot after the last slash counts as an extension: "/data/v1.2/line" with "zld" becomes
  // "/data/v1.2/line.zld", while "/data/line.txt" stays.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  // A path ending in a slash names no file, so nothing is appended.
  if (slash != std::string::npos && slash + 1 == path.size()) return path;
  return path + "." + ext;
}

}  // namespace Vyk
