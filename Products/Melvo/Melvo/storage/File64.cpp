/*
 * Keeps its own m_position and hands it to pread and pwrite, so the descriptor's offset is never
 * used. Open acquires a descriptor the object owns and Attach borrows one; m_owner then decides
 * whether Close and Abort really close it. Open reports failure through its return value, while
 * the other operations throw through Raise.
 */
#include "File64.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Vyk {

CFile64Exception::CFile64Exception(std::string fileName, int code, const std::string& what)
    : File::Exception(fileName, fileName + ": " + what + (code ? std::string(" (") + std::strerror(code) + ")" : "")),
      m_code(code) {}

CFile64::~CFile64() { Abort(); }

// Gives up any file held before, even when the new open then fails. The members are set only after
// every step has succeeded.
bool CFile64::Open(const std::string& name, Access access, Share share, Disposition disposition,
                   CFile64Exception* error) {
  Abort();
  int flags = O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_RDWR);
  if (disposition == Disposition::CreateAlways) flags |= O_CREAT;
  const int fd = ::open(name.c_str(), flags, 0644);
  if (fd < 0) {
    if (error) *error = CFile64Exception(name, errno, "cannot open the file");
    return false;
  }
  if (access == Access::ReadWrite && share == Share::DenyWrite) {
    struct flock lock {};
    // l_start and l_len stay 0 from the braces, which locks from the first byte to the end however
    // far the file grows.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      // Saved first because ::close may overwrite errno.
      const int code = errno;
      ::close(fd);
      if (error) *error = CFile64Exception(name, code, "the file is open for writing elsewhere");
      return false;
    }
  }
  // Truncate only once the lock is held: another writer's file is never emptied.
  if (disposition == Disposition::CreateAlways && ::ftruncate(fd, 0) != 0) {
    const int code = errno;
    ::close(fd);
    if (error) *error = CFile64Exception(name, code, "cannot empty the file");
    return false;
  }
  m_fd = fd;
  m_owner = true;
  m_readOnly = access == Access::Read;
  m_position = 0;
  m_name = name;
  return true;
}

void CFile64::Attach(int fd, const std::string& name, bool readOnly) {
  Abort();
  m_fd = fd;
  m_owner = false;
  m_readOnly = readOnly;
  m_position = 0;
  m_name = name;
}

void CFile64::Raise(int code, const std::string& what) const { throw CFile64Exception(m_name, code, what); }

// Loops because pread may deliver less than asked. With 100 bytes in the file and position 95, a
// request for 10 gets 5, then 0, so it returns 5 and leaves the position at 100. If it throws, the
// position has not moved.
std::size_t CFile64::Read(void* buffer, std::size_t count) {
  if (m_fd < 0) Raise(EBADF, "read from a closed file");
  auto* out = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(m_fd, out + done, count - done, m_position + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Raise(errno, "read failed at offset " + std::to_string(m_position + static_cast<int64_t>(done)));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  m_position += static_cast<int64_t>(done);
  return done;
}

void CFile64::Write(const void* buffer, std::size_t count) {
  if (m_fd < 0) Raise(EBADF, "write to a closed file");
  if (m_readOnly) Raise(EBADF, "write to a file opened read-only");
  const auto* in = static_cast<const uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(m_fd, in + done, count - done, m_position + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Raise(errno, "write failed at offset " + std::to_string(m_position + static_cast<int64_t>(done)));
    }
    // Without this a pwrite that returns 0 would loop forever.
    if (n == 0) Raise(ENOSPC, "disk full");
    done += static_cast<std::size_t>(n);
  }
  m_position += static_cast<int64_t>(done);
}

// Positions past the end are accepted. In a 100-byte file, -30 from End gives 70, while -130 gives
// -30 and raises with the position unchanged.
int64_t CFile64::Seek(int64_t offset, From from) {
  if (m_fd < 0) Raise(EBADF, "seek in a closed file");
  int64_t target = offset;
  if (from == From::Current) target = m_position + offset;
  else if (from == From::End) target = GetLength() + offset;
  if (target < 0) Raise(EINVAL, "seek before the start of the file");
  m_position = target;
  return target;
}

int64_t CFile64::GetLength() const {
  if (m_fd < 0) Raise(EBADF, "length of a closed file");
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) Raise(errno, "cannot read the file's length");
  return st.st_size;
}

void CFile64::SetLength(int64_t length) {
  if (m_fd < 0 || m_readOnly) Raise(EBADF, "cannot change the length of a file not open for writing");
  if (::ftruncate(m_fd, length) != 0) Raise(errno, "cannot set the file's length");
}

// The members are cleared before ::close, so a raise still leaves the object closed and the
// destructor cannot close the same descriptor number again.
void CFile64::Close() {
  if (m_fd < 0) return;
  const int fd = m_fd;
  const bool owner = m_owner;
  m_fd = -1;
  m_owner = false;
  if (owner && ::close(fd) != 0) Raise(errno, "close failed");
}

void CFile64::Abort() noexcept {
  if (m_fd >= 0 && m_owner) ::close(m_fd);
  m_fd = -1;
  m_owner = false;
}

}  // namespace Vyk
