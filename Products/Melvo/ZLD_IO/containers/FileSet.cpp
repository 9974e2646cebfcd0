/*
 * Bounds how many files are open at once while callers address them by place. m_files holds the
 * pointers in order and m_open the tracked places; while m_open is empty, GetFile simply returns
 * the pointer. The files stay the caller's to delete unless Clear(true) is called.
 */
#include "FileSet.h"

#include <algorithm>

namespace Vyk::GenBin2 {

FileSet::FileSet(File* file) { AddFile(file); }

FileSet::FileSet(const std::vector<File*>& files) { AddFiles(files); }

void FileSet::SetOpenLimit(int32_t limit) {
  if (m_files.empty()) m_limit = limit;
}

void FileSet::TrackOpenFiles() {
  for (uint32_t place = 0; place < m_files.size(); ++place)
    if (m_files[place] && m_files[place]->IO().IsOpen()) m_open.push_front(place);
}

void FileSet::AddFile(File* file) {
  m_files.push_back(file);
  if (m_files.size() < Limit()) return;
  if (m_open.empty()) {
    TrackOpenFiles();
  } else if (file && file->IO().IsOpen()) {
    Touch(static_cast<uint32_t>(m_files.size() - 1), false);
  }
}

void FileSet::AddFiles(const std::vector<File*>& files) {
  if (!m_files.empty()) {
    for (File* file : files) AddFile(file);
    return;
  }
  m_files = files;
  if (m_files.size() > Limit()) {
    TrackOpenFiles();
    // The back of m_open is the least recently used place. With a limit of 2 and three open files,
    // m_open starts as 2, 1, 0 and place 0 is closed.
    while (m_open.size() > Limit()) {
      File* file = m_files[m_open.back()];
      if (file) file->Close();
      m_open.pop_back();
    }
  }
}

void FileSet::Touch(uint32_t place, bool reopen) {
  // Room is made before the reopening, so the tracked files do not exceed the limit in between.
  while (m_open.size() >= Limit()) {
    File* parked = m_files[m_open.back()];
    if (parked) parked->Close();
    m_open.pop_back();
  }
  File* file = m_files[place];
  if (reopen && file && !file->IO().IsOpen()) file->Reopen();
  m_open.push_front(place);
}

File* FileSet::GetFile(uint32_t place) {
  if (place >= m_files.size()) return nullptr;
  if (!m_open.empty()) {
    auto it = std::find(m_open.begin(), m_open.end(), place);
    if (it == m_open.end()) {
      Touch(place, true);
    } else if (it != m_open.begin()) {
      m_open.erase(it);
      m_open.push_front(place);
    }
  }
  return m_files[place];
}

void FileSet::Clear(bool deleteFiles) {
  if (deleteFiles)
    for (File* file : m_files) delete file;
  m_files.clear();
  m_open.clear();
}

}  // namespace Vyk::GenBin2
