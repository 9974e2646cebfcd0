#pragma once
// An ordered list of GenBin2 files of which at most a limit (450 unless the owner sets another
// before adding files) are open at once. Once the set reaches its limit it tracks the open
// files, most recently used first; GetFile reopens a parked file at its remembered position
// and parks the least recently used one.

#include <cstdint>
#include <deque>
#include <vector>

#include "GenBin2File.h"

namespace Vyk::GenBin2 {

class FileSet {
 public:
  static constexpr int32_t kDefaultOpenLimit = 450;

  FileSet() = default;
  explicit FileSet(File* file);
  explicit FileSet(const std::vector<File*>& files);
  ~FileSet() = default;

  void AddFile(File* file);
  void AddFiles(const std::vector<File*>& files);
  // The file at a place, reopened on demand; null for a place outside the set.
  File* GetFile(uint32_t place);
  // Takes effect only while the set holds no file.
  void SetOpenLimit(int32_t limit);
  int32_t GetOpenLimit() const { return m_limit; }
  // Deletes every file when asked (each closes itself), then empties the set.
  void Clear(bool deleteFiles);

  uint32_t Size() const { return static_cast<uint32_t>(m_files.size()); }
  const std::vector<File*>& Files() const { return m_files; }
  const std::deque<uint32_t>& OpenList() const { return m_open; }

 private:
  void Touch(uint32_t place, bool reopen);
  void TrackOpenFiles();
  std::size_t Limit() const { return m_limit > 0 ? static_cast<std::size_t>(m_limit) : 1; }

  std::vector<File*> m_files;
  std::deque<uint32_t> m_open;  // places of open files, most recently used first
  int32_t m_limit = kDefaultOpenLimit;
};

}  // namespace Vyk::GenBin2
