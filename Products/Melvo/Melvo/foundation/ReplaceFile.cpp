#include "ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Vyk::File {

CReplaceFile::CReplaceFile(std::string target) : m_target(std::move(target)) {
  std::string pattern = m_target + ".tmp-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    m_error = "Cannot create '" + m_target + "': " + std::strerror(errno);
    return;
  }
  // mkstemp makes the file private (0600); give it the permissions a new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  m_temp = pattern;
}

CReplaceFile::~CReplaceFile() { Discard(); }

bool CReplaceFile::Commit() {
  if (m_temp.empty()) return false;
  const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  const int syncError = errno;
  if (fd >= 0) ::close(fd);
  if (!synced) {
    m_error = "Cannot write '" + m_target + "': " + std::strerror(syncError);
    Discard();
    return false;
  }
  if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    m_error = "Cannot write '" + m_target + "': " + std::strerror(errno);
    Discard();
    return false;
  }
  m_temp.clear();
  return true;
}

void CReplaceFile::Discard() {
  if (m_temp.empty()) return;
  ::unlink(m_temp.c_str());
  m_temp.clear();
}

}  // namespace Vyk::File

namespace Vyk {

namespace {

std::string ErrorText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

FileIoResult ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileIoResult::CannotOpen;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FileIoResult::CannotOpen;
  }
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrorText("read", errno);
      ::close(fd);
      return FileIoResult::IoError;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  bytes.swap(data);
  return FileIoResult::Ok;
}

FileIoResult ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& error) {
  File::CReplaceFile target(path);
  if (!target.Ok()) return FileIoResult::CannotOpen;
  const int fd = ::open(target.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    error = ErrorText("open", errno);
    return FileIoResult::IoError;
  }
  bool ok = true;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = ErrorText("write", n < 0 ? errno : ENOSPC);
      ok = false;
    } else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (::close(fd) != 0 && ok) error = ErrorText("close", errno), ok = false;
  if (!ok) return FileIoResult::IoError;
  if (!target.Commit()) {
    error = target.Error();
    return FileIoResult::IoError;
  }
  return FileIoResult::Ok;
}

}  // namespace Vyk
