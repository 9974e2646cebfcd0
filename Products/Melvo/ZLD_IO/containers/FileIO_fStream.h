#pragma once
// The GenBin2 back-end over a standard binary file stream with a 16,384-byte buffer.

#include <fstream>
#include <memory>
#include <string>

#include "FileIO.h"

namespace Vyk::GenBin2 {

class FileIO_fStream final : public IFileIO {
 public:
  FileIO_fStream();
  ~FileIO_fStream() override;
  bool Open(const std::string& path, bool readOnly, bool newFile, bool& existed) override;
  void Close() override;
  bool IsOpen() const override;
  std::string GetPath() const override { return m_path; }
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  // Raises std::ios_base::failure when the stream refuses the bytes.
  void Write(const void* data, uint32_t length) override;
  uint32_t Read(void* data, uint32_t length) override;
  void Flush() override;

 private:
  static constexpr std::size_t kBufferSize = 16384;
  // Moves the stream to an absolute position; -1 on failure.
  int64_t MoveTo(int64_t position);

  bool m_readOnly = false;
  std::string m_path;
  // The position and the file's end as this back-end left them, so that seeks to where the
  // stream already is, and Tell, cost no system call (every access goes through this object).
  int64_t m_position = 0;
  int64_t m_end = 0;
  std::unique_ptr<char[]> m_buffer;
  std::fstream m_stream;
};

}  // namespace Vyk::GenBin2
