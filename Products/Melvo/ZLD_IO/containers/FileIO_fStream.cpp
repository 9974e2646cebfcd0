/*
 * Serves bytes from one fstream while mirroring its position and the file's length in m_position
 * and m_end. Open measures both, and Seek, Read and Write keep them current, so Tell and seeks
 * from the end need no stream call. The mirrors hold only while nothing else moves the stream.
 * When a move or a write fails, the position is asked from the stream buffer again.
 */
#include "FileIO_fStream.h"

#include <algorithm>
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
    // Read-only combined with newFile is refused here too, as it would need truncation.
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
    // Measuring the end first and then returning to 0 leaves the stream where m_position says it
    // is. A file that cannot seek is rejected.
    m_end = static_cast<int64_t>(m_stream.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in));
    m_position = static_cast<int64_t>(m_stream.rdbuf()->pubseekoff(0, std::ios::beg, std::ios::in));
    if (m_end < 0 || m_position != 0) {
      m_stream.close();
      m_path.clear();
      return false;
    }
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

// A move to the present position returns without touching the stream, which keeps its buffered
// data.
int64_t FileIO_fStream::MoveTo(int64_t position) {
  if (position < 0) return -1;
  if (position == m_position) return m_position;
  // One stream buffer serves reading and writing, so one move places both.
  const auto moved = m_stream.rdbuf()->pubseekpos(position, std::ios::in | std::ios::out);
  m_position = static_cast<int64_t>(moved);
  if (m_position < 0) m_position = static_cast<int64_t>(m_stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
  return m_position == position ? position : -1;
}

int64_t FileIO_fStream::Seek(int64_t offset, int origin) {
  if (!m_stream.is_open()) return -1;
  // A short read leaves the end-of-file bit set, and Read returns 0 while it is. Clearing it here
  // lets reading resume even when MoveTo has nothing to move.
  m_stream.clear();
  // With m_end at 1000, offset -100 from origin 2 gives 900. A negative result makes MoveTo return
  // -1 and leave the position alone.
  const int64_t base = origin == 1 ? m_position : origin == 2 ? m_end : 0;
  return MoveTo(base + offset);
}

int64_t FileIO_fStream::Tell() {
  if (!m_stream.is_open()) return -1;
  return m_position;
}

void FileIO_fStream::Write(const void* data, uint32_t length) {
  if (!m_stream.is_open() || m_readOnly) throw std::ios_base::failure("file not open for writing");
  m_stream.write(static_cast<const char*>(data), length);
  if (!m_stream) {
    m_stream.clear();
    m_position = static_cast<int64_t>(m_stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::out));
    throw std::ios_base::failure("write failed: " + m_path);
  }
  m_position += length;
  // Writing 20 bytes at 90 in a 100-byte file moves the end to 110; overwriting earlier bytes
  // leaves it.
  m_end = std::max(m_end, m_position);
}

uint32_t FileIO_fStream::Read(void* data, uint32_t length) {
  if (!m_stream.is_open() || m_stream.eof()) return 0;
  m_stream.read(static_cast<char*>(data), length);
  const auto got = static_cast<uint32_t>(m_stream.gcount());
  m_position += got;
  return got;
}

void FileIO_fStream::Flush() {
  if (m_stream.is_open()) m_stream.flush();
}

}  // namespace Vyk::GenBin2
