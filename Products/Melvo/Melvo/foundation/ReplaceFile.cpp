#include "ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FileIoResult::CannotOpen;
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
  if (ok && ::fchmod(fd, 0644) != 0) error = ErrorText("chmod", errno), ok = false;
  if (ok && ::fsync(fd) != 0) error = ErrorText("fsync", errno), ok = false;
  if (::close(fd) != 0 && ok) error = ErrorText("close", errno), ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) error = ErrorText("rename", errno), ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return FileIoResult::IoError;
  }
  return FileIoResult::Ok;
}

}  // namespace Vyk
