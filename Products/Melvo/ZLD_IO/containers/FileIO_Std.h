#pragma once
// The GenBin2 back-end over a C file handle behind a SeekFileBuffer (32,768-byte chunks in a
// 65,536-byte buffer), so seeks that stay within the buffer never touch the handle.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "FileIO.h"
#include "SeekFileBuffer.h"

namespace Vyk::GenBin2 {

class FileIO_Std final : public IFileIO {
 public:
  static constexpr std::size_t kChunkSize = 32768;

  FileIO_Std() = default;
  ~FileIO_Std() override;
  bool Open(const std::string& path, bool readOnly, bool newFile, bool& existed) override;
  void Close() override;
  bool IsOpen() const override { return m_file != nullptr; }
  std::string GetPath() const override { return m_path; }
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  // Raises std::ios_base::failure when the bytes cannot be written.
  void Write(const void* data, uint32_t length) override;
  uint32_t Read(void* data, uint32_t length) override;
  void Flush() override;

 private:
  FILE* m_file = nullptr;
  bool m_readOnly = false;
  std::string m_path;
  std::unique_ptr<SeekFileBuffer> m_buffer;
  std::unique_ptr<std::iostream> m_stream;
};

}  // namespace Vyk::GenBin2
