/*
 * Reads a block file through a position kept in the object and finds blocks by walking their
 * heads. Reads use pread at that position, so the descriptor's own offset plays no part and a seek
 * is plain arithmetic, except from the end, which asks for the length. FindDatabaseBlock stops on
 * the head of the block, so its caller reads number and size again before the payload.
 */
#include "VYKFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileException.h"
#include "LittleEndian.h"
#include "PathHelpers.h"

namespace Vyk {

CVYKFile::~CVYKFile() { Close(); }

bool CVYKFile::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A directory can also be opened read-only, so the type is checked. The descriptor is stored
  // only afterwards, which leaves the object closed on failure.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  m_position = 0;
  return true;
}

// The path is kept, so errors raised after closing can still name the file.
void CVYKFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_position = 0;
}

int64_t CVYKFile::GetLength() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
    throw File::Exception(m_path, "cannot read the file's length: " + std::string(std::strerror(errno)));
  return static_cast<int64_t>(st.st_size);
}

int64_t CVYKFile::Seek(int64_t offset, SeekFrom from) {
  int64_t base = 0;
  if (from == SeekFrom::Current) base = m_position;
  else if (from == SeekFrom::End) base = GetLength();
  // Positions stay far inside int64 for every sum made here: offsets are 32-bit sizes or
  // positions inside a file.
  const int64_t target = base + offset;
  if (target < 0) throw File::Exception(m_path, "seek before the start of the file");
  m_position = target;
  return m_position;
}

std::size_t CVYKFile::Read(void* buffer, std::size_t size) {
  if (m_fd < 0) throw File::Exception(m_path, "the file is not open");
  auto* p = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  // pread may return less than asked; only 0 means the end of the file. An error throws before the
  // position has moved.
  while (done < size) {
    const ssize_t n = ::pread(m_fd, p + done, size - done, static_cast<off_t>(m_position + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw File::Exception(m_path, "read error: " + std::string(std::strerror(errno)));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  m_position += static_cast<int64_t>(done);
  return done;
}

void CVYKFile::ReadExactly(void* buffer, std::size_t size) {
  // Read moves past a partial tail, so the start is needed to go back.
  const int64_t start = m_position;
  if (Read(buffer, size) != size) {
    m_position = start;
    throw File::UnexpectedEOF(m_path);
  }
}

std::string CVYKFile::GetFileTitle() const { return GetFileName(m_path); }

namespace {

// Reads one little-endian int32 at the position; false when the file ends first.
bool ReadInt32(CVYKFile& file, int32_t& value) {
  uint8_t bytes[4];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) return false;
  value = LE::Get<int32_t>(bytes);
  return true;
}

}  // namespace

bool FindDatabaseBlock(CVYKFile& file, int32_t blockNumber) {
  file.SeekToBegin();
  int32_t count = 0;
  if (!ReadInt32(file, count)) {
    file.SeekToBegin();
    return false;
  }
  if (count > kMaxDatabaseBlocks) return false;  // stays just after the count

  const int64_t length = file.GetLength();
  for (int32_t i = 0; i < count; ++i) {
    const int64_t head = file.GetPosition();
    int32_t number = 0;
    int32_t size = 0;
    if (!ReadInt32(file, number) || !ReadInt32(file, size)) break;  // block head cut short
    if (size < 0) break;  // a negative size would walk backwards
    if (number == blockNumber) {
      file.Seek(head, CVYKFile::SeekFrom::Begin);
      return true;
    }
    // Subtracting avoids overflow: with length 100 and position 12, sizes up to 88 pass.
    if (size > length - file.GetPosition()) break;  // the payload runs past the end of the file
    file.Seek(size, CVYKFile::SeekFrom::Current);
  }
  file.SeekToBegin();
  return false;
}

}  // namespace Vyk
