/*
 * Works out which line files an imported-files list shows and turns its check marks into a line
 * selection. LineFilesOfPoints gathers the file indices behind the loaded points; its result can
 * serve as the `present` set by which ListedLineFiles narrows the list. SelectMarkedLineFiles then
 * merges the marks on show with those kept from before.
 */
#include "ImportedFiles.h"

#include "LineSelection.h"

namespace Vyk {

std::set<int32_t> LineFilesOfPoints(const sMelvoPoint* points, int32_t count,
                                    const std::function<int32_t(int32_t ping)>& lineFileOfPing) {
  std::set<int32_t> files;
  if (!points || !lineFileOfPing) return files;
  // Soundings of one ping lie together in a load: each run asks once.
  bool asked = false;
  int32_t lastPing = 0;
  for (int32_t i = 0; i < count; ++i) {
    // `asked` is needed because ping 0 equals the starting value of lastPing and would otherwise
    // be skipped. Pings 7, 7, 9, 7 ask three times.
    if (asked && points[i].ping == lastPing) continue;
    asked = true;
    lastPing = points[i].ping;
    const int32_t file = lineFileOfPing(lastPing);
    if (file >= 0) files.insert(file);
  }
  return files;
}

std::vector<int32_t> ListedLineFiles(int areaIndex, int32_t fileCount, const std::optional<std::set<int32_t>>& present) {
  std::vector<int32_t> listed;
  const bool onlyPresent = (areaIndex == 0 || areaIndex == 1) && present.has_value();
  for (int32_t file = 0; file < fileCount; ++file)
    if (!onlyPresent || present->count(file)) listed.push_back(file);
  return listed;
}

void SelectMarkedLineFiles(CLineSelection& selection, int32_t fileCount, const FileMarks& shown,
                           const FileMarks& kept) {
  FileMarks lines;
  bool every = true;
  for (int32_t file = 0; file < fileCount; ++file) {
    const auto listed = shown.find(file);
    const auto known = kept.find(file);
    const bool enabled = listed != shown.end() ? listed->second : known == kept.end() || known->second;
    lines.emplace_hint(lines.end(), file, enabled);
    every = every && enabled;
  }
  if (every)
    selection.SetAllLines(true);
  else
    selection.SetLines(std::move(lines));
}

}  // namespace Vyk
