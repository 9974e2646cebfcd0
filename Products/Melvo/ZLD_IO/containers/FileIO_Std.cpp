/*
 * Reads and writes a C file handle through an iostream laid over a SeekFileBuffer. Open builds
 * these layers from the handle up, and Close takes them down in reverse. Seek, Read and a failed
 * Write clear the stream's error state, so one failure does not block later calls.
 */
#include "FileIO_Std.h"

#include <unistd.h>

namespace Vyk::GenBin2 {

FileIO_Std::~FileIO_Std() { Close(); }

bool FileIO_Std::Open(const std::string& path, bool readOnly, bool newFile, bool& existed) {
  try {
    Close();
    existed = ::access(path.c_str(), F_OK) == 0;
    // Read-only wins over newFile, as "rb" neither creates nor empties. A missing file opened for
    // writing needs "wb+", because "rb+" fails without one.
    const char* mode = readOnly ? "rb" : (!existed || newFile) ? "wb+" : "rb+";
    m_file = std::fopen(path.c_str(), mode);
    if (!m_file) {
      m_path.clear();
      return false;
    }
    m_readOnly = readOnly;
    m_buffer = std::make_unique<SeekFileBuffer>(m_file, kChunkSize);
    m_stream = std::make_unique<std::iostream>(m_buffer.get());
    m_path = path;
    return true;
  } catch (...) {
    Close();
    m_path.clear();
    return false;
  }
}

void FileIO_Std::Close() {
  if (!m_file) return;
  if (m_stream) m_stream->flush();
  // The stream uses the buffer and the buffer uses the handle, so the handle must close last.
  m_stream.reset();
  m_buffer.reset();  // writes out what it still holds
  std::fclose(m_file);
  m_file = nullptr;
}

int64_t FileIO_Std::Seek(int64_t offset, int origin) {
  if (!m_file) return -1;
  m_stream->clear();
  // An offset of -1 moves nothing, whatever the origin; the current position is returned.
  if (offset != -1) {
    const std::ios::seekdir dir = origin == 1 ? std::ios::cur : origin == 2 ? std::ios::end : std::ios::beg;
    m_stream->seekg(offset, dir);
  }
  if (!*m_stream) {
    m_stream->clear();
    return -1;
  }
  return static_cast<int64_t>(m_stream->tellg());
}

int64_t FileIO_Std::Tell() {
  if (!m_file) return -1;
  return static_cast<int64_t>(m_stream->tellg());
}

void FileIO_Std::Write(const void* data, uint32_t length) {
  if (!m_file || m_readOnly) throw std::ios_base::failure("file not open for writing");
  m_stream->write(static_cast<const char*>(data), length);
  if (!*m_stream) {
    m_stream->clear();
    throw std::ios_base::failure("write failed: " + m_path);
  }
}

uint32_t FileIO_Std::Read(void* data, uint32_t length) {
  if (!m_file) return 0;
  try {
    m_stream->clear();
    const int64_t before = static_cast<int64_t>(m_stream->tellg());
    if (before < 0) return 0;
    m_stream->read(static_cast<char*>(data), length);
    // Reaching the end sets the fail bit, which would make tellg return -1. Moving from 100 to 130
    // on a request for 50 returns 30.
    m_stream->clear();
    const int64_t after = static_cast<int64_t>(m_stream->tellg());
    return after < before ? 0 : static_cast<uint32_t>(after - before);
  } catch (...) {
    return 0;
  }
}

void FileIO_Std::Flush() {
  if (m_stream) m_stream->flush();
  if (m_file) std::fflush(m_file);
}

}  // namespace Vyk::GenBin2
