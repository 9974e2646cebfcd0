#pragma once
// A header and stream summary of one open GenBin2 file, as read at construction or Refresh.

#include <cstdint>
#include <vector>

#include "GenBin2File.h"

namespace Vyk::GenBin2 {

class FileInfo {
 public:
  static constexpr uint32_t kAny = 0xFFFFFFFFu;

  explicit FileInfo(File& file);
  virtual ~FileInfo() = default;
  // Reads the file's header and index again; valid when both succeed. A file open for writing
  // is described from its live header and index instead.
  bool Refresh();
  bool IsValid() const { return m_valid; }
  const FileHeader& GetHeader() const { return m_header; }
  // The entries whose parts match, kAny matching any value, in key order.
  std::vector<StreamEntry> GetStreams(uint32_t k0, uint32_t k1, uint32_t k2) const;
  std::vector<StreamEntry> GetStreams(uint32_t k0) const { return GetStreams(k0, kAny, kAny); }
  // The first matching entry, or an all-zero entry.
  StreamEntry FindStream(uint32_t k0, uint32_t k1, uint32_t k2) const;
  bool HasStreamType(uint32_t k0) const;
  bool CheckFormat(IFileFormat& format) const;

 private:
  File& m_file;
  bool m_valid = false;
  FileHeader m_header;
};

}  // namespace Vyk::GenBin2
