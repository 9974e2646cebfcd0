#include "FileInfo.h"

namespace Vyk::GenBin2 {

FileInfo::FileInfo(File& file) : m_file(file) { Refresh(); }

bool FileInfo::Refresh() {
  // A file open for writing keeps its live index: the one on disk is that of the last close,
  // and reading it back would drop the streams appended since (and write the stale index at
  // the next close).
  if (m_file.Mode() == kWrite && m_file.IO().IsOpen()) m_valid = !m_file.Index().Empty();
  else m_valid = m_file.ReadHeader() && m_file.ReadIndex();
  m_header = m_file.Header();
  return m_valid;
}

std::vector<StreamEntry> FileInfo::GetStreams(uint32_t k0, uint32_t k1, uint32_t k2) const {
  std::vector<StreamEntry> out;
  for (const auto& [key, entry] : m_file.Index().Entries())
    if ((k0 == kAny || key.k0 == k0) && (k1 == kAny || key.k1 == k1) && (k2 == kAny || key.k2 == k2))
      out.push_back(entry);
  return out;
}

StreamEntry FileInfo::FindStream(uint32_t k0, uint32_t k1, uint32_t k2) const {
  const auto streams = GetStreams(k0, k1, k2);
  return streams.empty() ? StreamEntry{} : streams.front();
}

bool FileInfo::HasStreamType(uint32_t k0) const { return !GetStreams(k0).empty(); }

bool FileInfo::CheckFormat(IFileFormat& format) const { return format.GetName() == m_header.formatName; }

}  // namespace Vyk::GenBin2
