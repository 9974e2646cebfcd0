#include "FileIO_fStream.h"

#include <filesystem>

namespace Vyk::GenBin2 {

FileIO_fStream::FileIO_fStream() : m_buffer(new char[kBufferSize]) {}

FileIO_fStream::~FileIO_fStream() { Close(); }

bool FileIO_fStream::Open(const std::string& path, bool readOnly, bool newFile, bool& existed) {
  try {
    Close();
    std::error_code ec;
    existed = std::filesystem::exists(path, ec);
    std::ios::openmode mode = std::ios::binary | std::ios::in;
    if (!readOnly) mode |= std::ios::out;
    if (!existed || newFile) mode |= std::ios::trunc;
    if (readOnly && (mode & std::ios::trunc)) return false;  // a missing file cannot be read
    m_stream.clear();
    // The buffer must be set before the open to take effect.
    m_stream.rdbuf()->pubsetbuf(m_buffer.get(), kBufferSize);
    m_stream.open(path, mode);
    if (!m_stream.is_open() || !m_stream.good()) {
      if (m_stream.is_open()) m_stream.close();
      m_path.clear();
      return false;
    }
    m_readOnly = readOnly;
    m_path = path;
    return true;
  } catch (...) {
    m_path.clear();
    return false;
  }
}

void FileIO_fStream::Close() {
  if (m_stream.is_open()) m_stream.close();
  m_stream.clear();
}

bool FileIO_fStream::IsOpen() const { return m_stream.is_open(); }

int64_t FileIO_fStream::Seek(int64_t offset, int origin) {
  if (!m_stream.is_open()) return -1;
  m_stream.clear();
  std::ios::seekdir dir = std::ios::beg;
  if (origin == 1) {
    const int64_t here = static_cast<int64_t>(m_stream.tellg());
    offset += here;
  } else if (origin == 2) {
    dir = std::ios::end;
  }
  if (dir == std::ios::beg && offset < 0) return -1;
  m_stream.seekg(offset, dir);
  if (!m_readOnly) m_stream.seekp(offset, dir);
  if (!m_stream) {
    m_stream.clear();
    return -1;
  }
  return static_cast<int64_t>(m_stream.tellg());
}

int64_t FileIO_fStream::Tell() {
  if (!m_stream.is_open()) return -1;
  return static_cast<int64_t>(m_stream.tellg());
}

void FileIO_fStream::Write(const void* data, uint32_t length) {
  if (!m_stream.is_open() || m_readOnly) throw std::ios_base::failure("file not open for writing");
  m_stream.write(static_cast<const char*>(data), length);
  if (!m_stream) {
    m_stream.clear();
    throw std::ios_base::failure("write failed: " + m_path);
  }
}

uint32_t FileIO_fStream::Read(void* data, uint32_t length) {
  if (!m_stream.is_open() || m_stream.eof()) return 0;
  m_stream.read(static_cast<char*>(data), length);
  return static_cast<uint32_t>(m_stream.gcount());
}

void FileIO_fStream::Flush() {
  if (m_stream.is_open()) m_stream.flush();
}

}  // namespace Vyk::GenBin2
